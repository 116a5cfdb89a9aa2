/*
 * Checks the structure of a zip archive from its raw bytes and compares it with what libzip sees.
 * controlerArchive starts from the end of the file: end record, optional Zip64 record, central
 * directory, then the local header of each entry. Reads go through Octets, which gives zero or an
 * empty text outside the archive, so a wild offset fails the signature test that follows. The
 * collected entries are then matched with libzip's and sorted by position to find overlaps. The
 * first broken rule ends the check, and a default ControleArchive means that none was broken.
 */
#include "noyau/archives/ControleArchive.h"

#include "noyau/archives/DynaZip.h"
#include "noyau/fichiers/CheminUtf8.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace noyau {

namespace {

// Values as read in little-endian order: 0x04034b50 is stored as the bytes 50 4B 03 04.
constexpr std::uint32_t SignatureFin = 0x06054b50, SignatureLocalisateur64 = 0x07064b50, SignatureFin64 = 0x06064b50,
                        SignatureCentrale = 0x02014b50, SignatureLocale = 0x04034b50;
// A 32-bit field holding this value says that the real one is in the Zip64 extra field.
constexpr std::uint64_t Plein32 = 0xFFFFFFFF;

// Octets de l'archive, lus par fenêtres (sans projeter l'archive en mémoire : ses pages lues
// compteraient dans la mémoire du programme) ; lectures bornées, zéro hors de l'archive.
class Octets {
public:
    // Keeps a reference to the file, which must stay open and outlive this object; the size is
    // read once, here.
    explicit Octets(QFile& fichier) : m_fichier(fichier), taille(static_cast<std::uint64_t>(fichier.size())) {}
    bool contient(std::uint64_t position, std::uint64_t longueur) const
    {
        // Written as a subtraction because position + longueur could wrap around. With a size of
        // 100, position 90 and length 20 fail, as 20 > 10.
        return position <= taille && longueur <= taille - position;
    }
    // Fenêtre d'au moins `longueur` octets à partir de `position` (64 Kio au moins, en avant : les
    // en-têtes locaux de petites entrées voisines y tiennent ensemble).
    void charger(std::uint64_t position, std::uint64_t longueur)
    {
        m_debut = position;
        m_fenetre.clear();
        if (contient(position, 0) && m_fichier.seek(static_cast<qint64>(position)))
            m_fenetre = m_fichier.read(static_cast<qint64>(std::min(std::max<std::uint64_t>(longueur, 64 * 1024), taille - position)));
    }
    // Little-endian, so it starts from the last byte: 34 12 gives 0x12, then 0x1234. Zero is also
    // the answer outside the archive, so callers must check a signature or contient where the
    // difference matters.
    std::uint64_t lire(std::uint64_t position, int longueur)
    {
        const char* octets = acceder(position, static_cast<std::uint64_t>(longueur));
        std::uint64_t valeur = 0;
        for (int i = longueur - 1; octets && i >= 0; --i)
            valeur = valeur << 8 | static_cast<uchar>(octets[i]);
        return valeur;
    }
    std::string texte(std::uint64_t position, std::uint64_t longueur)
    {
        const char* octets = acceder(position, longueur);
        return octets ? std::string(octets, longueur) : std::string();
    }

private:
    // The pointer is valid only until the next read, which may replace the window.
    const char* acceder(std::uint64_t position, std::uint64_t longueur)
    {
        if (!contient(position, longueur))
            return nullptr;
        const auto dedans = [&] {
            return position >= m_debut && position - m_debut + longueur <= static_cast<std::uint64_t>(m_fenetre.size());
        };
        if (!dedans())
            charger(position, longueur);
        return dedans() ? m_fenetre.constData() + (position - m_debut) : nullptr;
    }

