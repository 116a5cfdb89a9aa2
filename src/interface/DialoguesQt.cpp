/*
 * Answers the requests of noyau::Dialogues with modal Qt dialogs. Each call builds its dialog on
 * the stack over the active window, runs it with exec and turns the outcome into a noyau::Reponse
 * or a path. The two file choosers share their preparation, then set their own modes.
 */
#include "DialoguesQt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace interface {

namespace {

QString filtreQt(const QString& filtre)
{
    // Qt takes the patterns from the parentheses and the rest as the label: "*.txt" becomes "*.txt
    // (*.txt)".
    return filtre.isEmpty() ? QString() : QStringLiteral("%1 (%1)").arg(filtre);
}

void preparer(QFileDialog& dialogue, const noyau::DemandeFichier& demande)
{
    dialogue.setWindowTitle(demande.titre);
    dialogue.setDirectory(demande.dossierInitial.isEmpty() ? QDir::currentPath() : demande.dossierInitial);
    // Comes after setDirectory, since a bare name is looked up in the dialog's current folder.
    if (!demande.nomFichier.isEmpty())
        dialogue.selectFile(demande.nomFichier);
    if (!demande.filtre.isEmpty())
        dialogue.setNameFilter(filtreQt(demande.filtre));
    dialogue.setDefaultSuffix(demande.extensionParDefaut);
}

}  // namespace

noyau::Reponse DialoguesQt::message(noyau::TypeBoite type, noyau::Boutons boutons, const QString& texte)
{
    QMessageBox boite(QApplication::activeWindow());
    boite.setWindowTitle(QApplication::applicationDisplayName());
    boite.setText(texte);
    switch (type) {
    case noyau::TypeBoite::Simple: boite.setIcon(QMessageBox::NoIcon); break;
    case noyau::TypeBoite::Erreur: boite.setIcon(QMessageBox::Critical); break;
    case noyau::TypeBoite::Avertissement: boite.setIcon(QMessageBox::Warning); break;
    case noyau::TypeBoite::Information: boite.setIcon(QMessageBox::Information); break;
    case noyau::TypeBoite::Confirmation: boite.setIcon(QMessageBox::Question); break;
    }
    if (boutons == noyau::Boutons::OuiNon) {
        boite.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
        QAbstractButton* non = boite.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
        boite.exec();
        // With a single NoRole button and no Cancel, Qt makes it the escape button, so Escape or
        // closing the box answers Non.
        return boite.clickedButton() == non ? noyau::Reponse::Non : noyau::Reponse::Oui;
    }
    boite.addButton(QMessageBox::Ok);
    boite.exec();
    return noyau::Reponse::Ok;
}

QString DialoguesQt::choisirFichierAOuvrir(const noyau::DemandeFichier& demande)
{
    QFileDialog dialogue(QApplication::activeWindow());
    preparer(dialogue, demande);
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    dialogue.setFileMode(QFileDialog::ExistingFile);
    // Cancelling gives an empty string, which is how the caller tells it from a choice.
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialogue.selectedFiles().constFirst());
}

QString DialoguesQt::choisirFichierAEnregistrer(const noyau::DemandeFichier& demande)
{
    QFileDialog dialogue(QApplication::activeWindow());
    preparer(dialogue, demande);
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setFileMode(QFileDialog::AnyFile);
    // The option is phrased the other way round, hence the negation: confirmerEcrasement true
    // leaves Qt's overwrite question on.
    dialogue.setOption(QFileDialog::DontConfirmOverwrite, !demande.confirmerEcrasement);
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialogue.selectedFiles().constFirst());
}

}  // namespace interface
