// Services que les tests remplacent : boîtes de message et dialogues de fichiers,
// horloge (attentes et pompage de l'interface), dossier de l'application.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

namespace noyau {

enum class TypeBoite { Simple, Erreur, Avertissement, Information, Confirmation };
enum class Boutons { Ok, OuiNon };
enum class Reponse { Ok, Oui, Non };

// Réglages d'un dialogue d'ouverture ou d'enregistrement de fichier.
struct DemandeFichier {
    QString titre;
    QString dossierInitial;
    QString nomFichier;
    QString filtre;             // par exemple « *.zip »
    QString extensionParDefaut; // sans le point
    bool confirmerEcrasement = false;
};

// Boîtes de message et dialogues de fichiers.
class Dialogues {
public:
    virtual ~Dialogues() = default;
    virtual Reponse message(TypeBoite type, Boutons boutons, const QString& texte) = 0;
    // Chemin choisi, ou texte vide si l'utilisateur annule.
    virtual QString choisirFichierAOuvrir(const DemandeFichier& demande) = 0;
    virtual QString choisirFichierAEnregistrer(const DemandeFichier& demande) = 0;
};

Dialogues& dialogues();
void installerDialogues(Dialogues* service);

// Attentes fixes et traitement des messages en attente de l'interface.
class Horloge {
public:
    virtual ~Horloge() = default;
    virtual void dormir(int millisecondes) = 0;
    // Attente fixe qui laisse l'interface se dessiner (minuterie), sans traiter ce que l'utilisateur
    // fait pendant ce temps ; par défaut, celle de dormir (les horloges des tests la comptent ainsi).
    virtual void attendre(int millisecondes) { dormir(millisecondes); }
    virtual void pomper() = 0;
    // Sans bloquer : `fonction` part de la boucle des messages dans `millisecondes`, sauf si
    // `contexte` a disparu ou si le numéro rendu a été annulé. Par défaut, des minuteries Qt.
    virtual quint64 apres(int millisecondes, QObject* contexte, std::function<void()> fonction);
    virtual void annuler(quint64 numero);
    // Date et heure courantes en UTC (dates d'expiration des publications).
    virtual QDateTime maintenantUtc() const;
};

// Horloge réelle : vraie attente, QCoreApplication::processEvents.
class HorlogeSysteme : public Horloge {
public:
    void dormir(int millisecondes) override;
    void attendre(int millisecondes) override;
    void pomper() override;
};

Horloge& horloge();
void installerHorloge(Horloge* service);  // nullptr : horloge du système

// Dossier de l'application, terminé par un séparateur (« \ » sous Windows, « / » ailleurs).
QString dossierApplication();
void definirDossierApplication(const QString& dossier);  // vide : celui de l'exécutable

}  // namespace noyau
