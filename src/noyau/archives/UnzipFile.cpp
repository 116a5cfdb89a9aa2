#include "noyau/archives/UnzipFile.h"

#include "noyau/fichiers/CheminUtf8.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/archives/RestaurationEnBloc.h"
#include "plateforme/Plateforme.h"
#include "plateforme/Utf8.h"

#include <QDateTime>
#include <QFile>

#include <zip.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace noyau {

namespace {

// Entrée retenue pour l'extraction.
struct Entree {
    zip_uint64_t index;
    std::string chemin;  // relatif à la destination, normalisé, séparateurs « / »
    bool dossier;
    qint64 taille;
    time_t date;
    std::optional<fs::perms> droits;  // droits POSIX, ou lecture seule, notés dans l'archive
};

// Dossier de la destination : chemin réel et noms qu'il contient, sans tenir compte de la casse.
struct Dossier {
    fs::path reel;
    bool aLire;  // existait avant l'extraction : ses noms sont lus à la première recherche
    std::unordered_map<std::u32string, std::string> noms;  // nom en minuscules → nom réel
    std::string relatif;  // chemin relatif réel, séparateurs « / »
};
using Dossiers = std::unordered_map<std::u32string, Dossier>;  // clé : chemin relatif en minuscules

// Nom d'une entrée en UTF-8. Sans le drapeau UTF-8, Info-ZIP sous Linux écrit tout de même de
// l'UTF-8 : un nom valide en UTF-8 est pris tel quel ; sinon les archives faites sous DOS ou
// Windows sont en CP437, les autres dans la page de code du système.
std::string nomEntree(zip_t* za, zip_uint64_t index, zip_uint8_t systeme)
{
    const char* brut = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!brut)
        return {};
    if (plateforme::utf8Valide(brut))
        return brut;
    if (systeme == ZIP_OPSYS_DOS || systeme == ZIP_OPSYS_OS_2 || systeme == ZIP_OPSYS_WINDOWS_NTFS ||
        systeme == ZIP_OPSYS_VFAT) {
        const char* cp437 = zip_get_name(za, index, ZIP_FL_ENC_STRICT);
        return cp437 ? cp437 : std::string();
    }
    return depuisPageDeCode(QByteArray(brut)).toStdString();
}

// Chemin relatif normalisé d'une entrée (« \ » compté comme séparateur) ; vide si le nom est
// absolu, désigne un lecteur ou sort de la destination.
std::optional<std::string> cheminSur(std::string nom)
{
    for (char& c : nom)
        if (c == '\\')
            c = '/';
    if (nom.empty() || nom[0] == '/')
        return std::nullopt;
    if (nom.size() >= 2 && nom[1] == ':' && ((nom[0] >= 'A' && nom[0] <= 'Z') || (nom[0] >= 'a' && nom[0] <= 'z')))
        return std::nullopt;
    std::vector<std::string> morceaux;
    std::size_t debut = 0;
    while (debut <= nom.size()) {
        std::size_t fin = nom.find('/', debut);
        if (fin == std::string::npos)
            fin = nom.size();
        const std::string morceau = nom.substr(debut, fin - debut);
        if (morceau == "..") {
            if (morceaux.empty())
                return std::nullopt;
            morceaux.pop_back();
        } else if (!morceau.empty() && morceau != ".") {
            morceaux.push_back(morceau);
        }
        debut = fin + 1;
    }
    std::string chemin;
    for (const std::string& morceau : morceaux)
        chemin += (chemin.empty() ? "" : "/") + morceau;
    return chemin;
}

constexpr zip_uint32_t TypeFichier = 0170000, LienSymbolique = 0120000;

// Droits à poser : les bits POSIX d'une archive faite sous Unix (comme Info-ZIP), sinon l'attribut
// lecture seule de DOS et Windows ; rien quand l'archive n'en dit rien.
std::optional<fs::perms> droitsEntree(zip_uint8_t systeme, zip_uint32_t attributs)
{
    const zip_uint32_t mode = (attributs >> 16) & 0777;
    if (systeme == ZIP_OPSYS_UNIX && ((attributs >> 16) & TypeFichier) != 0)
        return static_cast<fs::perms>(mode);
    if (attributs & 0x01)
        return fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    return std::nullopt;
}

