// Version de chaque lanceur.exe qui tourne, lue dans son image en mémoire (la fiche de version
// VS_FIXEDFILEINFO que le système a chargée), et le fichier d'où il a été chargé. Sert à montrer
// quelle version tourne vraiment après une mise à jour du tableau de bord par lui-même.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <vector>

int wmain()
{
    const HANDLE instantane = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entree{};
    entree.dwSize = sizeof entree;
    int trouves = 0;
    for (BOOL suite = ::Process32FirstW(instantane, &entree); suite; suite = ::Process32NextW(instantane, &entree)) {
        if (::lstrcmpiW(entree.szExeFile, L"lanceur.exe") != 0)
            continue;
        const HANDLE processus = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entree.th32ProcessID);
        HMODULE module = nullptr;
        DWORD n = 0;
        MODULEINFO info{};
        wchar_t chemin[MAX_PATH] = L"";
        if (!processus || !::K32EnumProcessModules(processus, &module, sizeof module, &n) ||
            !::K32GetModuleInformation(processus, module, &info, sizeof info) ||
            !::K32GetModuleFileNameExW(processus, module, chemin, MAX_PATH))
            continue;
        // L'image par pages (une page illisible est sautée), puis la signature de la fiche fixe.
        std::vector<unsigned char> image(info.SizeOfImage);
        for (DWORD page = 0; page < info.SizeOfImage; page += 4096)
            ::ReadProcessMemory(processus, static_cast<char*>(info.lpBaseOfDll) + page, image.data() + page,
                                std::min<DWORD>(4096, info.SizeOfImage - page), nullptr);
        for (std::size_t i = 0; i + sizeof(VS_FIXEDFILEINFO) <= image.size(); i += 4) {
            VS_FIXEDFILEINFO fiche;
            std::memcpy(&fiche, image.data() + i, sizeof fiche);
            if (fiche.dwSignature != 0xFEEF04BD)
                continue;
            std::printf("processus %lu, %ls : version en mémoire %u.%u.%u.%u\n", entree.th32ProcessID, chemin,
                        unsigned(HIWORD(fiche.dwFileVersionMS)), unsigned(LOWORD(fiche.dwFileVersionMS)), unsigned(HIWORD(fiche.dwFileVersionLS)),
                        unsigned(LOWORD(fiche.dwFileVersionLS)));
            ++trouves;
            break;
        }
        ::CloseHandle(processus);
    }
    ::CloseHandle(instantane);
    return trouves > 0 ? 0 : 1;
}
