// Composant de mise à jour en ligne : recherche des mises à jour, téléchargement avec progression,
// historique des téléchargements ; il possède la fenêtre de mise à jour et celle de l'historique.
#pragma once

#include "noyau/TUnEnregistrement.h"
#include "noyau/TelechargementHttp.h"

#include <QImage>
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
    const QString& URLDeTelechargement() const { return m_URLDeTelechargement; }
    void setURLDeTelechargement(const QString& valeur);
    const QString& FichierEnLigne() const { return m_FichierEnLigne; }
    void setFichierEnLigne(const QString& valeur);
    const QString& NomLogiciel() const { return m_NomLogiciel; }
    void setNomLogiciel(const QString& valeur);
    const QString& CheminLocal() const { return m_CheminLocal; }
    void setCheminLocal(const QString& valeur);
    const QString& VersionLogiciel() const { return m_VersionLogiciel; }
    void setVersionLogiciel(const QString& valeur);
    const QString& NomFichierMotifPlein() const { return m_NomFichierMotifPlein; }
    void setNomFichierMotifPlein(const QString& valeur);
    const QString& NomFichierMotifPleinPetit() const { return m_NomFichierMotifPleinPetit; }
    void setNomFichierMotifPleinPetit(const QString& valeur);
    const QString& NomDuFichierLog() const { return m_NomDuFichierLog; }
    void setNomDuFichierLog(const QString& valeur);
    bool FonctionAfficheFenetreAppelee() const { return m_FonctionAfficheFenetreAppelee; }

    TForm_Download* Form_Download() const { return m_Form_Download.get(); }
    TForm_Log* Form_Log() const { return m_Form_Log.get(); }
    const QList<TUnEnregistrement>& Entrees() const { return m_Entrees; }
    const QString& LienServeur() const { return m_LienServeur; }
    const QImage& MotifDeFond() const { return m_MotifDeFond; }

    // Vérifie les paramètres, lit l'historique, montre la fenêtre de mise à jour (modale) ;
    // avec 1, lance d'abord la recherche. Faux si un paramètre manque.
    bool AfficheFenetre(int ARechercheImmediate);
    // Résumé de la sélection ; rend le nombre d'entrées choisies, ou leur taille totale avec 1.
    qint64 CompterSelection(int AMode);
    // Enregistre l'historique dans son fichier quand le dossier de téléchargement existe.
    bool SauverHistorique();

    // Télécharge base/nom vers `cheminLocal` (relatif : au dossier de l'application) ; avec
    // `enregistrer` à 1, note le résultat en tête de l'historique. `taille` est vérifiée quand
    // c'est un entier, `sha256` quand il n'est pas vide.
    bool TelechargerFichier(const QString& base, const QString& nom, const QString& cheminLocal, const QString& version,
                            const QString& taille, int enregistrer, const QString& sha256 = QString());
    bool RechercherMisesAJour();
    bool VerifierDossierLocal();
    bool RetirerDejaTelecharges();
    bool DejaTelecharge(const TUnEnregistrement& entree) const;

    bool TelechargerMisesAJour();
    // Octets reçus du fichier en cours.
    void ProgressionTelechargement(qint64 recus);

    void AfficherHistorique();
    void CocherTout();

private:
    QString dossierLocal() const;  // CheminLocal suivi d'une barre oblique inverse

    QWidget* m_owner;
    std::unique_ptr<TForm_Download> m_Form_Download;
    std::unique_ptr<TForm_Log> m_Form_Log;
    noyau::TelechargementHttp m_ActionTelechargement;

    QString m_URLDeTelechargement;
    QString m_FichierEnLigne;
    QString m_NomLogiciel;
    QString m_CheminLocal;
    QString m_VersionLogiciel;
    QString m_NomFichierMotifPlein;
    QString m_NomFichierMotifPleinPetit;
    QString m_NomDuFichierLog;
    bool m_FonctionAfficheFenetreAppelee = false;

    QString m_LienServeur;
    QList<TUnEnregistrement> m_Entrees;
    // Sommes de tailles sur 64 bits : 1 000 entrées de 2 Go ne doivent pas déborder.
    qint64 m_TotalATelecharger = 0;
    qint64 m_OctetsTermines = 0;
    int m_NombreFichiersTraites = 0;
    int m_NombreFichiersSelectionnes = 0;
    QString m_FichierEnCours;
    qint64 m_TailleAnnoncee = 0;  // taille du fichier en cours, gardée avec la première barre
    QImage m_MotifDeFond;
    bool m_HistoriqueLu = false;  // le fichier d'historique n'est lu qu'une fois par exécution
};
