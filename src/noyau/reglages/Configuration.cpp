#include "noyau/reglages/Configuration.h"

#include "noyau/fichiers/Profil.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace noyau {

namespace {

using enum GenreReglage;
using R = ReglagesTexte;
using D = DrapeauxReglages;

const std::array<Reglage, 39> Table = {{
    {"CHECK", "ReduitTableauDeBordAuLancementOndrel", "0", CaseSaufZero, 1, "CB_ReduitTableauDeBordAuLancementOndrel"},
    {"CHECK", "ActiverLeModeManuel", "0", CaseSaufZero, 4, "CB_ActiverLeModeManuel"},
    {"CHECK", "ExecuterIECommeNavigateur", "1", CaseSaufZero, 5, "CB_ExecuterIECommeNavigateur"},
    {"CHECK", "AfficherFenetreServeurDansBarreDeTaches", "1", CaseSiUn, 2, "CB_AfficherFenetreServeurDansBarreDeTaches"},
    {"CHECK", "FermerAutoFenetreServeurWeb", "1", CaseSiUn, 3, "CB_FermerAutoFenetreServeurWeb"},
    {"CHECK", "Utiliser_http_127_0_0_1", "0", CaseSiUn, 6, "CB_http_127_0_0_1"},
    {"CHECK", "LancementServeurTomcatEnRetard", "1", CaseSiUn, 7, "CB_LancementServeurTomcatEnRetard"},
    {"CHECK", "RechercheMAJAuto_2", "1", CaseSiUn, 8, "CB_VerificationAutomatique"},
    {"EDIT", "EntreEtape1et2", "1", Edition, 9, "E_EntreEtape1et2"},
    {"EDIT", "EntreEtape2et3", "1", Edition, 10, "E_EntreEtape2et3"},
    {"EDIT", "LancementduServeurEnRetard", "10", Edition, 11, "E_LancementduServeurEnRetard"},
    {"EDIT", "Configurer", ErreurDeLecture, Edition, 12, "Edit_Configurer"},
    {"EDIT", "LancerLeServeur", ErreurDeLecture, Edition, 13, "Edit_LancerLeServeur"},
    {"EDIT", "lancer", ErreurDeLecture, Edition, 14, "Edit_Lancer"},
    {"EDIT", "PresenceServeurTomcat", "0", TexteCourt, 0, nullptr, &R::PresenceServeurTomcat},
    {"EDIT", "CheminAccesAuFichierConfig", ErreurDeLecture, TexteCourt, 0, nullptr, &R::CheminAccesAuFichierConfig},
    {"EDIT", "CheminAccesAuFichierConfigTomcat", ErreurDeLecture, TexteCourt, 0, nullptr, &R::CheminAccesAuFichierConfigTomcat},
    {"EDIT", "PortServeurApache", "8082", Edition, 15, "Edit_PortServeurApache"},
    {"EDIT", "PortServeurTomcat", "8081", Edition, 16, "Edit_PortServeurTomcat"},
    {"EDIT", "NomFichierPortTomcat", "port_tomcat.php", TexteCourt, 0, nullptr, &R::NomFichierPortTomcat},
    {"EDIT", "NomFichierConfigurationPortDeTomcat", "server.xml", TexteCourt, 0, nullptr, &R::NomFichierConfigurationPortDeTomcat},
    {"MAJ", "URLDeTelechargement1", ErreurDeLecture, TexteCourt, 0, nullptr, &R::URLDeTelechargement1},
    {"MAJ", "URLDeTelechargement2", ErreurDeLecture, TexteCourt, 0, nullptr, &R::URLDeTelechargement2},
    {"MAJ", "FichierEnLigne", ErreurDeLecture, TexteCourt, 0, nullptr, &R::FichierEnLigne},
    {"MAJ", "NomLogiciel", ErreurDeLecture, TexteCourt, 0, nullptr, &R::NomLogiciel},
    {"MAJ", "CheminLocal", ErreurDeLecture, TexteCourt, 0, nullptr, &R::CheminLocal},
    {"MAJ", "NomDuFichierLog", ErreurDeLecture, TexteCourt, 0, nullptr, &R::NomDuFichierLog},
    {"VERSION", "Version", ErreurDeLecture, TexteCourt, 0, nullptr, &R::Version},
    {"SESSION", "Dossier", "sessions", TexteCourt, 17, nullptr, &R::SessionDossier},
    // La purge des sessions est remise en marche à chaque enregistrement.
    {"SESSION", "EffacementSessionsAuDemarrageApache", "1", TexteCourt, 18, nullptr, &R::EffacementSessionsAuDemarrageApache,
     nullptr, "1"},
    {"CHECK", "MettreAEchelle", "1", Drapeau, 19, nullptr, nullptr, &D::MettreAEchelle},
    {"CHECK", "SUPPRIMERDOSSIER", "1", Drapeau, 22, nullptr, nullptr, &D::SUPPRIMERDOSSIER},
    {"DOSSIER", "SUPPRIMER", "ondrel-zol", TexteCourt, 20, nullptr, &R::DossierSUPPRIMER},
    {"FICHIER", "SUPPRIMER", "Lancer-version-speciale-zol.bat", TexteCourt, 21, nullptr, &R::FichierSUPPRIMER},
    {"VERSION", "VersionInstallee", "1.00", TexteCourt, 0, nullptr, &R::VersionInstallee},
    {"EDIT", "NomDuFichierDeSauvegarde", "mesdonnees.zip", TexteCourt, 0, nullptr, &R::NomDuFichierDeSauvegarde},
    {"EDIT", "CheminDesFichiersASauvegarder", "htdocs/mesdonnees/", TexteCourt, 0, nullptr, &R::CheminDesFichiersASauvegarder},
    {"MAJ", "MiseAjourURL", "0", TexteCourt, 0, nullptr, &R::MiseAjourURL},
    // Facultatif, jamais écrit : journal d'erreurs du serveur Web, cité quand il ne répond pas.
    {"EDIT", "LogServeurWeb", "", TexteCourt, 0, nullptr, &R::LogServeurWeb},
}};

std::size_t indexDe(const Reglage& r) { return static_cast<std::size_t>(&r - Table.data()); }

}  // namespace

