#include "noyau/maj/CleDeDemonstration.h"

#include "noyau/fichiers/Profil.h"
#include "noyau/maj/VerificationAuDemarrage.h"

#include <QUrl>

namespace noyau {

namespace {

// Une clé est donnée par sa ligne base64 ou par le fichier « .pub » entier : la dernière ligne la porte.
QString ligneDeCle(const QString& cle)
{
    const QStringList lignes = cle.trimmed().split(u'\n');
    return lignes.last().trimmed();
}

bool estIpv4DeBoucle(const QString& hote)
{
    const QStringList octets = hote.split(u'.');
    if (octets.size() != 4)
        return false;
    for (const QString& octet : octets) {
        bool ok = false;
        const int valeur = octet.toInt(&ok);
        if (!ok || octet.isEmpty() || octet.size() > 3 || valeur > 255 || !octet.at(0).isDigit())
            return false;
    }
    return octets.first().toInt() == 127;
}

}  // namespace

QString cleDeDemonstration() { return QStringLiteral(ONDREL_CLE_DEMO); }

bool estServeurLocal(const QString& adresse)
{
    // QUrl met l'hôte en minuscules et l'adresse IPv6 sous sa forme courte.
    const QUrl url(adresse, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString hote = url.host();
    return hote == QLatin1String("localhost") || estAdresseDeBoucle(hote);
}

bool estAdresseDeBoucle(const QString& ip) { return ip == QLatin1String("::1") || estIpv4DeBoucle(ip); }

QStringList clesPourLeServeur(const QString& adresse, const QStringList& cles, QString* refus)
{
    // « Pas de resultat » n'est pas un serveur mais l'absence de réponse des deux : son échec est
    // celui d'un serveur injoignable, pas un refus de clé.
    if (estServeurLocal(adresse) || adresse.startsWith(PasDeResultat + QLatin1Char('/')))
        return cles;
    return clesHorsBoucle(QUrl(adresse).host().isEmpty() ? adresse : QUrl(adresse).host(), cles, refus);
}

QStringList clesPourLaProvenance(const QString& adresseFinale, const QString& ip, const QStringList& cles, QString* refus)
{
    if (!estServeurLocal(adresseFinale))
        return clesPourLeServeur(adresseFinale, cles, refus);
    if (estAdresseDeBoucle(ip))
        return cles;
    return clesHorsBoucle(ip.isEmpty() ? QStringLiteral("adresse inconnue") : ip, cles, refus);
}

QStringList clesHorsBoucle(const QString& hote, const QStringList& cles, QString* refus)
{
    const QString demo = cleDeDemonstration();
    QStringList gardees;
    for (const QString& cle : cles)
        if (ligneDeCle(cle) != demo)
            gardees.append(cle);
    if (gardees.isEmpty() && !cles.isEmpty() && refus)
        *refus = QStringLiteral("ce programme est une construction de démonstration : sa clé de signature, publique, n'est "
                                "admise que pour un serveur de mise à jour local (127.0.0.1, ::1 ou localhost), pas pour "
                                "\"%1\"")
                     .arg(texteCourt(hote));
    return gardees;
}

}  // namespace noyau
