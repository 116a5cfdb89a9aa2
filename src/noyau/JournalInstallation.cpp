/*
 * Keeps the progress of an installation on disk so that a later run can skip finished steps and
 * recognise the interrupted one. The constructor reads back the valid lines, then commencer()
 * compares the fingerprint of the lists and keeps or discards that state. After that, etat() is
 * asked about each step in order, and the noter methods append one line per event.
 */
#include "JournalInstallation.h"

#include "Erreur.h"
#include "Fichiers.h"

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
    // split() returns at least one element, even for an empty file, so there is always one to
    // remove. With "a\nb\nc", c is dropped; with "a\nb\n", only the empty tail is.
    lignes.removeLast();  // après le dernier LF : rien, ou une ligne coupée par l'arrêt
    for (const QByteArray& ligne : std::as_const(lignes)) {
        // Invalid JSON gives an empty array and therefore an empty kind, which ends in the last
        // branch.
        const QJsonArray tableau = QJsonDocument::fromJson(ligne).array();
        const QString sorte = tableau.at(0).toString();
        if (m_lignesValides.isEmpty()) {
            // Without a valid header the fingerprint stays empty, so commencer() starts a new
            // journal.
            if (sorte != QLatin1String("listes") || tableau.at(1).toString().isEmpty())
                return;
            m_empreinte = tableau.at(1).toString();
            // Empty but set: the header was written and no step finished yet, so the first step is
            // the one that was running.
            m_apres = QString();
        } else if (sorte == QLatin1String("etape") && !tableau.at(1).toString().isEmpty()) {
            QStringList texte;
            for (const QJsonValue& v : tableau.at(2).toArray())
                texte << v.toString();
            m_faites.insert(tableau.at(1).toString(), texte);
            m_apres = tableau.at(1).toString();
        } else if (sorte == QLatin1String("echec")) {
            // A reported failure is not an interruption: no step has to be resumed, but the
            // finished ones stay known.
            m_apres.reset();
        } else if (sorte == QLatin1String("version")) {
            m_apres.reset();
            m_versionEnregistree = true;
        } else {
            break;  // ligne abîmée : ce qui suit n'est pas sûr
        }
        m_lignesValides << ligne;
    }
}

void JournalInstallation::commencer(const QStringList& listes)
{
    QCryptographicHash empreinte(QCryptographicHash::Sha256);
    for (const QString& nom : listes) {
        QFile liste(resoudre(m_dossier + nom));
        // Une liste absente compte autrement qu'une liste vide.
        const QByteArray contenu = liste.open(QIODevice::ReadOnly) ? QByteArray("+") + liste.readAll() : QByteArray("-");
        // The length prefix keeps the boundaries between lists: an absent list gives "1:-", an
        // empty one "1:+", and "abc" gives "4:+abc". Moving bytes from one list to the next
        // therefore changes the fingerprint.
        empreinte.addData(QByteArray::number(contenu.size()) + ':' + contenu);
    }
    const QString hexa = QString::fromLatin1(empreinte.result().toHex());
    if (hexa != m_empreinte) {
        // Pas de journal, ou celui d'autres listes : rien n'est tenu pour fait.
        m_empreinte = hexa;
        m_faites.clear();
        m_apres.reset();
        m_versionEnregistree = false;
        m_lignesValides = {enLigne({QStringLiteral("listes"), hexa})};
    }
    // True only when the previous run stopped before finishing its first step; otherwise etat()
    // sets the flag on reaching the last finished step.
    m_reprendreLaSuivante = m_apres && m_apres->isEmpty();
    // Réécrit sans l'éventuelle ligne coupée, à laquelle la suivante se collerait.
    if (!ecrireAtomique(m_chemin, m_lignesValides.join('\n') + '\n'))
        throw Erreur(QStringLiteral("Impossible de créer le fichier \"") + m_chemin + QStringLiteral("\"."));
}

JournalInstallation::Etat JournalInstallation::etat(const QString& etape)
{
    // If the journal ends after D2, D1 and D2 are Faite, and D2 sets the flag. D3 then gets
    // AReprendre and clears it, and D4 gets AFaire. The call changes this state, so asking twice
    // about D3 would give two different answers.
    if (m_faites.contains(etape)) {
        if (m_apres == etape)
            m_reprendreLaSuivante = true;
        return Etat::Faite;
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

void JournalInstallation::ajouter(const QByteArray& ligne)
{
    // The disk comes first: if the write fails, the exception leaves the lines and steps in memory
    // unchanged.
    if (!plateforme::ajouterDurablement(plateforme::resoudre(m_chemin.toStdString()), (ligne + '\n').toStdString()))
        throw Erreur(QStringLiteral("Impossible d'écrire dans le fichier \"") + m_chemin + QStringLiteral("\"."));
    m_lignesValides << ligne;
}

void JournalInstallation::noterEtape(const QString& etape, const QStringList& lignes)
{
    ajouter(enLigne({QStringLiteral("etape"), etape, QJsonArray::fromStringList(lignes)}));
    // m_apres is left alone, since it describes where the previous run stopped, not this one.
    m_faites.insert(etape, lignes);
}

void JournalInstallation::noterEchec() { ajouter(enLigne({QStringLiteral("echec")})); }

void JournalInstallation::noterVersion()
{
    ajouter(enLigne({QStringLiteral("version")}));
    m_versionEnregistree = true;
}

void JournalInstallation::supprimer() { QFile::remove(resoudre(m_chemin)); }

}  // namespace noyau
