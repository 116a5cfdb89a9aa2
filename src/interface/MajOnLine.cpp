#include "MajOnLine.h"

#include "ChargerImage.h"
#include "ModeleHistorique.h"
#include "Polices.h"
#include "TForm_Download.h"
#include "TForm_Log.h"
#include "ui_TForm_Download.h"
#include "ui_TForm_Log.h"

#include "noyau/HeureLongue.h"
#include "noyau/ComparaisonVersions.h"
#include "noyau/DescriptionsMiseAJour.h"
#include "noyau/Erreur.h"
#include "noyau/Fichiers.h"
#include "noyau/NomDeFichierSimple.h"
#include "noyau/Profil.h"
#include "noyau/Services.h"
#include "noyau/UniteDeTaille.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTime>
#include <QtDebug>

#include <cmath>

using noyau::Boutons;
using noyau::TypeBoite;

namespace {

const QString Ok = QStringLiteral("Téléchargement = Ok");
const QString Erreur = QStringLiteral("Téléchargement = Erreur");
// Colonne « Status » de la liste des mises à jour (troisième sous-élément).
constexpr int ColonneStatus = 3;
// Au-delà, la liste des entrées refusées est résumée.
constexpr int RefusMontres = 10;

// Plafond d'un fichier de description (URLMAJ.INI, description, listes), bien au-delà des listes lues.
constexpr qint64 TailleMaximaleDescription = 4 * 1024 * 1024;

QString dateCourte() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

// Chemin relatif (joint à la manière de Windows) pris dans le dossier de l'application.
QString cheminComplet(const QString& chemin)
{
    const bool absolu = chemin.startsWith(u'\\') || chemin.startsWith(u'/') || (chemin.size() >= 2 && chemin[1] == u':');
    return absolu ? chemin : noyau::dossierApplication() + chemin;
}

int arrondiAuPair(double valeur) { return int(std::nearbyint(valeur)); }

void montrerErreur(const QString& texte) { noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok, texte); }

void montrerInformation(const QString& texte) { noyau::dialogues().message(TypeBoite::Information, Boutons::Ok, texte); }

// Un nom démesuré est coupé dans le message.
QString refusNom(const QString& nom)
{
    return QStringLiteral("\"%1\" : nom de fichier refusé, seul un nom de fichier simple est permis").arg(noyau::texteCourt(nom));
}

}  // namespace

TMajOnLine::TMajOnLine(QWidget* owner)
    : QObject(owner),
      m_owner(owner),
      m_Form_Download(std::make_unique<TForm_Download>(this)),
      m_Form_Log(std::make_unique<TForm_Log>(this))
{
    // La recherche vise toujours la version installée : le choix est caché.
    Ui::TForm_Download* d = m_Form_Download->ui;
    d->RB_RechercherLesMisesAJours->setVisible(false);
    d->RadioButton2->setVisible(false);
    d->Button_RechercheMiseAJour->move(d->Button_RechercheMiseAJour->x(), 50);
    d->Label_OptionDeRecherche->setText(
        QStringLiteral("Cliquer ci-dessous afin de vérifier la disponibilité de nouvelles mises à jour :"));
    interface::ajusterTaille(d->Label_OptionDeRecherche);
}

TMajOnLine::~TMajOnLine()
{
    if (!m_FonctionAfficheFenetreAppelee)
        return;
    // Plus de boîte de message possible ici : l'application se termine.
    try {
        if (!SauverHistorique())
            qWarning("Historique des téléchargements non enregistré : %s",
                     qPrintable(dossierLocal() + m_NomDuFichierLog));
    } catch (const std::exception& erreur) {
        qWarning("Historique des téléchargements non enregistré : %s", erreur.what());
    }
}