// Date exacte (UTC) du champ « UT » d'Info-ZIP, quand il est là ; sinon l'heure DOS de l'entrée.
time_t dateEntree(zip_t* za, zip_uint64_t index, time_t dateDos)
{
    zip_uint16_t longueur = 0;
    const zip_uint8_t* champ = zip_file_extra_field_get_by_id(za, index, 0x5455, 0, &longueur, ZIP_FL_CENTRAL);
    if (!champ || longueur < 5 || !(champ[0] & 1))
        return dateDos;
    const zip_uint32_t secondes = champ[1] | (champ[2] << 8) | (champ[3] << 16) | (zip_uint32_t(champ[4]) << 24);
    return static_cast<time_t>(static_cast<zip_int32_t>(secondes));
}

// Nom réel d'une composante dans un dossier : celle qui existe déjà sans tenir compte de la casse
// (comme sous Windows), sinon le nom donné, retenu pour les entrées suivantes.
std::string nomReel(Dossier& dossier, const std::string& nom)
{
    if (dossier.aLire) {
        dossier.aLire = false;
        std::vector<plateforme::ElementDossier> elements;
        plateforme::lireDossier(dossier.reel, elements);
        for (const plateforme::ElementDossier& e : elements)
            dossier.noms.emplace(plateforme::minusculesUtf8(e.nom), e.nom);
    }
    return dossier.noms.try_emplace(plateforme::minusculesUtf8(nom), nom).first->second;
}

// Dossier de destination d'un chemin relatif ; nullptr si impossible. Un dossier absent est créé, ou,
// avec `aCreer`, y est noté (parents d'abord) pour être créé plus tard.
Dossier* dossierCible(Dossiers& dossiers, const std::string& relatif, std::vector<std::string>* aCreer = nullptr)
{
    const std::u32string cle = plateforme::minusculesUtf8(relatif);
    if (const auto trouve = dossiers.find(cle); trouve != dossiers.end())
        return &trouve->second;
    const std::size_t barre = relatif.rfind('/');
    Dossier* parent =
        dossierCible(dossiers, barre == std::string::npos ? std::string() : relatif.substr(0, barre), aCreer);
    if (!parent)
        return nullptr;
    const std::string nom = nomReel(*parent, relatif.substr(barre + 1));
    const fs::path reel = parent->reel / cheminUtf8(nom);
    const std::string relatifReel = parent->relatif.empty() ? nom : parent->relatif + "/" + nom;
    std::error_code erreur;
    const bool existait = fs::is_directory(reel, erreur);
    if (!existait) {
        if (aCreer)
            aCreer->push_back(relatifReel);
        else if (!fs::create_directory(reel, erreur))
            return nullptr;
    }
    return &dossiers.emplace(cle, Dossier{reel, existait, {}, relatifReel}).first->second;
}

// Met le fichier complet, et contrôlé, à la place de la cible. La cible est supprimée d'abord
// (comme le fait unzip) plutôt que remplacée d'un seul renommage : sur ext4, renommer par-dessus
// un fichier force l'écriture sur disque du nouveau, ce qui triplait le temps d'une restauration
// de milliers de petits fichiers. Un dossier non vide à ce nom n'est pas supprimé : échec.
bool remplacer(const fs::path& complet, const fs::path& cible)
{
    std::error_code erreur;
    fs::remove(cible, erreur);
    if (!erreur)
        fs::rename(complet, cible, erreur);
    return !erreur;
}

int resultatLecture(int code)
{
    switch (code) {
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
    case ZIP_ER_INCONS:
        return TDynaZip::DonneesCorrompues;
    default:
        return TDynaZip::LectureImpossible;
    }
}

