// Routines d'archive et fenêtre de progression, sauvegarde et restauration des données du tableau de bord :
// archives réelles (Info-ZIP, Python), dossiers temporaires, dialogues scriptés.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"

#include "interface/TFormDecompression.h"
#include "interface/TForm_Menu.h"
#include "interface/TGProgress.h"
#include "interface/DialoguesQt.h"
#include "interface/TraductionQt.h"
#include "noyau/archives/IssueArchive.h"
#include "noyau/commun/UniteDeTaille.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#include <zip.h>
#undef interface  // macro de windows.h, nom d'un espace de noms ici
#endif

namespace {



// Archive faite par Python : entrées [nom, contenu, lien symbolique ?], la première méthode pour toutes.
constexpr char scriptFabriquer[] = R"(
import json, sys, zipfile
methode = zipfile.ZIP_STORED if sys.argv[3] == 'stocke' else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(sys.argv[1], 'w', methode) as z:
    for nom, contenu, lien in json.loads(sys.argv[2]):
        i = zipfile.ZipInfo(nom)
        i.create_system = 3
        i.compress_type = methode
        i.external_attr = (0o120777 if lien else 0o100644) << 16
        z.writestr(i, contenu)
)";

// Abîme une archive : « tronquee », « octet<n> » (un octet des données de l'entrée n inversé), « crc<n> »
// (CRC faux dans les deux en-têtes), « taille<n> » (taille annoncée réduite de moitié dans les deux),
// « chevauchement<n> » (une seconde entrée du répertoire central désigne les données de l'entrée n) ;
// « sorte:nom » désigne l'entrée par son nom.
constexpr char scriptAbimer[] = R"(
import struct, sys, zipfile
chemin, cas = sys.argv[1], sys.argv[2]
d = bytearray(open(chemin, 'rb').read())
with zipfile.ZipFile(chemin) as z:
    infos = z.infolist()
fin = d.rfind(b'PK\x05\x06')
nombre, taille_rc, debut_rc = struct.unpack('<HII', d[fin + 10:fin + 20])
centraux, p = [], debut_rc
for _ in range(nombre):
    n, m, k = struct.unpack('<HHH', d[p + 28:p + 34])
    centraux.append((p, 46 + n + m + k))
    p += 46 + n + m + k
if ':' in cas:
    sorte, nom = cas.split(':')
    i = [x.filename for x in infos].index(nom)
else:
    sorte = cas.rstrip('0123456789')
    i = int(cas[len(sorte):] or 0)
local = infos[i].header_offset
central = centraux[i][0]
if sorte == 'tronquee':
    d = d[:len(d) * 6 // 10]
elif sorte == 'octet':
    n, m = struct.unpack('<HH', d[local + 26:local + 30])
    d[local + 30 + n + m + infos[i].compress_size // 2] ^= 0x40
elif sorte == 'crc':
    d[local + 14] ^= 1
    d[central + 16] ^= 1
elif sorte == 'taille':
    petite = struct.pack('<I', infos[i].file_size // 2)
    d[local + 22:local + 26] = petite
    d[central + 24:central + 28] = petite
elif sorte == 'chevauchement':
    copie = bytearray(d[central:central + centraux[i][1]])
    n = struct.unpack('<H', copie[28:30])[0]
    copie[46] = ord('z')
    d[fin:fin] = copie
    fin += len(copie)
    d[fin + 8:fin + 16] = struct.pack('<HHI', nombre + 1, nombre + 1, taille_rc + len(copie))
open(chemin, 'wb').write(d)
)";

// Archives incohérentes faites par Python, d'après les cas de ses propres tests de zipfile :
// « chevauchement » (deux entrées du répertoire central sur les mêmes octets, comme test_full_overlap),
// « cachee » (une seconde archive dans le commentaire), « nom-local » (l'en-tête local porte un autre
// nom), « octet-nul » (un octet nul dans le nom), « long » (un nom de 5 000 caractères), « profond » (25
// dossiers de 200 caractères).
constexpr char scriptIncoherente[] = R"(
import io, struct, sys, zipfile
chemin, cas = sys.argv[1], sys.argv[2]
def archive(entrees, commentaire=b''):
    b = io.BytesIO()
    with zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z:
        for nom, contenu in entrees:
            z.writestr(nom, contenu)
        z.comment = commentaire
    return bytearray(b.getvalue())
if cas == 'chevauchement':
    d = archive([('a', b'a' * 1033)])
    fin = d.rfind(b'PK\x05\x06')
    debut = struct.unpack('<I', d[fin + 16:fin + 20])[0]
    copie = bytearray(d[debut:fin])
    copie[46] = ord('b')
    d[fin:fin] = copie
    fin += len(copie)
    d[fin + 8:fin + 16] = struct.pack('<HHI', 2, 2, 2 * len(copie))
elif cas == 'cachee':
    d = archive([('visible.txt', b'visible')], bytes(archive([('cache.txt', b'cache')])))
elif cas == 'nom-local':
    d = archive([('vrai.txt', b'contenu')])
    d[30] = ord('f')
elif cas == 'octet-nul':
    d = archive([('avant_apres.txt', b'contenu')])
    for p in (30, d.rfind(b'PK\x01\x02') + 46):
        d[p + 5] = 0
elif cas == 'long':
    d = archive([('n' * 5000, b'contenu')])
else:
    d = archive([('/'.join([c * 200 for c in 'abcdefghijklmnopqrstuvwxy']) + '/f.txt', b'profond')])
open(chemin, 'wb').write(d)
)";

// One entry for the Python builder. With lien set, the script stores mode 0o120777 and contenu
// becomes the target of the symbolic link; otherwise the mode is 0o100644, an ordinary file.
struct EntreeFabriquee {
    QString nom;
    QString contenu;
    bool lien = false;
};

// Passes the entries to scriptFabriquer as compact JSON on the command line, so backslashes,
// accents and ".." in a name arrive unchanged. Entries are written in list order and a repeated
// name gives two separate entries, which restaurationJumeauxDeCasse depends on. stocke applies to
// the whole archive and keeps the contents readable as plain bytes in it.
void fabriquer(const QString& archive, const QList<EntreeFabriquee>& entrees, bool stocke = false)
{
    QJsonArray liste;
    // Each entry goes in as a nested [nom, contenu, lien] array, the triple that the script's loop
    // unpacks; changing the order here means changing it there too.
    for (const EntreeFabriquee& e : entrees)
        liste.append(QJsonArray{e.nom, e.contenu, e.lien});
    QCOMPARE(lancer("python3", {"-c", scriptFabriquer, archive, QJsonDocument(liste).toJson(QJsonDocument::Compact),
                                stocke ? "stocke" : "deflate"}),
             0);
}

// Finds the window through Qt's list of top-level widgets, since the archive routines give the
// tests no pointer to it. A hidden window counts as well, so a null result means that none exists,
// not merely that none is shown; cleanup() uses this to check that each routine destroyed its own.
TFormDecompression* fenetreOuverte()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* fenetre = qobject_cast<TFormDecompression*>(w))
            return fenetre;
    return nullptr;
}

// Ce que montre la fenêtre de progression à un instant.
struct Vue {
    QString titre;
    QString label1;
    QString label4;
    QString label2;
    QRect geometrieLabel2;
    // -1 lies outside the 0 to 100 range that the bars keep to, so a view that was never filled in
    // cannot be mistaken for a bar at its start.
    int barre1 = -1;
    int barre2 = -1;
    bool visible = false;
    bool sablier = false;
};

// Copies texts, values and geometry instead of keeping pointers, so a view can still be examined
// after the window is destroyed. The children are found by object name and used directly: renaming
// a label or bar in the form requires the same change here.
Vue vue(const TFormDecompression& f)
{
    const auto texteDe = [&](const char* nom) { return f.findChild<QLabel*>(nom)->text(); };
    // The hourglass is an override cursor of the whole application, not a property of the window.
    // overrideCursor() returns null when none is set, hence the test before shape() below.
    const QCursor* curseur = QApplication::overrideCursor();
    // Aggregate initialisation: the values must stay in the order of the fields of Vue. The four
    // strings, and likewise the two bars, could be swapped without the compiler objecting.
    return {f.windowTitle(),
            texteDe("Label1"),
            texteDe("Label4"),
            texteDe("Label2"),
            f.findChild<QLabel*>("Label2")->geometry(),
            f.findChild<TGProgress*>("ProgressBar_FichierEnCours1")->value(),
            f.findChild<TGProgress*>("ProgressBar_FichierEnCours2")->value(),
            f.isVisible(),
            curseur && curseur->shape() == Qt::WaitCursor};
}

// Horloge virtuelle qui note ce que montre la fenêtre à chaque pompage de l'interface.
class HorlogeObservatrice : public HorlogeVirtuelle {
public:
    // The base class works first, so whatever it changes in the window is already in the view
    // recorded afterwards. A pump with no window open adds nothing, so vues may hold fewer
    // elements than there were pumps.
    void pomper() override
    {
        HorlogeVirtuelle::pomper();
        if (const TFormDecompression* f = fenetreOuverte())
            vues.append(vue(*f));
    }
    // In pump order: in a save made from the menu, the first view predates the file dialog and the
    // last one shows the end of the command. init() builds a new clock for each test, so the list
    // starts empty.
    QList<Vue> vues;
};

// Dialogues scriptés qui notent l'état de la fenêtre à l'ouverture d'un dialogue de fichier.
class DialoguesObservateurs : public DialoguesScriptes {
public:
    // The view is taken before the scripted answer is handed over, so it shows the window as the
    // user would see it with the choice still pending.
    QString choisirFichierAOuvrir(const noyau::DemandeFichier& demande) override
    {
        noter();
        return DialoguesScriptes::choisirFichierAOuvrir(demande);
    }
    QString choisirFichierAEnregistrer(const noyau::DemandeFichier& demande) override
    {
        noter();
        return DialoguesScriptes::choisirFichierAEnregistrer(demande);
    }
    QList<Vue> vuesAuDialogue;

private:
    // On failure QVERIFY2 marks the test as failed but returns from this function only; the dialog
    // still gives its scripted answer, and vuesAuDialogue is one view shorter.
    void noter()
    {
        const TFormDecompression* f = fenetreOuverte();
        QVERIFY2(f, "pas de fenêtre de progression pendant le dialogue");
        vuesAuDialogue.append(vue(*f));
    }
};

// Les boîtes à bouton OK passent par les vraies boîtes de Qt (DialoguesQt) : leur icône et leur texte
// sont relevés, leur image enregistrée dans ONDREL_CAPTURES s'il est donné (sous un écran X, l'écran
// entier aussi), puis elles sont fermées.
class DialoguesAvecVraiesBoites : public DialoguesObservateurs {
public:
    // Questions stay scripted, because their answer has to come from repondre(). An OK box goes
    // through twice: first through the scripted double, which logs it in boites for restaurer()
    // and textes(), then through a real Qt box, whose answer is returned.
    noyau::Reponse message(noyau::TypeBoite type, noyau::Boutons boutons, const QString& texte) override
    {
        if (boutons != noyau::Boutons::Ok)
            return DialoguesObservateurs::message(type, boutons, texte);
        DialoguesScriptes::message(type, boutons, texte);
        // The timer has to be queued before the real box opens, because message() below blocks in
        // the box's own event loop. With a delay of zero it fires inside that loop, when the box
        // is the active modal widget; queued afterwards, it would run only once somebody had
        // clicked.
        QTimer::singleShot(0, [this] {
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!boite)
                return;
            icones << boite->icon();
            textesMontres << boite->text();
            const QString dossier = qEnvironmentVariable("ONDREL_CAPTURES");
            // An image needs both the environment variable and a nomCapture. The name stays in
            // force until it is changed, so two boxes shown under the same name write to the same
            // file and the second replaces the first.
            if (!dossier.isEmpty() && !nomCapture.isEmpty()) {
                boite->grab().save(dossier + "/" + nomCapture + ".png");
                // Grabbing window 0 takes the whole screen, which is attempted only on the xcb
                // platform. Waiting for exposure and then processing events gives the box time to
                // be painted; otherwise the picture could show an empty frame.
                if (QGuiApplication::platformName() == "xcb" && QTest::qWaitForWindowExposed(boite)) {
                    QApplication::processEvents();
                    QGuiApplication::primaryScreen()->grabWindow(0).save(dossier + "/" + nomCapture + "-ecran.png");
                }
            }
            // The click ends the box's event loop and lets message() return. It comes last because
            // everything above still reads from the box.
            boite->button(QMessageBox::Ok)->click();
        });
        return interface::DialoguesQt().message(type, boutons, texte);
    }
    QString nomCapture;
    // Grows in step with textesMontres, one element for each real box in order of appearance. The
    // yes/no warnings are not in either list, since they never reach Qt.
    QList<QMessageBox::Icon> icones;
    QStringList textesMontres;
};

