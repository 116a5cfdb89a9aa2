// De bout en bout sous Windows, dans des dossiers nommés comme ceux des utilisateurs (lettres hors de
// la page de code du système, accents et espaces, chemin de plus de 260 caractères) : « Démarrer »
// lance les scripts de la démonstration et le serveur de substitution répond sur ses ports, la
// sauvegarde et la restauration y passent, une installation y met des fichiers aux noms accentués.
#include "DemoTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "InstallationTest.h"

#include "interface/TForm_Menu.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/lancement/MessageFichierIntrouvable.h"
#include "noyau/maj/VerificationSignature.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <windows.h>
#include <tlhelp32.h>

#include <memory>

namespace {

// Arrête les serveurs de substitution lancés depuis `dossier` : sans écran X, Wine n'ouvre pas les
// consoles que le tableau de bord ferme en quittant.
void arreterServeurs(const QString& dossier)
{
    const HANDLE instantane = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entree{};
    entree.dwSize = sizeof entree;
    for (BOOL suite = ::Process32FirstW(instantane, &entree); suite; suite = ::Process32NextW(instantane, &entree)) {
        if (QString::fromWCharArray(entree.szExeFile).compare("serveur_substitution.exe", Qt::CaseInsensitive) != 0)
            continue;
        const HANDLE processus = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entree.th32ProcessID);
        if (!processus)
            continue;
        std::wstring image(32768, L'\0'), complet(32768, L'\0');
        DWORD taille = DWORD(image.size());
        if (::QueryFullProcessImageNameW(processus, 0, image.data(), &taille)) {
            // Lancé par le nom court de son dossier au-delà de MAX_PATH : comparé par son nom long.
            const DWORD n = ::GetLongPathNameW(image.c_str(), complet.data(), DWORD(complet.size()));
            const QString chemin = QString::fromWCharArray(n > 0 && n < complet.size() ? complet.c_str() : image.c_str(),
                                                           int(n > 0 && n < complet.size() ? n : taille));
            if (QDir::fromNativeSeparators(chemin).startsWith(dossier, Qt::CaseInsensitive))
                ::TerminateProcess(processus, 1);
        }
        ::CloseHandle(processus);
    }
    ::CloseHandle(instantane);
}

// Dossier d'application sous `temporaire` : `nom`, allongé au besoin jusqu'à `longueur` caractères.
QString preparerDossier(const QTemporaryDir& temporaire, const QString& nom, int longueur)
{
    QString A = temporaire.path() + u'/' + nom;
    for (int i = 0; A.size() < longueur; ++i)
        A += u'/' + QString(std::max<qsizetype>(1, std::min<qsizetype>(40, longueur - A.size() - 1)), QChar(u'a' + i));
    return A + u'/';
}

bool cheminTropLong(const QString& texte) { return texte.contains(QStringLiteral("est trop long")); }

}  // namespace

class TestDemoWindows : public QObject {
    Q_OBJECT

private:
    // Dossiers des lignes : lettres hors de la page de code, accents et espaces, chemin long.
    static void dossiers()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("longueur");  // longueur minimale du dossier de l'application
        QTest::newRow("tchèque") << QStringLiteral("Dvořák/ondrel") << 0;
        QTest::newRow("grec") << QStringLiteral("Ελένη/ondrel") << 0;
        QTest::newRow("accents et espaces") << QStringLiteral("Éloïse/Mes documents/Clé USB/ondrel") << 0;
        QTest::newRow("270 caractères") << QStringLiteral("Dvořák/Clé USB") << 270;
    }

