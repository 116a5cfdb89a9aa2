// Couche système Windows, sans Qt : l'API Win32 et la bibliothèque standard seules, pour tourner
// sous Wine sans le préfixe des bibliothèques Windows (outils/verifier-windows.sh). Renommage,
// suppression et ouverture réessayés tant qu'un autre processus tient le fichier, remplacement d'un
// exécutable qui tourne, chemins de plus de 260 caractères, résultats du shell.
//   test_plateforme_win32             lance les tests ; code de sortie : nombre d'échecs
//   test_plateforme_win32 --tenir F E ouvre F sans partage, signale E.pret, attend E.lacher
//   test_plateforme_win32 --attendre  tourne jusqu'à ce qu'on le termine
#include "plateforme/Plateforme.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace plateforme;

namespace {

int echecs = 0;
const char* testEnCours = "";

#define VERIFIER(condition)                                                                   \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::printf("ÉCHEC : %s, ligne %d : %s\n", testEnCours, __LINE__, #condition); \
            ++echecs;                                                                         \
        }                                                                                     \
    } while (false)

std::string u8(const fs::path& chemin)
{
    const std::u8string texte = chemin.u8string();
    return std::string(texte.begin(), texte.end());
}

void ecrire(const fs::path& chemin, const std::string& contenu)
{
    std::ofstream(chemin, std::ios::binary) << contenu;
}

std::string lire(const fs::path& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(fichier), {});
}

fs::path executable()
{
    wchar_t tampon[32768];
    const DWORD n = ::GetModuleFileNameW(nullptr, tampon, 32768);
    return fs::path(std::wstring(tampon, n));
}

// Un processus lancé par le test, terminé à la fin s'il tourne encore.
struct Processus {
    PROCESS_INFORMATION info{};
    bool lance = false;