// Compte les fenêtres de progression montrées.
class CompteurFenetres : public QObject {
public:
    // Installed on the application, so it sees the events of every object in the main thread.
    // Returning false lets each event go on to its target. It counts Show events rather than
    // windows: one window hidden and shown again would count twice.
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (evenement->type() == QEvent::Show && qobject_cast<TFormDecompression*>(objet))
            ++montrees;
        return false;
    }
    int montrees = 0;
};

// Compared character for character with the yes/no box that precedes a restoration, so any change
// of wording in the program has to be repeated here.
const QString TexteAvertissement = QStringLiteral(
    "Attention! Vous ne devez utiliser cette fonctionnalité que dans des cas bien précis. Contactez le support technique "
    "du logiciel avant de poursuivre cette opération de restauration. Voulez-vous poursuivre cette opération?");

// Noms des entrées d'une archive : Info-ZIP la teste et Python la lit sous Linux ; sous Windows, où
// ces programmes manquent, libzip seule la lit (la bibliothèque, pas le moteur zip du programme).
QStringList nomsControles(const QString& archive)
{
#ifdef Q_OS_WIN
    QStringList noms;
    int erreur = 0;
    // ZIP_CHECKCONS makes the opening fail on an archive whose structures disagree, so an
    // inconsistent archive yields an empty list just like an unreadable one.
    zip_t* za = zip_open(archive.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erreur);
    if (!za)
        return noms;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        noms << QString::fromUtf8(zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
    // Closes the archive and drops any change, so the check cannot rewrite the file it examines.
    zip_discard(za);
    // Sorted so that callers need not depend on the order in which the entries were compressed.
    noms.sort();
    return noms;
#else
    // The -t option decompresses each entry and checks its CRC. Any result other than 0 gives an
    // empty list, so a later contains() check on an expected name fails too.
    if (lancer("unzip", {"-tq", archive}) != 0)
        return {};
    return enListe(controlePython(archive).value("noms"));
#endif
}

}  // namespace

// Each test works in two new temporary folders: one plays the application folder, the other holds
// archives and sources outside it. A test queues its dialog answers, starts the operation through
// a button of TForm_Menu or by calling CompresserDossier or DecompresserArchive directly, then
// compares the boxes, the views of the window and the file trees. Restoration tests usually take
// the tree beforehand, since most of them require a refusal to leave it identical byte for byte.
class TestArchives : public QObject {
    Q_OBJECT

private:
    // The folder given to definirDossierApplication; relative paths such as htdocs/mesdonnees/ are
    // resolved under it. It is held by pointer so that each test gets a new one.
    std::unique_ptr<QTemporaryDir> m_application;
    std::unique_ptr<QTemporaryDir> m_ailleurs;  // archives et sources hors du dossier de l'application
    std::unique_ptr<HorlogeObservatrice> m_horloge;
    // Held through the base type so that a test can put a DialoguesAvecVraiesBoites in its place.
    // The tests that do this destroy the old double before they build the new one.
    std::unique_ptr<DialoguesObservateurs> m_dialogues;
    // Lives as long as the test object, because the event filter is installed once for the whole
    // run; init() only sets its count back to zero.
    CompteurFenetres m_compteur;

    // This path and donnees() end with a slash, so names are appended directly. ailleurs() adds
    // none: the caller writes "source/" for a folder and "x.zip" for a file.
    QString application() const { return m_application->path() + "/"; }
    QString donnees() const { return application() + "htdocs/mesdonnees/"; }
    QString ailleurs(const QString& nom) const { return m_ailleurs->path() + "/" + nom; }

    // Fichiers de données : racine, sous-dossiers, nom accentué, dossier vide, un fichier de 300 Ko.
    void remplirDonnees()
    {
        // Four files in all, which is the number the success messages must give; the folders,
        // whether empty or not, are not counted.
        ecrireOctets(donnees() + "etude.txt", "première étude\r\n");
        ecrireOctets(donnees() + "sous/gros.bin", octets(300 * 1024, 7));
        ecrireOctets(donnees() + "sous/profond/c.txt", QByteArray(5000, 'c'));
        ecrireOctets(donnees() + "études/résumé.txt", "résumé");
        // No file would bring this folder into being, so it is created by itself. It shows that a
        // folder without content gets its own entry in the archive.
        QVERIFY(QDir().mkpath(donnees() + "vide"));
    }

    std::unique_ptr<TForm_Menu> tableauDeBord()
    {
        // The configuration is on disk before the menu is built, so that the menu finds the
        // archive name and the folder to save. Tests later compare the name offered in the dialog
        // with the one written here.
        ecrireOctets(application() + "config.ini", "[EDIT]\r\nNomDuFichierDeSauvegarde=sauvegarde.zip\r\n"
                                             "CheminDesFichiersASauvegarder=htdocs/mesdonnees/\r\n");
        return std::make_unique<TForm_Menu>();
    }

    // Tout ce que la restauration pourrait toucher : le dossier htdocs, dossier de données compris.
    Arbre htdocs() const { return arbre(application() + "htdocs"); }

    // The button is found by its object name. click() runs the connected code before it returns,
    // so the dialogs must be scripted beforehand and the results can be checked straight
    // afterwards.
    static void cliquer(TForm_Menu& menu, const char* bouton)
    {
        QAbstractButton* b = menu.findChild<QAbstractButton*>(bouton);
        QVERIFY(b);
        b->click();
    }

    // Restauration depuis le tableau de bord : avertissement accepté, archive choisie ; la boîte qui
    // en donne l'issue suit l'avertissement.
    DialoguesScriptes::Boite restaurer(const QString& archive)
    {
        const auto menu = tableauDeBord();
        // Clearing the log makes the first box the warning and the last one the outcome, even when
        // a test restores several times. The list of file dialogs is not cleared.
        m_dialogues->boites.clear();
        m_dialogues->repondre(noyau::Reponse::Oui);
        m_dialogues->choisirFichier(archive);
        cliquer(*menu, "RpnButton_Restaurer");
        // A helper that returns a value cannot use QCOMPARE. With any number of boxes other than
        // two, it prints their texts and returns a Simple box with an empty text, which matches
        // none of the outcomes the tests expect, so the caller's own comparison fails.
        if (m_dialogues->boites.size() != 2) {
            qWarning("boîtes : %s", qPrintable(m_dialogues->textes().join(" | ")));
            return {noyau::TypeBoite::Simple, noyau::Boutons::Ok, QString()};
        }
        return m_dialogues->boites.last();
    }

    // Contrôles d'Info-ZIP et de Python ; l'archive extraite par unzip redonne exactement les données.
    void verifierSauvegarde(const QString& archive, const QString& commentaire)
    {
        QCOMPARE(lancer("unzip", {"-tq", archive}), 0);
        const QJsonObject controle = controlePython(archive);
        // isNull() accepts only a real JSON null. If the Python check failed and the key were
        // absent, value() would give Undefined, which is rejected here; an empty report therefore
        // cannot count as a success.
        QVERIFY(controle.value("mauvais").isNull());
        QVERIFY(controle.contains("noms"));
        // Folders are entries of their own, marked by the final slash, and the root has none. The
        // accented names come last because the order follows character codes.
        QCOMPARE(enListe(controle.value("noms")),
                 QStringList({"etude.txt", "sous/", "sous/gros.bin", "sous/profond/", "sous/profond/c.txt", "vide/",
                              "études/", "études/résumé.txt"}));
        QCOMPARE(controle.value("commentaire").toString(), commentaire);
        // The folder takes its name from the archive, so commentee.zip is unpacked into
        // extrait-commentee and two archives of one test would not mix.
        const QString extrait = ailleurs("extrait-" + QFileInfo(archive).completeBaseName());
        QCOMPARE(lancer("unzip", {"-q", archive, "-d", extrait}), 0);
        // Compares the unpacked tree with the data as they are now, so a test must not change the
        // data between the save and this check.
        QCOMPARE(arbre(extrait), arbre(donnees()));
    }

private slots:
    // Installed once, before the first test; the filter then stays in place for the whole run.
    void initTestCase() { qApp->installEventFilter(&m_compteur); }

    void init()
    {
        m_application = std::make_unique<QTemporaryDir>();
        m_ailleurs = std::make_unique<QTemporaryDir>();
        QVERIFY(m_application->isValid() && m_ailleurs->isValid());
        // Set before the test body runs, because both the menu and the direct calls start from
        // this folder.
        noyau::definirDossierApplication(m_application->path());
        m_horloge = std::make_unique<HorlogeObservatrice>();
        m_dialogues = std::make_unique<DialoguesObservateurs>();
        m_compteur.montrees = 0;
    }

    void cleanup()
    {
        // Chaque routine libère sa fenêtre et rend le curseur, quelle que soit son issue.
        QVERIFY(!fenetreOuverte());
        QVERIFY(!QApplication::overrideCursor());
        // The doubles go first, then the application folder is unset, and the temporary folders
        // are deleted last. The program is thus not left holding the path of a deleted folder.
        m_dialogues.reset();
        m_horloge.reset();
        noyau::definirDossierApplication(QString());
        m_ailleurs.reset();
        m_application.reset();
    }

    // --- Fenêtre de progression ----------------------------------------------

