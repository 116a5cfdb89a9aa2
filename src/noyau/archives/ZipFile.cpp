#include "noyau/archives/ZipFile.h"

#include "noyau/fichiers/CheminUtf8.h"
#include "plateforme/Plateforme.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace noyau {

namespace {

// Fichier ou dossier trouvé dans un élément de la liste.
struct Trouve {
    fs::path chemin;
    std::string nom;  // nom d'entrée en UTF-8, séparateurs « / », « / » final pour un dossier
    bool dossier;
    qint64 taille;
    time_t date;
};

struct Avancement {
    int fichiers = 0;
    qint64 octetsTotal = 0;
    qint64 octetsFaits = 0;
};

// Éléments séparés par des blancs ; des guillemets gardent les blancs d'un élément.
std::vector<std::string> elements(const std::string& liste)
{
    std::vector<std::string> resultat;
    std::string courant;
    bool entreGuillemets = false, commence = false;
    for (const char c : liste) {
        if (c == '"') {
            entreGuillemets = !entreGuillemets;
            commence = true;
        } else if ((c == ' ' || c == '\t') && !entreGuillemets) {
            if (commence)
                resultat.push_back(courant);
            courant.clear();
            commence = false;
        } else {
            courant += c;
            commence = true;
        }
    }
    if (commence)
        resultat.push_back(courant);
    return resultat;
}

// Parcourt `dossier`, dont les entrées prennent le préfixe `prefixe` (vide ou fini par « / »), par
// la couche système : std::filesystem de mingw-w64 coupe les chemins à MAX_PATH. Un dossier est
// suivi de son contenu ; un lien vers un dossier est noté sans y descendre. Faux si un dossier ne
// peut être lu.
bool parcourir(const fs::path& dossier, const std::string& prefixe, const std::string& motif, bool recursif,
               const fs::path& archive, std::vector<Trouve>& trouves)
{
    std::vector<plateforme::ElementDossier> elements;
    if (!plateforme::lireDossier(dossier, elements))
        return false;
    const fs::path nomArchive = archive.filename();
    for (const plateforme::ElementDossier& element : elements) {
        // Liens brisés, tubes, sockets : rien à archiver.
        if (element.type == plateforme::ElementDossier::Type::Autre)
            continue;
        const bool estDossier = element.type == plateforme::ElementDossier::Type::Dossier;
        const fs::path chemin = dossier / cheminUtf8(element.nom);
        const std::string nom = prefixe + element.nom;
        // L'archive elle-même n'entre pas dans l'archive.
        if (plateforme::correspondMotif(element.nom, motif) &&
            !(chemin.filename() == nomArchive && plateforme::memeFichier(chemin, archive)))
            trouves.push_back({chemin, estDossier ? nom + "/" : nom, estDossier, static_cast<qint64>(element.taille),
                               static_cast<time_t>(element.date)});
        if (estDossier && recursif && !element.lien && !parcourir(chemin, nom + "/", motif, recursif, archive, trouves))
            return false;
    }
    return true;
}

// Parcourt le dossier d'un élément ; faux si un dossier ne peut être lu.
bool chercher(const fs::path& dossier, const std::string& motif, bool recursif, bool relatif,
              const fs::path& archive, std::vector<Trouve>& trouves)
{
    std::string prefixe = relatif ? std::string() : texteUtf8(dossier.relative_path());
    if (!prefixe.empty() && prefixe.back() != '/')
        prefixe += '/';
    return parcourir(dossier, prefixe, motif, recursif, archive, trouves);
}

int resultatLibzip(zip_error_t* erreur, const fs::path& archive)
{
    const int code = zip_error_code_zip(erreur);
    switch (code) {
    case ZIP_ER_CANCELLED:
        return TDynaZip::Annulee;
    case ZIP_ER_READ:
    case ZIP_ER_OPEN:
        return TDynaZip::LectureImpossible;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
        return TDynaZip::ArchiveIllisible;
    default:
        return TDynaZip::resultatSysteme(zip_error_system_type(erreur) == ZIP_ET_SYS ? zip_error_code_system(erreur) : 0,
                                         archive.parent_path());
    }
}

// Champ « UT » d'Info-ZIP : date de modification exacte en UTC (secondes, 32 bits signés), que la
// date DOS (heure locale, pas de 2 s, pas avant 1980) ne donne pas.
bool poserDateExacte(zip_t* za, zip_uint64_t index, time_t date)
{
    if (date < INT32_MIN || date > INT32_MAX)
        return true;
    const zip_uint32_t secondes = static_cast<zip_uint32_t>(static_cast<zip_int32_t>(date));
    const zip_uint8_t champ[5] = {1, static_cast<zip_uint8_t>(secondes), static_cast<zip_uint8_t>(secondes >> 8),
                                  static_cast<zip_uint8_t>(secondes >> 16), static_cast<zip_uint8_t>(secondes >> 24)};
    return zip_file_extra_field_set(za, index, 0x5455, ZIP_EXTRA_FIELD_NEW, champ, sizeof(champ),
                                    ZIP_FL_LOCAL | ZIP_FL_CENTRAL) >= 0;
}

// Archive commencée et jamais finie : un en-tête local au début, pas de fin de répertoire central.
bool archiveInachevee(const fs::path& chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly) || fichier.read(4) != QByteArray("PK\x03\x04", 4))
        return false;
    const qint64 queue = std::min<qint64>(fichier.size(), 0xFFFF + 22);
    return fichier.seek(fichier.size() - queue) && !fichier.read(queue).contains(QByteArray("PK\x05\x06", 4));
}

