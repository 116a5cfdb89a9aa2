#include "noyau/maj/TelechargementHttp.h"

#include "noyau/fichiers/CheminUtf8.h"
#include "noyau/fichiers/CiblesConnues.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/maj/Empreinte.h"
#include "noyau/maj/EmpreinteEnParallele.h"
#include "noyau/fichiers/Fichiers.h"
#include "plateforme/Plateforme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

namespace noyau {

namespace {

TelechargementHttp::Delais g_delaisParDefaut;

// Le plus grand tampon de réception que libcurl accepte : moins de tours de sa boucle (lecture,
// attente, rappel de progression) par Mo, pour un fil de réception qui ne fait que recevoir.
constexpr long TailleTampon = 512 * 1024;
constexpr long RedirectionsMax = 5;
// En deçà, l'empreinte est calculée au fil de la réception : un second fil coûterait plus que le calcul.
constexpr qint64 EmpreinteSurPlace = 1024 * 1024;

bool initialiserCurl()
{
    // Une seule fois par processus ; l'initialisation d'une statique locale est protégée.
    static const bool pret = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return pret;
}

bool estHexadecimal(const QString& texte)
{
    for (const QChar c : texte)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// État d'un transfert, partagé avec les rappels de libcurl.
struct Transfert {
    CURL* curl = nullptr;
    plateforme::FichierSequentiel fichier;  // fichier partiel, renommé sur la cible une fois complet et vérifié
    std::optional<Empreinte> empreinte;
    // L'empreinte, calculée par un second fil dès le premier octet de la réponse. L'écriture reste
    // ici, par 16 Ko : faite par un autre fil, elle s'y enlise par moments.
    std::optional<EmpreinteEnParallele> calcul;
    std::optional<qint64> tailleAttendue;
    qint64 tailleMaximale = -1;
    const TelechargementHttp::Progression* progression = nullptr;
    qint64 intervalleMs = 0;
    qint64 deja = 0;    // octets déjà sur le disque que la réponse prolonge
    qint64 recus = 0;   // octets de la réponse
    bool debut = false;  // premier octet de la réponse traité
    QByteArray etag, dateModification, plage;  // en-têtes de la dernière réponse
    QByteArray valideur;  // de quoi garder la reprise d'un transfert coupé
    qint64 dernierRecus = -1;
    qint64 dernierTotal = -1;
    QElapsedTimer depuisSignal;
    QString raison;  // arrêt décidé par un rappel
    std::exception_ptr exception;
    const bool* annulation = nullptr;
    bool annule = false;  // arrêt demandé par l'utilisateur
    bool tropGrand = false;  // au-delà de la taille maximale

    qint64 obtenus() const { return deja + recus; }

    qint64 totalAnnonce() const
    {
        // La longueur d'une réponse de redirection n'est pas celle du fichier ; avant le premier
        // octet, on ne sait pas encore si la réponse prolonge le fichier partiel.
        long statut = 0;
        curl_off_t longueur = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &longueur);
        if (statut < 200 || statut >= 300 || longueur < 0 || (!debut && deja > 0))
            return -1;
        return deja + qint64(longueur);
    }

    void signaler()
    {
        dernierRecus = obtenus();
        dernierTotal = totalAnnonce();
        depuisSignal.start();
        (*progression)(dernierRecus, dernierTotal);
    }

    // Le dernier appel doit donner l'état final, même s'il tombe dans l'intervalle.
    void signalerFin()
    {
        if (dernierRecus != obtenus() || dernierTotal != totalAnnonce())
            signaler();
    }

    // Au premier octet de la réponse : elle prolonge le fichier partiel (206 à la bonne position)
    // ou le remplace (200 : plage ignorée, ou fichier changé sur le serveur selon If-Range).
    bool commencer()
    {
        debut = true;
        long statut = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
        if (statut == 206) {
            if (deja == 0 || !plage.startsWith("bytes " + QByteArray::number(deja) + '-')) {
                raison = QStringLiteral("réponse partielle inattendue du serveur");
                return false;
            }
        } else if (deja > 0) {
            if (!fichier.vider()) {
                raison = QStringLiteral("écriture impossible : %1").arg(QString::fromStdString(fichier.erreur()));
                return false;
            }
            deja = 0;
            if (empreinte)
                empreinte = Empreinte::sha256();
        }
        // Un ETag faible ou une date seule ne prouvent pas que la suite va avec le début :
        // la date ne suffit que si la taille du fichier entier sera vérifiée.
        if (!etag.isEmpty() && !etag.startsWith("W/"))
            valideur = etag;
        else if (!dateModification.isEmpty() && tailleAttendue)
            valideur = dateModification;
        return true;
    }
};

size_t lireEnTete(char* donnees, size_t taille, size_t nombre, void* contexte)
{
    auto& t = *static_cast<Transfert*>(contexte);
    const QByteArray ligne = QByteArray(donnees, qsizetype(taille * nombre)).trimmed();
    if (ligne.startsWith("HTTP/")) {
        t.etag.clear();
        t.dateModification.clear();
        t.plage.clear();
        return taille * nombre;
    }
    const qsizetype deuxPoints = ligne.indexOf(':');
    const QByteArray nom = ligne.left(deuxPoints).trimmed().toLower();
    const QByteArray valeur = ligne.mid(deuxPoints + 1).trimmed();
    if (deuxPoints > 0 && nom == "etag")
        t.etag = valeur;
    else if (deuxPoints > 0 && nom == "last-modified")
        t.dateModification = valeur;
    else if (deuxPoints > 0 && nom == "content-range")
        t.plage = valeur;
    return taille * nombre;
}

size_t recevoir(char* donnees, size_t taille, size_t nombre, void* contexte)
{
    auto& t = *static_cast<Transfert*>(contexte);
    const qint64 n = qint64(taille * nombre);
    if (!t.debut && !t.commencer())
        return 0;
    if (t.tailleAttendue && t.obtenus() + n > *t.tailleAttendue) {
        t.raison = QStringLiteral("fichier plus grand que la taille annoncée (%1 octets)").arg(*t.tailleAttendue);
        return 0;
    }
    if (t.tailleMaximale >= 0 && t.obtenus() + n > t.tailleMaximale) {
        t.raison = QStringLiteral("taille trop grande, au-delà de la limite de %1 octets").arg(t.tailleMaximale);
        t.tropGrand = true;
        return 0;
    }
    if (!t.fichier.ecrire({donnees, size_t(n)})) {
        t.raison = QStringLiteral("écriture impossible : %1").arg(QString::fromStdString(t.fichier.erreur()));
        return 0;
    }
    // Une exception (second fil impossible à créer, mémoire) ne doit pas traverser libcurl : on
    // arrête puis on la relance.
    try {
        const bool petit = t.tailleAttendue && *t.tailleAttendue <= EmpreinteSurPlace;
        if (t.empreinte && petit)
            t.empreinte->ajouter(donnees, n);
        else if (t.empreinte && !t.calcul)
            t.calcul.emplace(*t.empreinte);
        if (t.calcul)
            t.calcul->ajouter(donnees, n);
    } catch (...) {
        t.exception = std::current_exception();
        return 0;
    }
    t.recus += n;
    return size_t(n);
}

int progresser(void* contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfert*>(contexte);
    // libcurl rappelle au moins une fois par seconde, même sans octet reçu : l'annulation est vue vite.
    if (t.annulation && *t.annulation) {
        t.annule = true;
        return 1;
    }
    if (!*t.progression)
        return 0;
    // Sur un vrai réseau, libcurl rappelle à chaque paquet reçu : on espace les appels. Pendant une
    // reprise, rien avant de savoir si la réponse prolonge le fichier ou le recommence.
    if ((t.depuisSignal.isValid() && t.depuisSignal.elapsed() < t.intervalleMs) || (!t.debut && t.deja > 0))
        return 0;
    // Une exception ne doit pas traverser libcurl : on arrête puis on la relance.
    try {
        t.signaler();
    } catch (...) {
        t.exception = std::current_exception();
        return 1;
    }
    return 0;
}

QString raisonCurl(CURL* curl, CURLcode code, const char* detail, const TelechargementHttp::Delais& delais, qint64 totalMs)
{
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: {
        long statut = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
        return QStringLiteral("le serveur a répondu par l'erreur HTTP %1").arg(statut);
    }
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("adresse refusée : seuls les protocoles http et https sont permis");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("plus de %1 redirections").arg(RedirectionsMax);
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("adresse invalide");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("serveur introuvable");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("connexion au serveur impossible");
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connexion = 0;
        curl_off_t duree = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connexion);
        // Connexion reprise d'un fichier précédent : pas de temps de connexion, mais la demande est partie.
        if (connexion == 0)
            curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &connexion);
        curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &duree);
        const QString delaiTotal = QStringLiteral("le serveur n'a pas tout envoyé dans le délai total de %1 s")
                                       .arg(QLocale(QLocale::French).toString(double(totalMs) / 1000.0));
        if (totalMs > 0 && duree >= curl_off_t(totalMs) * 1000)
            return delaiTotal;
        if (connexion == 0)
            return QStringLiteral("le serveur ne répond pas (délai de connexion dépassé)");
        // La durée notée par libcurl peut s'arrêter un peu avant sa limite totale ; le débit trop
        // faible, lui, ne se constate qu'après tout le temps de blocage.
        if (totalMs > 0 && duree < curl_off_t(delais.blocageSecondes) * 1000000)
            return delaiTotal;
        if (delais.vitesseMinimale <= 1)
            return QStringLiteral("transfert bloqué (moins d'un octet par seconde pendant %1 s)").arg(delais.blocageSecondes);
        return QStringLiteral("transfert trop lent (moins de %1 octets par seconde pendant %2 s)")
            .arg(delais.vitesseMinimale)
            .arg(delais.blocageSecondes);
    }
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("transfert interrompu avant la fin du fichier");
    default:
        return QStringLiteral("échec du téléchargement (%1)")
            .arg(QString::fromUtf8(*detail ? detail : curl_easy_strerror(code)));
    }
}

