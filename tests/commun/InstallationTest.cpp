/*
 * Sets up a throwaway installation under a temporary root and checks what an update does to it.
 * Folder trees are described as lists of short texts, which one function creates on disk and
 * another reads back. Expected report lines carry placeholders for the application folder and the
 * time, resolved at comparison. Report and waiting windows are replaced by objects that record
 * what they are shown. Preparation plants witness files beside the application folder, and release
 * checks them before undoing everything.
 */
#include "InstallationTest.h"

#include "ArchivesTest.h"
#include "FichiersTest.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/LecteurDuProgramme.h"
#include "noyau/commun/Services.h"
#include "noyau/installation/ArchiveMiseAJour.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// Each '|' becomes a line ending: "[A]|x=1|" gives two lines, both ended by CR LF.
QByteArray ini(const QString& texte) { return texte.toUtf8().replace('|', "\r\n"); }

namespace {

void lectureSeule(const QString& chemin)
{
    // A folder keeps its execute right, without which its contents could not be reached.
    const bool dossier = QFileInfo(chemin).isDir();
    QFile::setPermissions(chemin, dossier ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
}

}  // namespace

void creerArbre(const QString& base, const QStringList& elements)
{
    // Rights are withdrawn only at the end, since a read-only folder would refuse the elements
    // listed after it.
    QStringList seules;
    for (QString element : elements) {
        if (element.startsWith(u'!')) {
            element.remove(0, 1);
            seules << element.section(u'=', 0, 0);
        }
        if (element.endsWith(u'/')) {
            QDir().mkpath(base + element);
            continue;
        }
        // Only the first '=' separates, so "a.ini=x=1" writes "x=1" into a.ini.
        const qsizetype egal = element.indexOf(u'=');
        const QString nom = egal < 0 ? element : element.left(egal);
        ecrireOctets(base + nom, egal < 0 ? nom.toUtf8() : element.mid(egal + 1).toUtf8());
    }
    for (const QString& element : seules)
        lectureSeule(base + element);
}

QStringList instantane(const QString& base)
{
    QStringList liste;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        // The base must end with a slash, as its length alone decides where the relative path
        // starts.
        const QString relatif = chemin.mid(base.size());
        // A link to a folder is not listed as a folder but as a file line, which sets it apart
        // from a real one.
        liste << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relatif + u'/'
                                                                       : relatif + u'=' + QString::fromUtf8(lireOctets(chemin)));
    }
    liste.sort();
    return liste;
}

QStringList lignesDuFichier(const QString& chemin)
{
    const QByteArray octets = lireOctets(chemin);
    // A file that cannot be read gives no bytes and so fails this test too; the marker line then
    // shows up in the comparison.
    if (!octets.endsWith("\r\n"))
        return {QStringLiteral("<fichier absent ou sans CR LF final>")};
    // The last CR LF is removed before splitting, otherwise the list would end with an extra empty
    // line.
    QStringList lignes = noyau::depuisPageDeCode(octets.chopped(2)).split(QStringLiteral("\r\n"));
    return lignes;
}

// Heure longue du système : « 14:05:09 » en français, « 2:05:09 PM » sous un Windows anglais.
const QString MotifHeure = QStringLiteral("\\d[\\d:. h]*\\d(?: [AP]M)?");

void comparerLignes(const QStringList& obtenues, const QStringList& modele, const QString& A)
{
    // A difference in size leaves the function here, which keeps the indexes below within both
    // lists.
    QCOMPARE(obtenues.size(), modele.size());
    for (qsizetype i = 0; i < modele.size(); ++i) {
        QString attendue = modele.at(i);
        attendue.replace(QStringLiteral("%A"), A);
        if (attendue.contains(QStringLiteral("%H"))) {
            QStringList morceaux = attendue.split(QStringLiteral("%H"));
            // Each piece is escaped on its own so that parentheses and dots stay literal, while
            // the time pattern inserted between them remains a pattern. "fin (%H)" thus accepts
            // "fin (14:05:09)". The folder was substituted earlier, so its path is escaped as
            // well.
            for (QString& morceau : morceaux)
                morceau = QRegularExpression::escape(morceau);
            const QString motif = morceaux.join(MotifHeure);
            QVERIFY2(QRegularExpression(QStringLiteral("^") + motif + QStringLiteral("$")).match(obtenues.at(i)).hasMatch(),
                     qPrintable(QStringLiteral("ligne %1 : ").arg(i) + obtenues.at(i)));
        } else {
            QCOMPARE(obtenues.at(i), attendue);
        }
    }
}

QStringList avecA(QStringList textes, const QString& A)
{
    for (QString& t : textes)
        t.replace(QStringLiteral("%A"), A);
    return textes;
}

void RapportFactice::afficher()
{
    visible = true;
    ++affichages;
}

void RapportFactice::masquer() { visible = false; }

void RapportFactice::repeindre()
{
    ++repeints;
    // At least one line must have been added before the first repaint, because constLast needs a
    // list that is not empty.
    lignesRepeintes << m_lignes.constLast();
    // Keeps the lines as they stood at the last repaint; lines added since are in m_lignes only.
    repeintes = m_lignes;
}

