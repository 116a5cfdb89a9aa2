#include "noyau/archives/UnzipFile.h"

#include "noyau/fichiers/CheminUtf8.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/archives/ControleArchive.h"
#include "noyau/archives/RestaurationEnBloc.h"
#include "plateforme/Plateforme.h"
#include "plateforme/Utf8.h"

#include <QDateTime>
#include <QFile>

#include <zip.h>

#include <cerrno>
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
    std::string cible;   // chemin relatif réel (noms déjà présents retrouvés), séparateurs « / »
    qint64 taille;
    time_t date;
    std::optional<fs::perms> droits;  // droits POSIX, ou lecture seule, notés dans l'archive
};

// Dossier de la destination : chemin réel et noms qu'il contient.
struct Dossier {
    fs::path reel;
    bool aLire;  // existait avant l'extraction : ses noms sont lus à la première recherche
    std::unordered_set<std::string> noms;  // noms présents ou retenus, exacts
    std::unordered_map<std::u32string, std::vector<std::string>> presents;  // en minuscules → noms présents
    std::string relatif;  // chemin relatif réel, séparateurs « / »
};
using Dossiers = std::unordered_map<std::string, Dossier>;  // clé : chemin relatif dans l'archive

// Chemins réels déjà pris par une entrée (clé en minuscules si le système de fichiers ne distingue
// pas la casse) → l'entrée de l'archive qui les prend.
struct Occupation {
    bool sensibleALaCasse = true;
    std::unordered_map<std::u32string, std::string> prises;
    // Vrai si `reel` est libre ou déjà pris par la même entrée ; sinon `autre` reçoit l'entrée qui le prend.
    bool prendre(const std::string& reel, const std::string& entree, std::string& autre)
    {
        const std::u32string cle = sensibleALaCasse ? std::u32string(reel.begin(), reel.end()) : plateforme::minusculesUtf8(reel);
        const auto [place, libre] = prises.try_emplace(cle, entree);
        autre = place->second;
        return libre || place->second == entree;
    }
};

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

// Nom réel d'une composante dans un dossier : le nom exact s'il est présent ou déjà retenu ; sinon
// le seul nom présent qui ne diffère que par la casse (comme sous Windows), s'il n'y en a qu'un ;
// sinon le nom donné, retenu pour les entrées suivantes.
std::string nomReel(Dossier& dossier, const std::string& nom)
{
    if (dossier.aLire) {
        dossier.aLire = false;
        std::vector<plateforme::ElementDossier> elements;
        plateforme::lireDossier(dossier.reel, elements);
        for (const plateforme::ElementDossier& e : elements) {
            dossier.noms.insert(e.nom);
            dossier.presents[plateforme::minusculesUtf8(e.nom)].push_back(e.nom);
        }
    }
    if (dossier.noms.contains(nom))
        return nom;
    if (const auto trouve = dossier.presents.find(plateforme::minusculesUtf8(nom));
        trouve != dossier.presents.end() && trouve->second.size() == 1)
        return trouve->second.front();
    dossier.noms.insert(nom);
    return nom;
}

// Dossier de destination d'un chemin relatif de l'archive, noté dans `aCreer` (parents d'abord) s'il
// est absent ; nullptr si impossible, `raison` dit pourquoi.
Dossier* dossierCible(Dossiers& dossiers, Occupation& occupation, const std::string& relatif,
                      std::vector<std::string>& aCreer, QString& raison)
{
    if (const auto trouve = dossiers.find(relatif); trouve != dossiers.end())
        return &trouve->second;
    const std::size_t barre = relatif.rfind('/');
    Dossier* parent = dossierCible(dossiers, occupation, barre == std::string::npos ? std::string() : relatif.substr(0, barre),
                                   aCreer, raison);
    if (!parent)
        return nullptr;
    const std::string nom = nomReel(*parent, relatif.substr(barre + 1));
    const fs::path reel = parent->reel / cheminUtf8(nom);
    const std::string relatifReel = parent->relatif.empty() ? nom : parent->relatif + "/" + nom;
    std::string autre;
    if (!occupation.prendre(relatifReel, relatif + "/", autre)) {
        raison = QStringLiteral("les entrées « %1 » et « %2 » de l'archive auraient le même nom dans le dossier des données")
                     .arg(QString::fromStdString(autre).left(255), QString::fromStdString(relatif + "/").left(255));
        return nullptr;
    }
    std::error_code erreur;
    const fs::file_type type = fs::symlink_status(reel, erreur).type();
    const bool existait = type == fs::file_type::directory;
    if (!existait && type != fs::file_type::not_found) {
        raison = QStringLiteral("le dossier « %1 » de l'archive ne peut être restauré : un fichier « %2 » est à sa place")
                     .arg(QString::fromStdString(relatif).left(255), QString::fromStdString(relatifReel).left(255));
        return nullptr;
    }
    if (!existait)
        aCreer.push_back(relatifReel);
    return &dossiers.emplace(relatif, Dossier{reel, existait, {}, {}, relatifReel}).first->second;
}

