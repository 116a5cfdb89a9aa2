// Mise à jour en ligne : fichiers de description, historique, recherche, téléchargement, fenêtres et
// crochets du tableau de bord, contre un vrai serveur HTTP sur 127.0.0.1.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "JpegTest.h"
#include "ServeurHttpTest.h"
#include "SignatureTest.h"

#include "interface/Habillage.h"
#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Log.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/fichiers/Profil.h"
#include "interface/TForm_Menu.h"
#include "interface/TForm_RechercheAutomatiqueMAJ.h"
#include "interface/TGProgress.h"
#include "interface/TTimer.h"
#include "noyau/maj/AnnulationTelechargement.h"
#include "noyau/maj/CleDeDemonstration.h"
#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/maj/HistoriqueTelechargements.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/maj/TelechargementHttp.h"
#include "noyau/commun/UniteDeTaille.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <memory>

using noyau::Reponse;
using noyau::TypeBoite;

namespace {

// Looks the widget up by objectName and by type through all descendants of the window. A missing
// name, or one carried by a widget of another class, ends the whole test program through qFatal,
// so callers use the result without testing it for null. T defaults to QWidget for tests that only
// need geometry or visibility.
template <typename T = QWidget>
T* controle(const QObject* fenetre, const char* nom)
{
    T* c = fenetre->findChild<T*>(QLatin1String(nom));
    if (!c)
        qFatal("Contrôle introuvable : %s", nom);
    return c;
}

// Agit dans une fenêtre modale dès qu'elle s'affiche, puis la ferme si l'action ne l'a pas fait.
void pendantLAffichage(QWidget* fenetre, std::function<void()> action = {})
{
    // The timer belongs to the window and has a zero interval, so it fires on each pass of
    // whatever event loop is running, including the nested loop of a modal window. This helper
    // therefore has to be called before the call that shows the window, which does not return
    // until the window closes.
    auto* minuterie = new QTimer(fenetre);
    QObject::connect(minuterie, &QTimer::timeout, fenetre, [fenetre, minuterie, action] {
        // The timer may fire several times before the window appears; until then it does nothing
        // and stays armed.
        if (!fenetre->isVisible())
            return;
        // Stopped before the action runs, because the action may open a second modal window whose
        // event loop would fire this timer again and re-enter the action. effacerHistorique nests
        // two windows this way.
        minuterie->stop();
        minuterie->deleteLater();
        if (action)
            action();
        // The action may already have closed the window, for example by clicking Button_Fermer.
        // Otherwise it is closed here, without which the modal call under test would not return.
        if (fenetre->isVisible())
            fenetre->close();
    });
    minuterie->start(0);
}

// Contenu reconnaissable d'un fichier de mise à jour.
QByteArray contenu(int taille, char graine)
{
    // Bytes cycle every 23 positions from the seed: with 'a' they run from 'a' to 'w' and start
    // again. Another seed gives other bytes, so two files cannot be mistaken for each other.
    // Position matters too: at offset 1000 the remainder is 11, so contenu(4000, 'b') holds 'm'
    // there, and a resume that restarted at the first byte would show up.
    QByteArray octets(taille, '\0');
    for (int i = 0; i < taille; ++i)
        octets[i] = char(graine + i % 23);
    return octets;
}

// Gives 64 lower-case hexadecimal digits. empreinteConforme converts them to upper case to show
// that the comparison ignores case.
QByteArray sha256(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex(); }

// Une section de FICHIERS.INI.
QByteArray section(const QByteArray& nom, const QList<QPair<QByteArray, QByteArray>>& cles)
{
    // Keys are written in the order given and a key left out of the list is simply absent from the
    // text. That matters because an absent key and an empty one are read differently, as
    // listeDesFichiersEtDefauts shows for obligatoire.
    QByteArray texte = "[" + nom + "]\r\n";
    for (const auto& [cle, valeur] : cles)
        texte += cle + "=" + valeur + "\r\n";
    return texte;
}

// Entrée ordinaire, obligatoire, vers htdocs.
QByteArray entree(const QByteArray& nom, int taille, const QByteArray& plus = QByteArray())
{
    // There is no obligatoire key, which makes the entry mandatory, and no VersionMini, which
    // makes it apply to any installed version. The extra text is appended as it is, so it must be
    // made of whole lines ending in CR LF, or the next section header would be glued to it. The
    // size must equal what the server sends if the test goes on to download the file.
    return "[" + nom + "]\r\nDenomination=Module " + nom + "\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille="
           + QByteArray::number(taille) + "\r\n" + plus;
}

// Names the three lists that a search fetches after this description. Tests about missing or
// refused names pass their own description to publier instead.
const QByteArray DescriptionStandard =
    "[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n";

// The same two texts serve as the status column of the download list and as the sixth field of a
// history line, so one constant checks both places.
const QString Ok = QStringLiteral("Téléchargement = Ok");
const QString Erreur = QStringLiteral("Téléchargement = Erreur");
// Message texts are compared whole, so the four trailing blanks count. This text is expected when
// the search ends with no entry at all; MessageAucune is expected when entries exist but none is
// mandatory, or when the history is being ignored.
const QString MessageTermine = QStringLiteral(
    "La procédure de recherche de mise à jour pour votre logiciel est terminée. Aucune mise à jour n'est disponible...    ");
const QString MessageAucune = QStringLiteral("Aucune mise à jour disponible.");
const QString MessageErreurRecherche = QStringLiteral("Une erreur s'est produite pendant la tentative de recherche des mises à jour!");
const QString MessageInjoignable =
    QStringLiteral("Impossible de contacter le serveur de mise à jour. Vérifier votre connexion Internet.");
const QString MessagePatience = QStringLiteral(
    "En fonction de votre connexion internet, l'affichage de la progression peut se figer quelques secondes! Veuillez patienter "
    "jusqu'à l'affichage du message de fin de téléchargement.");
const QString MessageFin = QStringLiteral(
    "Le téléchargement est terminé. Le logiciel va se fermer automatiquement. Réexécuter le afin d'appliquer les mises à jour...");
const QString MessageErreurTelechargement =
    QStringLiteral("Une erreur s'est produite pendant la tentative de téléchargement des mises à jour!");
const QString MessageComplete = QStringLiteral(
    "Vous avez sélectionné le téléchargement de l'installation complète du logiciel. Dans l'écran suivant, sélectionnez le dossier "
    "dans lequel enregistrer le fichier contenant cette mise à jour.");
const QString MessageCompleteRecue = QStringLiteral(
    "Le fichier a été téléchargé correctement. Pour commencer l'installation de la nouvelle version, fermer le logiciel en cours et "
    "exécuter le fichier se trouvant dans le dossier selectionné lors de l'écran précédent.");

}  // namespace

// Qt Test runs the private slots in the order they are declared, and for a data-driven test it
// runs init and cleanup around each row. Helpers sit in the plain private sections so that they
// are not taken for tests. Tests of the component go through composant(); tests of the dashboard
// build a TForm_Menu, which has its own TMajOnLine, and must not mix the two.
class TestMajOnLine : public QObject {
    Q_OBJECT

private:
    // Temporary root of one test. The application folder is its "app" subfolder, which leaves a
    // parent level where nomsRefuses can look for files written outside the application.
    std::unique_ptr<QTemporaryDir> m_dossier;
    // m_shell receives a raw pointer to this clock, so the clock is created before it and released
    // after it.
    std::unique_ptr<HorlogeVirtuelle> m_horloge;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    std::unique_ptr<ShellFactice> m_shell;
    std::unique_ptr<ServeurHttpTest> m_serveur;
    // Plain widget that stands in for the dashboard: it owns the component and is the window
    // closed after a complete download.
    std::unique_ptr<QWidget> m_proprietaire;
    TMajOnLine* m_maj = nullptr;  // possédé par m_proprietaire

    // Callers append file names directly, so they rely on this path ending with a separator.
    QString A() const { return noyau::dossierApplication(); }
    // The folder name has to agree with the CheminLocal given in composant() and in
    // ecrireConfiguration, otherwise the tests would look in a folder the component does not use.
    QString telechargements() const { return A() + QStringLiteral("Download/"); }
    // Chemin complet noté dans l'historique : jointure à la manière de Windows.
    QString localisation(const QString& nom) const { return A() + QStringLiteral("Download\\") + nom; }
    // base() is the address where URLMAJ.INI is read, and lien() is the address that URLMAJ.INI
    // points to for everything else. Keeping two paths on one server makes the request log show
    // which of the two the code used.
    QString base() const { return m_serveur->adresse(QStringLiteral("/maj")); }
    QString lien() const { return m_serveur->adresse(QStringLiteral("/fichiers")); }

    // Publishes the whole chain a search follows: URLMAJ.INI gives the link, the link leads to
    // ondrel.ini, and ondrel.ini names the three lists. Calling it again replaces the answers. A
    // test that wants one of these files to fail calls repondreStatut afterwards, since publier
    // would otherwise put the normal answer back. The update files themselves are served by each
    // test.
    void publier(const QByteArray& liste, const QByteArray& description = DescriptionStandard)
    {
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI"), "[SERVEUR]\r\nLien=" + lien().toUtf8() + "\r\n");
        m_serveur->servir(QStringLiteral("/fichiers/ondrel.ini"), description);
        m_serveur->servir(QStringLiteral("/fichiers/LOGICIEL.INI"), "[LOGICIEL]\r\nVersion=2.29\r\n");
        m_serveur->servir(QStringLiteral("/fichiers/DOSSIERS.INI"), "[htdocs]\r\nOperation=1\r\n");
        m_serveur->servir(QStringLiteral("/fichiers/FICHIERS.INI"), liste);
    }

    // Builds the component on first use and fills the six parameters without which AfficheFenetre
    // refuses to open; parametreManquant empties them one at a time. The server must already
    // exist, because base() asks it for its address. Version 2.28 is installed here while entree()
    // announces 2.29.
    TMajOnLine* composant()
    {
        if (!m_maj) {
            m_proprietaire = std::make_unique<QWidget>();
            m_maj = new TMajOnLine(m_proprietaire.get());
            m_maj->setURLDeTelechargement(base());
            m_maj->setFichierEnLigne(QStringLiteral("ondrel.ini"));
            m_maj->setNomLogiciel(QStringLiteral("Ondrel"));
            m_maj->setCheminLocal(QStringLiteral("Download"));
            m_maj->setNomDuFichierLog(QStringLiteral("historique.log"));
            m_maj->setVersionLogiciel(QStringLiteral("2.28"));
        }
        return m_maj;
    }

    // Détruit le composant (et enregistre l'historique si la fenêtre a été ouverte).
    void detruireComposant()
    {
        // Destroying the owner deletes the component through Qt parentage, so m_maj is only reset,
        // not deleted. Calling this twice does no harm, and cleanup relies on that after tests
        // that have already destroyed the component. References obtained from historique() or
        // Entrees() are dangling after this point.
        m_proprietaire.reset();
        m_maj = nullptr;
    }

    // These accessors build the component, and the window as well, if they do not exist yet. A
    // test that checks that nothing has been built must not call them.
    TForm_Download* download() { return composant()->Form_Download(); }
    TForm_Log* log() { return composant()->Form_Log(); }
    QTreeWidget* liste() { return controle<QTreeWidget>(download(), "ListView_FichiersACharger"); }
    QPushButton* bouton(const char* nom) { return controle<QPushButton>(download(), nom); }
    QString texte(const char* nom) { return controle<QLabel>(download(), nom)->text(); }
    // Returns a reference into the component, newest line first. Calling it after
    // detruireComposant would build a new component with an empty history, so anything to compare
    // has to be taken before.
    const QList<QStringList>& historique() { return composant()->Service().historique().lignes(); }

    // Lignes de la liste : « texte|version|taille|status|coché ».
    QStringList lignesListe()
    {
        // An empty cell leaves two bars side by side: "Module A|2.29|10||x" is a checked line that
        // has no status yet.
        QStringList lignes;
        for (int i = 0; i < liste()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* l = liste()->topLevelItem(i);
            lignes << QStringList{l->text(0), l->text(1), l->text(2), l->text(3),
                                  l->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-")}
                          .join(u'|');
        }
        return lignes;
    }

    // The star reflects the Checked field of the entry, not the box shown on screen. The two can
    // differ: in cocherTout the optional f.maj is ticked in the list and still has no star here.
    QStringList nomsDesEntrees()
    {
        QStringList noms;
        for (const TUnEnregistrement& e : composant()->Entrees())
            noms << e.NomDuFichier + (e.Checked ? QStringLiteral("*") : QString());
        return noms;
    }

    QStringList statuts()
    {
        QStringList s;
        for (int i = 0; i < liste()->topLevelItemCount(); ++i)
            s << liste()->topLevelItem(i)->text(3);
        return s;
    }

    // Fichiers et dossiers du dossier de téléchargement (fichiers temporaires compris).
    QStringList contenuTelechargements() const
    {
        // Hidden files are included so that a leftover temporary file cannot go unnoticed. The
        // explicit sort makes the order fixed and puts upper case first, which is why "ondrel.ini"
        // comes after "URLMAJ.INI" in the expected lists.
        QStringList noms = QDir(telechargements()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        noms.sort();
        return noms;
    }

    // Builds the eight expected fields: name, version, size, short date, time marker, status, path
    // and result. On failure the path argument is not used and the field reads "Aucune", so
    // callers pass an empty string.
    static QStringList ligneHistorique(const QString& nom, const QString& version, const QString& taille, bool reussi,
                                       const QString& chemin)
    {
        return {nom, version, taille, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), QStringLiteral("<heure>"),
                reussi ? Ok : Erreur, reussi ? chemin : QStringLiteral("Aucune"),
                reussi ? QStringLiteral("True") : QStringLiteral("False")};
    }

    // Ligne notée une fois par exécution quand aucune clé de l'éditeur n'est intégrée.
    static QStringList ligneNonSigne()
    {
        // Has eight fields like the others, but its result is "-", neither "True" nor "False". It
        // is noted during a search, not by a single call to TelechargerFichier:
        // historiqueSansOuverture finds one line only.
        return {QStringLiteral("URLMAJ.INI"), QStringLiteral("-"), QStringLiteral("-"),
                QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), QStringLiteral("<heure>"), QStringLiteral("non signé"),
                QStringLiteral("Aucune"), QStringLiteral("-")};
    }

    // Historique dont l'heure est remplacée par « <heure> » une fois sa forme vérifiée.
    QList<QStringList> historiqueSansHeure()
    {
        static const QRegularExpression heure(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        // Works on a copy, so the component's own history keeps its real times.
        QList<QStringList> lignes = historique();
        for (QStringList& l : lignes) {
            // A time that does not have the hh:mm:ss form is left as it is and makes the
            // comparison fail, so the format is checked as well. The size test is needed because
            // tests add lines with fewer than five fields.
            if (l.size() > 4 && heure.match(l[4]).hasMatch())
                l[4] = QStringLiteral("<heure>");
        }
        return lignes;
    }

    // Fenêtres de mise à jour existantes, par classe, triées.
    static QStringList fenetresDeMiseAJour()
    {
        QStringList classes;
        // Goes through the top-level widgets of the whole process, hidden ones included, so it
        // tells whether a window has been built and not whether it is shown. A window built twice
        // would appear twice. The sort is needed because Qt promises no order for this list.
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<const TForm_Download*>(w) || qobject_cast<const TForm_Log*>(w))
                classes << QString::fromLatin1(w->metaObject()->className());
        classes.sort();
        return classes;
    }

    // Adresse d'un serveur arrêté : la connexion est refusée.
    static QString adresseFermee()
    {
        // The server lives only until the return, and the address it had is still a well-formed
        // one that nobody answers on.
        const ServeurHttpTest serveur;
        return serveur.adresse(QStringLiteral("/maj"));
    }

    // Writes the config.ini read by TForm_Menu, so it must be called before the window is built.
    // The base version stays at 2.28 while VersionInstallee is the fourth argument, which lets a
    // test separate the two. The four values go through one call to arg(), so a percent sign
    // inside an address would not be taken for a placeholder.
    void ecrireConfiguration(const QString& rechercheAuto, const QString& url1, const QString& url2, const QString& installee)
    {
        ecrireOctets(A() + QStringLiteral("config.ini"),
                     QStringLiteral("[CHECK]\r\nRechercheMAJAuto_2=%1\r\n[MAJ]\r\nURLDeTelechargement1=%2\r\nURLDeTelechargement2=%3\r\n"
                                    "FichierEnLigne=ondrel.ini\r\nNomLogiciel=Ondrel\r\nCheminLocal=Download\r\n"
                                    "NomDuFichierLog=historique.log\r\nMiseAjourURL=1\r\n[VERSION]\r\nVersion=2.28\r\n"
                                    "VersionInstallee=%4\r\n[SESSION]\r\nEffacementSessionsAuDemarrageApache=0\r\n")
                         .arg(rechercheAuto, url1, url2, installee)
                         .toUtf8());
    }

