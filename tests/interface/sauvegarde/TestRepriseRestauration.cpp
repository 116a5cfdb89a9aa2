// Restauration tuée pour de vrai (SIGKILL) à des instants variés, dans un processus enfant, puis
// démarrage suivant : le dossier de données est tout ancien ou tout nouveau, jamais mêlé, et la boîte
// du démarrage dit lequel des deux quand la restauration n'a pu le dire elle-même.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"

#include "interface/TForm_Menu.h"
#include "noyau/commun/Services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int NombreAnciens = 300;
constexpr int NombreNouveaux = 100;

void ecrireConfiguration(const QString& A)
{
    ecrireOctets(A + "config.ini", "[EDIT]\r\nNomDuFichierDeSauvegarde=sauvegarde.zip\r\n"
                                   "CheminDesFichiersASauvegarder=htdocs/mesdonnees/\r\n"
                                   "[CHECK]\r\nRechercheMAJAuto_2=0\r\nSUPPRIMERDOSSIER=0\r\n");
}

QString donnees(const QString& A) { return A + "htdocs/mesdonnees/"; }

#ifndef Q_OS_WIN
QString attente(const QString& A) { return A + "htdocs/.mesdonnees.restauration/"; }
QString journal(const QString& A) { return attente(A) + "journal"; }

// Textes des boîtes d'un démarrage du tableau de bord.
QStringList demarrer(const QString& A)
{
    noyau::definirDossierApplication(A);
    DialoguesScriptes dialogues;
    ShellFactice shell;
    TForm_Menu fenetre;
    fenetre.FormShow();
    noyau::definirDossierApplication(QString());
    return dialogues.textes();
}
#endif

// Boîtes de l'enfant : chaque texte part aussitôt sur la sortie ; `figer` : la première boîte à
// bouton OK ne se ferme jamais, l'enfant attend là d'être tué.
class DialoguesEnfant : public DialoguesScriptes {
public:
    explicit DialoguesEnfant(bool figer) : m_figer(figer) {}
    noyau::Reponse message(noyau::TypeBoite type, noyau::Boutons boutons, const QString& texte) override
    {
        const noyau::Reponse reponse = DialoguesScriptes::message(type, boutons, texte);
        std::printf("%s\n", texte.toUtf8().constData());
        std::fflush(stdout);
        while (m_figer && boutons == noyau::Boutons::Ok)
            std::this_thread::sleep_for(std::chrono::seconds(60));
        return reponse;
    }

private:
    bool m_figer;
};

// Restauration depuis le tableau de bord (avertissement accepté, archive choisie) ; textes des boîtes.
QStringList restaurer(const QString& A, const QString& archive, DialoguesScriptes& dialogues)
{
    HorlogeVirtuelle horloge;
    noyau::definirDossierApplication(A);
    dialogues.repondre(noyau::Reponse::Oui);
    dialogues.choisirFichier(archive);
    {
        TForm_Menu fenetre;
        fenetre.findChild<QAbstractButton*>("RpnButton_Restaurer")->click();
    }
    noyau::definirDossierApplication(QString());
    return dialogues.textes();
}

// L'enfant d'une sauvegarde vers `archive`, tué pendant qu'il l'écrit.
int sauvegarderEnEnfant(const QString& A, const QString& archive)
{
    HorlogeVirtuelle horloge;
    DialoguesEnfant dialogues(false);
    noyau::definirDossierApplication(A);
    dialogues.choisirFichier(archive);
    TForm_Menu fenetre;
    fenetre.findChild<QAbstractButton*>("RpnButton_Sauvegarder")->click();
    return 0;
}

// L'enfant : la restauration, textes des boîtes sur la sortie.
int restaurerEnEnfant(const QString& A, const QString& archive, bool figer)
{
    DialoguesEnfant dialogues(figer);
    restaurer(A, archive, dialogues);
    return 0;
}

}  // namespace

class TestRepriseRestauration : public QObject {
    Q_OBJECT

    QTemporaryDir m_racine;
    QString m_modele;
    QString m_archive;
    Arbre m_ancien;
    Arbre m_nouveau;

    QString racine() const { return m_racine.path() + "/"; }

    QString texteFinie() const
    {
        return "La restauration de l'archive « " + QDir::toNativeSeparators(m_archive) +
               " » est terminée : les données sont celles de l'archive. Le tableau de bord a été arrêté avant d'avoir "
               "pu vous le dire.";
    }

    QString copie(const QString& nom)
    {
        const QString A = racine() + nom + "/";
        QDir(A).removeRecursively();
        if (!copierDossier(m_modele, A))
            qFatal("copie du modèle impossible");
        return A;
    }