    QFile& m_fichier;
    QByteArray m_fenetre;
    std::uint64_t m_debut = 0;

public:
    const std::uint64_t taille;
};

struct EntreeCentrale {
    std::string nom;
    std::string nomLocal;
    std::uint64_t debut = 0, fin = 0;  // en-tête local et données compressées
    std::uint64_t crc = 0, tailleCompressee = 0;
    // Position in the central directory, also used as the entry's index in libzip.
    std::size_t rang = 0;
};

// Cuts the name at 255 bytes and makes null characters visible, so that a message stays readable
// whatever the archive contains.
QString cite(const std::string& nom)
{
    QString texte = QString::fromUtf8(nom.data(), static_cast<qsizetype>(std::min<std::size_t>(nom.size(), 255)));
    texte.replace(QChar(0), QStringLiteral("\\0"));
    return QStringLiteral("« ") + texte + QStringLiteral(" »");
}

ControleArchive refus(int code, const std::string& entree, const QString& raison) { return {code, entree, raison}; }

ControleArchive incoherente(const QString& detail)
{
    return refus(TDynaZip::ArchiveRefusee, {}, QStringLiteral("l'archive est incohérente : ") + detail);
}

// Taille ou position de 64 bits du champ Zip64 (0x0001) quand celle de 32 bits est pleine.
void lireZip64(Octets& o, std::uint64_t extra, std::uint64_t longueur, std::vector<std::uint64_t*> valeurs)
{
    // Each block has a 2-byte identifier, a 2-byte size and its data. The step is at least 4, so
    // the loop ends even on blocks of size zero.
    for (std::uint64_t p = extra; p + 4 <= extra + longueur;) {
        const std::uint64_t id = o.lire(p, 2), taille = o.lire(p + 2, 2);
        if (id == 1) {
            std::uint64_t q = p + 4;
            // The field holds only the saturated values, in a fixed order: uncompressed size,
            // compressed size, local header position. If only the position is full, its 8 bytes
            // come first, so valeurs must follow that order.
            for (std::uint64_t* v : valeurs)
                if (*v == Plein32 && q + 8 <= p + 4 + taille) {
                    *v = o.lire(q, 8);
                    q += 8;
                }
            return;
        }
        p += 4 + taille;
    }
}

}  // namespace