void TMajOnLine::setURLDeTelechargement(const QString& valeur) { m_URLDeTelechargement = noyau::texteCourt(valeur); }
void TMajOnLine::setFichierEnLigne(const QString& valeur) { m_FichierEnLigne = noyau::texteCourt(valeur); }
void TMajOnLine::setNomLogiciel(const QString& valeur) { m_NomLogiciel = noyau::texteCourt(valeur); }
void TMajOnLine::setCheminLocal(const QString& valeur) { m_CheminLocal = noyau::texteCourt(valeur); }
void TMajOnLine::setVersionLogiciel(const QString& valeur) { m_VersionLogiciel = noyau::texteCourt(valeur); }
void TMajOnLine::setNomFichierMotifPlein(const QString& valeur) { m_NomFichierMotifPlein = noyau::texteCourt(valeur); }
void TMajOnLine::setNomFichierMotifPleinPetit(const QString& valeur)
{
    m_NomFichierMotifPleinPetit = noyau::texteCourt(valeur);
}
void TMajOnLine::setNomDuFichierLog(const QString& valeur) { m_NomDuFichierLog = noyau::texteCourt(valeur); }

QString TMajOnLine::dossierLocal() const { return m_CheminLocal + QLatin1Char('\\'); }

// ---------------------------------------------------------------------------
// Fenêtre, sélection, historique

bool TMajOnLine::AfficheFenetre(int ARechercheImmediate)
{
    for (const QString* parametre : {&m_URLDeTelechargement, &m_FichierEnLigne, &m_NomLogiciel, &m_CheminLocal,
                                     &m_NomDuFichierLog, &m_VersionLogiciel}) {
        if (parametre->isEmpty()) {
            montrerErreur(QStringLiteral("Un des paramètres est manquant lors de l'appel de la fonction \"AfficheFenetre\"!"));
            return false;
        }
    }
    // Lu une seule fois par exécution : une deuxième ouverture ne double pas ses lignes.
    if (!m_HistoriqueLu) {
        const QString fichier = cheminComplet(dossierLocal() + m_NomDuFichierLog);
        if (noyau::fichierExiste(fichier) && !m_Form_Log->Historique->LoadListviewStrings(fichier))
            throw noyau::Erreur(QStringLiteral("Impossible de lire l'historique des téléchargements \"%1\".").arg(fichier));
        m_HistoriqueLu = true;
    }
    if (m_MotifDeFond.isNull() && !m_NomFichierMotifPlein.isEmpty())
        m_MotifDeFond = interface::ChargerImage(noyau::dossierApplication() + m_NomFichierMotifPlein);
    m_FonctionAfficheFenetreAppelee = true;
    if (ARechercheImmediate == 1) {
        m_Form_Download->ui->Button_RechercheMiseAJour->setText(QStringLiteral("Vérification terminée"));
        RechercherMisesAJour();
    }
    m_Form_Download->exec();
    return true;
}

qint64 TMajOnLine::CompterSelection(int AMode)
{
    qint64 nombre = 0;
    qint64 somme = 0;
    for (const TUnEnregistrement& entree : m_Entrees) {
        if (entree.Checked) {
            ++nombre;
            somme += entree.Taille;
        }
    }
    Ui::TForm_Download* d = m_Form_Download->ui;
    const QString total = noyau::texteTaille(quint64(somme));
    if (nombre == 0)
        d->Label_TotalDuTelechargement->setText(QStringLiteral("Aucun fichier sélectionné !"));
    else if (nombre == 1)
        d->Label_TotalDuTelechargement->setText(QStringLiteral("1 fichier sélectionné pour ") + total + QStringLiteral(" au total."));
    else
        d->Label_TotalDuTelechargement->setText(QString::number(nombre) + QStringLiteral(" fichiers sélectionnés pour ") + total
                                                + QStringLiteral(" au total."));
    interface::ajusterTaille(d->Label_TotalDuTelechargement);

    const int lignes = d->ListView_FichiersACharger->topLevelItemCount();
    if (lignes == 0) {
        d->Button_TelechargerMiseAJour->setEnabled(false);
    } else if (lignes == 1) {
        d->Button_TelechargerMiseAJour->setText(QStringLiteral("Télécharger la mise à jour sélectionnée..."));
        d->Label_MisesAjourDisponibles->setText(QStringLiteral("Mise à jour disponible :"));
    } else {
        d->Button_TelechargerMiseAJour->setText(QStringLiteral("Télécharger les mises à jour sélectionnées..."));
        d->Label_MisesAjourDisponibles->setText(QStringLiteral("Mise(s) à jour disponible(s) :"));
    }
    interface::ajusterTaille(d->Label_MisesAjourDisponibles);
    return AMode == 1 ? somme : nombre;
}

