/*
 * Tests for a file in a subfolder of the application folder, after passing both names through
 * texteCourt.
 */
#include "FichierPresent.h"

#include "Fichiers.h"
#include "Profil.h"
#include "Services.h"

namespace noyau {

bool FichierPresent(const QString& nomFichier, const QString& nomDossier)
{
    return fichierExiste(dossierApplication() + texteCourt(nomDossier) + QLatin1Char('\\') + texteCourt(nomFichier));
}

}  // namespace noyau