// Raison de refuser un chemin que le système de fichiers ne pourrait tenir (un nom de plus de 255
// octets, un chemin de plus de 4 095 octets une fois dans le dossier d'attente), vide sinon : refusé
// avant toute écriture, il ne laisse pas de dossiers derrière lui.
QString nomTropLong(const std::string& chemin, const fs::path& destination)
{
    constexpr std::size_t NomMax = 255, CheminMax = 4095, Attente = sizeof(".restauration/nouveaux/") + 1;
    std::size_t debut = 0;
    while (debut < chemin.size()) {
        const std::size_t fin = std::min(chemin.find('/', debut), chemin.size());
        if (fin - debut > NomMax)
            return QStringLiteral("le nom « %1… » d'une entrée de l'archive est trop long (%2 octets, %3 au plus)")
                .arg(QString::fromStdString(chemin.substr(debut, 60)))
                .arg(fin - debut)
                .arg(NomMax);
        debut = fin + 1;
    }
    const std::size_t total = texteUtf8(destination).size() + Attente + chemin.size();
    if (total > CheminMax)
        return QStringLiteral("le chemin de l'entrée « %1… » de l'archive est trop long pour le dossier des données (%2 octets)")
            .arg(QString::fromStdString(chemin.substr(0, 60)))
            .arg(texteUtf8(destination).size() + 1 + chemin.size());
    return {};
}

// Chemin réel de chaque entrée, dossiers à créer et dates des dossiers ; la raison d'un refus, vide sinon.
QString planifier(std::vector<Entree>& entrees, const fs::path& destination, bool destinationExistait,
                  Occupation& occupation, RestaurationEnBloc::Plan& plan)
{
    Dossiers dossiers;
    dossiers.emplace(std::string(), Dossier{destination, destinationExistait, {}, {}, {}});
    QString raison;
    for (Entree& entree : entrees) {
        const std::size_t barre = entree.dossier ? std::string::npos : entree.chemin.rfind('/');
        const std::string parent =
            entree.dossier ? entree.chemin : barre == std::string::npos ? std::string() : entree.chemin.substr(0, barre);
        Dossier* dossier = dossierCible(dossiers, occupation, parent, plan.dossiersACreer, raison);
        if (!dossier)
            return raison;
        if (entree.dossier) {
            plan.datesDossiers.emplace_back(dossier->relatif, entree.date);
            continue;
        }
        const std::string nom = nomReel(*dossier, entree.chemin.substr(barre + 1));
        entree.cible = dossier->relatif.empty() ? nom : dossier->relatif + "/" + nom;
        std::string autre;
        if (!occupation.prendre(entree.cible, entree.chemin, autre))
            return QStringLiteral("les entrées « %1 » et « %2 » de l'archive auraient le même nom dans le dossier des données")
                .arg(QString::fromStdString(autre).left(255), QString::fromStdString(entree.chemin).left(255));
    }
    return {};
}

// Ce que l'examen des entrées retient, et la raison d'un refus.
struct Choix {
    fs::path destination;
    std::string motif;
    bool recursif;
    bool droits;  // droits POSIX ou lecture seule à reprendre de l'archive
};
struct Examen {
    int code = TDynaZip::Reussie;
    std::string enCause;
    QString raison;
};

