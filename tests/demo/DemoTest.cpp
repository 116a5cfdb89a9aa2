/*
 * Gives the demo tests a shell relay and small loopback network helpers. The relay installs itself
 * as the program's shell while it lives, keeps browser addresses for itself and passes other work
 * to the system shell.
 */
#include "DemoTest.h"

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

ShellRelais::ShellRelais(const std::filesystem::path& etat) : m_systeme(plateforme::creerShellSysteme(etat))
{
    plateforme::installerShell(this);
}

// Runs before m_systeme is destroyed, so the platform layer lets go of the relay while it is still
// whole.
ShellRelais::~ShellRelais() { plateforme::installerShell(nullptr); }

std::intptr_t ShellRelais::executer(const std::string& fichier, const std::string& parametres, plateforme::ModeAffichage mode,
                                    std::int64_t* processus)
{
    if (fichier.find("://") != std::string::npos) {
        adresses.append(QString::fromStdString(fichier));
        // Values above 32 mean a successful launch, as with ShellExecute.
        return 42;
    }
    return m_systeme->executer(fichier, parametres, mode, processus);
}

plateforme::FinProcessus ShellRelais::finProcessus(std::int64_t processus) { return m_systeme->finProcessus(processus); }

void ShellRelais::retenirConsoleServeur(std::int64_t processus)
{
    groupes.append(processus);
    m_systeme->retenirConsoleServeur(processus);
}

bool ShellRelais::consoleServeurOuverte() { return m_systeme->consoleServeurOuverte(); }

bool ShellRelais::fermerConsoleServeur() { return m_systeme->fermerConsoleServeur(); }

std::optional<plateforme::OccupantPort> ShellRelais::occupantPort(std::uint16_t port) { return m_systeme->occupantPort(port); }

quint16 portLibre()
{
    QTcpServer serveur;
    // Port 0 lets the system choose; the port is released when `serveur` goes out of scope.
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

QByteArray obtenir(quint16 port, const QByteArray& chemin)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("GET " + chemin + " HTTP/1.0\r\nHost: localhost\r\n\r\n");
    QByteArray reponse;
    // Ends when the server closes the connection, or after 3 s of silence.
    while (socket.waitForReadyRead(3000))
        reponse += socket.readAll();
    return reponse;
}
