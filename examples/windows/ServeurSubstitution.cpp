// Serveur de substitution de la démonstration Windows, à la place d'Apache et de Tomcat : sert
// les fichiers d'un dossier de l'application sur 127.0.0.1, au port que le tableau de bord écrit
// (serveur web : ligne « Listen » de conf/httpd.conf ; impression : <Connector port="..."> de
// tomcat/conf/server.xml). Une vraie installation apporte son propre Apache.
// Comme Apache, le serveur web refuse de démarrer sans page d'accueil (htdocs/index.php) ; ses refus
// vont aussi dans logs/error.log, que le tableau de bord cite s'il ne répond pas (EDIT/LogServeurWeb).
// Arguments et chemins en UTF-16 (wmain) : un dossier nommé hors de la page de code du système
// (« Dvořák », « Ελένη ») garde ses lettres ; les fichiers sont servis ici, par ces chemins.
//   serveur_substitution web|impression DOSSIER_DE_L_APPLICATION
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// UTF-8 d'un chemin pour les messages, et chemin d'un texte UTF-8 (adresse demandée).
std::string texte(const fs::path& chemin)
{
    const std::u8string utf8 = chemin.u8string();
    return std::string(utf8.begin(), utf8.end());
}

fs::path chemin(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string contenu(const fs::path& fichier)
{
    std::ifstream flux(fichier, std::ios::binary);
    std::ostringstream texte;
    texte << flux.rdbuf();
    return texte.str();
}

int portValide(const std::string& texte)
{
    const int port = std::stoi(texte);
    return port > 0 && port < 65536 ? port : 0;
}

// Port de la première ligne « Listen 8082 » (ou « Listen 127.0.0.1:8082 ») ; 0 s'il n'y en a pas.
int portApache(const fs::path& fichier)
{
    const std::regex motif(R"(^[ \t]*Listen[ \t]+(?:[0-9.]+:)?([0-9]{1,5})[ \t\r]*$)");
    std::istringstream lignes(contenu(fichier));
    std::smatch trouve;
    for (std::string ligne; std::getline(lignes, ligne);)
        if (std::regex_match(ligne, trouve, motif))
            return portValide(trouve[1].str());
    return 0;
}

// Attribut port du premier <Connector>, même écrit sur plusieurs lignes ; 0 s'il n'y en a pas.
int portTomcat(const fs::path& fichier)
{
    std::string texte = contenu(fichier);
    for (char& c : texte)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    std::smatch trouve;
    if (!std::regex_search(texte, trouve, std::regex(R"re(<Connector[^>]* port="([0-9]{1,5})")re")))
        return 0;
    return portValide(trouve[1].str());
}

std::string typeDeContenu(const fs::path& fichier)
{
    const std::string extension = texte(fichier.extension());
    if (extension == ".php" || extension == ".html" || extension == ".htm")
        return "text/html";
    if (extension == ".css")
        return "text/css";
    if (extension == ".js")
        return "text/javascript";
    if (extension == ".txt")
        return "text/plain";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    return "application/octet-stream";
}

// Comme l'index d'Apache : un dossier demandé mène à sa page index.php ; un fichier du dossier est
// servi tel quel (les pages PHP de la démonstration n'ont rien à exécuter).
void servir(const fs::path& racine, const httplib::Request& requete, httplib::Response& reponse)
{
    const fs::path demande = racine / chemin(requete.path.substr(1));
    if (requete.path.find("..") != std::string::npos) {
        reponse.status = 403;
    } else if (requete.path.ends_with('/') && fs::is_regular_file(demande / "index.php")) {
        reponse.set_redirect(requete.path + "index.php");
    } else if (fs::is_regular_file(demande)) {
        reponse.set_content(contenu(demande), typeDeContenu(demande));
    } else {
        reponse.status = 404;
    }
}

}  // namespace

// Refus de démarrer : dit sur la console et, pour le serveur web, ajouté au journal d'erreurs.
int refuser(const fs::path& journal, const std::string& message)
{
    std::cerr << message << '\n';
    if (!journal.empty()) {
        std::error_code erreur;
        fs::create_directories(journal.parent_path(), erreur);
        std::ofstream(journal, std::ios::binary | std::ios::app) << "[serveur_substitution] " << message << "\r\n";
    }
    return 1;
}

int wmain(int argc, wchar_t* argv[])
{
    const std::wstring role = argc == 3 ? argv[1] : L"";
    if (role != L"web" && role != L"impression") {
        std::cerr << "usage : serveur_substitution web|impression DOSSIER\n";
        return 2;
    }
    const fs::path dossier(argv[2]);
    const bool web = role == L"web";
    const fs::path configuration = web ? dossier / "conf" / "httpd.conf" : dossier / "tomcat" / "conf" / "server.xml";
    const fs::path racine = web ? dossier / "htdocs" : dossier / "tomcat" / "webapps";
    const fs::path journal = web ? dossier / "logs" / "error.log" : fs::path();
    const int port = web ? portApache(configuration) : portTomcat(configuration);
    if (port == 0)
        return refuser(journal, "Aucun port dans " + texte(configuration));
    if (web && !fs::is_regular_file(racine / "index.php"))
        return refuser(journal, "Page d'accueil introuvable : " + texte(racine / "index.php") + " ; le serveur web ne démarre pas.");
    if (!fs::is_directory(racine))
        return refuser(journal, "Dossier introuvable : " + texte(racine));
    httplib::Server serveur;
    serveur.Get(".*", [racine](const httplib::Request& requete, httplib::Response& reponse) { servir(racine, requete, reponse); });
    serveur.set_logger([](const httplib::Request& requete, const httplib::Response& reponse) {
        std::cout << requete.method << ' ' << requete.path << ' ' << reponse.status << std::endl;
    });
    std::cout << "Serveur de substitution (" << (web ? "web" : "impression") << ") : http://127.0.0.1:" << port << "/ sert "
              << texte(racine) << std::endl;
    if (!serveur.listen("127.0.0.1", port))
        return refuser(journal, "Le port " + std::to_string(port) + " est pris ou refusé.");
    return 0;
}
