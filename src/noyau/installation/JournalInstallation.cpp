#include "noyau/installation/JournalInstallation.h"

#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"

#include "plateforme/Plateforme.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace noyau {

namespace {

QString cheminDuJournal(const QString& dossier) { return dossier + QStringLiteral("installation.journal"); }

QByteArray enLigne(const QJsonArray& tableau) { return QJsonDocument(tableau).toJson(QJsonDocument::Compact); }

}  // namespace

JournalInstallation::JournalInstallation(const QString& dossier) : m_dossier(dossier), m_chemin(cheminDuJournal(dossier))
{
    lire();
}

bool JournalInstallation::present(const QString& dossier) { return fichierExiste(cheminDuJournal(dossier)); }

void JournalInstallation::lire()
{
    QFile fichier(resoudre(m_chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lignes = fichier.readAll().split('\n');
    lignes.removeLast();  // après le dernier LF : rien, ou une ligne coupée par l'arrêt
    // Étapes lues depuis la dernière ligne validée, et leurs lignes.
    QHash<QString, QStringList> nonValidees;
    QList<QByteArray> lignesNonValidees;
    for (const QByteArray& ligne : std::as_const(lignes)) {
        const QJsonArray tableau = QJsonDocument::fromJson(ligne).array();
        const QString sorte = tableau.at(0).toString();
        if (m_lignesValides.isEmpty()) {
            if (sorte != QLatin1String("listes") || tableau.at(1).toString().isEmpty())
                return;
            m_empreinte = tableau.at(1).toString();
            m_apres = QString();
            m_lignesValides << ligne;
            continue;
        }
        if (sorte == QLatin1String("etape") && !tableau.at(1).toString().isEmpty()) {
            QStringList texte;
            for (const QJsonValue& v : tableau.at(2).toArray())
                texte << v.toString();
            nonValidees.insert(tableau.at(1).toString(), texte);
            m_nonValidees << tableau.at(1).toString();
            lignesNonValidees << ligne;
            m_apres = tableau.at(1).toString();
            continue;
        }
        if (sorte == QLatin1String("echec")) {
            m_apres.reset();
        } else if (sorte == QLatin1String("version")) {
            m_apres.reset();
            m_versionEnregistree = true;
        } else if (sorte != QLatin1String("valide")) {
            break;  // ligne abîmée : ce qui suit n'est pas sûr
        }
        // Ligne écrite après avoir vidé le volume : les étapes d'avant sont sur le disque.
        m_faites.insert(nonValidees);
        m_lignesValides << lignesNonValidees << ligne;
        nonValidees.clear();
        lignesNonValidees.clear();
        m_nonValidees.clear();
    }
}

void JournalInstallation::commencer(const QStringList& listes)
{
    QCryptographicHash empreinte(QCryptographicHash::Sha256);
    for (const QString& nom : listes) {
        QFile liste(resoudre(m_dossier + nom));
        // Une liste absente compte autrement qu'une liste vide.
        const QByteArray contenu = liste.open(QIODevice::ReadOnly) ? QByteArray("+") + liste.readAll() : QByteArray("-");
        empreinte.addData(QByteArray::number(contenu.size()) + ':' + contenu);
    }
    const QString hexa = QString::fromLatin1(empreinte.result().toHex());
    if (hexa != m_empreinte) {
        // Pas de journal, ou celui d'autres listes : rien n'est tenu pour fait.
        m_empreinte = hexa;
        m_faites.clear();
        m_nonValidees.clear();
        m_apres.reset();
        m_versionEnregistree = false;
        m_lignesValides = {enLigne({QStringLiteral("listes"), hexa})};
    }
    m_reprendreLaSuivante = m_apres && m_apres->isEmpty();
    // Réécrit sans l'éventuelle ligne coupée, à laquelle la suivante se collerait, ni les étapes non
    // validées, qui seront notées de nouveau une fois refaites.
    if (!ecrireAtomique(m_chemin, m_lignesValides.join('\n') + '\n'))
        throw Erreur(QStringLiteral("Impossible de créer le fichier \"") + m_chemin + QStringLiteral("\"."));
}

JournalInstallation::Etat JournalInstallation::etat(const QString& etape)
{
    const bool faite = m_faites.contains(etape);
    if (faite || m_nonValidees.contains(etape)) {
        if (m_apres == etape)
            m_reprendreLaSuivante = true;
        // Notée sans être validée : ce qu'elle a écrit peut manquer sur le disque.
        return faite ? Etat::Faite : Etat::AReprendre;
    }
    if (!m_reprendreLaSuivante)
        return Etat::AFaire;
    m_reprendreLaSuivante = false;
    m_apres.reset();
    return Etat::AReprendre;
}

void JournalInstallation::redonner(const QString& etape, RapportInstallation& rapport) const
{
    for (const QString& ligne : m_faites.value(etape))
        rapport.ajouterLigne(ligne);
}

void JournalInstallation::echecDEcriture() const
{
    throw Erreur(QStringLiteral("Impossible d'écrire dans le fichier \"") + m_chemin + QStringLiteral("\"."));
}

void JournalInstallation::ajouterDurablement(const QByteArray& ligne)
{
    if (!plateforme::ajouterDurablement(plateforme::resoudre(m_chemin.toStdString()), (ligne + '\n').toStdString()))
        echecDEcriture();
    m_lignesValides << ligne;
    // Les étapes sont sur le disque : leurs fichiers téléchargés ne servent plus à les refaire.
    m_enAttente = 0;
    for (const QString& fichier : std::as_const(m_aEffacer))
        QFile::remove(resoudre(fichier));
    m_aEffacer.clear();
}

void JournalInstallation::noterEtape(const QString& etape, const QStringList& lignes, const QString& aEffacer)
{
    // Écrite tout de suite (un arrêt du processus ne la perd pas), vidée sur le disque à la validation.
    const QByteArray ligne = enLigne({QStringLiteral("etape"), etape, QJsonArray::fromStringList(lignes)});
    {
        // Fermé avant une validation : Windows refuserait de rouvrir un fichier tenu ouvert en écriture.
        QFile fichier(resoudre(m_chemin));
        if (!fichier.open(QIODevice::WriteOnly | QIODevice::Append) || fichier.write(ligne + '\n') != ligne.size() + 1 ||
            !fichier.flush())
            echecDEcriture();
    }
    m_lignesValides << ligne;
    m_faites.insert(etape, lignes);
    if (!aEffacer.isEmpty())
        m_aEffacer << aEffacer;
    ++m_enAttente;
}

void JournalInstallation::valider()
{
    if (m_enAttente > 0)
        ajouterDurablement(enLigne({QStringLiteral("valide")}));
}

void JournalInstallation::noterEchec() { ajouterDurablement(enLigne({QStringLiteral("echec")})); }

void JournalInstallation::noterVersion()
{
    ajouterDurablement(enLigne({QStringLiteral("version")}));
    m_versionEnregistree = true;
}

void JournalInstallation::supprimer() { QFile::remove(resoudre(m_chemin)); }

}  // namespace noyau
