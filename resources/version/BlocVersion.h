// Bloc VS_VERSIONINFO du programme construit à la compilation depuis VersionOndrel.h, octet pour
// octet tel que le compilateur de ressources le produit de lanceur.rc (vérifié par test_version).
#pragma once

#include "VersionOndrel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace version {

struct Chaine {
    std::string_view cle;
    std::string_view valeur;
};

// Les dix textes, dans l'ordre de lanceur.rc.
inline constexpr Chaine Chaines[] = {
    {"CompanyName", ONDREL_VERSION_COMPANYNAME},
    {"FileDescription", ONDREL_VERSION_FILEDESCRIPTION},
    {"FileVersion", ONDREL_VERSION_FILEVERSION},
    {"InternalName", ONDREL_VERSION_INTERNALNAME},
    {"LegalCopyright", ONDREL_VERSION_LEGALCOPYRIGHT},
    {"LegalTrademarks", ONDREL_VERSION_LEGALTRADEMARKS},
    {"OriginalFilename", ONDREL_VERSION_ORIGINALFILENAME},
    {"ProductName", ONDREL_VERSION_PRODUCTNAME},
    {"ProductVersion", ONDREL_VERSION_PRODUCTVERSION},
    {"Comments", ONDREL_VERSION_COMMENTS},
};

constexpr bool estAscii(std::string_view texte)
{
    for (const char c : texte)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

constexpr bool textesAscii()
{
    for (const Chaine& c : Chaines)
        if (!estAscii(c.cle) || !estAscii(c.valeur))
            return false;
    return estAscii(ONDREL_VERSION_CLE_TABLE);
}

// Un octet ASCII est son propre point de code UTF-16 : le passage en UTF-16 reste trivial.
static_assert(textesAscii(), "les textes de la fiche de version doivent rester en ASCII");

// Écriture petit-boutiste dans un tampon de taille fixe, utilisable à la compilation.
class Ecrivain {
public:
    static constexpr std::size_t Capacite = 4096;

    constexpr void octet(std::uint8_t valeur) { octets[taille++] = valeur; }
    constexpr void mot(std::uint16_t valeur)
    {
        octet(static_cast<std::uint8_t>(valeur & 0xFF));
        octet(static_cast<std::uint8_t>(valeur >> 8));
    }
    constexpr void doubleMot(std::uint32_t valeur)
    {
        mot(static_cast<std::uint16_t>(valeur & 0xFFFF));
        mot(static_cast<std::uint16_t>(valeur >> 16));
    }
    constexpr void texte(std::string_view t)
    {
        for (const char c : t)
            mot(static_cast<std::uint8_t>(c));
        mot(0);
    }
    constexpr void aligner()
    {
        while (taille % 4 != 0)
            octet(0);
    }
    // En-tête d'un bloc (longueur à compléter, longueur de la valeur, type, clé, alignement) ;
    // chaque bloc commence sur 32 bits, sa longueur s'arrête à la fin de son dernier contenu.
    constexpr std::size_t ouvrirBloc(std::uint16_t longueurValeur, std::uint16_t type, std::string_view cle)
    {
        aligner();
        const std::size_t debut = taille;
        mot(0);
        mot(longueurValeur);
        mot(type);
        texte(cle);
        aligner();
        return debut;
    }
    constexpr void fermerBloc(std::size_t debut)
    {
        const auto longueur = static_cast<std::uint16_t>(taille - debut);
        octets[debut] = static_cast<std::uint8_t>(longueur & 0xFF);
        octets[debut + 1] = static_cast<std::uint8_t>(longueur >> 8);
    }

    std::array<std::uint8_t, Capacite> octets{};
    std::size_t taille = 0;
};

constexpr std::uint32_t deuxMots(unsigned haut, unsigned bas) { return (haut << 16) | bas; }

constexpr Ecrivain ecrireBloc()
{
    constexpr std::uint16_t TypeBinaire = 0;
    constexpr std::uint16_t TypeTexte = 1;
    Ecrivain e;
    const std::size_t racine = e.ouvrirBloc(52, TypeBinaire, "VS_VERSION_INFO");
    // VS_FIXEDFILEINFO.
    e.doubleMot(0xFEEF04BD);  // signature
    e.doubleMot(0x00010000);  // version de la structure
    e.doubleMot(deuxMots(ONDREL_VERSION_MAJEUR, ONDREL_VERSION_MINEUR));
    e.doubleMot(deuxMots(ONDREL_VERSION_REVISION, ONDREL_VERSION_CONSTRUCTION));
    e.doubleMot(deuxMots(ONDREL_VERSION_MAJEUR, 0));
    e.doubleMot(0);
    e.doubleMot(0x3F);  // masque des drapeaux
    e.doubleMot(0);     // drapeaux
    e.doubleMot(0x4);   // VOS__WINDOWS32
    e.doubleMot(0x1);   // VFT_APP
    e.doubleMot(0);     // sous-type
    e.doubleMot(0);     // date
    e.doubleMot(0);

    const std::size_t infoTextes = e.ouvrirBloc(0, TypeTexte, "StringFileInfo");
    const std::size_t table = e.ouvrirBloc(0, TypeTexte, ONDREL_VERSION_CLE_TABLE);
    for (const Chaine& c : Chaines) {
        // Longueur de la valeur en caractères UTF-16, zéro final compris.
        const std::size_t chaine = e.ouvrirBloc(static_cast<std::uint16_t>(c.valeur.size() + 1), TypeTexte, c.cle);
        e.texte(c.valeur);
        e.fermerBloc(chaine);
    }
    e.fermerBloc(table);
    e.fermerBloc(infoTextes);

    const std::size_t infoVariables = e.ouvrirBloc(0, TypeTexte, "VarFileInfo");
    const std::size_t traduction = e.ouvrirBloc(4, TypeBinaire, "Translation");
    e.mot(ONDREL_VERSION_LANGUE);
    e.mot(ONDREL_VERSION_PAGE_DE_CODE);
    e.fermerBloc(traduction);
    e.fermerBloc(infoVariables);

    e.fermerBloc(racine);
    return e;
}

inline constexpr Ecrivain Brouillon = ecrireBloc();

// Le bloc, à sa taille exacte.
inline constexpr auto BlocVersion = [] {
    std::array<std::uint8_t, Brouillon.taille> bloc{};
    for (std::size_t i = 0; i < bloc.size(); ++i)
        bloc[i] = Brouillon.octets[i];
    return bloc;
}();

}  // namespace version