// Écrit une entrée. Une cible absente est créée directement à sa place (création exclusive : il
// n'y avait rien à protéger, et l'on évite un renommage par fichier) ; un échec la supprime. Une
// cible présente est écrite sous un nom temporaire du dossier, mise à sa place une fois complète
// et contrôlée : une entrée corrompue ne remplace jamais le bon fichier par une moitié.
// `avancer` reçoit le nombre d'octets écrits et rend vrai pour annuler.
int ecrireFichier(zip_t* za, const Entree& entree, const fs::path& dossier, const fs::path& cible,
                  std::vector<char>& tampon, const std::function<bool(qint64)>& avancer)
{
    zip_file_t* fichier = zip_fopen_index(za, entree.index, 0);
    if (!fichier)
        return resultatLecture(zip_error_code_zip(zip_get_error(za)));
    QFile sortie(cible);
    const auto abandonner = [&](int resultat) {
        zip_fclose(fichier);
        sortie.remove();
        return resultat;
    };
    const bool direct = sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!direct) {
        sortie.setFileName(dossier / nomTemporaire().toStdString());
        if (!sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            zip_fclose(fichier);
            return TDynaZip::EcritureImpossible;
        }
    }
    qint64 ecrits = 0;
    zip_int64_t lus;
    while ((lus = zip_fread(fichier, tampon.data(), tampon.size())) > 0) {
        // Plus de données que la taille annoncée : arrêt tout de suite, sans remplir le disque.
        if (ecrits + lus > entree.taille)
            return abandonner(TDynaZip::DonneesCorrompues);
        if (sortie.write(tampon.data(), lus) != lus)
            return abandonner(TDynaZip::resultatEcriture(dossier));
        ecrits += lus;
        if (avancer(ecrits))
            return abandonner(TDynaZip::Annulee);
    }
    if (lus < 0)
        return abandonner(resultatLecture(zip_error_code_zip(zip_file_get_error(fichier))));
    if (ecrits != entree.taille)
        return abandonner(TDynaZip::DonneesCorrompues);
    if (!sortie.flush())
        return abandonner(TDynaZip::resultatEcriture(dossier));
    if (!sortie.setFileTime(QDateTime::fromSecsSinceEpoch(entree.date, Qt::UTC), QFileDevice::FileModificationTime))
        return abandonner(TDynaZip::EcritureImpossible);
    sortie.close();
    if (sortie.error() != QFileDevice::NoError)
        return abandonner(TDynaZip::resultatEcriture(dossier));
    if (entree.droits) {
        std::error_code erreur;
        fs::permissions(sortie.filesystemFileName(), *entree.droits, erreur);
    }
    if (!direct && !remplacer(sortie.filesystemFileName(), cible))
        return abandonner(TDynaZip::EcritureImpossible);
    zip_fclose(fichier);
    return TDynaZip::Reussie;
}

// Lit chaque fichier retenu jusqu'au bout sans rien écrire : libzip contrôle le CRC à la fin de
// chaque entrée. Rend Reussie, ou le résultat de l'échec et l'entrée en cause.
int lireEntierement(zip_t* za, const std::vector<Entree>& entrees, std::vector<char>& tampon, std::string& enCause)
{
    for (const Entree& entree : entrees) {
        if (entree.dossier)
            continue;
        enCause = entree.chemin;
        zip_file_t* fichier = zip_fopen_index(za, entree.index, 0);
        if (!fichier)
            return resultatLecture(zip_error_code_zip(zip_get_error(za)));
        qint64 lus = 0;
        zip_int64_t n;
        while ((n = zip_fread(fichier, tampon.data(), tampon.size())) > 0 && lus + n <= entree.taille)
            lus += n;
        const int code = n < 0 ? resultatLecture(zip_error_code_zip(zip_file_get_error(fichier))) : TDynaZip::Reussie;
        zip_fclose(fichier);
        if (code != TDynaZip::Reussie)
            return code;
        if (n > 0 || lus != entree.taille)
            return TDynaZip::DonneesCorrompues;
    }
    enCause.clear();
    return TDynaZip::Reussie;
}

}  // namespace

int TUnzipFile::executer(int code)
{
    return code == Extraire ? extraire() : CommandeNonPriseEnCharge;
}

int TUnzipFile::echec(int resultat, const std::string& enCause)
{
    FichierEnCause = QString::fromStdString(enCause);
    return resultat;
}