// Nom suivi d'un point et de six lettres ou chiffres (fichier temporaire de libzip).
bool temporaireDe(const std::string& present, const std::string& nom)
{
    return present.size() == nom.size() + 7 && present.compare(0, nom.size() + 1, nom + ".") == 0 &&
           std::all_of(present.begin() + static_cast<std::ptrdiff_t>(nom.size()) + 1, present.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Efface ce qu'une sauvegarde tuée a laissé à côté de `archive` : notre archive temporaire, celle de
// libzip qui l'écrivait, et l'archive inachevée que libzip écrivait directement à côté d'elle.
void effacerTemporairesArchive(const fs::path& archive, const fs::path& temporaire)
{
    const std::string nom = texteUtf8(archive.filename()), nomTemporaire = texteUtf8(temporaire.filename());
    const fs::path dossier = temporaire.parent_path();
    std::vector<plateforme::ElementDossier> elements;
    plateforme::lireDossier(dossier, elements);
    for (const plateforme::ElementDossier& e : elements) {
        const fs::path chemin = dossier / cheminUtf8(e.nom);
        if (e.nom == nomTemporaire || temporaireDe(e.nom, nomTemporaire) ||
            (temporaireDe(e.nom, nom) && archiveInachevee(chemin)))
            plateforme::supprimer(chemin);
    }
}

// Relit l'archive écrite : mêmes entrées, dans l'ordre, chacune lue jusqu'au bout (libzip contrôle
// alors son CRC) et de la taille attendue.
int relire(const std::string& temporaire, const std::vector<Trouve>& trouves)
{
    int erreur = 0;
    zip_t* za = zip_open(temporaire.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erreur);
    if (!za)
        return TDynaZip::VerificationEchouee;
    std::vector<char> tampon(256 * 1024);
    bool conforme = zip_get_num_entries(za, 0) == static_cast<zip_int64_t>(trouves.size());
    for (zip_uint64_t index = 0; conforme && index < trouves.size(); ++index) {
        const Trouve& trouve = trouves[index];
        const char* nom = zip_get_name(za, index, ZIP_FL_ENC_RAW);
        if (!nom || trouve.nom != nom) {
            conforme = false;
            break;
        }
        if (trouve.dossier)
            continue;
        zip_file_t* fichier = zip_fopen_index(za, index, 0);
        if (!fichier) {
            conforme = false;
            break;
        }
        qint64 total = 0;
        zip_int64_t lus;
        while ((lus = zip_fread(fichier, tampon.data(), tampon.size())) > 0)
            total += lus;
        conforme = lus == 0 && total == trouve.taille;
        zip_fclose(fichier);
    }
    zip_discard(za);
    return conforme ? TDynaZip::Reussie : TDynaZip::VerificationEchouee;
}

}  // namespace

// Fichier lu par libzip pendant l'écriture de l'archive ; signale l'avancement et porte l'annulation.
class TZipFile::Source {
public:
    Source(TZipFile& moteur, Avancement& avancement, const Trouve& trouve, int numero)
        : m_moteur(moteur), m_avancement(avancement), m_trouve(trouve), m_fichier(trouve.chemin),
          m_nom(QString::fromStdString(trouve.nom)),
          m_compteur(QStringLiteral("Zip %1 de %2").arg(numero).arg(avancement.fichiers))
    {
        zip_error_init(&m_erreur);
    }
    ~Source() { zip_error_fini(&m_erreur); }

    static zip_int64_t rappel(void* etat, void* donnees, zip_uint64_t longueur, zip_source_cmd_t commande)
    {
        return static_cast<Source*>(etat)->traiter(donnees, longueur, commande);
    }

private:
    zip_int64_t traiter(void* donnees, zip_uint64_t longueur, zip_source_cmd_t commande)
    {
        switch (commande) {
        case ZIP_SOURCE_OPEN:
            // libzip lit par blocs : le tampon de QFile ne ferait que doubler les appels système.
            if (!m_fichier.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                m_moteur.FichierEnCause = QString::fromStdString(texteUtf8(m_trouve.chemin));
                return echec(ZIP_ER_OPEN);
            }
            m_lus = 0;
            return signaler() ? echec(ZIP_ER_CANCELLED) : 0;
        case ZIP_SOURCE_READ: {
            const qint64 lus = m_fichier.read(static_cast<char*>(donnees), static_cast<qint64>(longueur));
            if (lus < 0) {
                m_moteur.FichierEnCause = QString::fromStdString(texteUtf8(m_trouve.chemin));
                return echec(ZIP_ER_READ);
            }
            m_lus += lus;
            m_avancement.octetsFaits += lus;
            return signaler() ? echec(ZIP_ER_CANCELLED) : lus;
        }
        case ZIP_SOURCE_CLOSE:
            m_fichier.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            zip_stat_t* etat = ZIP_SOURCE_GET_ARGS(zip_stat_t, donnees, longueur, &m_erreur);
            if (!etat)
                return -1;
            zip_stat_init(etat);
            etat->size = static_cast<zip_uint64_t>(m_trouve.taille);
            etat->mtime = m_trouve.date;
            etat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_erreur, donnees, longueur);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return echec(ZIP_ER_OPNOTSUPP);
        }
    }

    zip_int64_t echec(int code)
    {
        zip_error_set(&m_erreur, code, code == ZIP_ER_CANCELLED || code == ZIP_ER_OPNOTSUPP ? 0 : errno);
        return -1;
    }

    // Vrai si l'annulation est demandée.
    bool signaler()
    {
        const bool majeur =
            m_moteur.signalerMajeur(m_compteur, pourcentage(m_avancement.octetsFaits, m_avancement.octetsTotal));
        return m_moteur.signalerMineur(m_nom, pourcentage(m_lus, m_trouve.taille)) || majeur;
    }

    TZipFile& m_moteur;
    Avancement& m_avancement;
    const Trouve& m_trouve;
    QFile m_fichier;
    const QString m_nom;
    const QString m_compteur;
    qint64 m_lus = 0;
    zip_error_t m_erreur;
};