    // `figer` : l'enfant reste sur la boîte qui donne l'issue de la restauration.
    bool lancerEnfant(QProcess& enfant, const QString& A, bool figer = false)
    {
        enfant.setProgram(QCoreApplication::applicationFilePath());
        enfant.setArguments({figer ? "--enfant-fige" : "--enfant", A, m_archive});
        enfant.start();
        return enfant.waitForStarted();
    }

private slots:
    void initTestCase()
    {
        OUTILS_LINUX_REQUIS();
        QVERIFY(m_racine.isValid());
        // L'archive : nouvelles versions des anciens fichiers, nouveaux fichiers, un gros fichier.
        const QString source = racine() + "source/";
        for (int i = 0; i < NombreAnciens + NombreNouveaux; ++i)
            ecrireOctets(source + QString("d%1/f%2.txt").arg(i % 7).arg(i), octets(3000 + (i * 53) % 9000, 1000 + i));
        ecrireOctets(source + "gros.bin", octets(24 * 1024 * 1024, 4));
        m_archive = racine() + "sauvegarde.zip";
        QCOMPARE(lancer("zip", {"-q", "-r", "-1", m_archive, "."}, source), 0);

        m_modele = racine() + "modele/";
        ecrireConfiguration(m_modele);
        for (int i = 0; i < NombreAnciens; ++i)
            ecrireOctets(donnees(m_modele) + QString("d%1/f%2.txt").arg(i % 7).arg(i), "ancienne " + QByteArray::number(i));
        ecrireOctets(donnees(m_modele) + "perso.txt", "hors de l'archive");
        m_ancien = arbre(m_modele + "htdocs");

        const QString R = copie("reference");
        DialoguesScriptes dialogues;
        QVERIFY(restaurer(R, m_archive, dialogues).last().startsWith("Restauration terminée : "));
        m_nouveau = arbre(R + "htdocs");
        QCOMPARE(m_nouveau.value("mesdonnees/perso.txt"), QByteArray("hors de l'archive"));
        QCOMPARE(m_nouveau.value("mesdonnees/gros.bin").size(), 24 * 1024 * 1024);
        QVERIFY(m_nouveau != m_ancien);
    }

    void tueEnCoursDeRoute()
    {
#ifdef Q_OS_WIN
        QSKIP("SIGKILL n'existe que sous POSIX");
#else
        const QString R = copie("enfant-reference");
        QProcess reference;
        QElapsedTimer chrono;
        chrono.start();
        QVERIFY(lancerEnfant(reference, R));
        QVERIFY(reference.waitForFinished(120000));
        const qint64 duree = chrono.elapsed();
        QCOMPARE(reference.exitCode(), 0);
        QCOMPARE(arbre(R + "htdocs"), m_nouveau);

        // -1 : quand le journal dit tout extrait ; sinon au temps donné.
        QList<qint64> instants{-1, 0};
        for (int k = 1; k <= 9; ++k)
            instants << duree * k / 10;
        const QString annulee = "Une restauration de l'archive « " + QDir::toNativeSeparators(m_archive) +
                                " » a été interrompue avant d'être complète. Elle a été annulée : les données sont "
                                "restées celles d'avant la restauration.";
        const QString terminee = "Une restauration de l'archive « " + QDir::toNativeSeparators(m_archive) +
                                 " » a été interrompue après l'extraction de tous ses fichiers. Elle vient d'être "
                                 "terminée : les données sont maintenant celles de l'archive.";
        const QString finie = texteFinie();
        int anciens = 0, nouveaux = 0;
        for (const qint64 instant : std::as_const(instants)) {
            const QString cas = instant < 0 ? QString("tué à la fin de l'extraction") : QString("tué à %1 ms").arg(instant);
            const QString A = copie("tue");
            QProcess enfant;
            QVERIFY(lancerEnfant(enfant, A));
            if (instant < 0) {
                while (enfant.state() == QProcess::Running && !lireOctets(journal(A)).contains("[\"extraite\""))
                    enfant.waitForFinished(1);
            } else {
                enfant.waitForFinished(int(instant));
            }
            const bool tue = enfant.state() == QProcess::Running;
            if (tue)
                enfant.kill();  // SIGKILL
            QVERIFY(enfant.state() == QProcess::NotRunning || enfant.waitForFinished(60000));

            const QStringList boites = demarrer(A);
            const Arbre apres = arbre(A + "htdocs");
            QVERIFY2(apres == m_ancien || apres == m_nouveau, qPrintable(cas + " : données mêlées"));
            if (apres == m_ancien) {
                ++anciens;
                // Tuée avant même sa première ligne de journal : rien n'a bougé, rien à dire.
                QVERIFY2(boites == QStringList{annulee} || boites.isEmpty(), qPrintable(cas + " : " + boites.join(" | ")));
            } else {
                ++nouveaux;
                // Elle a dit son issue : le démarrage n'a rien à ajouter, ou la redit si elle a été tuée
                // avant d'effacer son journal. Sinon, c'est lui qui la dit, toujours.
                const bool dite = enfant.readAllStandardOutput().contains("Restauration terminée : ");
                QVERIFY2(dite ? boites.isEmpty() || boites == QStringList{finie}
                              : boites == QStringList{terminee} || boites == QStringList{finie},
                         qPrintable(cas + (dite ? " (issue dite) : " : " (issue pas dite) : ") + boites.join(" | ")));
            }
            qInfo("%s (%s) : %s, boîte : %s", qPrintable(cas), tue ? "tuée" : "déjà finie",
                  apres == m_ancien ? "tout ancien" : "tout nouveau",
                  qPrintable(boites.value(0, "aucune").left(60)));
        }
        qInfo("durée d'une restauration : %lld ms ; %d fois tout ancien, %d fois tout nouveau",
              static_cast<long long>(duree), anciens, nouveaux);
        QVERIFY(anciens > 0 && nouveaux > 0);
#endif
    }

