// Petits accès aux fichiers des tests : lecture et écriture d'octets, copie d'un dossier.
#pragma once

#include <QByteArray>
#include <QString>

// Contenu d'un fichier, vide s'il ne peut être lu.
QByteArray lireOctets(const QString& chemin);

// Contenu d'un fichier, « <absent> » s'il ne peut être lu (jamais égal à un contenu attendu vide).
QByteArray lireOuAbsent(const QString& chemin);

// Écrit un fichier (dossiers parents créés) ; un échec fait échouer le test en cours.
void ecrireOctets(const QString& chemin, const QByteArray& octets);

// Copie récursive d'un dossier, fichiers cachés compris.
bool copierDossier(const QString& source, const QString& cible);
