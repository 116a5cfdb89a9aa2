#include "noyau/commun/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace noyau {

namespace {
Dialogues* dialoguesEnPlace = nullptr;
HorlogeSysteme horlogeSysteme;
QHash<quint64, QPointer<QTimer>> minuteriesEnCours;
quint64 derniereMinuterie = 0;
Horloge* horlogeEnPlace = &horlogeSysteme;
QString dossierImpose;
}  // namespace

Dialogues& dialogues()
{
    // Pas de boîte par défaut ici : le noyau n'a pas de widgets, l'application installe la sienne.
    if (!dialoguesEnPlace)
        throw std::logic_error("Aucun service de dialogues installé");
    return *dialoguesEnPlace;
}

void installerDialogues(Dialogues* service) { dialoguesEnPlace = service; }

QDateTime Horloge::maintenantUtc() const { return QDateTime::currentDateTimeUtc(); }

// Aucune attente ne fait dormir le fil : elle passe par la boucle locale d'attendre.
void HorlogeSysteme::dormir(int millisecondes) { attendre(millisecondes); }

void HorlogeSysteme::attendre(int millisecondes)
{
    // Boucle locale réveillée par une minuterie : le fil de l'interface ne dort pas.
    QEventLoop boucle;
    QTimer::singleShot(millisecondes, Qt::PreciseTimer, &boucle, &QEventLoop::quit);
    boucle.exec(QEventLoop::ExcludeUserInputEvents);
}

void HorlogeSysteme::pomper() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

quint64 Horloge::apres(int millisecondes, QObject* contexte, std::function<void()> fonction)
{
    // Minuterie enfant du contexte : elle disparaît avec lui.
    auto* minuterie = new QTimer(contexte);
    minuterie->setSingleShot(true);
    const quint64 numero = ++derniereMinuterie;
    minuteriesEnCours.insert(numero, minuterie);
    // Disparue avec son contexte : son numéro n'est plus suivi.
    QObject::connect(minuterie, &QObject::destroyed, [numero] { minuteriesEnCours.remove(numero); });
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [numero, minuterie, fonction = std::move(fonction)] {
        minuteriesEnCours.remove(numero);
        minuterie->deleteLater();
        fonction();
    });
    minuterie->start(qMax(0, millisecondes));
    return numero;
}

void Horloge::annuler(quint64 numero)
{
    if (const QPointer<QTimer> minuterie = minuteriesEnCours.take(numero)) {
        minuterie->stop();
        minuterie->deleteLater();
    }
}

Horloge& horloge() { return *horlogeEnPlace; }

void installerHorloge(Horloge* service) { horlogeEnPlace = service ? service : &horlogeSysteme; }

QString dossierApplication()
{
    QString dossier = dossierImpose.isEmpty() ? QCoreApplication::applicationDirPath() : dossierImpose;
    dossier = QDir::toNativeSeparators(dossier);
    if (!dossier.endsWith(QDir::separator()))
        dossier += QDir::separator();
    return dossier;
}

void definirDossierApplication(const QString& dossier) { dossierImpose = dossier; }

}  // namespace noyau
