// Restauration sous des pannes du système de fichiers, injectées sous le programme par LD_PRELOAD
// (tests/commun/PanneSysteme.cpp) dans un processus enfant, puis démarrage suivant sans panne : la
// boîte de l'enfant dit vrai, et le démarrage fait ce que la dernière ligne écrite du journal dit.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"

#include "interface/TForm_Menu.h"
#include "noyau/commun/Services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

QString donnees(const QString& A) { return A + "htdocs/mesdonnees/"; }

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

// L'enfant : la restauration (ou la sauvegarde) depuis le tableau de bord, textes des boîtes sur la sortie.
int commandeEnEnfant(const char* bouton, const QString& A, const QString& archive)
{
    HorlogeVirtuelle horloge;
    DialoguesScriptes dialogues;
    noyau::definirDossierApplication(A);
    dialogues.repondre(noyau::Reponse::Oui);
    dialogues.choisirFichier(archive);
    {
        TForm_Menu fenetre;
        fenetre.findChild<QAbstractButton*>(bouton)->click();
    }
    std::printf("%s", dialogues.textes().join('\n').toUtf8().constData());
    return 0;
}

}  // namespace

class TestPannesRestauration : public QObject {
    Q_OBJECT

    QTemporaryDir m_racine;
    QString m_archive;
    Arbre m_ancien;
    Arbre m_nouveau;

    QString racine() const { return m_racine.path() + "/"; }

    // Un dossier d'application neuf, données anciennes : f0 à f4 en place, f5 absent, perso.txt
    // hors de l'archive, le dossier « sous » et le dossier vide « vide » absents.
    QString application(const QString& nom)
    {
        const QString A = racine() + nom + "/";
        QDir(A).removeRecursively();
        ecrireOctets(A + "config.ini", "[EDIT]\r\nNomDuFichierDeSauvegarde=sauvegarde.zip\r\n"
                                       "CheminDesFichiersASauvegarder=htdocs/mesdonnees/\r\n"
                                       "[CHECK]\r\nRechercheMAJAuto_2=0\r\nSUPPRIMERDOSSIER=0\r\n");
        for (int i = 0; i < 5; ++i)
            ecrireOctets(donnees(A) + QString("f%1.txt").arg(i), "ancien " + QByteArray::number(i));
        ecrireOctets(donnees(A) + "perso.txt", "hors de l'archive");
        return A;
    }

    // Restauration (ou sauvegarde vers `archive`) dans un enfant sous les pannes données ; textes de ses boîtes.
    QStringList restaurerSousPannes(const QString& A, const QString& pannes, const char* bouton = "RpnButton_Restaurer",
                                    QString archive = {})
    {
        QProcess enfant;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert("LD_PRELOAD", PANNE_SYSTEME);
        environnement.insert("ONDREL_PANNES", pannes);
        enfant.setProcessEnvironment(environnement);
        enfant.start(QCoreApplication::applicationFilePath(),
                     {"--enfant", bouton, A, archive.isEmpty() ? m_archive : archive});
        if (!enfant.waitForFinished(120000) || enfant.exitCode() != 0)
            return {"enfant en échec : " + QString::fromUtf8(enfant.readAllStandardError())};
        return QString::fromUtf8(enfant.readAllStandardOutput()).split('\n');
    }

