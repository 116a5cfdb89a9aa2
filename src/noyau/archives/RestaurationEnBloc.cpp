#include "noyau/archives/RestaurationEnBloc.h"

#include "noyau/fichiers/CheminUtf8.h"

#include "plateforme/Plateforme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>

namespace fs = std::filesystem;

namespace noyau {

namespace {

// Journal du dossier d'attente, en UTF-8, une ligne JSON par étape, terminée par LF :
//   ["restauration","<archive>"]                  début : rien n'est encore touché
//   ["extraite",[fichiers],[dossiers],[[dossier,date]...]]  tout est extrait : mise en place
//   ["annulation"]                                un remplacement a échoué : retour en arrière
//   ["terminee"]                                  fini : le dossier d'attente est effacé, sauf le
//                                                 journal, gardé jusqu'à ce que l'issue soit dite
//   ["annulee"]                                   fini : reste à effacer le dossier d'attente
constexpr char NomJournal[] = "journal";

// Octets extraits entre deux écritures en fond : peu d'appels, et le disque travaille pendant
// l'extraction. Un fichier compte au moins pour un bloc (son inode, son entrée de dossier).
constexpr std::int64_t TrancheEnFond = 8 * 1024 * 1024, BlocParFichier = 4096;

// Fils qui suppriment le dossier d'attente, et fichiers au moins par fil.
constexpr std::size_t FilsDeSuppression = 4, FichiersParFil = 256;

bool existe(const fs::path& chemin)
{
    std::error_code ignoree;
    return fs::symlink_status(chemin, ignoree).type() != fs::file_type::not_found;
}

QJsonArray enTableau(const std::vector<std::string>& textes)
{
    QJsonArray tableau;
    for (const std::string& t : textes)
        tableau.append(QString::fromStdString(t));
    return tableau;
}

std::vector<std::string> depuisTableau(const QJsonValue& valeur)
{
    std::vector<std::string> textes;
    for (const QJsonValue& v : valeur.toArray())
        textes.push_back(v.toString().toStdString());
    return textes;
}

// Rassemble les fichiers (liens compris, jamais suivis) puis les dossiers de `dossier`, chacun après
// son contenu. Lu par la couche système : std::filesystem de mingw-w64 ne parcourt pas un dossier
// au-delà de MAX_PATH.
void inventorier(const fs::path& dossier, std::vector<fs::path>& fichiers, std::vector<fs::path>& dossiers)
{
    std::error_code ignoree;
    fs::permissions(dossier, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignoree);
    std::vector<plateforme::ElementDossier> elements;
    plateforme::lireDossier(dossier, elements);
    for (const plateforme::ElementDossier& element : elements) {
        const fs::path chemin = dossier / cheminUtf8(element.nom);
        if (element.type == plateforme::ElementDossier::Type::Dossier && !element.lien)
            inventorier(chemin, fichiers, dossiers);
        else
            fichiers.push_back(chemin);
    }
    dossiers.push_back(dossier);
}

// Un fichier en lecture seule compris (Windows le refuse sinon).
void supprimerFichierEntier(const fs::path& chemin)
{
    std::error_code ignoree;
    if (!fs::remove(chemin, ignoree)) {
        fs::permissions(chemin, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ignoree);
        fs::remove(chemin, ignoree);
    }
}

// Efface un dossier et son contenu, sauf le fichier `garde` s'il est donné (le dossier reste alors
// avec lui). Les fichiers sont supprimés sur plusieurs fils, chacun sa suite (des dossiers
// différents, le plus souvent) : supprimer un fichier attend surtout le système de fichiers, et les
// anciennes versions de milliers de petits fichiers en faisaient la moitié d'une restauration.
void effacer(const fs::path& dossier, const fs::path& garde = {})
{
    std::vector<fs::path> fichiers, dossiers;
    inventorier(dossier, fichiers, dossiers);
    std::erase(fichiers, garde);
    const std::size_t fils = std::min<std::size_t>({FilsDeSuppression, std::max(1u, std::thread::hardware_concurrency()),
                                                    std::max<std::size_t>(1, fichiers.size() / FichiersParFil)});
    const auto supprimer = [&fichiers](std::size_t debut, std::size_t fin) {
        for (std::size_t i = debut; i < fin; ++i)
            supprimerFichierEntier(fichiers[i]);
    };
    std::vector<std::thread> autres;
    for (std::size_t f = 1; f < fils; ++f)
        autres.emplace_back(supprimer, fichiers.size() * f / fils, fichiers.size() * (f + 1) / fils);
    supprimer(0, fichiers.size() / fils);
    for (std::thread& autre : autres)
        autre.join();
    std::error_code ignoree;
    for (const fs::path& vide : dossiers)
        fs::remove(vide, ignoree);
}

}  // namespace

RestaurationEnBloc::RestaurationEnBloc(fs::path dossier) : m_dossier(std::move(dossier))
{
    if (m_dossier.filename().empty())
        m_dossier = m_dossier.parent_path();
    std::string nom = ".";
    nom += texteUtf8(m_dossier.filename());
    nom += ".restauration";
    m_attente = m_dossier.parent_path() / cheminUtf8(nom);
    m_journal = m_attente / NomJournal;
}

RestaurationEnBloc::~RestaurationEnBloc() { arreterEcritureEnFond(); }

void RestaurationEnBloc::fichierExtrait(std::int64_t octets)
{
    m_nonLances += std::max(octets, BlocParFichier);
    if (m_nonLances < TrancheEnFond)
        return;
    m_nonLances = 0;
    if (!m_fond.joinable()) {
        m_fond = std::thread([this] {
            std::unique_lock verrou(m_verrou);
            for (;;) {
                m_signal.wait(verrou, [this] { return m_demandee || m_arret; });
                if (m_arret)
                    return;
                m_demandee = false;
                verrou.unlock();
                // Un échec ici ressortira, s'il le faut, à l'écriture du journal qui suit l'extraction.
                plateforme::ecrireVolumeSurDisque(m_attente);
                verrou.lock();
            }
        });
    }
    {
        const std::lock_guard verrou(m_verrou);
        m_demandee = true;
    }
    m_signal.notify_one();
}

void RestaurationEnBloc::arreterEcritureEnFond()
{
    if (!m_fond.joinable())
        return;
    {
        const std::lock_guard verrou(m_verrou);
        m_arret = true;
    }
    m_signal.notify_one();
    m_fond.join();
}

fs::path RestaurationEnBloc::nouveaux() const { return m_attente / "nouveaux"; }

int RestaurationEnBloc::datesNonPosees() const { return m_datesNonPosees; }

int RestaurationEnBloc::erreurSysteme() const { return m_erreurSysteme; }

bool RestaurationEnBloc::renommer(const fs::path& source, const fs::path& cible)
{
    // errno après l'échec, pour en dire la raison ; 0 si le système ne l'a pas posé (Windows).
    errno = 0;
    const bool reussi = plateforme::renommer(source, cible);
    m_erreurSysteme = reussi ? 0 : errno;
    return reussi;
}

bool RestaurationEnBloc::noter(const QByteArray& ligne, bool durable)
{
    if (durable)
        return plateforme::ajouterDurablement(m_journal, (ligne + '\n').toStdString());
    // Les autres lignes peuvent se perdre dans une coupure de courant sans rien fausser : sans elles,
    // la reprise refait le chemin depuis la ligne précédente. Un arrêt du programme ne les perd pas.
    QFile journal(QString::fromStdString(texteUtf8(m_journal)));
    return journal.open(QIODevice::Append) && journal.write(ligne + '\n') == ligne.size() + 1 && journal.flush();
}

RestaurationEnBloc::Debut RestaurationEnBloc::commencer(const QString& archive)
{
    // Une restauration inachevée garde en attente ce qui n'a pu être remis, et son journal le retour
    // en arrière à finir : une nouvelle écraserait l'un et effacerait l'autre.
    if (reprendre().reprise == Reprise::Impossible)
        return Debut::PrecedenteInachevee;
    std::error_code erreur;
    fs::create_directories(nouveaux(), erreur);
    return !erreur && noter(QJsonDocument(QJsonArray{QStringLiteral("restauration"), archive}).toJson(QJsonDocument::Compact))
               ? Debut::Commencee
               : Debut::EcritureImpossible;
}

void RestaurationEnBloc::abandonner()
{
    arreterEcritureEnFond();
    effacer(m_attente);
}

void RestaurationEnBloc::oublier()
{
    QString archive;
    Plan plan;
    if (lireJournal(archive, plan) == QLatin1String("terminee"))
        effacer(m_attente);
}

RestaurationEnBloc::MiseEnPlace RestaurationEnBloc::mettreEnPlace(const Plan& plan, std::string& enCause)
{
    const QJsonArray dates = [&] {
        QJsonArray tableau;
        for (const auto& [dossier, date] : plan.datesDossiers)
            tableau.append(QJsonArray{QString::fromStdString(dossier), static_cast<qint64>(date)});
        return tableau;
    }();
    // Sur le disque, la ligne vient après les fichiers extraits (ajouterDurablement) : un arrêt
    // pendant la mise en place ne peut la terminer avec des fichiers vides.
    arreterEcritureEnFond();
    if (!noter(QJsonDocument(QJsonArray{QStringLiteral("extraite"), enTableau(plan.fichiers), enTableau(plan.dossiersACreer),
                                        dates})
                   .toJson(QJsonDocument::Compact),
               true)) {
        enCause.clear();
        abandonner();
        return MiseEnPlace::Defaite;
    }
    // Chaque issue est notée avant d'effacer : un arrêt pendant l'effacement ne fait pas reprendre ce
    // qui est fini. Une ligne qui ne peut être écrite arrête tout : les données restent ce que dit la
    // dernière ligne écrite, seule à guider le démarrage suivant.
    if (avancer(plan, enCause, false)) {
        // Les données ont changé : le journal reste jusqu'à ce que l'issue soit dite (oublier), et un
        // arrêt d'ici là la fait dire au démarrage suivant. Sans sa ligne, rien n'est effacé : le
        // démarrage suivant, relisant « extraite », trouve tout en place et n'a plus qu'à le dire.
        if (noter(QJsonDocument(QJsonArray{QStringLiteral("terminee")}).toJson(QJsonDocument::Compact)))
            effacer(m_attente, m_journal);
        return MiseEnPlace::Faite;
    }
    // Sur le disque avant le premier fichier remis : sans elle, la reprise achèverait la
    // restauration par-dessus ce que l'utilisateur aurait fait des données remises.
    if (!noter(QJsonDocument(QJsonArray{QStringLiteral("annulation")}).toJson(QJsonDocument::Compact), true))
        return MiseEnPlace::Arretee;
    if (!defaire(plan))
        return MiseEnPlace::Inachevee;
    // Sur le disque après le retour en arrière : perdue dans une coupure de courant, la reprise
    // referait ce retour et sortirait des données les anciens fichiers que l'effacement a privés de
    // leur nouvelle version en attente. Sans elle, rien n'est effacé : refaire le retour ne change rien.
    if (noter(QJsonDocument(QJsonArray{QStringLiteral("annulee")}).toJson(QJsonDocument::Compact), true))
        effacer(m_attente);
    return MiseEnPlace::Defaite;
}

// Chaque fichier : l'ancien mis de côté, le nouveau renommé à sa place. Reprise possible à tout
// instant : un fichier dont le nouveau n'est plus en attente est en place, un ancien déjà de côté
// n'y est pas remis (hors reprise, tout est encore en attente et rien n'est de côté).
bool RestaurationEnBloc::avancer(const Plan& plan, std::string& enCause, bool reprise)
{
    std::error_code erreur;
    // Un dossier qui ne peut être créé fait échouer la restauration : elle ne dirait pas vrai sans lui.
    for (const std::string& dossier : plan.dossiersACreer) {
        fs::create_directory(m_dossier / cheminUtf8(dossier), erreur);
        if (erreur) {
            m_erreurSysteme = erreur.value();
            enCause = dossier + '/';
            return false;
        }
    }
    const fs::path anciens = m_attente / "anciens";
    fs::path dernierParent;
    for (const std::string& fichier : plan.fichiers) {
        const fs::path relatif = cheminUtf8(fichier);
        const fs::path nouveau = nouveaux() / relatif, ancien = anciens / relatif, cible = m_dossier / relatif;
        if (reprise && !existe(nouveau))
            continue;
        const fs::file_type type = fs::symlink_status(cible, erreur).type();
        if (type != fs::file_type::not_found && (!reprise || !existe(ancien))) {
            if (ancien.parent_path() != dernierParent) {
                dernierParent = ancien.parent_path();
                fs::create_directories(dernierParent, erreur);
            }
            // Un dossier à la place d'un fichier de l'archive n'est pas déplacé.
            m_erreurSysteme = 0;
            if (type == fs::file_type::directory || !renommer(cible, ancien)) {
                enCause = fichier;
                return false;
            }
        }
        if (!renommer(nouveau, cible)) {
            enCause = fichier;
            return false;
        }
    }
    // Une date de dossier qui ne peut être posée ne touche pas aux données : elle est seulement dite.
    m_datesNonPosees = 0;
    for (const auto& [dossier, date] : plan.datesDossiers)
        if (!plateforme::changerDate(m_dossier / cheminUtf8(dossier), date))
            ++m_datesNonPosees;
    return true;
}

// Remet chaque ancien fichier à sa place, le nouveau retournant en attente ; vrai si tout est remis.
bool RestaurationEnBloc::defaire(const Plan& plan)
{
    const fs::path anciens = m_attente / "anciens";
    bool reussi = true;
    std::error_code ignoree;
    for (auto it = plan.fichiers.rbegin(); it != plan.fichiers.rend(); ++it) {
        const fs::path relatif = cheminUtf8(*it);
        const fs::path nouveau = nouveaux() / relatif, ancien = anciens / relatif, cible = m_dossier / relatif;
        if (!existe(nouveau) && existe(cible)) {
            fs::create_directories(nouveau.parent_path(), ignoree);
            if (!plateforme::renommer(cible, nouveau)) {
                reussi = false;
                continue;
            }
        }
        if (existe(ancien) && !plateforme::renommer(ancien, cible))
            reussi = false;
    }
    // Seulement un dossier que le plan notait absent, s'il est vide : jamais un fichier ou un dossier
    // qui porte ce nom sans venir de la restauration (un fichier « Photos » pour le dossier « photos »).
    for (auto it = plan.dossiersACreer.rbegin(); it != plan.dossiersACreer.rend(); ++it) {
        const fs::path dossier = m_dossier / cheminUtf8(*it);
        if (fs::symlink_status(dossier, ignoree).type() == fs::file_type::directory && fs::is_empty(dossier, ignoree))
            fs::remove(dossier, ignoree);
    }
    return reussi;
}

QString RestaurationEnBloc::lireJournal(QString& archive, Plan& plan) const
{
    QFile journal(QString::fromStdString(texteUtf8(m_journal)));
    QList<QByteArray> lignes;
    if (journal.open(QIODevice::ReadOnly)) {
        lignes = journal.readAll().split('\n');
        lignes.removeLast();  // après le dernier LF : rien, ou une ligne coupée par l'arrêt
        journal.close();
    }
    QString etat;
    for (const QByteArray& ligne : std::as_const(lignes)) {
        const QJsonArray tableau = QJsonDocument::fromJson(ligne).array();
        const QString sorte = tableau.at(0).toString();
        if (sorte == QLatin1String("restauration")) {
            archive = tableau.at(1).toString();
        } else if (sorte == QLatin1String("extraite")) {
            plan.fichiers = depuisTableau(tableau.at(1));
            plan.dossiersACreer = depuisTableau(tableau.at(2));
            for (const QJsonValue& v : tableau.at(3).toArray())
                plan.datesDossiers.emplace_back(v.toArray().at(0).toString().toStdString(),
                                                static_cast<std::int64_t>(v.toArray().at(1).toInteger()));
        } else if (sorte.isEmpty()) {
            break;
        }
        etat = sorte;
    }
    return etat;
}

RestaurationEnBloc::IssueReprise RestaurationEnBloc::reprendre()
{
    IssueReprise issue;
    if (!existe(m_attente))
        return issue;
    Plan plan;
    QString etat = lireJournal(issue.archive, plan);
    if (etat.isEmpty()) {
        // Arrêtée avant sa première ligne : rien n'a été touché, rien à dire.
        abandonner();
        return issue;
    }
    if (etat == QLatin1String("terminee")) {
        issue.reprise = Reprise::Finie;
    } else if (etat == QLatin1String("extraite")) {
        std::string enCause;
        if (avancer(plan, enCause, true)) {
            issue.reprise = Reprise::Terminee;
        } else if (noter(QJsonDocument(QJsonArray{QStringLiteral("annulation")}).toJson(QJsonDocument::Compact), true)) {
            etat = QStringLiteral("annulation");
        } else {
            issue.reprise = Reprise::Impossible;
            issue.attente = QString::fromStdString(texteUtf8(m_attente));
            return issue;
        }
    } else if (etat != QLatin1String("annulation")) {
        issue.reprise = Reprise::Annulee;  // « restauration » ou « annulee » : rien n'est en place
    }
    if (etat == QLatin1String("annulation")) {
        if (!defaire(plan)) {
            issue.reprise = Reprise::Impossible;
            issue.attente = QString::fromStdString(texteUtf8(m_attente));
            return issue;
        }
        issue.reprise = Reprise::Annulee;
    }
    effacer(m_attente);
    return issue;
}

}  // namespace noyau
