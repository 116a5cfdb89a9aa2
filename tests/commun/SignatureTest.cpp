/*
 * Builds the minisign keys, signatures and publication descriptions used by the signed-list tests.
 * A key object is filled either with random bytes or from an unencrypted secret file, and both
 * ways yield the same three fields: seed, identifier and public key. Signing rebuilds the
 * libcrypto key from the seed for each signature, then lays the result out as minisign text. A
 * libcrypto failure or an unreadable key file ends the program through qFatal.
 */
#include "SignatureTest.h"

#include "FichiersTest.h"
#include "noyau/maj/Empreinte.h"

#include <QList>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace {

using Cle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Cle cleSecrete(const QByteArray& graine)
{
    // Ed25519 takes a raw seed of exactly 32 bytes; with another length libcrypto returns null,
    // which the callers test before use.
    return Cle(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(graine.constData()),
                                            size_t(graine.size())),
               EVP_PKEY_free);
}

QByteArray signerEd25519(const QByteArray& graine, const QByteArray& message)
{
    const Cle cle = cleSecrete(graine);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexte(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t taille = size_t(signature.size());
    // Ed25519 hashes internally, so no digest is named and the message goes through in a single
    // call. `taille` enters as the buffer's capacity, 64, and leaves as the length written.
    if (!cle || !contexte || EVP_DigestSignInit(contexte.get(), nullptr, nullptr, nullptr, cle.get()) != 1
        || EVP_DigestSign(contexte.get(), reinterpret_cast<unsigned char*>(signature.data()), &taille,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) != 1)
        qFatal("signature Ed25519 impossible");
    return signature;
}

}  // namespace

QByteArray descriptionPubliee(const QByteArray& fichiers, const QByteArray& dossiers, const QByteArray& version,
                              const QByteArray& expire)
{
    const auto mesures = [](const QByteArray& contenu) {
        noyau::Empreinte empreinte = noyau::Empreinte::sha256();
        empreinte.ajouter(contenu.constData(), contenu.size());
        return "Taille=" + QByteArray::number(contenu.size()) + "\r\nSha256=" + empreinte.resultat().toHex() + "\r\n";
    };
    QByteArray description = "[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n" + mesures(fichiers);
    // Null and empty differ here: an empty but non-null list still gets its section, with
    // Taille=0.
    if (!dossiers.isNull())
        description += "[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n" + mesures(dossiers);
    return description + "[PUBLICATION]\r\nVersion=" + version + "\r\nExpire=" + expire + "\r\n";
}

QByteArray commentairePublication(const QByteArray& version, const QByteArray& nom)
{
    return "Ondrel " + version + " " + nom + " signé le 2026-01-01T00:00:00Z";
}

CleDeSignature CleDeSignature::nouvelle()
{
    CleDeSignature cle;
    cle.m_graine.resize(32);
    cle.m_identifiant.resize(8);
    // fillRange counts 32-bit words: 8 words fill the 32-byte seed and 2 words the 8-byte
    // identifier, so both arrays must be resized first.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(cle.m_graine.data()), 8);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(cle.m_identifiant.data()), 2);
    const Cle secrete = cleSecrete(cle.m_graine);
    cle.m_clePublique.resize(32);
    size_t taille = 32;
    if (!secrete || EVP_PKEY_get_raw_public_key(secrete.get(), reinterpret_cast<unsigned char*>(cle.m_clePublique.data()), &taille) != 1)
        qFatal("clé Ed25519 impossible");
    return cle;
}

CleDeSignature CleDeSignature::depuisFichier(const QString& cheminSecrete)
{
    // Après « Ed », l'algorithme de dérivation (nul : pas de mot de passe), « B2 », le sel et les
    // deux limites (48 octets) : identifiant (8), clé secrète de libsodium (graine puis clé publique).
    const QByteArray octets = QByteArray::fromBase64(lireOctets(cheminSecrete).split('\n').value(1));
    // The explicit length 6 keeps the two null bytes in the comparison. A file without a second
    // line decodes to nothing and fails on the size.
    if (octets.size() != 158 || !octets.startsWith(QByteArray("Ed\0\0B2", 6)))
        qFatal("clé secrète minisign illisible ou protégée par un mot de passe : %s", qPrintable(cheminSecrete));
    CleDeSignature cle;
    // Offsets follow from the layout: 6 + 48 = 54 for the identifier, 54 + 8 = 62 for the seed, 62
    // + 32 = 94 for the public key.
    cle.m_identifiant = octets.mid(54, 8);
    cle.m_graine = octets.mid(62, 32);
    cle.m_clePublique = octets.mid(94, 32);
    return cle;
}

QString CleDeSignature::publique() const
{
    return QString::fromLatin1((QByteArray("Ed") + m_identifiant + m_clePublique).toBase64());
}

QByteArray CleDeSignature::signer(const QByteArray& contenu, const QByteArray& commentaireDeConfiance, bool pretraitee) const
{
    QByteArray signe = contenu;
    if (pretraitee) {
        noyau::Empreinte empreinte = noyau::Empreinte::blake2b512();
        empreinte.ajouter(contenu.constData(), contenu.size());
        signe = empreinte.resultat();
    }
    const QByteArray signature = signerEd25519(m_graine, signe);
    // The second signature covers the 64 raw bytes of the first plus the comment without its
    // "trusted comment: " prefix, so neither can be changed alone.
    const QByteArray globale = signerEd25519(m_graine, signature + commentaireDeConfiance);
    return "untrusted comment: signature faite pour les tests\n"
           + (QByteArray(pretraitee ? "ED" : "Ed") + m_identifiant + signature).toBase64() + "\ntrusted comment: "
           + commentaireDeConfiance + "\n" + globale.toBase64() + "\n";
}

void CleDeSignature::signerFichier(const QString& chemin, const QByteArray& commentaireDeConfiance, bool pretraitee) const
{
    ecrireOctets(chemin + QStringLiteral(".minisig"), signer(lireOctets(chemin), commentaireDeConfiance, pretraitee));
}