    bool lancer(const fs::path& programme, const std::wstring& arguments)
    {
        std::wstring ligne = L"\"" + programme.wstring() + L"\" " + arguments;
        STARTUPINFOW demarrage{};
        demarrage.cb = sizeof demarrage;
        lance = ::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &demarrage, &info) != 0;
        return lance;
    }
    void attendreFin() const
    {
        if (lance)
            ::WaitForSingleObject(info.hProcess, 10000);
    }
    ~Processus()
    {
        if (!lance)
            return;
        if (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(info.hProcess, 1);
        ::WaitForSingleObject(info.hProcess, 10000);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
};

// Un autre processus qui tient un fichier ouvert sans aucun partage, jusqu'à ce qu'on le lâche.
class Teneur {
public:
    explicit Teneur(const fs::path& fichier)
    {
        const std::wstring nom = L"ondrel-tenir-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(++s_numero);
        m_pret = ::CreateEventW(nullptr, TRUE, FALSE, (nom + L".pret").c_str());
        m_lacher = ::CreateEventW(nullptr, TRUE, FALSE, (nom + L".lacher").c_str());
        m_tient = m_processus.lancer(executable(), L"--tenir \"" + fichier.wstring() + L"\" " + nom) &&
                  ::WaitForSingleObject(m_pret, 10000) == WAIT_OBJECT_0;
    }
    ~Teneur()
    {
        lacher();
        ::CloseHandle(m_pret);
        ::CloseHandle(m_lacher);
    }
    bool tient() const { return m_tient; }
    // Le fichier est libre au retour : le processus s'est terminé.
    void lacher()
    {
        ::SetEvent(m_lacher);
        m_processus.attendreFin();
    }

private:
    static inline int s_numero = 0;
    Processus m_processus;
    HANDLE m_pret = nullptr;
    HANDLE m_lacher = nullptr;
    bool m_tient = false;
};

int tenir(const wchar_t* fichier, const std::wstring& nom)
{
    const HANDLE h = ::CreateFileW(fichier, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 2;
    const HANDLE pret = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (nom + L".pret").c_str());
    const HANDLE lacher = ::OpenEventW(SYNCHRONIZE, FALSE, (nom + L".lacher").c_str());
    if (!pret || !lacher)
        return 3;
    ::SetEvent(pret);
    ::WaitForSingleObject(lacher, 60000);
    ::CloseHandle(h);
    return 0;
}

// Attente des essais sans temps réel : notée, et le teneur lâche le fichier après l'essai `liberation`.
struct AttenteNotee {
    std::vector<int> essais;
    std::chrono::milliseconds total{0};

    void installer(Teneur& teneur, int liberation)
    {
        installerAttenteEssais([this, &teneur, liberation](int essai, std::chrono::milliseconds duree) {
            essais.push_back(essai);
            total += duree;
            if (essai == liberation)
                teneur.lacher();
        });
    }
    ~AttenteNotee() { installerAttenteEssais(nullptr); }
};

// Efface un dossier et son contenu par la forme « \\?\ » : le parcours des dossiers de
// std::filesystem de mingw-w64 ne passe pas MAX_PATH.
void effacerArbre(const std::wstring& dossier)
{
    WIN32_FIND_DATAW donnees{};
    const HANDLE recherche = ::FindFirstFileW((dossier + L"\\*").c_str(), &donnees);
    if (recherche != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring nom = donnees.cFileName;
            if (nom == L"." || nom == L"..")
                continue;
            const std::wstring chemin = dossier + L"\\" + nom;
            ::SetFileAttributesW(chemin.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (donnees.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                effacerArbre(chemin);
            else
                ::DeleteFileW(chemin.c_str());
        } while (::FindNextFileW(recherche, &donnees));
        ::FindClose(recherche);
    }
    ::RemoveDirectoryW(dossier.c_str());
}

// Dossier temporaire propre à ce passage (un numéro de processus revient d'un préfixe Wine neuf à l'autre).
struct Dossier {
    fs::path chemin;
    Dossier()
    {
        chemin = fs::temp_directory_path() /
                 ("ondrel-win32-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64()));
        fs::create_directories(chemin);
    }
    ~Dossier() { effacerArbre(L"\\\\?\\" + chemin.wstring()); }
};

// Chaque opération : d'abord tenue puis lâchée après le 3e essai (réussie), puis jamais lâchée
// (refusée après les dix essais, attentes d'environ 2 s au total, sans attendre pour de vrai ici).
void operationsTenuesParUnAutreProcessus(const fs::path& dossier)
{
    struct Cas {
        const char* nom;
        std::function<bool(const fs::path& tenu)> operation;
    };
    const fs::path autre = dossier / "autre.txt";
    const std::vector<Cas> cas{
        {"supprimer", [](const fs::path& f) { return supprimer(f) == Issue::Reussie; }},
        {"renommer", [&](const fs::path& f) { return renommer(f, dossier / "renomme.txt", false) == Issue::Reussie; }},
        {"remplacer la cible", [&](const fs::path& f) {
             ecrire(autre, "nouveau");
             return renommer(autre, f, true) == Issue::Reussie && lire(f) == "nouveau";
         }},
        // Le renommage à deux arguments, celui de la mise en place d'une restauration : l'ancien mis de
        // côté, puis le nouveau à sa place.
        {"mettre de côté", [&](const fs::path& f) {
             return renommer(f, dossier / "renomme.txt") && lire(dossier / "renomme.txt") == "ancien";
         }},
        {"mettre à la place", [&](const fs::path& f) {
             ecrire(autre, "nouveau");
             return renommer(autre, f) && lire(f) == "nouveau";
         }},
        {"remplacerFichier", [&](const fs::path& f) {
             ecrire(autre, "nouveau");
             return remplacerFichier(autre, f) && lire(f) == "nouveau";
         }},
        {"ouvrir en écriture", [](const fs::path& f) {
             FichierSequentiel fichier;
             return fichier.ouvrir(f, false) && fichier.ecrire("x") && fichier.fermer();
         }},
        {"ajouterDurablement", [](const fs::path& f) { return ajouterDurablement(f, "ligne\n"); }},
    };
    for (const Cas& c : cas) {
        for (const int liberation : {3, 0}) {
            testEnCours = c.nom;
            const fs::path tenu = dossier / "tenu.txt";
            std::error_code erreur;
            fs::remove(dossier / "renomme.txt", erreur);
            ecrire(tenu, "ancien");
            Teneur teneur(tenu);
            VERIFIER(teneur.tient());
            AttenteNotee attente;
            attente.installer(teneur, liberation);
            const bool reussie = c.operation(tenu);
            std::printf("  %s, %s : %s après %zu attente(s), %lld ms\n", c.nom,
                        liberation ? "lâché après le 3e essai" : "jamais lâché", reussie ? "réussie" : "refusée",
                        attente.essais.size(), static_cast<long long>(attente.total.count()));
            if (liberation) {
                VERIFIER(reussie);
                VERIFIER(attente.essais == (std::vector<int>{1, 2, 3}));
            } else {
                VERIFIER(!reussie);
                VERIFIER(attente.essais.size() == std::size_t(NombreEssais - 1));
                VERIFIER(attente.total >= std::chrono::milliseconds(1500));
                VERIFIER(lire(tenu).empty() || lire(tenu) == "ancien");  // illisible tant qu'il est tenu
            }
            teneur.lacher();
            VERIFIER(liberation || lire(tenu) == "ancien");
            fs::remove(tenu, erreur);
        }
    }
    // Un fichier absent n'est pas réessayé.
    testEnCours = "absent";
    std::vector<int> essais;
    installerAttenteEssais([&](int essai, std::chrono::milliseconds) { essais.push_back(essai); });
    VERIFIER(supprimer(dossier / "absent.txt") == Issue::Echec);
    VERIFIER(renommer(dossier / "absent.txt", dossier / "x.txt", false) == Issue::Echec);
    installerAttenteEssais(nullptr);
    VERIFIER(essais.empty());
}

// Un exécutable qui tourne : ni supprimé ni écrasé (accès refusé, violation de partage), mais
// renommé ; un nouveau fichier prend alors son nom. C'est ainsi que le programme se remplace.
void executableEnCours(const fs::path& dossier)
{
    testEnCours = "exécutable en cours";
    const fs::path programme = dossier / "lanceur.exe";
    VERIFIER(::CopyFileW(executable().c_str(), programme.c_str(), FALSE));
    Processus enCours;
    VERIFIER(enCours.lancer(programme, L"--attendre"));
    ::WaitForInputIdle(enCours.info.hProcess, 2000);
    ::Sleep(200);  // le chargeur a ouvert l'image

    installerAttenteEssais([](int, std::chrono::milliseconds) {});
    VERIFIER(supprimer(programme) == Issue::TenuAilleurs);
    const fs::path nouveau = dossier / "nouveau.exe";
    ecrire(nouveau, "nouvelle version");
    VERIFIER(renommer(nouveau, programme, true) == Issue::TenuAilleurs);
    installerAttenteEssais(nullptr);

    const fs::path ancien = dossier / "lanceur.exe.ancien";
    VERIFIER(renommer(programme, ancien, true) == Issue::Reussie);
    VERIFIER(renommer(nouveau, programme, false) == Issue::Reussie);
    VERIFIER(lire(programme) == "nouvelle version");
    VERIFIER(fs::exists(ancien));
    VERIFIER(estImageEnCours(ancien) == false);  // l'image d'un autre processus
}

// Chemins de plus de 260 caractères : toutes les opérations de la couche, sans préfixe de l'appelant.
void cheminsLongs(const fs::path& dossier)
{
    testEnCours = "chemins longs";
    fs::path profond = dossier;
    for (int i = 0; i < 8; ++i)
        profond /= std::string(40, static_cast<char>('a' + i));
    VERIFIER(profond.wstring().size() > 300);
    std::error_code erreur;
    fs::create_directories(L"\\\\?\\" + profond.wstring(), erreur);
    VERIFIER(!erreur);
    const fs::path fichier = profond / "fichier-au-bout-d-un-long-chemin.txt";
    VERIFIER(ajouterDurablement(fichier, "un"));
    VERIFIER(attributs(u8(fichier)) != AttributsInvalides);
    VERIFIER(attributs(u8(profond)) & AttributDossier);
    VERIFIER(attributsReels(fichier) != AttributsInvalides);
    VERIFIER(lister(u8(profond), "*.txt").size() == 1);
    VERIFIER(changerAttributs(u8(fichier), AttributLectureSeule));
    VERIFIER(attributs(u8(fichier)) & AttributLectureSeule);
    VERIFIER(changerAttributs(u8(fichier), 0));
    FichierSequentiel sequentiel;
    const fs::path recu = profond / "recu.tmp";
    VERIFIER(sequentiel.ouvrir(recu, false) && sequentiel.ecrire("deux") && sequentiel.fermer());
    VERIFIER(remplacerFichier(recu, fichier));
    const fs::path renomme = profond / "renomme-au-bout-d-un-long-chemin.txt";
    VERIFIER(renommer(fichier, renomme, false) == Issue::Reussie);
    VERIFIER(attributs(u8(renomme)) != AttributsInvalides);
    // Ce que lisent le moteur zip et la restauration : le dossier profond et ses éléments, et non ceux
    // d'un dossier voisin au chemin coupé.
    fs::create_directory(L"\\\\?\\" + (profond / "sous-dossier").wstring(), erreur);
    VERIFIER(!erreur);
    VERIFIER(changerDate(renomme, 1700000000));
    std::vector<ElementDossier> elements;
    VERIFIER(lireDossier(profond, elements));
    VERIFIER(elements.size() == 2);
    for (const ElementDossier& e : elements) {
        if (e.nom == "sous-dossier")
            VERIFIER(e.type == ElementDossier::Type::Dossier && !e.lien && e.taille == 0);
        else
            VERIFIER(e.nom == u8(renomme.filename()) && e.type == ElementDossier::Type::Fichier && !e.lien &&
                     e.taille == 4 && e.date == 1700000000);
    }
    std::vector<ElementDossier> aucun;
    VERIFIER(!lireDossier(profond / "absent", aucun) && aucun.empty());
    VERIFIER(attributsZip(profond).attributs & AttributDossier);
    VERIFIER(attributsZip(renomme).systeme == 0 && !(attributsZip(renomme).attributs & AttributDossier));
    VERIFIER(ecrireSurLeDisque(renomme));
    VERIFIER(memeFichier(renomme, profond / "sous-dossier" / ".." / renomme.filename()));
    VERIFIER(!memeFichier(renomme, profond / "sous-dossier"));
    VERIFIER(cheminBibliotheque(renomme).starts_with("\\\\?\\"));
    VERIFIER(cheminBibliotheque(dossier) == u8(dossier.wstring()));
    const fs::path deplace = profond / "sous-dossier" / "deplace.txt";
    VERIFIER(renommer(renomme, deplace));
    VERIFIER(supprimer(deplace) == Issue::Reussie);
    VERIFIER(attributs(u8(deplace)) == AttributsInvalides);
}

void resultatsDuShell(const fs::path& dossier)
{
    testEnCours = "shell";
    const std::unique_ptr<Shell> systeme = creerShellSysteme(dossier / "consoles.etat");
    VERIFIER(systeme->executer(u8(dossier / "absent.exe"), "", ModeAffichage::Cache) <= 32);
    VERIFIER(systeme->executer(u8(dossier / "sans-droit"), "", ModeAffichage::Cache) <= 32);
    ecrire(dossier / "fini.bat", "@exit 0\r\n");
    std::int64_t processus = 0;
    VERIFIER(systeme->executer(u8(dossier / "fini.bat"), "", ModeAffichage::Cache, &processus) > 32);
}

// Attend jusqu'à 20 s la fin d'un script lancé (son dossier courant ne peut être effacé avant),
// puis dit s'il a écrit son fichier.
bool attendreFichier(Shell& systeme, std::int64_t processus, const fs::path& fichier)
{
    for (int i = 0; i < 200 && systeme.finProcessus(processus).etat == EtatProcessus::EnCours; ++i)
        ::Sleep(100);
    return fs::exists(L"\\\\?\\" + fichier.wstring());
}

// Script lancé par le shell depuis son dossier : il y écrit « ok ».
constexpr const char* ScriptQuiEcrit = "@echo off\r\ncd /d \"%~dp0\"\r\necho ok> sortie.txt\r\n";

// Dossier nommé hors de la page de code du système (tchèque, grec) : lancement, lecture, suppression.
void nomsHorsPageDeCode(const fs::path& dossier)
{
    testEnCours = "noms hors de la page de code";
    const fs::path nomme = dossier / L"Dvo\u0159\u00e1k \u0395\u03bb\u03ad\u03bd\u03b7" / L"Cl\u00e9 USB";
    fs::create_directories(nomme);
    ecrire(nomme / "demarrer.bat", ScriptQuiEcrit);
    const std::unique_ptr<Shell> systeme = creerShellSysteme(dossier / "consoles.etat");
    std::int64_t processus = 0;
    VERIFIER(systeme->executer(u8(nomme / "demarrer.bat"), "", ModeAffichage::Cache, &processus) > 32);
    VERIFIER(attendreFichier(*systeme, processus, nomme / "sortie.txt"));
    VERIFIER(lister(u8(nomme), "*.bat").size() == 1 && lister(u8(nomme), "*.bat")[0].nom == "demarrer.bat");
    VERIFIER(cheminExecutable() == executable());
    VERIFIER(!dossierWindows().empty() && dossierWindows().back() != '\\');
    VERIFIER(changerAttributs(u8(nomme / "demarrer.bat"), AttributLectureSeule));
    VERIFIER(effacerDossier(u8(nomme.parent_path())));
    VERIFIER(!fs::exists(nomme.parent_path()));
}

// Un dossier dont l'arbre dépasse MAX_PATH s'efface tout entier, lecture seule comprise, et rien
// d'autre : l'opération de fichiers du shell de Wine 8 effaçait à sa place le dossier courant.
void dossierLongEfface(const fs::path& dossier)
{
    testEnCours = "dossier long effacé";
    const fs::path haut = dossier / L"\u0395\u03bb\u03ad\u03bd\u03b7";
    fs::path profond = haut;
    for (int i = 0; i < 6; ++i)
        profond /= std::string(45, static_cast<char>('a' + i));
    VERIFIER(profond.wstring().size() > MAX_PATH);
    fs::create_directories(L"\\\\?\\" + profond.wstring());
    ecrire(L"\\\\?\\" + (profond / "demarrer.bat").wstring(), ScriptQuiEcrit);
    VERIFIER(changerAttributs(u8(profond / "demarrer.bat"), AttributLectureSeule));
    const fs::path courant = dossier / "courant";
    fs::create_directories(courant / "sous");
    ecrire(courant / "sous" / "garde.txt", "garde");
    const fs::path avant = fs::current_path();
    fs::current_path(courant);
    VERIFIER(effacerDossier(u8(haut)));
    fs::current_path(avant);
    VERIFIER(attributs(u8(haut)) == AttributsInvalides);
    VERIFIER(lire(courant / "sous" / "garde.txt") == "garde");
}

void imageEnCours()
{
    testEnCours = "image en cours";
    VERIFIER(estImageEnCours(executable()));
    wchar_t noyau[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(::GetModuleHandleW(L"kernel32.dll"), noyau, MAX_PATH);
    VERIFIER(estImageEnCours(fs::path(std::wstring(noyau, n))));
    VERIFIER(!estImageEnCours(executable().parent_path() / "absent.dll"));
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wstring(argv[1]) == L"--tenir")
        return tenir(argv[2], argv[3]);
    if (argc == 2 && std::wstring(argv[1]) == L"--attendre") {
        ::Sleep(60000);
        return 0;
    }
    const Dossier dossier;
    nomsHorsPageDeCode(dossier.chemin);
    dossierLongEfface(dossier.chemin);
    operationsTenuesParUnAutreProcessus(dossier.chemin);
    executableEnCours(dossier.chemin);
    cheminsLongs(dossier.chemin);
    resultatsDuShell(dossier.chemin);
    imageEnCours();
    std::printf("plateforme Windows sans Qt : %d échec(s)\n", echecs);
    return echecs;
}