std::span<const Reglage> tableReglages() { return Table; }

const Reglage& reglage(const char* section, const char* cle)
{
    for (const Reglage& r : Table)
        if (std::strcmp(r.section, section) == 0 && std::strcmp(r.cle, cle) == 0)
            return r;
    throw std::logic_error(std::string("Réglage inconnu : ") + section + "/" + cle);
}

QString lireReglage(const Profil& ini, const Reglage& reglage)
{
    const QString valeur = ini.lire(QString::fromUtf8(reglage.section), QString::fromUtf8(reglage.cle), QString::fromUtf8(reglage.defaut));
    return reglage.genre == GenreReglage::TexteCourt ? texteCourt(valeur) : valeur;
}

QStringList lireConfiguration(const Profil& ini)
{
    QStringList valeurs;
    valeurs.reserve(Table.size());
    for (const Reglage& r : Table)
        valeurs << lireReglage(ini, r);
    return valeurs;
}

bool estCochee(const Reglage& reglage, const QString& valeur)
{
    return reglage.genre == GenreReglage::CaseSaufZero ? valeur != QLatin1String("0") : valeur == QLatin1String("1");
}

int valeurDrapeau(const QString& valeur) { return valeur == QLatin1String("0") ? 0 : 1; }

bool ecrireConfiguration(Profil& ini, const QStringList& valeurs, QString* refusee)
{
    const auto ecrire = [&](const char* section, const char* cle, const QString& valeur) {
        if (ini.ecrire(QString::fromUtf8(section), QString::fromUtf8(cle), valeur))
            return true;
        if (refusee)
            *refusee = QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(cle);
        return false;
    };

    std::vector<const Reglage*> ordre;
    for (const Reglage& r : Table)
        if (r.rangEcriture > 0)
            ordre.push_back(&r);
    std::sort(ordre.begin(), ordre.end(), [](const Reglage* a, const Reglage* b) { return a->rangEcriture < b->rangEcriture; });
    for (const Reglage* r : ordre)
        if (!ecrire(r->section, r->cle, r->valeurEcrite ? QString::fromUtf8(r->valeurEcrite) : valeurs.value(qsizetype(indexDe(*r)))))
            return false;

    // Les adresses par défaut sont écrites à chaque enregistrement de cette exécution :
    // la valeur en mémoire reste « 0 ».
    if (valeurs.value(qsizetype(indexDe(reglage("MAJ", "MiseAjourURL")))) == QLatin1String("0"))
        return ecrire("MAJ", "URLDeTelechargement1", QStringLiteral("http://" ONDREL_HOTE_MAJ_1 "/logiciels/ci/ondrel")) &&
               ecrire("MAJ", "URLDeTelechargement2", QStringLiteral("http://" ONDREL_HOTE_MAJ_2 "/logiciels/ci/ondrel")) &&
               ecrire("MAJ", "MiseAjourURL", QStringLiteral("1"));
    return true;
}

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