void RapportFactice::definirTitre(const QString& texte) { m_titre = texte; }
QString RapportFactice::titre() const { return m_titre; }
void RapportFactice::definirDetail(const QString& texte) { m_detail = texte; }
QString RapportFactice::detail() const { return m_detail; }
void RapportFactice::ajouterLigne(const QString& ligne) { m_lignes << ligne; }
QStringList RapportFactice::lignes() const { return m_lignes; }
void RapportFactice::signalerErreur(const QString& texte)
{
    // Goes through the installed dialogs, so in these tests the error is recorded by
    // DialoguesScriptes like any other box.
    noyau::dialogues().message(noyau::TypeBoite::Erreur, noyau::Boutons::Ok, texte);
}

void AttenteFactice::montrer(const QString& element)
{
    montres << element;
    visible = true;
}

void AttenteFactice::masquer() { visible = false; }

bool extraireReellement(const QString& archive, const QString& destination, QString& raison)
{
    return noyau::ExtraireArchiveDeMiseAJour(archive, destination, raison);
}

QString echecCopie(const QString& nom)
{
    return QStringLiteral("La mise à jour \"") + nom +
           QStringLiteral("\" n'a pas pu être installée. Le logiciel n'utilisera pas les données les plus à jour.");
}

// Nine lines in both cases, of which only the seventh depends on the outcome. The "%H" marks are
// resolved by comparerLignes, so a plain equality test would not match.
QStringList lignesDecompression(bool reussie)
{
    return {Tirets,
            QStringLiteral(" "),
            QStringLiteral("Informations : décompression d'un dossier contenant un grand nombre de fichiers."),
            QStringLiteral("En fonction de la puissance de votre ordinateur, cette copie peut durer de quelques secondes à quelques "
                           "minutes! (%H)"),
            QStringLiteral(" "),
            QStringLiteral("Veuillez patientez quelques instants..."),
            reussie ? QStringLiteral("La décompression est terminée, poursuite de la mise à jour en cours... (%H)")
                    : QStringLiteral("Une erreur s'est produite lors de la décompression. Veuillez contacter le support "
                                     "technique de l'application."),
            QStringLiteral(" "),
            Tirets};
}

void EnvironnementInstallation::preparerInstallation()
{
    m_racine = std::make_unique<QTemporaryDir>();
    QVERIFY(m_racine->isValid());
    QDir().mkpath(racine() + QStringLiteral("app/Download"));
    noyau::definirDossierApplication(racine() + QStringLiteral("app"));
    // The program's drive is redirected to the temporary root, the parent of the application
    // folder.
    noyau::definirLecteurDuProgramme(m_racine->path());
    creerArbre(racine(), {QStringLiteral("sentinelle.txt=ne pas toucher"), QStringLiteral("dehors/garde.txt=à garder")});
    // Taken after the witness files are created, as the reference for the check on release.
    m_exterieur = exterieur();
    m_horloge = std::make_unique<HorlogeVirtuelle>();
    m_dialogues = std::make_unique<DialoguesScriptes>();
    m_shell = std::make_unique<ShellFactice>(m_horloge.get());
}

void EnvironnementInstallation::libererInstallation()
{
    // Rien hors du dossier de l'application n'a bougé.
    QCOMPARE(exterieur(), m_exterieur);
    // The immutable flag must be lifted before the root is deleted, because the system refuses to
    // remove a file that carries it.
    for (const QString& chemin : std::as_const(m_immuables))
        lancer(QStringLiteral("chattr"), {QStringLiteral("-i"), chemin});
    m_immuables.clear();
    // Closes the files held open on Windows, which would also prevent the root from being deleted.
    m_ouverts.clear();
    // The shell goes before the clock it points to.
    m_shell.reset();
    m_dialogues.reset();
    m_horloge.reset();
    noyau::definirDossierApplication(QString());
    noyau::definirLecteurDuProgramme(QString());
    m_racine.reset();
}

QString EnvironnementInstallation::A() const { return noyau::dossierApplication(); }

QStringList EnvironnementInstallation::exterieur() const
{
    QStringList liste = instantane(racine());
    // Only names beginning with these two words are watched; the application folder and the zip
    // source are expected to change.
    liste.removeIf([](const QString& e) { return !e.startsWith(QLatin1String("sentinelle")) && !e.startsWith(QLatin1String("dehors")); });
    return liste;
}

// Sous Windows, fichier tenu ouvert sans partage de suppression (QFile n'accorde pas FILE_SHARE_DELETE).
void EnvironnementInstallation::rendreImmuable(const QString& chemin)
{
#ifdef Q_OS_WIN
    auto fichier = std::make_unique<QFile>(chemin);
    QVERIFY(fichier->open(QIODevice::ReadOnly));
    m_ouverts.push_back(std::move(fichier));
#else
    // chattr needs privileges and a file system that supports the flag, so a refusal skips the
    // test instead of failing it.
    if (lancer(QStringLiteral("chattr"), {QStringLiteral("+i"), chemin}) != 0)
        QSKIP("chattr +i n'est pas disponible ici");
    // Remembered only once the flag is set, so that libererInstallation can lift it.
    m_immuables << chemin;
#endif
}

QString EnvironnementInstallation::creerZip(const QString& nom, const QStringList& contenu)
{
    const QString source = racine() + QStringLiteral("source-zip/");
    // Leftovers from an interrupted call would otherwise end up in the archive.
    QDir(source).removeRecursively();
    creerArbre(source, contenu);
    const QString archive = telechargement() + nom;
    // zip updates an archive that already exists, so the entries of an earlier one would remain.
    QFile::remove(archive);
    // Run from inside the source folder on ".", so that the stored names are relative to it.
    if (lancer(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")}, source) != 0)
        qFatal("zip a échoué");
    QDir(source).removeRecursively();
    return archive;
}
