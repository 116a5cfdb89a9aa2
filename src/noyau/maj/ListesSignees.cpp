/*
 * Decides whether downloaded update lists may be followed, as a chain that starts at the signed
 * description file. Its signature is checked first, then its publication record ties each list to
 * a size, a SHA-256 and a version. refusDesListesSignees runs the whole chain before installation
 * and turns the outcome into a message, while controlerPublication holds the checks on the record
 * and can also test the expiry when given a time. empreinteConforme then compares a single file
 * with the digest expected for it. Without a built-in key, refusDesListesSignees and
 * empreinteConforme accept without reading any file.
 */
#include "noyau/maj/ListesSignees.h"

#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/Empreinte.h"
#include "noyau/maj/NomsMiseAJour.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/maj/VerificationSignature.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace noyau {

namespace {

// Closing sentence of the refusal messages, which therefore end with a space before it is
// appended. The message for a version that is not newer has its own ending.
const QString Rien = QStringLiteral("Rien n'a été installé ; téléchargez de nouveau la mise à jour.");

// Gives the digest as 64 lowercase hexadecimal digits, or nothing when the file cannot be read to
// its end. Callers must lower the case of the published value before comparing.
std::optional<QByteArray> sha256DuFichier(const QString& chemin)
{
    Empreinte empreinte = Empreinte::sha256();
    if (!empreinte.ajouterFichier(resoudre(chemin)))
        return std::nullopt;
    return empreinte.resultat().toHex();
}

// Raison du refus d'une liste face à sa taille et son empreinte publiées ; vide si elle y correspond.
QString ecartALaPublication(const QString& chemin, const ListePubliee& publiee, const QString& nomDescription)
{
    static const QRegularExpression hexa(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const std::optional<qint64> taille = lireTaille(publiee.taille);
    // Both values are required: a size without a well-formed digest, or the reverse, refuses the
    // list before the file is looked at.
    if (!taille || !hexa.match(publiee.sha256).hasMatch())
        return QStringLiteral("sa taille et son empreinte manquent à l'enregistrement de publication de \"%1\"").arg(nomDescription);
    const QFileInfo fichier(resoudre(chemin));
    // An empty path is how a caller says that the list was not received.
    if (chemin.isEmpty() || !fichier.isFile())
        return QStringLiteral("liste absente");
    // The size is compared before the digest, so a list of the wrong length is refused without
    // being read.
    if (fichier.size() != *taille)
        return QStringLiteral("taille de %1 octets au lieu des %2 de la publication \"%3\"")
            .arg(fichier.size())
            .arg(publiee.taille, nomDescription);
    const auto empreinte = sha256DuFichier(chemin);
    if (!empreinte)
        return QStringLiteral("liste illisible");
    if (*empreinte != publiee.sha256.toLatin1().toLower())
        return QStringLiteral("empreinte différente de celle de la publication \"%1\"").arg(nomDescription);
    return QString();
}

}  // namespace

// Two conditions in order: the signature must hold, and only then is its comment searched for the
// name. Since the comment is split at blanks, a name containing a blank can never match.
QString verifierSignatureDe(const QString& chemin, const QString& nom, const QStringList& cles)
{
    QString commentaire;
    const QString raison = verifierSignature(chemin, cles, &commentaire);
    if (!raison.isEmpty())
        return raison;
    // Le nom est un mot entier du commentaire, seul ou précédé de « file: » (commentaire par défaut de
    // minisign) ; la casse des noms de fichiers ne compte pas.
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    const QStringList mots = commentaire.split(blancs);
    if (!mots.contains(nom, Qt::CaseInsensitive) && !mots.contains(QStringLiteral("file:") + nom, Qt::CaseInsensitive))
        return QStringLiteral("signé pour un autre fichier (commentaire de confiance « %1 »)").arg(texteCourt(commentaire));
    return QString();
}

// The checks run from the record itself to the lists, then to the dates and versions, and the
// first failure decides the result. Version is filled from the start and expire once it is parsed,
// so a refusal can carry them too.
ControlePublication controlerPublication(const DescriptionMaj& description, const QString& nomDescription,
                                         const QString& cheminFichiers, const std::optional<QString>& dossiersRecus,
                                         const QString& versionInstallee, const std::optional<QDateTime>& maintenant)
{
    ControlePublication controle;
    controle.version = description.version;
    // Fills the result for a refusal tied to one file and returns it, so that each check can leave
    // in a single statement.
    const auto refuser = [&](const QString& fichier, const QString& raison) {
        controle.refus = ControlePublication::Refus::Fichier;
        controle.fichier = fichier;
        controle.raison = raison;
        return controle;
    };
    if (!description.publication)
        return refuser(nomDescription, QStringLiteral("il ne porte pas d'enregistrement de publication [PUBLICATION]"));
    if (description.version.isEmpty())
        return refuser(nomDescription, QStringLiteral("son enregistrement de publication ne donne pas de version"));
    // Date et heure en UTC, notées « Z » : une heure locale changerait selon le fuseau de l'utilisateur.
    controle.expire = QDateTime::fromString(description.expire, Qt::ISODate);
    // The final Z is tested apart from the parsing because fromString also accepts ISO dates
    // without a zone, which would be taken as local time.
    if (!description.expire.endsWith(u'Z') || !controle.expire.isValid())
        return refuser(nomDescription, QStringLiteral("sa date d'expiration \"%1\" n'est pas une date et heure ISO 8601 en UTC "
                                                      "(par exemple 2027-03-31T12:00:00Z)")
                                           .arg(description.expire));
    controle.expire = controle.expire.toUTC();
    // L'installation lit les listes sous ces noms : une publication qui en nomme d'autres ne s'installerait pas.
    for (const auto& [nom, attendu] : {std::pair{description.fichiers, noms::ListeFichiers},
                                       std::pair{description.dossiers, noms::ListeDossiers}}) {
        // An empty name passes here. For the folder list it means that the publication has none;
        // the file list still has to match its size and digest below.
        if (!nom.isEmpty() && nom.compare(attendu, Qt::CaseInsensitive) != 0)
            return refuser(nomDescription, QStringLiteral("il nomme la liste \"%1\" au lieu de %2").arg(texteCourt(nom), attendu));
    }

    const QString raisonFichiers = ecartALaPublication(cheminFichiers, description.listeFichiers, nomDescription);
    if (!raisonFichiers.isEmpty())
        return refuser(description.fichiers, raisonFichiers);
    // Sans liste reçue (vérification au démarrage), celle des dossiers n'est pas contrôlée.
    const QString cheminDossiers = dossiersRecus.value_or(QString());
    // A folder list that is named is checked even when its path is empty or its file is missing,
    // which then gives the refusal for an absent list. Only nullopt skips the check.
    if (dossiersRecus && !description.dossiers.isEmpty()) {
        const QString raisonDossiers = ecartALaPublication(cheminDossiers, description.listeDossiers, nomDescription);
        if (!raisonDossiers.isEmpty())
            return refuser(description.dossiers, raisonDossiers);
    } else if (!cheminDossiers.isEmpty() && fichierExiste(cheminDossiers)) {
        // Restée d'une autre mise à jour : ses opérations ne sont pas celles de cette publication.
        return refuser(cheminDossiers.mid(std::max(cheminDossiers.lastIndexOf(u'\\'), cheminDossiers.lastIndexOf(u'/')) + 1),
                       QStringLiteral("liste des dossiers que la publication \"%1\" ne nomme pas").arg(nomDescription));
    }
    const QString versionListe = versionDeLaListe(cheminFichiers);
    if (versionListe.isEmpty())
        return refuser(description.fichiers, QStringLiteral("la liste ne donne pas de version (clé Version de la section %1)").arg(noms::SectionVersion));
    // The two versions are compared as exact text, so 1.2 in the list and 1.2.0 in the publication
    // are refused even if they would rank as equal.
    if (versionListe != description.version)
        return refuser(description.fichiers, QStringLiteral("la liste apporte la version %1 et la publication \"%2\" la version %3")
                                                 .arg(versionListe, nomDescription, description.version));
    // Tested before the installed version, so a publication that is both expired and not newer is
    // reported as expired. An expiry equal to the current time still passes.
    if (maintenant && controle.expire < *maintenant) {
        controle.refus = ControlePublication::Refus::Expiree;
        return controle;
    }
    if (!versionPlusGrande(description.version, versionInstallee))
        controle.refus = ControlePublication::Refus::Rejouee;
    return controle;
}

// Prints the time as it stands beside the UTC label, so the caller must pass a UTC value, as
// controlerPublication provides. For 2027-03-31T12:00:00Z the text shows 31/03/2027 and 12:00.
QString messageExpiration(const QDateTime& expire)
{
    return QStringLiteral("Les informations de mise à jour publiées par le serveur ont expiré le %1 à %2 (UTC) : aucune mise à jour "
                          "de ce serveur n'est proposée. Le serveur ne donne peut-être plus les dernières mises à jour ; "
                          "réessayez plus tard ou contactez le support technique de l'application.")
        .arg(expire.toString(QStringLiteral("dd/MM/yyyy")), expire.toString(QStringLiteral("HH:mm")));
}

QString messagePublicationRejouee(const QString& version, const QString& versionInstallee)
{
    return QStringLiteral("La liste signée du serveur de mise à jour apporte la version %1, qui n'est pas plus récente que la version "
                          "installée %2 : rien n'est proposé.")
        .arg(texteCourt(version), versionInstallee);
}

QString refusDesListesSignees(const QString& dossierTelechargement, const QString& nomDescription, const QString& versionInstallee)
{
    if (clesDeConfiance().isEmpty())
        return {};
    // The name is joined to the download folder just below, so it must be a plain file name before
    // any path is built from it.
    if (!estNomDeFichierSimple(nomDescription))
        return QStringLiteral("La mise à jour est refusée : le nom du fichier de description \"%1\" n'est pas un simple nom de fichier. ")
                   .arg(texteCourt(nomDescription)) +
               Rien;
    const QString cheminDescription = dossierTelechargement + nomDescription;
    // The signature is checked before the description is parsed, so no value of an unverified file
    // is used for the later checks.
    const QString raisonDescription = verifierSignatureDe(cheminDescription, nomDescription, clesDeConfiance());
    if (!raisonDescription.isEmpty())
        return QStringLiteral("La mise à jour est refusée : le fichier de description \"%1\" n'a pas de signature valide de l'éditeur "
                              "(%2). ")
                   .arg(nomDescription, raisonDescription) +
               Rien;
    const DescriptionMaj description = lireDescriptionMaj(cheminDescription);
    // The lists are looked up under their fixed names, not those of the description;
    // controlerPublication refuses a description that names others.
    for (const QString& nom : {noms::ListeFichiers, noms::ListeDossiers}) {
        const QString liste = dossierTelechargement + nom;
        // Sans liste des dossiers, il n'y a pas d'opération sur les dossiers à croire.
        if (nom == noms::ListeDossiers && !fichierExiste(liste))
            continue;
        // The fixed name is also the one the signature comment must carry, so a signed folder list
        // cannot stand in for the file list.
        const QString raison = verifierSignatureDe(liste, nom, clesDeConfiance());
        if (!raison.isEmpty())
            return QStringLiteral("La mise à jour est refusée : la liste \"%1\" n'a pas de signature valide de l'éditeur (%2). ")
                       .arg(nom, raison) +
                   Rien;
    }
    // L'expiration ne compte qu'à la recherche : une mise à jour téléchargée à temps s'installe encore.
    const ControlePublication controle =
        controlerPublication(description, nomDescription, dossierTelechargement + noms::ListeFichiers,
                             dossierTelechargement + noms::ListeDossiers, versionInstallee, std::nullopt);
    // Expiree shares the accepting branch to complete the switch; it cannot come back here because
    // no current time was passed.
    switch (controle.refus) {
    case ControlePublication::Refus::Aucun:
    case ControlePublication::Refus::Expiree:
        return {};
    case ControlePublication::Refus::Fichier:
        return QStringLiteral("La mise à jour est refusée : le fichier \"%1\" ne correspond pas à la publication signée (%2). ")
                   .arg(texteCourt(controle.fichier), controle.raison) +
               Rien;
    case ControlePublication::Refus::Rejouee:
        return QStringLiteral("La mise à jour est refusée : elle apporte la version %1, qui n'est pas plus récente que la version "
                              "installée %2. Rien n'a été installé.")
            .arg(texteCourt(controle.version), versionInstallee);
    }
    return {};
}

bool empreinteConforme(const QString& fichier, const QString& sha256Attendu)
{
    if (clesDeConfiance().isEmpty())
        return true;
    const auto empreinte = sha256DuFichier(fichier);
    // With a key built in, an unreadable file or an empty expected digest gives false. Blanks
    // around the expected value and its letter case do not matter.
    return empreinte && !sha256Attendu.trimmed().isEmpty() && *empreinte == sha256Attendu.trimmed().toLatin1().toLower();
}

}  // namespace noyau
