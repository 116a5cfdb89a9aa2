// Empreinte calculée au fil des octets (SHA-256 ou BLAKE2b-512) par la libcrypto d'OpenSSL.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;

namespace noyau {

class Empreinte {
public:
    static Empreinte sha256();
    static Empreinte blake2b512();

    void ajouter(const char* octets, qint64 taille);
    // Ajoute tout le contenu du fichier (chemin réel) ; faux s'il ne se lit pas en entier.
    bool ajouterFichier(const QString& chemin);
    // Empreinte binaire des octets ajoutés ; à demander une seule fois.
    QByteArray resultat();

private:
    struct Liberer {
        void operator()(EVP_MD_CTX* contexte) const;
    };
    explicit Empreinte(const EVP_MD* algorithme);

    std::unique_ptr<EVP_MD_CTX, Liberer> m_contexte;
};

}  // namespace noyau
