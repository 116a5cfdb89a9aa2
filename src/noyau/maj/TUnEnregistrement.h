// Une entrée de la liste des mises à jour offertes par la dernière recherche.
#pragma once

#include <QString>

struct TUnEnregistrement {
    QString NomDuFichier;  // nom du fichier sur le serveur et dans le dossier de téléchargement
    QString Destination;   // vide : installation complète, enregistrée où l'utilisateur le choisit
    QString Denomination;  // texte affiché dans la liste
    QString Version;
    qint64 Taille = 0;     // taille annoncée, en octets
    bool Checked = false;  // sélectionnée : comptée et téléchargée
    bool bObligatoire = false;
    QString Sha256;        // empreinte annoncée par la liste, vérifiée au téléchargement si présente
};
