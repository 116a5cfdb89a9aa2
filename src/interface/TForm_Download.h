// Fenêtre de mise à jour (« Mise à jour... ») : recherche, liste et téléchargement des mises à jour.
#pragma once

#include "noyau/commun/Services.h"
#include "noyau/maj/SuiviMiseAJour.h"

#include <QAbstractItemView>
#include <QDialog>

namespace Ui {
class TForm_Download;
}

// Montre ce que rapporte la mise à jour en ligne (liste, statuts, barres, textes) et transmet les
// choix de l'utilisateur à son propriétaire par des signaux.
class TForm_Download : public QDialog, public noyau::SuiviMiseAJour {
    Q_OBJECT

public:
    TForm_Download();
    ~TForm_Download() override;

    // Réglages du dialogue d'enregistrement d'une installation complète.
    noyau::DemandeFichier BoiteSauver;

    void FormShow();
    void ChangerFondComposants();
    void Button_RechercheMiseAJourClick();
    void Button_TelechargerMiseAJourClick();
    void RpnButton_AfficherLogClick();
    void ListView_FichiersAChargerClick();
    void Button_FermerClick();

    // Réglages du composant : seule la recherche pour la version installée est proposée.
    void CacherChoixDeRecherche();
    // Libellé du bouton de recherche quand elle est lancée à l'ouverture.
    void MarquerVerificationTerminee();
    // Coche les `nombre` premières lignes de la liste.
    void CocherLignes(int nombre);

    bool bloquerRecherche() override;
    void retablirRecherche(bool active) override;
    void progression(const noyau::EtatProgression& etat) override;
    void listeVidee() override;
    void sectionLue(const QString& nom) override;
    void entreeAjoutee(const TUnEnregistrement& entree) override;
    void entreeRetiree(int position) override;
    void selectionResumee(const noyau::ResumeSelection& resume) override;
    void telechargementPossible(bool possible) override;
    void barresAZero(bool lesDeux) override;
    void textesAuRepos() override;
    void telechargementsEnCours(bool enCours) override;
    bool ligneCochee(int position) override;
    void statutEntree(int position, const QString& statut, const QString& raison) override;
    void entreeMontree(int position) override;
    QString emplacementInstallationComplete(const QString& nomDuFichier) override;

    // « Fermer », Échap ou la case de fermeture : un téléchargement en cours s'arrête aussi.
    void reject() override;

signals:
    void rechercheDemandee();
    void telechargementDemande();
    void historiqueDemande();
    // Fenêtre fermée : le téléchargement en cours doit s'arrêter.
    void annulationDemandee();
    // Clic ou touche dans la liste : une coche a pu changer.
    void listeModifiee();

protected:
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    Ui::TForm_Download* ui;
    // Modifications permises dans la liste hors d'un téléchargement.
    QAbstractItemView::EditTriggers m_modificationListe;
};
