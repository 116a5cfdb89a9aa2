/*
 * Feeds bytes from memory or from a file into one OpenSSL digest context, then closes it and
 * returns the binary digest. The factories pick the algorithm, and the unique_ptr frees the
 * context through Liberer.
 */
#include "noyau/maj/Empreinte.h"

#include <QFile>

#include <openssl/evp.h>

#include <stdexcept>

namespace noyau {

void Empreinte::Liberer::operator()(EVP_MD_CTX* contexte) const { EVP_MD_CTX_free(contexte); }

Empreinte::Empreinte(const EVP_MD* algorithme) : m_contexte(EVP_MD_CTX_new())
{
    // Seul un manque de mémoire fait échouer l'initialisation d'un algorithme intégré.
    if (!m_contexte || EVP_DigestInit_ex(m_contexte.get(), algorithme, nullptr) != 1)
        throw std::bad_alloc();
}

Empreinte Empreinte::sha256() { return Empreinte(EVP_sha256()); }

Empreinte Empreinte::blake2b512() { return Empreinte(EVP_blake2b512()); }

void Empreinte::ajouter(const char* octets, qint64 taille)
{
    EVP_DigestUpdate(m_contexte.get(), octets, size_t(taille));
}

bool Empreinte::ajouterFichier(const QString& chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    QByteArray tampon(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lus = fichier.read(tampon.data(), tampon.size());
        // Earlier blocks are already in the digest when a read fails, so after false the object
        // must be dropped.
        if (lus < 0)
            return false;
        if (lus == 0)
            return true;
        ajouter(tampon.constData(), lus);
    }
}

QByteArray Empreinte::resultat()
{
    // Sized for the largest digest, then cut to the length OpenSSL reports: 32 bytes for SHA-256,
    // 64 for BLAKE2b-512.
    QByteArray sortie(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int taille = 0;
    EVP_DigestFinal_ex(m_contexte.get(), reinterpret_cast<unsigned char*>(sortie.data()), &taille);
    sortie.resize(taille);
    return sortie;
}

}  // namespace noyau
