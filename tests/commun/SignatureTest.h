// Clés et signatures au format minisign faites par la libcrypto, sans l'outil minisign : les tests
// des listes signées tournent aussi sous Windows. Que l'outil minisign et ces signatures s'accordent
// est vérifié dans tests/noyau/maj (TestSignature).
#pragma once

#include <QByteArray>
#include <QString>

// Fichier de description d'une publication signée : les trois fichiers qu'il nomme, la taille et
// l'empreinte de chaque liste, la version et l'expiration. `dossiers` nul : pas de liste des dossiers.
QByteArray descriptionPubliee(const QByteArray& fichiers, const QByteArray& dossiers, const QByteArray& version,
                              const QByteArray& expire = "2099-12-31T00:00:00Z");

// Commentaire de confiance qu'écrit l'outil de publication pour le fichier `nom`.
QByteArray commentairePublication(const QByteArray& version, const QByteArray& nom);

class CleDeSignature {
public:
    // Paire de clés Ed25519 neuve.
    static CleDeSignature nouvelle();
    // Clé secrète d'un fichier de minisign sans mot de passe (minisign -G -W), comme celle de la démonstration.
    static CleDeSignature depuisFichier(const QString& cheminSecrete);

    // Clé publique telle que la ligne base64 d'un fichier « .pub » : « Ed », identifiant, clé.
    QString publique() const;
    // Texte d'un fichier « .minisig » pour `contenu` : forme prétraitée (BLAKE2b-512, celle de minisign
    // par défaut) ou ancienne (le contenu lui-même).
    QByteArray signer(const QByteArray& contenu, const QByteArray& commentaireDeConfiance = "fichier de test",
                      bool pretraitee = true) const;
    // Écrit `chemin`.minisig pour le fichier `chemin`.
    void signerFichier(const QString& chemin, const QByteArray& commentaireDeConfiance = "fichier de test",
                       bool pretraitee = true) const;

private:
    QByteArray m_graine;        // 32 octets : la clé secrète Ed25519 de la libcrypto
    QByteArray m_identifiant;   // 8 octets
    QByteArray m_clePublique;   // 32 octets
};