    void disposition_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("attendu");
        // The four controls share the same left edge and width. Label2 is absent from the table
        // because its geometry depends on its text; fenetreALaCreation checks its top and right
        // edges instead.
        QTest::newRow("Label1") << "Label1" << QRect(22, 17, 680, 16);
        QTest::newRow("ProgressBar_FichierEnCours1") << "ProgressBar_FichierEnCours1" << QRect(22, 41, 680, 16);
        QTest::newRow("Label4") << "Label4" << QRect(22, 65, 680, 16);
        QTest::newRow("ProgressBar_FichierEnCours2") << "ProgressBar_FichierEnCours2" << QRect(22, 86, 680, 16);
    }

    void disposition()
    {
        QFETCH(QString, nom);
        QFETCH(QRect, attendu);
        TFormDecompression fenetre;
        QWidget* controle = fenetre.findChild<QWidget*>(nom);
        QVERIFY(controle);
        QCOMPARE(controle->geometry(), attendu);
    }

    void fenetreALaCreation()
    {
        TFormDecompression fenetre;
        QCOMPARE(fenetre.windowTitle(), QString("Décompression en cours, patientez..."));
        QCOMPARE(fenetre.size(), QSize(732, 131));
        // Equal minimum and maximum sizes mean that the user cannot resize the window, which the
        // fixed coordinates of disposition() take for granted.
        QCOMPARE(fenetre.minimumSize(), fenetre.maximumSize());
        const Qt::WindowFlags drapeaux = fenetre.windowFlags();
        QCOMPARE(fenetre.windowType(), Qt::Tool);
        QVERIFY(drapeaux & Qt::WindowStaysOnTopHint);
        // Without a close button or a system menu, the frame offers no way to close the window
        // while a command is using it.
        QVERIFY(!(drapeaux & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        QCOMPARE(fenetre.palette().color(QPalette::Window), QColor(254, 242, 228));
        for (const char* nom : {"ProgressBar_FichierEnCours1", "ProgressBar_FichierEnCours2"}) {
            const TGProgress* barre = fenetre.findChild<TGProgress*>(nom);
            QCOMPARE(barre->StartColor(), QColor(254, 242, 228));
            QCOMPARE(barre->EndColor(), QColor(243, 149, 1));
            QCOMPARE(barre->BackColor(), QColor(Qt::white));
            QCOMPARE(barre->value(), 0);
        }
        const Vue v = vue(fenetre);
        QCOMPARE(v.label1, QString());
        QCOMPARE(v.label4, QString());
        QCOMPARE(v.label2, QString("Temps écoulé : -"));
        // Étiquette ajustée à son texte, bord droit aligné sur celui des barres.
        QCOMPARE(v.geometrieLabel2.top(), 104);
        // QRect::right() is x + width - 1, so a bar starting at 22 and 680 wide ends at 22 + 680 -
        // 1 = 701. The label has to end on the same pixel.
        QCOMPARE(v.geometrieLabel2.right(), 701);
        const QLabel* label1 = fenetre.findChild<QLabel*>("Label1");
        QVERIFY(label1->font().bold());
        QCOMPARE(label1->font().pixelSize(), 11);
        QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(fenetre.findChild<QLabel*>("Label2")->font().bold());
        QVERIFY(fenetre.findChild<QLabel*>("Label2")->alignment() & Qt::AlignRight);
        // Composants du moteur.
        QVERIFY(fenetre.UnzipFile1.Options == (noyau::TUnzipFile::OverWriteFlag | noyau::TUnzipFile::RecurseFlag));
        // Tested with equality and not with a mask: one extra option would fail as surely as one
        // that had been dropped.
        QVERIFY(fenetre.ZipFile1.Options == noyau::TZipFile::RecurseFlag);
        QVERIFY(fenetre.ZipFile1.wZipSubOptions == noyau::TZipFile::ZSO_RELATIVEPATH);
        QCOMPARE(fenetre.ZipFile1.CompFactor, 5);
    }

    void barreRameneeDansSesBornes_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("attendu");
        QTest::newRow("dessous") << -5 << 0;
        QTest::newRow("dedans") << 42 << 42;
        QTest::newRow("dessus") << 250 << 100;
    }

    void barreRameneeDansSesBornes()
    {
        QFETCH(int, position);
        QFETCH(int, attendu);
        TGProgress barre;
        // Starting from 50 tells clamping apart from ignoring: if setValue() simply refused -5 or
        // 250, the bar would stay at 50 instead of reaching 0 or 100.
        barre.setValue(50);
        barre.setValue(position);
        QCOMPARE(barre.value(), attendu);
    }

    // Chaque événement d'état écrit sa ligne et pousse sa barre ; les événements d'ensemble donnent aussi le temps.
    void evenementsDEtat_data()
    {
        QTest::addColumn<QString>("evenement");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("pourcentage");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<QString>("label4");
        QTest::addColumn<int>("barre1");
        QTest::addColumn<int>("barre2");
        QTest::addColumn<bool>("temps");
        // The engine's text is rewritten for the user: the two numbers of "Item 3 of 10" reappear
        // in "Fichier n° 3 de 10...". An overall event touches Label4 and the second bar; a file
        // event touches Label1 and the first bar. The other pair must keep its initial state.
        QTest::newRow("extraction, ensemble") << "UnzipMajor" << "Item 3 of 10" << 30 << "" << "Fichier n° 3 de 10..." << 0 << 30 << true;
        QTest::newRow("extraction, fichier") << "UnzipMinor" << "Extracting: sous/a.txt" << 45
                                             << "Extraction du fichier : sous/a.txt" << "" << 45 << 0 << false;
        // The compression engine words its overall event differently from the extraction engine,
        // "Zip 7 de 9" against "Item 3 of 10", yet both must end in the same form of label.
        QTest::newRow("compression, ensemble") << "ZipMajor" << "Zip 7 de 9" << 100 << "" << "Fichier n° 7 de 9..." << 0 << 100 << true;
        // A file event of compression carries the bare name, whereas extraction puts "Extracting:
        // " before it. The 250 also shows that a percentage out of range is brought back to 100 on
        // its way to the bar.
        QTest::newRow("compression, fichier") << "ZipMinor" << "sous/a.txt" << 250 << "Compression du fichier : sous/a.txt"
                                              << "" << 100 << 0 << false;
        QTest::newRow("pourcentage négatif") << "ZipMinor" << "a.txt" << -3 << "Compression du fichier : a.txt" << "" << 0 << 0 << false;
    }

    void evenementsDEtat()
    {
        QFETCH(QString, evenement);
        QFETCH(QString, texte);
        QFETCH(int, pourcentage);
        TFormDecompression fenetre;
        bool annuler = false;
        if (evenement == "UnzipMajor")
            fenetre.UnzipFile1MajorCallback(texte, pourcentage, annuler);
        else if (evenement == "UnzipMinor")
            fenetre.UnzipFile1MinorCallback(texte, pourcentage, annuler);
        else if (evenement == "ZipMajor")
            fenetre.ZipFile1MajorCallback(texte, pourcentage, annuler);
        else
            fenetre.ZipFile1MinorCallback(texte, pourcentage, annuler);
        const Vue v = vue(fenetre);
        // QTEST compares with the column of that name in the current row, so the string must match
        // the one given to addColumn.
        QTEST(v.label1, "label1");
        QTEST(v.label4, "label4");
        QTEST(v.barre1, "barre1");
        QTEST(v.barre2, "barre2");
        QFETCH(bool, temps);
        // The elapsed time varies from run to run, so the test only asks whether the label has
        // left its initial dash, which must happen for overall events alone.
        QCOMPARE(v.label2 != "Temps écoulé : -", temps);
        QVERIFY(!annuler);
        // The first event of a new window pumps at once, without waiting for the interval, so
        // exactly one pump is expected whichever callback was used.
        QCOMPARE(m_horloge->pompages, 1);
    }

    // L'interface est pompée au premier événement, puis au plus toutes les 40 ms, et à la fin de la commande.
    void pompageEspace()
    {
        TFormDecompression fenetre;
        bool annuler = false;
        QElapsedTimer chrono;
        chrono.start();
        // The loop runs far faster than 40 ms per event, so most events must not pump. The limit
        // follows from the time really spent: 85 ms allows 1 + 85 / 40 = 3 pumps, the first
        // event's included.
        for (int i = 0; i < 2000; ++i)
            fenetre.UnzipFile1MinorCallback(QString("Extracting: f%1").arg(i), i % 101, annuler);
        const qint64 duree = chrono.elapsed();
        QVERIFY(m_horloge->pompages >= 1);
        QVERIFY2(m_horloge->pompages <= 1 + duree / 40, qPrintable(QString::number(m_horloge->pompages)));
        const int avant = m_horloge->pompages;
        // When the last item is announced ("Item 9 of 9"), the window pumps at once even if the
        // previous pump was less than 40 ms ago; otherwise the final state might never be drawn.
        fenetre.UnzipFile1MajorCallback("Item 9 of 9", 100, annuler);
        QCOMPARE(m_horloge->pompages, avant + 1);
        // Only the pumping is spaced out, not the writing: the label holds the text of the last of
        // the 2000 events, f1999, even if that event did not pump.
        QCOMPARE(vue(fenetre).label1, QString("Extraction du fichier : f1999"));
    }

    // Dégradé sur toute la largeur de la barre, fond blanc au-delà de la position.
    void degrade()
    {
        // A tolerance of 3 per channel absorbs the rounding of the gradient. The white background
        // has no such margin and is compared exactly.
        const auto proche = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
        };
        const QColor creme(254, 242, 228), orange(243, 149, 1);
        TGProgress barre;
        barre.resize(200, 16);
        barre.setStartColor(creme);
        barre.setEndColor(orange);
        barre.setValue(50);
        QImage image = barre.grab().toImage();
        QVERIFY2(proche(image.pixelColor(0, 8), creme), qPrintable(image.pixelColor(0, 8).name()));
        // At 50 a bar of 200 pixels is filled up to pixel 99, which must show the halfway colour
        // (248, 195, 114). Had the gradient been squeezed into the filled part, that pixel would
        // already be orange.
        const QColor milieu((254 + 243) / 2, (242 + 149) / 2, (228 + 1) / 2);
        QVERIFY2(proche(image.pixelColor(99, 8), milieu), qPrintable(image.pixelColor(99, 8).name()));
        QCOMPARE(image.pixelColor(101, 8), QColor(Qt::white));
        QCOMPARE(image.pixelColor(199, 8), QColor(Qt::white));
        barre.setValue(100);
        image = barre.grab().toImage();
        // Only a full bar shows the end colour at its right edge. The pixel is taken on the bottom
        // row, so the fill is checked over the height as well.
        QVERIFY2(proche(image.pixelColor(199, 15), orange), qPrintable(image.pixelColor(199, 15).name()));
        barre.setValue(0);
        QCOMPARE(barre.grab().toImage().pixelColor(0, 0), QColor(Qt::white));
    }

    // La fenêtre au milieu d'une compression ; ONDREL_CAPTURES=dossier y enregistre l'image.
    void apercu()
    {
        TFormDecompression fenetre;
        fenetre.setWindowTitle("Compresser...");
        bool annuler = false;
        fenetre.ZipFile1MinorCallback("études/dossier patient 12.pdf", 45, annuler);
        fenetre.ZipFile1MajorCallback("Zip 3 de 10", 30, annuler);
        const QImage image = fenetre.grab().toImage();
        QCOMPARE(image.size(), QSize(732, 131));
        QCOMPARE(image.pixelColor(3, 3), QColor(254, 242, 228));
        // The fill is 45 % for the upper bar (306 of 680 pixels) and 30 % for the lower one (204).
        // The middle, at 340, is therefore white in both, and the quarter, at 170, is coloured in
        // both. Rows 49 and 94 cross the bars at mid-height.
        QCOMPARE(image.pixelColor(22 + 680 / 2, 49), QColor(Qt::white));
        QCOMPARE(image.pixelColor(22 + 680 / 2, 94), QColor(Qt::white));
        QVERIFY(image.pixelColor(22 + 680 / 4, 94) != QColor(Qt::white));
        QVERIFY(image.pixelColor(22 + 680 / 4, 49) != QColor(Qt::white));
        const QString dossier = qEnvironmentVariable("ONDREL_CAPTURES");
        if (!dossier.isEmpty())
            QVERIFY(image.save(dossier + "/TFormDecompression.png"));
    }

    // --- Sauvegarde -----------------------------------------------------------

    void sauvegardeDepuisLeTableauDeBord()
    {
        OUTILS_LINUX_REQUIS();
        remplirDonnees();
        const auto menu = tableauDeBord();
        const QString archive = ailleurs("sauvegarde.zip");
        // The answer is queued before the click, because the click returns only when the whole
        // save is over.
        m_dialogues->choisirFichier(archive);
        cliquer(*menu, "RpnButton_Sauvegarder");

        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Information);
        // The size in the message is that of the finished file on disk, so it is read here after
        // the save and formatted by the same function as in the program.
        QCOMPARE(m_dialogues->boites.first().texte,
                 "Sauvegarde terminée : 4 fichiers dans l'archive « " + QDir::toNativeSeparators(archive) + " » (" +
                     noyau::texteTaille(QFileInfo(archive).size()) + ").");
        QCOMPARE(m_dialogues->dialogues.size(), 1);
        const DialoguesScriptes::Dialogue& d = m_dialogues->dialogues.first();
        QVERIFY(d.enregistrement);
        QCOMPARE(d.demande.titre, QString("Compresser..."));
        // The dialog opens in the current directory of the process, not in the application folder.
        // The name offered comes from the config.ini written by tableauDeBord().
        QCOMPARE(d.demande.dossierInitial, QDir::currentPath());
        QCOMPARE(d.demande.nomFichier, QString("sauvegarde.zip"));
        QCOMPARE(d.demande.filtre, QString("*.zip"));
        QCOMPARE(d.demande.extensionParDefaut, QString("zip"));
        QVERIFY(d.demande.confirmerEcrasement);
        // La fenêtre est déjà là, à son titre, pendant le dialogue ; le sablier vient après.
        QCOMPARE(m_dialogues->vuesAuDialogue.size(), 1);
        QCOMPARE(m_dialogues->vuesAuDialogue.first().titre, QString("Compresser..."));
        QVERIFY(m_dialogues->vuesAuDialogue.first().visible);
        // The hourglass must wait for the end of the dialog: an application-wide override cursor
        // would also cover the file dialog while the user is choosing.
        QVERIFY(!m_dialogues->vuesAuDialogue.first().sablier);

        verifierSauvegarde(archive, QString());

        // Ce que la fenêtre a montré pendant la commande.
        const QList<Vue>& vues = m_horloge->vues;
        QVERIFY(vues.size() >= 3);  // avant le dialogue, au premier événement, à la fin
        QVERIFY(!vues.first().sablier);
        // The empty string is allowed because the window may be pumped before the first file is
        // announced. Folders never appear in this label, only the four files.
        const QStringList lignes = {"", "Compression du fichier : etude.txt", "Compression du fichier : sous/gros.bin",
                                    "Compression du fichier : sous/profond/c.txt",
                                    "Compression du fichier : études/résumé.txt"};
        // The first view is left out: it dates from before the dialog, when the hourglass was not
        // yet on.
        for (const Vue& v : vues.mid(1)) {
            QCOMPARE(v.titre, QString("Compresser..."));
            QVERIFY(v.sablier);
            QVERIFY2(lignes.contains(v.label1), qPrintable(v.label1));
        }
        const Vue& derniere = vues.last();
        QCOMPARE(derniere.label4, QString("Fichier n° 4 de 4..."));
        QCOMPARE(derniere.barre2, 100);
        // Only the minutes are pinned, at 00: the save must take less than a minute. The hour may
        // have one or two digits, and the seconds always have two.
        QVERIFY2(QRegularExpression("^Temps écoulé : \\d{1,2}:00:\\d\\d").match(derniere.label2).hasMatch(),
                 qPrintable(derniere.label2));
        QVERIFY(!derniere.label2.contains("UTC"));
        // The label now holds a longer text than at creation. Its right edge must not have moved,
        // so it grows towards the left.
        QCOMPARE(derniere.geometrieLabel2.right(), 701);
    }

    void commentaireDArchive_data()
    {
        QTest::addColumn<QString>("commentaire");
        // A null string must give an archive whose comment is empty, not one that carries some
        // default text.
        QTest::newRow("aucun") << QString();
        QTest::newRow("donné") << QString("Sauvegarde d'études");
    }

    void commentaireDArchive()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, commentaire);
        remplirDonnees();
        const QString archive = ailleurs("commentee.zip");
        m_dialogues->choisirFichier(archive);
        // Calls the routine directly, so that the comment can be chosen. The name passed is only
        // the one suggested in the dialog; the scripted answer decides where the archive goes.
        QVERIFY(CompresserDossier("commentee.zip", "htdocs/mesdonnees/", commentaire));
        verifierSauvegarde(archive, commentaire);
    }

    void sauvegardeAnnulee()
    {
        remplirDonnees();
        const auto menu = tableauDeBord();
        // An empty path stands for a cancelled dialog. That is a normal end: no box is shown,
        // neither for success nor for failure.
        m_dialogues->choisirFichier(QString());
        cliquer(*menu, "RpnButton_Sauvegarder");
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(m_dialogues->dialogues.size(), 1);
        // The three checks cover the places where an archive might have been left: the folder of
        // the archives, the dialog's initial folder under the suggested name, and the whole
        // application folder.
        QVERIFY(QDir(m_ailleurs->path()).isEmpty());
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/sauvegarde.zip"));
        QCOMPARE(arbre(application()).keys().filter(".zip"), QStringList());

        m_dialogues->choisirFichier(QString());
        // The direct call must tell its caller that nothing was saved: a cancelled dialog returns
        // false, just as a failure does.
        QVERIFY(!CompresserDossier("x.zip", "htdocs/mesdonnees/", "commentaire"));
    }

    // Les boîtes de Qt (choix du fichier de sauvegarde, question de remplacement) parlent français.
    void dialoguesDeQtEnFrancais()
    {
        QVERIFY(interface::installerTraductionQt());
        // Qt looks translations up by context and exact source text, line break included. A source
        // text that differed by one character would come back in English.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                     .arg("sauvegarde.zip"),
                 QString("Le fichier sauvegarde.zip existe déjà\nVoulez-vous l'écraser ?"));

        // Le vrai dialogue d'enregistrement : ses libellés et ses boutons, relevés puis refermé.
        QStringList textes;
        // Fires inside the event loop of the dialog opened below. textes may be captured by
        // reference because that dialog closes, and the call returns, before the variable goes out
        // of scope.
        QTimer::singleShot(0, [&textes] {
            QWidget* dialogue = QApplication::activeModalWidget();
            if (!dialogue)
                return;
            for (const QLabel* libelle : dialogue->findChildren<QLabel*>())
                textes << libelle->text();
            for (const QAbstractButton* bouton : dialogue->findChildren<QAbstractButton*>())
                textes << bouton->text();
            // Closing the dialog amounts to cancelling it, which is why the call below must return
            // an empty path.
            dialogue->close();
        });
        interface::DialoguesQt dialogues;
        noyau::DemandeFichier demande;
        demande.titre = "Sauvegarde";
        demande.dossierInitial = m_ailleurs->path();
        demande.confirmerEcrasement = true;
        QCOMPARE(dialogues.choisirFichierAEnregistrer(demande), QString());
        QVERIFY2(textes.contains("&Nom de fichier :"), qPrintable(textes.join(" | ")));
        QVERIFY2(textes.contains("Voir dans :"), qPrintable(textes.join(" | ")));
        QVERIFY2(textes.contains("&Enregistrer") && textes.contains("Annuler"), qPrintable(textes.join(" | ")));
    }

    // Une sauvegarde sur une archive existante la remplace : rien de ce qui a été supprimé depuis ne revient.
    void sauvegardeRemplaceLArchive()
    {
        remplirDonnees();
        const auto menu = tableauDeBord();
        const QString archive = ailleurs("sauvegarde.zip");
        m_dialogues->choisirFichier(archive);
        cliquer(*menu, "RpnButton_Sauvegarder");
        QVERIFY(nomsControles(archive).contains("etude.txt"));

        // One file disappears, one is added and one stays as it was. An archive updated in place
        // would still contain etude.txt; only one rebuilt from the present data gives the expected
        // list.
        QVERIFY(QFile::remove(donnees() + "etude.txt"));
        ecrireOctets(donnees() + "nouvelle.txt", "nouvelle");
        m_dialogues->choisirFichier(archive);
        cliquer(*menu, "RpnButton_Sauvegarder");

        const QStringList noms = nomsControles(archive);
        QVERIFY(!noms.contains("etude.txt"));
        // The two positive checks count as much as the absence above: nomsControles() returns an
        // empty list for an unreadable archive, and that alone would satisfy "no etude.txt".
        QVERIFY(noms.contains("nouvelle.txt"));
        QVERIFY(noms.contains("sous/gros.bin"));
        // The complete listing, hidden files included, shows that no working file remains beside
        // the archive.
        QCOMPARE(QDir(m_ailleurs->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sauvegarde.zip"});
    }

    // Une sauvegarde qui échoue laisse l'archive existante telle quelle.
    void sauvegardeEchoueeGardeLArchive()
    {
        OUTILS_LINUX_REQUIS();
        const QString archive = ailleurs("ancienne.zip");
        fabriquer(archive, {{"ancien.txt", "ancien"}});
        const QByteArray avant = lireOuAbsent(archive);
        m_dialogues->choisirFichier(archive);
        noyau::IssueArchive issue;
        // The source folder does not exist, so the failure comes before there is anything to
        // compress. The routine returns false and describes the failure in issue.
        QVERIFY(!CompresserDossier("ancienne.zip", "htdocs/absent/", QString(), &issue));
        QCOMPARE(lireOuAbsent(archive), avant);
        // Must be filled in even though the failure concerns the source and not the archive,
        // because the wording of an announcement can depend on it.
        QVERIFY(issue.archiveExistait);
        const noyau::AnnonceArchive annonce = noyau::annonceSauvegarde(issue);
        // The test itself turns the outcome into a box. As textes() must then hold exactly one
        // text, this also proves that CompresserDossier did not show a box of its own.
        m_dialogues->message(annonce.type, noyau::Boutons::Ok, annonce.texte);
        QCOMPARE(m_dialogues->textes(), QStringList{"Le dossier « " + QDir::toNativeSeparators(application() + "htdocs/absent/") +
                                                    " » n'a pas pu être lu : la sauvegarde n'a pas été faite."});
        QCOMPARE(QDir(m_ailleurs->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ancienne.zip"});
    }

    // Un dossier d'application au bout d'un chemin de plus de 260 caractères (clé profonde), ses
    // données et son config.ini ; rend le dossier des données.
    QString applicationProfonde()
    {
        // Five folders of 40 letters and their slashes add 205 characters. With 18 for
        // htdocs/mesdonnees/ and 32 + 33 for the two folders below it, the path passes 260 (288)
        // before the temporary root is even counted.
        QString A = application();
        for (int i = 0; i < 5; ++i)
            A += QString(40, QChar(u'a' + i)) + u'/';
        // Replaces the folder set by init(). From here on, application() and donnees() still give
        // the shallow root, so callers must use the returned path or noyau::dossierApplication().
        noyau::definirDossierApplication(A);
        const QString D = A + "htdocs/mesdonnees/";
        const QString profond = D + "etudes-au-bout-d-un-long-chemin/sous-dossier-encore-plus-profond/";
        ecrireOctets(D + "etude.txt", "première étude\r\n");
        ecrireOctets(profond + "résumé.txt", octets(50 * 1024, 5));
        // Stops the whole run: with shorter paths both tests would pass without having tested long
        // paths at all.
        if (profond.size() <= 260)
            qFatal("chemin trop court pour le test");
        ecrireOctets(A + "config.ini", "[EDIT]\r\nNomDuFichierDeSauvegarde=sauvegarde.zip\r\n"
                                   "CheminDesFichiersASauvegarder=htdocs/mesdonnees/\r\n");
        return D;
    }

    // Les données changées depuis la sauvegarde, puis restaurées depuis `archive` par le tableau de bord ;
    // le dossier d'attente de la restauration, aux chemins aussi longs, est effacé.
    void changerPuisRestaurer(const QString& D, const QString& archive)
    {
        // One file is altered and another removed, so the tree can only match again if the
        // restoration both replaces and recreates files.
        ecrireOctets(D + "etude.txt", "modifiée");
        QVERIFY(QFile::remove(D + "etudes-au-bout-d-un-long-chemin/sous-dossier-encore-plus-profond/résumé.txt"));
        // Built directly and not through tableauDeBord(), which would write its config.ini in the
        // shallow root; applicationProfonde() has already written the right one.
        const auto menu = std::make_unique<TForm_Menu>();
        m_dialogues->repondre(noyau::Reponse::Oui);
        m_dialogues->choisirFichier(archive);
        cliquer(*menu, "RpnButton_Restaurer");
        QVERIFY(!QFileInfo::exists(D + "../.mesdonnees.restauration"));
    }

    // Sauvegarde d'un dossier de données aux chemins de plus de 260 caractères, puis restauration :
    // les mêmes données.
    void sauvegardeCheminsLongs()
    {
        const QString D = applicationProfonde();
        const Arbre sauvegardees = arbre(D);
        // The archive has a long path as well: 205 characters of nested folders plus 54 for this
        // tail, 259 in all before the temporary root is added. Writing and reading it back are
        // thus tested along with the data.
        const QString archive = noyau::dossierApplication() + "sauvegardes-de-l-utilisateur-sur-sa-cle/sauvegarde.zip";
        // The folder must be there beforehand: a save into a folder that does not exist fails, as
        // the last case of boitesDIssue shows.
        QVERIFY(QDir().mkpath(QFileInfo(archive).path()));
        {
            // The inner scope destroys this menu before changerPuisRestaurer() builds another, as
            // if the program had been restarted between the save and the restoration.
            const auto menu = std::make_unique<TForm_Menu>();
            m_dialogues->choisirFichier(archive);
            cliquer(*menu, "RpnButton_Sauvegarder");
        }
        QVERIFY2(QFile::exists(archive), qPrintable(m_dialogues->textes().join(u'\n')));
        changerPuisRestaurer(D, archive);
        QCOMPARE(arbre(D), sauvegardees);
    }

    // Restauration dans un dossier de données aux chemins de plus de 260 caractères, d'une archive
    // faite ailleurs des mêmes données.
    void restaurationCheminsLongs()
    {
        const QString D = applicationProfonde();
        const Arbre sauvegardees = arbre(D);
        const QString source = ailleurs("source/");
        // The copy sits on a short path, so the archive is made without meeting any long one. Only
        // the restoration then has to deal with long paths.
        QVERIFY(copierDossier(D, source));
        noyau::TZipFile zip;
        const QString archive = ailleurs("sauvegarde.zip");
        QVERIFY(compresser(zip, archive, source + "*.*"));
        changerPuisRestaurer(D, archive);
        QCOMPARE(arbre(D), sauvegardees);
    }

    // --- Restauration ----------------------------------------------------------

    void restaurationInfoZip_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("commentaire");
        // The options are those of Info-ZIP: -5 for ordinary deflate, -0 for storing without
        // compression, -9 for the strongest compression, and -fz to force the zip64 structures
        // even on small files.
        QTest::newRow("deflate") << QStringList{"-5"} << QByteArray();
        QTest::newRow("stocke") << QStringList{"-0"} << QByteArray();
        QTest::newRow("commentaire") << QStringList{"-9"} << QByteArray("Sauvegarde faite par zip\n");
        QTest::newRow("zip64") << QStringList{"-fz"} << QByteArray();
    }

    void restaurationInfoZip()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QStringList, options);
        QFETCH(QByteArray, commentaire);
        const QString source = ailleurs("source/");
        ecrireOctets(source + "etude.txt", "étude restaurée\r\n");
        ecrireOctets(source + "sous/gros.bin", octets(200 * 1024, 3));
        ecrireOctets(source + "sous/profond/c.txt", QByteArray(3000, 'z'));
        ecrireOctets(source + "études/résumé.txt", "résumé");
        const QString archive = ailleurs("infozip.zip");
        // Runs in the source folder on ".", so the entry names are relative to it and match the
        // layout of the data folder.
        QCOMPARE(lancer("zip", QStringList{"-r", "-q"} + options + QStringList{archive, "."}, source), 0);
        // zip -z reads the comment from its standard input, which is the last argument of
        // lancer(). It rewrites an archive that already exists, hence the second command.
        if (!commentaire.isEmpty())
            QCOMPARE(lancer("zip", {"-z", "-q", archive}, {}, commentaire), 0);
        // Dans le dossier de données : un fichier que l'archive remplace, un autre qu'elle ne tient pas.
        ecrireOctets(donnees() + "etude.txt", "ancienne version");
        ecrireOctets(donnees() + "garde/perso.txt", "à garder");

        const DialoguesScriptes::Boite issue = restaurer(archive);
        QVERIFY2(issue.type == noyau::TypeBoite::Information, qPrintable(issue.texte));
        QCOMPARE(issue.texte, "Restauration terminée : 4 fichiers restaurés depuis l'archive « " +
                                  QDir::toNativeSeparators(archive) + " ».");

        const DialoguesScriptes::Boite& boite = m_dialogues->boites.first();
        QCOMPARE(boite.type, noyau::TypeBoite::Avertissement);
        QCOMPARE(boite.boutons, noyau::Boutons::OuiNon);
        QCOMPARE(boite.texte, TexteAvertissement);
        QCOMPARE(m_dialogues->dialogues.size(), 1);
        const noyau::DemandeFichier& d = m_dialogues->dialogues.first().demande;
        QVERIFY(!m_dialogues->dialogues.first().enregistrement);
        QCOMPARE(d.titre, QString("Décompression..."));
        QCOMPARE(d.dossierInitial, QDir::currentPath());
        QCOMPARE(d.nomFichier, QString());  // le nom de sauvegarde ne sert pas en mode 1
        QCOMPARE(d.filtre, QString("*.zip"));
        QCOMPARE(d.extensionParDefaut, QString("zip"));
        QCOMPARE(m_dialogues->vuesAuDialogue.first().titre, QString("Décompression..."));

        // The expected result is a merge: the files of the archive replace those of the same name,
        // and whatever the archive does not contain stays where it was. A restoration that first
        // emptied the folder would lose garde/perso.txt.
        Arbre attendu = arbre(source);
        attendu["garde/"] = {};
        attendu["garde/perso.txt"] = "à garder";
        QCOMPARE(arbre(donnees()), attendu);

        const Vue& derniere = m_horloge->vues.last();
        QCOMPARE(derniere.label4, QString("Fichier n° 4 de 4..."));
        QCOMPARE(derniere.barre2, 100);
        const QStringList lignes = {"", "Extraction du fichier : etude.txt", "Extraction du fichier : sous/gros.bin",
                                    "Extraction du fichier : sous/profond/c.txt",
                                    "Extraction du fichier : études/résumé.txt"};
        for (const Vue& v : m_horloge->vues)
            QVERIFY2(lignes.contains(v.label1), qPrintable(v.label1));
        QVERIFY(derniere.label2.startsWith("Temps écoulé : "));
    }

    // Une archive qui voudrait écrire hors du dossier de données est refusée entière.
    void restaurationDangereuse_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("lien");
        QTest::newRow("remonte") << "../sentinelle.txt" << false;
        // The first ".." only cancels "sous"; the second one leaves the data folder. Looking at
        // the start of the name alone would not catch it.
        QTest::newRow("remonte par un sous-dossier") << "sous/../../sentinelle.txt" << false;
        // The backslash must count as a separator even on a system where it is an ordinary
        // character in a file name.
        QTest::newRow("remonte à la Windows") << "..\\sentinelle.txt" << false;
        // A marker, replaced in the test by a real absolute path: the data function runs before
        // init(), when the temporary folder does not exist yet.
        QTest::newRow("absolu") << "<absolu>" << false;
        QTest::newRow("lien symbolique") << "lien" << true;
    }

    void restaurationDangereuse()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, nom);
        QFETCH(bool, lien);
        // Sits directly above the data folder, exactly where "../sentinelle.txt" leads from there.
        const QString sentinelle = application() + "htdocs/sentinelle.txt";
        ecrireOctets(sentinelle, "SENTINELLE");
        ecrireOctets(donnees() + "etude.txt", "ancienne version");
        const Arbre avant = htdocs();
        if (nom == "<absolu>")
            nom = sentinelle;
        const QString archive = ailleurs("mechante.zip");
        // The refused entry comes last, after two harmless ones. A restoration that wrote as it
        // went would already have overwritten etude.txt and created bon.txt, and the comparison of
        // the trees would show it.
        fabriquer(archive, {{"etude.txt", "écrasée"}, {"bon.txt", "bon"}, {nom, lien ? "../sentinelle.txt" : "MECHANT", lien}});

        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        const QString entree = nom == "<absolu>" ? QDir::toNativeSeparators(sentinelle) : QDir::toNativeSeparators(nom);
        QCOMPARE(issue.texte, "Restauration annulée : l'archive contient une entrée refusée (« " + entree +
                                  " » : chemin hors du dossier des données, lien, fichier chiffré ou compression inconnue). "
                                  "Aucun fichier n'a été modifié.");
        QCOMPARE(htdocs(), avant);

        // The same archive again through the direct call, so that the refusal is seen to come from
        // the routine itself and not from the menu; it must return false and touch nothing either.
        m_dialogues->choisirFichier(archive);
        QVERIFY(!DecompresserArchive(QString(), "htdocs/mesdonnees/", 1));
        QCOMPARE(htdocs(), avant);
        QCOMPARE(lireOuAbsent(sentinelle), QByteArray("SENTINELLE"));
    }

    // Archive abîmée ou qui n'en est pas une : échec, et le fichier du même nom reste intact.
    void restaurationArchiveAbimee_data()
    {
        QTest::addColumn<QString>("abime");
        QTest::addColumn<QString>("raison");
        const QString illisible = "l'archive « %1 » n'est pas une archive zip lisible (absente, tronquée ou endommagée)";
        QTest::newRow("tronquée") << "tronquee" << illisible;
        QTest::newRow("données corrompues") << "corrompue" << "l'archive est endommagée (fichier « etude.txt »)";
        QTest::newRow("pas une archive") << "texte" << illisible;
        QTest::newRow("vide") << "vide" << illisible;
    }

    void restaurationArchiveAbimee()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, abime);
        ecrireOctets(donnees() + "etude.txt", "ancienne version");
        const Arbre avant = htdocs();
        const QString archive = ailleurs("abimee.zip");
        const QByteArray contenu = QByteArray("NOUVEAU CONTENU ").repeated(400);
        // Stored without compression in the corrupted case, so that the content can be found in
        // the archive as plain bytes; deflated, indexOf() below would not find it.
        fabriquer(archive, {{"etude.txt", QString::fromLatin1(contenu)}}, abime == "corrompue");
        QByteArray octetsArchive = lireOuAbsent(archive);
        if (abime == "tronquee") {
            octetsArchive.truncate(octetsArchive.size() / 2);
        } else if (abime == "corrompue") {
            const qsizetype milieu = octetsArchive.indexOf(contenu) + contenu.size() / 2;
            // indexOf() returns -1 when the text is not found. The content is 16 × 400 = 6400
            // bytes, so the middle would then be 3199, which is not greater than 3200, and the
            // test stops instead of spoiling some other byte.
            QVERIFY(milieu > contenu.size() / 2);
            // Offset 3200 is a multiple of 16, so it falls on the "N" that begins a repetition;
            // writing "X" there really changes the byte, while the recorded CRC stays that of the
            // old content.
            octetsArchive[milieu] = 'X';
        } else if (abime == "texte") {
            octetsArchive = "Ceci n'est pas une archive zip.\r\n";
        } else {
            octetsArchive.clear();
        }
        ecrireOctets(archive, octetsArchive);

        m_dialogues->choisirFichier(archive);
        QVERIFY(!DecompresserArchive(QString(), "htdocs/mesdonnees/", 1));
        QCOMPARE(htdocs(), avant);  // ni fichier remplacé, ni reste de fichier temporaire

        QFETCH(QString, raison);
        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        // Only the reason for an unreadable archive has a %1 to fill in; arg() returns the other
        // one unchanged.
        QCOMPARE(issue.texte, "Restauration annulée : " + raison.arg(QDir::toNativeSeparators(archive)) +
                                  ". Aucun fichier n'a été modifié.");
        QCOMPARE(htdocs(), avant);
    }

    // Une archive de onze fichiers abîmée d'une façon ou d'une autre : le dossier de données reste
    // octet pour octet ce qu'il était, et la boîte dit pourquoi.
    void restaurationToutOuRien_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("raison");
        // The placeholder is filled in here, row by row. The %1 of the unreadable-archive row
        // stays open, because the path of the archive is known only once the test runs.
        const QString endommagee = "l'archive est endommagée (fichier « %1 »)";
        QTest::newRow("tronquée") << "tronquee"
                                  << "l'archive « %1 » n'est pas une archive zip lisible (absente, tronquée ou endommagée)";
        QTest::newRow("octet de la première entrée") << "octet0" << endommagee.arg("f00.txt");
        QTest::newRow("octet d'une entrée du milieu") << "octet5" << endommagee.arg("f05.txt");
        QTest::newRow("octet de la dernière entrée") << "octet10" << endommagee.arg(QDir::toNativeSeparators("sous/f10.txt"));
        QTest::newRow("CRC faux") << "crc5" << endommagee.arg("f05.txt");
        QTest::newRow("taille annoncée plus petite") << "taille5" << endommagee.arg("f05.txt");
        // The script appends a copy of central entry 5, with its first letter changed to "z", that
        // points to the same data. Each entry read alone would be valid; only comparing their
        // positions reveals the overlap, and the message names the added one, z05.txt.
        QTest::newRow("entrées qui se chevauchent")
            << "chevauchement5"
            << "l'archive est endommagée ou malveillante : ses entrées se chevauchent ou sortent de l'archive "
               "(fichier « z05.txt »)";
    }

    void restaurationToutOuRien()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, cas);
        QFETCH(QString, raison);
        const QString source = ailleurs("source/");
        // The sizes run from 4000 to 7000 bytes in steps of 300, so no two files are alike. The
        // number is padded to two digits: 3 gives f03.txt, and only the eleventh file goes into a
        // subfolder.
        for (int i = 0; i < 11; ++i)
            ecrireOctets(source + QString(i == 10 ? "sous/f%1.txt" : "f%1.txt").arg(i, 2, 10, QChar('0')),
                         octets(4000 + 300 * i, 50 + i));
        const QString archive = ailleurs("onze.zip");
        QStringList ordre;  // l'ordre des entrées de l'archive : f00.txt en premier, sous/f10.txt en dernier
        for (int i = 0; i < 11; ++i)
            ordre << QString(i == 10 ? "sous/f%1.txt" : "f%1.txt").arg(i, 2, 10, QChar('0'));
        // The names are listed explicitly, so the archive keeps this order and "octet5" really
        // strikes f05.txt. A recursive call would follow the order of the folder instead.
        QCOMPARE(lancer("zip", QStringList{"-q", "-X", archive} + ordre, source), 0);
        // Dans les données : des anciennes versions de fichiers de l'archive, et d'autres fichiers.
        for (int i = 0; i < 11; i += 2)
            ecrireOctets(donnees() + QString(i == 10 ? "sous/f%1.txt" : "f%1.txt").arg(i, 2, 10, QChar('0')),
                         "ancienne version " + QByteArray::number(i));
        // A file unknown to the archive: it would show a rollback that deletes more than it had
        // put in place.
        ecrireOctets(donnees() + "perso.txt", "à garder");
        const Arbre avant = htdocs();
        // The damage comes after the archive is complete. The script must succeed, otherwise an
        // intact archive would be restored and the test would fail for the wrong reason.
        QCOMPARE(lancer("python3", {"-c", scriptAbimer, archive, cas}), 0);

        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        QCOMPARE(issue.texte, "Restauration annulée : " + raison.arg(QDir::toNativeSeparators(archive)) +
                                  ". Aucun fichier n'a été modifié.");
        QCOMPARE(htdocs(), avant);
    }

    // Archives que Info-ZIP refuse aussi, refusées avant toute écriture, la raison dans la boîte ; le
    // dossier htdocs reste octet pour octet ce qu'il était (aucun dossier laissé par l'entrée refusée).
    void restaurationArchiveIncoherente_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("raison");
        // Both entries point to the same bytes. The message names "b", the one whose central
        // record was added as a copy of "a".
        QTest::newRow("mêmes données pour deux entrées")
            << "chevauchement"
            << "l'archive est endommagée ou malveillante : ses entrées se chevauchent ou sortent de l'archive (fichier « b »)";
        QTest::newRow("archive cachée dans le commentaire")
            << "cachee" << "l'archive est incohérente : une seconde archive est cachée dans son commentaire";
        // The local header is 30 bytes long, so byte 30 is the first letter of the name. The
        // script changes it to "f": vrai.txt in the central directory, frai.txt in front of the
        // data.
        QTest::newRow("nom de l'en-tête local différent")
            << "nom-local" << "l'archive est incohérente : l'en-tête local de l'entrée « vrai.txt » porte un autre nom, « frai.txt »";
        // The script writes a zero over the underscore of avant_apres.txt in both headers, so the
        // two names agree and only the zero is at fault. The box must show it as a visible \0; a
        // name cut at the zero would read "avant".
        QTest::newRow("octet nul dans le nom") << "octet-nul" << "le nom de l'entrée « avant\\0apres.txt » contient un octet nul";
        // The box quotes only the first 60 characters followed by an ellipsis, so that a name of
        // 5000 cannot swell it.
        QTest::newRow("nom de 5 000 caractères")
            << "long" << "le nom « " + QString(60, 'n') + "… » d'une entrée de l'archive est trop long (5000 octets, 255 au plus)";
        // Each folder name of 200 characters respects the limit of 255, so a check name by name
        // lets it through. The whole path, 25 × 201 + 5 = 5030 characters, is what must be
        // refused.
        QTest::newRow("25 dossiers de 200 caractères")
            << "profond" << "le chemin de l'entrée « " + QString(60, 'a') + "… » de l'archive est trop long pour le dossier des données";
    }

    void restaurationArchiveIncoherente()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, cas);
        QFETCH(QString, raison);
        remplirDonnees();
        const Arbre avant = htdocs();
        const QString archive = ailleurs(cas + ".zip");
        QCOMPARE(lancer("python3", {"-c", scriptIncoherente, archive, cas}), 0);
        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        // Start and end are checked separately because the program may add a detail between the
        // reason and the final sentence.
        QVERIFY2(issue.texte.startsWith("Restauration annulée : " + raison), qPrintable(issue.texte));
        QVERIFY2(issue.texte.endsWith(". Aucun fichier n'a été modifié."), qPrintable(issue.texte));
        QCOMPARE(htdocs(), avant);
    }

    // Un fichier « Photos » dans les données, un dossier « photos/ » dans l'archive : le fichier reste,
    // rien n'est écrit, la boîte dit pourquoi.
    void restaurationFichierALaPlaceDUnDossier()
    {
        OUTILS_LINUX_REQUIS();
        // Differs from the folder of the archive by its capital letter. The refusal is expected
        // even on a file system where "Photos" and "photos" could exist side by side.
        ecrireOctets(donnees() + "Photos", "un fichier, pas un dossier");
        ecrireOctets(donnees() + "etude.txt", "ancienne");
        const Arbre avant = htdocs();
        const QString archive = ailleurs("photos.zip");
        // etude.txt comes before the conflict in the archive; it must nevertheless keep its old
        // content, so the conflict has to be found before anything is put in place.
        fabriquer(archive, {{"etude.txt", "nouvelle"}, {"photos/vacances.jpg", "image"}});
        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        QCOMPARE(issue.texte, QString("Restauration annulée : le dossier « photos » de l'archive ne peut être restauré : un "
                                      "fichier « Photos » est à sa place. Aucun fichier n'a été modifié."));
        QCOMPARE(htdocs(), avant);
    }

    // Noms qui ne diffèrent que par la casse, sur un système de fichiers qui les distingue : notre
    // sauvegarde et l'archive d'un autre programme les rendent tous, et la boîte compte les fichiers
    // écrits (une entrée répétée n'en fait qu'un). Un nom présent dans les données sous une autre casse,
    // seul de son espèce, est remplacé sous son nom.
    void restaurationJumeauxDeCasse()
    {
#ifdef Q_OS_WIN
        QSKIP("le dossier source ne peut tenir deux noms qui ne diffèrent que par la casse");
#endif
        OUTILS_LINUX_REQUIS();
        const QString source = ailleurs("source/");
        // Five files; the keys ending in a slash are folders and hold nothing. The loop below
        // skips them, since writing the files brings the folders into being.
        const Arbre jumeaux{{"Note.txt", "majuscule"}, {"note.txt", "minuscule"}, {"Dossier/", {}}, {"Dossier/a.txt", "A"},
                            {"dossier/", {}}, {"dossier/a.txt", "a"}, {"Etude.TXT", "nouvelle étude"}};
        for (auto it = jumeaux.begin(); it != jumeaux.end(); ++it)
            if (!it.key().endsWith('/'))
                ecrireOctets(source + it.key(), it.value());
        const QString notre = ailleurs("notre.zip");
        noyau::TZipFile zip;
        QVERIFY(compresser(zip, notre, source + "*.*"));
        const QString autre = ailleurs("autre.zip");
        // Six entries for five files: Etude.TXT appears twice and the second version must win,
        // while the box counts it once.
        fabriquer(autre, {{"Note.txt", "majuscule"}, {"note.txt", "minuscule"}, {"Dossier/a.txt", "A"},
                          {"dossier/a.txt", "a"}, {"Etude.TXT", "première version"}, {"Etude.TXT", "nouvelle étude"}});
        for (const QString& archive : {notre, autre}) {
            // The data start afresh for each archive; otherwise the files put back by the first
            // would hide a failure of the second.
            QDir(donnees()).removeRecursively();
            ecrireOctets(donnees() + "etude.txt", "ancienne étude");
            const DialoguesScriptes::Boite issue = restaurer(archive);
            QCOMPARE(issue.texte, "Restauration terminée : 5 fichiers restaurés depuis l'archive « " + archive + " ».");
            Arbre attendu = jumeaux;
            // The file in place is called etude.txt and the archive has a single name matching it
            // apart from case, so the content is replaced and the existing name kept. Note.txt and
            // note.txt, both in the archive, must on the contrary remain two files.
            attendu.remove("Etude.TXT");
            attendu["etude.txt"] = "nouvelle étude";
            QCOMPARE(arbre(donnees()), attendu);
        }
    }

    // Un fichier en place qui ne peut être remplacé (ici un dossier à son nom, en fin d'archive) : ce
    // qui a déjà été mis en place est défait, les données restent celles d'avant, la boîte le nomme.
    void restaurationRemplacementRefuse()
    {
        OUTILS_LINUX_REQUIS();
        const QString source = ailleurs("source/");
        for (int i = 0; i < 6; ++i)
            ecrireOctets(source + QString("f%1.txt").arg(i), "nouveau " + QByteArray::number(i));
        const QString archive = ailleurs("six.zip");
        // With -D the archive has no folder entries, only the six files.
        QCOMPARE(lancer("zip", {"-q", "-r", "-D", archive, "."}, source), 0);
        for (int i = 0; i < 5; ++i)
            ecrireOctets(donnees() + QString("f%1.txt").arg(i), "ancien " + QByteArray::number(i));
        // Writing a file inside it makes f5.txt a folder, and one that is not empty, so a file
        // cannot be renamed over it. The five others have an old version, whose return shows that
        // the rollback worked.
        ecrireOctets(donnees() + "f5.txt/dedans.txt", "un dossier à la place du fichier");
        const Arbre avant = htdocs();

        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        QCOMPARE(issue.texte, QString("Restauration annulée : le fichier « f5.txt » n'a pas pu être remplacé (il est "
                                      "peut-être ouvert dans un autre programme). Aucun fichier n'a été modifié."));
        QCOMPARE(htdocs(), avant);
    }

    // Un remplacement refusé (un dossier au nom du dernier fichier), puis un retour en arrière qui ne
    // peut retirer un fichier déjà mis en place (son dossier n'accepte plus que des ajouts : chattr +a) :
    // la boîte dit que les données sont mêlées au lieu de « Aucun fichier n'a été modifié », une
    // nouvelle restauration est refusée sans rien toucher, et le démarrage suivant, le dossier libéré,
    // remet les données d'avant.
    void restaurationDefaiteEnPartie()
    {
#ifdef Q_OS_WIN
        QSKIP("attribut « ajout seulement » de Linux");
#else
        m_dialogues.reset();
        auto dialogues = std::make_unique<DialoguesAvecVraiesBoites>();
        // The reference remains valid after the move below, which transfers ownership without
        // moving the object; it gives access to nomCapture and icones, which the base type does
        // not have.
        DialoguesAvecVraiesBoites& d = *dialogues;
        m_dialogues = std::move(dialogues);
        const QString source = ailleurs("source/");
        // The new file comes first in the archive and f5.txt last, so the file is already in place
        // when the replacement fails and the rollback has to remove it.
        QStringList ordre{"ajouts/nouveau.txt"};
        ecrireOctets(source + ordre.first(), "nouveau fichier");
        for (int i = 0; i < 6; ++i) {
            ordre << QString("f%1.txt").arg(i);
            ecrireOctets(source + ordre.last(), "nouveau " + QByteArray::number(i));
        }
        const QString archive = ailleurs("sept.zip");
        QCOMPARE(lancer("zip", QStringList{"-q", "-D", archive} + ordre, source), 0);
        for (int i = 0; i < 5; ++i)
            ecrireOctets(donnees() + QString("f%1.txt").arg(i), "ancien " + QByteArray::number(i));
        ecrireOctets(donnees() + "f5.txt/dedans.txt", "un dossier à la place du fichier");
        ecrireOctets(donnees() + "ajouts/perso.txt", "à garder");
        // Takes the data folder only, not htdocs(): the waiting folder of the restoration stays
        // beside it as long as the rollback is unfinished, and would disturb the comparison.
        const Arbre avant = arbre(donnees());
        if (lancer("chattr", {"+a", donnees() + "ajouts"}) != 0)
            QSKIP("attribut « ajout seulement » impossible ici (root sur ext4 requis)");
        // Lifts the attribute if a check ends the test early; otherwise cleanup() could not delete
        // the temporary folder. It is dismissed further down, when the test removes the attribute
        // itself and checks the result.
        auto liberer = qScopeGuard([&] { lancer("chattr", {"-a", donnees() + "ajouts"}); });

        d.nomCapture = "restauration-inachevee";
        const DialoguesScriptes::Boite issue = restaurer(archive);
        QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
        QCOMPARE(issue.texte,
                 QString("Restauration inachevée : le fichier « f5.txt » n'a pas pu être remplacé (il est peut-être ouvert "
                         "dans un autre programme), puis des fichiers déjà remplacés n'ont pas pu être remis. Vos données "
                         "mêlent pour l'instant anciens et nouveaux fichiers. Fermez les programmes qui pourraient les "
                         "utiliser, puis redémarrez le tableau de bord : il remettra les données d'avant la restauration "
                         "et vous dira s'il y est parvenu."));
        // Just one difference remains: the new file that could not be taken out of the locked
        // folder. The files f0.txt to f4.txt must have their old content back, so the rollback
        // goes on past the failure.
        Arbre melees = avant;
        melees["ajouts/nouveau.txt"] = "nouveau fichier";
        QCOMPARE(arbre(donnees()), melees);

        // Tant que le retour en arrière reste inachevé, une autre restauration ne touche à rien.
        d.nomCapture = "restauration-precedente-inachevee";
        // The same archive is used again, so the refusal can only come from what the first
        // restoration left behind.
        QCOMPARE(restaurer(archive).texte,
                 QString("Restauration impossible : une restauration précédente est restée inachevée et vos données mêlent "
                         "encore anciens et nouveaux fichiers. Aucun fichier n'a été modifié. Fermez les programmes qui "
                         "pourraient les utiliser, puis redémarrez le tableau de bord : il remettra les données d'avant la "
                         "restauration et vous dira s'il y est parvenu."));
        QCOMPARE(arbre(donnees()), melees);

        liberer.dismiss();
        QCOMPARE(lancer("chattr", {"-a", donnees() + "ajouts"}), 0);
        d.boites.clear();
        d.nomCapture = "reprise-annulee";
        // Plays the part of the next start of the program: it finds the unfinished restoration,
        // completes the rollback now that the folder is free, and returns the text to show.
        const noyau::AnnonceArchive reprise = noyau::reprendreRestauration(donnees());
        d.message(reprise.type, noyau::Boutons::Ok, reprise.texte);
        QCOMPARE(d.textes(), QStringList{"Une restauration de l'archive « " + archive +
                                         " » a été interrompue avant d'être complète. Elle a été annulée : les données "
                                         "sont restées celles d'avant la restauration."});
        // Three real boxes: two failures, then the announcement of the successful rollback, which
        // is information and not an error.
        QCOMPARE(d.icones, (QList<QMessageBox::Icon>{QMessageBox::Critical, QMessageBox::Critical, QMessageBox::Information}));
        QCOMPARE(arbre(donnees()), avant);
        QVERIFY(!QFileInfo::exists(application() + "htdocs/.mesdonnees.restauration"));
#endif
    }

    void restaurationFichierOuvert_data()
    {
        QTest::addColumn<int>("liberation");  // essai après lequel le fichier est lâché ; 0 : jamais
        QTest::newRow("lâché après le 3e essai") << 3;
        QTest::newRow("jamais lâché") << 0;
    }

    // Sous Windows, un fichier tenu ouvert par un autre programme (sans partage de suppression) ne
    // peut être déplacé : la mise en place le réessaie (sans attendre pour de vrai ici). Lâché à temps,
    // la restauration se fait ; tenu plus longtemps, elle est défaite et la boîte le nomme.
    void restaurationFichierOuvert()
    {
#ifndef Q_OS_WIN
        QSKIP("sous POSIX, un fichier ouvert se renomme");
#else
        QFETCH(int, liberation);
        const QString source = ailleurs("source/");
        for (int i = 0; i < 4; ++i)
            ecrireOctets(source + QString("sous/f%1.txt").arg(i), "nouveau " + QByteArray::number(i));
        const QString archive = ailleurs("quatre.zip");
        noyau::TZipFile zip;
        QVERIFY(compresser(zip, archive, source + "*.*"));
        for (int i = 0; i < 4; ++i)
            ecrireOctets(donnees() + QString("sous/f%1.txt").arg(i), "ancien " + QByteArray::number(i));
        const Arbre avant = htdocs();
        // Sharing allows reading only: other programs may read the file, but cannot rename or
        // delete it while this handle is open. f2.txt lies in the middle of the four, so files can
        // already be in place when the refusal comes.
        HANDLE ouvert = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(donnees() + "sous/f2.txt").utf16()),
                                      GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(ouvert != INVALID_HANDLE_VALUE);
        // May be called several times: by the hook, after the restoration and by the guard.
        // Marking the handle invalid prevents it from being closed twice.
        const auto lacher = [&] {
            if (ouvert != INVALID_HANDLE_VALUE)
                ::CloseHandle(ouvert);
            ouvert = INVALID_HANDLE_VALUE;
        };
        QList<int> essais;
        // Takes the place of the real wait between two tries: it records the number of the try and
        // releases the file when the requested one is reached. The value 0 matches no try, so the
        // file then stays held.
        plateforme::installerAttenteEssais([&](int essai, std::chrono::milliseconds) {
            essais << essai;
            if (essai == liberation)
                lacher();
        });
        // The hook refers to local variables, so it must be removed before they disappear, even
        // when a check ends the test early.
        const auto fin = qScopeGuard([&] {
            plateforme::installerAttenteEssais(nullptr);
            lacher();
        });
        const DialoguesScriptes::Boite issue = restaurer(archive);
        // Released before the comparisons, which have to read the file, and before cleanup(),
        // which has to delete it.
        lacher();
        // The hook runs between tries, so a file released at the third wait gives three calls,
        // while a file never released gives one call fewer than the number of tries.
        QCOMPARE(essais.size(), liberation > 0 ? liberation : plateforme::NombreEssais - 1);
        if (liberation > 0) {
            QCOMPARE(issue.type, noyau::TypeBoite::Information);
            QCOMPARE(lireOctets(donnees() + "sous/f2.txt"), QByteArray("nouveau 2"));
            QCOMPARE(arbre(donnees()), arbre(source));
        } else {
            QCOMPARE(issue.type, noyau::TypeBoite::Erreur);
            QCOMPARE(issue.texte, QString("Restauration annulée : le fichier « sous\\f2.txt » n'a pas pu être remplacé (il est "
                                          "peut-être ouvert dans un autre programme). Aucun fichier n'a été modifié."));
            QCOMPARE(htdocs(), avant);
        }
