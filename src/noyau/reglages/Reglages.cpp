#include "noyau/reglages/Reglages.h"

#include "noyau/commun/Services.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/reglages/Configuration.h"

#include <algorithm>
#include <vector>

namespace noyau {

QString Reglages::fichier() { return dossierApplication() + QStringLiteral("config.ini"); }

void Reglages::charger() { charger(Profil(fichier())); }

void Reglages::charger(const Profil& ini)
{
    for (const Reglage& r : tableReglages()) {
        const QString valeur = lireReglage(ini, r);
        if (r.coche)
            this->*r.coche = estCochee(r, valeur);
        else if (r.texte)
            this->*r.texte = valeur;
        else
            this->*r.drapeau = valeurDrapeau(valeur);
    }
}

bool Reglages::enregistrer(QString* refusee) const
{
    Profil ini(fichier());
    return enregistrer(ini, refusee);
}

bool Reglages::enregistrer(Profil& ini, QString* refusee) const
{
    const auto ecrire = [&](const char* section, const char* cle, const QString& valeur) {
        if (ini.ecrire(QString::fromUtf8(section), QString::fromUtf8(cle), valeur))
            return true;
        if (refusee)
            *refusee = QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(cle);
        return false;
    };
    const auto valeur = [this](const Reglage& r) {
        if (r.valeurEcrite)
            return QString::fromUtf8(r.valeurEcrite);
        if (r.coche)
            return (this->*r.coche) ? QStringLiteral("1") : QStringLiteral("0");
        if (r.texte)
            return this->*r.texte;
        return QString::number(this->*r.drapeau);
    };

    std::vector<const Reglage*> ordre;
    for (const Reglage& r : tableReglages())
        if (r.rangEcriture > 0)
            ordre.push_back(&r);
    std::sort(ordre.begin(), ordre.end(), [](const Reglage* a, const Reglage* b) { return a->rangEcriture < b->rangEcriture; });
    for (const Reglage* r : ordre)
        if (!ecrire(r->section, r->cle, valeur(*r)))
            return false;

    // Les adresses par défaut sont écrites à chaque enregistrement de cette exécution :
    // la valeur en mémoire reste « 0 ».
    if (MiseAjourURL == QLatin1String("0"))
        return ecrire("MAJ", "URLDeTelechargement1", QStringLiteral("http://" ONDREL_HOTE_MAJ_1 "/logiciels/ci/ondrel")) &&
               ecrire("MAJ", "URLDeTelechargement2", QStringLiteral("http://" ONDREL_HOTE_MAJ_2 "/logiciels/ci/ondrel")) &&
               ecrire("MAJ", "MiseAjourURL", QStringLiteral("1"));
    return true;
}

const QString& Reglages::relireVersionInstallee()
{
    VersionInstallee = lireReglage(Profil(fichier()), reglage("VERSION", "VersionInstallee"));
    return VersionInstallee;
}

bool Reglages::enregistrerVersionInstallee(const QString& version)
{
    if (!Profil(fichier()).ecrire(QStringLiteral("VERSION"), QStringLiteral("VersionInstallee"), version))
        return false;
    VersionInstallee = version;
    return true;
}

PortsEnVigueur portsEnVigueur() { return portsEnVigueur(Reglages::fichier()); }

PortsEnVigueur portsEnVigueur(const QString& cheminConfiguration)
{
    const Profil ini(cheminConfiguration);
    const Reglage& web = reglage("EDIT", "PortServeurApache");
    const Reglage& impression = reglage("EDIT", "PortServeurTomcat");
    // Sans clé, l'ancien port d'impression est 8080, celui de Tomcat tel qu'il est installé, et non le 8081 que montre la case.
    return {texteCourt(lireReglage(ini, web)),
            texteCourt(ini.lire(QString::fromUtf8(impression.section), QString::fromUtf8(impression.cle), QStringLiteral("8080")))};
}

}  // namespace noyau
