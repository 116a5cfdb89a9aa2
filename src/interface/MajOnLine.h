// Composant de mise à jour en ligne : il garde ses propriétés, conduit le protocole de mise à jour
// (noyau::MiseAJourEnLigne) et possède la fenêtre de mise à jour et celle de l'historique, créées
// à leur premier usage.
#pragma once

#include "noyau/maj/MiseAJourEnLigne.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QWidget;
class TForm_Download;
class TForm_Log;

class TMajOnLine : public QObject {
    Q_OBJECT

public:
    // `owner` : la fenêtre qui possède le composant, fermée après un téléchargement complet.
    explicit TMajOnLine(QWidget* owner);
    ~TMajOnLine() override;

    // Propriétés, textes courts coupés à 255 caractères.
    const QString& URLDeTelechargement() const { return m_service.parametres().URLDeTelechargement; }
    void setURLDeTelechargement(const QString& valeur);
    const QString& FichierEnLigne() const { return m_service.parametres().FichierEnLigne; }
    void setFichierEnLigne(const QString& valeur);
    const QString& NomLogiciel() const { return m_NomLogiciel; }
    void setNomLogiciel(const QString& valeur);
    const QString& CheminLocal() const { return m_service.parametres().CheminLocal; }
    void setCheminLocal(const QString& valeur);
    const QString& VersionLogiciel() const { return m_service.parametres().VersionLogiciel; }
    void setVersionLogiciel(const QString& valeur);
    // Version installée (VERSION/VersionInstallee) : une publication signée doit en apporter une plus récente.
    const QString& VersionInstallee() const { return m_service.parametres().VersionInstallee; }
    void setVersionInstallee(const QString& valeur);
    const QString& NomDuFichierLog() const { return m_service.parametres().NomDuFichierLog; }
    void setNomDuFichierLog(const QString& valeur);
    bool FonctionAfficheFenetreAppelee() const { return m_FonctionAfficheFenetreAppelee; }

    // Créées au premier appel.
    TForm_Download* Form_Download();
    TForm_Log* Form_Log();
    noyau::MiseAJourEnLigne& Service() { return m_service; }
    const QList<TUnEnregistrement>& Entrees() const { return m_service.entrees(); }

    // Vérifie les paramètres, lit l'historique, montre la fenêtre de mise à jour (modale) ;
    // avec 1, lance d'abord la recherche. Faux si un paramètre manque.
    bool AfficheFenetre(int ARechercheImmediate);
    // Résumé de la sélection ; rend le nombre d'entrées choisies, ou leur taille totale avec 1.
    qint64 CompterSelection(int AMode);
    // Enregistre l'historique dans son fichier quand le dossier de téléchargement existe.
    bool SauverHistorique();

    bool RechercherMisesAJour();

    bool TelechargerMisesAJour();
    // Fenêtre de mise à jour fermée : un téléchargement en cours s'arrête.
    void AnnulerTelechargement();

    void AfficherHistorique();
    void CocherTout();

private:
    QWidget* m_owner;
    noyau::MiseAJourEnLigne m_service;
    std::unique_ptr<TForm_Download> m_Form_Download;
    std::unique_ptr<TForm_Log> m_Form_Log;

    QString m_NomLogiciel;
    bool m_FonctionAfficheFenetreAppelee = false;
};
