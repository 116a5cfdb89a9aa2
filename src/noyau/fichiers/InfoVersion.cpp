#include "noyau/fichiers/InfoVersion.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/Profil.h"

#include "BlocVersion.h"

#include "plateforme/Plateforme.h"

#include <array>
#include <optional>

namespace noyau {

namespace {

// Un bloc du format des ressources de version : longueur totale, longueur de la valeur, type,
// clé UTF-16 terminée par un zéro, alignement sur 32 bits, valeur, alignement, blocs enfants.
struct Bloc {
    qsizetype fin = 0;  // début + longueur totale
    quint16 longueurValeur = 0;
    QString cle;
    qsizetype valeur = 0;   // début de la valeur
    qsizetype enfants = 0;  // début du premier enfant
};

class Lecteur {
public:
    explicit Lecteur(QByteArrayView octets) : m_octets(octets) {}

    std::optional<quint16> mot(qsizetype position) const
    {
        if (position < 0 || position + 2 > m_octets.size())
            return std::nullopt;
        return static_cast<quint16>(static_cast<quint8>(m_octets[position]) | (static_cast<quint8>(m_octets[position + 1]) << 8));
    }

    std::optional<quint32> doubleMot(qsizetype position) const
    {
        const auto bas = mot(position);
        const auto haut = mot(position + 2);
        if (!bas || !haut)
            return std::nullopt;
        return static_cast<quint32>(*bas) | (static_cast<quint32>(*haut) << 16);
    }

    // Texte UTF-16 de `position` jusqu'au zéro final ou à `limite` ; `suite` reçoit la position
    // qui suit le zéro.
    QString texte(qsizetype position, qsizetype limite, qsizetype* suite = nullptr) const
    {
        QString resultat;
        qsizetype p = position;
        while (p + 2 <= limite) {
            const quint16 unite = *mot(p);
            p += 2;
            if (unite == 0)
                break;
            resultat.append(QChar(unite));
        }
        if (suite)
            *suite = p;
        return resultat;
    }

    // Bloc qui commence à `position` et tient avant `limite`.
    std::optional<Bloc> bloc(qsizetype position, qsizetype limite) const
    {
        const auto longueur = mot(position);
        const auto longueurValeur = mot(position + 2);
        const auto type = mot(position + 4);
        if (!longueur || !longueurValeur || !type || *longueur < 6 || position + *longueur > limite)
            return std::nullopt;
        Bloc b;
        b.fin = position + *longueur;
        b.longueurValeur = *longueurValeur;
        qsizetype apresCle = 0;
        b.cle = texte(position + 6, b.fin, &apresCle);
        b.valeur = aligne(apresCle);
        // Valeur texte (type 1) comptée en caractères UTF-16, valeur binaire (type 0) en octets.
        b.enfants = aligne(b.valeur + (*type == 1 ? 2 * qsizetype(*longueurValeur) : qsizetype(*longueurValeur)));
        return b;
    }

    static qsizetype aligne(qsizetype position) { return (position + 3) & ~qsizetype(3); }

private:
    QByteArrayView m_octets;
};

// Texte de la ressource (UTF-16) passé par la page de code du système, puis coupé en texte court.
QString texteDeFiche(const QString& texte) { return texteCourt(depuisPageDeCode(versPageDeCode(texte))); }

}  // namespace

InfoVersion AnalyserInfoVersion(QByteArrayView octets)
{
    InfoVersion info;
    const Lecteur lecteur(octets);
    const auto racine = lecteur.bloc(0, octets.size());
    if (!racine)
        return info;

    // Partie fixe (VS_FIXEDFILEINFO, 52 octets) : version de fichier aux octets 8 à 15.
    constexpr quint16 TailleFixe = 52;
    if (racine->longueurValeur >= TailleFixe) {
        const auto poidsFort = lecteur.doubleMot(racine->valeur + 8);
        const auto poidsFaible = lecteur.doubleMot(racine->valeur + 12);
        if (poidsFort && poidsFaible) {
            info.Major = static_cast<quint16>(*poidsFort >> 16);
            info.Minor = static_cast<quint16>(*poidsFort & 0xFFFF);
            info.Release = static_cast<quint16>(*poidsFaible >> 16);
            info.Build = static_cast<quint16>(*poidsFaible & 0xFFFF);
        }
    }

    // Première table de StringFileInfo : sa clé, puis ses valeurs dans l'ordre où elles sont rangées.
    const std::array<QString*, 10> valeurs = {&info.CompanyName,      &info.FileDescription, &info.FileVersion,
                                              &info.InternalName,     &info.LegalCopyright,  &info.LegalTrademarks,
                                              &info.OriginalFilename, &info.ProductName,     &info.ProductVersion,
                                              &info.Comments};
    qsizetype enfant = racine->enfants;
    while (const auto infoTextes = lecteur.bloc(enfant, racine->fin)) {
        if (infoTextes->cle == QLatin1String("StringFileInfo")) {
            const auto table = lecteur.bloc(infoTextes->enfants, infoTextes->fin);
            if (!table)
                break;
            info.CleTable = texteDeFiche(table->cle);
            qsizetype position = table->enfants;
            for (QString* valeur : valeurs) {
                const auto chaine = lecteur.bloc(position, table->fin);
                if (!chaine)
                    break;
                *valeur = texteDeFiche(lecteur.texte(chaine->valeur, chaine->fin));
                position = Lecteur::aligne(chaine->fin);
            }
            break;
        }
        enfant = Lecteur::aligne(infoTextes->fin);
    }
    return info;
}

bool LireInfoVersion(InfoVersion& info)
{
    info = InfoVersion();
    // La ressource de Windows, ou ailleurs le même bloc incorporé au programme.
    std::span<const std::uint8_t> ressource = plateforme::ressourceVersion();
    if (ressource.empty())
        ressource = version::BlocVersion;
    if (ressource.empty())
        return false;
    info = AnalyserInfoVersion(QByteArrayView(ressource.data(), static_cast<qsizetype>(ressource.size())));
    return true;
}

}  // namespace noyau