private slots:
    // Listes de mise à jour sans signature ici : seuls les noms sont en cause.
    void initTestCase() { noyau::definirClesDeConfiance(QStringList()); }

    void demarrerSauvegarderRestaurer_data() { dossiers(); }

    // Ports changés, « Démarrer », serveur d'impression retardé, puis sauvegarde et restauration des
    // données, depuis le même dossier. Au-delà de 258 caractères, l'interpréteur de commandes n'entre
    // dans le dossier que par son nom court : sans nom court, la boîte dit que le chemin est trop long.
    void demarrerSauvegarderRestaurer()
    {
        QFETCH(QString, nom);
        QFETCH(int, longueur);
        QTemporaryDir temporaire;
        QVERIFY(temporaire.isValid());
        const QString A = preparerDossier(temporaire, nom, longueur);
        QVERIFY(copierDossier(QStringLiteral(ONDREL_EXEMPLES), A));
        // Les scripts de Windows à la place de ceux de la démonstration POSIX, comme dans le dossier portable.
        for (const QString& script : QDir(QStringLiteral(ONDREL_EXEMPLES_WINDOWS)).entryList(QDir::Files)) {
            QFile::remove(A + script);
            QVERIFY(QFile::copy(QStringLiteral(ONDREL_EXEMPLES_WINDOWS "/") + script, A + script));
        }
        QVERIFY(QFile::copy(QStringLiteral(SERVEUR_SUBSTITUTION), A + "serveur_substitution.exe"));
        QFile::remove(A + "conf/httpd.conf");
        const auto arret = qScopeGuard([&] { arreterServeurs(A); });

        noyau::definirDossierApplication(A);
        const auto fin = qScopeGuard([] { noyau::definirDossierApplication(QString()); });
        HorlogeVirtuelle horloge;
        DialoguesScriptes dialogues;
        ShellRelais shell((A + "consoles.etat").toStdWString());
        const quint16 portWeb = portLibre();
        const quint16 portImpression = portLibre();
        QVERIFY(portWeb != portImpression);
        TForm_Menu fenetre;
        fenetre.findChild<QCheckBox*>("CB_ActiverLeModeManuel")->click();
        fenetre.findChild<QLineEdit*>("Edit_PortServeurApache")->setText(QString::number(portWeb));
        fenetre.findChild<QLineEdit*>("Edit_PortServeurTomcat")->setText(QString::number(portImpression));
        fenetre.findChild<QAbstractButton*>("Button_AppliquerChangementServeurApache")->click();
        QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
        fenetre.findChild<QCheckBox*>("CB_ActiverLeModeManuel")->click();

        // La phase 1 d'abord pour de bon : l'horloge virtuelle n'attend pas son script.
        std::int64_t configuration = 0;
        if (shell.executer((A + "_apache_alone_setup.bat").toStdString(), "", plateforme::ModeAffichage::Cache, &configuration) > 32)
            QTRY_VERIFY_WITH_TIMEOUT(shell.finProcessus(configuration).etat == plateforme::EtatProcessus::Termine, 30000);
        // Les serveurs mettent un moment à répondre : chaque demi-seconde de l'horloge dure ici 250 ms pour de bon.
        horloge.aChaquePompage = [] { QThread::msleep(250); };
        fenetre.findChild<QAbstractButton*>("Button_Automatique")->click();
        horloge.avancerTantQue([&] { return fenetre.LancementEnCours(); });
        horloge.aChaquePompage = nullptr;
        if (longueur > 0 && !dialogues.boites.isEmpty()) {
            qInfo("%d caractères : les scripts ne sont pas lancés, la boîte dit que le chemin de leur dossier est trop long", int(A.size()));
            QCOMPARE(dialogues.boites.size(), 1);
            QVERIFY2(cheminTropLong(dialogues.boites.first().texte), qPrintable(dialogues.boites.first().texte));
            QVERIFY(dialogues.boites.first().texte.contains(QString::number(plateforme::longueurMaximaleDossierCourant())));
        } else {
            if (longueur > 0)
                qInfo("%d caractères : les scripts sont lancés par le nom court du dossier", int(A.size()));
            QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
            QCOMPARE(shell.adresses, QStringList{QStringLiteral("http://127.0.0.1:%1/index.php").arg(portWeb)});
            QVERIFY(obtenir(portWeb, "/index.php").contains("200 OK"));
            horloge.aChaquePompage = [] { QThread::msleep(250); };
            fenetre.TimerLancementServeurTomcatEnRetardTimer();
            auto* demarrer = fenetre.findChild<QAbstractButton*>("Button_Automatique");
            horloge.avancerTantQue([&] { return demarrer->text().startsWith(QStringLiteral("Démarrage du serveur")); });
            horloge.aChaquePompage = nullptr;
            QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
            QVERIFY(obtenir(portImpression, "/index.php").contains("200 OK"));
        }

        // Sauvegarde des données puis restauration après un changement : les données d'avant.
        const QString D = A + "htdocs/mesdonnees/";
        ecrireOctets(D + "Clé USB/résumé d'Éloïse.txt", "résumé");
        const QByteArray avant = lireOctets(D + "notes-mathematiques.txt");
        const QString archive = A + "Sauvegardes de Dvořák/mes données.zip";
        QVERIFY(QDir().mkpath(QFileInfo(archive).path()));
        dialogues.boites.clear();
        dialogues.choisirFichier(archive);
        fenetre.findChild<QAbstractButton*>("RpnButton_Sauvegarder")->click();
        QCOMPARE(dialogues.boites.size(), 1);
        QVERIFY2(dialogues.boites.first().texte.startsWith(QStringLiteral("Sauvegarde terminée")), qPrintable(dialogues.textes().join('\n')));
        ecrireOctets(D + "notes-mathematiques.txt", "changé");
        QVERIFY(QFile::remove(D + "Clé USB/résumé d'Éloïse.txt"));
        dialogues.boites.clear();
        dialogues.repondre(noyau::Reponse::Oui);
        dialogues.choisirFichier(archive);
        fenetre.findChild<QAbstractButton*>("RpnButton_Restaurer")->click();
        QCOMPARE(dialogues.boites.size(), 2);
        QCOMPARE(dialogues.boites.last().type, noyau::TypeBoite::Information);
        QCOMPARE(lireOctets(D + "notes-mathematiques.txt"), avant);
        QCOMPARE(lireOctets(D + "Clé USB/résumé d'Éloïse.txt"), QByteArray("résumé"));
        fenetre.close();
    }

    // Le texte de l'échec d'un script présent dont le dossier dépasse la limite : ce dossier, sa
    // longueur et la limite ; un script absent reste « introuvable ».
    void messageDuCheminTropLong()
    {
        QTemporaryDir temporaire;
        QVERIFY(temporaire.isValid());
        const QString A = preparerDossier(temporaire, QStringLiteral("Ελένη"), 300);
        ecrireOctets(A + "_apache_alone_setup.bat", "@echo off\r\n");
        const QString dossier = QDir::toNativeSeparators(A.chopped(1));
        QCOMPARE(noyau::messageFichierIntrouvable(A + "_apache_alone_setup.bat"),
                 QStringLiteral("Le chemin du dossier \"%1\" est trop long : %2 caractères, alors que Windows n'en admet que 258 "
                                "pour y lancer un script. Placez l'application dans un dossier au chemin plus court.")
                     .arg(dossier)
                     .arg(dossier.size()));
        QCOMPARE(noyau::messageFichierIntrouvable(A + "absent.bat"), "Impossible de trouver : \"" + A + "absent.bat\"!");
    }

    void installation_data() { dossiers(); }

    // Installation dans ces dossiers de fichiers aux noms et destinations accentués, avec espaces
    // (la liste des fichiers est un INI de la page de code du système).
    void installation()
    {
        QFETCH(QString, nom);
        QFETCH(int, longueur);
        QTemporaryDir temporaire;
        QVERIFY(temporaire.isValid());
        const QString A = preparerDossier(temporaire, nom, longueur);
        noyau::definirDossierApplication(A);
        const auto fin = qScopeGuard([] { noyau::definirDossierApplication(QString()); });
        HorlogeVirtuelle horloge;
        DialoguesScriptes dialogues;
        creerArbre(A, {QStringLiteral("htdocs/Mes pièces/Clé USB/fiche élève.txt=ancienne")});
        creerArbre(A + "Download/", {QStringLiteral("fiche élève.txt=nouvelle"), QStringLiteral("notice d'été.pdf=notice")});
        ecrireOctets(A + "Download/FICHIERS.INI",
                     noyau::versPageDeCode(QStringLiteral("[fiche élève.txt]|Destination=htdocs\\Mes pièces\\Clé USB|nouveaunom=fiche élève.txt|"
                                        "[notice d'été.pdf]|Destination=Documents de l'école|nouveaunom=notice d'Éloïse.pdf|"))
                         .replace('|', "\r\n"));
        RapportFactice rapport;
        QVERIFY2(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, extraireReellement),
                 qPrintable(rapport.lignes().join(u'\n')));
        QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
        QCOMPARE(lireOctets(A + "htdocs/Mes pièces/Clé USB/fiche élève.txt"), QByteArray("nouvelle"));
        QCOMPARE(lireOctets(A + "Documents de l'école/notice d'Éloïse.pdf"), QByteArray("notice"));
    }
};

QTEST_MAIN(TestDemoWindows)
#include "TestDemoWindows.moc"
