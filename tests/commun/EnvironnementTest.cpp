/*
 * Builds and dismantles the temporary application folder and service doubles around a test.
 */
#include "EnvironnementTest.h"

#include <QTest>

void EnvironnementTest::preparerEnvironnement()
{
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
    noyau::definirDossierApplication(m_dossier->path());
    m_horloge = std::make_unique<HorlogeVirtuelle>();
    m_dialogues = std::make_unique<DialoguesScriptes>();
    m_shell = std::make_unique<ShellFactice>(m_horloge.get());
    // Un script absent du disque échoue, comme avec le vrai shell.
    m_shell->echecSiAbsent(true);
}

void EnvironnementTest::libererEnvironnement()
{
    // Taken down in reverse order: the shell keeps a plain pointer to the clock, so it must go
    // first.
    m_shell.reset();
    m_dialogues.reset();
    m_horloge.reset();
    noyau::definirDossierApplication(QString());
    m_dossier.reset();
}
