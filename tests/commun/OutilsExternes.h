// Les contrôles croisés des tests passent par des programmes Linux : Info-ZIP (zip, unzip), Python,
// chattr. Sous Wine, ils tournent aussi (lancer() de ArchivesTest passe par /bin/sh) ; sous un vrai
// Windows, le test qui en a besoin est sauté.
#pragma once

#include <QLibrary>
#include <QTest>

#ifdef Q_OS_WIN
#define OUTILS_LINUX_REQUIS()                                                                                      \
    do {                                                                                                           \
        if (!sousWine())                                                                                           \
            QSKIP("contrôle croisé par un programme Linux (zip, unzip, python3) absent sous Windows");               \
    } while (false)
#else
#define OUTILS_LINUX_REQUIS() (void)0
#endif

// Sous Windows, QFile::link fait un raccourci .lnk, un fichier ordinaire pour le système : les tests
// qui ont besoin d'un lien que le système suit y sont sautés.
#ifdef Q_OS_WIN
#define LIENS_SYMBOLIQUES_REQUIS() QSKIP("QFile::link fait sous Windows un raccourci .lnk, pas un lien suivi par le système")
#else
#define LIENS_SYMBOLIQUES_REQUIS() (void)0
#endif

// Vrai sous Wine (sa ntdll exporte wine_get_version) : les écarts de Wine à Windows, constatés et
// décrits là où un test les attend, y sont marqués comme échecs attendus.
inline bool sousWine()
{
#ifdef Q_OS_WIN
    return QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

