/*
 * Keeps one constant table that ties config.ini keys to their default, kind, save rank and the
 * Reglages member that receives them. Loading and saving walk the same rows, so a key is described
 * in a single place. A value comes out of Profil through lireReglage and, for an option, goes on
 * through estCochee before it reaches the member.
 */
#include "noyau/reglages/Configuration.h"

#include "noyau/fichiers/Profil.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace noyau {

namespace {

using enum GenreReglage;
using R = Reglages;

// Row for a bool member: the text and port pointers stay null, which is how loading and saving
// recognise the row's type. A non-null valeurEcrite is saved in place of the current state.
constexpr Reglage uneCase(const char* section, const char* cle, const char* defaut, GenreReglage genre, int rang, bool R::*option,
                          const char* valeurEcrite = nullptr)
{
    return {section, cle, defaut, genre, rang, option, nullptr, nullptr, valeurEcrite};
}

// Row for a QString member; the kind decides whether the value is kept whole (Edition) or cut
// (TexteCourt).
constexpr Reglage unTexte(const char* section, const char* cle, const char* defaut, GenreReglage genre, int rang, QString R::*texte,
                          const char* valeurEcrite = nullptr)
{
    return {section, cle, defaut, genre, rang, nullptr, texte, nullptr, valeurEcrite};
}

// Port rows share the EDIT section and have no forced value, so the last field keeps its null
// default.
constexpr Reglage unPort(const char* cle, const char* defaut, int rang, quint16 R::*port)
{
    return {"EDIT", cle, defaut, Port, rang, nullptr, nullptr, port};
}

// Row order is reading order, while the rank sets the save order: the first five rows carry 1, 4,
// 5, 2, 3 and are saved by rank. Non-zero ranks must stay distinct, because the sort on saving
// compares nothing else. The array size must follow the number of rows: too small does not
// compile, too large leaves rows of null pointers that strcmp would read.
const std::array<Reglage, 39> Table = {{
    uneCase("CHECK", "ReduitTableauDeBordAuLancementOndrel", "0", CaseSaufZero, 1, &R::ReduitTableauDeBordAuLancementOndrel),
    uneCase("CHECK", "ActiverLeModeManuel", "0", CaseSaufZero, 4, &R::ActiverLeModeManuel),
    uneCase("CHECK", "ExecuterIECommeNavigateur", "1", CaseSaufZero, 5, &R::ExecuterIECommeNavigateur),
    uneCase("CHECK", "AfficherFenetreServeurDansBarreDeTaches", "1", CaseSiUn, 2, &R::AfficherFenetreServeurDansBarreDeTaches),
    uneCase("CHECK", "FermerAutoFenetreServeurWeb", "1", CaseSiUn, 3, &R::FermerAutoFenetreServeurWeb),
    uneCase("CHECK", "Utiliser_http_127_0_0_1", "0", CaseSiUn, 6, &R::Utiliser_http_127_0_0_1),
    uneCase("CHECK", "LancementServeurTomcatEnRetard", "1", CaseSiUn, 7, &R::LancementServeurTomcatEnRetard),
    uneCase("CHECK", "RechercheMAJAuto_2", "1", CaseSiUn, 8, &R::RechercheMAJAuto),
    unTexte("EDIT", "EntreEtape1et2", "1", Edition, 9, &R::EntreEtape1et2),
    unTexte("EDIT", "EntreEtape2et3", "1", Edition, 10, &R::EntreEtape2et3),
    unTexte("EDIT", "LancementduServeurEnRetard", "10", Edition, 11, &R::LancementduServeurEnRetard),
    unTexte("EDIT", "Configurer", ErreurDeLecture, Edition, 12, &R::Configurer),
    unTexte("EDIT", "LancerLeServeur", ErreurDeLecture, Edition, 13, &R::LancerLeServeur),
    unTexte("EDIT", "lancer", ErreurDeLecture, Edition, 14, &R::Lancer),
    uneCase("EDIT", "PresenceServeurTomcat", "0", CaseSiUn, 0, &R::PresenceServeurTomcat),
    unTexte("EDIT", "CheminAccesAuFichierConfig", ErreurDeLecture, TexteCourt, 0, &R::CheminAccesAuFichierConfig),
    unTexte("EDIT", "CheminAccesAuFichierConfigTomcat", ErreurDeLecture, TexteCourt, 0, &R::CheminAccesAuFichierConfigTomcat),
    unPort("PortServeurApache", "8082", 15, &R::PortServeurApache),
    unPort("PortServeurTomcat", "8081", 16, &R::PortServeurTomcat),
    unTexte("EDIT", "NomFichierPortTomcat", "port_tomcat.php", TexteCourt, 0, &R::NomFichierPortTomcat),
    unTexte("EDIT", "NomFichierConfigurationPortDeTomcat", "server.xml", TexteCourt, 0, &R::NomFichierConfigurationPortDeTomcat),
    unTexte("MAJ", "URLDeTelechargement1", ErreurDeLecture, TexteCourt, 0, &R::URLDeTelechargement1),
    unTexte("MAJ", "URLDeTelechargement2", ErreurDeLecture, TexteCourt, 0, &R::URLDeTelechargement2),
    unTexte("MAJ", "FichierEnLigne", ErreurDeLecture, TexteCourt, 0, &R::FichierEnLigne),
    unTexte("MAJ", "NomLogiciel", ErreurDeLecture, TexteCourt, 0, &R::NomLogiciel),
    unTexte("MAJ", "CheminLocal", ErreurDeLecture, TexteCourt, 0, &R::CheminLocal),
    unTexte("MAJ", "NomDuFichierLog", ErreurDeLecture, TexteCourt, 0, &R::NomDuFichierLog),
    unTexte("VERSION", "Version", ErreurDeLecture, TexteCourt, 0, &R::Version),
    unTexte("SESSION", "Dossier", "sessions", TexteCourt, 17, &R::SessionDossier),
    // La purge des sessions est remise en marche à chaque enregistrement.
    uneCase("SESSION", "EffacementSessionsAuDemarrageApache", "1", CaseSiUn, 18, &R::EffacementSessionsAuDemarrageApache, "1"),
    uneCase("CHECK", "MettreAEchelle", "1", CaseSaufZero, 19, &R::MettreAEchelle),
    uneCase("CHECK", "SUPPRIMERDOSSIER", "1", CaseSaufZero, 22, &R::SUPPRIMERDOSSIER),
    unTexte("DOSSIER", "SUPPRIMER", "ondrel-zol", TexteCourt, 20, &R::DossierSUPPRIMER),
    unTexte("FICHIER", "SUPPRIMER", "Lancer-version-speciale-zol.bat", TexteCourt, 21, &R::FichierSUPPRIMER),
    unTexte("VERSION", "VersionInstallee", "1.00", TexteCourt, 0, &R::VersionInstallee),
    unTexte("EDIT", "NomDuFichierDeSauvegarde", "mesdonnees.zip", TexteCourt, 0, &R::NomDuFichierDeSauvegarde),
    unTexte("EDIT", "CheminDesFichiersASauvegarder", "htdocs/mesdonnees/", TexteCourt, 0, &R::CheminDesFichiersASauvegarder),
    uneCase("MAJ", "MiseAjourURL", "0", CaseSaufZero, 0, &R::MiseAjourURL),
    // Facultatif, jamais écrit : journal d'erreurs du serveur Web, cité quand il ne répond pas.
    unTexte("EDIT", "LogServeurWeb", "", TexteCourt, 0, &R::LogServeurWeb),
}};

}  // namespace

std::span<const Reglage> tableReglages() { return Table; }

// Linear search, exact and case-sensitive on both names. The reference points into the static
// table, so callers may keep it.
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
    // The cut also applies to the default, which lire has already substituted. Edition and Port
    // values pass whole, so portDepuisTexte judges the full text.
    return reglage.genre == GenreReglage::TexteCourt ? texteCourt(valeur) : valeur;
}

// The two kinds part on anything other than "0" and "1": an empty text or "2" is true for
// CaseSaufZero and false for CaseSiUn. The comparison is textual, so "00" is not "0".
bool estCochee(const Reglage& reglage, const QString& valeur)
{
    return reglage.genre == GenreReglage::CaseSaufZero ? valeur != QLatin1String("0") : valeur == QLatin1String("1");
}

}  // namespace noyau
