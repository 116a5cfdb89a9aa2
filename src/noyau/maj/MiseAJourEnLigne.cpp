#include "noyau/maj/MiseAJourEnLigne.h"

#include "noyau/maj/AnnulationTelechargement.h"
#include "noyau/maj/CleDeDemonstration.h"
#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/maj/Empreinte.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/HeureLongue.h"
#include "noyau/maj/ListesSignees.h"
#include "noyau/maj/NomsMiseAJour.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"
#include "noyau/commun/UniteDeTaille.h"
#include "noyau/maj/VerificationSignature.h"

#include "plateforme/Plateforme.h"

#include "noyau/fichiers/CheminUtf8.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace noyau {

namespace {

const QString Ok = QStringLiteral("Téléchargement = Ok");
const QString EnErreur = QStringLiteral("Téléchargement = Erreur");
const QString Description = QStringLiteral("-");
// Au-delà, la liste des entrées refusées est résumée.
constexpr int RefusMontres = 10;

// Une signature minisign fait quelques centaines d'octets.
constexpr qint64 TailleMaximaleSignature = 64 * 1024;
// La liste des fichiers peut aller au-delà de ce que sa lecture admet : la lecture dit alors pourquoi
// elle la refuse. Signée, la taille que donne sa publication borne la durée de sa réception.
constexpr qint64 TailleMaximaleListeFichiers = 4 * 1024 * 1024;
// Suffixe des fichiers reçus par une recherche ou un téléchargement avant d'être mis en place.
const QString Attente = QStringLiteral(".attente");

QString dateCourte() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

// Chemin relatif (joint à la manière de Windows) pris dans le dossier de l'application.
QString cheminComplet(const QString& chemin)
{
    const bool absolu = chemin.startsWith(u'\\') || chemin.startsWith(u'/') || (chemin.size() >= 2 && chemin[1] == u':');
    return absolu ? chemin : dossierApplication() + chemin;
}

int arrondiAuPair(double valeur) { return int(std::nearbyint(valeur)); }

// Taille d'une liste que donne la publication signée ; -1 sans clé (le fichier de description n'a
// alors pas été vérifié) ou sans taille lisible.
qint64 taillePubliee(const ListePubliee& liste)
{
    if (clesDeConfiance().isEmpty())
        return -1;
    const std::optional<qint64> taille = lireTaille(liste.taille);
    return taille ? *taille : -1;
}

BornesDescription bornesListeFichiers(const DescriptionMaj& description)
{
    return {.tailleMaximale = TailleMaximaleListeFichiers, .taillePubliee = taillePubliee(description.listeFichiers)};
}

void montrerErreur(const QString& texte) { dialogues().message(TypeBoite::Erreur, Boutons::Ok, texte); }

void montrerInformation(const QString& texte) { dialogues().message(TypeBoite::Information, Boutons::Ok, texte); }

bool estEmpreinteSha256(const QString& texte)
{
    static const QRegularExpression hexa(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hexa.match(texte).hasMatch();
}

bool remplacer(const QString& temporaire, const QString& cible)
{
    return plateforme::remplacerFichier(cheminUtf8(resoudre(temporaire).toStdString()), cheminUtf8(resoudre(cible).toStdString()));
}

// Les fichiers reçus sans attendre le disque y vont en une fois : le volume entier là où le système le
// permet (Linux), puis chaque fichier, ce qui ne coûte plus guère après le volume et suffit ailleurs.
bool mettreSurDisque(const QString& dossier, const QStringList& noms)
{
    plateforme::ecrireVolumeSurDisque(cheminUtf8(resoudre(dossier).toStdString()));
    for (const QString& nom : noms)
        if (!plateforme::ecrireSurLeDisque(cheminUtf8(resoudre(dossier + nom).toStdString())))
            return false;
    return true;
}

// Message des entrées refusées, résumé au-delà de quelques-unes.
QString messageDesRefus(QStringList refus, bool listeSignee)
{
    const qsizetype nombre = refus.size();
    if (nombre > RefusMontres) {
        refus.resize(RefusMontres);
        refus << QStringLiteral("... et %1 autre(s).").arg(nombre - RefusMontres);
    }
    return (listeSignee ? QStringLiteral("Des fichiers annoncés par le serveur de mise à jour sont refusés ; la liste signée n'est pas "
                                         "suivie et aucun fichier ne sera téléchargé :\n")
                        : QStringLiteral("Des fichiers annoncés par le serveur de mise à jour sont refusés et ne seront pas "
                                         "téléchargés :\n")) +
           refus.join(u'\n');
}

// Contenu de la sélection : une section par entrée reçue, puis une par section laissée (Recue=0).
QByteArray texteDeLaSelection(const QStringList& recues, const QStringList& laissees)
{
    QByteArray selection;
    for (const QString& nom : recues)
        selection += ('[' + nom + QStringLiteral("]\r\n")).toUtf8();
    for (const QString& nom : laissees) {
        if (estNomDeFichierSimple(nom))
            selection += ('[' + nom + QStringLiteral("]\r\n%1=0\r\n").arg(QLatin1String(CleRecue))).toUtf8();
    }
    return selection;
}

// Un nom démesuré est coupé dans le message.
QString refusNom(const QString& nom)
{
    return QStringLiteral("\"%1\" : nom de fichier refusé, seul un nom de fichier simple est permis").arg(texteCourt(nom));
}

// Entrée offerte par une section de la liste, vérifiée ; sinon rien, et `raison` dit pourquoi.
std::optional<TUnEnregistrement> entreeDeLaSection(const SectionFichiers& section, bool listeSignee, QString* raison)
{
    if (!estNomDeFichierSimple(section.nom)) {
        *raison = refusNom(section.nom);
        return std::nullopt;
    }
    const std::optional<qint64> taille = lireTaille(section.taille);
    if (!taille) {
        *raison = QStringLiteral("\"%1\" : taille \"%2\" incorrecte, un nombre entier d'octets est attendu")
                      .arg(section.nom, texteCourt(section.taille));
        return std::nullopt;
    }
    // Une liste signée ne garantit un fichier que par son empreinte.
    if (listeSignee && !estEmpreinteSha256(section.sha256)) {
        *raison = QStringLiteral("\"%1\" : empreinte Sha256 absente ou incorrecte, exigée dans une liste signée").arg(section.nom);
        return std::nullopt;
    }
    TUnEnregistrement entree;
    entree.NomDuFichier = section.nom;
    entree.Denomination = section.denomination;
    entree.Destination = section.destination;
    entree.Version = section.version;
    entree.Taille = *taille;
    entree.bObligatoire = section.obligatoire == QLatin1String("1");
    entree.Checked = entree.bObligatoire;
    entree.Sha256 = section.sha256;
    return entree;
}

}  // namespace

MiseAJourEnLigne::Borne::Borne(MiseAJourEnLigne& service) : m_service(service)
{
    m_service.m_echeance = QDeadlineTimer(m_service.m_limites.totalMs);
}

MiseAJourEnLigne::Borne::~Borne() { m_service.m_echeance.reset(); }

MiseAJourEnLigne::MiseAJourEnLigne() = default;

void MiseAJourEnLigne::definirSuivi(SuiviMiseAJour* suivi) { m_suivi = suivi ? suivi : &m_suiviMuet; }

void MiseAJourEnLigne::surHistoriqueModifie(std::function<void()> rappel) { m_historiqueModifie = std::move(rappel); }

QString MiseAJourEnLigne::dossierLocal() const { return m_parametres.CheminLocal + QLatin1Char('\\'); }

// ---------------------------------------------------------------------------
// Historique

void MiseAJourEnLigne::ajouterAHistorique(const HistoriqueTelechargements::Ligne& ligne, const QString& raison)
{
    m_historique.ajouterEnTete(ligne, raison);
    if (m_historiqueModifie)
        m_historiqueModifie();
}

void MiseAJourEnLigne::viderHistorique()
{
    m_historique.vider();
    if (m_historiqueModifie)
        m_historiqueModifie();
}

void MiseAJourEnLigne::chargerHistorique()
{
    // Lu une seule fois par exécution : une deuxième ouverture ne double pas ses lignes.
    if (m_historiqueLu)
        return;
    const QString fichier = cheminComplet(dossierLocal() + m_parametres.NomDuFichierLog);
    if (fichierExiste(fichier)) {
        const bool lu = m_historique.LoadListviewStrings(fichier);
        if (m_historiqueModifie)
            m_historiqueModifie();
        if (!lu)
            throw noyau::Erreur(QStringLiteral("Impossible de lire l'historique des téléchargements \"%1\".").arg(fichier));
    }
    m_historiqueLu = true;
}

bool MiseAJourEnLigne::sauverHistorique() const
{
    if (!dossierExiste(cheminComplet(m_parametres.CheminLocal)))
        return true;
    return m_historique.SaveListviewStrings(cheminComplet(dossierLocal() + m_parametres.NomDuFichierLog));
}

bool MiseAJourEnLigne::dejaTelecharge(const TUnEnregistrement& entree) const
{
    return m_historique.DejaTelecharge(entree.NomDuFichier, entree.Version);
}

// ---------------------------------------------------------------------------
// Téléchargement d'un fichier

bool MiseAJourEnLigne::telechargerFichier(const QString& base, const QString& nom, const QString& cheminLocal,
                                          const QString& version, const QString& taille, const QString& sha256)
{
    return telechargerVers(base, nom, cheminLocal, cheminLocal, version, taille, sha256);
}

bool MiseAJourEnLigne::telechargerListeFichiers(const QString& base, const DescriptionMaj& description, const QString& cheminLocal)
{
    return telechargerVers(base, description.fichiers, cheminLocal, cheminLocal, Description, Description, QString(),
                           bornesListeFichiers(description));
}

bool MiseAJourEnLigne::telechargerVers(const QString& base, const QString& nom, const QString& cheminLocal,
                                       const QString& cheminNote, const QString& version, const QString& taille,
                                       const QString& sha256, const BornesDescription& bornes, bool durable)
{
    // Pendant un téléchargement de la liste choisie, la recherche reste bloquée après chaque fichier :
    // une recherche lancée entre deux fichiers viderait la liste en cours de parcours.
    const bool rechercheActive = m_suivi->bloquerRecherche();
    const QString chemin = cheminComplet(cheminLocal);
    const QString adresse = base + QLatin1Char('/') + nom;
    const bool reussi =
        taille == Description ? recevoirDescription(adresse, chemin, bornes) : transferer(adresse, chemin, taille, sha256, -1, -1, durable);
    if (nom != m_parametres.FichierEnLigne) {
        ajouterAHistorique({nom, version, taille, dateCourte(), heureLongue(QTime::currentTime()), reussi ? Ok : EnErreur,
                            reussi ? cheminComplet(cheminNote) : QStringLiteral("Aucune"),
                            reussi ? QStringLiteral("True") : QStringLiteral("False")},
                           reussi ? QString() : m_raison);
    }
    m_suivi->retablirRecherche(rechercheActive);
    return reussi;
}

// Seul passage d'un fichier de description (URLMAJ.INI, fichier de description, FICHIERS.INI,
// DOSSIERS.INI, fichier du logiciel) : il vient d'arriver et n'est lu qu'après un retour vrai d'ici.
bool MiseAJourEnLigne::recevoirDescription(const QString& adresse, const QString& chemin, const BornesDescription& bornes)
{
    // La clé de démonstration ne vaut que pour un serveur local : ailleurs, le fichier est refusé.
    QString refus;
    QStringList cles = clesPourLeServeur(adresse, clesDeConfiance(), &refus);
    const QString nom = adresse.mid(adresse.lastIndexOf(u'/') + 1);
    // Sans taille annoncée, il reste petit.
    if (refus.isEmpty() && (cles.isEmpty() || !bornes.aSigner))
        return transferer(adresse, chemin, Description, QString(), bornes.tailleMaximale, bornes.taillePubliee);

    // Avec une clé de l'éditeur, le fichier et sa signature arrivent sous un nom d'attente et ne
    // remplacent la copie locale qu'une fois la signature vérifiée : un refus laisse l'ancienne intacte.
    const QString attente = chemin + QStringLiteral(".a-verifier");
    const auto effacerAttente = [&] {
        QFile::remove(resoudre(attente));
        QFile::remove(resoudre(attente + noms::SuffixeSignature));
    };
    // Un serveur local peut rediriger ailleurs : la règle de la clé de démonstration porte aussi sur
    // l'adresse d'où chaque fichier est venu.
    const auto verifierProvenance = [&] {
        if (refus.isEmpty())
            cles = clesPourLaProvenance(m_ActionTelechargement.adresseFinale(), m_ActionTelechargement.adresseConnectee(), cles,
                                        &refus);
    };
    if (refus.isEmpty()) {
        if (!transferer(adresse, attente, Description, QString(), bornes.tailleMaximale, bornes.taillePubliee)) {
            effacerAttente();
            return false;
        }
        verifierProvenance();
        if (refus.isEmpty() && !transferer(adresse + noms::SuffixeSignature, attente + noms::SuffixeSignature, Description, QString(),
                                           TailleMaximaleSignature))
            refus = QStringLiteral("signature absente (%1)").arg(m_raison);
        verifierProvenance();
        if (refus.isEmpty())
            refus = verifierSignatureDe(attente, nom, cles);
    }
    if (refus.isEmpty() && !(remplacer(attente + noms::SuffixeSignature, chemin + noms::SuffixeSignature) && remplacer(attente, chemin)))
        refus = QStringLiteral("impossible de remplacer la copie locale");
    effacerAttente();
    if (refus.isEmpty())
        return true;
    m_raison = refus;
    if (m_refusSignature.isEmpty())
        m_refusSignature = QStringLiteral("Le fichier \"%1\" du serveur de mise à jour est refusé : %2. Aucune mise à jour de ce "
                                          "serveur ne sera proposée ni installée.")
                               .arg(texteCourt(nom), refus);
    return false;
}

bool MiseAJourEnLigne::transferer(const QString& adresse, const QString& chemin, const QString& taille, const QString& sha256,
                                  qint64 tailleMaximale, qint64 taillePubliee, bool durable)
{
    const TelechargementHttp::Progression progression = [this](qint64 recus, qint64) { progressionTelechargement(recus); };
    TelechargementHttp::Demande demande{.adresse = adresse,
                                        .cheminLocal = chemin,
                                        .tailleAttendue = taille,
                                        .sha256Attendu = sha256,
                                        .tailleMaximale = tailleMaximale,
                                        .delais = std::nullopt,
                                        .durable = durable,
                                        .cibles = m_cibles ? &*m_cibles : nullptr};
    if (m_echeance || taillePubliee >= 0) {
        TelechargementHttp::Delais delais = TelechargementHttp::delaisParDefaut();
        if (m_echeance) {
            // Vérification au démarrage : chaque requête est bornée, et plus rien n'est demandé une fois
            // l'échéance passée, comme si le serveur ne répondait pas.
            const qint64 reste = m_echeance->remainingTime();
            if (reste == 0) {
                m_raison = QStringLiteral("le serveur ne répond pas (temps de la vérification au démarrage écoulé)");
                return false;
            }
            delais.totalMs = int(std::min<qint64>(m_limites.parFichierMs, reste));
        }
        // Une liste dont la publication signée donne la taille n'a que le temps d'un fichier de cette taille :
        // un serveur qui l'envoie goutte à goutte ne retient pas la recherche jusqu'à la borne de la taille maximale.
        if (taillePubliee >= 0)
            delais.totalMs = int(TelechargementHttp::dureeTotale(delais, taillePubliee));
        demande.delais = delais;
    }
    // Un seul objet pour tous les fichiers : la connexion au serveur sert d'un fichier à l'autre.
    m_ActionTelechargement.definirAnnulation(&m_annulation);
    const bool reussi = m_ActionTelechargement.telecharger(demande, progression);
    m_raison = m_ActionTelechargement.raison();
    return reussi;
}

void MiseAJourEnLigne::progressionTelechargement(qint64 recus)
{
    EtatProgression etat;
    if (m_TotalATelecharger != 0 && m_TailleAnnoncee != 0) {
        const double total = double(m_TotalATelecharger);
        etat.barres = true;
        etat.fichier = qBound(0, arrondiAuPair(double(recus) * 100.0 / double(m_TailleAnnoncee)), 100);
        etat.ensemble = qBound(0, arrondiAuPair((double(m_OctetsTermines) / total + double(recus) / total) * 100.0), 100);
    }
    // Un seul passage : un « %2 » dans le nom du fichier reste tel quel.
    etat.status = QStringLiteral("Fichier en cours de téléchargement :%1 (%2 octet(s) reçu(s)/%3 octet(s) au total)")
                      .arg(m_FichierEnCours, QString::number(recus), QString::number(m_TailleAnnoncee));
    etat.global = QStringLiteral("Progression globale :  (%1/%2)").arg(m_NombreFichiersTraites).arg(m_NombreFichiersSelectionnes);
    m_suivi->progression(etat);
}

// ---------------------------------------------------------------------------
// Recherche des mises à jour

bool MiseAJourEnLigne::verifierDossierLocal()
{
    const QString dossier = cheminComplet(m_parametres.CheminLocal);
    if (dossierExiste(dossier))
        return true;
    if (dialogues().message(TypeBoite::Confirmation, Boutons::OuiNon,
                            QStringLiteral("Le dossier nécessaire aux téléchargements n'existe pas. Acceptez-vous la création du dossier ? "))
        != Reponse::Oui)
        return false;
    if (QDir().mkdir(resoudre(dossier)))
        return true;
    montrerErreur(QStringLiteral("Impossible de créer le dossier ") + m_parametres.CheminLocal
                  + QStringLiteral(" ? La mise à jour est impossible!"));
    return false;
}

bool MiseAJourEnLigne::rechercherMisesAJour()
{
    if (!verifierDossierLocal())
        return false;
    const bool resultat = rechercher();
    // Un refus ne vaut que pour la recherche qui l'a vu.
    m_refusSignature.clear();
    return resultat;
}

void MiseAJourEnLigne::effacerAttentes(const DescriptionMaj& description) const
{
    for (const QString& nom : {m_parametres.FichierEnLigne, description.fichiers, description.dossiers}) {
        if (nom.isEmpty() || !estNomDeFichierSimple(nom))
            continue;
        const QString attente = cheminComplet(dossierLocal() + nom + Attente);
        QFile::remove(resoudre(attente));
        QFile::remove(resoudre(attente + noms::SuffixeSignature));
    }
}

bool MiseAJourEnLigne::remplacerLeJeu(const DescriptionMaj& description)
{
    const QString dossier = cheminComplet(dossierLocal());
    // Les listes gardées, le marqueur et la sélection d'un téléchargement précédent ne décrivent plus
    // ce qui sera téléchargé : seul un téléchargement complet de ce jeu remettra le marqueur.
    for (const QString& nom : {noms::ListeFichiers, noms::ListeDossiers, description.fichiers, description.dossiers}) {
        if (nom.isEmpty())
            continue;
        QFile::remove(resoudre(dossier + nom));
        QFile::remove(resoudre(dossier + nom + noms::SuffixeSignature));
    }
    QFile::remove(resoudre(dossier + noms::Marqueur));
    QFile::remove(resoudre(dossier + noms::Selection));
    // Les listes d'abord, la description qui les lie en dernier.
    for (const QString& nom : {description.dossiers, description.fichiers, m_parametres.FichierEnLigne}) {
        if (nom.isEmpty())
            continue;
        const QString attente = dossier + nom + Attente;
        const QString signature = attente + noms::SuffixeSignature;
        if (fichierExiste(signature) && !remplacer(signature, dossier + nom + noms::SuffixeSignature))
            return false;
        if (!remplacer(attente, dossier + nom))
            return false;
    }
    return true;
}

QString MiseAJourEnLigne::raisonNonRecu(const QString& nom, qint64 limite) const
{
    if (m_ActionTelechargement.tropGrand())
        return QStringLiteral("Le fichier \"%1\" du serveur de mise à jour est refusé : liste trop grande, %2 octets au plus.")
            .arg(texteCourt(nom))
            .arg(limite);
    return QStringLiteral("Le fichier \"%1\" n'a pas pu être obtenu du serveur de mise à jour : %2.").arg(texteCourt(nom), m_raison);
}

QString MiseAJourEnLigne::refusDeLaPublication(const DescriptionMaj& description, bool fichiersRecus, bool dossiersRecus) const
{
    const QString dossier = cheminComplet(dossierLocal());
    const ControlePublication controle = controlerPublication(
        description, m_parametres.FichierEnLigne, fichiersRecus ? dossier + description.fichiers + Attente : QString(),
        dossiersRecus && !description.dossiers.isEmpty() ? dossier + description.dossiers + Attente : QString(),
        m_parametres.VersionInstallee, horloge().maintenantUtc());
    switch (controle.refus) {
    case ControlePublication::Refus::Aucun:
        return QString();
    case ControlePublication::Refus::Fichier:
        // Refusé comme une mauvaise signature : même message, sa propre raison.
        return QStringLiteral("Le fichier \"%1\" du serveur de mise à jour est refusé : %2. Aucune mise à jour de ce serveur ne "
                              "sera proposée ni installée.")
            .arg(texteCourt(controle.fichier), controle.raison);
    case ControlePublication::Refus::Expiree:
        return messageExpiration(controle.expire);
    case ControlePublication::Refus::Rejouee:
        return messagePublicationRejouee(controle.version, m_parametres.VersionInstallee);
    }
    return QString();
}

bool MiseAJourEnLigne::rechercher()
{
    bool resultat = true;
    // Pas de téléchargement de l'ancienne liste pendant que la recherche la remplace.
    m_entrees.clear();
    m_laissees.clear();
    m_remplaceUneAttente = false;
    m_suivi->listeVidee();

    const QString dossier = dossierLocal();
    // Refus vu en cherchant les serveurs, juste avant : il explique un URLMAJ.INI manquant.
    const QString refusPrecedent = std::exchange(m_refusSignature, QString());
    // Sans clé de l'éditeur, les listes sont prises telles quelles : l'historique le dit une fois.
    if (clesDeConfiance().isEmpty() && !m_nonSigneNote) {
        ajouterAHistorique({noms::URLMaj, Description, Description, dateCourte(), heureLongue(QTime::currentTime()),
                            QStringLiteral("non signé"), QStringLiteral("Aucune"), Description});
        m_nonSigneNote = true;
    }
    if (!telechargerFichier(m_parametres.URLDeTelechargement, noms::URLMaj, dossier + noms::URLMaj,
                            Description, Description)) {
        const QString refus = m_refusSignature.isEmpty() ? refusPrecedent : m_refusSignature;
        montrerErreur(refus.isEmpty() ? QStringLiteral("Impossible de contacter le serveur de mise à jour. Vérifier votre connexion Internet.")
                                      : refus);
        return false;
    }
    m_lienServeur = lireLienServeur(cheminComplet(dossier + noms::URLMaj));

    // Le fichier de description et les listes qu'il nomme arrivent sous un nom d'attente : ils ne
    // remplacent les copies gardées qu'ensemble, une fois le jeu entier reçu (et, signé, vérifié).
    const QString& fichierEnLigne = m_parametres.FichierEnLigne;
    if (!telechargerVers(m_lienServeur, fichierEnLigne, dossier + fichierEnLigne + Attente, dossier + fichierEnLigne, Description,
                         Description, QString())) {
        montrerErreur(m_refusSignature.isEmpty() ? raisonNonRecu(fichierEnLigne, BornesDescription{}.tailleMaximale) : m_refusSignature);
        m_suivi->barresAZero(true);
        m_suivi->textesAuRepos();
        return false;
    }
    const DescriptionMaj description = lireDescriptionMaj(cheminComplet(dossier + fichierEnLigne + Attente));

    // Un nom du fichier de description n'est écrit dans le dossier de téléchargement que s'il est simple.
    QStringList refus;
    QStringList nonRecus;  // pourquoi un fichier nommé par la description n'est pas arrivé
    const auto chercherListe = [&](const QString& nom, bool enAttente, const BornesDescription& bornes) {
        if (nom.isEmpty())
            return false;
        if (!estNomDeFichierSimple(nom)) {
            refus << refusNom(nom);
            return false;
        }
        const bool recu = telechargerVers(m_lienServeur, nom, dossier + nom + (enAttente ? Attente : QString()), dossier + nom,
                                          Description, Description, QString(), bornes);
        if (!recu && m_refusSignature.isEmpty())
            nonRecus << raisonNonRecu(nom, bornes.tailleMaximale);
        return recu;
    };
    // Sans fichier du logiciel ou sans liste des fichiers, la recherche échoue. Le fichier du logiciel
    // n'est pas lu : il n'a pas à être signé.
    const bool logicielRecu = chercherListe(description.logiciel, false, {.aSigner = false});
    if (!logicielRecu)
        resultat = false;
    const bool fichiersRecus = chercherListe(description.fichiers, true, bornesListeFichiers(description));
    // Une liste des dossiers nommée mais absente ferait installer la version sans ses opérations.
    const bool dossiersRecus = description.dossiers.isEmpty() ||
                               chercherListe(description.dossiers, true, {.taillePubliee = taillePubliee(description.listeDossiers)});
    const auto arreter = [&](const QString& message) {
        effacerAttentes(description);
        montrerErreur(message);
        m_suivi->barresAZero(true);
        m_suivi->textesAuRepos();
        return false;
    };
    // Une liste dont la signature est refusée : rien de ce serveur n'est proposé.
    if (!m_refusSignature.isEmpty())
        return arreter(m_refusSignature);
    const bool listesSignees = !clesDeConfiance().isEmpty();
    // Signé, un jeu incomplet n'est pas suivi ; sans clé, la recherche continue avec les copies gardées.
    if (!nonRecus.isEmpty() && listesSignees)
        return arreter(nonRecus.join(u'\n'));
    if (!nonRecus.isEmpty())
        montrerErreur(nonRecus.join(u'\n'));
    // Signées, les listes ne sont suivies que liées par la publication : même version, taille et
    // empreinte de chacune, date d'expiration à venir, version plus récente que celle installée.
    if (listesSignees && !description.fichiers.isEmpty()) {
        const QString refusPublication = refusDeLaPublication(description, fichiersRecus, dossiersRecus);
        if (!refusPublication.isEmpty())
            return arreter(refusPublication);
    }
    if (fichiersRecus && dossiersRecus) {
        m_remplaceUneAttente = fichierExiste(cheminComplet(dossier + noms::Marqueur));
        if (!remplacerLeJeu(description))
            return arreter(QStringLiteral("Impossible de remplacer les listes des mises à jour dans le dossier \"%1\".")
                               .arg(m_parametres.CheminLocal));
    } else {
        // Jeu incomplet : les copies gardées restent ensemble, celles d'une recherche précédente.
        effacerAttentes(description);
        resultat = false;
    }

    return proposerLesEntrees(description, fichiersRecus, resultat, refus);
}

// Seconde moitié de la recherche, une fois le jeu reçu (ou gardé) : la liste lue, ses entrées
// proposées, puis ce qu'en lit l'utilisateur.
bool MiseAJourEnLigne::proposerLesEntrees(const DescriptionMaj& description, bool fichiersRecus, bool resultat, QStringList refus)
{
    const QString dossier = dossierLocal();
    const bool listesSignees = !clesDeConfiance().isEmpty();
    bool messageAffiche = false;
    // Sans nom sûr, aucune liste n'est lue, pas même une ancienne copie.
    const bool listeLisible = !description.fichiers.isEmpty() && estNomDeFichierSimple(description.fichiers) &&
                              (fichiersRecus || !listesSignees);
    const ListeFichiers fichiers = listeLisible ? lireListeFichiers(cheminComplet(dossier + description.fichiers),
                                                                    cleDeVersion(m_parametres.VersionLogiciel))
                                                : ListeFichiers();
    if (!fichiers.refus.isEmpty())
        refus << QStringLiteral("\"%1\" : %2").arg(description.fichiers, fichiers.refus);
    for (const SectionFichiers& section : fichiers.sections) {
        m_suivi->sectionLue(section.nom);
        if (!section.offerte) {
            m_laissees << section.nom;
            continue;
        }
        QString raison;
        const std::optional<TUnEnregistrement> entree = entreeDeLaSection(section, listesSignees, &raison);
        if (!entree) {
            refus << raison;
            continue;
        }
        m_entrees.append(*entree);
        m_suivi->entreeAjoutee(*entree);
    }
    if (!refus.isEmpty()) {
        // Une liste signée vaut entière ou pas du tout : sans l'entrée refusée, la version serait
        // installée à moitié.
        if (listesSignees) {
            m_entrees.clear();
            m_suivi->listeVidee();
        }
        montrerErreur(messageDesRefus(refus, listesSignees));
        resultat = false;
    }

    if (!m_ignorerDejaTelecharges && retirerDejaTelecharges()) {
        montrerInformation(QStringLiteral("La procédure de recherche de mise à jour pour votre logiciel est terminée. Aucune mise à "
                                          "jour n'est disponible...    "));
        messageAffiche = true;
    }
    if (compterSelection(0) > 0) {
        m_suivi->telechargementPossible(true);
    } else {
        m_suivi->telechargementPossible(false);
        if (!messageAffiche)
            montrerInformation(QStringLiteral("Aucune mise à jour disponible."));
    }
    m_suivi->barresAZero(true);
    m_suivi->textesAuRepos();
    if (!resultat)
        montrerErreur(QStringLiteral("Une erreur s'est produite pendant la tentative de recherche des mises à jour!"));
    return resultat;
}

// Une installation en attente que la recherche remplace a pu échouer sur un fichier reçu : un fichier
// de même nom et de même version n'est laissé que s'il est encore là, conforme à la nouvelle liste.
bool MiseAJourEnLigne::dejaRecu(const TUnEnregistrement& entree) const
{
    if (!dejaTelecharge(entree))
        return false;
    if (!m_remplaceUneAttente)
        return true;
    const QString fichier = resoudre(cheminComplet(dossierLocal() + entree.NomDuFichier));
    if (entree.Sha256.isEmpty())
        return QFileInfo(fichier).size() == entree.Taille && QFileInfo(fichier).isFile();
    Empreinte empreinte = Empreinte::sha256();
    return empreinte.ajouterFichier(fichier) && empreinte.resultat() == QByteArray::fromHex(entree.Sha256.toLatin1());
}

bool MiseAJourEnLigne::retirerDejaTelecharges()
{
    for (int i = 0; i < m_entrees.size();) {
        if (dejaRecu(m_entrees.at(i))) {
            m_laissees << m_entrees.at(i).NomDuFichier;
            m_entrees.removeAt(i);
            m_suivi->entreeRetiree(i);
        } else {
            ++i;
        }
    }
    return m_entrees.isEmpty();
}

qint64 MiseAJourEnLigne::compterSelection(int mode)
{
    qint64 nombre = 0;
    qint64 somme = 0;
    for (const TUnEnregistrement& entree : m_entrees) {
        if (entree.Checked) {
            ++nombre;
            somme += entree.Taille;
        }
    }
    ResumeSelection resume;
    const QString total = texteTaille(quint64(somme));
    if (nombre == 0)
        resume.total = QStringLiteral("Aucun fichier sélectionné !");
    else if (nombre == 1)
        resume.total = QStringLiteral("1 fichier sélectionné pour ") + total + QStringLiteral(" au total.");
    else
        resume.total = QString::number(nombre) + QStringLiteral(" fichiers sélectionnés pour ") + total + QStringLiteral(" au total.");
    // Une ligne de la liste par entrée.
    if (m_entrees.isEmpty()) {
        resume.aucuneLigne = true;
    } else if (m_entrees.size() == 1) {
        resume.boutonTelecharger = QStringLiteral("Télécharger la mise à jour sélectionnée...");
        resume.titreListe = QStringLiteral("Mise à jour disponible :");
    } else {
        resume.boutonTelecharger = QStringLiteral("Télécharger les mises à jour sélectionnées...");
        resume.titreListe = QStringLiteral("Mise(s) à jour disponible(s) :");
    }
    m_suivi->selectionResumee(resume);
    return mode == 1 ? somme : nombre;
}

// ---------------------------------------------------------------------------
// Téléchargement des mises à jour choisies

void MiseAJourEnLigne::annulerTelechargement()
{
    if (m_telechargementsEnCours)
        m_annulation = true;
}

// Plus longue que les autres : les étapes du téléchargement dans l'ordre où l'utilisateur les voit
// (boîtes, statut de chaque ligne, installation complète), qui partagent la file des entrées reçues.
MiseAJourEnLigne::ResultatTelechargement MiseAJourEnLigne::telechargerMisesAJour()
{
    ResultatTelechargement resultat;
    bool fermerApres = true;
    m_annulation = false;
    m_telechargementsEnCours = true;
    // Une annulation ne vaut que pour ce téléchargement : la recherche suivante doit aboutir.
    // Le dossier de téléchargement n'est lu qu'une fois : chaque nom nouveau n'y est pas cherché.
    m_cibles.emplace();
    const auto finTelechargements = qScopeGuard([this] {
        m_telechargementsEnCours = false;
        m_annulation = false;
        m_cibles.reset();
    });

    m_NombreFichiersTraites = 0;
    m_NombreFichiersSelectionnes = 0;
    m_suivi->telechargementsEnCours(true);
    m_suivi->barresAZero(true);

    const auto restaurer = [&] {
        m_suivi->telechargementsEnCours(false);
        m_suivi->textesAuRepos();
        return resultat;
    };

    m_NombreFichiersSelectionnes = int(compterSelection(0));
    if (m_NombreFichiersSelectionnes == 0) {
        montrerErreur(QStringLiteral("Aucune mise à jour n'a été sélectionnée! Veuillez sélectionner au moins une mise à jour."));
        return restaurer();
    }
    m_TotalATelecharger = compterSelection(1);
    m_OctetsTermines = 0;
    montrerInformation(QStringLiteral("En fonction de votre connexion internet, l'affichage de la progression peut se figer quelques "
                                      "secondes! Veuillez patienter jusqu'à l'affichage du message de fin de téléchargement."));

    // Copie : l'interface est pompée pendant les téléchargements.
    const QList<TUnEnregistrement> entrees = m_entrees;
    QString marqueurRecu;  // nom du marqueur reçu sous son nom d'attente
    QStringList recues;    // les autres entrées reçues dans le dossier de téléchargement
    // Une liste signée vaut entière : une entrée choisie dont la ligne est décochée laisserait la
    // version installée à moitié, l'installation la refuserait.
    const bool listesSignees = !clesDeConfiance().isEmpty();
    QStringList decochees;
    for (int i = 0; i < entrees.size() && resultat.reussi; ++i) {
        const TUnEnregistrement& entree = entrees.at(i);
        if (!entree.Checked)
            continue;
        const auto commencer = [&] {
            m_FichierEnCours = entree.NomDuFichier;
            m_suivi->barresAZero(false);
            m_TailleAnnoncee = entree.Taille;
            ++m_NombreFichiersTraites;
        };
        const auto telecharger = [&](const QString& chemin) {
            commencer();
            // Le marqueur arrive sous un nom d'attente : il n'est mis en place qu'une fois tout reçu.
            const bool marqueur = chemin == dossierLocal() + entree.NomDuFichier &&
                                  entree.NomDuFichier.compare(noms::Marqueur, Qt::CaseInsensitive) == 0;
            // Dans le dossier de téléchargement, les fichiers ne vont sur le disque qu'ensemble, avant le marqueur.
            const bool dansLeDossier = chemin == dossierLocal() + entree.NomDuFichier;
            const bool reussi = telechargerVers(m_lienServeur, entree.NomDuFichier, marqueur ? chemin + Attente : chemin, chemin,
                                                entree.Version, QString::number(entree.Taille), entree.Sha256, {}, !dansLeDossier);
            if (reussi && marqueur)
                marqueurRecu = entree.NomDuFichier;
            else if (reussi && chemin == dossierLocal() + entree.NomDuFichier)
                recues << entree.NomDuFichier;
            // La raison de l'échec reste lisible au survol du statut.
            m_suivi->statutEntree(i, reussi ? Ok : EnErreur, reussi ? QString() : m_raison);
            if (!reussi)
                resultat.reussi = false;
            return reussi;
        };
        if (!entree.Destination.isEmpty()) {
            if (m_suivi->ligneCochee(i)) {
                telecharger(dossierLocal() + entree.NomDuFichier);
            } else {
                commencer();
                m_suivi->statutEntree(i, QStringLiteral("Fichier non téléchargé"), QString());
                if (listesSignees)
                    decochees << entree.NomDuFichier;
            }
            m_suivi->entreeMontree(i);
        } else {
            montrerInformation(QStringLiteral("Vous avez sélectionné le téléchargement de l'installation complète du logiciel. Dans "
                                              "l'écran suivant, sélectionnez le dossier dans lequel enregistrer le fichier contenant "
                                              "cette mise à jour."));
            const QString choisi = m_suivi->emplacementInstallationComplete(entree.NomDuFichier);
            if (!choisi.isEmpty()) {
                if (telecharger(texteCourt(choisi)))
                    montrerInformation(QStringLiteral("Le fichier a été téléchargé correctement. Pour commencer l'installation de la "
                                                      "nouvelle version, fermer le logiciel en cours et exécuter le fichier se trouvant "
                                                      "dans le dossier selectionné lors de l'écran précédent."));
            } else {
                m_suivi->statutEntree(i, QStringLiteral("Téléchargement = annulé"), QString());
                fermerApres = false;
            }
        }
        m_OctetsTermines += entree.Taille;
    }

    const QString dossier = cheminComplet(dossierLocal());
    const bool incomplete = resultat.reussi && !marqueurRecu.isEmpty() && !decochees.isEmpty();
    if (resultat.reussi && !marqueurRecu.isEmpty() && !incomplete) {
        // Tout est arrivé et conforme : sur le disque, puis la sélection, que l'installation doit trouver
        // entière, puis le marqueur.
        if (!mettreSurDisque(dossier, recues + QStringList{marqueurRecu + Attente}) ||
            !ecrireAtomique(dossier + noms::Selection, texteDeLaSelection(recues, m_laissees)) ||
            !remplacer(dossier + marqueurRecu + Attente, dossier + marqueurRecu)) {
            QFile::remove(resoudre(dossier + noms::Selection));
            resultat.reussi = false;
        }
    }
    if (!resultat.reussi || incomplete) {
        resultat.reussi = false;
        // Rien n'attend le prochain démarrage : ce qui est arrivé reste pour un nouvel essai.
        if (!marqueurRecu.isEmpty())
            QFile::remove(resoudre(dossier + marqueurRecu + Attente));
        if (m_annulation)
            montrerInformation(messageTelechargementAnnule());
        else if (incomplete)
            montrerErreur(QStringLiteral("Les mises à jour obligatoires suivantes n'ont pas été téléchargées : %1. Sans elles, la version "
                                         "ne serait installée qu'en partie : rien ne sera installé au prochain démarrage. Cochez-les "
                                         "puis téléchargez de nouveau.")
                              .arg(decochees.join(QStringLiteral(", "))));
        else
            montrerErreur(QStringLiteral("Une erreur s'est produite pendant la tentative de téléchargement des mises à jour!"));
        return restaurer();
    }
    m_NombreFichiersTraites = m_NombreFichiersSelectionnes;
    if (!fermerApres)
        return restaurer();
    montrerInformation(QStringLiteral("Le téléchargement est terminé. Le logiciel va se fermer automatiquement. Réexécuter le afin "
                                      "d'appliquer les mises à jour..."));
    resultat.fermer = true;
    return resultat;
}

}  // namespace noyau
