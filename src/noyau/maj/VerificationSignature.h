// Vérification d'une signature minisign (fichier « .minisig » voisin) avec des clés publiques de confiance.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace noyau {

// Clés publiques de l'éditeur intégrées à la construction (texte base64 d'une clé minisign),
// sans les réglages vides, puis la clé de démonstration si la construction l'intègre : une liste vide
// veut dire qu'aucune clé n'est intégrée.
QStringList clesPubliquesConstruites();

// Clés de confiance en vigueur : celles de la construction, sauf si un test en a choisi d'autres
// (std::nullopt rend celles de la construction). Vide : les fichiers de mise à jour ne sont pas signés.
QStringList clesDeConfiance();
void definirClesDeConfiance(const std::optional<QStringList>& cles);

// Vérifie `chemin` (joint à la manière de Windows) avec `chemin` + ".minisig" : signature Ed25519
// sur l'empreinte BLAKE2b-512 du fichier (« ED ») ou sur le fichier lui-même (« Ed »), faite par
// l'une des `clesPubliques` (ligne base64 ou fichier « .pub » entier), et signature globale du
// commentaire de confiance. Rend une chaîne vide si tout est valide, sinon la raison en français.
// `commentaireDeConfiance`, s'il est donné, reçoit ce commentaire quand la signature est valide.
QString verifierSignature(const QString& chemin, const QStringList& clesPubliques,
                          QString* commentaireDeConfiance = nullptr);

// Efface `chemin` (joint à la manière de Windows) et sa signature voisine : une signature restée
// seule pourrait sinon passer pour celle d'un autre fichier du même nom.
void effacerAvecSignature(const QString& chemin);

}  // namespace noyau