ControleArchive controlerArchive(const std::filesystem::path& archive, zip* za)
{
    QFile fichier(QString::fromStdString(texteUtf8(archive)));
    if (!fichier.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refus(TDynaZip::ArchiveIllisible, {}, {});
    Octets o(fichier);
    // The end record takes 22 bytes plus a comment of at most 65535, so it starts within the last
    // 65557 bytes.
    const std::uint64_t queue = std::min<std::uint64_t>(o.taille, 22 + 0xFFFF);
    // Loads the whole tail at once; charger reads forwards, and the backward scan below would
    // otherwise reload a window at almost each step.
    o.charger(o.taille - queue, queue);

    // Enregistrements de fin : deux qui finissent chacun le fichier avec leur commentaire, c'est une
    // archive dans le commentaire d'une autre.
    std::vector<std::uint64_t> fins;
    int finissantLeFichier = 0;
    // Goes from the end towards the start, so fins.front() is the last record. p is unsigned: the
    // loop must leave at 0 before the decrement.
    for (std::uint64_t p = o.taille >= 22 ? o.taille - 22 : 0; o.taille >= 22; --p) {
        if (o.lire(p, 4) == SignatureFin) {
            fins.push_back(p);
            // Adds 1 when the record and its comment end exactly at the end of the file: in 1000
            // bytes, a record at 978 with an empty comment does.
            finissantLeFichier += p + 22 + o.lire(p + 20, 2) == o.taille;
        }
        if (p == 0 || o.taille - p > 22 + 0xFFFF)
            break;
    }
    if (finissantLeFichier > 1)
        return incoherente(QStringLiteral("une seconde archive est cachée dans son commentaire"));
    if (fins.empty())
        return incoherente(QStringLiteral("son enregistrement de fin est introuvable"));
    // Le dernier enregistrement de fin, comme Info-ZIP : son répertoire central doit être là où il le dit.
    const std::uint64_t fin = fins.front();
    std::uint64_t nombre = o.lire(fin + 10, 2), tailleCentral = o.lire(fin + 12, 4), debutCentral = o.lire(fin + 16, 4);
    std::uint64_t finCentral = fin;
    // The Zip64 locator is the 20 bytes just before the end record, and the position of the Zip64
    // record is 8 bytes into it, at fin - 12.
    if (fin >= 20 && o.lire(fin - 20, 4) == SignatureLocalisateur64) {
        finCentral = o.lire(fin - 12, 8);
        if (o.lire(finCentral, 4) != SignatureFin64)
            return incoherente(QStringLiteral("son enregistrement de fin Zip64 n'est pas où il est annoncé"));
        nombre = o.lire(finCentral + 32, 8);
        tailleCentral = o.lire(finCentral + 40, 8);
        debutCentral = o.lire(finCentral + 48, 8);
    }
    // The first test keeps the subtraction from wrapping. With an end at 1000 and a size of 200,
    // the directory must start at 800.
    if (debutCentral > finCentral || finCentral - debutCentral != tailleCentral)
        return incoherente(QStringLiteral("son répertoire central ne commence pas où l'indique son enregistrement de fin"));

    std::vector<EntreeCentrale> entrees;
    for (std::uint64_t p = debutCentral; p < finCentral;) {
        if (o.lire(p, 4) != SignatureCentrale || !o.contient(p, 46))
            return incoherente(QStringLiteral("son répertoire central est abîmé"));
        // Lengths of the name, the extra field and the comment that follow the 46 fixed bytes;
        // their sum leads to the next header.
        const std::uint64_t n = o.lire(p + 28, 2), m = o.lire(p + 30, 2), k = o.lire(p + 32, 2);
        std::uint64_t tailleCompressee = o.lire(p + 20, 4), taille = o.lire(p + 24, 4), local = o.lire(p + 42, 4);
        lireZip64(o, p + 46 + n, m, {&taille, &tailleCompressee, &local});
        EntreeCentrale e{o.texte(p + 46, n), {}, local, 0, o.lire(p + 16, 4), tailleCompressee, entrees.size()};
        if (e.nom.find('\0') != std::string::npos)
            return refus(TDynaZip::ArchiveRefusee, e.nom, QStringLiteral("le nom de l'entrée ") + cite(e.nom) +
                                                             QStringLiteral(" contient un octet nul"));
        // The local header has its own lengths, and its extra field may differ from the central
        // one, so the start of the data must be worked out from here.
        const std::uint64_t nomLocal = o.lire(local + 26, 2), extraLocal = o.lire(local + 28, 2);
        if (o.lire(local, 4) != SignatureLocale)
            return refus(TDynaZip::ArchiveDangereuse, e.nom, {});
        e.nomLocal = o.texte(local + 30, nomLocal);
        e.fin = local + 30 + nomLocal + extraLocal + tailleCompressee;
        // e.fin < local catches a sum that wrapped around; the other test catches data running
        // into the central directory.
        if (e.fin < local || e.fin > debutCentral)
            return refus(TDynaZip::ArchiveDangereuse, e.nom, {});
        entrees.push_back(std::move(e));
        p += 46 + n + m + k;
    }
    // Les entrées que libzip extraira sont celles-ci, dans le même ordre.
    if (entrees.size() != nombre || zip_get_num_entries(za, 0) != static_cast<zip_int64_t>(entrees.size()))
        return incoherente(QStringLiteral("son nombre d'entrées ne correspond pas à son répertoire central"));
    // (libzip remplace le nom par celui du champ Unicode d'Info-ZIP : comparés par CRC et taille.)
    for (const EntreeCentrale& e : entrees) {
        zip_stat_t etat;
        if (zip_stat_index(za, e.rang, 0, &etat) < 0 || etat.crc != e.crc || etat.comp_size != e.tailleCompressee)
            return incoherente(QStringLiteral("l'entrée ") + cite(e.nom) + QStringLiteral(" est lue autrement"));
    }
    // Plages exactes : deux entrées qui partagent des octets (une bombe) sont refusées, la seconde nommée.
    std::vector<const EntreeCentrale*> parDebut;
    // These pointers stay valid because entrees no longer grows from here on.
    for (const EntreeCentrale& e : entrees)
        parDebut.push_back(&e);
    std::sort(parDebut.begin(), parDebut.end(), [](const EntreeCentrale* a, const EntreeCentrale* b) {
        return a->debut != b->debut ? a->debut < b->debut : a->rang < b->rang;
    });
    // Comparing neighbours is enough: if each entry ends before the next one starts, no two can
    // overlap. Entries covering 0 to 100 and 80 to 150 are refused, since 80 < 100.
    for (std::size_t i = 1; i < parDebut.size(); ++i)
        if (parDebut[i]->debut < parDebut[i - 1]->fin)
            return refus(TDynaZip::ArchiveDangereuse, parDebut[i]->nom, {});
    // Done after the overlap test, so an archive with both defects is reported as
    // ArchiveDangereuse.
    for (const EntreeCentrale& e : entrees)
        if (e.nomLocal != e.nom)
            return refus(TDynaZip::ArchiveRefusee, e.nom,
                         QStringLiteral("l'archive est incohérente : l'en-tête local de l'entrée ") + cite(e.nom) +
                             QStringLiteral(" porte un autre nom, ") + cite(e.nomLocal));
    return {};
}

}  // namespace noyau
