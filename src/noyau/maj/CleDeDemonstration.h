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

// Clés à croire pour un fichier venu de `adresse` : sans la clé de démonstration si le serveur n'est
// pas local. `refus` reçoit la raison du refus quand il n'en reste aucune alors qu'il y en avait.
QStringList clesPourLeServeur(const QString& adresse, const QStringList& cles, QString* refus);

}  // namespace noyau
