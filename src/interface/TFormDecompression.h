// Fenêtre de progression des commandes d'archive, et les deux routines qui font et extraient les archives zip.
#pragma once

#include "noyau/archives/IssueArchive.h"
#include "noyau/commun/Services.h"
#include "noyau/archives/UnzipFile.h"
#include "noyau/archives/ZipFile.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

namespace Ui {
class TFormDecompression;
}

class TFormDecompression : public QWidget {
    Q_OBJECT

public:
    explicit TFormDecompression(QWidget* parent = nullptr);
    ~TFormDecompression() override;

    Ui::TFormDecompression* ui;
    noyau::TUnzipFile UnzipFile1;
    noyau::TZipFile ZipFile1;
    // Réglages des dialogues de fichiers, montrés par le service de dialogues.
    noyau::DemandeFichier SaveDialog;
    noyau::DemandeFichier OpenDialog;

    void FormCreate();

    // Événements d'état du moteur : lignes et barres, puis l'interface est pompée.
    void UnzipFile1MajorCallback(const QString& szItem, int Percent, bool& DoCancel);
    void UnzipFile1MinorCallback(const QString& szItem, int Percent, bool& DoCancel);
    void ZipFile1MajorCallback(const QString& szItem, int Percent, bool& DoCancel);
    void ZipFile1MinorCallback(const QString& szItem, int Percent, bool& DoCancel);

private:
    void AfficherTempsEcoule();
    // Pompe l'interface au premier événement, à la fin de la commande (forcer) et sinon au plus
    // toutes les 40 ms : redessiner la fenêtre à chacun des trois ou quatre événements par fichier
    // prendrait plusieurs fois le temps du moteur sur des milliers de petits fichiers.
    void Pomper(bool forcer);

    QElapsedTimer m_debut;
    qint64 m_secondesAffichees = -1;
    QElapsedTimer m_dernierPompage;
};

// Extrait toute l'archive dans le dossier. Mode 1 (restauration) : l'archive est choisie par l'utilisateur,
// le dossier est relatif au dossier de l'application et l'extraction est tout ou rien ; autres modes :
// chemins complets. Vrai si l'extraction a réussi ; `issue` reçoit ce qu'il faut en dire,
// dont pourquoi une archive est refusée (l'entrée et la règle).
bool DecompresserArchive(const QString& archive, const QString& destination, int mode,
                         noyau::IssueArchive* issue = nullptr);

// Archive le contenu du dossier (relatif au dossier de l'application, terminé par un séparateur) dans une
// archive choisie par l'utilisateur, qui remplace l'archive existante de ce nom une fois relue et contrôlée.
// Vrai si l'archive est écrite ; `issue` reçoit ce qu'il faut en dire.
bool CompresserDossier(const QString& nomParDefaut, const QString& dossier, const QString& commentaire,
                       noyau::IssueArchive* issue = nullptr);
