/*
 * Returns the drive imposed through definirLecteurDuProgramme while it is non-empty, otherwise
 * asks the platform at each call; lecteurSysteme ignores the imposed value.
 */
#include "noyau/commun/LecteurDuProgramme.h"

#include "plateforme/Plateforme.h"

namespace noyau {

namespace {
QString lecteurImpose;
}

QString lecteurDuProgramme()
{
    return lecteurImpose.isEmpty() ? QString::fromStdString(plateforme::lecteurDuProgramme()) : lecteurImpose;
}

void definirLecteurDuProgramme(const QString& lecteur) { lecteurImpose = lecteur; }

QString lecteurSysteme() { return QString::fromStdString(plateforme::lecteurSysteme()); }

}  // namespace noyau
