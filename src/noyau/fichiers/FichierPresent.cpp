/*
 * Builds the path without adding a separator after the application folder, which already ends with
 * one, then tests for an ordinary file.
 */
#include "noyau/fichiers/FichierPresent.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"

namespace noyau {

bool FichierPresent(const QString& nomFichier, const QString& nomDossier)
{
    return fichierExiste(dossierApplication() + texteCourt(nomDossier) + QLatin1Char('\\') + texteCourt(nomFichier));
}

}  // namespace noyau
