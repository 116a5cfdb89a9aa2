// Banc d'essai du moteur zip face à Info-ZIP (zip -r -5 -q, unzip -q -o) sur les mêmes données :
// 10 000 petits fichiers, puis un fichier de 500 Mo. La sauvegarde (archive relue et contrôlée avant
// de remplacer l'ancienne) est comparée à zip -T, qui teste aussi l'archive écrite ; la restauration
// en bloc (dossier d'attente, journal, mise en place par renommage) à unzip -o. Temps réel et mémoire maximale (ru_maxrss)
// de chaque exécution, mesurés dans un processus fils. Linux seulement (fork, wait4).
#include "noyau/archives/RestaurationEnBloc.h"
#include "noyau/archives/UnzipFile.h"
#include "noyau/archives/ZipFile.h"
#include "plateforme/Plateforme.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Mesure {
    double secondes;
    long memoireKo;
};

// Lance un programme dans un processus fils ; temps réel et pic de mémoire du fils.
Mesure lancer(const std::vector<std::string>& arguments, const fs::path& dossier)
{
    const auto debut = std::chrono::steady_clock::now();
    const pid_t fils = fork();
    if (fils == 0) {
        if (chdir(dossier.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int etat = 0;
    rusage usage {};
    wait4(fils, &etat, 0, &usage);
    const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
    if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0) {
        std::fprintf(stderr, "échec de %s (état %d)\n", arguments[0].c_str(), etat);
        std::exit(1);
    }
    return {duree.count(), usage.ru_maxrss};
}

// Texte pseudo-aléatoire fait de mots : se compresse comme des documents ordinaires.
class Texte {
public:
    explicit Texte(unsigned graine) : m_etat(graine) {}
    std::string suite(std::size_t taille)
    {
        static const char* const mots[] = {"étude", "patient", "mesure", "valeur", "résultat", "dossier", "analyse",
                                           "2024", "le", "la", "de", "des", "et", "dans", "pour", "avec", "sans",
                                           "série", "protocole", "observation", "\n", "0.125", "total", "moyenne"};
        std::string resultat;
        resultat.reserve(taille + 16);
        while (resultat.size() < taille) {
            resultat += mots[suivant() % (sizeof(mots) / sizeof(*mots))];
            resultat += suivant() % 7 == 0 ? '\n' : ' ';
        }
        resultat.resize(taille);
        return resultat;
    }
    unsigned suivant()
    {
        m_etat = m_etat * 1664525u + 1013904223u;
        return m_etat >> 8;
    }

private:
    unsigned m_etat;
};

void preparerPetitsFichiers(const fs::path& dossier)
{
    Texte texte(1);
    for (int i = 0; i < 10000; ++i) {
        const fs::path sous = dossier / ("dossier" + std::to_string(i / 100));
        fs::create_directories(sous);
        std::ofstream(sous / ("fichier" + std::to_string(i) + ".txt"), std::ios::binary)
            << texte.suite(200 + texte.suivant() % 8000);
    }
}

void preparerGrosFichier(const fs::path& dossier)
{
    fs::create_directories(dossier);
    Texte texte(2);
    std::ofstream sortie(dossier / "gros.dat", std::ios::binary);
    for (int i = 0; i < 500; ++i)
        sortie << texte.suite(1024 * 1024);
}

struct Paire {
    Mesure moteur {1e9, 0};
    Mesure infoZip {1e9, 0};
};

void retenir(Mesure& meilleure, const Mesure& m)
{
    meilleure.secondes = std::min(meilleure.secondes, m.secondes);
    meilleure.memoireKo = std::max(meilleure.memoireKo, m.memoireKo);
}

// Trois exécutions de chaque, en alternance (la machine est partagée : la charge varie) ;
// meilleur temps et pic de mémoire maximal. `avant` prépare chaque exécution.
template <typename Avant>
Paire mesurer(const std::vector<std::string>& moteur, const std::vector<std::string>& infoZip,
              const fs::path& dossierInfoZip, const fs::path& travail, Avant avant)
{
    Paire paire;
    for (int i = 0; i < 3; ++i) {
        avant();
        retenir(paire.moteur, lancer(moteur, travail));
        retenir(paire.infoZip, lancer(infoZip, dossierInfoZip));
    }
    return paire;
}

void afficher(const char* operation, const Paire& paire)
{
    std::printf("%-38s %8.2f s %8.2f s %7.2f× %8.1f Mo %8.1f Mo\n", operation, paire.moteur.secondes,
                paire.infoZip.secondes, paire.moteur.secondes / paire.infoZip.secondes,
                paire.moteur.memoireKo / 1024.0, paire.infoZip.memoireKo / 1024.0);
}

void comparer(const std::string& soi, const fs::path& travail, const char* nom)
{
    const fs::path donnees = travail / nom / "donnees";
    const fs::path archiveMoteur = travail / nom / "moteur.zip";
    const fs::path archiveInfoZip = travail / nom / "infozip.zip";
    const fs::path renduMoteur = travail / nom / "rendu-moteur";
    const fs::path renduInfoZip = travail / nom / "rendu-infozip";

    const Paire compression = mesurer({soi, "--compresser", archiveMoteur, donnees},
                                      {"zip", "-r", "-5", "-q", archiveInfoZip, "."}, donnees, travail, [&] {
                                          fs::remove(archiveMoteur);
                                          fs::remove(archiveInfoZip);
                                      });
    // Sur l'archive précédente, comme une sauvegarde de plus.
    const Paire sauvegarde = mesurer({soi, "--sauvegarder", archiveMoteur, donnees},
                                     {"zip", "-r", "-5", "-q", "-T", archiveInfoZip, "."}, donnees, travail, [&] {
                                         fs::remove(archiveInfoZip);
                                     });
    // Les deux extraient la même archive (celle d'Info-ZIP), d'abord dans un dossier vide...
    const std::vector<std::string> extraction{soi, "--extraire", archiveInfoZip, renduMoteur};
    const std::vector<std::string> unzip{"unzip", "-q", "-o", archiveInfoZip, "-d", renduInfoZip};
    const Paire vide = mesurer(extraction, unzip, travail, travail, [&] {
        fs::remove_all(renduMoteur);
        fs::remove_all(renduInfoZip);
    });
    // ... puis par-dessus les fichiers déjà là, comme une restauration.
    const Paire dessus = mesurer(extraction, unzip, travail, travail, [] {});
    const Paire restauration = mesurer({soi, "--restaurer", archiveInfoZip, renduMoteur}, unzip, travail, travail, [] {});

    std::printf("\n%s (archives : moteur %.1f Mo, Info-ZIP %.1f Mo)\n", nom,
                fs::file_size(archiveMoteur) / 1048576.0, fs::file_size(archiveInfoZip) / 1048576.0);
    std::printf("%-38s %10s %10s %8s %11s %11s\n", "opération", "moteur", "Info-ZIP", "rapport", "mém. moteur",
                "mém. Info-ZIP");
    afficher("compression (archive neuve)", compression);
    afficher("sauvegarde relue (zip -T)", sauvegarde);
    afficher("extraction dans un dossier vide", vide);
    afficher("extraction sur les fichiers en place", dessus);
    afficher("restauration en bloc (unzip -o)", restauration);
}

int commande(const char* action, const char* archive, const char* dossier)
{
    const bool sauvegarder = std::strcmp(action, "--sauvegarder") == 0;
    if (sauvegarder || std::strcmp(action, "--compresser") == 0) {
        noyau::TZipFile zip;
        zip.lpszZipFile.SetText(QString::fromUtf8(archive));
        zip.lpszItemList.SetText(QStringLiteral("\"%1/*.*\"").arg(QString::fromUtf8(dossier)));
        // Sans archive existante, la compression seule ; la sauvegarde relit et contrôle l'archive.
        zip.Options = noyau::TZipFile::RecurseFlag;
        if (sauvegarder)
            zip.Options |= noyau::TZipFile::NouvelleArchiveFlag;
        zip.wZipSubOptions = noyau::TZipFile::ZSO_RELATIVEPATH;
        zip.CompFactor = 5;
        return zip.Execute(noyau::TZipFile::Ajouter) ? 0 : 1;
    }
    noyau::TUnzipFile unzip;
    unzip.lpszZipFile.SetText(QString::fromUtf8(archive));
    unzip.lpszFileSpec.SetText(QStringLiteral("*.*"));
    unzip.lpszDestination.SetText(QString::fromUtf8(dossier));
    unzip.Options = noyau::TUnzipFile::OverWriteFlag | noyau::TUnzipFile::RecurseFlag;
    const bool restaurer = std::strcmp(action, "--restaurer") == 0;
    if (restaurer)
        unzip.Options |= noyau::TUnzipFile::ToutOuRienFlag;
    const bool reussie = unzip.Execute(noyau::TUnzipFile::Extraire);
    // Comme le tableau de bord une fois l'issue dite : le journal gardé jusque-là disparaît.
    if (restaurer)
        noyau::RestaurationEnBloc(plateforme::resoudre(dossier)).oublier();
    return reussie ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4)
        return commande(argv[1], argv[2], argv[3]);
    const std::string soi = fs::canonical("/proc/self/exe");
    const fs::path travail = argc == 2 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench_zip";
    fs::remove_all(travail);
    std::printf("Préparation des données dans %s...\n", travail.c_str());
    preparerPetitsFichiers(travail / "10000 petits fichiers" / "donnees");
    preparerGrosFichier(travail / "un fichier de 500 Mo" / "donnees");
    comparer(soi, travail, "10000 petits fichiers");
    comparer(soi, travail, "un fichier de 500 Mo");
    fs::remove_all(travail);
    return 0;
}