bool TMajOnLine::SauverHistorique()
{
    if (!noyau::dossierExiste(cheminComplet(m_CheminLocal)))
        return true;
    return m_Form_Log->Historique->historique().SaveListviewStrings(cheminComplet(dossierLocal() + m_NomDuFichierLog));
}

void TMajOnLine::AfficherHistorique() { m_Form_Log->exec(); }

void TMajOnLine::CocherTout()
{
    QTreeWidget* liste = m_Form_Download->ui->ListView_FichiersACharger;
    for (int i = 0; i < m_Entrees.size() && i < liste->topLevelItemCount(); ++i)
        liste->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// ---------------------------------------------------------------------------
// Recherche des mises à jour

bool TMajOnLine::TelechargerFichier(const QString& base, const QString& nom, const QString& cheminLocal, const QString& version,
                                    const QString& taille, int enregistrer, const QString& sha256)
{
    // Pendant un téléchargement de la liste choisie, le bouton reste désactivé après chaque fichier :
    // une recherche lancée entre deux fichiers viderait la liste en cours de parcours.
    QPushButton* rechercher = m_Form_Download->ui->Button_RechercheMiseAJour;
    const bool actif = rechercher->isEnabled();
    rechercher->setEnabled(false);
    const QString chemin = cheminComplet(cheminLocal);
    // Les fichiers de description, sans taille annoncée, restent petits.
    const qint64 maximum = taille == QLatin1String("-") ? TailleMaximaleDescription : -1;
    const bool reussi = m_ActionTelechargement.telecharger(base + QLatin1Char('/') + nom, chemin, taille, sha256,
                                                           [this](qint64 recus, qint64) { ProgressionTelechargement(recus); },
                                                           maximum);
    if (nom != m_FichierEnLigne && enregistrer == 1) {
        m_Form_Log->Historique->ajouterEnTete({nom, version, taille, dateCourte(), noyau::heureLongue(QTime::currentTime()), reussi ? Ok : Erreur,
                                               reussi ? chemin : QStringLiteral("Aucune"),
                                               reussi ? QStringLiteral("True") : QStringLiteral("False")});
    }
    rechercher->setEnabled(actif);
    return reussi;
}

bool TMajOnLine::VerifierDossierLocal()
{
    const QString dossier = cheminComplet(m_CheminLocal);
    if (noyau::dossierExiste(dossier))
        return true;
    if (noyau::dialogues().message(TypeBoite::Confirmation, Boutons::OuiNon,
                                   QStringLiteral("Le dossier nécessaire aux téléchargements n'existe pas. Acceptez-vous la création du dossier ? "))
        != noyau::Reponse::Oui)
        return false;
    if (QDir().mkdir(noyau::resoudre(dossier)))
        return true;
    montrerErreur(QStringLiteral("Impossible de créer le dossier ") + m_CheminLocal + QStringLiteral(" ? La mise à jour est impossible!"));
    return false;
}

bool TMajOnLine::RechercherMisesAJour()
{
    if (!VerifierDossierLocal())
        return false;
    Ui::TForm_Download* d = m_Form_Download->ui;
    bool resultat = true;
    bool messageAffiche = false;
    // Pas de téléchargement de l'ancienne liste pendant que la recherche la remplace.
    d->Button_TelechargerMiseAJour->setEnabled(false);
    m_Entrees.clear();
    d->ListView_FichiersACharger->clear();
    d->CheckListBox_Sections->clear();

    const QString dossier = dossierLocal();
    if (!TelechargerFichier(m_URLDeTelechargement, QStringLiteral("URLMAJ.INI"), dossier + QStringLiteral("URLMAJ.INI"),
                            QStringLiteral("-"), QStringLiteral("-"), 1)) {
        montrerErreur(QStringLiteral("Impossible de contacter le serveur de mise à jour. Vérifier votre connexion Internet."));
        return false;
    }
    m_LienServeur = noyau::lireLienServeur(cheminComplet(dossier + QStringLiteral("URLMAJ.INI")));

    if (!TelechargerFichier(m_LienServeur, m_FichierEnLigne, dossier + m_FichierEnLigne, QStringLiteral("-"), QStringLiteral("-"), 1))
        return false;
    const noyau::DescriptionMaj description = noyau::lireDescriptionMaj(cheminComplet(dossier + m_FichierEnLigne));

    // Un nom du fichier de description n'est écrit dans le dossier de téléchargement que s'il est simple.
    QStringList refus;
    const auto chercherListe = [&](const QString& nom) {
        if (nom.isEmpty())
            return false;
        if (!noyau::estNomDeFichierSimple(nom)) {
            refus << refusNom(nom);
            return false;
        }
        return TelechargerFichier(m_LienServeur, nom, dossier + nom, QStringLiteral("-"), QStringLiteral("-"), 1);
    };
    // Sans fichier du logiciel ou sans liste des fichiers, la recherche échoue.
    if (!chercherListe(description.logiciel))
        resultat = false;
    if (!chercherListe(description.fichiers))
        resultat = false;
    chercherListe(description.dossiers);

    // Sans nom sûr, aucune liste n'est lue, pas même une ancienne copie.
    const bool listeLisible = !description.fichiers.isEmpty() && noyau::estNomDeFichierSimple(description.fichiers);
    const noyau::ListeFichiers fichiers =
        listeLisible ? noyau::lireListeFichiers(cheminComplet(dossier + description.fichiers), noyau::cleDeVersion(m_VersionLogiciel))
                     : noyau::ListeFichiers();
    if (!fichiers.refus.isEmpty())
        refus << QStringLiteral("\"%1\" : %2").arg(description.fichiers, fichiers.refus);
    for (const noyau::SectionFichiers& section : fichiers.sections) {
        d->CheckListBox_Sections->addItem(section.nom);
        if (!section.offerte)
            continue;
        if (!noyau::estNomDeFichierSimple(section.nom)) {
            refus << refusNom(section.nom);
            continue;
        }
        const std::optional<int> taille = noyau::lireTaille(section.taille);
        if (!taille) {
            refus << QStringLiteral("\"%1\" : taille \"%2\" incorrecte, un nombre entier d'octets est attendu")
                         .arg(section.nom, noyau::texteCourt(section.taille));
            continue;
        }
        TUnEnregistrement entree;
        entree.NomDuFichier = section.nom;
        entree.Denomination = section.denomination;
        entree.Destination = section.destination;
        entree.Version = section.version;
        entree.Taille = *taille;
        entree.bObligatoire = section.obligatoire == QLatin1String("1");
        entree.Checked = entree.bObligatoire;
        entree.Sha256 = section.sha256;
        m_Entrees.append(entree);

        auto* ligne = new QTreeWidgetItem({entree.Denomination, entree.Version, QString::number(entree.Taille)});
        ligne->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        ligne->setCheckState(0, entree.bObligatoire ? Qt::Checked : Qt::Unchecked);
        d->ListView_FichiersACharger->addTopLevelItem(ligne);
    }
    if (!refus.isEmpty()) {
        const qsizetype nombre = refus.size();
        if (nombre > RefusMontres) {
            refus.resize(RefusMontres);
            refus << QStringLiteral("... et %1 autre(s).").arg(nombre - RefusMontres);
        }
        montrerErreur(QStringLiteral("Des fichiers annoncés par le serveur de mise à jour sont refusés et ne seront pas téléchargés :\n")
                      + refus.join(u'\n'));
        resultat = false;
    }

    if (!m_Form_Log->ui->CheckBox_TelechargementsDejaEffectues->isChecked() && RetirerDejaTelecharges()) {
        montrerInformation(QStringLiteral("La procédure de recherche de mise à jour pour votre logiciel est terminée. Aucune mise à "
                                          "jour n'est disponible...    "));
        messageAffiche = true;
    }
    if (CompterSelection(0) > 0) {
        d->Button_TelechargerMiseAJour->setEnabled(true);
    } else {
        d->Button_TelechargerMiseAJour->setEnabled(false);
        if (!messageAffiche)
            montrerInformation(QStringLiteral("Aucune mise à jour disponible."));
    }
    d->ProgressBar_FichierEnCours1->setValue(0);
    d->ProgressBar_TousLesFichiers1->setValue(0);
    d->Label_Status->setText(QStringLiteral("Status : -"));
    d->Label_TousLesFichiers->setText(QStringLiteral("Progression globale : -"));
    if (!resultat)
        montrerErreur(QStringLiteral("Une erreur s'est produite pendant la tentative de recherche des mises à jour!"));
    return resultat;
}

bool TMajOnLine::RetirerDejaTelecharges()
{
    QTreeWidget* liste = m_Form_Download->ui->ListView_FichiersACharger;
    for (int i = 0; i < m_Entrees.size();) {
        if (DejaTelecharge(m_Entrees.at(i))) {
            m_Entrees.removeAt(i);
            delete liste->takeTopLevelItem(i);
        } else {
            ++i;
        }
    }
    return m_Entrees.isEmpty();
}

bool TMajOnLine::DejaTelecharge(const TUnEnregistrement& entree) const
{
    return m_Form_Log->Historique->historique().DejaTelecharge(entree.NomDuFichier, entree.Version);
}

// ---------------------------------------------------------------------------
// Téléchargement des mises à jour choisies

bool TMajOnLine::TelechargerMisesAJour()
{
    Ui::TForm_Download* d = m_Form_Download->ui;
    QTreeWidget* liste = d->ListView_FichiersACharger;
    const QAbstractItemView::EditTriggers modification = liste->editTriggers();
    bool toutVaBien = true;
    bool fermerApres = true;

    m_NombreFichiersTraites = 0;
    m_NombreFichiersSelectionnes = 0;
    d->Button_RechercheMiseAJour->setEnabled(false);
    d->Button_TelechargerMiseAJour->setEnabled(false);
    d->RpnButton_AfficherLog->setEnabled(false);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    noyau::horloge().pomper();
    d->Button_TelechargerMiseAJour->repaint();
    d->ProgressBar_FichierEnCours1->setValue(0);
    d->ProgressBar_TousLesFichiers1->setValue(0);

    const auto restaurer = [&] {
        d->Button_RechercheMiseAJour->setEnabled(true);
        d->Button_TelechargerMiseAJour->setEnabled(true);
        d->RpnButton_AfficherLog->setEnabled(true);
        liste->setEditTriggers(modification);
        d->Label_Status->setText(QStringLiteral("Status : -"));
        d->Label_TousLesFichiers->setText(QStringLiteral("Progression globale : -"));
        return toutVaBien;
    };

    m_NombreFichiersSelectionnes = int(CompterSelection(0));
    if (m_NombreFichiersSelectionnes == 0) {
        montrerErreur(QStringLiteral("Aucune mise à jour n'a été sélectionnée! Veuillez sélectionner au moins une mise à jour."));
        return restaurer();
    }
    m_TotalATelecharger = CompterSelection(1);
    m_OctetsTermines = 0;
    montrerInformation(QStringLiteral("En fonction de votre connexion internet, l'affichage de la progression peut se figer quelques "
                                      "secondes! Veuillez patienter jusqu'à l'affichage du message de fin de téléchargement."));

    // Copie : l'interface est pompée pendant les téléchargements.
    const QList<TUnEnregistrement> entrees = m_Entrees;
    for (int i = 0; i < entrees.size() && toutVaBien; ++i) {
        const TUnEnregistrement& entree = entrees.at(i);
        if (!entree.Checked)
            continue;
        QTreeWidgetItem* ligne = liste->topLevelItem(i);
        const auto telecharger = [&](const QString& chemin) {
            m_FichierEnCours = entree.NomDuFichier;
            d->ProgressBar_FichierEnCours1->setValue(0);
            m_TailleAnnoncee = entree.Taille;
            ++m_NombreFichiersTraites;
            const bool reussi = TelechargerFichier(m_LienServeur, entree.NomDuFichier, chemin, entree.Version,
                                                   QString::number(entree.Taille), 1, entree.Sha256);
            if (ligne) {
                ligne->setText(ColonneStatus, reussi ? Ok : Erreur);
                // La raison de l'échec reste lisible au survol du statut.
                ligne->setToolTip(ColonneStatus, reussi ? QString() : m_ActionTelechargement.raison());
            }
            if (!reussi)
                toutVaBien = false;
            return reussi;
        };
        if (!entree.Destination.isEmpty()) {
            if (ligne && ligne->checkState(0) == Qt::Checked) {
                telecharger(dossierLocal() + entree.NomDuFichier);
            } else {
                m_FichierEnCours = entree.NomDuFichier;
                d->ProgressBar_FichierEnCours1->setValue(0);
                m_TailleAnnoncee = entree.Taille;
                ++m_NombreFichiersTraites;
                if (ligne)
                    ligne->setText(ColonneStatus, QStringLiteral("Fichier non téléchargé"));
            }
            if (ligne) {
                liste->setCurrentItem(ligne);
                liste->scrollToItem(ligne);
                liste->viewport()->repaint();
            }
        } else {
            m_Form_Download->BoiteSauver.nomFichier = entree.NomDuFichier;
            montrerInformation(QStringLiteral("Vous avez sélectionné le téléchargement de l'installation complète du logiciel. Dans "
                                              "l'écran suivant, sélectionnez le dossier dans lequel enregistrer le fichier contenant "
                                              "cette mise à jour."));
            const QString choisi = noyau::dialogues().choisirFichierAEnregistrer(m_Form_Download->BoiteSauver);
            if (!choisi.isEmpty()) {
                if (telecharger(noyau::texteCourt(choisi)))
                    montrerInformation(QStringLiteral("Le fichier a été téléchargé correctement. Pour commencer l'installation de la "
                                                      "nouvelle version, fermer le logiciel en cours et exécuter le fichier se trouvant "
                                                      "dans le dossier selectionné lors de l'écran précédent."));
            } else {
                if (ligne)
                    ligne->setText(ColonneStatus, QStringLiteral("Téléchargement = annulé"));
                fermerApres = false;
            }
        }
        m_OctetsTermines += entree.Taille;
    }

    if (!toutVaBien) {
        montrerErreur(QStringLiteral("Une erreur s'est produite pendant la tentative de téléchargement des mises à jour!"));
        return restaurer();
    }
    m_NombreFichiersTraites = m_NombreFichiersSelectionnes;
    if (!fermerApres)
        return restaurer();
    montrerInformation(QStringLiteral("Le téléchargement est terminé. Le logiciel va se fermer automatiquement. Réexécuter le afin "
                                      "d'appliquer les mises à jour..."));
    m_Form_Download->close();
    // Traitée une fois la fenêtre modale fermée : le tableau de bord se ferme par ses étapes habituelles.
    if (m_owner)
        QMetaObject::invokeMethod(m_owner, "close", Qt::QueuedConnection);
    return true;
}

void TMajOnLine::ProgressionTelechargement(qint64 recus)
{
    Ui::TForm_Download* d = m_Form_Download->ui;
    if (m_TotalATelecharger != 0 && m_TailleAnnoncee != 0) {
        const double total = double(m_TotalATelecharger);
        d->ProgressBar_FichierEnCours1->setValue(qBound(0, arrondiAuPair(double(recus) * 100.0 / double(m_TailleAnnoncee)), 100));
        d->ProgressBar_TousLesFichiers1->setValue(
            qBound(0, arrondiAuPair((double(m_OctetsTermines) / total + double(recus) / total) * 100.0), 100));
    }
    // Un seul passage : un « %2 » dans le nom du fichier reste tel quel.
    d->Label_Status->setText(QStringLiteral("Fichier en cours de téléchargement :%1 (%2 octet(s) reçu(s)/%3 octet(s) au total)")
                                 .arg(m_FichierEnCours, QString::number(recus), QString::number(m_TailleAnnoncee)));
    d->Label_TousLesFichiers->setText(
        QStringLiteral("Progression globale :  (%1/%2)").arg(m_NombreFichiersTraites).arg(m_NombreFichiersSelectionnes));
    noyau::Horloge& horloge = noyau::horloge();
    horloge.pomper();
    d->ProgressBar_FichierEnCours1->repaint();
    horloge.pomper();
    d->ProgressBar_TousLesFichiers1->repaint();
    horloge.pomper();
    d->Label_Status->repaint();
    horloge.pomper();
    d->Label_TousLesFichiers->repaint();
}