// Examine chaque entrée avant d'écrire quoi que ce soit : une seule entrée dangereuse (chemin absolu,
// sortie de la destination, lien) ou que le système ne pourrait tenir fait refuser l'archive entière.
Examen examiner(zip_t* za, const Choix& choix, std::vector<Entree>& entrees)
{
    const zip_int64_t nombre = zip_get_num_entries(za, 0);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(nombre); ++index) {
        zip_stat_t etat;
        zip_uint8_t systeme = ZIP_OPSYS_DEFAULT;
        zip_uint32_t attributs = 0;
        if (zip_stat_index(za, index, 0, &etat) < 0)
            return {TDynaZip::ArchiveIllisible, {}, {}};
        if (zip_file_get_external_attributes(za, index, 0, &systeme, &attributs) < 0)
            attributs = 0;
        const std::string nom = nomEntree(za, index, systeme);
        const auto refuser = [&](const char* regle) {
            return Examen{TDynaZip::EntreeRefusee, nom,
                          QStringLiteral("entrée \"%1\" refusée : %2").arg(QString::fromStdString(nom).left(255), QString::fromUtf8(regle))};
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
        if (const QString trop = nomTropLong(*chemin, choix.destination); !trop.isEmpty())
            return {TDynaZip::ArchiveRefusee, nom, trop};
        const bool choisie = (choix.recursif || chemin->find('/') == std::string::npos) &&
                             plateforme::correspondMotif(*chemin, choix.motif);
        if (!choisie || chemin->empty())
            continue;
        entrees.push_back({index, *chemin, dossier, {}, dossier ? 0 : static_cast<qint64>(etat.size),
                           dateEntree(za, index, etat.mtime), choix.droits ? droitsEntree(systeme, attributs) : std::nullopt});
    }
    return {};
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
        if (erreur)
            return abandonner(TDynaZip::EcritureImpossible);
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

    // Toute l'archive est examinée avant d'écrire quoi que ce soit : sa structure, puis chaque entrée ;
    // une seule entrée dangereuse (chemin absolu, sortie de la destination, lien) la fait refuser entière.
    if (const ControleArchive controle = controlerArchive(archive, za); controle.code != Reussie) {
        Raison = controle.raison;
        return fin(echec(controle.code, controle.entree));
    }
    std::vector<Entree> entrees;
    qint64 octetsTotal = 0;
    int fichiers = 0;
    const Examen examen = examiner(za, {destination, motif, Options.testFlag(RecurseFlag), enBloc}, entrees);
    if (examen.code != Reussie) {
        Raison = examen.raison;
        return fin(echec(examen.code, examen.enCause));
    }
    for (const Entree& entree : entrees) {
        fichiers += entree.dossier ? 0 : 1;
        octetsTotal += entree.taille;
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
    std::optional<RestaurationEnBloc> bloc;
    if (enBloc) {
        bloc.emplace(destination);
        switch (bloc->commencer(lpszZipFile.texte())) {
        case RestaurationEnBloc::Debut::Commencee: break;
        case RestaurationEnBloc::Debut::PrecedenteInachevee: return fin(echec(RestaurationInachevee, {}));
        case RestaurationEnBloc::Debut::EcritureImpossible: return fin(echec(EcritureImpossible, texteUtf8(bloc->nouveaux())));
        }
    }
    const auto abandon = [&](int resultat, const std::string& enCause) {
        if (bloc)
            bloc->abandonner();
        // Le dossier de données créé pour l'occasion ne reste pas (vide seulement).
        std::error_code ignoree;
        if (!destinationExistait)
            fs::remove(destination, ignoree);
        return fin(echec(resultat, enCause));
    };

    // Chaque entrée reçoit son chemin réel avant que rien ne soit écrit : des noms que la
    // destination ne peut tenir séparés, ou un fichier à la place d'un dossier, refusent l'archive.
    RestaurationEnBloc::Plan plan;
    Occupation occupation;
    // Le dossier d'attente a un sous-dossier « nouveaux » : le trouver sous « NOUVEAUX », c'est ne
    // pas distinguer la casse. Hors restauration, les noms sont pris comme ils viennent.
    std::error_code ignoree;
    occupation.sensibleALaCasse = !bloc || !fs::exists(bloc->nouveaux().parent_path() / "NOUVEAUX", ignoree);
    if (const QString refus = planifier(entrees, destination, destinationExistait, occupation, plan); !refus.isEmpty()) {
        Raison = refus;
        return abandon(ArchiveRefusee, {});
    }
    if (!destinationExistait && !fs::create_directories(destination, erreurDossier))
        return abandon(EcritureImpossible, texteUtf8(destination));
    if (!enBloc) {
        for (const std::string& dossier : plan.dossiersACreer)
            if (!fs::create_directory(destination / cheminUtf8(dossier), erreurDossier) && erreurDossier)
                return fin(echec(EcritureImpossible, dossier));
    }

    std::unordered_set<std::string> ecrits;
    fs::path dernierCree;
    qint64 octetsFaits = 0;
    int numero = 0;
    for (const Entree& entree : entrees) {
        if (entree.dossier)
            continue;
        const QString compteur = QStringLiteral("Item %1 of %2").arg(++numero).arg(fichiers);
        const QString element = QStringLiteral("Extracting: ") + QString::fromStdString(entree.chemin);
        const auto avancer = [&](qint64 ecrit) {
            const bool majeur = signalerMajeur(compteur, pourcentage(octetsFaits + ecrit, octetsTotal));
            return signalerMineur(element, pourcentage(ecrit, entree.taille)) || majeur;
        };
        if (avancer(0))
            return abandon(Annulee, {});
        fs::path cible = destination / cheminUtf8(entree.cible);
        if (!Options.testFlag(OverWriteFlag) && fs::exists(cible, ignoree))
            continue;
        const bool premiere = ecrits.insert(entree.cible).second;
        if (enBloc) {
            // En attente sous son chemin réel ; une seconde entrée du même nom remplace la première.
            cible = bloc->nouveaux() / cheminUtf8(entree.cible);
            if (cible.parent_path() != dernierCree) {
                dernierCree = cible.parent_path();
                fs::create_directories(dernierCree, erreurDossier);
                if (erreurDossier)
                    return abandon(resultatEcriture(dernierCree), entree.chemin);
            }
            if (premiere)
                plan.fichiers.push_back(entree.cible);
            else
                fs::remove(cible, ignoree);
        }
        const int resultat = ecrireFichier(za, entree, cible.parent_path(), cible, tampon, avancer);
        if (resultat != Reussie)
            return abandon(resultat, entree.chemin);
        if (bloc)
            bloc->fichierExtrait(entree.taille);
        octetsFaits += entree.taille;
    }
    // Des fichiers écrits, pas des entrées : deux entrées du même nom n'en font qu'un.
    FichiersTraites = static_cast<int>(ecrits.size());
    if (bloc) {
        std::string enCause;
        const RestaurationEnBloc::MiseEnPlace miseEnPlace = bloc->mettreEnPlace(plan, enCause);
        if (miseEnPlace == RestaurationEnBloc::MiseEnPlace::Inachevee)
            return fin(echec(RestaurationInachevee, enCause));
        if (miseEnPlace == RestaurationEnBloc::MiseEnPlace::Arretee)
            return fin(echec(RestaurationArretee, enCause));
        if (miseEnPlace == RestaurationEnBloc::MiseEnPlace::Defaite) {
            if (!destinationExistait)
                fs::remove(destination, ignoree);
            if (enCause.empty())
                return fin(echec(EcritureImpossible, enCause));
            // Tenu par un autre programme, ou raison inconnue : « peut-être ouvert ailleurs » ; sinon la vraie.
            const int systeme = bloc->erreurSysteme();
            const bool tenu = systeme == 0 || systeme == EBUSY || systeme == ETXTBSY;
            return fin(echec(tenu ? RemplacementImpossible : resultatSysteme(systeme, destination), enCause));
        }
        DatesNonPosees = bloc->datesNonPosees();
    }
    Octets = octetsFaits;
    signalerMajeur(QStringLiteral("Item %1 of %1").arg(fichiers), 100);
    return fin(Reussie);
}

}  // namespace noyau
