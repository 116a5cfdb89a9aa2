// Recherche et téléchargement des mises à jour par le composant (TMajOnLine) et sa fenêtre, contre
// un vrai serveur HTTP sur 127.0.0.1 : listes lues, refus, messages de fin, historique, pannes.
#include "ControleTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "MajOnLineTest.h"
#include "ServeurHttpTest.h"

#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Log.h"
#include "interface/TGProgress.h"
#include "noyau/maj/AnnulationTelechargement.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using noyau::Reponse;
using noyau::TypeBoite;

namespace {

// Contenu reconnaissable d'un fichier de mise à jour.
QByteArray contenu(int taille, char graine)
{
    // The array gets its final size at once, so the loop only replaces bytes and a size of 0 gives
    // an empty content.
    QByteArray octets(taille, '\0');
    // The content is a cycle of 23 values starting at the seed: 'a' runs from 'a' to 'w', then
    // starts again. Two files of equal size but different seeds differ at each position, so a
    // swapped file is noticed. The largest seed used, 'i' (105), reaches 127 and still fits in a
    // signed char.
    for (int i = 0; i < taille; ++i)
        octets[i] = char(graine + i % 23);
    return octets;
}

// toHex() gives lower-case digits; the test of a matching digest turns them to upper case on
// purpose.
QByteArray sha256(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex(); }

// These texts are compared in full, spaces and punctuation included, so a change of wording in the
// component has to be made here as well.
const QString MessageAucune = QStringLiteral("Aucune mise à jour disponible.");
const QString MessageErreurRecherche = QStringLiteral("Une erreur s'est produite pendant la tentative de recherche des mises à jour!");
const QString MessageErreurTelechargement =
    QStringLiteral("Une erreur s'est produite pendant la tentative de téléchargement des mises à jour!");
// Expected before the save dialog, whether the user then picks a file or cancels.
const QString MessageComplete = QStringLiteral(
    "Vous avez sélectionné le téléchargement de l'installation complète du logiciel. Dans l'écran suivant, sélectionnez le dossier "
    "dans lequel enregistrer le fichier contenant cette mise à jour.");
// Expected only when the full installation has been saved; it comes between the message above and
// the final one.
const QString MessageCompleteRecue = QStringLiteral(
    "Le fichier a été téléchargé correctement. Pour commencer l'installation de la nouvelle version, fermer le logiciel en cours et "
    "exécuter le fichier se trouvant dans le dossier selectionné lors de l'écran précédent.");

}  // namespace

// Each test follows the same path: publier() sets what the server announces,
// RechercherMisesAJour() fills the entries and the visible list, then TelechargerMisesAJour()
// fetches what is chosen. The outcome is read from four places that must agree: the message boxes,
// the list statuses, the history and the download folder. Server overrides are made after
// publier(), and the boxes or requests already recorded are cleared when a test wants to see only
// its last step.
class TestRechercheEtTelechargement : public QObject, private EnvironnementMajOnLine {
    Q_OBJECT

private:
    // Chemin complet noté dans l'historique : jointure à la manière de Windows.
    QString localisation(const QString& nom) const { return A() + QStringLiteral("Download\\") + nom; }

    // Reads column 3, the status, in row order. An empty string means that the row was not touched
    // by the download.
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
        // Hidden entries are included so that a leftover temporary file is seen whatever its name.
        QStringList noms = QDir(telechargements()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The sort is case-sensitive, hence upper case before lower case: the expected lists put
        // URLMAJ.INI before ondrel.ini.
        noms.sort();
        return noms;
    }