    QString terminee() const
    {
        return "Une restauration de l'archive « " + m_archive + " » a été interrompue après l'extraction de tous ses "
               "fichiers. Elle vient d'être terminée : les données sont maintenant celles de l'archive.";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_racine.isValid());
        const QString source = racine() + "source/";
        for (int i = 0; i < 6; ++i)
            ecrireOctets(source + QString("f%1.txt").arg(i), "nouveau " + QByteArray::number(i));
        ecrireOctets(source + "sous/g.txt", "dans un dossier");
        QVERIFY(QDir().mkpath(source + "vide"));
        m_archive = racine() + "sauvegarde.zip";
        // f5.txt en dernier : les fichiers qui le précèdent sont déjà en place quand il est refusé.
        QCOMPARE(lancer("zip", {"-q", m_archive, "vide", "sous", "sous/g.txt", "f0.txt", "f1.txt", "f2.txt", "f3.txt",
                                "f4.txt", "f5.txt"},
                        source),
                 0);
        m_ancien = arbre(donnees(application("modele")));
        m_nouveau = m_ancien;
        for (const auto& [nom, contenu] : arbre(source).asKeyValueRange())
            m_nouveau[nom] = contenu;
    }

    // Un remplacement refusé (f5.txt) puis la ligne du retour en arrière que le journal ne peut
    // écrire, et rien ne peut être effacé du dossier d'attente : la restauration s'arrête là et dit
    // les données mêlées ; l'utilisateur change un fichier ; le démarrage suivant achève la
    // restauration sans toucher à ce fichier.
    void journalDuRetourImpossiblePuisModification()
    {
        const QString A = application("journal");
        const QStringList boites = restaurerSousPannes(
            A, "rename:mesdonnees/f5.txt:EIO:1;ecrire:.mesdonnees.restauration/journal:EIO:3;unlink:.mesdonnees.restauration:EIO:1");
        QCOMPARE(boites.size(), 2);
        QVERIFY2(boites.last().startsWith("Restauration inachevée : le fichier « f5.txt » n'a pas pu être remplacé, puis le "
                                          "journal de la restauration n'a pas pu être écrit"),
                 qPrintable(boites.last()));
        ecrireOctets(donnees(A) + "f0.txt", "modifié par l'utilisateur");
        QCOMPARE(demarrer(A), QStringList{terminee()});
        Arbre attendu = m_nouveau;
        attendu["f0.txt"] = "modifié par l'utilisateur";
        QCOMPARE(arbre(donnees(A)), attendu);
        QVERIFY(!QFileInfo::exists(A + "htdocs/.mesdonnees.restauration"));
    }

    // Un remplacement refusé, puis un ancien fichier qui ne peut être remis (le second renommage qui
    // le touche : le premier l'a mis de côté) : la boîte promet, ou
    // non, que le démarrage suivant remettra les données d'avant ; il tient ce qu'elle promet.
    void promesseDeLaBoiteTenue_data()
    {
        QTest::addColumn<QString>("pannes");
        QTest::addColumn<bool>("retourNote");  // le journal a pu noter le retour en arrière
        QTest::newRow("retour noté") << "rename:mesdonnees/f5.txt:EIO:1;rename:anciens/f2.txt:EIO:2" << true;
        QTest::newRow("retour non noté")
            << "rename:mesdonnees/f5.txt:EIO:1;rename:anciens/f2.txt:EIO:2;ecrire:.mesdonnees.restauration/journal:EIO:3"
            << false;
    }

    void promesseDeLaBoiteTenue()
    {
        QFETCH(QString, pannes);
        QFETCH(bool, retourNote);
        const QString A = application("promesse");
        const QString issue = restaurerSousPannes(A, pannes).last();
        QVERIFY2(issue.startsWith("Restauration inachevée : "), qPrintable(issue));
        const bool remettra = issue.contains("il remettra les données d'avant la restauration");
        QCOMPARE(remettra, retourNote);
        const QStringList reprise = demarrer(A);
        QCOMPARE(arbre(donnees(A)), remettra ? m_ancien : m_nouveau);
        if (!remettra)
            QCOMPARE(reprise, QStringList{terminee()});
    }

    // Un dossier de l'archive qui ne peut être créé fait échouer la restauration, défaite ; une date
    // de dossier qui ne peut être posée est dite dans la boîte de réussite.
    void dossierOuDateRefuses_data()
    {
        QTest::addColumn<QString>("pannes");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<bool>("faite");
        QTest::newRow("dossier vide") << "mkdir:mesdonnees/vide:EIO:1"
                                      << "Restauration annulée : le dossier « vide » n'a pas pu être créé. Aucun fichier "
                                         "n'a été modifié."
                                      << false;
        QTest::newRow("dossier d'un fichier, accès refusé")
            << "mkdir:mesdonnees/sous:EACCES:1"
            << "Restauration annulée : le dossier « sous » n'a pas pu être créé : accès refusé (droits insuffisants ou "
               "support protégé en écriture). Aucun fichier n'a été modifié."
            << false;
        QTest::newRow("dossier, disque plein") << "mkdir:mesdonnees/sous:ENOSPC:1"
                                               << "Restauration annulée : disque plein. Aucun fichier n'a été modifié."
                                               << false;
        QTest::newRow("fichier, accès refusé")
            << "rename:mesdonnees/f3.txt:EACCES:1"
            << "Restauration annulée : le fichier « f3.txt » n'a pas pu être écrit : accès refusé (droits insuffisants ou "
               "support protégé en écriture). Aucun fichier n'a été modifié."
            << false;
        QTest::newRow("date d'un dossier") << "utimensat:mesdonnees/vide:EACCES:1"
                                           << "Restauration terminée : 7 fichiers restaurés depuis l'archive « %1 ». La "
                                              "date de 1 dossier n'a pas pu être remise : leur contenu est restauré."
                                           << true;
    }

    void dossierOuDateRefuses()
    {
        QFETCH(QString, pannes);
        QFETCH(QString, issue);
        QFETCH(bool, faite);
        const QString A = application("dossier");
        QCOMPARE(restaurerSousPannes(A, pannes).last(), issue.arg(m_archive));
        QCOMPARE(arbre(donnees(A)), faite ? m_nouveau : m_ancien);
        QCOMPARE(demarrer(A), QStringList{});
    }
    // Sauvegarde dont l'archive ne peut être écrite : la boîte dit la vraie raison.
    void sauvegardeRefuseeParLeSysteme_data()
    {
        QTest::addColumn<QString>("erreur");
        QTest::addColumn<QString>("issue");
        QTest::newRow("disque plein") << "ENOSPC" << "Sauvegarde impossible : disque plein. Aucune archive n'a été écrite.";
        QTest::newRow("accès refusé") << "EACCES"
                                      << "Sauvegarde impossible : l'archive « %1 » n'a pas pu être écrite : accès refusé "
                                         "(droits insuffisants ou support protégé en écriture). Aucune archive n'a été écrite.";
    }

    void sauvegardeRefuseeParLeSysteme()
    {
        QFETCH(QString, erreur);
        QFETCH(QString, issue);
        const QString A = application("sauvegarde");
        const QString archive = racine() + "copie.zip";
        QCOMPARE(restaurerSousPannes(A, "ecrire:copie.zip.ondrel-sauvegarde.:" + erreur + ":1", "RpnButton_Sauvegarder",
                                     archive),
                 QStringList{issue.arg(archive)});
        QVERIFY(!QFileInfo::exists(archive));
        QCOMPARE(QDir(racine()).entryList({"copie.zip*"}, QDir::Files | QDir::Hidden), QStringList{});
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--enfant") == 0)
        return commandeEnEnfant(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    TestPannesRestauration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestPannesRestauration.moc"