// Un fichier partiel ne se reprend que pour la même adresse, avec son validateur, et s'il n'atteint
// pas déjà la taille permise ; sinon il est oublié. Rend le validateur de la reprise (vide : aucune).
QByteArray preparerReprise(Transfert& t, const QString& partiel, const QString& fichierValideur, const QByteArray& encodee)
{
    QFile reprise(fichierValideur);
    const QList<QByteArray> lignes = reprise.open(QIODevice::ReadOnly) ? reprise.read(4096).split('\n') : QList<QByteArray>();
    const qint64 taillePartielle = QFileInfo(partiel).size();
    if (lignes.size() >= 2 && lignes[0] == encodee && !lignes[1].isEmpty() && taillePartielle > 0 &&
        (!t.tailleAttendue || taillePartielle < *t.tailleAttendue) &&
        (t.tailleMaximale < 0 || taillePartielle <= t.tailleMaximale) && (!t.empreinte || t.empreinte->ajouterFichier(partiel))) {
        t.deja = taillePartielle;
        return lignes[1];
    }
    if (t.empreinte)
        t.empreinte = Empreinte::sha256();
    return QByteArray();
}

void reglerOptions(CURL* c, Transfert& t, const TelechargementHttp::Delais& delais, const QByteArray& encodee, char* detail,
                   qint64 totalMs, bool rappels)
{
    curl_easy_setopt(c, CURLOPT_URL, encodee.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "lanceur");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, RedirectionsMax);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(delais.connexionMs));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(std::max(1, delais.vitesseMinimale)));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(delais.blocageSecondes));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(totalMs));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, TailleTampon);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &lireEnTete);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recevoir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (rappels) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progresser);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
}

