/*
 * Reads the INI files of an update into plain structures: the server link, the description of a
 * publication, the list of files section by section, and the version of that list. Values pass
 * through texteCourt before they are stored. Sizes stay as text in the structures, and lireTaille
 * is the strict conversion for such a text.
 */
#include "noyau/maj/DescriptionsMiseAJour.h"

#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/NomsMiseAJour.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/Profil.h"

#include <QFileInfo>


namespace noyau {

QString lireLienServeur(const QString& cheminUrlMaj)
{
    return texteCourt(Profil(cheminUrlMaj).lire(QStringLiteral("SERVEUR"), QStringLiteral("Lien"), QString()));
}

DescriptionMaj lireDescriptionMaj(const QString& chemin)
{
    const ProfilLu ini(chemin);
    const auto lire = [&](const char* section, const char* cle) {
        return texteCourt(ini.lire(QLatin1String(section), QLatin1String(cle), QString()));
    };
    DescriptionMaj description;
    description.logiciel = lire("LOGICIEL", "Nom");
    description.fichiers = lire("FICHIERS", "Nom");
    description.dossiers = lire("DOSSIERS", "Nom");
    // Kept apart from the values, so a PUBLICATION section without a version can be told from no
    // section at all.
    description.publication = ini.sections().contains(QStringLiteral("PUBLICATION"), Qt::CaseInsensitive);
    description.version = lire("PUBLICATION", "Version");
    description.expire = lire("PUBLICATION", "Expire");
    description.listeFichiers = {lire("FICHIERS", "Taille"), lire("FICHIERS", "Sha256")};
    description.listeDossiers = {lire("DOSSIERS", "Taille"), lire("DOSSIERS", "Sha256")};
    return description;
}

ListeFichiers lireListeFichiers(const QString& chemin, const QString& cleDeVersion)
{
    ListeFichiers liste;
    const QFileInfo fichier(resoudre(chemin));
    // The size is checked before the file is parsed. A missing file is not refused here and goes
    // on to the reading.
    if (fichier.exists() && fichier.size() > TailleMaxListeFichiers) {
        liste.refus = QStringLiteral("liste refusée, plus de %1 Ko").arg(TailleMaxListeFichiers / 1024);
        return liste;
    }
    const ProfilLu ini(chemin);
    const QStringList noms = ini.sections();
    // A refusal returns no sections, just like an empty list: only `refus` tells the two apart.
    if (noms.size() > SectionsMaxListeFichiers) {
        liste.refus = QStringLiteral("liste refusée, plus de %1 sections").arg(SectionsMaxListeFichiers);
        return liste;
    }
    for (const QString& nom : noms) {
        const auto lire = [&](const char* cle, const QString& defaut = QString()) {
            return texteCourt(ini.lire(nom, QLatin1String(cle), defaut));
        };
        SectionFichiers section;
        section.nom = nom;
        // Compared as text: with the key "2.28", a VersionMini of "2.3" is greater and the section
        // is not offered. A missing VersionMini reads as empty, which is never greater, so the
        // section is offered.
        section.offerte = !versionPlusGrande(lire("VersionMini"), cleDeVersion);
        if (section.offerte) {
            section.denomination = lire("Denomination");
            section.destination = lire("Destination");
            section.version = lire("Version");
            section.taille = lire("Taille");
            section.obligatoire = lire("obligatoire", QStringLiteral("1"));
            section.sha256 = lire("Sha256");
        }
        // A section that is not offered is still listed, with only its name and flag filled in.
        liste.sections.append(section);
    }
    return liste;
}

std::optional<qint64> lireTaille(const QString& texte)
{
    // 18 chiffres au plus : toute valeur tient dans un qint64.
    const QString t = texte.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    // Only plain digits pass, so "-1", "+5" and "1 024" are refused, while " 1024 " is accepted
    // once trimmed.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toLongLong();
}

QString versionDeLaListe(const QString& cheminFichiers, const QString& defaut)
{
    return texteCourt(ProfilLu(cheminFichiers).lire(noms::SectionVersion, QStringLiteral("Version"), defaut));
}

}  // namespace noyau
