#include "noyau/fichiers/Profil.h"

#include "noyau/fichiers/Fichiers.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace noyau {

namespace {

// On travaille sur les octets du fichier : une écriture ne change que ceux de la valeur
// visée (ou ajoute une ligne), tout le reste du fichier est recopié tel quel.

bool estBlanc(char c) { return c == ' ' || c == '\t'; }
bool estBlanc(QChar c) { return c == u' ' || c == u'\t'; }

// Morceau [debut, fin) du contenu.
struct Plage {
    qsizetype debut = 0;
    qsizetype fin = 0;
    qsizetype taille() const { return fin - debut; }
};

enum class Genre { Autre, Section, Cle };

struct Ligne {
    Genre genre = Genre::Autre;
    qsizetype fin = 0;     // fin du texte, avant la fin de ligne
    qsizetype suite = 0;   // début de la ligne suivante
    Plage nom;             // nom de section ou de clé, sans blancs autour
    Plage valeur;          // valeur d'une clé, sans blancs autour, guillemets compris
    bool vide = true;      // ligne faite de blancs seulement
};

Plage rogner(const QByteArray& o, qsizetype debut, qsizetype fin)
{
    while (debut < fin && estBlanc(o[debut]))
        ++debut;
    while (fin > debut && estBlanc(o[fin - 1]))
        --fin;
    return {debut, fin};
}

Ligne analyser(const QByteArray& o, qsizetype debut, qsizetype fin, qsizetype suite)
{
    Ligne ligne;
    ligne.fin = fin;
    ligne.suite = suite;
    const Plage utile = rogner(o, debut, fin);
    ligne.vide = utile.taille() == 0;
    if (ligne.vide || o[utile.debut] == ';')
        return ligne;
    // Recherches bornées à la ligne, pour rester linéaire sur tout le fichier.
    const QByteArrayView vue = QByteArrayView(o).sliced(utile.debut, utile.taille());
    if (vue.front() == '[') {
        // Le nom court jusqu'au dernier « ] » de la ligne.
        const qsizetype crochet = vue.lastIndexOf(']');
        if (crochet > 0) {
            ligne.genre = Genre::Section;
            ligne.nom = rogner(o, utile.debut + 1, utile.debut + crochet);
            return ligne;
        }
    }
    const qsizetype egal = vue.indexOf('=');
    if (egal >= 0) {
        ligne.genre = Genre::Cle;
        ligne.nom = rogner(o, utile.debut, utile.debut + egal);
        ligne.valeur = rogner(o, utile.debut + egal + 1, utile.fin);
    }
    return ligne;
}

// Ligne qui commence à `debut` (avant la fin du contenu).
Ligne ligneA(const QByteArray& o, qsizetype debut)
{
    const qsizetype n = o.size();
    qsizetype fin = debut;
    while (fin < n && o[fin] != '\r' && o[fin] != '\n')
        ++fin;
    qsizetype suite = fin;
    if (suite < n)
        suite += (o[suite] == '\r' && suite + 1 < n && o[suite + 1] == '\n') ? 2 : 1;
    return analyser(o, debut, fin, suite);
}

// Parcourt les lignes depuis `debut` jusqu'à celle pour laquelle `arret` est vrai (rendue),
// sans rien garder en mémoire : une lecture ne coûte qu'un passage sur le fichier.
template <typename Arret>
std::optional<Ligne> parcourir(const QByteArray& o, qsizetype debut, Arret arret)
{
    for (qsizetype position = debut; position < o.size();) {
        const Ligne ligne = ligneA(o, position);
        if (arret(ligne))
            return ligne;
        position = ligne.suite;
    }
    return std::nullopt;
}

QString decoder(const QByteArray& o, Plage plage)
{
    // Texte ASCII, le cas courant : le même dans toutes les pages de code, sans détour.
    const QByteArrayView vue = QByteArrayView(o).sliced(plage.debut, plage.taille());
    if (std::all_of(vue.begin(), vue.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(vue);
    return depuisPageDeCode(vue.toByteArray());
}

// Les noms se comparent sans tenir compte de la casse des lettres ASCII seulement.
bool memeNom(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

// Texte sans ses blancs de tête (si `tete`) ni de queue (si `queue`).
QString sansBlancs(const QString& texte, bool tete = true, bool queue = true)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (tete && debut < fin && estBlanc(texte[debut]))
        ++debut;
    while (queue && fin > debut && estBlanc(texte[fin - 1]))
        --fin;
    return texte.sliced(debut, fin - debut);
}

// Contenu du fichier ; faux s'il manque ou ne peut être lu entièrement.
bool lireOctets(const QString& chemin, QByteArray& contenu)
{
    QFile fichier(resoudre(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    contenu = fichier.readAll();
    return fichier.error() == QFileDevice::NoError;
}

// En-tête de la première section de ce nom.
std::optional<Ligne> chercherSection(const QByteArray& o, const QString& nom)
{
    return parcourir(o, 0, [&](const Ligne& ligne) {
        return ligne.genre == Genre::Section && memeNom(decoder(o, ligne.nom), nom);
    });
}

// Première clé de ce nom dans la section.
std::optional<Ligne> chercherCle(const QByteArray& o, const Ligne& entete, const QString& nom)
{
    const std::optional<Ligne> ligne = parcourir(o, entete.suite, [&](const Ligne& l) {
        return l.genre == Genre::Section || (l.genre == Genre::Cle && memeNom(decoder(o, l.nom), nom));
    });
    if (ligne && ligne->genre == Genre::Cle)
        return ligne;
    return std::nullopt;
}

// Valeur d'une ligne de clé, sans une paire de guillemets extérieurs identiques.
QString valeurLue(const QByteArray& o, const Ligne& ligne)
{
    Plage valeur = ligne.valeur;
    if (valeur.taille() >= 2 && (o[valeur.debut] == '"' || o[valeur.debut] == '\'') && o[valeur.fin - 1] == o[valeur.debut]) {
        ++valeur.debut;
        --valeur.fin;
    }
    return decoder(o, valeur);
}

// Nom replié pour les index : les lettres ASCII seules en minuscules, comme le compare `memeNom`.
QString replie(QString nom)
{
    for (QChar& c : nom)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return nom;
}

bool finDeLigne(char c) { return c == '\r' || c == '\n'; }

// Noms et valeurs qui changeraient la structure du fichier une fois écrits.
bool ecriturePossible(const QString& section, const QString& cle, const QString& valeur)
{
    const auto coupeLaLigne = [](const QString& t) { return t.contains(u'\r') || t.contains(u'\n'); };
    if (coupeLaLigne(section) || coupeLaLigne(cle) || coupeLaLigne(valeur) || cle.contains(u'='))
        return false;
    // Une clé lue comme commentaire ou comme section serait perdue : une ligne qui commence
    // par « [ » et contient un « ] », dans la clé ou dans la valeur, se lit comme une section.
    return !cle.startsWith(u';') && !(cle.startsWith(u'[') && (cle.contains(u']') || valeur.contains(u']')));
}

// Applique une écriture au contenu en mémoire (remplacement en place, ajout en fin de section ou
// de fichier) ; faux si le nom ou la valeur changerait la structure du fichier.
bool modifier(QByteArray& o, const EcritureProfil& ecriture)
{
    const QString nomSection = sansBlancs(ecriture.section);
    const QString nomCle = sansBlancs(ecriture.cle);
    const QString aEcrire = sansBlancs(ecriture.valeur, true, false);
    if (!ecriturePossible(nomSection, nomCle, aEcrire))
        return false;

    const QByteArray octetsValeur = versPageDeCode(aEcrire);
    const QByteArray ligneCle = versPageDeCode(nomCle) + '=' + octetsValeur + "\r\n";
    const std::optional<Ligne> entete = chercherSection(o, nomSection);
    if (!entete) {
        if (!o.isEmpty() && !finDeLigne(o.back()))
            o += "\r\n";
        o += '[' + versPageDeCode(nomSection) + "]\r\n" + ligneCle;
    } else if (const std::optional<Ligne> ligne = chercherCle(o, *entete, nomCle)) {
        // Même texte déjà là (blancs finaux compris, octets CP1252 aussi) : rien ne change.
        if (decoder(o, ligne->valeur) != sansBlancs(aEcrire))
            o = o.first(ligne->valeur.debut) + octetsValeur + o.sliced(ligne->fin);
    } else {
        // Après la dernière ligne non vide de la section (commentaires compris).
        Ligne derniere = *entete;
        parcourir(o, entete->suite, [&](const Ligne& l) {
            if (!l.vide && l.genre != Genre::Section)
                derniere = l;
            return l.genre == Genre::Section;
        });
        QByteArray suite = o.sliced(derniere.suite);
        o.truncate(derniere.suite);
        if (derniere.suite == derniere.fin)  // dernière ligne du fichier, sans fin de ligne
            o += "\r\n";
        o += ligneCle + suite;
    }
    return true;
}

}  // namespace

Profil::Profil(const QString& chemin) : m_chemin(chemin) {}

QString Profil::lire(const QString& section, const QString& cle, const QString& defaut) const
{
    QByteArray o;
    if (lireOctets(m_chemin, o)) {
        const std::optional<Ligne> entete = chercherSection(o, sansBlancs(section));
        const std::optional<Ligne> ligne = entete ? chercherCle(o, *entete, sansBlancs(cle)) : std::nullopt;
        if (ligne)
            return valeurLue(o, *ligne);
    }
    return sansBlancs(defaut, false, true);
}

bool Profil::ecrire(const QString& section, const QString& cle, const QString& valeur) { return ecrire({{section, cle, valeur}}); }

bool Profil::ecrire(const QList<EcritureProfil>& ecritures)
{
    const bool existe = QFile::exists(resoudre(m_chemin));
    QByteArray o;
    if (existe && !lireOctets(m_chemin, o))
        return false;
    QByteArray nouveau = o;
    for (const EcritureProfil& e : ecritures)
        if (!modifier(nouveau, e))
            return false;
    // Rien de changé : fichier intact, mais un fichier en lecture seule refuse l'écriture comme toute autre.
    if (existe && nouveau == o)
        return !enLectureSeule(m_chemin);
    return ecrireAtomique(m_chemin, nouveau);
}

QStringList Profil::sections() const
{
    QStringList noms;
    QByteArray o;
    if (lireOctets(m_chemin, o))
        parcourir(o, 0, [&](const Ligne& ligne) {
            if (ligne.genre == Genre::Section)
                noms.append(decoder(o, ligne.nom));
            return false;
        });
    return noms;
}

QStringList Profil::cles(const QString& section) const
{
    QStringList noms;
    QByteArray o;
    if (!lireOctets(m_chemin, o))
        return noms;
    if (const std::optional<Ligne> entete = chercherSection(o, sansBlancs(section)))
        parcourir(o, entete->suite, [&](const Ligne& ligne) {
            if (ligne.genre == Genre::Cle)
                noms.append(decoder(o, ligne.nom));
            return ligne.genre == Genre::Section;
        });
    return noms;
}

ProfilLu::ProfilLu(const QString& chemin)
{
    QByteArray o;
    if (!lireOctets(chemin, o))
        return;
    // Un seul passage : seule la première section d'un nom, et la première clé d'un nom dans
    // celle-ci, sont retenues ; les sections suivantes de ce nom ne figurent que dans la liste.
    qsizetype courante = -1;  // rang de la section en cours dans m_premieres ; -1 : clés ignorées
    parcourir(o, 0, [&](const Ligne& ligne) {
        if (ligne.genre == Genre::Section) {
            const QString nom = decoder(o, ligne.nom);
            m_sections.append(nom);
            const QString cle = replie(nom);
            courante = -1;
            if (!m_parNom.contains(cle)) {
                courante = m_premieres.size();
                m_parNom.insert(cle, courante);
                m_premieres.emplaceBack();
            }
        } else if (ligne.genre == Genre::Cle && courante >= 0) {
            Section& section = m_premieres[courante];
            const QString nom = decoder(o, ligne.nom);
            section.cles.append(nom);
            const QString cle = replie(nom);
            if (!section.valeurs.contains(cle))
                section.valeurs.insert(cle, valeurLue(o, ligne));
        }
        return false;
    });
}

QString ProfilLu::lire(const QString& section, const QString& cle, const QString& defaut) const
{
    const auto rang = m_parNom.constFind(replie(sansBlancs(section)));
    if (rang != m_parNom.cend()) {
        const QHash<QString, QString>& valeurs = m_premieres.at(*rang).valeurs;
        const auto v = valeurs.constFind(replie(sansBlancs(cle)));
        if (v != valeurs.cend())
            return *v;
    }
    return sansBlancs(defaut, false, true);
}

QStringList ProfilLu::cles(const QString& section) const
{
    const auto rang = m_parNom.constFind(replie(sansBlancs(section)));
    return rang == m_parNom.cend() ? QStringList() : m_premieres.at(*rang).cles;
}

QString texteCourt(const QString& texte)
{
    qsizetype n = 255;
    // Ne pas couper une paire de substitution en deux.
    if (texte.size() > n && texte[n - 1].isHighSurrogate())
        --n;
    return texte.left(n);
}

}  // namespace noyau
