#include "noyau/commun/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QThread>

#include <stdexcept>

namespace noyau {

namespace {
Dialogues* dialoguesEnPlace = nullptr;
HorlogeSysteme horlogeSysteme;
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

void HorlogeSysteme::dormir(int millisecondes) { QThread::msleep(static_cast<unsigned long>(millisecondes)); }

void HorlogeSysteme::attendre(int millisecondes)
{
    // Boucle locale réveillée par une minuterie : le fil de l'interface ne dort pas.
    QEventLoop boucle;
    QTimer::singleShot(millisecondes, Qt::PreciseTimer, &boucle, &QEventLoop::quit);
    boucle.exec(QEventLoop::ExcludeUserInputEvents);
}

void HorlogeSysteme::pomper() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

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
