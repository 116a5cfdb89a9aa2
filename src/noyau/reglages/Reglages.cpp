/*
 * Moves settings between config.ini and the Reglages members by following the member pointers of
 * the table rows. Loading fills the members in table order; saving sorts the ranked rows and hands
 * Profil one batch. The installed version and the ports in force have their own paths, which open
 * the file again at each call instead of relying on what was loaded earlier.
 */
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
        // A row has exactly one member pointer set, so the last branch can only be a port. Text
        // that is not a port becomes 0, which later keeps enregistrer from writing that key.
        if (r.option)
            this->*r.option = estCochee(r, valeur);
        else if (r.texte)
            this->*r.texte = valeur;
        else
            this->*r.port = portDepuisTexte(valeur).value_or(0);
    }
}

bool Reglages::enregistrer() const
{
    Profil ini(fichier());
    return enregistrer(ini);
}

bool Reglages::enregistrer(Profil& ini) const
{
    std::vector<const Reglage*> ordre;
    for (const Reglage& r : tableReglages())
        // Un port qui n'en est pas un n'est pas réécrit : le fichier garde ce qu'il avait.
        if (r.rangEcriture > 0 && !(r.port && this->*r.port == 0))
            ordre.push_back(&r);
    // std::sort is not stable; the result is fixed only because the ranks kept here are all
    // different.
    std::sort(ordre.begin(), ordre.end(), [](const Reglage* a, const Reglage* b) { return a->rangEcriture < b->rangEcriture; });

    QList<EcritureProfil> ecritures;
    for (const Reglage* r : ordre)
        ecritures.append({QString::fromUtf8(r->section), QString::fromUtf8(r->cle), valeurEcrite(*r)});
    // Les adresses par défaut sont écrites à chaque enregistrement de cette exécution :
    // la valeur en mémoire reste « 0 ».
    if (!MiseAjourURL) {
        const QString maj = QStringLiteral("MAJ");
        ecritures.append({maj, QStringLiteral("URLDeTelechargement1"), QStringLiteral("http://" ONDREL_HOTE_MAJ_1 "/logiciels/ci/ondrel")});
        ecritures.append({maj, QStringLiteral("URLDeTelechargement2"), QStringLiteral("http://" ONDREL_HOTE_MAJ_2 "/logiciels/ci/ondrel")});
        // Once this is in the file, the next load gives true and the default addresses are no
        // longer forced.
        ecritures.append({maj, QStringLiteral("MiseAjourURL"), QStringLiteral("1")});
    }
    return ini.ecrire(ecritures);
}

QString Reglages::valeurEcrite(const Reglage& r) const
{
    // Tested first so that a forced value wins over the member, whatever was loaded.
    if (r.valeurEcrite)
        return QString::fromUtf8(r.valeurEcrite);
    if (r.option)
        return (this->*r.option) ? QStringLiteral("1") : QStringLiteral("0");
    if (r.texte)
        return this->*r.texte;
    return QString::number(this->*r.port);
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
    // Memory changes only after the write succeeds, so it does not run ahead of the file.
    VersionInstallee = version;
    return true;
}

std::optional<quint16> portDepuisTexte(const QString& texte)
{
    // Ni blanc ni signe : le texte est écrit tel quel dans les fichiers des serveurs.
    if (texte.isEmpty() || texte.size() > 5 || !std::all_of(texte.begin(), texte.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Five digits at most cannot overflow: "99999" converts, then fails the range test. Leading
    // zeros are accepted, so "00080" gives 80.
    const uint numero = texte.toUInt();
    if (numero == 0 || numero > 65535)
        return std::nullopt;
    return static_cast<quint16>(numero);
}

PortsEnVigueur portsEnVigueur() { return portsEnVigueur(Reglages::fichier()); }

PortsEnVigueur portsEnVigueur(const QString& cheminConfiguration)
{
    const Profil ini(cheminConfiguration);
    const Reglage& web = reglage("EDIT", "PortServeurApache");
    const Reglage& impression = reglage("EDIT", "PortServeurTomcat");
    // Sans clé, l'ancien port d'impression est 8080, celui de Tomcat tel qu'il est installé, et non le 8081 que montre la case.
    const QString texteImpression = ini.lire(QString::fromUtf8(impression.section), QString::fromUtf8(impression.cle), QStringLiteral("8080"));
    // With both keys missing this gives 8082, the table default, and 8080; a value such as "80a"
    // gives 0.
    return {portDepuisTexte(lireReglage(ini, web)).value_or(0), portDepuisTexte(texteImpression).value_or(0)};
}

}  // namespace noyau
