/*
 * Sets up the update component against a local test server and drives its windows.
 * preparerMajOnLine() creates the folder, the doubles and the server; publier() then fills the
 * server, and composant() builds the component on first use, as do the accessors that go through
 * it. The text readers turn the list and the entries into plain strings that tests can compare.
 * libererMajOnLine() takes everything down, the component before the server and the doubles.
 */
#include "MajOnLineTest.h"

#include "ControleTest.h"

#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "noyau/maj/VerificationSignature.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// To be called before the window's modal loop starts: the zero interval timer fires on each pass
// of the event loop and does nothing until the window is visible.
void pendantLAffichage(QWidget* fenetre, std::function<void()> action)
{
    auto* minuterie = new QTimer(fenetre);
    QObject::connect(minuterie, &QTimer::timeout, fenetre, [fenetre, minuterie, action] {
        if (!fenetre->isVisible())
            return;
        // Stopped before the action, which may open a dialog with its own event loop, where the
        // timer would fire again.
        minuterie->stop();
        minuterie->deleteLater();
        if (action)
            action();
        if (fenetre->isVisible())
            fenetre->close();
    });
    minuterie->start(0);
}

QByteArray section(const QByteArray& nom, const QList<QPair<QByteArray, QByteArray>>& cles)
{
    QByteArray texte = "[" + nom + "]\r\n";
    for (const auto& [cle, valeur] : cles)
        texte += cle + "=" + valeur + "\r\n";
    return texte;
}

// The text in plus is appended as it is, so it must hold whole lines, each ended by CR LF.
QByteArray entree(const QByteArray& nom, int taille, const QByteArray& plus)
{
    return "[" + nom + "]\r\nDenomination=Module " + nom + "\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille="
           + QByteArray::number(taille) + "\r\n" + plus;
}

void EnvironnementMajOnLine::preparerMajOnLine()
{
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
    // Set first, since telechargements() reads the folder back through A(). A failed QVERIFY
    // leaves only this function, so init() goes on.
    noyau::definirDossierApplication(m_dossier->path() + QStringLiteral("/app"));
    QVERIFY(QDir().mkpath(telechargements()));
    m_horloge = std::make_unique<HorlogeVirtuelle>();
    m_dialogues = std::make_unique<DialoguesScriptes>();
    m_shell = std::make_unique<ShellFactice>(m_horloge.get());
    m_serveur = std::make_unique<ServeurHttpTest>();
}

void EnvironnementMajOnLine::libererMajOnLine()
{
    noyau::definirClesDeConfiance(QStringList());
    // Destroying the component can still save the history, so what it uses must outlive it. The
    // shell then goes before the clock whose pointer it was given.
    detruireComposant();
    m_serveur.reset();
    m_shell.reset();
    m_dialogues.reset();
    m_horloge.reset();
    noyau::definirDossierApplication(QString());
    m_dossier.reset();
}

QString EnvironnementMajOnLine::A() const { return noyau::dossierApplication(); }

void EnvironnementMajOnLine::publier(const QByteArray& liste, const QByteArray& description)
{
    // URLMAJ.INI is under /maj but points to /fichiers, where the rest is served.
    m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI"), "[SERVEUR]\r\nLien=" + lien().toUtf8() + "\r\n");
    m_serveur->servir(QStringLiteral("/fichiers/ondrel.ini"), description);
    m_serveur->servir(QStringLiteral("/fichiers/LOGICIEL.INI"), "[LOGICIEL]\r\nVersion=2.29\r\n");
    m_serveur->servir(QStringLiteral("/fichiers/DOSSIERS.INI"), "[htdocs]\r\nOperation=1\r\n");
    m_serveur->servir(QStringLiteral("/fichiers/FICHIERS.INI"), liste);
}

TMajOnLine* EnvironnementMajOnLine::composant()
{
    if (!m_maj) {
        m_proprietaire = std::make_unique<QWidget>();
        m_maj = new TMajOnLine(m_proprietaire.get());
        m_maj->setURLDeTelechargement(base());
        m_maj->setFichierEnLigne(QStringLiteral("ondrel.ini"));
        m_maj->setNomLogiciel(QStringLiteral("Ondrel"));
        m_maj->setCheminLocal(QStringLiteral("Download"));
        m_maj->setNomDuFichierLog(QStringLiteral("historique.log"));
        m_maj->setVersionLogiciel(QStringLiteral("2.28"));
    }
    return m_maj;
}

void EnvironnementMajOnLine::detruireComposant()
{
    // Deleting the owner deletes its child, the component; the null pointer makes the next
    // composant() build a new one.
    m_proprietaire.reset();
    m_maj = nullptr;
}

TForm_Download* EnvironnementMajOnLine::download() { return composant()->Form_Download(); }

TForm_Log* EnvironnementMajOnLine::log() { return composant()->Form_Log(); }

QTreeWidget* EnvironnementMajOnLine::liste() { return controle<QTreeWidget>(*download(), "ListView_FichiersACharger"); }

QPushButton* EnvironnementMajOnLine::bouton(const char* nom) { return controle<QPushButton>(*download(), nom); }

QString EnvironnementMajOnLine::texte(const char* nom) { return controle<QLabel>(*download(), nom)->text(); }

const QList<QStringList>& EnvironnementMajOnLine::historique() { return composant()->Service().historique().lignes(); }

QStringList EnvironnementMajOnLine::lignesListe()
{
    QStringList lignes;
    for (int i = 0; i < liste()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = liste()->topLevelItem(i);
        // A checked row with an empty status reads a.zip|2.29|10||x.
        lignes << QStringList{l->text(0), l->text(1), l->text(2), l->text(3),
                              l->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-")}
                      .join(u'|');
    }
    return lignes;
}

QStringList EnvironnementMajOnLine::nomsDesEntrees()
{
    QStringList noms;
    for (const TUnEnregistrement& e : composant()->Entrees())
        noms << e.NomDuFichier + (e.Checked ? QStringLiteral("*") : QString());
    return noms;
}
