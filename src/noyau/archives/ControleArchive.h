// Contrôle d'une archive zip entière avant d'en rien extraire, comme le fait Info-ZIP : la
// restauration et l'installation des mises à jour refusent la même archive pour la même raison.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

struct zip;

namespace noyau {

struct ControleArchive {
    int code = 0;         // TDynaZip::Resultat : Reussie, ArchiveDangereuse ou ArchiveRefusee
    std::string entree;   // entrée en cause, s'il y en a une
    QString raison;       // pourquoi l'archive est refusée, en français (une proposition sans point)
};

// Pas deux enregistrements de fin qui finissent chacun le fichier (une archive cachée dans le
// commentaire d'une autre) ; le répertoire central du dernier là où il le dit ; des noms sans octet
// nul ; le nom de chaque en-tête local égal à celui du répertoire central ; les données de chaque
// entrée dans l'archive, sans chevauchement (plages exactes). `za` : la même archive ouverte par
// libzip, dont les entrées doivent être celles du répertoire central lu ici (CRC et tailles).
ControleArchive controlerArchive(const std::filesystem::path& archive, zip* za);

}  // namespace noyau
