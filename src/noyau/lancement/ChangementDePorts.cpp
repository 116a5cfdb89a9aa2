/*
 * Moves the web and print servers to new ports by rewriting numbers in their configuration files
 * and in the application's address. changerPortsDesServeurs() gathers old and new ports, has newly
 * chosen ones confirmed, then hands paths and numbers to changerPorts(). That function prepares
 * each content in memory, checks the targets and only then writes. The search works on bytes and
 * compares whole numbers, so port 80 is not found inside 8080.
 */
#include "noyau/lancement/ChangementDePorts.h"

#include "noyau/commun/Erreur.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/lancement/PortsOccupes.h"
#include "noyau/reglages/Reglages.h"

#include "plateforme/Plateforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace noyau {

namespace {

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// Position de la première occurrence de `motif` + `ancien` non suivie d'un chiffre, ou -1.
qsizetype trouverPremier(const QByteArray& texte, const QByteArray& motif, const QByteArray& ancien, bool sansCasse)
{
    if (ancien.isEmpty())
        return -1;
    const QByteArray cherche = motif + ancien;
    // toLower() keeps the length, so a position found in the lowered copy is also valid in texte.
    const QByteArray dans = sansCasse ? texte.toLower() : texte;
    const QByteArray quoi = sansCasse ? cherche.toLower() : cherche;
    for (qsizetype position = dans.indexOf(quoi); position >= 0; position = dans.indexOf(quoi, position + 1)) {
        const qsizetype fin = position + quoi.size();
        // A motif already fixes what comes before the number; without one, the preceding digit
        // must be checked too. Looking for 80 in ":8080" fails twice: the first 80 is followed by
        // 8, the second preceded by 0.
        const bool chiffreAvant = motif.isEmpty() && position > 0 && estChiffre(texte.at(position - 1));
        const bool chiffreApres = fin < texte.size() && estChiffre(texte.at(fin));
        if (!chiffreAvant && !chiffreApres)
            return position;
    }
    return -1;
}

QByteArray lireFichier(const QString& chemin)
{
    QFile fichier(resoudre(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Impossible d'ouvrir le fichier \"%1\".").arg(chemin));
    return fichier.readAll();
}

// Une écriture atomique échouerait-elle ? Vérifié avant toute écriture.
void verifierEcriture(const QString& chemin)
{
    const QFileInfo cible(resoudre(chemin));
    const std::uint32_t attributs = plateforme::attributs(chemin.toStdString());
    // Invalid attributes don't refuse the path by themselves; the existence of the folder then
    // decides.
    const bool lectureSeule = attributs != plateforme::AttributsInvalides && (attributs & plateforme::AttributLectureSeule);
    if (lectureSeule || !cible.absoluteDir().exists())
        throw Erreur(QStringLiteral("Impossible de créer le fichier \"%1\".").arg(chemin));
}

// Port 0 becomes an empty text, which the replacement functions treat as not found: the content
// keeps its numbers.
QByteArray texteDuPort(quint16 port) { return port == 0 ? QByteArray() : QByteArray::number(port); }

void ecrireFichier(const QString& chemin, const QByteArray& contenu)
{
    if (!ecrireAtomique(chemin, contenu))
        throw Erreur(QStringLiteral("Impossible de créer le fichier \"%1\".").arg(chemin));
}

}  // namespace

QByteArray remplacerPremier(const QByteArray& texte, const QByteArray& motif, const QByteArray& ancien, const QByteArray& nouveau,
                            bool sansCasse)
{
    const qsizetype position = trouverPremier(texte, motif, ancien, sansCasse);
    if (position < 0)
        return texte;
    QByteArray resultat = texte;
    // The motif is written back as given, so a search without case turns "listen 80" into "Listen
    // 8080".
    resultat.replace(position, motif.size() + ancien.size(), motif + nouveau);
    return resultat;
}

// Skipped matches are not copied on the spot: debut stays put and they go out with the next piece.
// Changing 80 to 81 in "80 8080 80" gives "81 8080 81".
QByteArray remplacerChaqueNombre(const QByteArray& texte, const QByteArray& ancien, const QByteArray& nouveau)
{
    if (ancien.isEmpty())
        return texte;
    QByteArray resultat;
    qsizetype debut = 0;
    for (qsizetype position = texte.indexOf(ancien); position >= 0; position = texte.indexOf(ancien, position + 1)) {
        const qsizetype fin = position + ancien.size();
        if ((position > 0 && estChiffre(texte.at(position - 1))) || (fin < texte.size() && estChiffre(texte.at(fin))))
            continue;
        resultat += texte.mid(debut, position - debut) + nouveau;
        debut = fin;
        // The loop resumes at position + 1, hence fin - 1 to continue right after the replaced
        // number.
        position = fin - 1;
    }
    resultat += texte.mid(debut);
    return resultat;
}

// Blank lines are kept and a last line without an ending gains one: "a\n\nb" becomes
// "a\r\n\r\nb\r\n". Empty content stays empty.
QByteArray enLignesCrLf(const QByteArray& contenu)
{
    QByteArray resultat;
    resultat.reserve(contenu.size() + contenu.size() / 16);
    qsizetype debut = 0;
    while (debut < contenu.size()) {
        qsizetype fin = debut;
        while (fin < contenu.size() && contenu.at(fin) != '\r' && contenu.at(fin) != '\n')
            ++fin;
        resultat += contenu.mid(debut, fin - debut) + "\r\n";
        // CR LF is one ending; without this step its LF would count as an extra blank line.
        if (fin < contenu.size() && contenu.at(fin) == '\r' && fin + 1 < contenu.size() && contenu.at(fin + 1) == '\n')
            ++fin;
        debut = fin + 1;
    }
    return resultat;
}

// The new ports must not be 0, because their text would be empty and would be written in place of
// a number. The old ones may be.
QString changerPorts(const ChangementDePorts& c, const QString& adresse)
{
    const QByteArray ancienWeb = texteDuPort(c.ancienPortWeb);
    const QByteArray nouveauWeb = texteDuPort(c.nouveauPortWeb);
    const QByteArray ancienTomcat = texteDuPort(c.ancienPortTomcat);
    const QByteArray nouveauTomcat = texteDuPort(c.nouveauPortTomcat);

    // Tout est lu et calculé d'abord : un fichier manquant n'en laisse aucun à moitié changé.
    QByteArray modele = enLignesCrLf(lireFichier(c.cheminModele));
    modele = remplacerPremier(modele, "Listen ", ancienWeb, nouveauWeb, true);
    modele = remplacerPremier(modele, "ServerName localhost:", ancienWeb, nouveauWeb, true);

    // The address has no motif before its port, so the first whole number equal to the old port is
    // replaced. The conversions to and from the code page are there because remplacerPremier()
    // works on bytes.
    const QString nouvelleAdresse =
        depuisPageDeCode(remplacerPremier(versPageDeCode(adresse), QByteArray(), ancienWeb, nouveauWeb, false));

    const QByteArray fichierPort = "<?php define(\"PORT_TOMCAT\"," + nouveauTomcat + ");\r\n";

    // Each whole number equal to the old port changes, whatever setting it belongs to.
    const QByteArray configurationTomcat =
        remplacerChaqueNombre(enLignesCrLf(lireFichier(c.cheminConfigurationTomcat)), ancienTomcat, nouveauTomcat);

    // All three targets are checked before the first write, since an Erreur between two writes
    // would leave files that disagree on the ports.
    verifierEcriture(c.cheminModele);
    verifierEcriture(c.cheminFichierPort);
    verifierEcriture(c.cheminConfigurationTomcat);
    ecrireFichier(c.cheminModele, modele);
    ecrireFichier(c.cheminFichierPort, fichierPort);
    ecrireFichier(c.cheminConfigurationTomcat, configurationTomcat);
    return nouvelleAdresse;
}

// The web port is examined first; if both texts are wrong, only that one is reported.
QString refusDesPortsSaisis(const QString& portWeb, const QString& portImpression)
{
    for (const auto& [serveur, texte] : {std::pair{QStringLiteral("serveur Web"), portWeb},
                                         std::pair{QStringLiteral("serveur d'impression"), portImpression}})
        if (!portDepuisTexte(texte)) {
            const QString refus = texte.isEmpty() ? QStringLiteral("il est vide")
                                                  : QStringLiteral("« %1 » n'en est pas un").arg(texte);
            return QStringLiteral("Le port du %1 doit être un nombre de 1 à 65535, écrit sans espace ; %2. Aucun fichier n'a été modifié.")
                .arg(serveur, refus);
        }
    return {};
}

std::optional<QString> changerPortsDesServeurs(const Reglages& reglages, const Confirmer& confirmer)
{
    const QString A = dossierApplication();
    ChangementDePorts changement;
    changement.cheminModele = A + QStringLiteral("/conf/httpd.conf.tpl");
    // Les anciens ports sont ceux du dernier enregistrement des réglages.
    const PortsEnVigueur anciens = portsEnVigueur();
    changement.ancienPortWeb = anciens.web;
    changement.ancienPortTomcat = anciens.impression;
    changement.nouveauPortWeb = reglages.PortServeurApache;
    changement.nouveauPortTomcat = reglages.PortServeurTomcat;
    // Un nouveau port déjà pris est nommé avant tout changement ; un port inchangé n'est pas vérifié.
    QList<PortServeur> nouveaux;
    // Going from 80 to 8080 with the print port unchanged puts a single entry in the list. An old
    // port of 0 differs from a valid new one, so the new one is listed.
    if (changement.nouveauPortWeb != changement.ancienPortWeb)
        nouveaux.append({QStringLiteral("serveur Web"), QString::number(changement.nouveauPortWeb)});
    if (changement.nouveauPortTomcat != changement.ancienPortTomcat)
        nouveaux.append({QStringLiteral("serveur d'impression"), QString::number(changement.nouveauPortTomcat)});
    if (!confirmerPortsLibres(nouveaux, ActionSurLesPorts::ChangementDePort, confirmer))
        return std::nullopt;
    // The pieces are joined as they stand, so the settings must supply their own separators.
    changement.cheminFichierPort = A + reglages.CheminAccesAuFichierConfig + reglages.NomFichierPortTomcat;
    changement.cheminConfigurationTomcat = A + reglages.CheminAccesAuFichierConfigTomcat + reglages.NomFichierConfigurationPortDeTomcat;
    return changerPorts(changement, reglages.Lancer);
}

}  // namespace noyau
