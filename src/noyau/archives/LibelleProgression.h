// Lignes de la fenêtre de progression formées à partir des textes d'état du moteur zip.
#pragma once

#include <QString>

namespace noyau {

enum class EtatZip {
    MajeurExtraction,   // ligne du compteur, extraction
    MineurExtraction,   // ligne de l'élément en cours, extraction
    MajeurCompression,  // ligne du compteur, compression
    MineurCompression,  // ligne de l'élément en cours, compression
};

QString libelleProgression(EtatZip etat, const QString& texteMoteur);

}  // namespace noyau