int TUnzipFile::extraire()
{
    if (!lpszZipFile.estDonne() || !lpszDestination.estDonne())
        return ParametreManquant;
    const fs::path archive = plateforme::resoudre(lpszZipFile.texte().toStdString());
    const fs::path destination = plateforme::resoudre(lpszDestination.texte().toStdString());
    const std::string motif = lpszFileSpec.estDonne() ? lpszFileSpec.texte().toStdString() : std::string("*.*");
    const bool enBloc = Options.testFlag(ToutOuRienFlag);

    // libzip prendrait un fichier vide pour une archive vide : ce n'est pas une archive.
    std::error_code erreurTaille;
    const std::uintmax_t tailleArchive = fs::file_size(archive, erreurTaille);
    if (tailleArchive == 0 || erreurTaille)
        return ArchiveIllisible;
    int erreur = 0;
    // Sans ZIP_CHECKCONS : libzip 1.7 y refuse les dossiers en Zip64 d'Info-ZIP (zip -fz), que
    // unzip et Python acceptent ; les chevauchements sont contrôlés plus bas.
    zip_t* za = zip_open(plateforme::cheminBibliotheque(archive).c_str(), ZIP_RDONLY, &erreur);
    if (!za)
        return ArchiveIllisible;
    const auto fin = [za](int resultat) {
        zip_discard(za);
        return resultat;
    };

    // Toute l'archive est examinée avant d'écrire quoi que ce soit : une seule entrée dangereuse
    // (chemin absolu, sortie de la destination, lien) la fait refuser entière.
    std::vector<Entree> entrees;
    qint64 octetsTotal = 0;
    int fichiers = 0;
    // Chaque entrée occupe au moins son en-tête local (30 octets et son nom) et ses données
    // compressées, sans recouvrir les autres : leur somme ne peut dépasser la taille de l'archive.
    // Des entrées qui se chevauchent (bombe) la dépassent.
    zip_uint64_t occupe = 0;
    const zip_int64_t nombre = zip_get_num_entries(za, 0);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(nombre); ++index) {
        zip_stat_t etat;
        zip_uint8_t systeme = ZIP_OPSYS_DEFAULT;
        zip_uint32_t attributs = 0;
        if (zip_stat_index(za, index, 0, &etat) < 0)
            return fin(ArchiveIllisible);
        if (zip_file_get_external_attributes(za, index, 0, &systeme, &attributs) < 0)
            attributs = 0;
        const std::string nom = nomEntree(za, index, systeme);
        const char* brut = zip_get_name(za, index, ZIP_FL_ENC_RAW);
        occupe += 30 + (brut ? std::strlen(brut) : 0) + etat.comp_size;
        if (etat.comp_size > tailleArchive || occupe > tailleArchive)
            return fin(echec(ArchiveDangereuse, nom));
        const auto refuser = [&](const char* regle) {
            Raison = QStringLiteral("entrée \"%1\" refusée : %2").arg(QString::fromStdString(nom).left(255), QString::fromUtf8(regle));
            return fin(echec(EntreeRefusee, nom));
        };
        if (((attributs >> 16) & TypeFichier) == LienSymbolique)
            return refuser("lien symbolique");
        if (etat.encryption_method != ZIP_EM_NONE)
            return refuser("entrée chiffrée");
        if (!zip_compression_method_supported(etat.comp_method, 0))
            return refuser("méthode de compression inconnue");
        const bool dossier = !nom.empty() && (nom.back() == '/' || nom.back() == '\\');
        const std::optional<std::string> chemin = cheminSur(nom);
        if (!chemin || (chemin->empty() && !dossier))
            return refuser("chemin absolu, lecteur ou sortie du dossier de destination");
        const bool choisie = (Options.testFlag(RecurseFlag) || chemin->find('/') == std::string::npos) &&
                             plateforme::correspondMotif(*chemin, motif);
        if (!choisie || chemin->empty())
            continue;
        const qint64 taille = dossier ? 0 : static_cast<qint64>(etat.size);
        entrees.push_back({index, *chemin, dossier, taille, dateEntree(za, index, etat.mtime),
                           enBloc ? droitsEntree(systeme, attributs) : std::nullopt});
        if (!dossier) {
            ++fichiers;
            octetsTotal += taille;
        }
    }

    std::vector<char> tampon(256 * 1024);
    if (Options.testFlag(ControleSeulFlag)) {
        std::string enCause;
        const int resultat = lireEntierement(za, entrees, tampon, enCause);
        return fin(resultat == Reussie ? Reussie : echec(resultat, enCause));
    }

    std::error_code erreurDossier;
    const bool destinationExistait = fs::is_directory(destination, erreurDossier);
    if (enBloc) {
        // Les anciennes versions restent sur le volume jusqu'au bout : toute la place est à trouver.
        const fs::space_info place = fs::space(destinationExistait ? destination : destination.parent_path(), erreurDossier);
        if (!erreurDossier && place.available < static_cast<std::uintmax_t>(octetsTotal)) {
            Octets = octetsTotal;
            return fin(EspaceInsuffisant);
        }
    }
    if (!destinationExistait && !fs::create_directories(destination, erreurDossier))
        return fin(echec(EcritureImpossible, texteUtf8(destination)));
    Dossiers dossiers;
    dossiers.emplace(std::u32string(), Dossier{destination, destinationExistait, {}, {}});

    std::optional<RestaurationEnBloc> bloc;
    RestaurationEnBloc::Plan plan;
    std::unordered_set<std::string> planifies;
    fs::path dernierCree;
    if (enBloc) {
        bloc.emplace(destination);
        switch (bloc->commencer(lpszZipFile.texte())) {
        case RestaurationEnBloc::Debut::Commencee: break;
        case RestaurationEnBloc::Debut::PrecedenteInachevee: return fin(echec(RestaurationInachevee, {}));
        case RestaurationEnBloc::Debut::EcritureImpossible: return fin(echec(EcritureImpossible, texteUtf8(bloc->nouveaux())));
        }
    }
    const auto abandon = [&](int resultat, const std::string& enCause) {
        if (bloc) {
            bloc->abandonner();
            // Le dossier de données créé pour l'occasion ne reste pas (vide seulement).
            std::error_code ignoree;
            if (!destinationExistait)
                fs::remove(destination, ignoree);
        }
        return fin(echec(resultat, enCause));
    };

    qint64 octetsFaits = 0;
    int numero = 0;
    for (const Entree& entree : entrees) {
        if (entree.dossier) {
            Dossier* dossier = dossierCible(dossiers, entree.chemin, enBloc ? &plan.dossiersACreer : nullptr);
            if (!dossier)
                return abandon(EcritureImpossible, entree.chemin);
            if (enBloc)
                plan.datesDossiers.emplace_back(dossier->relatif, entree.date);
            continue;
        }
        const QString compteur = QStringLiteral("Item %1 of %2").arg(++numero).arg(fichiers);
        const QString element = QStringLiteral("Extracting: ") + QString::fromStdString(entree.chemin);
        const auto avancer = [&](qint64 ecrits) {
            const bool majeur = signalerMajeur(compteur, pourcentage(octetsFaits + ecrits, octetsTotal));
            return signalerMineur(element, pourcentage(ecrits, entree.taille)) || majeur;
        };
        if (avancer(0))
            return abandon(Annulee, {});

        const std::size_t barre = entree.chemin.rfind('/');
        Dossier* dossier = dossierCible(dossiers, barre == std::string::npos ? std::string() : entree.chemin.substr(0, barre),
                                        enBloc ? &plan.dossiersACreer : nullptr);
        if (!dossier)
            return abandon(EcritureImpossible, entree.chemin);
        const std::string nom = nomReel(*dossier, entree.chemin.substr(barre + 1));
        fs::path cible = dossier->reel / cheminUtf8(nom);
        fs::path dossierEcrit = dossier->reel;
        std::error_code ignoree;
        if (!Options.testFlag(OverWriteFlag) && fs::exists(cible, ignoree))
            continue;
        if (enBloc) {
            // En attente sous son chemin réel ; une seconde entrée du même nom remplace la première.
            const std::string relatif = dossier->relatif.empty() ? nom : dossier->relatif + "/" + nom;
            cible = bloc->nouveaux() / cheminUtf8(relatif);
            dossierEcrit = cible.parent_path();
            if (dossierEcrit != dernierCree) {
                fs::create_directories(dossierEcrit, ignoree);
                dernierCree = dossierEcrit;
            }
            if (planifies.insert(relatif).second)
                plan.fichiers.push_back(relatif);
            else
                fs::remove(cible, ignoree);
        }
        const int resultat = ecrireFichier(za, entree, dossierEcrit, cible, tampon, avancer);
        if (resultat != Reussie)
            return abandon(resultat, entree.chemin);
        if (bloc)
            bloc->fichierExtrait(entree.taille);
        octetsFaits += entree.taille;
        ++FichiersTraites;
    }
    if (bloc) {
        std::string enCause;
        const RestaurationEnBloc::MiseEnPlace miseEnPlace = bloc->mettreEnPlace(plan, enCause);
        if (miseEnPlace == RestaurationEnBloc::MiseEnPlace::Inachevee)
            return fin(echec(RestaurationInachevee, enCause));
        if (miseEnPlace == RestaurationEnBloc::MiseEnPlace::Defaite) {
            std::error_code ignoree;
            if (!destinationExistait)
                fs::remove(destination, ignoree);
            return fin(echec(enCause.empty() ? EcritureImpossible : RemplacementImpossible, enCause));
        }
    }
    Octets = octetsFaits;
    signalerMajeur(QStringLiteral("Item %1 of %1").arg(fichiers), 100);
    return fin(Reussie);
}

}  // namespace noyau