    // Liste des mises à jour du serveur pour le tableau de bord.
    void publierVersion(const QByteArray& version, const QByteArray& denomination)
    {
        // a.maj is present in each case, with a size of 3 that matches the "abc" served below; the
        // two marker files have size 1 and one byte each. A complete download of this list can
        // therefore succeed, as demarrageReelEtFermeture needs.
        QByteArray liste = entree("a.maj", 3);
        // A null array leaves the section out altogether, which differs from a section with an
        // empty value. The version to announce is carried by AFaire.maj and the text to show by
        // AFaireDebut.maj, so each can be removed alone.
        if (!version.isNull())
            liste += section("AFaire.maj", {{"Version", version}, {"Taille", "1"}, {"Destination", "htdocs"}});
        if (!denomination.isNull())
            liste += section("AFaireDebut.maj", {{"Denomination", denomination}, {"Taille", "1"}, {"Destination", "htdocs"}});
        publier(liste);
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), "abc");
        m_serveur->servir(QStringLiteral("/fichiers/AFaire.maj"), "x");
        m_serveur->servir(QStringLiteral("/fichiers/AFaireDebut.maj"), "y");
    }

private slots:
    // Runs once for the whole class, so what it sets applies to each test that follows. A test
    // that changes such a global setting has to put it back, as demarrageServeursMuets does with
    // its delays.
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
    }

    // The application folder is set before telechargements() is used, because that path is derived
    // from it; the clock comes before the shell that points to it. The component is not created
    // here, so that dashboard tests run without it.
    void init()
    {
        m_dossier = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid());
        noyau::definirDossierApplication(m_dossier->path() + QStringLiteral("/app"));
        QVERIFY(QDir().mkpath(telechargements()));
        m_horloge = std::make_unique<HorlogeVirtuelle>();
        m_dialogues = std::make_unique<DialoguesScriptes>();
        m_shell = std::make_unique<ShellFactice>(m_horloge.get());
        m_serveur = std::make_unique<ServeurHttpTest>();
    }

    // Undoes init in an order that matters. The component goes first, while the folder, the server
    // and the scripted dialogs still exist, because its destruction may write the history file.
    // The shell goes before the clock it points to, and the temporary folder goes last.
    void cleanup()
    {
        // Trusted keys are global to the process; without this reset, the key set by
        // urlmajRefuseALOuverture would make the following tests demand signatures.
        noyau::definirClesDeConfiance(QStringList());
        detruireComposant();
        m_serveur.reset();
        m_shell.reset();
        m_dialogues.reset();
        m_horloge.reset();
        noyau::definirDossierApplication(QString());
        m_dossier.reset();
    }

    // --- Routines du noyau -------------------------------------------------

    void uniteDeTaille_data()
    {
        // The rows sit on both sides of each threshold. 1000 is still shown in octets and 1001
        // becomes 1001/1024 = 0.98, rounded to "1,0 Ko". 100000 gives 97.66, shown as "97,7 Ko";
        // 100001 is divided by 1024000, which gives 0.0977 and "0,10 Mo". The last row does not
        // fit in 32 bits, hence the quint64 column, and shows that no larger unit and no thousands
        // separator are used.
        QTest::addColumn<quint64>("octets");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("0") << quint64(0) << "0 octets";
        QTest::newRow("1000") << quint64(1000) << "1000 octets";
        QTest::newRow("1001") << quint64(1001) << "1,0 Ko";
        QTest::newRow("1500") << quint64(1500) << "1,5 Ko";
        QTest::newRow("100000") << quint64(100000) << "97,7 Ko";
        QTest::newRow("100001") << quint64(100001) << "0,10 Mo";
        QTest::newRow("2500000") << quint64(2500000) << "2,44 Mo";
        QTest::newRow("5 Go") << quint64(5000000000) << "4882,81 Mo";
    }

    // Les fenêtres ne connaissent pas le composant : chaque bouton émet sa demande, et rien d'autre.
    void fenetreDeMiseAJourEmetSesDemandes_data()
    {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<int>("signal");  // rang dans la liste des demandes ci-dessous
        QTest::newRow("vérifier") << "Button_RechercheMiseAJour" << 0;
        QTest::newRow("télécharger") << "Button_TelechargerMiseAJour" << 1;
        QTest::newRow("informations supplémentaires") << "RpnButton_AfficherLog" << 2;
    }

    // The window is built without any component. Three spies listen together, and the loop expects
    // one signal at the rank given by the row and none at the two others, so the order of the list
    // must stay that of the signal column.
    void fenetreDeMiseAJourEmetSesDemandes()
    {
        QFETCH(QString, bouton);
        QFETCH(int, signal);
        TForm_Download fenetre;
        QSignalSpy recherche(&fenetre, &TForm_Download::rechercheDemandee);
        QSignalSpy telechargement(&fenetre, &TForm_Download::telechargementDemande);
        QSignalSpy historique(&fenetre, &TForm_Download::historiqueDemande);
        auto* b = controle<QAbstractButton>(&fenetre, qPrintable(bouton));
        // Button_TelechargerMiseAJour starts disabled, and click() has no effect on a disabled
        // button, so the row about it would count no signal.
        b->setEnabled(true);
        b->click();
        const QList<QSignalSpy*> demandes{&recherche, &telechargement, &historique};
        for (int i = 0; i < demandes.size(); ++i)
            QCOMPARE(demandes.at(i)->count(), i == signal ? 1 : 0);
    }

    // L'effacement de l'historique n'est demandé au composant qu'une fois confirmé.
    void historiqueDemandeLEffacementConfirme_data()
    {
        QTest::addColumn<bool>("oui");
        QTest::newRow("oui") << true;
        QTest::newRow("non") << false;
    }

    // The answer is scripted before the click, because the confirmation box opens and is answered
    // inside the click itself. One box is expected in both cases, and only the signal count
    // depends on the answer.
    void historiqueDemandeLEffacementConfirme()
    {
        QFETCH(bool, oui);
        const noyau::HistoriqueTelechargements historique;
        TForm_Log fenetre(historique);
        QSignalSpy effacement(&fenetre, &TForm_Log::effacementDemande);
        m_dialogues->repondre(oui ? noyau::Reponse::Oui : noyau::Reponse::Non);
        controle<QAbstractButton>(&fenetre, "Rpn_Effacer")->click();
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(effacement.count(), oui ? 1 : 0);
    }

    void uniteDeTaille()
    {
        QFETCH(quint64, octets);
        QFETCH(QString, attendu);
        QCOMPARE(noyau::texteTaille(octets), attendu);
    }

    // Only the decimal separator follows the default locale; the unit stays "Ko" in English.
    // 1500/1024 is 1.46, shown as 1.5.
    void uniteDeTailleSuitLaLangue()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(noyau::texteTaille(1500), QStringLiteral("1.5 Ko"));
        // The default locale is global to the process and must be French again, because later
        // tests expect a comma, as in "53,7 Ko" in grandesListes.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const noyau::UniteTaille u = noyau::UniteDeTaille(100001);
        QCOMPARE(u.unite, QStringLiteral(" Mo"));
        QCOMPARE(u.diviseur, 1024000.0);
        QCOMPARE(u.decimales, 2);
    }

    // The rows pin down a comparison by characters, not by numbers. "2.3" is above "2.28" because
    // '3' is above '2' in third place, and "10.0" is below "9.0" because '1' is below '9'. A text
    // that is the beginning of the other is the smaller one, and equality is not "greater". The
    // VersionMini filter and the startup announcement are expected to follow the same order.
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("plusGrande");
        QTest::newRow("2.3 > 2.28") << "2.3" << "2.28" << true;
        QTest::newRow("2.29 > 2.28") << "2.29" << "2.28" << true;
        QTest::newRow("2.28 = 2.28") << "2.28" << "2.28" << false;
        QTest::newRow("2.1 < 2.28") << "2.1" << "2.28" << false;
        QTest::newRow("10.0 < 9.0") << "10.0" << "9.0" << false;
        QTest::newRow("vide < tout") << "" << "0" << false;
        QTest::newRow("tout > vide") << "0" << "" << true;
        QTest::newRow("début plus court") << "2.28.1" << "2.28" << true;
    }

    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, plusGrande);
        QCOMPARE(noyau::versionPlusGrande(a, b), plusGrande);
    }

    // Keeps at most the first two parts of a version: the third part of "2.28.1" is dropped, and a
    // version with a single part is returned unchanged.
    void cleDeVersion()
    {
        QCOMPARE(noyau::cleDeVersion(QStringLiteral("2.28.1")), QStringLiteral("2.28"));
        QCOMPARE(noyau::cleDeVersion(QStringLiteral("2.28")), QStringLiteral("2.28"));
        QCOMPARE(noyau::cleDeVersion(QStringLiteral("3")), QStringLiteral("3"));
    }

    // A simple name has 1 to 255 characters and contains no slash, backslash, colon, wildcard or
    // control character. It is neither "." nor "..", does not end with a dot or a blank, and is
    // not a Windows device name, even with an extension. "console.txt" is accepted because the
    // part before the dot must equal the device name, not merely begin like it.
    void nomsDeFichiers_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("simple");
        QTest::newRow("AFaire.maj") << "AFaire.maj" << true;
        QTest::newRow("accents et blancs") << "mise à jour 2.29.zip" << true;
        QTest::newRow("255") << QString(255, u'a') << true;
        QTest::newRow("256") << QString(256, u'a') << false;
        QTest::newRow("vide") << "" << false;
        QTest::newRow(".") << "." << false;
        QTest::newRow("..") << ".." << false;
        QTest::newRow("..\\x") << "..\\x" << false;
        QTest::newRow("a/b") << "a/b" << false;
        QTest::newRow("/etc/passwd") << "/etc/passwd" << false;
        QTest::newRow("C:x") << "C:x" << false;
        QTest::newRow("tabulation") << "a\tb" << false;
        QTest::newRow("point final") << "a." << false;
        QTest::newRow("blanc final") << "a " << false;
        QTest::newRow("NUL") << "NUL" << false;
        QTest::newRow("con.txt") << "con.txt" << false;
        QTest::newRow("console.txt") << "console.txt" << true;
        QTest::newRow("étoile") << "*.maj" << false;
    }

    void nomsDeFichiers()
    {
        QFETCH(QString, nom);
        QFETCH(bool, simple);
        QCOMPARE(noyau::estNomDeFichierSimple(nom), simple);
    }

    // Only plain digits up to 2147483647, the largest int, are accepted; one more is refused, and
    // so is any sign, even "+5", or trailing text. As negative sizes are refused, -1 can stand for
    // "refused" without clashing with a valid value.
    void tailles_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("attendu");  // -1 : refusée
        QTest::newRow("1000") << "1000" << 1000;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("max") << "2147483647" << 2147483647;
        QTest::newRow("trop grand") << "2147483648" << -1;
        QTest::newRow("abc") << "abc" << -1;
        QTest::newRow("vide") << "" << -1;
        QTest::newRow("négatif") << "-5" << -1;
        QTest::newRow("signe") << "+5" << -1;
        QTest::newRow("12abc") << "12abc" << -1;
        QTest::newRow("99999999999") << "99999999999" << -1;
    }

    void tailles()
    {
        QFETCH(QString, texte);
        QFETCH(int, attendu);
        const std::optional<int> taille = noyau::lireTaille(texte);
        QCOMPARE(taille.value_or(-1), attendu);
    }

    // Checks how a list is read with version 2.28 installed: sections keep their order and their
    // duplicates, values lose surrounding blanks, and defaults depend on whether a key is absent
    // or empty.
    void listeDesFichiersEtDefauts()
    {
        const QString chemin = A() + QStringLiteral("FICHIERS.INI");
        ecrireOctets(chemin, "[a.maj]\r\nTaille=1\r\n[B.MAJ]\r\nobligatoire=0\r\nDestination= htdocs \r\nSha256=abc\r\n"
                             "[c]\r\nobligatoire=\r\n[a.maj]\r\nTaille=2\r\n[d]\r\nVersionMini=2.3\r\nTaille=4\r\n");
        const noyau::ListeFichiers liste = noyau::lireListeFichiers(chemin, QStringLiteral("2.28"));
        QCOMPARE(liste.refus, QString());
        const QList<noyau::SectionFichiers>& sections = liste.sections;
        QCOMPARE(sections.size(), 5);
        QCOMPARE(sections[0].nom, QStringLiteral("a.maj"));
        QVERIFY(sections[0].offerte);
        QCOMPARE(sections[0].obligatoire, QStringLiteral("1"));  // clé absente : obligatoire
        QCOMPARE(sections[0].destination, QString());
        // The three forms of obligatoire stay distinct: an absent key gives "1", "0" is kept as
        // written, and a key with nothing after the equals sign stays empty instead of taking the
        // default.
        QCOMPARE(sections[1].obligatoire, QStringLiteral("0"));
        QCOMPARE(sections[1].destination, QStringLiteral("htdocs"));
        QCOMPARE(sections[1].sha256, QStringLiteral("abc"));
        QCOMPARE(sections[2].obligatoire, QString());
        QCOMPARE(sections[3].taille, QStringLiteral("1"));  // une section en double se lit comme la première
        // VersionMini 2.3 is above 2.28 in character order, so the section is kept in the list but
        // not offered, and its Taille=4 is not read.
        QVERIFY(!sections[4].offerte);
        QCOMPARE(sections[4].taille, QString());  // rien d'autre n'est lu
        // A missing file gives an empty list rather than an error.
        QVERIFY(noyau::lireListeFichiers(A() + QStringLiteral("absent.ini"), QStringLiteral("2.28")).sections.isEmpty());
        ecrireOctets(chemin, "[SERVEUR]\r\nlien = http://exemple/maj \r\n");
        // The key is written "lien" here and "Lien" in publier, and the value has blanks on both
        // sides: case does not matter for the key, and the blanks are removed. The same file has
        // no [FICHIERS] section, so the name read from it is empty.
        QCOMPARE(noyau::lireLienServeur(chemin), QStringLiteral("http://exemple/maj"));
        QCOMPARE(noyau::lireDescriptionMaj(chemin).fichiers, QString());
    }

    void decoupageDesLignes_data()
    {
        // A tab ends a field rather than separating two. "a\tb\t" therefore gives two fields and a
        // lone tab gives one empty field, while an empty line gives none. An empty field in the
        // middle keeps its place, without which the following columns would shift.
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QStringList>("champs");
        QTest::newRow("tabulation finale") << "a\tb\t" << QStringList{"a", "b"};
        QTest::newRow("champ vide au milieu") << "a\t\tc" << QStringList{"a", "", "c"};
        QTest::newRow("vide") << "" << QStringList{};
        QTest::newRow("tabulation seule") << "\t" << QStringList{""};
        QTest::newRow("sans tabulation") << "abc" << QStringList{"abc"};
    }

    void decoupageDesLignes()
    {
        QFETCH(QString, ligne);
        QFETCH(QStringList, champs);
        QCOMPARE(noyau::HistoriqueTelechargements::decouper(ligne), champs);
    }

    // Lines are added at the head, so b.maj, added second, is written first. The file is compared
    // byte for byte, in the code page, with tabs between fields and no tab at the end of the line.
    void historiqueFichier()
    {
        const QString chemin = A() + QStringLiteral("historique.log");
        noyau::HistoriqueTelechargements h;
        h.ajouterEnTete({"a.maj", "", "10", "01/02/2025", "10:00:00", Ok, "C:\\x\\a.maj", "True"});
        h.ajouterEnTete({"b.maj", "2.29", "20", "01/02/2025", "10:00:01", Erreur, "Aucune", "False"});
        QVERIFY(h.SaveListviewStrings(chemin));
        QCOMPARE(lireOuAbsent(chemin), noyau::versPageDeCode(QStringLiteral(
                                         "b.maj\t2.29\t20\t01/02/2025\t10:00:01\tTéléchargement = Erreur\tAucune\tFalse\r\n"
                                         "a.maj\t\t10\t01/02/2025\t10:00:00\tTéléchargement = Ok\tC:\\x\\a.maj\tTrue\r\n")));

        // Relu après une ligne déjà là ; le champ vide garde sa place, huit champs.
        noyau::HistoriqueTelechargements relu;
        relu.ajouterEnTete({"déjà"});
        // Loading adds the lines of the file after those already in memory: "déjà" stays at 0,
        // b.maj takes 1 and a.maj takes 2.
        QVERIFY(relu.LoadListviewStrings(chemin));
        QCOMPARE(relu.nombre(), 3);
        QCOMPARE(relu.lignes()[0], QStringList{"déjà"});
        QCOMPARE(relu.lignes()[2].size(), 8);
        QCOMPARE(relu.lignes()[2][1], QString());
        // A file counts as already downloaded only if the name, the version and the "True" of the
        // eighth field all match; an empty version matches an empty version.
        QVERIFY(relu.DejaTelecharge("a.maj", ""));
        QVERIFY(!relu.DejaTelecharge("b.maj", "2.29"));  // « False »
        QVERIFY(!relu.DejaTelecharge("A.MAJ", ""));      // casse comprise

        // Fins de ligne mêlées, ligne vide, ligne sans huitième champ.
        ecrireOctets(chemin, "x\ty\r\rz\ta\tb\tc\td\te\tf\nc.maj\t1\r\n\r\n");
        noyau::HistoriqueTelechargements melange;
        QVERIFY(melange.LoadListviewStrings(chemin));
        // Any mix of CR and LF ends a line, and empty lines are skipped, which leaves three lines:
        // x, z and c.maj. The z line has seven fields, and c.maj, which has no eighth field, does
        // not count as downloaded.
        QCOMPARE(melange.nombre(), 3);
        QCOMPARE(melange.lignes()[1].size(), 7);
        QVERIFY(!melange.DejaTelecharge("c.maj", "1"));
        // Loading a file that does not exist returns false and leaves the lines already held
        // untouched.
        QVERIFY(!melange.LoadListviewStrings(A() + QStringLiteral("absent.log")));
        QCOMPARE(melange.nombre(), 3);
    }

    // Fichiers d'historique abîmés : aucun plantage, chaque ligne lue telle quelle.
    void historiqueAbime_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<int>("lignesMin");
        QByteArray grand;
        for (int i = 0; i < 100000; ++i)
            grand += "f" + QByteArray::number(i) + ".maj\t2.29\t10\t01/02/2025\t10:00:00\tTéléchargement = Ok\tC:\\a\tTrue\r\n";
        QTest::newRow("100 000 lignes") << grand << 100000;
        QByteArray aleatoire(1 << 20, '\0');
        // A fixed seed gives the same megabyte of bytes at each run, so a failure can be
        // reproduced.
        QRandomGenerator generateur(7);
        for (char& c : aleatoire)
            c = char(generateur.bounded(256));
        QTest::newRow("octets au hasard") << aleatoire << 1;
    }

    // Takes the file through its whole life: written before the component exists, loaded when the
    // window opens, written again when the component is destroyed, then read back and counted. The
    // time is printed for information and no limit is checked.
    void historiqueAbime()
    {
        QFETCH(QByteArray, octets);
        QFETCH(int, lignesMin);
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), octets);
        QElapsedTimer chrono;
        chrono.start();
        composant();
        // Armed before AfficheFenetre, which blocks while the window is open; with no action
        // given, the window is closed as soon as it is seen.
        pendantLAffichage(download());
        QVERIFY(composant()->AfficheFenetre(0));
        QVERIFY(historique().size() >= lignesMin);
        QVERIFY(!composant()->DejaTelecharge(TUnEnregistrement{QStringLiteral("absent.maj"), {}, {}, {}, 0, true, true, {}}));
        // Une ligne réduite à un champ vide s'écrit comme une ligne vide, qui ne se relit pas.
        qsizetype n = 0;
        // The count is taken before the component is destroyed, since the history goes with it. A
        // line holding one empty field, as read from a lone tab, is left out because it is written
        // as an empty line, and loading skips those.
        for (const QStringList& l : historique())
            n += l != QStringList{QString()};
        detruireComposant();
        qInfo("%lld lignes lues, tenues et réécrites en %lld ms", qlonglong(n), qlonglong(chrono.elapsed()));
        // Réécrit sans perte de ligne.
        noyau::HistoriqueTelechargements relu;
        QVERIFY(relu.LoadListviewStrings(telechargements() + QStringLiteral("historique.log")));
        QCOMPARE(relu.nombre(), n);
    }

    // --- Recherche des mises à jour ---------------------------------------

    void rechercheComplete()
    {
        // Eight sections cover each way to be kept or dropped. With 2.28.1 installed, VersionMini
        // 2.28 and 2.1 or no VersionMini at all let a file through, while 2.3 and 2.29 are too
        // high in character order and drop d.maj and e.maj. For obligatoire, both "0" and "oui"
        // make the file optional: it is listed but not ticked.
        publier(section("a.maj", {{"VersionMini", "2.28"}, {"Denomination", "Module A"}, {"Destination", "htdocs"}, {"Version", "2.29"},
                                  {"Taille", "10"}})
                + section("b.maj", {{"VersionMini", "2.1"}, {"Denomination", "Module B"}, {"Destination", "htdocs"}, {"Taille", "20"}})
                + section("c.maj", {{"Denomination", "Module C"}, {"Destination", "htdocs"}, {"Taille", "30"}})
                + section("d.maj", {{"VersionMini", "2.3"}, {"Taille", "40"}})
                + section("e.maj", {{"VersionMini", "2.29"}, {"Taille", "50"}})
                + section("f.maj", {{"obligatoire", "0"}, {"Denomination", "Option F"}, {"Taille", "60"}})
                + section("g.maj", {{"obligatoire", "oui"}, {"Denomination", "Option G"}, {"Taille", "70"}})
                + section("AFaire.maj", {{"VersionMini", "2.28"}, {"Version", "2.29"}, {"Destination", "htdocs"}, {"Taille", "1"}}));
        composant()->setVersionLogiciel(QStringLiteral("2.28.1"));
        QVERIFY(composant()->RechercherMisesAJour());

        QCOMPARE(m_dialogues->textes(), QStringList());
        QCOMPARE(nomsDesEntrees(), (QStringList{"a.maj*", "b.maj*", "c.maj*", "f.maj", "g.maj", "AFaire.maj*"}));
        QCOMPARE(lignesListe(), (QStringList{"Module A|2.29|10||x", "Module B||20||x", "Module C||30||x", "Option F||60||-",
                                             "Option G||70||-", "|2.29|1||x"}));
        auto* sections = controle<QListWidget>(download(), "CheckListBox_Sections");
        // The hidden list of sections holds the eight sections read, including d.maj and e.maj,
        // which are not offered.
        QCOMPARE(sections->count(), 8);
        QCOMPARE(sections->item(3)->text(), QStringLiteral("d.maj"));
        QCOMPARE(composant()->LienServeur(), lien());
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
        QCOMPARE(bouton("Button_TelechargerMiseAJour")->text(), QStringLiteral("Télécharger les mises à jour sélectionnées..."));
        QCOMPARE(texte("Label_MisesAjourDisponibles"), QStringLiteral("Mise(s) à jour disponible(s) :"));
        // Only the four mandatory files count: 10 + 20 + 30 + 1 = 61 octets. The 60 and 70 of the
        // optional files are left out.
        QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("4 fichiers sélectionnés pour 61 octets au total."));
        QCOMPARE(texte("Label_Status"), QStringLiteral("Status : -"));
        QCOMPARE(texte("Label_TousLesFichiers"), QStringLiteral("Progression globale : -"));
        QVERIFY(bouton("Button_RechercheMiseAJour")->isEnabled());

        // Les trois listes et URLMAJ.INI dans l'historique, la plus récente en tête ; pas le fichier de description.
        QCOMPARE(historiqueSansHeure(),
                 (QList<QStringList>{ligneHistorique("DOSSIERS.INI", "-", "-", true, localisation("DOSSIERS.INI")),
                                     ligneHistorique("FICHIERS.INI", "-", "-", true, localisation("FICHIERS.INI")),
                                     ligneHistorique("LOGICIEL.INI", "-", "-", true, localisation("LOGICIEL.INI")),
                                     ligneHistorique("URLMAJ.INI", "-", "-", true, localisation("URLMAJ.INI")),
                                     ligneNonSigne()}));
        // The order is fixed: the link, the description, then the three lists. ondrel.ini is
        // requested here and yet is absent from the history checked above.
        QCOMPARE(m_serveur->requetes(), (QStringList{"/maj/URLMAJ.INI", "/fichiers/ondrel.ini", "/fichiers/LOGICIEL.INI",
                                                     "/fichiers/FICHIERS.INI", "/fichiers/DOSSIERS.INI"}));
        QCOMPARE(contenuTelechargements(),
                 (QStringList{"DOSSIERS.INI", "FICHIERS.INI", "LOGICIEL.INI", "URLMAJ.INI", "ondrel.ini"}));

        // Une nouvelle recherche remplace la liste.
        publier(entree("z.maj", 5));
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), QStringList{"z.maj*"});
        QCOMPARE(lignesListe(), QStringList{"Module z.maj|2.29|5||x"});
        // With a single entry, the button, the title and the total all change to the singular.
        QCOMPARE(bouton("Button_TelechargerMiseAJour")->text(), QStringLiteral("Télécharger la mise à jour sélectionnée..."));
        QCOMPARE(texte("Label_MisesAjourDisponibles"), QStringLiteral("Mise à jour disponible :"));
        QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("1 fichier sélectionné pour 5 octets au total."));
    }

    // The status field holds a meaningless "x" in the rows built by the lambda, which shows that
    // the eighth field decides and not the status. Name, case and version must match exactly. The
    // last row ticks the box that ignores the history, and a.maj is offered again.
    void dejaTelecharges_data()
    {
        QTest::addColumn<QStringList>("ligne");
        QTest::addColumn<bool>("ignorerHistorique");
        QTest::addColumn<QStringList>("attendu");
        const auto l = [](const char* nom, const char* version, const char* resultat) {
            return QStringList{nom, version, "3", "01/01/2025", "10:00:00", "x", "y", resultat};
        };
        QTest::newRow("réussi") << l("a.maj", "2.29", "True") << false << QStringList{"b.maj*"};
        QTest::newRow("échoué") << l("a.maj", "2.29", "False") << false << QStringList{"a.maj*", "b.maj*"};
        QTest::newRow("autre version") << l("a.maj", "2.28", "True") << false << QStringList{"a.maj*", "b.maj*"};
        QTest::newRow("autre casse") << l("A.MAJ", "2.29", "True") << false << QStringList{"a.maj*", "b.maj*"};
        QTest::newRow("sans huitième champ") << QStringList{"a.maj", "2.29", "3"} << false << QStringList{"a.maj*", "b.maj*"};
        QTest::newRow("case cochée") << l("a.maj", "2.29", "True") << true << QStringList{"a.maj*", "b.maj*"};
    }

    void dejaTelecharges()
    {
        QFETCH(QStringList, ligne);
        QFETCH(bool, ignorerHistorique);
        QFETCH(QStringList, attendu);
        publier(entree("a.maj", 3) + entree("b.maj", 4));
        // The line goes straight into the history in memory, without a file. Both it and the check
        // box of the history window have to be in place before the search, which consults them
        // while it builds the list.
        composant()->Service().ajouterAHistorique(ligne);
        controle<QCheckBox>(log(), "CheckBox_TelechargementsDejaEffectues")->setChecked(ignorerHistorique);
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), attendu);
        QCOMPARE(liste()->topLevelItemCount(), attendu.size());
        // The expected names end with a star, so the last character is removed to find the
        // displayed text: "a.maj*" gives "Module a.maj".
        QCOMPARE(liste()->topLevelItem(0)->text(0), QStringLiteral("Module ") + attendu.first().chopped(1));
        QCOMPARE(m_dialogues->textes(), QStringList());
    }

    // Les messages de fin : l'un ou l'autre, jamais les deux.
    void messagesDeFin_data()
    {
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<bool>("ignorerHistorique");
        QTest::addColumn<QStringList>("messages");
        // VersionMini 2.3 is above the installed 2.28, so this list gives no entry. The message
        // then depends on the check box: MessageTermine when the history is used, MessageAucune
        // when it is ignored. A list with only an optional file does give an entry, but nothing to
        // select, hence MessageAucune as well.
        const QByteArray inapplicable = section("d.maj", {{"VersionMini", "2.3"}, {"Taille", "4"}});
        QTest::newRow("rien d'applicable") << inapplicable << false << QStringList{MessageTermine};
        QTest::newRow("rien d'applicable, historique ignoré") << inapplicable << true << QStringList{MessageAucune};
        QTest::newRow("liste vide") << QByteArray() << false << QStringList{MessageTermine};
        QTest::newRow("rien d'obligatoire") << section("f.maj", {{"obligatoire", "0"}, {"Taille", "4"}}) << false
                                            << QStringList{MessageAucune};
        QTest::newRow("tout déjà téléchargé") << entree("a.maj", 3) << false << QStringList{MessageTermine};
    }

    void messagesDeFin()
    {
        QFETCH(QByteArray, liste);
        QFETCH(bool, ignorerHistorique);
        QFETCH(QStringList, messages);
        publier(liste);
        // Present for each row but useful only to the last one, where a.maj 2.29 is the single
        // file of the list.
        composant()->Service().ajouterAHistorique({"a.maj", "2.29", "3", "d", "h", Ok, "c", "True"});
        controle<QCheckBox>(log(), "CheckBox_TelechargementsDejaEffectues")->setChecked(ignorerHistorique);
        // Enabled on purpose beforehand, so that the final check proves that the search itself
        // disables the button and does not merely find it in its initial state.
        bouton("Button_TelechargerMiseAJour")->setEnabled(true);
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), messages);
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, TypeBoite::Information);
        QVERIFY(!bouton("Button_TelechargerMiseAJour")->isEnabled());
    }

    // Nothing is published, so the very first request fails. The search must stop there with one
    // error box, an empty list and a history line in error, and leave the previous URLMAJ.INI on
    // disk unchanged.
    void serveurInjoignable()
    {
        ecrireOctets(telechargements() + QStringLiteral("URLMAJ.INI"), "ancien");
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), QStringList{MessageInjoignable});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QCOMPARE(liste()->topLevelItemCount(), 0);
        // Les textes d'état ne sont pas remis à « - » (seule la progression du téléchargement les a changés).
        QVERIFY(texte("Label_Status") != QLatin1String("Status : -"));
        QCOMPARE(historiqueSansHeure(),
                 (QList<QStringList>{ligneHistorique("URLMAJ.INI", "-", "-", false, QString()), ligneNonSigne()}));
        // Au survol du statut, la fenêtre de l'historique dit pourquoi.
        const QAbstractItemModel* modele = controle<QTreeView>(composant()->Form_Log(), "ListView_Log")->model();
        // Column 5 is the status. Row 0 is the failed download, which explains itself in a
        // tooltip; row 1 is the unsigned line, which has none.
        QVERIFY(!modele->data(modele->index(0, 5), Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(modele->data(modele->index(1, 5), Qt::ToolTipRole).toString().isEmpty());
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("URLMAJ.INI")), QByteArray("ancien"));
        QVERIFY(bouton("Button_RechercheMiseAJour")->isEnabled());
    }

    // When the link is found but the description is missing, the search returns false without any
    // message, unlike serveurInjoignable. The history then holds the line of URLMAJ.INI and the
    // unsigned line, which make up the 1 + 1.
    void fichierDeDescriptionAbsent()
    {
        publier(entree("a.maj", 3));
        m_serveur->repondreStatut(QStringLiteral("/fichiers/ondrel.ini"), 404);
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), QStringList());
        QCOMPARE(liste()->topLevelItemCount(), 0);
        // Le fichier de description n'est jamais noté, même en échec.
        QCOMPARE(historique().size(), 1 + 1);
        QCOMPARE(historique().first().first(), QStringLiteral("URLMAJ.INI"));
    }

    void listesAbsentes_data()
    {
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QByteArray>("ancienneListe");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("entrees");
        QTest::addColumn<bool>("resultat");
        // If the new list cannot be fetched, a copy left from an earlier search is still read and
        // its files are offered, but the search reports an error and returns false. Without a copy
        // there is no entry, so the end message comes first and the error message second.
        QTest::newRow("liste, ancienne copie") << "FICHIERS.INI" << entree("vieux.maj", 3) << QStringList{MessageErreurRecherche}
                                               << QStringList{"vieux.maj*"} << false;
        QTest::newRow("liste, sans copie") << "FICHIERS.INI" << QByteArray() << QStringList{MessageTermine, MessageErreurRecherche}
                                           << QStringList{} << false;
        // The missing LOGICIEL.INI does not empty the list: a.maj is still offered, together with
        // the error.
        QTest::newRow("fichier du logiciel") << "LOGICIEL.INI" << QByteArray() << QStringList{MessageErreurRecherche}
                                             << QStringList{"a.maj*"} << false;
        // Sans sa liste des dossiers, la version serait installée sans ses opérations : rien de nouveau n'est proposé.
        QTest::newRow("liste des dossiers") << "DOSSIERS.INI" << QByteArray() << QStringList{MessageTermine, MessageErreurRecherche}
                                            << QStringList{} << false;
    }

    void listesAbsentes()
    {
        QFETCH(QString, absent);
        QFETCH(QByteArray, ancienneListe);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, entrees);
        QFETCH(bool, resultat);
        publier(entree("a.maj", 3));
        // Set after publier, whose normal answer it replaces for this one file.
        m_serveur->repondreStatut(QStringLiteral("/fichiers/") + absent, 500);
        if (!ancienneListe.isEmpty())
            ecrireOctets(telechargements() + absent, ancienneListe);
        QCOMPARE(composant()->RechercherMisesAJour(), resultat);
        QCOMPARE(m_dialogues->textes(), messages);
        QCOMPARE(nomsDesEntrees(), entrees);
        // The position of the failed line depends on which of the three files is missing, so the
        // whole history is searched for a line that has the name, the error status and "Aucune"
        // together.
        bool noteEnErreur = false;
        for (const QStringList& l : historique())
            noteEnErreur |= l[0] == absent && l[5] == Erreur && l[6] == QLatin1String("Aucune");
        QVERIFY(noteEnErreur);
    }

    void nomsDescriptionVides()
    {
        // The description names neither the software file nor the file list. An empty name must
        // not become a request for the bare folder, which the last check looks for.
        publier(entree("a.maj", 3), "[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n");
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), (QStringList{MessageTermine, MessageErreurRecherche}));
        QVERIFY(!m_serveur->requetes().contains(QStringLiteral("/fichiers/")));
    }

    // Noms venus du serveur qui ne sont pas des noms simples : refusés, rien n'est écrit hors du dossier.
    void nomsRefuses_data()
    {
        // Each row gives the names that the message must quote and the entries that survive. A
        // refused folder list leaves nothing to offer, even though the file list is valid. In the
        // second row that list is not named at all, and ok.maj is still offered: absent and
        // refused are not treated alike.
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("refuses");
        QTest::addColumn<QStringList>("entrees");
        const QByteArray bonne = entree("ok.maj", 3);
        QTest::newRow("sections") << DescriptionStandard << (entree("..\\x", 1) + entree("a/b", 1) + bonne)
                                  << QStringList{"..\\x", "a/b"} << QStringList{"ok.maj*"};
        QTest::newRow("fichier du logiciel")
            << QByteArray("[LOGICIEL]\r\nNom=..\\evil.ini\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n") << bonne
            << QStringList{"..\\evil.ini"} << QStringList{"ok.maj*"};
        QTest::newRow("liste des fichiers") << QByteArray("[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=../FICHIERS.INI\r\n")
                                            << bonne << QStringList{"../FICHIERS.INI"} << QStringList{};
        QTest::newRow("liste des dossiers")
            << QByteArray("[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=/tmp/DOSSIERS.INI\r\n")
            << bonne << QStringList{"/tmp/DOSSIERS.INI"} << QStringList{};
    }

    void nomsRefuses()
    {
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, liste);
        QFETCH(QStringList, refuses);
        QFETCH(QStringList, entrees);
        publier(liste, description);
        // The refused paths are really served, so a client that asked for them would get an
        // answer. Their absence from the requests then comes from the refusal of the names.
        for (const QString& nom : {QStringLiteral("/fichiers/..\\x"), QStringLiteral("/fichiers/a/b"), QStringLiteral("/fichiers/ok.maj")})
            m_serveur->servir(nom, "abc");
        // The application folder and its parent are listed before the search and compared at the
        // end; a name with ".." that was followed would add a file to one of them.
        const QStringList avant = QDir(A()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList dessus = QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), entrees);
        // The refusal, which quotes each name, comes first and the general error message comes
        // last.
        QVERIFY(m_dialogues->boites.size() >= 2);
        const QString message = m_dialogues->boites.first().texte;
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QVERIFY2(message.startsWith(QStringLiteral("Des fichiers annoncés par le serveur de mise à jour sont refusés")), qPrintable(message));
        for (const QString& nom : refuses)
            QVERIFY2(message.contains(QStringLiteral("\"") + nom + QStringLiteral("\" : nom de fichier refusé")), qPrintable(message));
        QCOMPARE(m_dialogues->textes().last(), MessageErreurRecherche);

        // Where a valid entry remains, the download must still work for it despite the refusals
        // beside it.
        if (!entrees.isEmpty()) {
            m_dialogues->boites.clear();
            QVERIFY(composant()->TelechargerMisesAJour());
            QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("ok.maj")), QByteArray("abc"));
        }
        for (const QString& requete : m_serveur->requetes())
            QVERIFY2(!requete.contains(QLatin1String("..")) && !requete.contains(QLatin1String("/a/b"))
                         && !requete.contains(QLatin1String("evil")) && requete != QLatin1String("/fichiers//tmp/DOSSIERS.INI"),
                     qPrintable(requete));
        QCOMPARE(QDir(A()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), avant);
        QCOMPARE(QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dessus);
    }

    void taillesIncorrectes()
    {
        // Four incorrect sizes stand next to one correct entry. The search returns false, yet
        // ok.maj is still offered. An absent Taille is reported like an empty one.
        publier(section("abc.maj", {{"Taille", "abc"}}) + section("sans.maj", {{"Destination", "htdocs"}})
                + section("negatif.maj", {{"Taille", "-5"}}) + section("enorme.maj", {{"Taille", "99999999999"}})
                + entree("ok.maj", 5));
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), QStringList{"ok.maj*"});
        const QString message = m_dialogues->boites.first().texte;
        QVERIFY2(message.contains(QStringLiteral("\"abc.maj\" : taille \"abc\" incorrecte, un nombre entier d'octets est attendu")),
                 qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("\"sans.maj\" : taille \"\" incorrecte")));
        QVERIFY(message.contains(QStringLiteral("\"negatif.maj\" : taille \"-5\" incorrecte")));
        QVERIFY(message.contains(QStringLiteral("\"enorme.maj\" : taille \"99999999999\" incorrecte")));
        // The four refusals are gathered in a single box, followed by the general error: two boxes
        // in all.
        QCOMPARE(m_dialogues->textes(), (QStringList{message, MessageErreurRecherche}));
    }

    // Listes démesurées : 10 000 sections sont lues ; au-delà, ou au-delà de 3 Mo, la liste est refusée.
    void grandesListes_data()
    {
        // The first two rows are on either side of the 10000 section limit. The third stays far
        // below it with 30 sections, but its filling alone makes 30 x 105 x 1024 = 3225600 octets,
        // above the limit of 3072 x 1024 = 3145728.
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("remplissage");  // octets d'une clé sans usage dans chaque section
        QTest::addColumn<QString>("refus");    // vide : liste lue
        QTest::newRow("10000 sections") << 10000 << 0 << "";
        QTest::newRow("10001 sections") << 10001 << 0 << "\"FICHIERS.INI\" : liste refusée, plus de 10000 sections";
        QTest::newRow("plus de 3 Mo") << 30 << 105 * 1024 << "\"FICHIERS.INI\" : liste refusée, plus de 3072 Ko";
    }

    void grandesListes()
    {
        QFETCH(int, sections);
        QFETCH(int, remplissage);
        QFETCH(QString, refus);
        // Dix sections offertes, les autres réservées à une version future.
        QByteArray fichiersIni;
        // One section in every sections/10 is offered, so there are ten whatever the total; for
        // 10000 these are numbers 0, 1000, up to 9000. The others ask for version 9, above 2.28.
        // The number of sections must be at least 10, or the modulo would divide by zero.
        for (int i = 0; i < sections; ++i)
            fichiersIni += entree("f" + QByteArray::number(i) + ".maj", 1000 + i,
                                  (i % (sections / 10) == 0 ? QByteArray() : QByteArray("VersionMini=9\r\n"))
                                      + (remplissage ? "Note=" + QByteArray(remplissage, 'r') + "\r\n" : QByteArray()));
        publier(fichiersIni);
        QElapsedTimer chrono;
        chrono.start();
        QCOMPARE(composant()->RechercherMisesAJour(), refus.isEmpty());
        qInfo("Liste de %d sections (%lld octets) traitée en %lld ms", sections, qlonglong(fichiersIni.size()),
              qlonglong(chrono.elapsed()));
        if (refus.isEmpty()) {
            QCOMPARE(m_dialogues->textes(), QStringList());
            QCOMPARE(composant()->Entrees().size(), 10);
            QCOMPARE(liste()->topLevelItemCount(), 10);
            QCOMPARE(controle<QListWidget>(download(), "CheckListBox_Sections")->count(), 10000);
            // 1000 + 2000 + ... + 10000 octets
            QCOMPARE(composant()->CompterSelection(1), qint64(55000));
            // 55000 / 1024 = 53.71, shown with one decimal as Ko. Only the offered files are
            // counted, while the hidden list holds all the sections.
            QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("10 fichiers sélectionnés pour 53,7 Ko au total."));
        } else {
            QVERIFY2(m_dialogues->boites.first().texte.endsWith(refus), qPrintable(m_dialogues->boites.first().texte));
            QCOMPARE(m_dialogues->textes().last(), MessageErreurRecherche);
            QCOMPARE(composant()->Entrees().size(), 0);
        }
    }

    // Valeurs de 10 ko : coupées à 255 caractères ; un nom de 10 ko est refusé, coupé dans le message.
    void valeursDemesurees()
    {
        // 10240 characters, well past the 255 kept for each value and allowed for a name.
        const QByteArray dixKo(10 * 1024, 'v');
        publier(section("long.maj", {{"Denomination", dixKo}, {"Version", dixKo}, {"Destination", dixKo}, {"Taille", "7"}})
                + section(QByteArray(10 * 1024, 'n'), {{"Taille", "7"}}));
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(composant()->Entrees().size(), 1);
        const TUnEnregistrement& longue = composant()->Entrees().first();
        QCOMPARE(longue.Denomination.size(), 255);
        QCOMPARE(longue.Version.size(), 255);
        QCOMPARE(longue.Destination.size(), 255);
        QCOMPARE(liste()->topLevelItem(0)->text(0).size(), 255);
        // One box for the refused name and one for the general error. The size check below shows
        // that the name is cut before it is quoted, so that the box stays readable.
        QCOMPARE(m_dialogues->boites.size(), 2);
        QVERIFY(m_dialogues->boites.first().texte.contains(QString(255, u'n') + QStringLiteral("\" : nom de fichier refusé")));
        QVERIFY(m_dialogues->boites.first().texte.size() < 1000);
    }

    void dossierDeTelechargement_data()
    {
        QTest::addColumn<QString>("cheminLocal");
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("resultat");
        const QString question =
            QStringLiteral("Le dossier nécessaire aux téléchargements n'existe pas. Acceptez-vous la création du dossier ? ");
        // The question is asked once. A refusal stops without further message, while an acceptance
        // creates the folder only if its parent exists: "Manque\\Neuf" fails because "Manque" is
        // absent, and a second box says so.
        QTest::newRow("refusé") << "Neuf" << Reponse::Non << QStringList{question} << false;
        QTest::newRow("créé") << "Neuf" << Reponse::Oui << QStringList{question} << true;
        QTest::newRow("parent absent") << "Manque\\Neuf" << Reponse::Oui
                                       << QStringList{question, "Impossible de créer le dossier Manque\\Neuf ? La mise à jour est impossible!"}
                                       << false;
    }

    void dossierDeTelechargement()
    {
        QFETCH(QString, cheminLocal);
        QFETCH(Reponse, reponse);
        QFETCH(QStringList, messages);
        QFETCH(bool, resultat);
        publier(entree("a.maj", 3));
        // This first search uses the existing Download folder, so that there is a list of one line
        // on screen before the path changes. The requests are then forgotten, so that later ones
        // can be told apart.
        QVERIFY(composant()->RechercherMisesAJour());
        m_serveur->oublierRequetes();
        m_dialogues->repondre(reponse);
        composant()->setCheminLocal(cheminLocal);
        QCOMPARE(composant()->VerifierDossierLocal(), resultat);
        QCOMPARE(m_dialogues->textes(), messages);
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Confirmation);
        QCOMPARE(QDir(A() + cheminLocal).exists(), resultat);
        // The folder is still missing, so the search asks the same question again and needs its
        // own scripted answer. It must give up before clearing the list or contacting the server.
        if (!resultat) {
            // La recherche s'arrête avant tout : liste gardée, aucune requête.
            m_dialogues->repondre(reponse);
            QVERIFY(!composant()->RechercherMisesAJour());
            QCOMPARE(liste()->topLevelItemCount(), 1);
            QCOMPARE(m_serveur->requetes(), QStringList());
        }
    }

    // --- Téléchargement des mises à jour choisies --------------------------

    void telechargementComplet()
    {
        // The served contents have exactly the announced sizes; any difference would be a failure,
        // as pannes shows.
        const QByteArray a = contenu(1000, 'a');
        const QByteArray b = contenu(2000, 'b');
        const QByteArray c = contenu(1000, 'c');
        publier(entree("a.maj", 1000) + entree("b.maj", 2000) + entree("c.maj", 1000));
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), a);
        m_serveur->servir(QStringLiteral("/fichiers/b.maj"), b);
        m_serveur->servir(QStringLiteral("/fichiers/c.maj"), c);
        QVERIFY(composant()->RechercherMisesAJour());
        // The owner has to be on screen, because the end of a complete download is observed by its
        // closing.
        m_proprietaire->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_proprietaire.get()));

        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageFin}));
        QCOMPARE(statuts(), (QStringList{Ok, Ok, Ok}));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), a);
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), b);
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("c.maj")), c);
        // Files are downloaded in list order and noted at the head, so the three newest lines read
        // c, b, a. The lines of the search come after them and are left out by mid().
        QCOMPARE(historiqueSansHeure().mid(0, 3),
                 (QList<QStringList>{ligneHistorique("c.maj", "2.29", "1000", true, localisation("c.maj")),
                                     ligneHistorique("b.maj", "2.29", "2000", true, localisation("b.maj")),
                                     ligneHistorique("a.maj", "2.29", "1000", true, localisation("a.maj"))}));
        QCOMPARE(controle<TGProgress>(download(), "ProgressBar_FichierEnCours1")->value(), 100);
        QCOMPARE(controle<TGProgress>(download(), "ProgressBar_TousLesFichiers1")->value(), 100);
        // The current line follows the file being downloaded and so ends on the third.
        QCOMPARE(liste()->currentItem(), liste()->topLevelItem(2));
        // La fermeture du tableau de bord est postée : elle attend le retour dans la boucle des messages.
        QVERIFY(m_proprietaire->isVisible());
        // Delivers the posted close event. Checking visibility on both sides of this call shows
        // that the window was still open when TelechargerMisesAJour returned.
        QCoreApplication::processEvents();
        QVERIFY(!m_proprietaire->isVisible());
    }

    // L'exemple des trois fichiers de 1000, 2000 et 1000 octets, 500 octets du deuxième reçus (25 et 38),
    // réduit à 2, 4 et 2 octets dont 1 reçu : le deuxième s'arrête après cet octet et échoue.
    void progressionEtEchecDuDeuxieme_data()
    {
        // First row: the sizes are 2, 4 and 2; one octet of the second file is 1/4 = 25 %, and (2
        // + 1)/8 = 37.5 % rounds to 38. Second row: the sizes are 2, 8 and 2; 1/8 = 12.5 % gives
        // 12 and 3/12 gives 25. Halves go to the even number, which both 38 and 12 respect.
        QTest::addColumn<int>("deuxieme");
        QTest::addColumn<int>("barre1");
        QTest::addColumn<int>("barre2");
        QTest::newRow("exemple") << 4 << 25 << 38;
        QTest::newRow("moitié vers le pair") << 8 << 12 << 25;  // 12,5 % du fichier en cours
    }

    void progressionEtEchecDuDeuxieme()
    {
        QFETCH(int, deuxieme);
        QFETCH(int, barre1);
        QFETCH(int, barre2);
        const QByteArray b = contenu(deuxieme, 'b');
        publier(entree("a.maj", 2) + entree("b.maj", deuxieme) + entree("c.maj", 2));
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), contenu(2, 'a'));
        m_serveur->figerApres(QStringLiteral("/fichiers/b.maj"), b, 1);
        m_serveur->servir(QStringLiteral("/fichiers/c.maj"), contenu(2, 'c'));
        ecrireOctets(telechargements() + QStringLiteral("b.maj"), "ancien b");
        QVERIFY(composant()->RechercherMisesAJour());

        const QString attendu = QStringLiteral("Fichier en cours de téléchargement :b.maj (1 octet(s) reçu(s)/%1 octet(s) au total)").arg(deuxieme);
        int vu1 = -1;
        int vu2 = -1;
        QString global;
        bool boutonsInactifs = true;
        // The download pumps events while it waits, and this hook runs at each pumping; it is the
        // only way to see the window in the middle of a blocking call. The server sends one octet
        // of b.maj and then stalls, so the expected status text lasts long enough to be seen. The
        // bars are recorded only the first time.
        m_horloge->aChaquePompage = [&] {
            if (texte("Label_Status") == attendu && vu1 < 0) {
                vu1 = controle<TGProgress>(download(), "ProgressBar_FichierEnCours1")->value();
                vu2 = controle<TGProgress>(download(), "ProgressBar_TousLesFichiers1")->value();
                global = texte("Label_TousLesFichiers");
            }
            // Accumulates over each pumping during a file: one moment with a usable button or an
            // editable list is enough to make the flag false for good.
            if (texte("Label_Status").startsWith(QLatin1String("Fichier en cours")))
                boutonsInactifs &= !bouton("Button_RechercheMiseAJour")->isEnabled() && !bouton("Button_TelechargerMiseAJour")->isEnabled()
                                   && !bouton("RpnButton_AfficherLog")->isEnabled()
                                   && liste()->editTriggers() == QAbstractItemView::NoEditTriggers;
        };
        QVERIFY(!composant()->TelechargerMisesAJour());
        // The hook refers to local variables by reference and must be removed before they go out
        // of scope.
        m_horloge->aChaquePompage = nullptr;

        QCOMPARE(vu1, barre1);
        QCOMPARE(vu2, barre2);
        QCOMPARE(global, QStringLiteral("Progression globale :  (2/3)"));
        QVERIFY(boutonsInactifs);
        // The first failure stops the run: the third file keeps an empty status, is not requested
        // and leaves no trace on disk.
        QCOMPARE(statuts(), (QStringList{Ok, Erreur, QString()}));
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageErreurTelechargement}));
        QCOMPARE(m_dialogues->boites.last().type, TypeBoite::Erreur);
        QCOMPARE(historiqueSansHeure().mid(0, 2),
                 (QList<QStringList>{ligneHistorique("b.maj", "2.29", QString::number(deuxieme), false, QString()),
                                     ligneHistorique("a.maj", "2.29", "2", true, localisation("a.maj"))}));
        QVERIFY(!m_serveur->requetes().contains(QStringLiteral("/fichiers/c.maj")));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), QByteArray("ancien b"));
        QVERIFY(!contenuTelechargements().contains(QStringLiteral("c.maj")));
        QCOMPARE(contenuTelechargements().size(), 7);  // les cinq fichiers de la recherche, a.maj, b.maj : aucun temporaire
        QVERIFY(bouton("Button_RechercheMiseAJour")->isEnabled());
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
        QVERIFY(bouton("RpnButton_AfficherLog")->isEnabled());
        QVERIFY(liste()->editTriggers() != QAbstractItemView::NoEditTriggers);
        QCOMPARE(texte("Label_Status"), QStringLiteral("Status : -"));
        QCOMPARE(texte("Label_TousLesFichiers"), QStringLiteral("Progression globale : -"));
        QVERIFY(liste()->toolTip().isEmpty());
        QVERIFY(!liste()->topLevelItem(1)->toolTip(3).isEmpty());  // la raison de l'échec

        // Un nouveau clic reprend tous les fichiers choisis et remplace les statuts.
        m_serveur->servir(QStringLiteral("/fichiers/b.maj"), b);
        // Emptied so that the comparison below sees only the messages of the second run. That run
        // downloads a.maj again too, and all three statuses end as Ok.
        m_dialogues->boites.clear();
        bouton("Button_TelechargerMiseAJour")->click();
        QCOMPARE(statuts(), (QStringList{Ok, Ok, Ok}));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), b);
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageFin}));
    }

    // « Fermer » pendant un téléchargement : le fichier en cours s'arrête aussitôt (le serveur, figé, ne
    // l'aurait jamais fini), sa partie reçue reste pour la reprise, le suivant n'est pas demandé, et
    // l'utilisateur lit pourquoi. Le téléchargement suivant ne demande que la suite.
    void fermerPendantUnTelechargement()
    {
        const QByteArray b = contenu(4000, 'b');
        publier(entree("a.maj", 2) + entree("b.maj", 4000) + entree("c.maj", 2));
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), contenu(2, 'a'));
        // b.maj stops after 1000 octets, so the download would stay there without the click. The
        // quoted "v1" is the same in the second answer below, which lets the client continue the
        // file it has begun.
        m_serveur->servirValide(QStringLiteral("/fichiers/b.maj"), b, {"\"v1\"", {}, true, 1000, true});
        m_serveur->servir(QStringLiteral("/fichiers/c.maj"), contenu(2, 'c'));
        QVERIFY(composant()->RechercherMisesAJour());
        // Shown without a modal call, so that the later check on visibility proves that the button
        // closed the window.
        download()->show();
        bool ferme = false;
        m_horloge->aChaquePompage = [&] {
            // The flag limits the click to one: the status text stays the same over several
            // pumpings.
            if (!ferme && texte("Label_Status").contains(QLatin1String("b.maj (1000 octet(s)"))) {
                ferme = true;
                bouton("Button_Fermer")->click();
            }
        };
        QVERIFY(!composant()->TelechargerMisesAJour());
        m_horloge->aChaquePompage = nullptr;
        QVERIFY(ferme);
        QVERIFY(!download()->isVisible());
        // A cancellation is reported as information with its own text, not as the download error,
        // although the file has the error status in the list.
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, noyau::messageTelechargementAnnule()}));
        QCOMPARE(m_dialogues->boites.last().type, TypeBoite::Information);
        QCOMPARE(statuts(), (QStringList{Ok, Erreur, QString()}));
        QVERIFY(liste()->topLevelItem(1)->toolTip(3).contains(QStringLiteral("annulé")));
        QVERIFY(!m_serveur->requetes().contains(QStringLiteral("/fichiers/c.maj")));
        // The received part is kept under the name with ".partiel", and the final name does not
        // exist until the file is complete.
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj.partiel")), b.left(1000));
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("b.maj")));
        // L'annulation ne pèse pas sur ce qui suit : un fichier se télécharge de nouveau.
        QVERIFY(composant()->TelechargerFichier(lien(), QStringLiteral("LOGICIEL.INI"), QStringLiteral("Download\\LOGICIEL.INI"),
                                                QStringLiteral("-"), QStringLiteral("-")));

        // Rouverte, la fenêtre télécharge de nouveau : b.maj reprend à 1000 octets.
        m_serveur->servirValide(QStringLiteral("/fichiers/b.maj"), b, {"\"v1\"", {}, true, -1, false});
        // Forgets the first attempt, so that the request for b.maj found in the journal below is
        // the one of the resumed download.
        m_serveur->oublierRequetes();
        m_dialogues->boites.clear();
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(statuts(), (QStringList{Ok, Ok, Ok}));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), b);
        // Kept in a local variable so that both iterators passed to find_if belong to the same
        // list.
        const QList<ServeurHttpTest::Requete> journal = m_serveur->journal();
        const auto demandeB = std::find_if(journal.begin(), journal.end(), [](const auto& r) { return r.chemin == "/fichiers/b.maj"; });
        QVERIFY(demandeB != journal.end());
        // Asks for everything from offset 1000, the number of octets already on disk. The
        // comparison of the whole file above proves that the two parts were joined at the right
        // place.
        QCOMPARE(demandeB->plage, QByteArray("bytes=1000-"));
    }

    // Pannes du serveur et fichiers non conformes : échec, ancien fichier intact, historique en erreur.
    void pannes_data()
    {
        // The column plus adds keys to the entry and is used by the two digest rows only. Their
        // failure name is empty, which makes the server send the right 1000 octets, so that the
        // digest alone can cause the refusal.
        QTest::addColumn<QString>("panne");
        QTest::addColumn<QByteArray>("plus");
        QTest::newRow("404") << "404" << QByteArray();
        QTest::newRow("500") << "500" << QByteArray();
        QTest::newRow("coupure") << "coupure" << QByteArray();
        QTest::newRow("serveur figé") << "fige" << QByteArray();
        QTest::newRow("fichier plus court") << "court" << QByteArray();
        QTest::newRow("fichier plus long") << "long" << QByteArray();
        QTest::newRow("empreinte différente") << "" << "Sha256=" + sha256("autre chose") + "\r\n";
        QTest::newRow("empreinte illisible") << "" << QByteArray("Sha256=xyz\r\n");
    }

    void pannes()
    {
        QFETCH(QString, panne);
        QFETCH(QByteArray, plus);
        const QByteArray a = contenu(1000, 'a');
        publier(entree("a.maj", 1000, plus));
        const QString chemin = QStringLiteral("/fichiers/a.maj");
        if (panne == QLatin1String("404") || panne == QLatin1String("500"))
            m_serveur->repondreStatut(chemin, panne.toInt());
        else if (panne == QLatin1String("coupure"))
            m_serveur->couperApres(chemin, a, 400);
        else if (panne == QLatin1String("fige"))
            m_serveur->figerApres(chemin, a, 1);  // un octet : libcurl voit vite le débit tomber
        else if (panne == QLatin1String("court"))
            m_serveur->servir(chemin, a.left(900));
        else if (panne == QLatin1String("long"))
            m_serveur->servir(chemin, a + "en trop");
        else
            m_serveur->servir(chemin, a);
        ecrireOctets(telechargements() + QStringLiteral("a.maj"), "ancienne version");
        QVERIFY(composant()->RechercherMisesAJour());
        // Taken after the search, which adds its own five files, and with the old a.maj already in
        // place. Equality after the failure therefore shows that no temporary or partial file
        // remains.
        const QStringList avant = contenuTelechargements();

        QVERIFY(!composant()->TelechargerMisesAJour());
        QCOMPARE(statuts(), QStringList{Erreur});
        QCOMPARE(historiqueSansHeure().first(), ligneHistorique("a.maj", "2.29", "1000", false, QString()));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), QByteArray("ancienne version"));
        QCOMPARE(contenuTelechargements(), avant);
        QCOMPARE(m_dialogues->textes().last(), MessageErreurTelechargement);
    }

    void empreinteConforme()
    {
        const QByteArray a = contenu(1000, 'a');
        // The digest is written in upper case in the list and kept that way in the entry, yet it
        // must match the computed one.
        publier(entree("a.maj", 1000, "Sha256=" + sha256(a).toUpper() + "\r\n"));
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), a);
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(composant()->Entrees().first().Sha256, QString::fromLatin1(sha256(a).toUpper()));
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), a);
    }

    void installationComplete_data()
    {
        QTest::addColumn<bool>("accepter");
        QTest::newRow("enregistrée") << true;
        QTest::newRow("annulée") << false;
    }

    void installationComplete()
    {
        // complet.exe has no Destination and goes through a save dialog, while a.maj goes to the
        // Download folder without a question. Cancelling the dialog cancels that one file only,
        // and the next one is still downloaded.
        QFETCH(bool, accepter);
        const QByteArray installeur = contenu(1500, 'i');
        publier(section("complet.exe", {{"Denomination", "Version complète"}, {"Version", "3.0"}, {"Taille", "1500"}})
                + entree("a.maj", 3));
        m_serveur->servir(QStringLiteral("/fichiers/complet.exe"), installeur);
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), "abc");
        // A folder away from the application, so that finding the file there proves that the
        // chosen path was used.
        QTemporaryDir ailleurs;
        const QString cible = ailleurs.filePath(QStringLiteral("Ondrel-3.0.exe"));
        m_dialogues->choisirFichier(accepter ? cible : QString());
        QVERIFY(composant()->RechercherMisesAJour());
        m_proprietaire->show();
        m_serveur->oublierRequetes();

        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_dialogues->dialogues.size(), 1);
        QVERIFY(m_dialogues->dialogues.first().enregistrement);
        QCOMPARE(m_dialogues->dialogues.first().demande.nomFichier, QStringLiteral("complet.exe"));
        QVERIFY(m_dialogues->dialogues.first().demande.confirmerEcrasement);
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), QByteArray("abc"));
        // Lets a posted close take effect before visibility is checked. It matters in both cases:
        // without it, the cancelled case would find the window open whether or not a close had
        // been asked for.
        QCoreApplication::processEvents();
        if (accepter) {
            QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageComplete, MessageCompleteRecue, MessageFin}));
            QCOMPARE(statuts(), (QStringList{Ok, Ok}));
            QCOMPARE(lireOuAbsent(cible), installeur);
            QCOMPARE(historique()[1][6], cible);
            QVERIFY(!m_proprietaire->isVisible());
        } else {
            // After a cancellation the call still returns true, but there is no end message and
            // the application stays open with its buttons usable.
            QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageComplete}));
            QCOMPARE(statuts(), (QStringList{QStringLiteral("Téléchargement = annulé"), Ok}));
            QCOMPARE(m_serveur->requetes(), QStringList{"/fichiers/a.maj"});
            for (const QStringList& l : historique())
                QVERIFY(l[0] != QLatin1String("complet.exe"));
            QVERIFY(m_proprietaire->isVisible());
            QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
            QVERIFY(bouton("Button_RechercheMiseAJour")->isEnabled());
            QCOMPARE(texte("Label_Status"), QStringLiteral("Status : -"));
        }
    }

    void selectionAuTelechargement()
    {
        // A file is downloaded only if its entry is mandatory and its box is ticked. a.maj is
        // mandatory but unticked and gets "Fichier non téléchargé"; f.maj is ticked but optional
        // and keeps an empty status; only b.maj meets both conditions and is requested.
        publier(entree("a.maj", 3) + entree("b.maj", 3) + section("f.maj", {{"obligatoire", "0"}, {"Destination", "x"}, {"Taille", "3"}}));
        for (const char* nom : {"/fichiers/a.maj", "/fichiers/b.maj", "/fichiers/f.maj"})
            m_serveur->servir(QLatin1String(nom), "abc");
        QVERIFY(composant()->RechercherMisesAJour());
        liste()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // choisie mais décochée
        liste()->topLevelItem(2)->setCheckState(0, Qt::Checked);    // cochée mais facultative
        m_serveur->oublierRequetes();
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_serveur->requetes(), QStringList{"/fichiers/b.maj"});
        QCOMPARE(statuts(), (QStringList{QStringLiteral("Fichier non téléchargé"), Ok, QString()}));
    }

    void aucuneSelection()
    {
        publier(section("f.maj", {{"obligatoire", "0"}, {"Destination", "x"}, {"Taille", "3"}}));
        QVERIFY(composant()->RechercherMisesAJour());
        // The search has already shown its own message, because nothing is mandatory; it is
        // removed so that only the box of the download is compared.
        m_dialogues->boites.clear();
        m_serveur->oublierRequetes();
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Aucune mise à jour n'a été sélectionnée! Veuillez sélectionner au moins une mise à jour."});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QCOMPARE(m_serveur->requetes(), QStringList());
        // The search left this button disabled, as messagesDeFin shows for the same kind of list;
        // the download call leaves it enabled, even though it had nothing to do.
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
    }

    // --- Fenêtres ---------------------------------------------------------

    void disposition_data()
    {
        // Number used as an index into the array of windows in disposition(). A width of 0 in the
        // expected rectangle means that only the position is checked. Bevel1, Bevel2 and Label2
        // exist in more than one window, so their row titles differ while the name column keeps
        // the real object name.
        QTest::addColumn<int>("fenetre");  // 0 : mise à jour, 1 : historique, 2 : attente
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("attendu");
        QTest::newRow("ListView_FichiersACharger") << 0 << "ListView_FichiersACharger" << QRect(20, 145, 641, 150);
        QTest::newRow("Button_RechercheMiseAJour") << 0 << "Button_RechercheMiseAJour" << QRect(201, 50, 280, 29);
        QTest::newRow("Button_TelechargerMiseAJour") << 0 << "Button_TelechargerMiseAJour" << QRect(209, 401, 280, 29);
        QTest::newRow("Button_Fermer") << 0 << "Button_Fermer" << QRect(518, 447, 154, 29);
        QTest::newRow("RpnButton_AfficherLog") << 0 << "RpnButton_AfficherLog" << QRect(639, 305, 20, 20);
        QTest::newRow("Label_Status") << 0 << "Label_Status" << QRect(20, 314, 640, 13);
        QTest::newRow("Label_TousLesFichiers") << 0 << "Label_TousLesFichiers" << QRect(20, 348, 640, 13);
        QTest::newRow("ProgressBar_FichierEnCours1") << 0 << "ProgressBar_FichierEnCours1" << QRect(20, 330, 640, 16);
        QTest::newRow("ProgressBar_TousLesFichiers1") << 0 << "ProgressBar_TousLesFichiers1" << QRect(20, 364, 640, 16);
        QTest::newRow("Bevel1") << 0 << "Bevel1" << QRect(11, 113, 661, 279);
        QTest::newRow("Bevel2") << 0 << "Bevel2" << QRect(10, 8, 661, 103);
        QTest::newRow("Bevel3") << 0 << "Bevel3" << QRect(11, 394, 661, 46);
        QTest::newRow("Label_OptionDeRecherche") << 0 << "Label_OptionDeRecherche" << QRect(20, 15, 0, 0);
        QTest::newRow("Label_MisesAjourDisponibles") << 0 << "Label_MisesAjourDisponibles" << QRect(20, 121, 0, 0);
        QTest::newRow("Label3") << 0 << "Label3" << QRect(20, 300, 0, 0);
        QTest::newRow("Label2") << 0 << "Label2" << QRect(20, 401, 0, 0);
        QTest::newRow("ListView_Log") << 1 << "ListView_Log" << QRect(16, 46, 652, 264);
        QTest::newRow("CheckBox_TelechargementsDejaEffectues") << 1 << "CheckBox_TelechargementsDejaEffectues" << QRect(18, 370, 295, 17);
        QTest::newRow("Rpn_FermerDetail") << 1 << "Rpn_FermerDetail" << QRect(240, 415, 231, 32);
        QTest::newRow("Rpn_Effacer") << 1 << "Rpn_Effacer" << QRect(520, 316, 150, 25);
        QTest::newRow("Memo_contenu_des_fichiers_lus") << 1 << "Memo_contenu_des_fichiers_lus" << QRect(5, 5, 676, 452);
        QTest::newRow("Log Bevel1") << 1 << "Bevel1" << QRect(8, 9, 672, 391);
        QTest::newRow("Log Bevel2") << 1 << "Bevel2" << QRect(8, 405, 672, 53);
        QTest::newRow("Label5") << 1 << "Label5" << QRect(18, 28, 0, 0);
        QTest::newRow("Image_FondMAJ") << 2 << "Image_FondMAJ" << QRect(0, 0, 646, 166);
        QTest::newRow("Label1") << 2 << "Label1" << QRect(10, 85, 626, 41);
        QTest::newRow("Label2 attente") << 2 << "Label2" << QRect(469, 130, 153, 23);
    }

    void disposition()
    {
        QFETCH(int, fenetre);
        QFETCH(QString, nom);
        QFETCH(QRect, attendu);
        QWidget proprietaire;
        TForm_RechercheAutomatiqueMAJ attente(&proprietaire);
        // The order must match the numbers of the column fenetre: 0, 1 and 2.
        const QWidget* fenetres[] = {download(), log(), &attente};
        const QWidget* c = fenetres[fenetre]->findChild<QWidget*>(nom);
        QVERIFY(c);
        QCOMPARE(c->pos(), attendu.topLeft());
        if (attendu.width() > 0)
            QCOMPARE(c->size(), attendu.size());
    }

    void fenetres()
    {
        QCOMPARE(download()->size(), QSize(678, 485));
        QCOMPARE(download()->windowTitle(), QStringLiteral("Mise à jour..."));
        QVERIFY(!(download()->windowFlags() & Qt::WindowMinimizeButtonHint));
        // isHidden is used rather than isVisible because the window itself is not shown: each
        // child would then be invisible, whereas isHidden tells which ones are hidden on purpose.
        QVERIFY(controle(download(), "RB_RechercherLesMisesAJours")->isHidden());
        QVERIFY(controle<QRadioButton>(download(), "RB_RechercherLesMisesAJours")->isChecked());
        QVERIFY(controle(download(), "RadioButton2")->isHidden());
        QVERIFY(controle(download(), "CheckListBox_Sections")->isHidden());
        QVERIFY(!bouton("Button_TelechargerMiseAJour")->isEnabled());
        QCOMPARE(texte("Label_OptionDeRecherche"),
                 QStringLiteral("Cliquer ci-dessous afin de vérifier la disponibilité de nouvelles mises à jour :"));
        QCOMPARE(bouton("Button_RechercheMiseAJour")->text(), QStringLiteral("Vérifier..."));
        // Title and width are joined in one text, so that a single comparison covers the number,
        // the order and the width of the columns.
        QStringList titres;
        for (int i = 0; i < liste()->columnCount(); ++i)
            titres << liste()->headerItem()->text(i) + ":" + QString::number(liste()->columnWidth(i));
        QCOMPARE(titres, (QStringList{"Mise à jour:335", "Version:60", "Taille (octets):75", "Status:150"}));
        // Barres à dégradé : couleurs de la disposition, puis de crème à orange une fois la fenêtre habillée.
        for (const char* nom : {"ProgressBar_FichierEnCours1", "ProgressBar_TousLesFichiers1"}) {
            const auto* barre = controle<TGProgress>(download(), nom);
            QCOMPARE(barre->StartColor(), QColor(233, 235, 243));
            QCOMPARE(barre->EndColor(), QColor(84, 92, 148));
            QCOMPARE(barre->BackColor(), QColor(Qt::white));
        }
        // Chaque bouton reçoit les clics de la souris : les cadres dessinés autour ne le couvrent pas.
        for (QPushButton* b : download()->findChildren<QPushButton*>())
            QVERIFY2(download()->childAt(b->geometry().center()) == b, qPrintable(b->objectName()));
        // The colours checked before this call come from the layout, and the call replaces the
        // start and end colours of both bars.
        download()->ChangerFondComposants();
        for (const char* nom : {"ProgressBar_FichierEnCours1", "ProgressBar_TousLesFichiers1"}) {
            const auto* barre = controle<TGProgress>(download(), nom);
            QCOMPARE(barre->StartColor(), interface::Creme);
            QCOMPARE(barre->EndColor(), interface::Orange);
        }

        QCOMPARE(log()->size(), QSize(689, 465));
        QCOMPARE(log()->windowTitle(), QStringLiteral("Informations supplémentaires"));
        // The mask isolates the window type. Qt::Tool is made of several bits shared with other
        // types, so a plain bit test would accept some of those too.
        QVERIFY((log()->windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
        QVERIFY(!controle(log(), "Rpn_Effacer")->isHidden());
        QVERIFY(controle(log(), "Memo_contenu_des_fichiers_lus")->isHidden());
        // Les cadres de l'historique, déclarés en dernier, laissent passer les clics.
        for (const char* nom : {"ListView_Log", "Rpn_FermerDetail", "Rpn_Effacer"}) {
            QWidget* c = controle(log(), nom);
            // childAt gives the deepest widget at that point. For the list this is an inner widget
            // of the view and not the view itself, hence the test on the ancestor as well.
            QWidget* touche = log()->childAt(c->mapTo(log(), c->rect().center()));
            QVERIFY2(touche == c || c->isAncestorOf(touche), nom);
        }
        auto* vue = controle<QTreeView>(log(), "ListView_Log");
        titres.clear();
        for (int i = 0; i < 7; ++i)
            titres << vue->model()->headerData(i, Qt::Horizontal).toString() + ":" + QString::number(vue->columnWidth(i));
        QCOMPARE(titres, (QStringList{"Fichier:150", "Version:50", "Taille (octets):75", "Téléchargé le:80", "Heure:60", "Status:150",
                                      "Localisation:400"}));
        QCOMPARE(vue->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Resultat"));
        // Column 7 holds the "True" or "False" used to recognise files already downloaded. It is
        // in the model but not shown, which is why the loop above stops at seven columns.
        QVERIFY(vue->isColumnHidden(7));

        QWidget proprietaire;
        TForm_RechercheAutomatiqueMAJ attente(&proprietaire);
        QCOMPARE(attente.size(), QSize(646, 166));
        QCOMPARE(attente.windowTitle(), QStringLiteral("Recherche en cours..."));
        QVERIFY(attente.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(attente.isWindow());
        QCOMPARE(controle<QLabel>(&attente, "Label2")->text(), QStringLiteral("Veuillez patienter..."));
    }

    void fondDeLAttente()
    {
        QWidget proprietaire;
        {
            // Without the image file the label simply has no pixmap and no box is shown. The inner
            // block destroys this window before the second one is built with the image in place.
            TForm_RechercheAutomatiqueMAJ sansImage(&proprietaire);
            QVERIFY(controle<QLabel>(&sansImage, "Image_FondMAJ")->pixmap().isNull());
        }
        const QString dossier = A() + QStringLiteral("htdocs/_tableaudebord/images/");
        QVERIFY(QDir().mkpath(dossier));
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        ecrireOctets(dossier + QStringLiteral("plovane_fond3.jpg"), enJpeg(image));
        TForm_RechercheAutomatiqueMAJ attente(&proprietaire);
        // The size identifies the image; JPEG compression may alter colours slightly, so they are
        // not compared.
        QCOMPARE(controle<QLabel>(&attente, "Image_FondMAJ")->pixmap().size(), QSize(8, 4));
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // Un clic ou une touche de caractère dans la liste recoche toutes les lignes et refait le résumé.
    void cocherTout()
    {
        publier(entree("a.maj", 3) + section("f.maj", {{"obligatoire", "0"}, {"Denomination", "F"}, {"Taille", "4"}}));
        QVERIFY(composant()->RechercherMisesAJour());
        download()->show();
        QVERIFY(QTest::qWaitForWindowExposed(download()));
        auto* total = controle<QLabel>(download(), "Label_TotalDuTelechargement");
        // A false text put in place beforehand, so that finding the right one later proves that
        // the summary was computed again.
        total->setText(QStringLiteral("périmé"));
        liste()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // At x = 400 the click is past the first column, which is 335 wide, so it does not touch
        // the check box itself. Both boxes end up ticked because of the click on the list.
        QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {}, QPoint(400, liste()->visualItemRect(liste()->topLevelItem(1)).center().y()));
        QTRY_COMPARE(lignesListe(), (QStringList{"Module a.maj|2.29|3||x", "F||4||x"}));
        // Ticking everything on screen does not change the entries: f.maj stays optional, and the
        // summary counts only the 3 octets of a.maj.
        QCOMPARE(total->text(), QStringLiteral("1 fichier sélectionné pour 3 octets au total."));
        QCOMPARE(nomsDesEntrees(), (QStringList{"a.maj*", "f.maj"}));

        liste()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        total->setText(QStringLiteral("périmé"));
        QTest::keyClick(liste(), Qt::Key_A);
        QTRY_COMPARE(lignesListe(), (QStringList{"Module a.maj|2.29|3||x", "F||4||x"}));
        QCOMPARE(total->text(), QStringLiteral("1 fichier sélectionné pour 3 octets au total."));

        // La touche espace décoche la ligne courante dans la liste même ; tout est recoché après.
        liste()->setCurrentItem(liste()->topLevelItem(0));
        // The list first handles the space key itself and unticks the current line, so the final
        // state can only be reached if the general ticking comes after it.
        QTest::keyClick(liste(), Qt::Key_Space);
        QTRY_COMPARE(lignesListe(), (QStringList{"Module a.maj|2.29|3||x", "F||4||x"}));
        download()->hide();
    }

    void compterSelectionSansChoix()
    {
        publier(section("f.maj", {{"obligatoire", "0"}, {"Taille", "4"}}) + section("g.maj", {{"obligatoire", "0"}, {"Taille", "5"}}));
        QVERIFY(composant()->RechercherMisesAJour());
        // The search has disabled the button because nothing is mandatory; it is enabled by hand
        // to see that CompterSelection leaves it alone.
        bouton("Button_TelechargerMiseAJour")->setEnabled(true);
        // Argument 0 asks for the number of files and 1 for their total size, as grandesListes
        // shows with 55000 octets. The wording of the button follows the number of entries, two
        // here, and not the number selected, so it stays in the plural.
        QCOMPARE(composant()->CompterSelection(0), 0);
        QCOMPARE(composant()->CompterSelection(1), 0);
        QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("Aucun fichier sélectionné !"));
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());  // le résumé ne change pas l'état du bouton
        QCOMPARE(bouton("Button_TelechargerMiseAJour")->text(), QStringLiteral("Télécharger les mises à jour sélectionnées..."));
    }

    void parametreManquant_data()
    {
        QTest::addColumn<int>("vide");
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void parametreManquant()
    {
        QFETCH(int, vide);
        // One function per parameter, in step with the six rows: each row empties a single one and
        // leaves the other five as composant() set them. Any one of them is enough to refuse the
        // opening, before any request.
        const std::function<void(TMajOnLine*)> vider[] = {
            [](TMajOnLine* m) { m->setURLDeTelechargement({}); }, [](TMajOnLine* m) { m->setFichierEnLigne({}); },
            [](TMajOnLine* m) { m->setNomLogiciel({}); },          [](TMajOnLine* m) { m->setCheminLocal({}); },
            [](TMajOnLine* m) { m->setNomDuFichierLog({}); },      [](TMajOnLine* m) { m->setVersionLogiciel({}); }};
        vider[vide](composant());
        QVERIFY(!composant()->AfficheFenetre(1));
        QCOMPARE(m_dialogues->textes(), QStringList{"Un des paramètres est manquant lors de l'appel de la fonction \"AfficheFenetre\"!"});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QVERIFY(!composant()->FonctionAfficheFenetreAppelee());
        QCOMPARE(m_serveur->requetes(), QStringList());
        // Puts a line into the history on purpose. As the window has not been opened, destroying
        // the component must still not create the history file.
        composant()->TelechargerFichier(base(), QStringLiteral("URLMAJ.INI"), QStringLiteral("URLMAJ.INI"), QStringLiteral("-"),
                                        QStringLiteral("-"));
        detruireComposant();
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("historique.log")));
    }

    void proprietesCourtes()
    {
        const QString long300(300, u'x');
        // Values given to the properties are cut to 255 characters, whether they are an address or
        // a file name.
        composant()->setURLDeTelechargement(long300);
        composant()->setNomFichierMotifPleinPetit(long300);
        QCOMPARE(composant()->URLDeTelechargement().size(), 255);
        QCOMPARE(composant()->NomFichierMotifPleinPetit().size(), 255);
    }

    // Avec 1 : la recherche et ses messages avant l'affichage ; l'historique du fichier lu une seule fois.
    void afficheFenetre()
    {
        // VersionMini 9 is above 2.28, so the search gives no entry and shows one message, which
        // is needed to observe the order of message and window.
        publier(section("d.maj", {{"VersionMini", "9"}, {"Taille", "1"}}));
        const QByteArray fichier = "ancien.maj\t1\t2\t01/01/2025\t10:00:00\tTéléchargement = Ok\tC:\\x\tTrue\r\n"
                                   "vieux.maj\t1\t2\t01/01/2025\t09:00:00\tTéléchargement = Ok\tC:\\y\tTrue\r\n";
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), fichier);
        // Une ligne notée avant toute ouverture (recherche du démarrage) reste en tête.
        composant()->TelechargerFichier(base(), QStringLiteral("URLMAJ.INI"), QStringLiteral("URLMAJ.INI"), QStringLiteral("-"),
                                        QStringLiteral("-"));
        bool fenetreVisibleAuMessage = true;
        // Starts as true, so the check fails as well if no message comes. The window must still be
        // hidden when the box appears, which proves that the search runs before the display.
        m_dialogues->aLAffichage([&](const DialoguesScriptes::Boite&) { fenetreVisibleAuMessage = download()->isVisible(); });
        QString libelle;
        pendantLAffichage(download(), [&] { libelle = bouton("Button_RechercheMiseAJour")->text(); });
        QVERIFY(composant()->AfficheFenetre(1));
        QCOMPARE(m_dialogues->textes(), QStringList{MessageTermine});
        QVERIFY(!fenetreVisibleAuMessage);
        QCOMPARE(libelle, QStringLiteral("Vérification terminée"));
        QVERIFY(composant()->FonctionAfficheFenetreAppelee());
        // Newest first: four lines from the search at 0 to 3, the unsigned line at 4, the line
        // noted before the opening at 5, then the two lines of the file at 6 and 7.
        QCOMPARE(historique().size(), 1 + 1 + 4 + 2);
        QCOMPARE(historique()[4][5], QStringLiteral("non signé"));
        QCOMPARE(historique()[5][0], QStringLiteral("URLMAJ.INI"));  // la ligne du démarrage, après celles de la recherche
        QCOMPARE(historique()[6][0], QStringLiteral("ancien.maj"));

        // Deuxième ouverture sans recherche : les lignes du fichier ne sont pas doublées ; « Fermer » remet le libellé.
        m_dialogues->aLAffichage({});
        pendantLAffichage(download(), [&] {
            QCOMPARE(bouton("Button_RechercheMiseAJour")->text(), QStringLiteral("Vérification terminée"));
            bouton("Button_Fermer")->click();
        });
        QVERIFY(composant()->AfficheFenetre(0));
        QCOMPARE(bouton("Button_RechercheMiseAJour")->text(), QStringLiteral("Vérifier..."));
        QCOMPARE(historique().size(), 8);
        detruireComposant();
        // The second opening has added nothing, so eight lines are written, and the two original
        // lines close the file unchanged.
        const QByteArray ecrit = lireOuAbsent(telechargements() + QStringLiteral("historique.log"));
        QCOMPARE(ecrit.count("\r\n"), 8);
        QVERIFY(ecrit.endsWith(fichier));
    }

    void historiqueSansOuverture()
    {
        // A short line that the test would recognise if it were rewritten. The history in memory
        // holds one line only, so the file has not been read; it must not be overwritten with that
        // single line when the component is destroyed.
        const QByteArray fichier = "a\tb\r\n";
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), fichier);
        publier(QByteArray());
        QVERIFY(composant()->TelechargerFichier(base(), QStringLiteral("URLMAJ.INI"), QStringLiteral("URLMAJ.INI"),
                                                QStringLiteral("-"), QStringLiteral("-")));
        QCOMPARE(historique().size(), 1);
        detruireComposant();
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("historique.log")), fichier);
    }

    void historiqueSansDossier()
    {
        pendantLAffichage(download());
        QVERIFY(composant()->AfficheFenetre(0));
        // The folder disappears between the opening and the destruction. The history can no longer
        // be saved, and the destructor must neither recreate the folder nor stop the program.
        QVERIFY(QDir(telechargements()).removeRecursively());
        detruireComposant();
        QVERIFY(!QDir(telechargements()).exists());
    }

    void effacerHistorique_data()
    {
        QTest::addColumn<Reponse>("reponse");
        QTest::newRow("oui") << Reponse::Oui;
        QTest::newRow("non") << Reponse::Non;
    }

    void effacerHistorique()
    {
        QFETCH(Reponse, reponse);
        const QByteArray fichier = "a.maj\t1\t2\td\th\tTéléchargement = Ok\tC:\\a\tTrue\r\n";
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), fichier);
        m_dialogues->repondre(reponse);
        // Two modal windows are nested. The action for the history window is armed inside the
        // first one, just before the click that opens the second and blocks. The confirmation box
        // is answered by the script prepared above.
        pendantLAffichage(download(), [&] {
            pendantLAffichage(log(), [&] { controle<QPushButton>(log(), "Rpn_Effacer")->click(); });
            bouton("RpnButton_AfficherLog")->click();
        });
        QVERIFY(composant()->AfficheFenetre(0));
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Voulez-vous effacer la liste contenant le détail des téléchargements précédents ? "});
        // This question is an information box with Yes and No, unlike the other questions of these
        // tests, which are confirmations.
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Information);
        QCOMPARE(m_dialogues->boites.first().boutons, noyau::Boutons::OuiNon);
        QCOMPARE(historique().size(), reponse == Reponse::Oui ? 0 : 1);
        detruireComposant();
        // The answer is checked in memory and then on disk: after "yes" nothing remains in the
        // file, and after "no" the destruction writes back exactly the same octets.
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("historique.log")), reponse == Reponse::Oui ? QByteArray() : fichier);
    }

    void voirUnFichier()
    {
        ecrireOctets(A() + QStringLiteral("lu.txt"), noyau::versPageDeCode(QStringLiteral("contenu é")));
        composant()->Service().ajouterAHistorique({"absent.maj", "1", "2", "d", "h", Ok, A() + QStringLiteral("deplace.txt"), "True"});
        composant()->Service().ajouterAHistorique({"lu.txt", "1", "2", "d", "h", Ok, A() + QStringLiteral("lu.txt"), "True"});
        auto* vue = controle<QTreeView>(log(), "ListView_Log");
        auto* memo = controle<QPlainTextEdit>(log(), "Memo_contenu_des_fichiers_lus");

        log()->ListView_LogDblClick();  // aucune ligne choisie : rien
        QVERIFY(memo->isHidden());

        vue->setCurrentIndex(vue->model()->index(0, 0));
        log()->ListView_LogDblClick();
        QVERIFY(!memo->isHidden());
        // The file was written in the code page, so the accent shows that it is decoded in the
        // same way when displayed.
        QCOMPARE(memo->toPlainText(), QStringLiteral("contenu é"));

        vue->setCurrentIndex(vue->model()->index(1, 0));
        log()->ListView_LogDblClick();
        // A file that has gone gives an error box, and the text of the previous file stays on
        // display instead of being replaced by nothing.
        QCOMPARE(m_dialogues->textes(), QStringList{"Impossible d'afficher le contenu de ce fichier..."});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QVERIFY(!memo->isHidden());
        QCOMPARE(memo->toPlainText(), QStringLiteral("contenu é"));

        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
        QVERIFY(memo->isHidden());
    }

    void motifDeFond()
    {
        QImage motif(4, 4, QImage::Format_RGB32);
        motif.fill(Qt::red);
        QVERIFY(motif.save(A() + QStringLiteral("motif.bmp"), "BMP"));
        composant()->setNomFichierMotifPlein(QStringLiteral("motif.bmp"));
        pendantLAffichage(download());
        QVERIFY(composant()->AfficheFenetre(0));
        QCOMPARE(composant()->MotifDeFond().size(), QSize(4, 4));
        const QImage rendu = log()->grab().toImage();
        // The two points lie outside every frame of the 689 x 465 window: the first frame starts
        // at 8,9 and the second ends at 680,458. The pattern is therefore seen directly, and BMP
        // keeps the red exact.
        QCOMPARE(QColor(rendu.pixel(2, 2)), QColor(Qt::red));
        QCOMPARE(QColor(rendu.pixel(686, 462)), QColor(Qt::red));
    }

    // --- Tableau de bord --------------------------------------------------

    void demarrage_data()
    {
        QTest::addColumn<QString>("installee");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("denomination");
        QTest::addColumn<QString>("annonce");  // vide : rien
        // An announcement needs the version of AFaire.maj to be above the installed one, in
        // character order: "10.0" against "9.0" announces nothing. The text comes from
        // AFaireDebut.maj; without it a fixed text is shown, double blank included. Without
        // AFaire.maj the version is read as "0" and nothing is announced.
        QTest::newRow("1.00 contre 2.28") << "1.00" << QByteArray("2.28") << QByteArray("Ondrel v.2.28") << "Ondrel v.2.28 disponible.";
        QTest::newRow("2.28 égale") << "2.28" << QByteArray("2.28") << QByteArray("Ondrel v.2.28") << "";
        QTest::newRow("10.0 contre 9.0") << "9.0" << QByteArray("10.0") << QByteArray("Ondrel v.10") << "";
        QTest::newRow("sans AFaireDebut") << "1.00" << QByteArray("2.28") << QByteArray() << "Aucune  information disponible.";
        QTest::newRow("sans AFaire") << "1.00" << QByteArray() << QByteArray("X") << "";
    }

    void demarrage()
    {
        QFETCH(QString, installee);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, denomination);
        QFETCH(QString, annonce);
        // The second address would leave a trace in the requests if it were used; the list checked
        // below has none, since the first server answered.
        ecrireConfiguration("1", base(), m_serveur->adresse("/autre"), installee);
        publierVersion(version, denomination);
        TForm_Menu fenetre;
        bool attenteVue = false;
        // The waiting window exists only during the check, which blocks. It can be seen from this
        // hook alone; afterwards it must have been destroyed.
        m_horloge->aChaquePompage = [&] {
            for (const auto* a : fenetre.findChildren<TForm_RechercheAutomatiqueMAJ*>())
                attenteVue |= a->isVisible();
        };
        QVERIFY(fenetre.VerifierMAJAuDemarrage());
        m_horloge->aChaquePompage = nullptr;

        QVERIFY(attenteVue);
        QVERIFY(fenetre.findChildren<TForm_RechercheAutomatiqueMAJ*>().isEmpty());
        // The virtual clock records the waits asked of it, so this one of 1500 can be checked by
        // its value.
        QVERIFY(m_horloge->attentes.contains(1500));
        QCOMPARE(m_dialogues->textes(), QStringList());
        auto* etiquette = controle<QLabel>(&fenetre, "Label_NumeroVersionDisponible");
        QCOMPARE(!etiquette->isHidden(), !annonce.isEmpty());
        QCOMPARE(fenetre.Timer_MiseAJourDisponible->Enabled(), !annonce.isEmpty());
        if (!annonce.isEmpty()) {
            QCOMPARE(etiquette->text(), annonce);
            QCOMPARE(controle(&fenetre, "Button_VerificationMAJ")->property("RechercheImmediate").toInt(), 1);
        }
        QCOMPARE(fenetre.VersionMiseAJourDisponible, version.isNull() ? QStringLiteral("0") : QString::fromUtf8(version));
        QCOMPARE(fenetre.Reglages.VersionInstallee, installee);
        // The startup check reads its files in the application folder, not in Download, and must
        // leave none of them behind.
        for (const char* nom : {"URLMAJ.INI", "VERSION.INI", "FICHIERS.INI"})
            QVERIFY2(!QFile::exists(A() + QLatin1String(nom)), nom);
        // URLMAJ.INI is requested twice: once to find a server that answers, and once to read its
        // link. The startup check does not fetch LOGICIEL.INI or DOSSIERS.INI.
        QCOMPARE(m_serveur->requetes(),
                 (QStringList{"/maj/URLMAJ.INI", "/maj/URLMAJ.INI", "/fichiers/ondrel.ini", "/fichiers/FICHIERS.INI"}));
        // Toutes ces lectures entrent dans l'historique, fichier de description compris.
        QStringList noms;
        for (const QStringList& l : fenetre.MajOnLine->Service().historique().lignes())
            noms << l[0] + ":" + l[7];
        QCOMPARE(noms, (QStringList{"FICHIERS.INI:True", "ondrel.ini:True", "URLMAJ.INI:True", "URLMAJ.INI:True"}));
    }

    void demarrageSansRecherche()
    {
        // The setting 0 must prevent everything: no request, no waiting window and no recorded
        // wait, even though a newer version is published.
        ecrireConfiguration("0", base(), base(), "1.00");
        publierVersion("2.28", "X");
        TForm_Menu fenetre;
        QVERIFY(!fenetre.VerifierMAJAuDemarrage());
        QCOMPARE(m_serveur->requetes(), QStringList());
        QVERIFY(!m_horloge->attentes.contains(1500));
        QVERIFY(fenetre.findChildren<TForm_RechercheAutomatiqueMAJ*>().isEmpty());
        QVERIFY(controle(&fenetre, "Label_NumeroVersionDisponible")->isHidden());
    }

    void demarrageSansServeur_data()
    {
        // The result says whether a server was found, not whether a version was read. It is false
        // only when URLMAJ.INI is missing; a missing description or list gives true, but neither a
        // message nor an announcement.
        QTest::addColumn<QString>("absent");
        QTest::addColumn<bool>("resultat");
        QTest::newRow("aucun serveur") << "URLMAJ.INI" << false;
        QTest::newRow("sans description") << "ondrel.ini" << true;
        QTest::newRow("sans liste") << "FICHIERS.INI" << true;
    }

    void demarrageSansServeur()
    {
        QFETCH(QString, absent);
        QFETCH(bool, resultat);
        // The second address refuses connections, so it cannot make up for the file missing from
        // the first.
        ecrireConfiguration("1", base(), adresseFermee(), "1.00");
        publierVersion("2.28", "X");
        m_serveur->repondreStatut((absent == QLatin1String("URLMAJ.INI") ? QStringLiteral("/maj/") : QStringLiteral("/fichiers/")) + absent,
                                  404);
        TForm_Menu fenetre;
        QCOMPARE(fenetre.VerifierMAJAuDemarrage(), resultat);
        QCOMPARE(m_dialogues->textes(), QStringList());
        QVERIFY(controle(&fenetre, "Label_NumeroVersionDisponible")->isHidden());
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
    }

    // Les fenêtres de mise à jour ne sont construites qu'au premier usage, une seule fois.
    void fenetresAuPremierUsage()
    {
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "X");
        TForm_Menu fenetre;
        QVERIFY(fenetre.VerifierMAJAuDemarrage());
        // The startup check works without either window. Form_Download() on the next line builds
        // the first one, so this comparison has to come before it.
        QCOMPARE(fenetresDeMiseAJour(), QStringList());
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] {
            pendantLAffichage(fenetre.MajOnLine->Form_Log());
            bouton(fenetre, "RpnButton_AfficherLog")->click();
        });
        controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(fenetresDeMiseAJour(), (QStringList{"TForm_Download", "TForm_Log"}));
        // L'historique noté avant la création de sa fenêtre y est montré.
        const auto* vue = controle<QTreeView>(fenetre.MajOnLine->Form_Log(), "ListView_Log");
        QCOMPARE(vue->model()->rowCount(), int(fenetre.MajOnLine->Service().historique().nombre()));
        // Ten lines in all, noted partly before the history window existed, so its model must show
        // lines older than itself.
        QCOMPARE(vue->model()->rowCount(), 4 + 1 + 1 + 4);  // démarrage, serveur trouvé, listes non signées, recherche
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(fenetresDeMiseAJour(), (QStringList{"TForm_Download", "TForm_Log"}));
    }

    // Deux serveurs qui acceptent la connexion et ne répondent jamais : la vérification abandonne
    // par le chemin « pas de réponse » à son échéance (réduite ici), sans message, et le panneau
    // principal répond ensuite.
    void demarrageServeursMuets()
    {
        // Two servers apart from m_serveur, so that each has its own request log and the test can
        // show that both were tried once.
        ServeurHttpTest muet1;
        ServeurHttpTest muet2;
        muet1.seTaire(QStringLiteral("/maj/URLMAJ.INI"));
        muet2.seTaire(QStringLiteral("/maj/URLMAJ.INI"));
        ecrireConfiguration("1", muet1.adresse("/maj"), muet2.adresse("/maj"), "1.00");
        // Les longues limites de production : seules les bornes du démarrage peuvent arrêter l'attente.
        const noyau::TelechargementHttp::Delais courts = noyau::TelechargementHttp::delaisParDefaut();
        noyau::TelechargementHttp::definirDelaisParDefaut({});
        // The guard puts the short delays back even when a failed check leaves the function early;
        // the long ones would otherwise slow down the tests that follow.
        const auto remettre = qScopeGuard([courts] { noyau::TelechargementHttp::definirDelaisParDefaut(courts); });
        TForm_Menu fenetre;
        fenetre.MajOnLine->Service().definirLimitesDemarrage({300, 500});
        QVERIFY(!fenetre.VerifierMAJAuDemarrage());
        QCOMPARE(muet1.requetes(), QStringList{"/maj/URLMAJ.INI"});
        QCOMPARE(muet2.requetes(), QStringList{"/maj/URLMAJ.INI"});
        QCOMPARE(m_dialogues->textes(), QStringList());
        QVERIFY(fenetre.findChildren<TForm_RechercheAutomatiqueMAJ*>().isEmpty());
        QVERIFY(controle(&fenetre, "Label_NumeroVersionDisponible")->isHidden());
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
        QStringList lignes;
        for (const QStringList& l : fenetre.MajOnLine->Service().historique().lignes())
            lignes << l[0] + "|" + l[5];
        // Three lines in error for two requests: the reading that follows the search for a server
        // is noted as failed without reaching either of them.
        QCOMPARE(lignes, QStringList(3, "URLMAJ.INI|" + Erreur));
        // Les fenêtres de mise à jour n'ont pas été construites pour la vérification.
        QCOMPARE(fenetresDeMiseAJour(), QStringList());

        // Shows that the abandoned wait has not left the main window blocked: the button still
        // leads to a call of the shell.
        controle<QPushButton>(&fenetre, "Button_Automatique")->click();
        QVERIFY(!m_shell->appels.isEmpty());
    }

    // Premier clic du bouton : recherche avant l'affichage ; second clic : fenêtre sans recherche.
    void boutonVerification()
    {
        ecrireConfiguration("1", base(), base(), "2.28");
        publierVersion("2.29", "X");
        TForm_Menu fenetre;
        auto* verifier = controle<QPushButton>(&fenetre, "Button_VerificationMAJ");
        QCOMPARE(verifier->property("RechercheImmediate").toInt(), 1);
        QStringList requetesAvantAffichage;
        // The request log is copied at the moment the window appears, so it holds only what was
        // requested before the display.
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] { requetesAvantAffichage = m_serveur->requetes(); });
        verifier->click();
        // URLMAJ.INI comes twice, first for the choice of the server and then for the search
        // itself, which goes on through the description and the three lists.
        QCOMPARE(requetesAvantAffichage, (QStringList{"/maj/URLMAJ.INI", "/maj/URLMAJ.INI", "/fichiers/ondrel.ini",
                                                      "/fichiers/LOGICIEL.INI", "/fichiers/FICHIERS.INI", "/fichiers/DOSSIERS.INI"}));
        QCOMPARE(verifier->property("RechercheImmediate").toInt(), 0);
        TMajOnLine* maj = fenetre.MajOnLine;
        // The click has copied the six parameters from config.ini into the component; the version
        // is the one of [VERSION], and the address is that of the server that answered.
        QCOMPARE(maj->URLDeTelechargement(), base());
        QCOMPARE(maj->FichierEnLigne(), QStringLiteral("ondrel.ini"));
        QCOMPARE(maj->NomLogiciel(), QStringLiteral("Ondrel"));
        QCOMPARE(maj->CheminLocal(), QStringLiteral("Download"));
        QCOMPARE(maj->NomDuFichierLog(), QStringLiteral("historique.log"));
        QCOMPARE(maj->VersionLogiciel(), QStringLiteral("2.28"));
        QCOMPARE(maj->Entrees().size(), 3);

        m_serveur->oublierRequetes();
        pendantLAffichage(maj->Form_Download(), [&] { requetesAvantAffichage = m_serveur->requetes(); });
        verifier->click();
        // The property is now 0: the server is still chosen again, which costs one request, but
        // there is no search.
        QCOMPARE(requetesAvantAffichage, QStringList{"/maj/URLMAJ.INI"});
        QCOMPARE(m_dialogues->textes(), QStringList());
    }

    void serveursInjoignablesALOuverture()
    {
        ecrireConfiguration("1", adresseFermee(), adresseFermee(), "2.28");
        TForm_Menu fenetre;
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
        // When neither server answers, this text takes the place of the address. The search that
        // follows uses it as it is and fails, which gives the connection message.
        QCOMPARE(fenetre.MajOnLine->URLDeTelechargement(), QStringLiteral("Pas de resultat"));
        QCOMPARE(m_dialogues->textes(), QStringList{MessageInjoignable});
        const auto lignes = [&] { return fenetre.MajOnLine->Service().historique().lignes(); };
        // Two lines for the two servers, one for the failed search, plus the unsigned line, which
        // is at index 1 just below the search. The second click tries both servers again without a
        // search, hence 5 + 1.
        QCOMPARE(lignes().size(), 3 + 1);
        QCOMPARE(lignes().at(1)[5], QStringLiteral("non signé"));
        for (const QStringList& l : lignes())
            if (l[5] != QStringLiteral("non signé"))
                QCOMPARE(l[0] + "|" + l[5], "URLMAJ.INI|" + Erreur);
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(lignes().size(), 5 + 1);
    }

    // Un URLMAJ.INI altéré, refusé sur les deux serveurs : l'utilisateur lit pourquoi, pas un problème de connexion.
    void urlmajRefuseALOuverture()
    {
        // Once a key is trusted, URLMAJ.INI must carry a valid signature.
        const CleDeSignature editeur = CleDeSignature::nouvelle();
        noyau::definirClesDeConfiance(QStringList{editeur.publique()});
        const QByteArray urlmaj = "[SERVEUR]\r\nLien=" + lien().toUtf8() + "\r\n";
        // The served file is a modified copy, while the signature is computed from the original
        // text. The two therefore disagree.
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI"), QByteArray(urlmaj).replace("Lien=", "Lien=http://ailleurs/;"));
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI.minisig"), editeur.signer(urlmaj, "Ondrel 2.29 URLMAJ.INI"));
        ecrireConfiguration("1", base(), base(), "2.28");
        TForm_Menu fenetre;
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(fenetre.MajOnLine->URLDeTelechargement(), QStringLiteral("Pas de resultat"));
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Le fichier \"URLMAJ.INI\" du serveur de mise à jour est refusé : signature invalide. Aucune mise à jour de "
                             "ce serveur ne sera proposée ni installée."});
        // Une recherche suivante contre un serveur muet dit de nouveau la connexion.
        m_dialogues->boites.clear();
        // The reason of the earlier refusal must not stick to the component: a later search that
        // fails for another reason gives that reason.
        fenetre.MajOnLine->setURLDeTelechargement(adresseFermee());
        QVERIFY(!fenetre.MajOnLine->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), QStringList{MessageInjoignable});
    }

    void annonce_data()
    {
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<bool>("image");  // clic sur le signe plutôt que sur le texte
        QTest::newRow("oui, texte") << Reponse::Oui << false;
        QTest::newRow("oui, signe") << Reponse::Oui << true;
        QTest::newRow("non") << Reponse::Non << false;
    }

    void annonce()
    {
        QFETCH(Reponse, reponse);
        QFETCH(bool, image);
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "Ondrel v.2.28");
        TForm_Menu fenetre;
        QVERIFY(fenetre.VerifierMAJAuDemarrage());
        // Drops the requests of the startup check, so that any request seen later comes from the
        // answer to the question.
        m_serveur->oublierRequetes();
        m_dialogues->repondre(reponse);
        bool ouverte = false;
        // Armed only for "yes", since with "no" the window is not expected to open and the flag
        // must stay false.
        if (reponse == Reponse::Oui)
            pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] { ouverte = true; });
        QTest::mouseClick(controle(&fenetre, image ? "Image_MAJ_Disponible" : "Label_NumeroVersionDisponible"), Qt::LeftButton);
        QCOMPARE(m_dialogues->boites.first().texte,
                 QStringLiteral("Une nouvelle mise à jour pour votre logiciel est disponible. Il s'agit de Ondrel v.2.28. Voulez-vous "
                                "accéder à l'écran de mise à jour ?"));
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Confirmation);
        QCOMPARE(ouverte, reponse == Reponse::Oui);
        QCOMPARE(!controle(&fenetre, "Panel_OptionsAvancees")->isHidden(), reponse == Reponse::Oui);
        if (reponse == Reponse::Oui) {
            QCOMPARE(controle<QTabWidget>(&fenetre, "PageControl")->currentWidget()->objectName(), QStringLiteral("Tab_MAJ"));
            QVERIFY(m_serveur->requetes().contains(QStringLiteral("/fichiers/FICHIERS.INI")));  // recherche faite
        } else {
            QCOMPARE(m_serveur->requetes(), QStringList());
        }
        // The announcement keeps blinking whatever the answer, because opening the update screen
        // does not install anything.
        QVERIFY(fenetre.Timer_MiseAJourDisponible->Enabled());
    }

    void clignotement()
    {
        ecrireConfiguration("0", base(), base(), "1.00");
        TForm_Menu fenetre;
        auto* signe = controle(&fenetre, "Image_MAJ_Disponible");
        QVERIFY(signe->isHidden());
        // The handler is called directly, twice, to see the sign appear and then disappear without
        // waiting for the 1000 ms interval.
        QMetaObject::invokeMethod(fenetre.Timer_MiseAJourDisponible, "OnTimer");
        QVERIFY(!signe->isHidden());
        QMetaObject::invokeMethod(fenetre.Timer_MiseAJourDisponible, "OnTimer");
        QVERIFY(signe->isHidden());
        QCOMPARE(fenetre.Timer_MiseAJourDisponible->Interval(), 1000);
    }

    // Le vrai démarrage : annonce au premier affichage, « Démarrer » pose d'abord la question,
    // un téléchargement complet ferme le tableau de bord.
    void demarrageReelEtFermeture()
    {
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "Ondrel v.2.28");
        TForm_Menu fenetre;
        // A real display instead of a direct call to VerifierMAJAuDemarrage. The check starts by
        // itself after the window is shown, so the label is waited for.
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QTRY_VERIFY(!controle(&fenetre, "Label_NumeroVersionDisponible")->isHidden());

        m_dialogues->repondre(Reponse::Oui);
        // Runs once the question has been accepted and the update window is open: the confirmation
        // must therefore already be the first box. The click downloads the whole list from inside
        // that modal window.
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] {
            QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Confirmation);
            bouton(fenetre, "Button_TelechargerMiseAJour")->click();
        });
        controle<QPushButton>(&fenetre, "Button_Automatique")->click();
        // Button_Automatique normally calls the shell, as demarrageServeursMuets shows. Here the
        // question was answered "yes", so the launch gives way to the update.
        QCOMPARE(m_shell->appels.size(), 0);  // rien n'est lancé
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
        QVERIFY(QFile::exists(telechargements() + QStringLiteral("AFaire.maj")));
        QCOMPARE(m_dialogues->textes().last(), MessageFin);
        QTRY_VERIFY(!fenetre.isVisible());
        // Fermé par ses étapes habituelles, historique compris à la destruction.
        QVERIFY(QFile::exists(A() + QStringLiteral("config.ini")));
    }

    // L'arborescence du serveur de la démonstration avec son config.ini : annonce au démarrage,
    // tailles et empreintes conformes, téléchargement complet.
    // Avec la clé de la démonstration intégrée : tout l'arbre est signé, de la recherche à l'installation.
    // Une construction de l'éditeur ne l'intègre pas : le test la choisit alors comme seule clé crue.
    void serveurDeDemonstration_data()
    {
        QTest::addColumn<QByteArray>("installee");
        QTest::newRow("démonstration installée en 2.28") << QByteArray("2.28");
        // 2.30 installée sur la base 2.28 : la 2.29 publiée, authentique, n'est ni annoncée ni proposée.
        QTest::newRow("2.30 déjà installée") << QByteArray("2.30");
    }

    void serveurDeDemonstration()
    {
        QFETCH(QByteArray, installee);
        const QString demo = noyau::cleDeDemonstration();
        const bool demoIntegree = noyau::clesPubliquesConstruites().contains(demo);
        // No value goes back to the keys built into the program, used when the demonstration key
        // is one of them; otherwise a list with that key alone replaces them. Either way the check
        // below must find it.
        noyau::definirClesDeConfiance(demoIntegree ? std::nullopt : std::optional<QStringList>(QStringList{demo}));
        QVERIFY(noyau::clesDeConfiance().contains(demo));
        const QDir racine(QStringLiteral(ONDREL_SERVEUR_DEMO));
        const QString ici = m_serveur->adresse();
        const QStringList publies = QDir(racine.filePath(QStringLiteral("fichiers"))).entryList(QDir::Files);
        for (const QString& nom : publies)
            m_serveur->servir(QStringLiteral("/fichiers/") + nom, lireOuAbsent(racine.filePath(QStringLiteral("fichiers/") + nom)));
        QByteArray urlmaj = lireOuAbsent(racine.filePath(QStringLiteral("maj/URLMAJ.INI")));
        // Checked before replacing: if the address in the demonstration file changed, the
        // replacement would do nothing and the test would contact another server.
        QVERIFY(urlmaj.contains("Lien=http://127.0.0.1:8099/fichiers\r\n"));
        // L'adresse du serveur de test change URLMAJ.INI : il est signé de nouveau avec la clé de la démonstration.
        urlmaj.replace("http://127.0.0.1:8099", ici.toUtf8());
        const QString urlmajSigne = m_dossier->filePath(QStringLiteral("URLMAJ.INI"));
        ecrireOctets(urlmajSigne, urlmaj);
        // Replacing the address changes the octets of the file, so its published signature no
        // longer applies. Only this file is signed again; the others are served as they are, with
        // their own signatures.
        CleDeSignature::depuisFichier(QStringLiteral(ONDREL_CLE_DEMO)).signerFichier(urlmajSigne, "Ondrel 2.29 URLMAJ.INI signé pour le test");
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI"), urlmaj);
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI.minisig"), lireOuAbsent(urlmajSigne + QStringLiteral(".minisig")));
        QByteArray config = lireOuAbsent(QStringLiteral(ONDREL_EXEMPLES "/config.ini"));
        QVERIFY(config.contains("URLDeTelechargement1=http://127.0.0.1:8099/maj\r\n"));
        QVERIFY(config.contains("VersionInstallee=2.28\r\n"));
        // Only VersionInstallee changes; the first check on the text makes sure that there is
        // something to replace.
        config.replace("VersionInstallee=2.28", "VersionInstallee=" + installee);
        ecrireOctets(A() + QStringLiteral("config.ini"), config.replace("http://127.0.0.1:8099", ici.toUtf8()));
        // init creates only Download, so the other folders expected by this configuration are made
        // here.
        QDir().mkpath(A() + QStringLiteral("htdocs"));
        QDir().mkpath(A() + QStringLiteral("sessions"));

        TForm_Menu fenetre;
        QVERIFY(fenetre.VerifierMAJAuDemarrage());
        // The signed list brings 2.29, below the installed 2.30: no announcement, one explanatory
        // message, no entry, and the list is not kept in Download, where it could be installed
        // later. The row ends here.
        if (installee != "2.28") {
            QVERIFY(controle<QLabel>(&fenetre, "Label_NumeroVersionDisponible")->isHidden());
            pendantLAffichage(fenetre.MajOnLine->Form_Download());
            controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
            QCOMPARE(m_dialogues->textes(), QStringList{"La liste signée du serveur de mise à jour apporte la version 2.29, qui n'est pas "
                                                        "plus récente que la version installée 2.30 : rien n'est proposé."});
            QCOMPARE(fenetre.MajOnLine->Entrees().size(), 0);
            QVERIFY(!QFile::exists(telechargements() + QStringLiteral("FICHIERS.INI")));
            return;
        }
        QCOMPARE(controle<QLabel>(&fenetre, "Label_NumeroVersionDisponible")->text(),
                 QStringLiteral("ONDREL v.2.29 du 15/03/2025 disponible."));
        QStringList entrees;
        // The entries are read while the window is open, before the click that starts the
        // download. The complete archive has no star, so it is listed but must not be downloaded.
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] {
            for (const TUnEnregistrement& e : fenetre.MajOnLine->Entrees())
                entrees << e.NomDuFichier + (e.Checked ? QStringLiteral("*") : QString());
            bouton(fenetre, "Button_TelechargerMiseAJour")->click();
        });
        controle<QPushButton>(&fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(entrees, (QStringList{"index.ph_*", "nouveautes.zip*", "Ondrel-2.29-complet.zip", "AFaireDebut.maj*", "AFaire.maj*"}));
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageFin}));
        for (const char* nom : {"index.ph_", "nouveautes.zip", "AFaireDebut.maj", "AFaire.maj"})
            QCOMPARE(lireOuAbsent(telechargements() + QLatin1String(nom)), lireOuAbsent(racine.filePath(QStringLiteral("fichiers/")
                                                                                                    + QLatin1String(nom))));
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("Ondrel-2.29-complet.zip")));

        // Démarrage suivant : le marqueur est là, les mises à jour s'installent.
        m_dialogues->boites.clear();
        // A second window stands for the next start of the program and finds its work only through
        // the files left in Download. FormShow is called directly, without displaying the window.
        TForm_Menu suivante;
        suivante.FormShow();
        QCOMPARE(m_dialogues->textes().first(),
                 QStringLiteral("L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont maintenant être installés."));
        // index.ph_ is installed as index.php with the same content, and the archive is unpacked
        // with its subfolder.
        QCOMPARE(lireOuAbsent(A() + QStringLiteral("htdocs/index.php")), lireOuAbsent(racine.filePath(QStringLiteral("fichiers/index.ph_"))));
        QVERIFY(QFile::exists(A() + QStringLiteral("htdocs/nouveautes/notes-2.29.txt")));
        QVERIFY(QFile::exists(A() + QStringLiteral("htdocs/nouveautes/aide/premiers-pas.txt")));
        QVERIFY(QFile::exists(telechargements() + QStringLiteral("dossiers.log")));
        QVERIFY(QFile::exists(telechargements() + QStringLiteral("installation.log")));
        // The list is removed after installation, while the two logs stay. The installed version
        // is written to config.ini and shown at once in the window.
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("FICHIERS.INI")));
        QCOMPARE(noyau::Profil(A() + QStringLiteral("config.ini")).lire("VERSION", "VersionInstallee", ""), QStringLiteral("2.29"));
        QCOMPARE(controle<QLabel>(&suivante, "Label_Version")->text(), QStringLiteral("v 2.29"));
    }

private:
    // Overload for the dashboard tests, which reaches the window through the menu's own component.
    // The member of the same name goes through composant() and would build a second, unrelated
    // component.
    static QPushButton* bouton(TForm_Menu& fenetre, const char* nom)
    {
        return controle<QPushButton>(fenetre.MajOnLine->Form_Download(), nom);
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestMajOnLine)
#include "TestMajOnLine.moc"