// Panne du réseau : la suite d'un fichier vérifiable peut être demandée au prochain essai.
bool estPanneReseau(CURLcode code)
{
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_OPERATION_TIMEDOUT ||
           code == CURLE_GOT_NOTHING || code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST;
}

// Fichier reçu en entier : taille, empreinte, écriture, puis mise en place. Rend vide ou la raison du refus.
QString conclure(Transfert& t, const QString& sha256, const std::filesystem::path& cheminPartiel, const QString& cible,
                 const QString& cheminLocal, bool durable)
{
    if (t.tailleAttendue && t.obtenus() != *t.tailleAttendue)
        return QStringLiteral("fichier de %1 octets au lieu des %2 annoncés").arg(t.obtenus()).arg(*t.tailleAttendue);
    if (t.empreinte && t.empreinte->resultat() != QByteArray::fromHex(sha256.toLatin1()))
        return QStringLiteral("empreinte SHA-256 différente de celle annoncée");
    if (!t.fichier.fermer())
        return QStringLiteral("écriture impossible : %1").arg(QString::fromStdString(t.fichier.erreur()));
    const std::filesystem::path cheminCible = cheminUtf8(cible.toStdString());
    if (!(durable ? plateforme::remplacerFichier(cheminPartiel, cheminCible) : plateforme::renommer(cheminPartiel, cheminCible)))
        return QStringLiteral("impossible de remplacer le fichier %1").arg(cheminLocal);
    return QString();
}

}  // namespace

// La poignée de libcurl et son tampon d'erreur, à une adresse fixe : libcurl garde l'un et l'autre
// entre deux téléchargements, avec les connexions qu'il peut réutiliser.
struct TelechargementHttp::Poignee {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{nullptr, &curl_easy_cleanup};
    char detail[CURL_ERROR_SIZE] = {};
};

