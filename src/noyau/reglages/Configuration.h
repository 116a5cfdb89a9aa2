// Table des réglages de config.ini (section, clé, défaut, genre, rang d'écriture, valeur des
// Reglages qui le garde) : la lecture et l'enregistrement des Reglages la parcourent.
#pragma once

#include "noyau/reglages/Reglages.h"

#include <QString>

#include <span>

namespace noyau {

class Profil;

// Défaut de plusieurs clés : une clé absente se voit dans sa case ou dans un chemin.
inline constexpr const char* ErreurDeLecture = "Erreur de lecture du fichier de configuration";

enum class GenreReglage {
    CaseSaufZero,  // option vraie pour toute valeur autre que « 0 »
    CaseSiUn,      // option vraie pour « 1 » seulement
    Edition,       // texte d'une zone d'édition, pris entier
    TexteCourt,    // texte coupé à 255 caractères
    Port,          // numéro de port, 0 si la valeur n'en est pas un
};

struct Reglage {
    const char* section;
    const char* cle;
    const char* defaut;                  // UTF-8
    GenreReglage genre;
    int rangEcriture = 0;                // place dans l'enregistrement (1 : première) ; 0 : jamais écrit
    bool Reglages::*option = nullptr;    // option (case ou drapeau) qui le garde
    QString Reglages::*texte = nullptr;  // zone d'édition ou texte court qui le garde
    quint16 Reglages::*port = nullptr;   // port qui le garde
    const char* valeurEcrite = nullptr;  // valeur toujours enregistrée, quelle que soit la lue
};

// Les 39 clés dans l'ordre de lecture.
std::span<const Reglage> tableReglages();

// Ligne de la table ; une clé absente de la table est une faute de programmation (std::logic_error).
const Reglage& reglage(const char* section, const char* cle);

// Valeur lue d'une clé (défaut de la table si elle manque), coupée à 255 caractères pour un texte court.
QString lireReglage(const Profil& ini, const Reglage& reglage);

bool estCochee(const Reglage& reglage, const QString& valeur);

}  // namespace noyau