    // Tuée pendant que sa boîte de réussite est affichée, une fois tout en place et le dossier
    // d'attente effacé sauf le journal : le démarrage suivant dit qu'elle est terminée, sans rien
    // refaire (un fichier changé depuis le reste), puis n'en dit plus rien.
    void tueeSurLaBoiteDeReussite()
    {
#ifdef Q_OS_WIN
        QSKIP("SIGKILL n'existe que sous POSIX");
#else
        const QString A = copie("figee");
        QProcess enfant;
        QVERIFY(lancerEnfant(enfant, A, true));
        QByteArray sortie;
        while (!sortie.contains("Restauration terminée : ") && enfant.waitForReadyRead(120000))
            sortie += enfant.readAllStandardOutput();
        QVERIFY2(sortie.contains("Restauration terminée : "), sortie.constData());
        QCOMPARE(QDir(attente(A)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"journal"});
        enfant.kill();  // SIGKILL
        QVERIFY(enfant.waitForFinished(60000));

        ecrireOctets(donnees(A) + "d0/f0.txt", "changé depuis");
        Arbre attendu = m_nouveau;
        attendu["mesdonnees/d0/f0.txt"] = "changé depuis";
        QCOMPARE(demarrer(A), QStringList{texteFinie()});
        QCOMPARE(arbre(A + "htdocs"), attendu);
        QCOMPARE(demarrer(A), QStringList{});
#endif
    }
    // Sauvegarde tuée pendant qu'elle écrit l'archive : ses fichiers temporaires, à côté de l'archive
    // choisie, sont effacés au démarrage suivant ; l'archive n'existe pas.
    void sauvegardeTueeNettoyeeAuDemarrage()
    {
#ifdef Q_OS_WIN
        QSKIP("SIGKILL n'existe que sous POSIX");
#else
        const QString A = copie("sauvegarde-tuee");
        ecrireOctets(donnees(A) + "gros.bin", octets(24 * 1024 * 1024, 9));
        const QString dossier = racine() + "archives-de-l-utilisateur/";
        QVERIFY(QDir().mkpath(dossier));
        const QString archive = dossier + "tuee.zip";
        QProcess enfant;
        enfant.start(QCoreApplication::applicationFilePath(), {"--enfant-sauvegarde", A, archive});
        QVERIFY(enfant.waitForStarted());
        const auto temporaires = [&] { return QDir(dossier).entryList({"tuee.zip.*"}, QDir::Files | QDir::Hidden); };
        while (enfant.state() == QProcess::Running && temporaires().isEmpty())
            enfant.waitForFinished(1);
        QVERIFY2(enfant.state() == QProcess::Running, "sauvegarde finie avant d'avoir été tuée");
        enfant.kill();  // SIGKILL
        QVERIFY(enfant.waitForFinished(60000));
        QVERIFY(!temporaires().isEmpty());
        QCOMPARE(demarrer(A), QStringList{});
        QCOMPARE(temporaires(), QStringList{});
        QVERIFY(!QFileInfo::exists(archive));
        QVERIFY(!QFileInfo::exists(A + "sauvegarde.en-cours"));
#endif
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--enfant-sauvegarde") == 0)
        return sauvegarderEnEnfant(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && (qstrcmp(argv[1], "--enfant") == 0 || qstrcmp(argv[1], "--enfant-fige") == 0))
        return restaurerEnEnfant(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                 qstrcmp(argv[1], "--enfant-fige") == 0);
    TestRepriseRestauration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestRepriseRestauration.moc"