#endif
    }

    // Volume plein pendant la sauvegarde (un petit tmpfs, monté pour le test) : l'archive précédente
    // reste telle quelle, aucun fichier temporaire ne reste, la boîte le dit.
    void sauvegardeDisquePlein()
    {
#ifdef Q_OS_WIN
        QSKIP("volume monté pour le test : Linux seulement");
#else
        const QString volume = ailleurs("volume");
        QVERIFY(QDir().mkpath(volume));
        if (lancer("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", volume}) != 0)
            QSKIP("montage d'un tmpfs impossible (il faut être root)");
        // Unmounts the volume on every way out; while it is mounted, the temporary folder that
        // contains it cannot be removed.
        const auto demonter = qScopeGuard([&] { lancer("umount", {volume}); });
        const QString archive = volume + "/sauvegarde.zip";
        ecrireOctets(archive, "ARCHIVE PRÉCÉDENTE");
        // 600 KiB of data for a volume of 256 KiB: the content must compress badly enough for the
        // archive not to fit, otherwise the save would succeed.
        ecrireOctets(donnees() + "gros.bin", octets(600 * 1024, 9));
        const auto menu = tableauDeBord();
        m_dialogues->choisirFichier(archive);
        cliquer(*menu, "RpnButton_Sauvegarder");
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Sauvegarde impossible : disque plein. L'archive précédente est intacte."});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Erreur);
        // The old content is a plain text and not an archive: the program must leave it alone
        // without having to understand it.
        QCOMPARE(lireOuAbsent(archive), QByteArray("ARCHIVE PRÉCÉDENTE"));
        QCOMPARE(QDir(volume).entryList(QDir::Files | QDir::Hidden), QStringList{"sauvegarde.zip"});
