// La séquence « Démarrer » et le mode manuel : ports vérifiés avant tout lancement, scripts des
// phases (configuration, serveurs, serveur d'impression retardé), attentes entre elles, attente
// bornée puis surveillance des serveurs lancés, adresse ouverte dans le navigateur, consoles et
// sessions à la fermeture. Les étapes partent des minuteries de l'horloge des services : rien ne
// dort, et une fermeture demandée annule ce qui n'a pas encore commencé.
#pragma once

#include "noyau/lancement/AttenteServeur.h"
#include "noyau/lancement/Lancement.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace noyau {

class InterlocuteurLancement;
class Minuterie;
struct Reglages;

class SequenceDeLancement : public QObject {
    Q_OBJECT

public:
    // `reglages` est relu à chaque étape : la fenêtre le tient à jour de ce qu'elle montre.
    SequenceDeLancement(const Reglages& reglages, InterlocuteurLancement& interlocuteur, QObject* parent = nullptr);
    ~SequenceDeLancement() override;

    // Séquence automatique : ports, phase 1, attente, phase 2, attente, lancement retardé armé,
    // attente du serveur Web, phase 3. Faux, et rien ne part, pendant une séquence déjà en cours
    // (un second « Démarrer » n'en lance pas une seconde), après une demande de fermeture, ou si
    // l'utilisateur ne poursuit pas devant un port pris.
    bool Demarrer();
    bool EnCours() const { return m_enCours; }

    // Minuterie du serveur d'impression retardé, armée par la séquence.
    Minuterie* TimerLancementServeurTomcatEnRetard() const { return m_minuterieRetard; }
    // Le serveur d'impression retardé ; faux, légende d'erreur, s'il n'est pas lancé. Son attente
    // ne commence qu'après celle du serveur Web : son avis ne vient jamais avant le sien.
    bool LancerServeurTomcat();

    // Phase 3 : l'adresse de l'application (« localhost » remplacé par 127.0.0.1 si l'option le veut)
    // ouverte par Internet Explorer si l'option le demande, sinon par le navigateur par défaut.
    // Vrai si Internet Explorer a été lancé.
    bool OuvrirApplication();
    QString AdresseApplication() const;

    // Mode manuel : le script de configuration, puis le serveur Web avec sa console en pause
    // (faux si un port pris arrête le lancement).
    void ConfigurerManuellement();
    bool LancerServeurManuellement();

    // Fermeture du tableau de bord : ce qui n'a pas commencé est annulé (étape suivante, lancement
    // retardé, attentes, surveillance), puis les consoles des serveurs que ses scripts ont lancés
    // sont fermées si l'option le demande (deux passages à 3 s d'écart, la pause sautée s'il n'en
    // reste aucune), puis les sessions web (« sess_* ») si la purge est en marche. `fini` à la fin.
    void Fermer(std::function<void()> fini);
    bool FermetureDemandee() const { return m_fermeture; }

private:
    using Etape = void (SequenceDeLancement::*)();
    // Étape suivante au bout de l'attente d'`Attendre`(n) ; une erreur (délai illisible) l'arrête.
    void planifierApres(int n, Etape etape);
    void executer(Etape etape);
    void finir();

    bool PortsDesServeursLibres(bool avecServeurImpression);
    void ConfigurerServeur();
    void AttendreEntrePhases(const QString& delai, const QString& legende, Etape suite);
    void AttendreEntreEtapes1et2();
    bool LancerServeurs();
    void LancerServeursPuisAttendre();
    void AttendreEntreEtapes2et3();
    void ArmerRetardPuisAttendreServeurWeb();
    void AttendreServeurImpression();
    void AvisServeurWebPret(const QString& avis);
    void PurgerSessions();

    // Lance un script par le shell ; avis avec son chemin complet s'il n'est pas lancé.
    bool ExecuterScript(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus = nullptr);
    Affichage ModeFenetreServeurWeb() const;
    Affichage ModeFenetreServeurTomcat() const;

    const Reglages& m_reglages;
    InterlocuteurLancement& m_interlocuteur;
    Minuterie* m_minuterieRetard;
    AttenteServeur m_attenteWeb;
    AttenteServeur m_attenteImpression;
    bool m_enCours = false;           // séquence automatique partie et pas encore finie
    quint64 m_prochaine = 0;          // minuterie de son étape suivante
    bool m_impressionDifferee = false;
    bool m_fermeture = false;
    // Processus des derniers scripts serveurs lancés, et occupants des ports avant le lancement.
    std::int64_t m_scriptServeurWeb = 0;
    std::int64_t m_scriptServeurImpression = 0;
    std::int64_t m_occupantPortWeb = 0;
    std::int64_t m_occupantPortImpression = 0;
};

}  // namespace noyau
