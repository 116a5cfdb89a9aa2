#include "TFormMiseAJour.h"

#include "ui_TFormMiseAJour.h"

#include "Polices.h"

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
}

TFormMiseAJour::~TFormMiseAJour() { delete ui; }

bool TFormMiseAJour::event(QEvent* evenement)
{
    const bool traite = QWidget::event(evenement);
    if (evenement->type() == QEvent::UpdateRequest)
        m_aRepeindre = false;
    return traite;
}

void TFormMiseAJour::afficher()
{
    if (!isVisible())
        aRepeindre();
    show();
}

void TFormMiseAJour::masquer() { hide(); }

void TFormMiseAJour::repeindre()
{
    if (!m_aRepeindre)
        return;
    repaint();
    m_aRepeindre = false;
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
    curseur.insertText(ligne);
    QScrollBar* defilement = ui->Memo_Installation->verticalScrollBar();
    defilement->setValue(defilement->maximum());
    aRepeindre();
}

QStringList TFormMiseAJour::lignes() const { return ui->Memo_Installation->toPlainText().split(u'\n'); }
