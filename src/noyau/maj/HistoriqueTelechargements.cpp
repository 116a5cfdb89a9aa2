/*
 * Keeps the download history as rows of text fields and moves it to and from a tab-separated file.
 * New rows enter at the head with their failure reason in a parallel list, and rows read from the
 * file go to the tail without one, so a position means the same row in both lists.
 */
#include "noyau/maj/HistoriqueTelechargements.h"

#include "noyau/fichiers/Fichiers.h"

#include <QFile>

namespace noyau {

void HistoriqueTelechargements::ajouterEnTete(const Ligne& ligne, const QString& raison)
{
    m_lignes.prepend(ligne);
    m_raisons.prepend(raison);
}

void HistoriqueTelechargements::vider()
{
    m_lignes.clear();
    m_raisons.clear();
}

// Rows loaded from the file lie past the end of m_raisons, where value() gives an empty string.
QString HistoriqueTelechargements::raison(qsizetype position) const { return m_raisons.value(position); }

HistoriqueTelechargements::Ligne HistoriqueTelechargements::decouper(QStringView ligne)
{
    Ligne champs;
    qsizetype debut = 0;
    // Writing T for a tab, aTTb gives a, an empty field and b, while aT gives only a because debut
    // then equals the size.
    while (debut < ligne.size()) {
        const qsizetype tab = ligne.indexOf(u'\t', debut);
        if (tab < 0) {
            champs.append(ligne.sliced(debut).toString());
            break;
        }
        champs.append(ligne.sliced(debut, tab - debut).toString());
        debut = tab + 1;
    }
    return champs;
}

bool HistoriqueTelechargements::LoadListviewStrings(const QString& chemin)
{
    QFile fichier(resoudre(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    const QByteArray octets = fichier.readAll();
    // readAll() returns what it could read even on failure, so the error state is tested before
    // m_lignes is touched.
    if (fichier.error() != QFileDevice::NoError)
        return false;
    const QString texte = depuisPageDeCode(octets);
    // Lignes finies par CR LF, CR seul ou LF seul.
    QList<Ligne> lues;
    qsizetype debut = 0;
    while (debut < texte.size()) {
        qsizetype fin = debut;
        while (fin < texte.size() && texte[fin] != u'\r' && texte[fin] != u'\n')
            ++fin;
        Ligne champs = decouper(QStringView(texte).sliced(debut, fin - debut));
        if (!champs.isEmpty())
            lues.append(std::move(champs));
        debut = fin;
        if (debut < texte.size())
            debut += (texte[debut] == u'\r' && debut + 1 < texte.size() && texte[debut + 1] == u'\n') ? 2 : 1;
    }
    m_lignes.append(lues);
    return true;
}

bool HistoriqueTelechargements::SaveListviewStrings(const QString& chemin) const
{
    QString texte;
    for (const Ligne& ligne : m_lignes) {
        texte += ligne.join(u'\t');
        texte += QLatin1String("\r\n");
    }
    return ecrireAtomique(chemin, versPageDeCode(texte));
}

bool HistoriqueTelechargements::DejaTelecharge(const QString& nomDuFichier, const QString& version) const
{
    // A line of the file may hold fewer than eight fields, hence the size test before index 7.
    for (const Ligne& ligne : m_lignes)
        if (ligne.size() >= 8 && ligne[0] == nomDuFichier && ligne[1] == version && ligne[7] == QLatin1String("True"))
            return true;
    return false;
}

}  // namespace noyau