#endif
    }

    // Un support qui altère un bit de ce qu'il reçoit : la relecture le voit, l'archive précédente
    // reste, la boîte le dit.
    void sauvegardeRelueFausse()
    {
        remplirDonnees();
        const QString archive = ailleurs("sauvegarde.zip");
        ecrireOctets(archive, "ARCHIVE PRÉCÉDENTE");
        const auto menu = tableauDeBord();
        m_dialogues->choisirFichier(archive);
        QString relue;
        m_horloge->aChaquePompage = [&] {
            // The window does not exist before the click, so the hook is attached from the first
            // pump that finds it. Testing AvantRelecture for emptiness attaches it once only.
            if (TFormDecompression* f = fenetreOuverte(); f && !f->ZipFile1.AvantRelecture)
                f->ZipFile1.AvantRelecture = [&relue](const QString& temporaire) {
                    relue = temporaire;
                    QFile fichier(temporaire);
                    QVERIFY(fichier.open(QIODevice::ReadWrite));
                    // getChar() moves the position forward by one, hence the second seek before
                    // writing. The exclusive OR with 0x08 flips exactly one bit, so the size of
                    // the file does not change and only its content can give the fault away.
                    QVERIFY(fichier.seek(fichier.size() / 2));
                    char c = 0;
                    QVERIFY(fichier.getChar(&c));
                    QVERIFY(fichier.seek(fichier.size() / 2));
                    QVERIFY(fichier.putChar(char(c ^ 0x08)));
                };
        };
        cliquer(*menu, "RpnButton_Sauvegarder");
        // The function refers to local variables of this test, so it is removed before they
        // disappear.
        m_horloge->aChaquePompage = nullptr;
        // The archive is written and read back under a temporary name beside the final one, which
        // explains how the previous archive can survive a failed check.
        QCOMPARE(relue, archive + ".ondrel-sauvegarde");
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Sauvegarde impossible : relue après l'écriture, l'archive ne correspond pas aux données "
                             "(support défectueux ?). L'archive précédente est intacte."});
        QCOMPARE(lireOuAbsent(archive), QByteArray("ARCHIVE PRÉCÉDENTE"));
        QCOMPARE(QDir(m_ailleurs->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sauvegarde.zip"});
    }

    // Un fichier qui ne peut plus être lu quand vient son tour (ici supprimé pendant la compression
    // du premier, comme root lit tout) : la boîte le nomme, rien n'est écrit.
    void sauvegardeFichierIllisible()
    {
        const QStringList noms{"a.txt", "b.txt", "c.txt"};
        for (const QString& nom : noms)
            ecrireOctets(donnees() + nom, octets(1000, 3));
        const auto menu = tableauDeBord();
        const QString archive = ailleurs("sauvegarde.zip");
        m_dialogues->choisirFichier(archive);
        QString illisible;
        // Makes sure the callback is wrapped once. Without it each pump would add another layer
        // around the previous one.
        bool relie = false;
        m_horloge->aChaquePompage = [&] {
            TFormDecompression* f = fenetreOuverte();
            if (!f || relie)
                return;
            relie = true;
            // Au premier fichier compressé, un autre disparaît.
            const auto original = f->ZipFile1.OnMinorCallback;
            // original is captured by value because the wrapper outlives the pump that installs
            // it. It is called first, so the window behaves as usual before the file disappears.
            f->ZipFile1.OnMinorCallback = [&, original](const QString& texte, int pourcentage, bool& annuler) {
                original(texte, pourcentage, annuler);
                if (!illisible.isEmpty())
                    return;
                // At the first event only one file has had its turn. If that is a.txt, c.txt is
                // deleted, otherwise a.txt: in either case a file that was already listed but has
                // not been read yet.
                illisible = donnees() + (texte == noms.first() ? noms.last() : noms.first());
                QVERIFY(QFile::remove(illisible));
            };
        };
        cliquer(*menu, "RpnButton_Sauvegarder");
        m_horloge->aChaquePompage = nullptr;
        QCOMPARE(m_dialogues->textes(), QStringList{"Le fichier « " + QDir::toNativeSeparators(illisible) +
                                                    " » n'a pas pu être lu : la sauvegarde n'a pas été faite."});
        QVERIFY(QDir(m_ailleurs->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Réussites et échecs dans les boîtes ordinaires du programme : information ou erreur.
    void boitesDIssue()
    {
        OUTILS_LINUX_REQUIS();
        m_dialogues.reset();
        auto dialogues = std::make_unique<DialoguesAvecVraiesBoites>();
        DialoguesAvecVraiesBoites& d = *dialogues;
        m_dialogues = std::move(dialogues);
        remplirDonnees();
        const auto menu = tableauDeBord();
        // Shown for real, unlike in the other tests, so that the captures of the whole screen have
        // the menu behind the box.
        menu->show();
        // Les deux boutons, sous l'onglet « Autres options » des options avancées.
        cliquer(*menu, "Button_OptionsAvancees");
        auto* onglets = menu->findChild<QTabWidget*>("PageControl");
        QVERIFY(onglets);
        onglets->setCurrentWidget(menu->findChild<QWidget*>("Tab_Divers"));
        const QString archive = ailleurs("sauvegarde.zip");

        d.nomCapture = "sauvegarde-reussie";
        d.choisirFichier(archive);
        cliquer(*menu, "RpnButton_Sauvegarder");

        d.nomCapture = "restauration-reussie";
        d.repondre(noyau::Reponse::Oui);
        d.choisirFichier(archive);
        cliquer(*menu, "RpnButton_Restaurer");

        const QString abimee = ailleurs("abimee.zip");
        QVERIFY(QFile::copy(archive, abimee));
        // The entry is named rather than numbered, because the test does not fix the order in
        // which the program stores its files. The script inverts one bit in the middle of its
        // compressed data.
        QCOMPARE(lancer("python3", {"-c", scriptAbimer, abimee, "octet:sous/gros.bin"}), 0);
        d.nomCapture = "restauration-annulee";
        d.repondre(noyau::Reponse::Oui);
        d.choisirFichier(abimee);
        cliquer(*menu, "RpnButton_Restaurer");

        d.nomCapture = "sauvegarde-impossible";
        // The parent folder does not exist, so the archive cannot be created. With no earlier
        // archive in that place, the box must end with "Aucune archive n'a été écrite" and not
        // speak of a previous one.
        d.choisirFichier(ailleurs("absent/sauvegarde.zip"));
        cliquer(*menu, "RpnButton_Sauvegarder");

        // Four boxes for four operations: the two yes/no warnings were answered by the script and
        // leave no icon here.
        QCOMPARE(d.icones, (QList<QMessageBox::Icon>{QMessageBox::Information, QMessageBox::Information,
                                                      QMessageBox::Critical, QMessageBox::Critical}));
        QCOMPARE(d.textesMontres.size(), 4);
        QVERIFY(d.textesMontres[0].startsWith("Sauvegarde terminée : 4 fichiers"));
        QVERIFY(d.textesMontres[1].startsWith("Restauration terminée : 4 fichiers restaurés"));
        QCOMPARE(d.textesMontres[2], "Restauration annulée : l'archive est endommagée (fichier « " +
                                         QDir::toNativeSeparators("sous/gros.bin") + " »). Aucun fichier n'a été modifié.");
        QCOMPARE(d.textesMontres[3], "Sauvegarde impossible : l'archive « " +
                                         QDir::toNativeSeparators(ailleurs("absent/sauvegarde.zip")) +
                                         " » n'a pas pu être écrite. Aucune archive n'a été écrite.");
    }

    void restaurationRefusee()
    {
        ecrireOctets(donnees() + "etude.txt", "ancienne version");
        const Arbre avant = htdocs();
        const auto menu = tableauDeBord();
        m_dialogues->repondre(noyau::Reponse::Non);
        cliquer(*menu, "RpnButton_Restaurer");
        QCOMPARE(m_dialogues->textes(), QStringList{TexteAvertissement});
        QVERIFY(m_dialogues->dialogues.isEmpty());
        // Refusing the warning stops everything before the window is created, whereas
        // restaurationAnnulee, which gets as far as the file dialog, shows it once.
        QCOMPARE(m_compteur.montrees, 0);
        QVERIFY(m_horloge->vues.isEmpty());
        QCOMPARE(htdocs(), avant);
    }

    void restaurationAnnulee()
    {
        ecrireOctets(donnees() + "etude.txt", "ancienne version");
        const Arbre avant = htdocs();
        m_dialogues->choisirFichier(QString());
        // In mode 1 the archive comes from the dialog alone: the path passed here is neither
        // opened nor suggested, as the empty nomFichier below confirms. With the dialog cancelled,
        // the routine returns false.
        QVERIFY(!DecompresserArchive(ailleurs("ignoree.zip"), "htdocs/mesdonnees/", 1));
        QCOMPARE(m_dialogues->dialogues.first().demande.nomFichier, QString());
        QCOMPARE(m_compteur.montrees, 1);
        QCOMPARE(htdocs(), avant);
    }

    // Hors du mode 1 (installation des mises à jour) : chemins complets, aucun dialogue.
    void extractionCheminsComplets()
    {
        OUTILS_LINUX_REQUIS();
        const QString archive = ailleurs("maj.zip");
        fabriquer(archive, {{"conf/httpd.conf", "Listen 8082\n"}, {"lisezmoi.txt", "texte"}});
        const QString destination = ailleurs("installation/");
        // In mode 0 both paths are used as given and the destination folder is created if needed.
        // The absence of any file dialog matters to a caller that installs without asking the
        // user.
        QVERIFY(DecompresserArchive(archive, destination, 0));
        QVERIFY(m_dialogues->dialogues.isEmpty());
        QCOMPARE(arbre(destination), (Arbre{{"conf/", {}}, {"conf/httpd.conf", "Listen 8082\n"}, {"lisezmoi.txt", "texte"}}));
        QCOMPARE(m_compteur.montrees, 1);
        QCOMPARE(m_horloge->vues.first().titre, QString("Décompression..."));
        // An archive that does not exist is reported by the return value alone, since no answer is
        // scripted in this test.
        QVERIFY(!DecompresserArchive(ailleurs("absente.zip"), destination, 0));
    }

    // Pendant qu'une commande pompe l'interface, une seconde commande d'archive ne démarre pas.
    void commandeImbriquee()
    {
        OUTILS_LINUX_REQUIS();
        remplirDonnees();
        const QString archive = ailleurs("sauvegarde.zip");
        const QString autre = ailleurs("autre.zip");
        fabriquer(autre, {{"autre.txt", "autre"}});
        m_dialogues->choisirFichier(archive);
        QList<bool> resultats;
        m_horloge->aChaquePompage = [&] {
            // Pendant la commande elle-même (sablier affiché), pas avant le dialogue.
            if (resultats.isEmpty() && QApplication::overrideCursor()) {
                // Both attempts are made in one go: once resultats is filled, the condition above
                // keeps later pumps from trying again.
                resultats << CompresserDossier("x.zip", "htdocs/mesdonnees/", QString())
                          << DecompresserArchive(autre, ailleurs("autre/"), 0);
            }
        };
        QVERIFY(CompresserDossier("sauvegarde.zip", "htdocs/mesdonnees/", QString()));
        m_horloge->aChaquePompage = nullptr;
        QCOMPARE(resultats, (QList<bool>{false, false}));
        QVERIFY(!QFileInfo::exists(ailleurs("autre/")));
        // A single dialog and a single window: the inner commands must be refused before they ask
        // for a file or create anything, not merely fail along the way.
        QCOMPARE(m_dialogues->dialogues.size(), 1);
        QCOMPARE(m_compteur.montrees, 1);
        // The outer command must not have suffered from the two attempts: its archive still passes
        // the test of unzip.
        QCOMPARE(lancer("unzip", {"-tq", archive}), 0);
    }
};

QTEST_MAIN(TestArchives)
#include "TestArchives.moc"
