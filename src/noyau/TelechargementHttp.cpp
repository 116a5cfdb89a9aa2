/*
 * Downloads one http or https address to a local file through libcurl, leaving the target alone
 * until the whole transfer has been checked. telecharger validates its arguments, fills a
 * Transfert and passes its address to two callbacks: recevoir writes and hashes the blocks,
 * progresser reports progress. A callback that stops the transfer leaves a reason or an exception
 * in the Transfert, which telecharger looks at once curl_easy_perform has returned. Status, size
 * and hash are then checked before commit() replaces the target. Failures return false with a
 * French sentence in m_raison, while an exception from the progress function is rethrown.
 */
#include "TelechargementHttp.h"

#include "Fichiers.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <optional>

namespace noyau {

namespace {

// Copied by the default constructor, so a change of the defaults reaches only the objects built
// after it.
TelechargementHttp::Delais g_delaisParDefaut;

// Des blocs de 100 ko espacent les appels de progression (chacun pompe l'interface
// quatre fois) sans ralentir le transfert.
constexpr long TailleTampon = 100 * 1024;
constexpr long RedirectionsMax = 5;

// The result of the first attempt is kept: if it failed, later calls return false without trying
// again.
bool initialiserCurl()
{
    // Une seule fois par processus ; l'initialisation d'une statique locale est protégée.
    static const bool pret = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return pret;
}

// Taille annoncée par la liste : vérifiée seulement si c'est un entier décimal.
std::optional<qint64> lireTaille(const QString& texte)
{
    const QString t = texte.trimmed();
    // Eighteen digits give at most 999999999999999999, below the qint64 maximum of about 9.2e18,
    // so toLongLong cannot overflow. Text that is empty or too long means no size check, not an
    // error.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toLongLong();
}

// True for an empty text; telecharger tests the length as well. The check matters because
// QByteArray::fromHex silently skips characters that are not hexadecimal.
bool estHexadecimal(const QString& texte)
{
    for (const QChar c : texte)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// État d'un transfert, partagé avec les rappels de libcurl.
struct Transfert {
    explicit Transfert(const QString& chemin) : fichier(chemin) {}

    // Borrowed from telecharger, which owns the handle; totalAnnonce queries it during the
    // transfer and after it.
    CURL* curl = nullptr;
    QSaveFile fichier;  // fichier temporaire voisin, renommé sur la cible par commit()
    // Empty when no hash was given; recevoir then skips the hashing.
    std::optional<QCryptographicHash> empreinte;
    std::optional<qint64> tailleAttendue;
    // A negative value means no limit.
    qint64 tailleMaximale = -1;
    // Points at the caller's function, so it is valid only while telecharger runs.
    const TelechargementHttp::Progression* progression = nullptr;
    qint64 intervalleMs = 0;
    qint64 recus = 0;
    // Starts at -1, a value recus never takes, so signalerFin reports at least once even for an
    // empty file.
    qint64 dernierRecus = -1;
    qint64 dernierTotal = -1;
    // Invalid until the first signal, which lets the first progress call through without waiting
    // for the interval.
    QElapsedTimer depuisSignal;
    QString raison;  // arrêt décidé par un rappel
    std::exception_ptr exception;

    qint64 totalAnnonce() const
    {
        // La longueur d'une réponse de redirection n'est pas celle du fichier.
        long statut = 0;
        curl_off_t longueur = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &longueur);
        // -1 stands for an unknown total; libcurl gives the same value when the server announces
        // no length.
        return statut >= 200 && statut < 300 ? qint64(longueur) : -1;
    }

    void signaler()
    {
        dernierRecus = recus;
        dernierTotal = totalAnnonce();
        // Restarted before the call, so the time spent in the progress function counts towards the
        // interval.
        depuisSignal.start();
        (*progression)(recus, dernierTotal);
    }

    // Le dernier appel doit donner l'état final, même s'il tombe dans l'intervalle.
    void signalerFin()
    {
        // If the last signal said 400000 bytes and 500000 have arrived since, one more call is
        // made; if nothing changed, none is.
        if (dernierRecus != recus || dernierTotal != totalAnnonce())
            signaler();
    }
};

// libcurl's write callback: returning anything other than the size received aborts the transfer,
// hence the 0 after each refusal, with the reason stored first.
size_t recevoir(char* donnees, size_t taille, size_t nombre, void* contexte)
{
    auto& t = *static_cast<Transfert*>(contexte);
    const qint64 n = qint64(taille * nombre);
    // Tested before writing, so the excess never reaches the disk: with 1000 bytes announced, 900
    // received and a block of 200, 1100 > 1000 stops here.
    if (t.tailleAttendue && t.recus + n > *t.tailleAttendue) {
        t.raison = QStringLiteral("fichier plus grand que la taille annoncée (%1 octets)").arg(*t.tailleAttendue);
        return 0;
    }
    if (t.tailleMaximale >= 0 && t.recus + n > t.tailleMaximale) {
        t.raison = QStringLiteral("fichier plus grand que la limite de %1 octets").arg(t.tailleMaximale);
        return 0;
    }
    if (t.fichier.write(donnees, n) != n) {
        t.raison = QStringLiteral("écriture impossible : %1").arg(t.fichier.errorString());
        return 0;
    }
    if (t.empreinte)
        t.empreinte->addData(QByteArrayView(donnees, n));
    // Counted only once written, so recus is the size of the temporary file and matches the bytes
    // hashed.
    t.recus += n;
    return size_t(n);
}

// libcurl's own counters are ignored, since signaler uses recus and totalAnnonce. A non-zero
// return aborts the transfer.
int progresser(void* contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfert*>(contexte);
    // Sur un vrai réseau, libcurl rappelle à chaque paquet reçu : on espace les appels.
    if (t.depuisSignal.isValid() && t.depuisSignal.elapsed() < t.intervalleMs)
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

// Used only when no callback left its own reason. detail must point to a string, possibly empty.
QString raisonCurl(CURL* curl, CURLcode code, const char* detail, const TelechargementHttp::Delais& delais)
{
    switch (code) {
    // Produced by CURLOPT_FAILONERROR for statuses of 400 and above.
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
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connexion);
        // The connection time stays at 0 while no connection has been made, which separates a
        // silent server from a transfer that stalled.
        if (connexion == 0)
            return QStringLiteral("le serveur ne répond pas (délai de connexion dépassé)");
        return QStringLiteral("transfert bloqué (moins d'un octet par seconde pendant %1 s)")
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

}  // namespace

TelechargementHttp::TelechargementHttp() : m_delais(g_delaisParDefaut) {}

TelechargementHttp::TelechargementHttp(const Delais& delais) : m_delais(delais) {}

TelechargementHttp::Delais TelechargementHttp::delaisParDefaut() { return g_delaisParDefaut; }

void TelechargementHttp::definirDelaisParDefaut(const Delais& delais) { g_delaisParDefaut = delais; }

QString TelechargementHttp::raison() const { return m_raison; }

// An empty or non-decimal tailleAttendue, an empty sha256Attendu, an empty progression or a
// negative tailleMaximale each turn off the matching check or report.
bool TelechargementHttp::telecharger(const QString& adresse, const QString& cheminLocal,
                                     const QString& tailleAttendue, const QString& sha256Attendu,
                                     const Progression& progression, qint64 tailleMaximale)
{
    m_raison.clear();
    const auto echec = [this](const QString& raison) {
        m_raison = raison;
        return false;
    };

    const QString sha256 = sha256Attendu.trimmed();
    if (!sha256.isEmpty() && (sha256.size() != 64 || !estHexadecimal(sha256)))
        return echec(QStringLiteral("empreinte SHA-256 attendue invalide : %1").arg(sha256));
    // Les blancs et les caractères hors ASCII d'un nom de fichier sont encodés.
    const QUrl url(adresse.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return echec(QStringLiteral("adresse invalide"));
    if (!initialiserCurl())
        return echec(QStringLiteral("bibliothèque réseau indisponible"));
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return echec(QStringLiteral("bibliothèque réseau indisponible"));

    // Opened before the transfer, so a folder that cannot be written to fails without contacting
    // the server.
    Transfert t(resoudre(cheminLocal));
    if (!t.fichier.open(QIODevice::WriteOnly))
        return echec(QStringLiteral("impossible d'écrire le fichier %1 : %2").arg(cheminLocal, t.fichier.errorString()));
    t.curl = curl.get();
    t.tailleAttendue = lireTaille(tailleAttendue);
    t.tailleMaximale = tailleMaximale;
    if (!sha256.isEmpty())
        t.empreinte.emplace(QCryptographicHash::Sha256);
    t.progression = &progression;
    t.intervalleMs = m_delais.intervalleProgressionMs;

    const QByteArray encodee = url.toEncoded();
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, encodee.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "lanceur");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirections are held to the same two protocols, so a server cannot send the transfer on to
    // another kind of address.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, RedirectionsMax);
    // Without this, the body of an error page such as a 404 would be written as if it were the
    // file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_delais.connexionMs));
    // Works with the next option: under 1 byte per second for blocageSecondes, the transfer is
    // given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_delais.blocageSecondes));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_delais.totalMs));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, TailleTampon);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recevoir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (progression) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progresser);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        // libcurl leaves progress calls off by default; without this line progresser would not be
        // called.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    // Blocks until the end; both callbacks run inside this call on this thread, so t needs no
    // lock.
    const CURLcode code = curl_easy_perform(c);
    // En cas d'échec ou d'exception, le QSaveFile détruit sans commit() efface le temporaire.
    if (t.exception)
        std::rethrow_exception(t.exception);
    // A callback's reason comes first, because libcurl's code would only say that the callback
    // stopped the transfer.
    if (code != CURLE_OK)
        return echec(t.raison.isEmpty() ? raisonCurl(c, code, detail, m_delais) : t.raison);
    long statut = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
    // CURLOPT_FAILONERROR lets statuses below 400 through; a 304, for instance, is refused here.
    if (statut < 200 || statut >= 300)
        return echec(QStringLiteral("réponse inattendue du serveur (HTTP %1)").arg(statut));
    if (progression)
        t.signalerFin();
    // recevoir has already stopped anything larger, so this catches short files, such as 900 bytes
    // out of 1000.
    if (t.tailleAttendue && t.recus != *t.tailleAttendue)
        return echec(QStringLiteral("fichier de %1 octets au lieu des %2 annoncés").arg(t.recus).arg(*t.tailleAttendue));
    // Compared as bytes, so upper or lower case in the expected text makes no difference.
    if (t.empreinte && t.empreinte->result() != QByteArray::fromHex(sha256.toLatin1()))
        return echec(QStringLiteral("empreinte SHA-256 différente de celle annoncée"));
    if (!t.fichier.commit())
        return echec(QStringLiteral("impossible de remplacer le fichier %1 : %2").arg(cheminLocal, t.fichier.errorString()));
    return true;
}

}  // namespace noyau
