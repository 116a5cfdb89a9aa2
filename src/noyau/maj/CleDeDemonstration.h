// La clé de démonstration : sa clé secrète est publiée avec les exemples, elle n'est donc crue que pour
// un serveur de mise à jour sur la boucle locale de la machine.
#pragma once

#include <QString>
#include <QStringList>

namespace noyau {

// Clé publique de la démonstration (ligne base64 de examples/cle-demo/cle-demo.pub).
QString cleDeDemonstration();

// Vrai si l'hôte de l'adresse http(s) est localhost, 127.x.x.x ou ::1.
bool estServeurLocal(const QString& adresse);

// Vrai pour une adresse IP de la boucle locale (127.x.x.x, ::1), telle que libcurl la donne.
bool estAdresseDeBoucle(const QString& ip);

// Clés à croire pour un fichier venu de `adresse` : sans la clé de démonstration si le serveur n'est
// pas local. `refus` reçoit la raison du refus quand il n'en reste aucune alors qu'il y en avait.
QStringList clesPourLeServeur(const QString& adresse, const QStringList& cles, QString* refus);

// Même règle pour ce qui a été reçu : sur l'adresse où mènent les redirections, puis sur l'adresse IP
// du serveur qui a répondu (un nom local peut mener ailleurs). Un serveur local qui redirige vers un
// autre hôte ne fait pas croire la clé de démonstration.
QStringList clesPourLaProvenance(const QString& adresseFinale, const QString& ip, const QStringList& cles, QString* refus);

// Les clés sans celle de démonstration, pour un serveur `hote` hors de la boucle locale ; `refus`
// nomme `hote` quand il n'en reste aucune.
QStringList clesHorsBoucle(const QString& hote, const QStringList& cles, QString* refus);

}  // namespace noyau