int TZipFile::executer(int code)
{
    return code == Ajouter ? ajouter() : CommandeNonPriseEnCharge;
}

QString TZipFile::NomTemporaire(const QString& archive) { return archive + QStringLiteral(".ondrel-sauvegarde"); }

void TZipFile::EffacerTemporaires(const QString& archive)
{
    const fs::path chemin = plateforme::resoudre(archive.toStdString());
    effacerTemporairesArchive(chemin, plateforme::resoudre(NomTemporaire(QString::fromStdString(texteUtf8(chemin))).toStdString()));
}



int TZipFile::ajouter()
{
    if (!lpszZipFile.estDonne() || !lpszItemList.estDonne())
        return ParametreManquant;
    const fs::path archive = plateforme::resoudre(lpszZipFile.texte().toStdString());
    const bool neuve = Options.testFlag(NouvelleArchiveFlag);
    const fs::path ecrite =
        neuve ? plateforme::resoudre(NomTemporaire(QString::fromStdString(texteUtf8(archive))).toStdString()) : archive;
    // Avant la liste des fichiers : l'archive peut être rangée dans le dossier sauvegardé.
    if (neuve)
        effacerTemporairesArchive(archive, ecrite);

    std::vector<Trouve> trouves;
    for (const std::string& element : elements(lpszItemList.texte().toStdString())) {
        const fs::path chemin = plateforme::resoudre(element);
        fs::path dossier = chemin.parent_path();
        std::string motif = texteUtf8(chemin.filename());
        const std::uint32_t attributs = plateforme::attributsReels(chemin);
        if (motif.empty() || (attributs != plateforme::AttributsInvalides && (attributs & plateforme::AttributDossier))) {
            // Un dossier nommé seul : tout son contenu.
            dossier = motif.empty() ? chemin.parent_path() : chemin;
            motif = "*.*";
        }
        if (!chercher(dossier, motif, Options.testFlag(RecurseFlag), wZipSubOptions.testFlag(ZSO_RELATIVEPATH),
                      archive, trouves)) {
            // « / » final : c'est un dossier qui n'a pu être lu.
            FichierEnCause = QString::fromStdString(texteUtf8(dossier / ""));
            return LectureImpossible;
        }
    }
    if (trouves.empty())
        return RienAFaire;

    Avancement avancement;
    for (const Trouve& trouve : trouves) {
        if (!trouve.dossier) {
            ++avancement.fichiers;
            avancement.octetsTotal += trouve.taille;
        }
    }

    // libzip écrit dans un fichier temporaire voisin et ne le renomme sur l'archive qu'une fois
    // complet : un échec laisse l'archive existante telle quelle. Une archive neuve passe de plus par
    // un nom à nous, pour être relue avant de remplacer l'ancienne.
    int erreur = 0;
    zip_t* za = zip_open(plateforme::cheminBibliotheque(ecrite).c_str(), ZIP_CREATE | (neuve ? ZIP_TRUNCATE : 0), &erreur);
    if (!za) {
        // Sans archive existante, rien n'était à lire : c'est l'écriture qui est impossible (libzip
        // pour Windows échoue dès l'ouverture quand le dossier de l'archive manque).
        if (!QFileInfo::exists(QString::fromStdString(texteUtf8(ecrite))))
            return EcritureImpossible;
        return erreur == ZIP_ER_OPEN || erreur == ZIP_ER_READ ? LectureImpossible : ArchiveIllisible;
    }

    const auto abandonner = [za](int resultat) {
        zip_discard(za);
        return resultat;
    };
    const zip_uint32_t niveau = static_cast<zip_uint32_t>(std::clamp(CompFactor, 0, 9));
    const zip_int32_t methode = niveau == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    int numero = 0;
    for (const Trouve& trouve : trouves) {
        // Une entrée de même nom est effacée puis ajoutée de nouveau, et non remplacée sur place :
        // libzip lui garderait son nom d'origine, sans le drapeau UTF-8.
        const zip_int64_t ancienne = zip_name_locate(za, trouve.nom.c_str(), 0);
        if (ancienne >= 0 && zip_delete(za, static_cast<zip_uint64_t>(ancienne)) < 0)
            return abandonner(EcritureImpossible);
        zip_int64_t index;
        if (trouve.dossier) {
            index = zip_dir_add(za, trouve.nom.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            Source* source = new Source(*this, avancement, trouve, ++numero);
            zip_error_t erreurSource;
            zip_error_init(&erreurSource);
            zip_source_t* zs = zip_source_function_create(&Source::rappel, source, &erreurSource);
            zip_error_fini(&erreurSource);
            if (!zs) {
                delete source;
                return abandonner(EcritureImpossible);
            }
            index = zip_file_add(za, trouve.nom.c_str(), zs, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(zs);
            else if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), methode, niveau) < 0)
                return abandonner(EcritureImpossible);
        }
        if (index < 0)
            return abandonner(EcritureImpossible);
        const zip_uint64_t i = static_cast<zip_uint64_t>(index);
        const plateforme::AttributsZip attributs = plateforme::attributsZip(trouve.chemin);
        if (zip_file_set_mtime(za, i, trouve.date, 0) < 0 || !poserDateExacte(za, i, trouve.date) ||
            zip_file_set_external_attributes(za, i, 0, attributs.systeme, attributs.attributs) < 0)
            return abandonner(EcritureImpossible);
    }

    if (Options.testFlag(AddCommentFlag) && lpszComment.estDonne()) {
        const QByteArray commentaire = lpszComment.texte().toUtf8();
        if (commentaire.size() > 0xFFFF ||
            zip_set_archive_comment(za, commentaire.constData(), static_cast<zip_uint16_t>(commentaire.size())) < 0)
            return abandonner(EcritureImpossible);
    }

    if (zip_close(za) < 0) {
        const int resultat = resultatLibzip(zip_get_error(za), ecrite);
        abandonner(resultat);
        if (neuve)
            effacerTemporairesArchive(archive, ecrite);
        return resultat;
    }
    if (neuve) {
        // Sur le disque puis relue depuis le support : l'archive précédente n'est remplacée que par
        // une archive contrôlée.
        const bool surDisque = plateforme::ecrireSurLeDisque(ecrite);
        if (AvantRelecture)
            AvantRelecture(QString::fromStdString(texteUtf8(ecrite)));
        int resultat = surDisque ? relire(plateforme::cheminBibliotheque(ecrite), trouves) : resultatEcriture(ecrite.parent_path());
        if (resultat == Reussie && !plateforme::remplacerFichier(ecrite, archive))
            resultat = EcritureImpossible;
        if (resultat != Reussie) {
            plateforme::supprimer(ecrite);
            return resultat;
        }
    }
    FichiersTraites = avancement.fichiers;
    Octets = QFileInfo(archive).size();
    signalerMajeur(QStringLiteral("Zip %1 de %1").arg(avancement.fichiers), 100);
    return Reussie;
}

}  // namespace noyau
