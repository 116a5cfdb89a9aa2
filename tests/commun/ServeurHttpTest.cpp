#include "ServeurHttpTest.h"

#include <httplib.h>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using Reponse = std::function<void(const httplib::Request&, httplib::Response&)>;

constexpr size_t TailleMorceau = 64 * 1024;

// Tout `octets` en transfert par morceaux, sans longueur annoncée (ni découpage par cpp-httplib).
void envoyerParMorceaux(httplib::Response& reponse, const std::string& octets)
{
    // The provider runs after the handler has returned, so it holds its own copy of the bytes.
    // With 150000 bytes it writes 65536, 65536 then 18928, and the fourth call, at position
    // 150000, ends the body with done().
    reponse.set_chunked_content_provider("application/octet-stream",
                                         [octets](size_t position, httplib::DataSink& sortie) {
                                             if (position >= octets.size()) {
                                                 sortie.done();
                                                 return true;
                                             }
                                             return sortie.write(octets.data() + position,
                                                                 std::min(TailleMorceau, octets.size() - position));
                                         });
}

// Annonce la longueur de `octets`, en envoie les `envoyes` premiers puis coupe la connexion.
void envoyerEnCoupant(httplib::Response& reponse, const std::string& octets, size_t envoyes)
{
    reponse.set_content_provider(octets.size(), "application/octet-stream",
                                 [octets, envoyes](size_t position, size_t, httplib::DataSink& sortie) {
                                     // With 1000 bytes announced and envoyes at 400, the first
                                     // call writes 400 and the second, at position 400, returns
                                     // false. If envoyes equals the size, all that was announced
                                     // has gone out and the client gets the whole file. It must
                                     // not exceed the size, since the length written is computed
                                     // from it alone.
                                     if (position >= envoyes)
                                         return false;  // coupe la connexion
                                     return sortie.write(octets.data() + position, envoyes - position);
                                 });
}

}  // namespace

struct ServeurHttpTest::Prive {
    httplib::Server serveur;
    std::thread fil;
    int port = 0;

    mutable std::mutex verrou;
    std::condition_variable reveil;  // libère les transferts figés à l'arrêt
    bool arret = false;
    std::map<std::string, Reponse> reponses;
    QList<ServeurHttpTest::Requete> journal;

    void regler(const QString& chemin, Reponse reponse)
    {
        const std::lock_guard<std::mutex> garde(verrou);
        // Setting a path again replaces its answer; a request already being served keeps the
        // function it copied.
        reponses[chemin.toStdString()] = std::move(reponse);
    }

    void repondre(const httplib::Request& requete, httplib::Response& reponse)
    {
        Reponse choisie;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            // Noted before the lookup, so paths that end in 404 are in the journal too.
            journal.append({QString::fromStdString(requete.path),
                            QByteArray::fromStdString(requete.get_header_value("Range")),
                            QByteArray::fromStdString(requete.get_header_value("If-Range")), requete.remote_port});
            const auto trouvee = reponses.find(requete.path);
            if (trouvee != reponses.end())
                choisie = trouvee->second;
        }
        // Run outside the lock: attendreArret() takes the same mutex, which is not recursive, and
        // a slow answer would otherwise hold up regler() and journal().
        if (choisie)
            choisie(requete, reponse);
        else
            reponse.status = 404;
    }

    // Attend l'arrêt du serveur (borné, pour ne jamais bloquer un test sans fin).
    void attendreArret()
    {
        std::unique_lock<std::mutex> garde(verrou);
        // The flag is tested before waiting, so a transfer that gets here after the destructor's
        // signal returns at once.
        reveil.wait_for(garde, std::chrono::seconds(60), [this] { return arret; });
    }

    // Annonce la longueur de `octets`, en envoie `envoyes` puis plus rien jusqu'à l'arrêt.
    void envoyerPuisFiger(httplib::Response& reponse, const std::string& octets, size_t envoyes)
    {
        reponse.set_content_provider(octets.size(), "application/octet-stream",
                                     [this, octets, envoyes](size_t position, size_t, httplib::DataSink& sortie) {
                                         // The bytes go out first; the next call, at position
                                         // envoyes, blocks. Returning false afterwards cuts the
                                         // connection, so a short body is never completed.
                                         if (position < envoyes)
                                             return sortie.write(octets.data() + position, envoyes - position);
                                         attendreArret();
                                         return false;
                                     });
    }
};

