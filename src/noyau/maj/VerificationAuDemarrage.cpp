#include "noyau/maj/VerificationAuDemarrage.h"

#include "noyau/commun/Services.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/maj/ListesSignees.h"
#include "noyau/maj/MiseAJourEnLigne.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/reglages/Reglages.h"

#include <QFile>

namespace noyau {

namespace {

bool chercher(MiseAJourEnLigne& service, const QString& base, const QString& nom, const QString& local)
{
    return service.telechargerFichier(base, nom, local, QStringLiteral("-"), QStringLiteral("-"));
}

// Avec sa signature, quand les fichiers de mise à jour sont signés.
void effacer(const QString& chemin)
{
    QFile::remove(resoudre(chemin));
    QFile::remove(resoudre(chemin + QStringLiteral(".minisig")));
}

}  // namespace

QString TrouverServeurMAJ(MiseAJourEnLigne& service, const Reglages& reglages)
{
    const QString local = dossierApplication() + QStringLiteral("URLMAJ.INI");
    // Un refus de signature vu ici est celui que la recherche montrera si aucun serveur ne répond.
    service.oublierRefus();
    for (const QString& base : {reglages.URLDeTelechargement1, reglages.URLDeTelechargement2})
        if (chercher(service, base, QStringLiteral("URLMAJ.INI"), local))
            return base;
    return PasDeResultat;
}

AnnonceMiseAJour VerifierMAJAuDemarrage(MiseAJourEnLigne& service, Reglages& reglages, const QDateTime& maintenant)
{
    // Bornée dès le début : un serveur muet ne retient pas la vérification au-delà de l'échéance.
    const MiseAJourEnLigne::Borne borne(service);

    const QString A = dossierApplication();
    AnnonceMiseAJour annonce;
    const auto echec = [&] {
        annonce.raison = service.raison();
        return annonce;
    };
    if (!chercher(service, TrouverServeurMAJ(service, reglages), QStringLiteral("URLMAJ.INI"), A + QStringLiteral("URLMAJ.INI")))
        return echec();
    annonce.serveurJoint = true;
    const QString lien = lireLienServeur(A + QStringLiteral("URLMAJ.INI"));
    effacer(A + QStringLiteral("URLMAJ.INI"));
    const QString cheminDescription = A + QStringLiteral("VERSION.INI");
    if (!chercher(service, lien, reglages.FichierEnLigne, cheminDescription))
        return echec();
    const DescriptionMaj description = lireDescriptionMaj(cheminDescription);
    effacer(cheminDescription);
    // Le nom vient du serveur : la liste est gardée sous un nom fixe, pour qu'elle ne remplace pas un
    // fichier de l'application (config.ini...) ; un nom qui n'est pas simple n'est pas suivi.
    const QString copie = A + QStringLiteral("FICHIERS.INI");
    if (!estNomDeFichierSimple(description.fichiers)) {
        annonce.raison = QStringLiteral("nom de liste \"%1\" refusé").arg(texteCourt(description.fichiers));
        return annonce;
    }
    // Bornée comme à la recherche : une publication que la recherche propose est aussi annoncée.
    if (!service.telechargerListeFichiers(lien, description, copie))
        return echec();
    annonce.version = versionDeLaListe(copie, QStringLiteral("0"));
    annonce.nom = texteCourt(Profil(copie).lire(QStringLiteral("AFaireDebut.maj"), QStringLiteral("Denomination"), QStringLiteral("Aucune  information")));
    annonce.versionInstallee = reglages.relireVersionInstallee();
    // Signée, la liste n'est annoncée que liée par sa publication, comme à la recherche.
    const ControlePublication controle =
        clesDeConfiance().isEmpty()
            ? ControlePublication()
            : controlerPublication(description, reglages.FichierEnLigne, copie, std::nullopt, reglages.VersionInstallee, maintenant);
    effacer(copie);
    annonce.raison = controle.raison;
    annonce.disponible = controle.refus == ControlePublication::Refus::Aucun && versionPlusGrande(annonce.version, reglages.VersionInstallee);
    return annonce;
}

void EffacerFichiersDeLaVerification()
{
    const QString A = dossierApplication();
    for (const QString& nom : {QStringLiteral("URLMAJ.INI"), QStringLiteral("VERSION.INI"), QStringLiteral("FICHIERS.INI")}) {
        effacer(A + nom);
        effacer(A + nom + QStringLiteral(".a-verifier"));
    }
}

}  // namespace noyau
