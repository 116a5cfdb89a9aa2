// Serveur HTTP/1.1 des bancs : sert un dossier sur 127.0.0.1, connexions gardées comme un vrai
// serveur web (python3 -m http.server y perd 40 ms par fichier, l'accusé de réception différé).
// Usage : bench_serveur_fichiers DOSSIER ; écrit « port N » une fois prêt.
#include <httplib.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    httplib::Server serveur;
    serveur.set_keep_alive_max_count(1000000);
    serveur.set_tcp_nodelay(true);
    if (!serveur.set_mount_point("/", argv[1]))
        return 1;
    const int port = serveur.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::printf("port %d\n", port);
    std::fflush(stdout);
    return serveur.listen_after_bind() ? 0 : 1;
}
