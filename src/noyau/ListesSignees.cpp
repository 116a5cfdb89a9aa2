/*
 * Checks a downloaded update in two stages: the signatures of its lists, then the SHA-256 of a
 * file against the expected value. Both stages depend on clesDeConfiance() and let everything
 * through when it returns no key.
 */
#include "ListesSignees.h"

#include "Empreinte.h"
#include "Fichiers.h"
#include "VerificationSignature.h"

namespace noyau {

QString refusDesListesSignees(const QString& dossierTelechargement)
{
    const QStringList cles = clesDeConfiance();
    if (cles.isEmpty())
        return {};
    for (const QString& nom : {QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI")}) {
        const QString liste = dossierTelechargement + nom;
        // Sans liste des dossiers, il n'y a pas d'opération sur les dossiers à croire.
        if (nom == QLatin1String("DOSSIERS.INI") && !fichierExiste(liste))
            continue;
        // FICHIERS.INI gets here even when it is absent; only DOSSIERS.INI may be missing.
        const QString raison = verifierSignature(liste, cles);
        if (!raison.isEmpty())
            return QStringLiteral("La mise à jour est refusée : la liste \"%1\" n'a pas de signature valide de l'éditeur (%2). "
                                  "Rien n'a été installé ; téléchargez de nouveau la mise à jour.")
                .arg(nom, raison);
    }
    return {};
}

bool empreinteConforme(const QString& fichier, const QString& sha256Attendu)
{
    if (clesDeConfiance().isEmpty())
        return true;
    Empreinte empreinte = Empreinte::sha256();
    // toHex() gives lowercase digits, so the expected text is trimmed and lowercased first: " AB12
    // " compares as "ab12". An empty expected value is refused.
    return empreinte.ajouterFichier(resoudre(fichier))
           && empreinte.resultat().toHex() == sha256Attendu.trimmed().toLatin1().toLower() && !sha256Attendu.trimmed().isEmpty();
}

}  // namespace noyau