    // Builds the eight fields expected for one file. On failure the path argument is ignored: the
    // location becomes "Aucune" and the result "False", so callers pass an empty string.
    static QStringList ligneHistorique(const QString& nom, const QString& version, const QString& taille, bool reussi,
                                       const QString& chemin)
    {
        // The date uses the default locale's short format, so the expected line follows the
        // settings of the machine instead of one fixed notation.
        return {nom, version, taille, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), QStringLiteral("<heure>"),
                reussi ? Ok : Erreur, reussi ? chemin : QStringLiteral("Aucune"),
                reussi ? QStringLiteral("True") : QStringLiteral("False")};
    }

    // Ligne notée une fois par exécution quand aucune clé de l'éditeur n'est intégrée.
    static QStringList ligneNonSigne()
    {
        // The result field is "-", neither "True" nor "False": this line reports a state and not
        // the outcome of a download.
        return {QStringLiteral("URLMAJ.INI"), QStringLiteral("-"), QStringLiteral("-"),
                QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), QStringLiteral("<heure>"), QStringLiteral("non signé"),
                QStringLiteral("Aucune"), QStringLiteral("-")};
    }

    // Historique dont l'heure est remplacée par « <heure> » une fois sa forme vérifiée.
    QList<QStringList> historiqueSansHeure()
    {
        // Static, so the expression is compiled once for all the calls.
        static const QRegularExpression heure(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        // The changes are made on a local list, so the component's own history keeps its real
        // times.
        QList<QStringList> lignes = historique();
        for (QStringList& l : lignes) {
            // The size is tested first because a line may be short: one test adds a line of only
            // three fields. A time of the wrong form is left as it is, and the comparison with
            // "<heure>" then fails.
            if (l.size() > 4 && heure.match(l[4]).hasMatch())
                l[4] = QStringLiteral("<heure>");
        }
        return lignes;
    }

private slots:
    // Called once by Qt Test, before the first init().
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
    }

    // A new environment for each data row is what lets the tests compare whole lists of messages
    // and requests from an empty start.
    void init() { preparerMajOnLine(); }

    // Called after each row, even one stopped by a failed check.
    void cleanup() { libererMajOnLine(); }

    // --- Recherche des mises à jour ---------------------------------------

    void rechercheComplete()
    {
        // Eight sections covering the cases of the filter: minimum version lower, higher or
        // absent, optional in two spellings, and no display name.
        publier(section("a.maj", {{"VersionMini", "2.28"}, {"Denomination", "Module A"}, {"Destination", "htdocs"}, {"Version", "2.29"},
                                  {"Taille", "10"}})
                + section("b.maj", {{"VersionMini", "2.1"}, {"Denomination", "Module B"}, {"Destination", "htdocs"}, {"Taille", "20"}})
                + section("c.maj", {{"Denomination", "Module C"}, {"Destination", "htdocs"}, {"Taille", "30"}})
                + section("d.maj", {{"VersionMini", "2.3"}, {"Taille", "40"}})
                + section("e.maj", {{"VersionMini", "2.29"}, {"Taille", "50"}})
                + section("f.maj", {{"obligatoire", "0"}, {"Denomination", "Option F"}, {"Taille", "60"}})
                + section("g.maj", {{"obligatoire", "oui"}, {"Denomination", "Option G"}, {"Taille", "70"}})
                + section("AFaire.maj", {{"VersionMini", "2.28"}, {"Version", "2.29"}, {"Destination", "htdocs"}, {"Taille", "1"}}));
        // With 2.28.1, the minimums 2.28 and 2.1 are accepted, while 2.29 and 2.3 are refused. The
        // refusal of 2.3 shows that parts are not compared as whole numbers, for 3 would then be
        // below 28.
        composant()->setVersionLogiciel(QStringLiteral("2.28.1"));
        QVERIFY(composant()->RechercherMisesAJour());

        QCOMPARE(m_dialogues->textes(), QStringList());
        // d.maj and e.maj are missing because of their minimum version. f.maj and g.maj are
        // offered without the star, so any "obligatoire" value seen here, "0" or "oui", makes an
        // entry optional.
        QCOMPARE(nomsDesEntrees(), (QStringList{"a.maj*", "b.maj*", "c.maj*", "f.maj", "g.maj", "AFaire.maj*"}));
        // Each row reads name|version|size|status|tick. AFaire.maj has no display name and shows
        // an empty one, not its file name.
        QCOMPARE(lignesListe(), (QStringList{"Module A|2.29|10||x", "Module B||20||x", "Module C||30||x", "Option F||60||-",
                                             "Option G||70||-", "|2.29|1||x"}));
        auto* sections = controle<QListWidget>(*download(), "CheckListBox_Sections");
        // This list receives all eight sections, including the two that are not offered; d.maj is
        // therefore found at index 3.
        QCOMPARE(sections->count(), 8);
        QCOMPARE(sections->item(3)->text(), QStringLiteral("d.maj"));
        QCOMPARE(composant()->Service().lienServeur(), lien());
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
        QCOMPARE(bouton("Button_TelechargerMiseAJour")->text(), QStringLiteral("Télécharger les mises à jour sélectionnées..."));
        QCOMPARE(texte("Label_MisesAjourDisponibles"), QStringLiteral("Mise(s) à jour disponible(s) :"));
        // 10 + 20 + 30 + 1 = 61 bytes for the four starred entries; the 60 and 70 bytes of the
        // optional ones are left out.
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
        // The order matters: URLMAJ.INI comes first from its own folder, then the description
        // file, which names the three lists requested after it.
        QCOMPARE(m_serveur->requetes(), (QStringList{"/maj/URLMAJ.INI", "/fichiers/ondrel.ini", "/fichiers/LOGICIEL.INI",
                                                     "/fichiers/FICHIERS.INI", "/fichiers/DOSSIERS.INI"}));
        QCOMPARE(contenuTelechargements(),
                 (QStringList{"DOSSIERS.INI", "FICHIERS.INI", "LOGICIEL.INI", "URLMAJ.INI", "ondrel.ini"}));

        // Une nouvelle recherche remplace la liste.
        publier(entree("z.maj", 5));
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), QStringList{"z.maj*"});
        QCOMPARE(lignesListe(), QStringList{"Module z.maj|2.29|5||x"});
        // With a single entry the button, the heading and the total all change to the singular.
        QCOMPARE(bouton("Button_TelechargerMiseAJour")->text(), QStringLiteral("Télécharger la mise à jour sélectionnée..."));
        QCOMPARE(texte("Label_MisesAjourDisponibles"), QStringLiteral("Mise à jour disponible :"));
        QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("1 fichier sélectionné pour 5 octets au total."));
    }

    void dejaTelecharges_data()
    {
        QTest::addColumn<QStringList>("ligne");
        QTest::addColumn<bool>("ignorerHistorique");
        QTest::addColumn<QStringList>("attendu");
        // Only the name, the version and the result vary, as these decide whether an entry counts
        // as already downloaded; the other five fields are filler.
        const auto l = [](const char* nom, const char* version, const char* resultat) {
            return QStringList{nom, version, "3", "01/01/2025", "10:00:00", "x", "y", resultat};
        };
        // Same name, same version and "True": a.maj is left out. The next four rows each break one
        // of these conditions, and a.maj comes back.
        QTest::newRow("réussi") << l("a.maj", "2.29", "True") << false << QStringList{"b.maj*"};
        QTest::newRow("échoué") << l("a.maj", "2.29", "False") << false << QStringList{"a.maj*", "b.maj*"};
        QTest::newRow("autre version") << l("a.maj", "2.28", "True") << false << QStringList{"a.maj*", "b.maj*"};
        // The name is compared with its case: "A.MAJ" does not stand for "a.maj".
        QTest::newRow("autre casse") << l("A.MAJ", "2.29", "True") << false << QStringList{"a.maj*", "b.maj*"};
        // Without the eighth field there is no result to read, so the line cannot count as a
        // success; it must not cause an out-of-range access either.
        QTest::newRow("sans huitième champ") << QStringList{"a.maj", "2.29", "3"} << false << QStringList{"a.maj*", "b.maj*"};
        // The same successful line as in the first row, but the check box of the history window
        // makes the search disregard it.
        QTest::newRow("case cochée") << l("a.maj", "2.29", "True") << true << QStringList{"a.maj*", "b.maj*"};
    }

    void dejaTelecharges()
    {
        QFETCH(QStringList, ligne);
        QFETCH(bool, ignorerHistorique);
        QFETCH(QStringList, attendu);
        publier(entree("a.maj", 3) + entree("b.maj", 4));
        // Added before the search, because the history is consulted while the entries are being
        // built.
        composant()->Service().ajouterAHistorique(ligne);
        controle<QCheckBox>(*log(), "CheckBox_TelechargementsDejaEffectues")->setChecked(ignorerHistorique);
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), attendu);
        QCOMPARE(liste()->topLevelItemCount(), attendu.size());
        // chopped(1) removes the star: "b.maj*" gives "Module b.maj". This confirms that the
        // visible list starts with the same entry as the internal one.
        QCOMPARE(liste()->topLevelItem(0)->text(0), QStringLiteral("Module ") + attendu.first().chopped(1));
        QCOMPARE(m_dialogues->textes(), QStringList());
    }

    // Les messages de fin : l'un ou l'autre, jamais les deux.
    void messagesDeFin_data()
    {
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<bool>("ignorerHistorique");
        QTest::addColumn<QStringList>("messages");
        // A section that is not offered because of its minimum version; it serves in two rows that
        // differ only by the check box, which alone changes the message.
        const QByteArray inapplicable = section("d.maj", {{"VersionMini", "2.3"}, {"Taille", "4"}});
        // The final message depends on more than an empty result. MessageTermine appears when
        // nothing is offered and the history counts; MessageAucune when the history is ignored, or
        // when only optional entries are offered.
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
        // Present in every row but useful only to the last, where it makes a.maj in version 2.29
        // already downloaded and empties the list.
        composant()->Service().ajouterAHistorique({"a.maj", "2.29", "3", "d", "h", Ok, "c", "True"});
        controle<QCheckBox>(*log(), "CheckBox_TelechargementsDejaEffectues")->setChecked(ignorerHistorique);
        // Enabled by hand so that the final check proves the search turned the button off, and not
        // merely that it had never been on.
        bouton("Button_TelechargerMiseAJour")->setEnabled(true);
        QVERIFY(composant()->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), messages);
        // std::as_const keeps the range loop from detaching the shared Qt container, which would
        // copy it for nothing.
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, TypeBoite::Information);
        QVERIFY(!bouton("Button_TelechargerMiseAJour")->isEnabled());
    }

    // Nothing is published, so the search already fails on URLMAJ.INI, its first file, and goes no
    // further.
    void serveurInjoignable()
    {
        // An older copy is put in place to check that a failed download does not replace or empty
        // it.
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
        const QAbstractItemModel* modele = controle<QTreeView>(*composant()->Form_Log(), "ListView_Log")->model();
        // Column 5 is the status. Row 0 is the failed download and must give its reason; row 1 is
        // the "non signé" line, which has none.
        QVERIFY(!modele->data(modele->index(0, 5), Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(modele->data(modele->index(1, 5), Qt::ToolTipRole).toString().isEmpty());
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("URLMAJ.INI")), QByteArray("ancien"));
        QVERIFY(bouton("Button_RechercheMiseAJour")->isEnabled());
    }

    void fichierDeDescriptionAbsent()
    {
        publier(entree("a.maj", 3));
        // Set after publier(), which publishes this same path: the last instruction given to the
        // server must be the error.
        m_serveur->repondreStatut(QStringLiteral("/fichiers/ondrel.ini"), 404);
        QVERIFY(!composant()->RechercherMisesAJour());
        // L'utilisateur lit pourquoi la liste reste vide.
        QCOMPARE(m_dialogues->textes(), QStringList{QStringLiteral("Le fichier \"ondrel.ini\" n'a pas pu être obtenu du serveur de mise à "
                                                                   "jour : le serveur a répondu par l'erreur HTTP 404.")});
        QCOMPARE(liste()->topLevelItemCount(), 0);
        // Le fichier de description n'est jamais noté, même en échec.
        QCOMPARE(historique().size(), 1 + 1);
        QCOMPARE(historique().first().first(), QStringLiteral("URLMAJ.INI"));
    }

    // Tells apart what a missing list prevents. In the four rows the search returns false, but the
    // entries still offered depend on which list is missing and on whether an older copy exists.
    void listesAbsentes_data()
    {
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QByteArray>("ancienneListe");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("entrees");
        QTest::addColumn<bool>("resultat");
        // The older copy on disk is read instead, so its entry vieux.maj is offered, although the
        // search still reports an error.
        QTest::newRow("liste, ancienne copie") << "FICHIERS.INI" << entree("vieux.maj", 3) << QStringList{MessageErreurRecherche}
                                               << QStringList{"vieux.maj*"} << false;
        // Nothing to read at all: the search ends with an empty list, so the message for an empty
        // result comes before the error.
        QTest::newRow("liste, sans copie") << "FICHIERS.INI" << QByteArray() << QStringList{MessageTermine, MessageErreurRecherche}
                                           << QStringList{} << false;
        // The loss of LOGICIEL.INI does not empty the list: a.maj remains offered, and only the
        // error is reported.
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
        // Only one list answers with the error, the rest of the publication remaining valid, so
        // the outcome can be put down to that list alone.
        m_serveur->repondreStatut(QStringLiteral("/fichiers/") + absent, 500);
        // An empty value means that no older copy exists, and then no file is created, which is
        // not the same as an empty file.
        if (!ancienneListe.isEmpty())
            ecrireOctets(telechargements() + absent, ancienneListe);
        QCOMPARE(composant()->RechercherMisesAJour(), resultat);
        // D'abord pourquoi le fichier n'est pas arrivé.
        messages.prepend(QStringLiteral("Le fichier \"%1\" n'a pas pu être obtenu du serveur de mise à jour : le serveur a répondu par "
                                        "l'erreur HTTP 500.")
                             .arg(absent));
        QCOMPARE(m_dialogues->textes(), messages);
        QCOMPARE(nomsDesEntrees(), entrees);
        // The failed line is searched through the whole history, because its position depends on
        // which list failed and on the files requested after it.
        bool noteEnErreur = false;
        for (const QStringList& l : historique())
            noteEnErreur |= l[0] == absent && l[5] == Erreur && l[6] == QLatin1String("Aucune");
        QVERIFY(noteEnErreur);
    }

    void nomsDescriptionVides()
    {
        // The description has only its [DOSSIERS] section, so the names of the other two files are
        // empty. Joined to the folder, an empty name would request "/fichiers/" itself, which the
        // last check excludes.
        publier(entree("a.maj", 3), "[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n");
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), (QStringList{MessageTermine, MessageErreurRecherche}));
        QVERIFY(!m_serveur->requetes().contains(QStringLiteral("/fichiers/")));
    }

    // Noms venus du serveur qui ne sont pas des noms simples : refusés, rien n'est écrit hors du dossier.
    void nomsRefuses_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("refuses");
        QTest::addColumn<QStringList>("entrees");
        // A valid entry goes with each refused name, to show whether a refusal stays limited to
        // its own item or empties the whole list.
        const QByteArray bonne = entree("ok.maj", 3);
        // Refused sections are dropped one by one: ok.maj, which comes after them in the same
        // list, is still offered.
        QTest::newRow("sections") << DescriptionStandard << (entree("..\\x", 1) + entree("a/b", 1) + bonne)
                                  << QStringList{"..\\x", "a/b"} << QStringList{"ok.maj*"};
        // Here only the software file is refused, and ok.maj stays available. The description has
        // no [DOSSIERS] section and that does not block the offer, unlike a folder list that is
        // announced but refused.
        QTest::newRow("fichier du logiciel")
            << QByteArray("[LOGICIEL]\r\nNom=..\\evil.ini\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n") << bonne
            << QStringList{"..\\evil.ini"} << QStringList{"ok.maj*"};
        // Without an accepted name for the list of files there is nothing to read, so no entry is
        // offered.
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
        for (const QString& nom : {QStringLiteral("/fichiers/..\\x"), QStringLiteral("/fichiers/a/b"), QStringLiteral("/fichiers/ok.maj")})
            m_serveur->servir(nom, "abc");
        // Both folders are listed before the search and compared at the end: a file written beside
        // the download folder, or further up, would appear as an extra name.
        const QStringList avant = QDir(A()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList dessus = QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // A refusal makes the search return false even when valid entries remain.
        QVERIFY(!composant()->RechercherMisesAJour());
        QCOMPARE(nomsDesEntrees(), entrees);
        // At least two boxes: the refusals come first, all in one message, and the general error
        // last. Others may come between them when the list ends up empty.
        QVERIFY(m_dialogues->boites.size() >= 2);
        const QString message = m_dialogues->boites.first().texte;
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QVERIFY2(message.startsWith(QStringLiteral("Des fichiers annoncés par le serveur de mise à jour sont refusés")), qPrintable(message));
        for (const QString& nom : refuses)
            QVERIFY2(message.contains(QStringLiteral("\"") + nom + QStringLiteral("\" : nom de fichier refusé")), qPrintable(message));
        QCOMPARE(m_dialogues->textes().last(), MessageErreurRecherche);

        // Rows that keep an entry go on to the download, to check that a refused neighbour does
        // not prevent ok.maj from arriving.
        if (!entrees.isEmpty()) {
            // Clears the messages of the search before the next step adds its own.
            m_dialogues->boites.clear();
            QVERIFY(composant()->TelechargerMisesAJour());
            QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("ok.maj")), QByteArray("abc"));
        }
        // Covers the requests of both steps. The server could have answered the two refused
        // section paths, so a request for them would have succeeded and would show here.
        for (const QString& requete : m_serveur->requetes())
            QVERIFY2(!requete.contains(QLatin1String("..")) && !requete.contains(QLatin1String("/a/b"))
                         && !requete.contains(QLatin1String("evil")) && requete != QLatin1String("/fichiers//tmp/DOSSIERS.INI"),
                     qPrintable(requete));
        QCOMPARE(QDir(A()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), avant);
        QCOMPARE(QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dessus);
    }

    // Four wrong sizes around one correct entry: text, missing, negative, and too large.
    // 9999999999999999999 exceeds 9223372036854775807, the largest signed 64-bit value, so it must
    // be refused and not wrapped.
    void taillesIncorrectes()
    {
        publier(section("abc.maj", {{"Taille", "abc"}}) + section("sans.maj", {{"Destination", "htdocs"}})
                + section("negatif.maj", {{"Taille", "-5"}}) + section("enorme.maj", {{"Taille", "9999999999999999999"}})
                + entree("ok.maj", 5));
        QVERIFY(!composant()->RechercherMisesAJour());
        // Only the faulty entries are dropped; the last one, which is correct, remains available.
        QCOMPARE(nomsDesEntrees(), QStringList{"ok.maj*"});
        const QString message = m_dialogues->boites.first().texte;
        QVERIFY2(message.contains(QStringLiteral("\"abc.maj\" : taille \"abc\" incorrecte, un nombre entier d'octets est attendu")),
                 qPrintable(message));
        // A missing key is reported like an empty value, with nothing between the quotes.
        QVERIFY(message.contains(QStringLiteral("\"sans.maj\" : taille \"\" incorrecte")));
        QVERIFY(message.contains(QStringLiteral("\"negatif.maj\" : taille \"-5\" incorrecte")));
        QVERIFY(message.contains(QStringLiteral("\"enorme.maj\" : taille \"9999999999999999999\" incorrecte")));
        // Exactly two boxes: the four refusals are gathered in the first instead of being shown
        // one at a time.
        QCOMPARE(m_dialogues->textes(), (QStringList{message, MessageErreurRecherche}));
    }

    // Listes démesurées : 10 000 sections sont lues ; au-delà, ou au-delà de 3 Mo, la liste est refusée.
    void grandesListes_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("remplissage");  // octets d'une clé sans usage dans chaque section
        QTest::addColumn<QString>("refus");    // vide : liste lue
        // 10000 is the last accepted number, and the next row, with one more, is the first
        // refused: together they fix the limit exactly.
        QTest::newRow("10000 sections") << 10000 << 0 << "";
        QTest::newRow("10001 sections") << 10001 << 0 << "\"FICHIERS.INI\" : liste refusée, plus de 10000 sections";
        // 30 sections of 105 × 1024 bytes make 3,225,600 bytes of filler, above the limit of 3072
        // × 1024 = 3,145,728. The number of sections is far below its own limit, so only the size
        // can cause the refusal.
        QTest::newRow("plus de 3 Mo") << 30 << 105 * 1024 << "\"FICHIERS.INI\" : liste refusée, plus de 3072 Ko";
    }

    void grandesListes()
    {
        QFETCH(int, sections);
        QFETCH(int, remplissage);
        QFETCH(QString, refus);
        // Dix sections offertes, les autres réservées à une version future.
        QByteArray fichiersIni;
        // One section in sections / 10 has no minimum version. For 10000 the step is 1000, so f0,
        // f1000 up to f9000 are offered, with sizes 1000 + i, that is 1000 to 10000; the others
        // ask for version 9. The string grows in memory and is published only once complete.
        for (int i = 0; i < sections; ++i)
            fichiersIni += entree("f" + QByteArray::number(i) + ".maj", 1000 + i,
                                  (i % (sections / 10) == 0 ? QByteArray() : QByteArray("VersionMini=9\r\n"))
                                      + (remplissage ? "Note=" + QByteArray(remplissage, 'r') + "\r\n" : QByteArray()));
        publier(fichiersIni);
        QElapsedTimer chrono;
        chrono.start();
        // An empty refusal text means that the list must be accepted, so the same column gives
        // both the expected result and the branch taken below.
        QCOMPARE(composant()->RechercherMisesAJour(), refus.isEmpty());
        qInfo("Liste de %d sections (%lld octets) traitée en %lld ms", sections, qlonglong(fichiersIni.size()),
              qlonglong(chrono.elapsed()));
        if (refus.isEmpty()) {
            QCOMPARE(m_dialogues->textes(), QStringList());
            QCOMPARE(composant()->Entrees().size(), 10);
            QCOMPARE(liste()->topLevelItemCount(), 10);
            // All the sections are listed here, not only the ten that apply to the current
            // version.
            QCOMPARE(controle<QListWidget>(*download(), "CheckListBox_Sections")->count(), 10000);
            // 1000 + 2000 + ... + 10000 octets
            QCOMPARE(composant()->CompterSelection(1), qint64(55000));
            // 55000 / 1024 = 53.71, shown as "53,7 Ko" with one decimal and a comma.
            QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("10 fichiers sélectionnés pour 53,7 Ko au total."));
        } else {
            // Only the end is compared, since the message opens with a general sentence before it
            // names the refused list.
            QVERIFY2(m_dialogues->boites.first().texte.endsWith(refus), qPrintable(m_dialogues->boites.first().texte));
            QCOMPARE(m_dialogues->textes().last(), MessageErreurRecherche);
            // A refused list gives no entries at all: the sections below the limit are not kept.
            QCOMPARE(composant()->Entrees().size(), 0);
        }
    }

    // Valeurs de 10 ko : coupées à 255 caractères ; un nom de 10 ko est refusé, coupé dans le message.
    void valeursDemesurees()
    {
        // 10,240 characters, far above the 255 kept for a value.
        const QByteArray dixKo(10 * 1024, 'v');
        publier(section("long.maj", {{"Denomination", dixKo}, {"Version", dixKo}, {"Destination", dixKo}, {"Taille", "7"}})
                + section(QByteArray(10 * 1024, 'n'), {{"Taille", "7"}}));
        QVERIFY(!composant()->RechercherMisesAJour());
        // An excessive value is shortened and its entry kept, whereas an excessive file name
        // causes the refusal of its section.
        QCOMPARE(composant()->Entrees().size(), 1);
        const TUnEnregistrement& longue = composant()->Entrees().first();
        QCOMPARE(longue.Denomination.size(), 255);
        QCOMPARE(longue.Version.size(), 255);
        QCOMPARE(longue.Destination.size(), 255);
        QCOMPARE(liste()->topLevelItem(0)->text(0).size(), 255);
        QCOMPARE(m_dialogues->boites.size(), 2);
        // The quote follows the 255th letter directly, which shows that the name was cut before it
        // was put in the message.
        QVERIFY(m_dialogues->boites.first().texte.contains(QString(255, u'n') + QStringLiteral("\" : nom de fichier refusé")));
        // Bounds the whole message: had the full name been inserted, it would exceed 10,000
        // characters.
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
        // Three outcomes for a missing folder: refused by the user, created, or accepted but
        // impossible to create.
        QTest::newRow("refusé") << "Neuf" << Reponse::Non << QStringList{question} << false;
        QTest::newRow("créé") << "Neuf" << Reponse::Oui << QStringList{question} << true;
        // "Manque" does not exist, and the creation does not build the parents, so agreeing is not
        // enough: a second message reports the failure.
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
        // A first search with a valid folder puts one entry in the list. The end of the test needs
        // it to show that a search stopped early does not empty the list.
        QVERIFY(composant()->RechercherMisesAJour());
        // Forgets the requests of that first search, so that the final empty list speaks only for
        // the second.
        m_serveur->oublierRequetes();
        m_dialogues->repondre(reponse);
        // A relative path, resolved under A(), as the check of its existence shows. It is changed
        // after the first search, which therefore used the existing folder.
        composant()->setCheminLocal(cheminLocal);
        QCOMPARE(composant()->Service().verifierDossierLocal(), resultat);
        QCOMPARE(m_dialogues->textes(), messages);
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Confirmation);
        // The folder must exist exactly when the method returns true: a refusal or a failure
        // leaves nothing behind.
        QCOMPARE(QDir(A() + cheminLocal).exists(), resultat);
        if (!resultat) {
            // La recherche s'arrête avant tout : liste gardée, aucune requête.
            m_dialogues->repondre(reponse);
            // The question is asked again on each search, which is why an answer is given to the
            // script once more just before.
            QVERIFY(!composant()->RechercherMisesAJour());
            QCOMPARE(liste()->topLevelItemCount(), 1);
            QCOMPARE(m_serveur->requetes(), QStringList());
        }
    }

    // --- Téléchargement des mises à jour choisies --------------------------

    void telechargementComplet()
    {
        // The lengths match the sizes announced in the list. The content could otherwise arrive
        // whole and still be refused, as the tests of wrong lengths show.
        const QByteArray a = contenu(1000, 'a');
        const QByteArray b = contenu(2000, 'b');
        const QByteArray c = contenu(1000, 'c');
        publier(entree("a.maj", 1000) + entree("b.maj", 2000) + entree("c.maj", 1000));
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), a);
        m_serveur->servir(QStringLiteral("/fichiers/b.maj"), b);
        m_serveur->servir(QStringLiteral("/fichiers/c.maj"), c);
        QVERIFY(composant()->RechercherMisesAJour());
        // The owner window has to be visible first, or its closing at the end could not be
        // observed.
        m_proprietaire->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_proprietaire.get()));

        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageFin}));
        QCOMPARE(statuts(), (QStringList{Ok, Ok, Ok}));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), a);
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), b);
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("c.maj")), c);
        // The three downloads are the newest lines, last file first; the lines of the search stay
        // below and are not compared here.
        QCOMPARE(historiqueSansHeure().mid(0, 3),
                 (QList<QStringList>{ligneHistorique("c.maj", "2.29", "1000", true, localisation("c.maj")),
                                     ligneHistorique("b.maj", "2.29", "2000", true, localisation("b.maj")),
                                     ligneHistorique("a.maj", "2.29", "1000", true, localisation("a.maj"))}));
        QCOMPARE(controle<TGProgress>(*download(), "ProgressBar_FichierEnCours1")->value(), 100);
        QCOMPARE(controle<TGProgress>(*download(), "ProgressBar_TousLesFichiers1")->value(), 100);
        // The current row follows the file being downloaded and stays on the last one.
        QCOMPARE(liste()->currentItem(), liste()->topLevelItem(2));
        // La fermeture du tableau de bord est postée : elle attend le retour dans la boucle des messages.
        QVERIFY(m_proprietaire->isVisible());
        // Delivers the posted close. Checking visibility before and after this call shows that the
        // window does not close inside TelechargerMisesAJour().
        QCoreApplication::processEvents();
        QVERIFY(!m_proprietaire->isVisible());
    }

    // L'exemple des trois fichiers de 1000, 2000 et 1000 octets, 500 octets du deuxième reçus (25 et 38),
    // réduit à 2, 4 et 2 octets dont 1 reçu : le deuxième s'arrête après cet octet et échoue.
    void progressionEtEchecDuDeuxieme_data()
    {
        QTest::addColumn<int>("deuxieme");
        QTest::addColumn<int>("barre1");
        QTest::addColumn<int>("barre2");
        // One byte of 4 gives 25. Over all the files, 2 + 1 = 3 bytes of 2 + 4 + 2 = 8 give 37.5,
        // shown as 38.
        QTest::newRow("exemple") << 4 << 25 << 38;
        // One byte of 8 gives 12.5, shown as 12, and 3 bytes of 12 give 25. With 37.5 going up to
        // 38, this shows that halves go to the even number.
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
        // The server sends one byte and then stalls, which holds the progress at a known value for
        // as long as it takes to read the bars.
        m_serveur->figerApres(QStringLiteral("/fichiers/b.maj"), b, 1);
        m_serveur->servir(QStringLiteral("/fichiers/c.maj"), contenu(2, 'c'));
        // A previous version of the failing file, to check at the end that a partial download has
        // not touched it.
        ecrireOctets(telechargements() + QStringLiteral("b.maj"), "ancien b");
        QVERIFY(composant()->RechercherMisesAJour());

        const QString attendu = QStringLiteral("Fichier en cours de téléchargement :b.maj (1 octet(s) reçu(s)/%1 octet(s) au total)").arg(deuxieme);
        // -1 means not seen yet. The bars are copied at the first matching status only, and the
        // value stays at -1 if that status never appears, which fails the check.
        int vu1 = -1;
        int vu2 = -1;
        QString global;
        // Starts at true and can only become false: a single moment with a control left active is
        // enough to fail. The checks on the bars prove that the hook did run during the download.
        bool boutonsInactifs = true;
        // Runs at each message pump of the download, the only moments when the test can look at
        // the window before the call returns.
        m_horloge->aChaquePompage = [&] {
            if (texte("Label_Status") == attendu && vu1 < 0) {
                vu1 = controle<TGProgress>(*download(), "ProgressBar_FichierEnCours1")->value();
                vu2 = controle<TGProgress>(*download(), "ProgressBar_TousLesFichiers1")->value();
                global = texte("Label_TousLesFichiers");
            }
            if (texte("Label_Status").startsWith(QLatin1String("Fichier en cours")))
                boutonsInactifs &= !bouton("Button_RechercheMiseAJour")->isEnabled() && !bouton("Button_TelechargerMiseAJour")->isEnabled()
                                   && !bouton("RpnButton_AfficherLog")->isEnabled()
                                   && liste()->editTriggers() == QAbstractItemView::NoEditTriggers;
        };
        QVERIFY(!composant()->TelechargerMisesAJour());
        // Removed as soon as the call returns, because the function refers to local variables of
        // this test and must not outlive them.
        m_horloge->aChaquePompage = nullptr;

        QCOMPARE(vu1, barre1);
        QCOMPARE(vu2, barre2);
        // The counter gives the rank of the current file among those chosen, here the second of
        // three.
        QCOMPARE(global, QStringLiteral("Progression globale :  (2/3)"));
        QVERIFY(boutonsInactifs);
        // The first failure stops the series: c.maj keeps an empty status, and the request check
        // below confirms that it was not asked for.
        QCOMPARE(statuts(), (QStringList{Ok, Erreur, QString()}));
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageErreurTelechargement}));
        QCOMPARE(m_dialogues->boites.last().type, TypeBoite::Erreur);
        // The failed line still carries the announced size, not the single byte received, and no
        // location.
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
        // The list was made read-only for the duration of the download; it must be editable again
        // even after a failure.
        QVERIFY(liste()->editTriggers() != QAbstractItemView::NoEditTriggers);
        QCOMPARE(texte("Label_Status"), QStringLiteral("Status : -"));
        QCOMPARE(texte("Label_TousLesFichiers"), QStringLiteral("Progression globale : -"));
        QVERIFY(liste()->toolTip().isEmpty());
        QVERIFY(!liste()->topLevelItem(1)->toolTip(3).isEmpty());  // la raison de l'échec

        // Un nouveau clic reprend tous les fichiers choisis et remplace les statuts.
        m_serveur->servir(QStringLiteral("/fichiers/b.maj"), b);
        m_dialogues->boites.clear();
        // Goes through the button and not the method, which also checks that it has been enabled
        // again and is still connected.
        bouton("Button_TelechargerMiseAJour")->click();
        QCOMPARE(statuts(), (QStringList{Ok, Ok, Ok}));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), b);
        // The list of boxes was emptied just before, so these two messages belong to the second
        // attempt alone.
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
        // The server stops after 1000 of the 4000 bytes, so the number received at the moment of
        // closing is known exactly.
        m_serveur->servirValide(QStringLiteral("/fichiers/b.maj"), b, {"\"v1\"", {}, true, 1000, true});
        m_serveur->servir(QStringLiteral("/fichiers/c.maj"), contenu(2, 'c'));
        QVERIFY(composant()->RechercherMisesAJour());
        download()->show();
        // Makes sure of a single click: the pump may run several more times with the same status
        // text.
        bool ferme = false;
        m_horloge->aChaquePompage = [&] {
            // Waits for the 1000 bytes to be counted before closing; an earlier click would leave
            // a shorter partial file and make the resume position uncertain.
            if (!ferme && texte("Label_Status").contains(QLatin1String("b.maj (1000 octet(s)"))) {
                ferme = true;
                bouton("Button_Fermer")->click();
            }
        };
        QVERIFY(!composant()->TelechargerMisesAJour());
        m_horloge->aChaquePompage = nullptr;
        // Without this check the test could end on an ordinary failure of the stalled server,
        // without anyone having closed the window.
        QVERIFY(ferme);
        QVERIFY(!download()->isVisible());
        // The user's own cancellation has its own text and is shown as information; the general
        // download error must not be added to it.
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, noyau::messageTelechargementAnnule()}));
        QCOMPARE(m_dialogues->boites.last().type, TypeBoite::Information);
        // The interrupted file has the same status as a failed one; only its tooltip tells the
        // cancellation apart.
        QCOMPARE(statuts(), (QStringList{Ok, Erreur, QString()}));
        QVERIFY(liste()->topLevelItem(1)->toolTip(3).contains(QStringLiteral("annulé")));
        QVERIFY(!m_serveur->requetes().contains(QStringLiteral("/fichiers/c.maj")));
        // The bytes received are kept under the name with ".partiel" added, so the final name
        // still does not exist and cannot be taken for a complete file.
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj.partiel")), b.left(1000));
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("b.maj")));
        // L'annulation ne pèse pas sur ce qui suit : un fichier se télécharge de nouveau.
        QVERIFY(composant()->Service().telechargerFichier(lien(), QStringLiteral("LOGICIEL.INI"), QStringLiteral("Download\\LOGICIEL.INI"),
                                                QStringLiteral("-"), QStringLiteral("-")));

        // Rouverte, la fenêtre télécharge de nouveau : b.maj reprend à 1000 octets.
        m_serveur->servirValide(QStringLiteral("/fichiers/b.maj"), b, {"\"v1\"", {}, true, -1, false});
        // Emptied so that the search below finds the new request for b.maj and not the interrupted
        // one.
        m_serveur->oublierRequetes();
        m_dialogues->boites.clear();
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(statuts(), (QStringList{Ok, Ok, Ok}));
        // The complete content is compared, which shows that the two parts were joined without a
        // gap or an overlap.
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("b.maj")), b);
        const QList<ServeurHttpTest::Requete> journal = m_serveur->journal();
        const auto demandeB = std::find_if(journal.begin(), journal.end(), [](const auto& r) { return r.chemin == "/fichiers/b.maj"; });
        // The iterator must be checked before it is read; without a request for b.maj it would
        // point past the end.
        QVERIFY(demandeB != journal.end());
        // Positions count from 0: the first 1000 bytes are 0 to 999, so the rest starts at 1000.
        // The open end asks for everything up to the last byte.
        QCOMPARE(demandeB->plage, QByteArray("bytes=1000-"));
    }

    // Pannes du serveur et fichiers non conformes : échec, ancien fichier intact, historique en erreur.
    void pannes_data()
    {
        // Each row changes one thing only: panne says how the server misbehaves, and plus adds a
        // line to the entry. An empty panne serves the right file, so the failure can then come
        // only from the digest.
        QTest::addColumn<QString>("panne");
        QTest::addColumn<QByteArray>("plus");
        QTest::newRow("404") << "404" << QByteArray();
        QTest::newRow("500") << "500" << QByteArray();
        QTest::newRow("coupure") << "coupure" << QByteArray();
        QTest::newRow("serveur figé") << "fige" << QByteArray();
        QTest::newRow("fichier plus court") << "court" << QByteArray();
        QTest::newRow("fichier plus long") << "long" << QByteArray();
        // A well-formed digest, but of another content: the file arrives whole with the right
        // length and must still be refused.
        QTest::newRow("empreinte différente") << "" << "Sha256=" + sha256("autre chose") + "\r\n";
        // Not a digest at all. An unreadable value must cause a failure and not be treated as if
        // no digest had been given.
        QTest::newRow("empreinte illisible") << "" << QByteArray("Sha256=xyz\r\n");
    }

    void pannes()
    {
        QFETCH(QString, panne);
        QFETCH(QByteArray, plus);
        const QByteArray a = contenu(1000, 'a');
        publier(entree("a.maj", 1000, plus));
        const QString chemin = QStringLiteral("/fichiers/a.maj");
        // The branches replace one another, so the path gets a single behaviour. "404" and "500"
        // are converted and used directly as the status to return.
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
        // Taken after the search and with the older a.maj already in place, so the only change a
        // later comparison can reveal is one made by the download.
        const QStringList avant = contenuTelechargements();

        QVERIFY(!composant()->TelechargerMisesAJour());
        QCOMPARE(statuts(), QStringList{Erreur});
        QCOMPARE(historiqueSansHeure().first(), ligneHistorique("a.maj", "2.29", "1000", false, QString()));
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), QByteArray("ancienne version"));
        // The same names as before: neither a temporary file nor a partial one remains after any
        // of these failures.
        QCOMPARE(contenuTelechargements(), avant);
        QCOMPARE(m_dialogues->textes().last(), MessageErreurTelechargement);
    }

    // The counterpart of the digest failures: the list gives the right digest in upper case while
    // toHex() produces lower case, so the comparison must disregard case.
    void empreinteConforme()
    {
        const QByteArray a = contenu(1000, 'a');
        publier(entree("a.maj", 1000, "Sha256=" + sha256(a).toUpper() + "\r\n"));
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), a);
        QVERIFY(composant()->RechercherMisesAJour());
        // The entry keeps the text as the list gave it; the difference in case is dealt with when
        // the digest is compared and not when it is read.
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
        QFETCH(bool, accepter);
        const QByteArray installeur = contenu(1500, 'i');
        // The full installation comes first and an ordinary update second, to show that cancelling
        // one does not stop the other.
        publier(section("complet.exe", {{"Denomination", "Version complète"}, {"Version", "3.0"}, {"Taille", "1500"}})
                + entree("a.maj", 3));
        m_serveur->servir(QStringLiteral("/fichiers/complet.exe"), installeur);
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), "abc");
        // A separate folder, removed with its content at the end of the test, because the user may
        // save the installation outside the download folder.
        QTemporaryDir ailleurs;
        const QString cible = ailleurs.filePath(QStringLiteral("Ondrel-3.0.exe"));
        // An empty path plays the user cancelling the save dialog. It is set before the download,
        // which opens that dialog by itself.
        m_dialogues->choisirFichier(accepter ? cible : QString());
        QVERIFY(composant()->RechercherMisesAJour());
        m_proprietaire->show();
        // The requests of the search are put aside, so that the cancelled case can require a.maj
        // to be the only file asked for.
        m_serveur->oublierRequetes();

        // Returns true in both rows: a cancelled save is a choice of the user and not an error.
        QVERIFY(composant()->TelechargerMisesAJour());
        // Only one dialog for two files: a.maj goes to the download folder without a question.
        QCOMPARE(m_dialogues->dialogues.size(), 1);
        QVERIFY(m_dialogues->dialogues.first().enregistrement);
        QCOMPARE(m_dialogues->dialogues.first().demande.nomFichier, QStringLiteral("complet.exe"));
        QVERIFY(m_dialogues->dialogues.first().demande.confirmerEcrasement);
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("a.maj")), QByteArray("abc"));
        // Lets the posted close reach the owner window before its visibility is read in either
        // branch.
        QCoreApplication::processEvents();
        if (accepter) {
            QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageComplete, MessageCompleteRecue, MessageFin}));
            QCOMPARE(statuts(), (QStringList{Ok, Ok}));
            QCOMPARE(lireOuAbsent(cible), installeur);
            QCOMPARE(historique()[1][6], cible);
            QVERIFY(!m_proprietaire->isVisible());
        } else {
            // Neither the confirmation of receipt nor the final message appears, and the owner
            // window stays open: the series is not considered finished.
            QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageComplete}));
            QCOMPARE(statuts(), (QStringList{QStringLiteral("Téléchargement = annulé"), Ok}));
            QCOMPARE(m_serveur->requetes(), QStringList{"/fichiers/a.maj"});
            // A cancelled file leaves no trace in the history, not even as a failure, so it will
            // be offered again.
            for (const QStringList& l : historique())
                QVERIFY(l[0] != QLatin1String("complet.exe"));
            QVERIFY(m_proprietaire->isVisible());
            QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
            QVERIFY(bouton("Button_RechercheMiseAJour")->isEnabled());
            QCOMPARE(texte("Label_Status"), QStringLiteral("Status : -"));
        }
    }

    // An entry is downloaded only if it is both starred and ticked. Each of the three fails one
    // condition or none: a.maj is starred but unticked, f.maj ticked but optional, b.maj meets
    // both.
    void selectionAuTelechargement()
    {
        publier(entree("a.maj", 3) + entree("b.maj", 3) + section("f.maj", {{"obligatoire", "0"}, {"Destination", "x"}, {"Taille", "3"}}));
        // All three files are available, so the absence of a request can come only from the
        // selection and not from a failure of the server.
        for (const char* nom : {"/fichiers/a.maj", "/fichiers/b.maj", "/fichiers/f.maj"})
            m_serveur->servir(QLatin1String(nom), "abc");
        QVERIFY(composant()->RechercherMisesAJour());
        liste()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // choisie mais décochée
        liste()->topLevelItem(2)->setCheckState(0, Qt::Checked);    // cochée mais facultative
        m_serveur->oublierRequetes();
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_serveur->requetes(), QStringList{"/fichiers/b.maj"});
        // The two files left aside differ in status: the unticked one is marked as not downloaded,
        // while the optional one keeps an empty status.
        QCOMPARE(statuts(), (QStringList{QStringLiteral("Fichier non téléchargé"), Ok, QString()}));
    }

    void aucuneSelection()
    {
        publier(section("f.maj", {{"obligatoire", "0"}, {"Destination", "x"}, {"Taille", "3"}}));
        QVERIFY(composant()->RechercherMisesAJour());
        // The search has already raised its own message, since only an optional entry is offered;
        // it is cleared to leave the one from the download.
        m_dialogues->boites.clear();
        m_serveur->oublierRequetes();
        // Returns true although an error box is shown: nothing was attempted, so nothing failed.
        // The waiting message does not appear either.
        QVERIFY(composant()->TelechargerMisesAJour());
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Aucune mise à jour n'a été sélectionnée! Veuillez sélectionner au moins une mise à jour."});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QCOMPARE(m_serveur->requetes(), QStringList());
        // The search leaves this button disabled when nothing is mandatory; after the call it is
        // active, so the user can tick an entry and try again.
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());
    }
};

// Provides main() and the QApplication that the windows need. The moc output included next belongs
// to the class defined in this source file.
QTEST_MAIN(TestRechercheEtTelechargement)
#include "TestRechercheEtTelechargement.moc"
