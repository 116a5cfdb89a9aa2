/*
 * Runs a command of the zip components and keeps its outcome. Execute clears the previous results,
 * calls the derived class's executer and stores its return value in ErrorCode. Meanwhile
 * signalerMajeur and signalerMineur pass progress to the callbacks, each with its own last state,
 * so a repeated state is not sent twice.
 */
#include "noyau/archives/DynaZip.h"

#include <algorithm>
#include <cerrno>

#include "plateforme/Plateforme.h"

namespace noyau {

bool TDynaZip::Execute(int code)
{
    if (code < 1 || code > 9)
        return false;
    // Des milliers de tampons de zlib alloués puis libérés : qu'ils restent dans le tas.
    plateforme::garderGrandesAllocations();
    // Puts the percentage back to -1, so the first signal of a new command gets through.
    m_majeur = {};
    m_mineur = {};
    Raison.clear();
    FichierEnCause.clear();
    FichiersTraites = 0;
    DatesNonPosees = 0;
    Octets = 0;
    ErrorCode = executer(code);
    return ErrorCode == Reussie;
}

bool TDynaZip::signalerMajeur(const QString& texte, int pourcentage)
{
    return signaler(OnMajorCallback, m_majeur, texte, pourcentage);
}

bool TDynaZip::signalerMineur(const QString& texte, int pourcentage)
{
    return signaler(OnMinorCallback, m_mineur, texte, pourcentage);
}

int TDynaZip::resultatEcriture(const std::filesystem::path& dossier) { return resultatSysteme(errno, dossier); }

int TDynaZip::resultatSysteme(int erreurSysteme, const std::filesystem::path& dossier)
{
    if (erreurSysteme == ENOSPC)
        return DisquePlein;
    if (erreurSysteme == EACCES || erreurSysteme == EPERM || erreurSysteme == EROFS)
        return AccesRefuse;
    // Other errors may still come from a full volume: under 1 MiB available counts as DisquePlein.
    std::error_code erreur;
    const std::filesystem::space_info place = std::filesystem::space(dossier, erreur);
    return !erreur && place.available < 1024 * 1024 ? DisquePlein : EcritureImpossible;
}

int TDynaZip::pourcentage(qint64 fait, qint64 total)
{
    if (total <= 0)
        return 100;
    return static_cast<int>(std::clamp<qint64>(fait * 100 / total, 0, 100));
}

bool TDynaZip::signaler(const TEvenementEtat& evenement, DernierEtat& dernier, const QString& texte, int pourcentage)
{
    pourcentage = std::clamp(pourcentage, 0, 100);
    if (!evenement || (pourcentage == dernier.pourcentage && texte == dernier.texte))
        return false;
    // Stored before the call, so the same state signalled again from inside the callback is
    // dropped.
    dernier = {texte, pourcentage};
    bool annuler = false;
    evenement(texte, pourcentage, annuler);
    return annuler;
}

}  // namespace noyau