// totalMs, bornée pour un fichier de taille connue par une durée proportionnelle à sa taille. Au plus
// 2^31 - 1 ms : le type long de libcurl sous Windows.
qint64 TelechargementHttp::dureeTotale(const Delais& delais, qint64 taille)
{
    qint64 total = delais.totalMs;
    if (taille >= 0 && delais.dureeDeBaseMs > 0 && delais.debitMoyenMinimal > 0) {
        const qint64 proportionnelle = delais.dureeDeBaseMs + std::min<qint64>(taille, qint64(1) << 40) * 1000 / delais.debitMoyenMinimal;
        total = total > 0 ? std::min(total, proportionnelle) : proportionnelle;
    }
    return std::min<qint64>(total, 0x7fffffff);
}

TelechargementHttp::TelechargementHttp() : m_delais(g_delaisParDefaut) {}

TelechargementHttp::TelechargementHttp(const Delais& delais) : m_delais(delais) {}

TelechargementHttp::~TelechargementHttp() = default;
TelechargementHttp::TelechargementHttp(TelechargementHttp&&) noexcept = default;
TelechargementHttp& TelechargementHttp::operator=(TelechargementHttp&&) noexcept = default;

TelechargementHttp::Delais TelechargementHttp::delaisParDefaut() { return g_delaisParDefaut; }

void TelechargementHttp::definirDelaisParDefaut(const Delais& delais) { g_delaisParDefaut = delais; }

QString TelechargementHttp::raison() const { return m_raison; }

bool TelechargementHttp::telecharger(const QString& adresse, const QString& cheminLocal,
                                     const QString& tailleAttendue, const QString& sha256Attendu,
                                     const Progression& progression, qint64 tailleMaximale)
{
    return telecharger(Demande{adresse, cheminLocal, tailleAttendue, sha256Attendu, tailleMaximale, std::nullopt, true}, progression);
}

bool TelechargementHttp::telecharger(const Demande& demande, const Progression& progression)
{
    m_raison.clear();
    m_annule = false;
    m_adresseConnectee.clear();
    m_adresseFinale.clear();
    m_tropGrand = false;
    const QString sha256 = demande.sha256Attendu.trimmed();
    if (!sha256.isEmpty() && (sha256.size() != 64 || !estHexadecimal(sha256)))
        m_raison = QStringLiteral("empreinte SHA-256 attendue invalide : %1").arg(sha256);
    // Les blancs et les caractères hors ASCII d'un nom de fichier sont encodés.
    else if (!QUrl(demande.adresse.trimmed(), QUrl::TolerantMode).isValid())
        m_raison = QStringLiteral("adresse invalide");
    // Sans protocole, libcurl supposerait http et demanderait le nom au réseau (un réglage illisible,
    // « Erreur de lecture du fichier de configuration », n'est pas un serveur).
    else if (const QString protocole = QUrl(demande.adresse.trimmed(), QUrl::TolerantMode).scheme().toLower();
             protocole != QLatin1String("http") && protocole != QLatin1String("https"))
        m_raison = QStringLiteral("adresse refusée : seuls les protocoles http et https sont permis");
    else if (!initialiserCurl())
        m_raison = QStringLiteral("bibliothèque réseau indisponible");
    if (!m_raison.isEmpty())
        return false;
    if (!m_poignee)
        m_poignee = std::make_unique<Poignee>();
    if (!m_poignee->curl)
        m_poignee->curl.reset(curl_easy_init());
    if (!m_poignee->curl) {
        m_raison = QStringLiteral("bibliothèque réseau indisponible");
        return false;
    }
    // Les réglages de la demande précédente sont oubliés ; ses connexions restent.
    curl_easy_reset(m_poignee->curl.get());
    return transferer(demande, progression);
}