ServeurHttpTest::ServeurHttpTest() : d(std::make_unique<Prive>())
{
    // An idle kept-alive connection can hold its server thread for this delay; one second keeps
    // the destructor's join() short.
    d->serveur.set_keep_alive_timeout(1);
    // Comme un vrai serveur : bien plus de 5 requêtes (le défaut de cpp-httplib) par connexion.
    d->serveur.set_keep_alive_max_count(1000);
    // One handler takes the GET paths, and repondre() chooses the answer at each request, so tests
    // can set paths while the server runs.
    d->serveur.Get(".*", [this](const httplib::Request& requete, httplib::Response& reponse) {
        d->repondre(requete, reponse);
    });
    // The system picks a free port. Binding before the thread starts makes port() and adresse()
    // usable as soon as the constructor returns.
    d->port = d->serveur.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        qFatal("ServeurHttpTest : aucun port libre sur 127.0.0.1");
    d->fil = std::thread([this] { d->serveur.listen_after_bind(); });
    // cpp-httplib n'offre pas d'attente du démarrage : on surveille is_running().
    while (!d->serveur.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServeurHttpTest::~ServeurHttpTest()
{
    {
        // The flag is set and signalled before stop() and join(): the server thread ends only once
        // its handlers have, and a frozen one would hold it until the 60 second limit.
        const std::lock_guard<std::mutex> garde(d->verrou);
        d->arret = true;
    }
    d->reveil.notify_all();
    d->serveur.stop();
    d->fil.join();
}

int ServeurHttpTest::port() const { return d->port; }

QString ServeurHttpTest::adresse(const QString& chemin) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(chemin);
}

void ServeurHttpTest::servir(const QString& chemin, const QByteArray& contenu)
{
    // The bytes are copied into the function, which server threads may run after the caller's
    // QByteArray is gone.
    d->regler(chemin, [octets = contenu.toStdString()](const httplib::Request&, httplib::Response& reponse) {
        reponse.set_content(octets, "application/octet-stream");
    });
}

void ServeurHttpTest::servirParMorceaux(const QString& chemin, const QByteArray& contenu)
{
    d->regler(chemin, [octets = contenu.toStdString()](const httplib::Request&, httplib::Response& reponse) {
        envoyerParMorceaux(reponse, octets);
    });
}

void ServeurHttpTest::repondreStatut(const QString& chemin, int statut)
{
    d->regler(chemin, [statut](const httplib::Request&, httplib::Response& reponse) {
        reponse.status = statut;
        reponse.set_content("<html><body>Erreur " + std::to_string(statut) + "</body></html>", "text/html");
    });
}

void ServeurHttpTest::couperApres(const QString& chemin, const QByteArray& contenu, qint64 octets)
{
    d->regler(chemin, [octets = contenu.toStdString(), envoyes = size_t(octets)](const httplib::Request&,
                                                                                  httplib::Response& reponse) {
        envoyerEnCoupant(reponse, octets, envoyes);
    });
}

void ServeurHttpTest::figerApres(const QString& chemin, const QByteArray& contenu, qint64 octets)
{
    // The raw pointer stays valid in the handler, because the destructor joins the server thread
    // before Prive is freed.
    Prive* prive = d.get();
    d->regler(chemin, [prive, octets = contenu.toStdString(), envoyes = size_t(octets)](const httplib::Request&,
                                                                                         httplib::Response& reponse) {
        prive->envoyerPuisFiger(reponse, octets, envoyes);
    });
}

void ServeurHttpTest::seTaire(const QString& chemin)
{
    Prive* prive = d.get();
    // No status or header leaves during the wait, unlike figerApres(), which announces the length
    // and sends the first bytes.
    d->regler(chemin, [prive](const httplib::Request&, httplib::Response&) { prive->attendreArret(); });
}

void ServeurHttpTest::servirGoutteAGoutte(const QString& chemin, const QByteArray& contenu, int intervalleMs)
{
    d->regler(chemin, [octets = contenu.toStdString(), intervalleMs](const httplib::Request&, httplib::Response& reponse) {
        reponse.set_content_provider(octets.size(), "application/octet-stream",
                                     [octets, intervalleMs](size_t position, size_t, httplib::DataSink& sortie) {
                                         // One byte per call, after the pause: 50 bytes at 20 ms
                                         // take about a second.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(intervalleMs));
                                         return sortie.write(octets.data() + position, 1);
                                     });
    });
}

void ServeurHttpTest::rediriger(const QString& chemin, const QString& cible)
{
    d->regler(chemin, [cible = cible.toStdString()](const httplib::Request&, httplib::Response& reponse) {
        reponse.set_redirect(cible);
        // Comme un vrai serveur, la redirection porte une petite page, qui ne doit pas finir dans le fichier.
        reponse.set_content("<html><body>Déplacé vers " + cible + "</body></html>", "text/html");
    });
}

void ServeurHttpTest::servirValide(const QString& chemin, const QByteArray& contenu, const Validation& validation)
{
    Prive* prive = d.get();
    d->regler(chemin, [prive, octets = contenu.toStdString(), v = validation](const httplib::Request& requete,
                                                                              httplib::Response& reponse) {
        const std::string etag = v.etag.toStdString();
        const std::string date = v.dateModification.toStdString();
        if (!etag.empty())
            reponse.set_header("ETag", etag);
        if (!date.empty())
            reponse.set_header("Last-Modified", date);
        const std::string siPlage = requete.get_header_value("If-Range");
        // Without If-Range there is no condition and the range is honoured. Otherwise the value
        // must equal the current ETag or date; if the file was set again with other ones, the
        // client gets it whole.
        const bool memeFichier = siPlage.empty() || (!etag.empty() && siPlage == etag) || siPlage == date;
        if (requete.has_header("Range") && v.plages && memeFichier) {
            const std::string plage = requete.get_header_value("Range");
            // Only the start of the range is read here: for a 1000 byte file, bytes=400- goes on
            // and yields the last 600 bytes, while bytes=1000- gets 416.
            if (plage.rfind("bytes=", 0) == 0 && std::stoull(plage.substr(6)) >= octets.size()) {
                reponse.status = 416;  // au-delà de la fin du fichier
                return;
            }
            // cpp-httplib découpe lui-même la plage demandée (206, Content-Range).
            reponse.set_content_provider(octets.size(), "application/octet-stream",
                                         [octets](size_t position, size_t longueur, httplib::DataSink& sortie) {
                                             return sortie.write(octets.data() + position, longueur);
                                         });
        } else if (requete.has_header("Range")) {
            // Plage ignorée : le fichier entier, par morceaux pour que cpp-httplib ne le découpe pas.
            reponse.status = 200;
            envoyerParMorceaux(reponse, octets);
        } else if (v.figer && v.coupure >= 0) {
            prive->envoyerPuisFiger(reponse, octets, std::min(octets.size(), size_t(v.coupure)));
        } else {
            // Cuts and freezes apply only to requests without Range: with coupure at 400, a first
            // request stops after 400 bytes and a resume can then finish. A negative coupure sends
            // everything, and min() keeps a large one within the file.
            envoyerEnCoupant(reponse, octets, v.coupure >= 0 ? std::min(octets.size(), size_t(v.coupure)) : octets.size());
        }
    });
}

QStringList ServeurHttpTest::requetes() const
{
    QStringList chemins;
    for (const Requete& requete : journal())
        chemins.append(requete.chemin);
    return chemins;
}

QList<ServeurHttpTest::Requete> ServeurHttpTest::journal() const
{
    // The copy is made under the lock, so a test can go through it while server threads add
    // entries.
    const std::lock_guard<std::mutex> garde(d->verrou);
    return d->journal;
}

int ServeurHttpTest::connexions() const
{
    const std::lock_guard<std::mutex> garde(d->verrou);
    // Distinct client ports stand for connections: requests from ports 50001, 50001 and 50002
    // count as two. Only the current journal is used, so oublierRequetes() restarts the count.
    std::set<int> ports;
    for (const Requete& requete : d->journal)
        ports.insert(requete.portClient);
    return int(ports.size());
}

void ServeurHttpTest::oublierRequetes()
{
    const std::lock_guard<std::mutex> garde(d->verrou);
    d->journal.clear();
}
