/* Pannes sous le programme, chargées par LD_PRELOAD : ONDREL_PANNES="appel:motif:errno:rang;..."
 * fait échouer avec errno (EIO, ENOSPC, EACCES, ENAMETOOLONG) l'appel dont un chemin contient
 * motif, à partir de la rang-ième fois (1 : toujours). Appels : ecrire (open pour écrire), mkdir,
 * rename, unlink, rmdir, utimensat. Linux seulement. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <atomic>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Rules beyond the eighth are ignored: lire() stops when the table is full.
#define MAX_PANNES 8

// The table of rules has static storage and starts as zeros, so vus counts from 0. It is atomic
// because several threads may make matching calls.
struct panne {
    char appel[16];
    char motif[512];
    int erreur;
    long rang;
    std::atomic<long> vus;
};

namespace {

struct panne pannes[MAX_PANNES];
// -1 means the variable has not been read yet, 0 that it gave no rule. It is read at the first
// call checked, so later changes to it have no effect.
int nombre = -1;

int erreurDe(const char* nom)
{
    if (strcmp(nom, "ENOSPC") == 0)
        return ENOSPC;
    if (strcmp(nom, "EACCES") == 0)
        return EACCES;
    if (strcmp(nom, "ENAMETOOLONG") == 0)
        return ENAMETOOLONG;
    return EIO;
}

// Splits the variable at each semicolon, then each rule at its colons, so a pattern can contain
// neither. For example, rename:app/:EACCES:2 lets the first matching rename through and refuses
// the next ones. A rule with fewer than four fields takes no place in the table.
void lire(void)
{
    nombre = 0;
    const char* texte = getenv("ONDREL_PANNES");
    while (texte && *texte && nombre < MAX_PANNES) {
        const char* fin = strchr(texte, ';');
        size_t longueur = fin ? static_cast<size_t>(fin - texte) : strlen(texte);
        char regle[700] = {};
        // At most 699 bytes are copied into the zeroed buffer, so the text stays terminated; a
        // longer rule is cut.
        memcpy(regle, texte, longueur < sizeof regle - 1 ? longueur : sizeof regle - 1);
        char* champs[4] = {};
        char* reste = regle;
        for (int i = 0; i < 4 && reste; ++i) {
            champs[i] = reste;
            reste = strchr(reste, ':');
            if (reste)
                *reste++ = '\0';
        }
        if (champs[3]) {
            panne* p = &pannes[nombre++];
            // strncpy may fill all but the last byte, which is still zero from static storage.
            strncpy(p->appel, champs[0], sizeof p->appel - 1);
            strncpy(p->motif, champs[1], sizeof p->motif - 1);
            p->erreur = erreurDe(champs[2]);
            p->rang = atol(champs[3]);
        }
        texte = fin ? fin + 1 : nullptr;
    }
}

/* Vrai (errno posé) si cet appel sur ces chemins doit échouer. */
int enPanne(const char* appel, const char* a, const char* b)
{
    if (nombre < 0)
        lire();
    for (int i = 0; i < nombre; ++i) {
        panne* p = &pannes[i];
        // The call name must match exactly, the pattern anywhere in either path. A null path
        // matches nothing.
        if (strcmp(p->appel, appel) != 0 || !((a && strstr(a, p->motif)) || (b && strstr(b, p->motif))))
            continue;
        // With rang at 3, the first two matching calls bring the count to 1 and 2 and pass; the
        // third and later ones fail. The first rule that fails the call ends the search, so the
        // rules after it do not count that call.
        if (p->vus.fetch_add(1) + 1 >= p->rang) {
            errno = p->erreur;
            return 1;
        }
    }
    return 0;
}

// Finds the next definition after this library, normally the one in libc; calling the function by
// its name would come back here without end.
#define SUIVANT(type, nom, ...) (reinterpret_cast<type (*)(__VA_ARGS__)>(dlsym(RTLD_NEXT, nom)))

int ouvrir(const char* nom, int dossier, const char* chemin, int drapeaux, mode_t mode)
{
    if ((drapeaux & (O_WRONLY | O_RDWR)) && enPanne("ecrire", chemin, nullptr))
        return -1;
    // -1 marks open and open64, which take no folder. AT_FDCWD has another value, so openat calls
    // that use it go to the line below.
    if (dossier == -1)
        return SUIVANT(int, nom, const char*, int, mode_t)(chemin, drapeaux, mode);
    return SUIVANT(int, nom, int, const char*, int, mode_t)(dossier, chemin, drapeaux, mode);
}

// A macro and not a function, because va_start must be used in the variadic function itself; it
// also declares mode there.
#define MODE_VARIABLE(drapeaux)                                                                              \
    mode_t mode = 0;                                                                                         \
    if ((drapeaux) & (O_CREAT | O_TMPFILE)) {                                                                \
        va_list liste;                                                                                       \
        va_start(liste, drapeaux);                                                                           \
        mode = static_cast<mode_t>(va_arg(liste, int));                                                                        \
        va_end(liste);                                                                                       \
    }

}  // namespace

extern "C" {

// C linkage keeps the plain symbol name, which lets the preloaded library take the program's
// calls.
int open(const char* chemin, int drapeaux, ...)
{
    MODE_VARIABLE(drapeaux)
    return ouvrir("open", -1, chemin, drapeaux, mode);
}

int open64(const char* chemin, int drapeaux, ...)
{
    MODE_VARIABLE(drapeaux)
    return ouvrir("open64", -1, chemin, drapeaux, mode);
}

int openat(int dossier, const char* chemin, int drapeaux, ...)
{
    MODE_VARIABLE(drapeaux)
    return ouvrir("openat", dossier, chemin, drapeaux, mode);
}

int openat64(int dossier, const char* chemin, int drapeaux, ...)
{
    MODE_VARIABLE(drapeaux)
    return ouvrir("openat64", dossier, chemin, drapeaux, mode);
}

int mkdir(const char* chemin, mode_t mode)
{
    return enPanne("mkdir", chemin, nullptr) ? -1 : SUIVANT(int, "mkdir", const char*, mode_t)(chemin, mode);
}

int rename(const char* ancien, const char* nouveau)
{
    return enPanne("rename", ancien, nouveau) ? -1 : SUIVANT(int, "rename", const char*, const char*)(ancien, nouveau);
}

int unlink(const char* chemin)
{
    return enPanne("unlink", chemin, nullptr) ? -1 : SUIVANT(int, "unlink", const char*)(chemin);
}

int rmdir(const char* chemin)
{
    return enPanne("rmdir", chemin, nullptr) ? -1 : SUIVANT(int, "rmdir", const char*)(chemin);
}

int utimensat(int dossier, const char* chemin, const struct timespec dates[2], int drapeaux)
{
    return enPanne("utimensat", chemin, nullptr)
               ? -1
               : SUIVANT(int, "utimensat", int, const char*, const struct timespec*, int)(dossier, chemin, dates, drapeaux);
}

}  // extern "C"
