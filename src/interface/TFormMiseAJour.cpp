#include "TFormMiseAJour.h"

#include "ui_TFormMiseAJour.h"

#include "Polices.h"

#include "noyau/commun/Services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

TFormMiseAJour::TFormMiseAJour(QWidget* owner) : QWidget(owner, Qt::Tool), ui(new Ui::TFormMiseAJour)
{
    ui->setupUi(this);
    interface::appliquerDisposition(this);
    setFixedSize(689, 306);
    if (const QScreen* ecran = screen())
        move(ecran->availableGeometry().center() - rect().center());
    m_relache.setSingleShot(true);
    connect(&m_relache, &QTimer::timeout, this, &TFormMiseAJour::dessinerRetenu);
}

TFormMiseAJour::~TFormMiseAJour() { delete ui; }

bool TFormMiseAJour::event(QEvent* evenement)
{
    if (evenement->type() == QEvent::UpdateRequest && m_depuisDessin.isValid() &&
        m_depuisDessin.elapsed() < IntervalleDessin) {
        // Des milliers d'entrées à la suite : la fenêtre n'est pas redessinée au pompage de
        // chacune ; la demande est rendue à la fin de l'intervalle, l'utilisateur voit avancer le compte rendu.
        if (!m_relache.isActive())
            m_relache.start(IntervalleDessin - int(m_depuisDessin.elapsed()));
        return true;
    }
    const bool traite = QWidget::event(evenement);
    if (evenement->type() == QEvent::UpdateRequest) {
        m_aRepeindre = false;
        m_depuisDessin.start();
    }
    return traite;
}

void TFormMiseAJour::dessinerRetenu()
{
    m_relache.stop();
    m_depuisDessin.invalidate();
    QEvent demande(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &demande);
}

void TFormMiseAJour::afficher()
{
    if (!isVisible())
        aRepeindre();
    show();
}

void TFormMiseAJour::masquer()
{
    // Le dessin retenu est rendu avant de cacher : la fenêtre remontrée se redessine comme avant.
    if (m_relache.isActive())
        dessinerRetenu();
    hide();
}

void TFormMiseAJour::repeindre()
{
    if (m_relache.isActive())
        dessinerRetenu();
    if (!m_aRepeindre)
        return;
    repaint();
    m_aRepeindre = false;
    m_depuisDessin.start();
}

void TFormMiseAJour::definirTitre(const QString& texte)
{
    ui->Label2->setText(texte);
    aRepeindre();
}

QString TFormMiseAJour::titre() const { return ui->Label2->text(); }

void TFormMiseAJour::definirDetail(const QString& texte)
{
    ui->Label1->setText(texte);
    aRepeindre();
}

QString TFormMiseAJour::detail() const { return ui->Label1->text(); }

void TFormMiseAJour::ajouterLigne(const QString& ligne)
{
    // Toujours un nouveau paragraphe : la ligne vide du début reste la première ligne.
    QTextCursor curseur(ui->Memo_Installation->document());
    curseur.movePosition(QTextCursor::End);
    curseur.insertBlock();
    const int debut = curseur.position();
    curseur.insertText(ligne);
    QScrollBar* defilement = ui->Memo_Installation->verticalScrollBar();
    defilement->setValue(defilement->maximum());
    // Ce que le texte entier rendrait, sans le relire à chaque ligne : le texte inséré, relu du
    // document (fins de ligne devenues séparateurs de paragraphe), avec les conversions de toPlainText.
    curseur.setPosition(debut, QTextCursor::KeepAnchor);
    QString inseree = curseur.selectedText();
    for (QChar& c : inseree) {
        switch (c.unicode()) {
        case 0xFDD0:  // début et fin de cadre
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
    m_lignes += inseree.split(u'\n');
    aRepeindre();
}

QStringList TFormMiseAJour::lignes() const { return m_lignes; }

void TFormMiseAJour::signalerErreur(const QString& texte)
{
    noyau::dialogues().message(noyau::TypeBoite::Erreur, noyau::Boutons::Ok, texte);
}

