// Banc d'essai du fichier de profil : coût d'une lecture complète de config.ini,
// des écritures, et comportement sur de gros fichiers (doit rester linéaire) ; lecture d'une
// liste entière clé par clé, relue à chaque clé (Profil) ou lue une fois (ProfilLu).
#include "noyau/reglages/Configuration.h"
#include "noyau/reglages/Reglages.h"
#include "noyau/fichiers/Profil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

template <typename F>
double microsecondes(int tours, F&& f)
{
    QElapsedTimer chrono;
    chrono.start();
    for (int i = 0; i < tours; ++i)
        f();
    return double(chrono.nsecsElapsed()) / 1000.0 / tours;
}

// Fichier de `n` sections de 10 clés ; la clé cherchée est dans la dernière.
QByteArray grosFichier(int sections)
{
    QByteArray contenu;
    for (int s = 0; s < sections; ++s) {
        contenu += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 10; ++k)
            contenu += "Cle" + QByteArray::number(k) + "=valeur numero " + QByteArray::number(k) + "\r\n";
    }
    return contenu;
}

bool poser(const QString& chemin, const QByteArray& octets)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size();
}

}  // namespace

int main()
{
    QTemporaryDir dossier;
    QFile source(QStringLiteral(CONFIG_TYPE));
    const QString config = dossier.filePath(QStringLiteral("config.ini"));
    if (!dossier.isValid() || !source.open(QIODevice::ReadOnly) || !poser(config, source.readAll()))
        return 1;
    noyau::Profil profil(config);

    noyau::Reglages reglages;
    const double lecture = microsecondes(200, [&] { reglages.charger(profil); });
    std::printf("config.ini (%lld octets) : lecture des %zu clés de la table %.0f µs\n", qlonglong(source.size()),
                noyau::tableReglages().size(), lecture);

    const double inchangee = microsecondes(200, [&] {
        profil.ecrire(QStringLiteral("EDIT"), QStringLiteral("PortServeurApache"), QStringLiteral("8082"));
    });
    std::printf("écriture d'une valeur inchangée : %.0f µs\n", inchangee);

    int port = 9000;
    const double changee = microsecondes(50, [&] {
        profil.ecrire(QStringLiteral("EDIT"), QStringLiteral("PortServeurApache"), QString::number(port++));
    });
    std::printf("écriture d'une valeur changée (écriture atomique) : %.0f µs\n", changee);

    const QString gros = dossier.filePath(QStringLiteral("gros.ini"));
    noyau::Profil profilGros(gros);
    for (const int sections : {1000, 2000, 4000, 8000}) {
        const QByteArray contenu = grosFichier(sections);
        if (!poser(gros, contenu))
            return 1;
        const QString derniere = QStringLiteral("Section%1").arg(sections - 1);
        const double l = microsecondes(10, [&] { profilGros.lire(derniere, QStringLiteral("Cle9"), QString()); });
        const double e = microsecondes(10, [&] {
            profilGros.ecrire(derniere, QStringLiteral("Cle9"), QStringLiteral("x%1").arg(port++));
        });
        std::printf("%lld octets : lecture de la dernière clé %.0f µs, écriture %.0f µs\n",
                    qlonglong(contenu.size()), l, e);
    }

    // Liste entière : les 10 clés de chaque section, comme l'installation lit ses listes.
    for (const int sections : {500, 1000, 2000, 4000, 8000, 16000, 32000}) {
        const QByteArray contenu = grosFichier(sections);
        if (!poser(gros, contenu))
            return 1;
        const auto toutLire = [&](const auto& liste) {
            for (const QString& section : liste.sections())
                for (int k = 0; k < 10; ++k)
                    liste.lire(section, QStringLiteral("Cle%1").arg(k), QString());
        };
        const double uneFois = microsecondes(3, [&] { toutLire(noyau::ProfilLu(gros)); }) / 1000;
        // Relue à chaque clé : le coût croît avec le carré, on s'arrête avant que ce soit trop long.
        const double aChaqueCle = sections <= 2000 ? microsecondes(1, [&] { toutLire(profilGros); }) / 1000 : -1;
        std::printf("liste de %d sections (%lld octets) : lue une fois %.1f ms (%.2f µs par section)", sections,
                    qlonglong(contenu.size()), uneFois, 1000 * uneFois / sections);
        if (aChaqueCle >= 0)
            std::printf(", relue à chaque clé %.1f ms", aChaqueCle);
        std::printf("\n");
    }

    // Une ligne de 10 Mo sans « = » ni « ] ».
    const QByteArray longue = "[" + QByteArray(10 * 1024 * 1024, 'x');
    if (!poser(gros, longue + "\r\n[S]\r\nk=1\r\n"))
        return 1;
    const double l = microsecondes(5, [&] { profilGros.lire(QStringLiteral("S"), QStringLiteral("k"), QString()); });
    std::printf("ligne de 10 Mo : lecture %.0f µs\n", l);
    return 0;
}