// Un seul transfert, de la reprise éventuelle à la mise en place du fichier vérifié : les étapes se
// partagent l'état du transfert et les chemins du fichier partiel.
bool TelechargementHttp::transferer(const Demande& demande, const Progression& progression)
{
    const auto echec = [this](const QString& raison) {
        m_raison = raison;
        return false;
    };
    const QString sha256 = demande.sha256Attendu.trimmed();
    const QString& cheminLocal = demande.cheminLocal;
    const QString cible =
        demande.cibles ? QString::fromStdString(demande.cibles->reel(cheminLocal).string()) : resoudre(cheminLocal);
    const QFileInfo infoCible(cible);
    if (infoCible.exists() && !infoCible.isWritable())
        return echec(QStringLiteral("impossible d'écrire le fichier %1 : fichier en lecture seule").arg(cheminLocal));
    const QByteArray encodee = QUrl(demande.adresse.trimmed(), QUrl::TolerantMode).toEncoded();
    CURL* c = m_poignee->curl.get();
    Transfert t;
    t.curl = c;
    // Taille annoncée par la liste : vérifiée seulement si c'est un entier décimal.
    t.tailleAttendue = lireTaille(demande.tailleAttendue.trimmed());
    t.tailleMaximale = demande.tailleMaximale;
    if (!sha256.isEmpty())
        t.empreinte = Empreinte::sha256();
    t.progression = &progression;
    const Delais delais = demande.delais.value_or(m_delais);
    t.intervalleMs = delais.intervalleProgressionMs;
    t.annulation = m_annulation;
    if (m_annulation && *m_annulation) {
        m_annule = true;
        return echec(QStringLiteral("téléchargement annulé"));
    }

    const QString partiel = cible + QStringLiteral(".partiel");
    const QString fichierValideur = partiel + QStringLiteral(".valideur");
    const QByteArray valideurReprise = preparerReprise(t, partiel, fichierValideur, encodee);
    const auto oublierPartiel = [&] {
        t.fichier.fermer();
        QFile::remove(partiel);
        QFile::remove(fichierValideur);
    };
    const std::filesystem::path cheminPartiel = cheminUtf8(partiel.toStdString());
    if (!t.fichier.ouvrir(cheminPartiel, t.deja > 0)) {
        const QString erreur = QString::fromStdString(t.fichier.erreur());
        oublierPartiel();
        return echec(QStringLiteral("impossible d'écrire le fichier %1 : %2").arg(cheminLocal, erreur));
    }
    QFile::remove(fichierValideur);

    const qint64 totalMs = dureeTotale(delais, t.tailleAttendue ? *t.tailleAttendue : demande.tailleMaximale);
    reglerOptions(c, t, delais, encodee, m_poignee->detail, totalMs, progression || m_annulation);
    const QByteArray plage = QByteArray::number(t.deja) + '-';
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> enTetes(
        t.deja > 0 ? curl_slist_append(nullptr, "If-Range: " + valideurReprise) : nullptr, &curl_slist_free_all);
    if (t.deja > 0) {
        curl_easy_setopt(c, CURLOPT_RANGE, plage.constData());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, enTetes.get());
    }
    m_poignee->detail[0] = '\0';

    const CURLcode code = curl_easy_perform(c);
    // Plus aucun rappel ne doit viser l'état de ce transfert, qui disparaît au retour.
    const auto oublierRappels = qScopeGuard([c] {
        curl_easy_setopt(c, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    });
    char* ip = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip)
        m_adresseConnectee = QString::fromLatin1(ip);
    char* finale = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &finale) == CURLE_OK && finale)
        m_adresseFinale = QString::fromUtf8(finale);
    // L'empreinte n'est complète qu'une fois le second fil arrêté.
    if (t.calcul)
        t.calcul->finir();
    if (t.exception) {
        oublierPartiel();
        std::rethrow_exception(t.exception);
    }
    long statut = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
    if (code == CURLE_OK && !t.debut && !t.commencer()) {
        oublierPartiel();
        return echec(t.raison);
    }
    if (code != CURLE_OK) {
        // Suite vérifiable : le début attend le prochain essai (y compris quand cet essai de reprise
        // n'a rien reçu).
        const QByteArray valideur = t.debut ? t.valideur : valideurReprise;
        const bool garde = (estPanneReseau(code) || t.annule) && t.raison.isEmpty() && !valideur.isEmpty() && t.obtenus() > 0 &&
                           t.fichier.fermer() && ecrireAtomique(fichierValideur, encodee + '\n' + valideur + '\n');
        if (!garde) {
            oublierPartiel();
            // Plage refusée (fichier raccourci sous le même validateur) : on repart de zéro.
            if (code == CURLE_HTTP_RETURNED_ERROR && statut == 416 && !valideurReprise.isEmpty())
                return telecharger(demande, progression);
        }
        m_annule = t.annule;
        m_tropGrand = t.tropGrand;
        if (t.annule)
            return echec(QStringLiteral("téléchargement annulé"));
        return echec(t.raison.isEmpty() ? raisonCurl(c, code, m_poignee->detail, delais, totalMs) : t.raison);
    }
    if (statut < 200 || statut >= 300) {
        oublierPartiel();
        return echec(QStringLiteral("réponse inattendue du serveur (HTTP %1)").arg(statut));
    }
    if (progression)
        t.signalerFin();
    const QString raison = conclure(t, sha256, cheminPartiel, cible, cheminLocal, demande.durable);
    if (!raison.isEmpty()) {
        oublierPartiel();
        return echec(raison);
    }
    return true;
}

}  // namespace noyau
