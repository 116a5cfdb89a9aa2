/*
 * Checks a downloaded file against the detached minisign signature stored beside it, and supplies
 * the public keys that such checks accept. verifierSignature parses the signature file, picks the
 * key whose identifier matches, then verifies two Ed25519 signatures in turn: one over the file or
 * its BLAKE2b-512 hash, one over the first signature joined to the trusted comment. The parsers
 * return nullopt on malformed input, so the size checks made there hold for the later steps. The
 * accepted keys are either the built-in ones or a process-wide list that replaces them.
 */
#include "noyau/maj/VerificationSignature.h"

#include "noyau/maj/Empreinte.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/maj/NomsMiseAJour.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace noyau {

namespace {

constexpr qsizetype TailleIdentifiant = 8;
constexpr qsizetype TailleCle = 32;
constexpr qsizetype TailleSignature = 64;
// Un fichier de signature fait moins de 1 ko ; au-delà, ce n'en est pas un.
constexpr qint64 TailleMaxSignature = 64 * 1024;

const QByteArray PrefixeNonFiable = "untrusted comment:";
// The final space belongs to the prefix: the global signature covers the text after it, so
// dropping the space here would make that check fail.
const QByteArray PrefixeDeConfiance = "trusted comment: ";

struct CleMinisign {
    QByteArray identifiant;
    QByteArray cle;
};

struct SignatureMinisign {
    bool prehachee = false;  // « ED » : sur l'empreinte BLAKE2b-512 ; « Ed » : sur le fichier
    QByteArray identifiant;
    QByteArray signature;
    QByteArray commentaire;  // texte du commentaire de confiance, sans son préfixe
    QByteArray signatureGlobale;
};

// Base64 strict : tout caractère étranger refuse le texte.
std::optional<QByteArray> base64(const QByteArray& texte)
{
    const auto decode = QByteArray::fromBase64Encoding(texte, QByteArray::AbortOnBase64DecodingErrors);
    if (!decode)
        return std::nullopt;
    return *decode;
}

// Ligne base64 seule, ou fichier « .pub » : la dernière ligne non vide porte la clé.
std::optional<CleMinisign> lireCle(const QString& texte)
{
    const QList<QByteArray> lignes = texte.toLatin1().split('\n');
    QByteArray ligne;
    // Each non-empty line overwrites the previous one, so a comment line ahead of the key is
    // passed over. Text with no such line leaves an empty value, which the size test below
    // refuses.
    for (const QByteArray& l : lignes)
        if (!l.trimmed().isEmpty())
            ligne = l.trimmed();
    const auto octets = base64(ligne);
    if (!octets || octets->size() != 2 + TailleIdentifiant + TailleCle || !octets->startsWith("Ed"))
        return std::nullopt;
    return CleMinisign{octets->mid(2, TailleIdentifiant), octets->mid(2 + TailleIdentifiant)};
}

std::optional<SignatureMinisign> lireSignature(const QByteArray& contenu)
{
    QList<QByteArray> lignes = contenu.split('\n');
    // A carriage return left on the comment line would become part of the signed text and fail the
    // global signature.
    for (QByteArray& ligne : lignes)
        if (ligne.endsWith('\r'))
            ligne.chop(1);
    while (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    // Exactly four lines: untrusted comment, signature, trusted comment, global signature. The
    // text of the first is checked for its prefix only, as no signature covers it.
    if (lignes.size() != 4 || !lignes[0].startsWith(PrefixeNonFiable) || !lignes[2].startsWith(PrefixeDeConfiance))
        return std::nullopt;
    const auto signature = base64(lignes[1]);
    const auto globale = base64(lignes[3]);
    if (!signature || signature->size() != 2 + TailleIdentifiant + TailleSignature || !globale ||
        globale->size() != TailleSignature)
        return std::nullopt;
    SignatureMinisign s;
    if (signature->startsWith("ED"))
        s.prehachee = true;
    else if (!signature->startsWith("Ed"))
        return std::nullopt;
    s.identifiant = signature->mid(2, TailleIdentifiant);
    s.signature = signature->mid(2 + TailleIdentifiant);
    s.commentaire = lignes[2].mid(PrefixeDeConfiance.size());
    s.signatureGlobale = *globale;
    return s;
}

bool ed25519Valide(const QByteArray& cle, const QByteArray& signature, const QByteArray& message)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(cle.constData()),
                                    size_t(cle.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexte(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 se vérifie d'un seul appel, sans empreinte intermédiaire.
    return pkey && contexte && EVP_DigestVerifyInit(contexte.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(contexte.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

}  // namespace

QStringList clesPubliquesConstruites()
{
    QStringList cles;
    // La clé de démonstration n'est intégrée que dans une construction de démonstration demandée comme telle.
    for (const char* cle : {ONDREL_CLE_PUBLIQUE_1, ONDREL_CLE_PUBLIQUE_2, ONDREL_DEMO_INTEGREE ? ONDREL_CLE_DEMO : ""})
        if (*cle)
            cles.append(QString::fromLatin1(cle));
    return cles;
}

namespace {
// nullopt means the built-in keys; an empty list is a different choice, with which
// verifierSignature refuses every file.
std::optional<QStringList> clesChoisies;
}  // namespace

QStringList clesDeConfiance() { return clesChoisies ? *clesChoisies : clesPubliquesConstruites(); }

void definirClesDeConfiance(const std::optional<QStringList>& cles) { clesChoisies = cles; }

// Returns an empty string on success, otherwise the reason in French for display. The comment is
// written only on success, so the caller's string is untouched after a refusal.
QString verifierSignature(const QString& chemin, const QStringList& clesPubliques, QString* commentaireDeConfiance)
{
    const QString reel = resoudre(chemin);
    QFile fichierSignature(resoudre(chemin + noms::SuffixeSignature));
    if (!fichierSignature.exists())
        return QStringLiteral("signature absente");
    if (!fichierSignature.open(QIODevice::ReadOnly))
        return QStringLiteral("signature illisible");
    const auto signature = lireSignature(fichierSignature.read(TailleMaxSignature));
    if (!signature)
        return QStringLiteral("fichier de signature mal formé");

    if (clesPubliques.isEmpty())
        return QStringLiteral("aucune clé publique de confiance");
    std::optional<CleMinisign> cle;
    // Unreadable keys are skipped rather than fatal, so one bad entry does not block the others.
    // The identifier only selects the key; the proof comes from the Ed25519 checks.
    for (const QString& texte : clesPubliques) {
        const auto candidate = lireCle(texte);
        if (candidate && candidate->identifiant == signature->identifiant)
            cle = candidate;
    }
    if (!cle)
        return QStringLiteral("signée par une autre clé");

    QByteArray message;
    // The prehashed form signs the 64-byte digest; the other form needs the whole file in memory,
    // since Ed25519 takes its message in one call.
    if (signature->prehachee) {
        Empreinte empreinte = Empreinte::blake2b512();
        if (!empreinte.ajouterFichier(reel))
            return QStringLiteral("fichier signé illisible");
        message = empreinte.resultat();
    } else {
        QFile fichier(reel);
        if (!fichier.open(QIODevice::ReadOnly))
            return QStringLiteral("fichier signé illisible");
        message = fichier.readAll();
    }
    if (!ed25519Valide(cle->cle, signature->signature, message))
        return QStringLiteral("signature invalide");
    // Ties the comment to this very signature: the message is the 64 raw signature bytes followed
    // by the comment, without tag or identifier. A comment taken from another signature therefore
    // fails.
    if (!ed25519Valide(cle->cle, signature->signatureGlobale, signature->signature + signature->commentaire))
        return QStringLiteral("commentaire de confiance modifié");
    if (commentaireDeConfiance)
        *commentaireDeConfiance = QString::fromUtf8(signature->commentaire);
    return QString();
}

// Removal results are ignored, so a file that has no signature beside it is handled the same way.
void effacerAvecSignature(const QString& chemin)
{
    QFile::remove(resoudre(chemin));
    QFile::remove(resoudre(chemin + noms::SuffixeSignature));
}

}  // namespace noyau
