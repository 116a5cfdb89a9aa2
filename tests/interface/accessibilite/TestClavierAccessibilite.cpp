// Clavier et accessibilité : ordre de Tab de chaque onglet et fenêtre, Espace et Entrée sur les
// boutons dessinés, Échap, noms accessibles des contrôles qui agissent, valeur des barres de progression.
#include "ControleTest.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "interface/Accessibilite.h"
#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Log.h"
#include "interface/TForm_Menu.h"
#include "interface/TGProgress.h"
#include "interface/TImage.h"
#include "interface/TLabelTransparent.h"
#include "interface/TRpnButton.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Nom d'un contrôle dans l'ordre de Tab ; la barre d'onglets compte pour son classeur.
QString nomAuClavier(const QWidget* w)
{
    if (qobject_cast<const QTabBar*>(w) && w->parentWidget())
        return w->parentWidget()->objectName();
    return w->objectName();
}

// Contrôles atteints par Tab depuis `premier`, jusqu'au retour au premier.
QStringList ordreDeTab(QWidget* premier)
{
    premier->setFocus(Qt::TabFocusReason);
    QStringList ordre;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return ordre << QStringLiteral("<aucun>");
        if (i > 0 && focus == premier->focusProxy())
            break;
        if (i > 0 && focus == premier)
            break;
        ordre << nomAuClavier(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return ordre;
}

// Un contrôle qui agit : bouton, case, zone d'édition, liste, image ou étiquette cliquable, barre de
// progression ; ni les contrôles cachés exprès, ni les parties internes d'une liste (en-tête, ascenseurs).
bool agit(const QWidget* w)
{
    if (w->isHidden())
        return false;
    for (const QWidget* parent = w->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent))
            return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const TGProgress*>(w))
        return true;
    if (const auto* image = qobject_cast<const TImage*>(w))
        return image->estCliquable();
    if (const auto* etiquette = qobject_cast<const TLabelTransparent*>(w))
        return etiquette->estCliquable();
    return false;
}

// Objets que le lecteur d'écran atteint en parcourant l'arbre accessible depuis `racine`.
QObjectList atteintsParLeLecteur(QAccessibleInterface* racine)
{
    QObjectList atteints;
    for (int i = 0; i < racine->childCount(); ++i) {
        QAccessibleInterface* enfant = racine->child(i);
        if (!enfant)
            continue;
        atteints << enfant->object() << atteintsParLeLecteur(enfant);
    }
    return atteints;
}

// Légende telle qu'un utilisateur la dit : sans « & », numéro de liste (« 2- »), points de suite
// ni deux-points final, en minuscules ; vide pour une légende sans lettre ni chiffre (« + »).
QString legendeDite(QString texte)
{
    texte.remove(QLatin1Char('&'));
    texte = texte.simplified();
    texte.remove(QRegularExpression(QStringLiteral("^\\d+\\s*-\\s*")));
    texte.remove(QRegularExpression(QStringLiteral("(\\.\\.\\.|…|:)\\s*$")));
    texte = texte.trimmed().toLower();
    return texte.contains(QRegularExpression(QStringLiteral("[\\w]"))) ? texte : QString();
}

// Légende que montre un contrôle (bouton, case, étiquette cliquable), vide s'il n'en montre pas.
QString legendeVisible(const QWidget* w)
{
    if (const auto* bouton = qobject_cast<const QAbstractButton*>(w))
        return bouton->text();
    if (const auto* etiquette = qobject_cast<const TLabelTransparent*>(w))
        return etiquette->text();
    return {};
}

QString texteAccessible(QWidget* w, QAccessible::Text quoi)
{
    QAccessibleInterface* acces = QAccessible::queryAccessibleInterface(w);
    return acces ? acces->text(quoi) : QString();
}

}  // namespace

class TestClavierAccessibilite : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    // Réglages de l'installation de démonstration (serveur d'impression présent), sans recherche
    // de mise à jour au premier affichage.
    void preparerApplication(bool modeManuel = false)
    {
        QByteArray config = lireOctets(QStringLiteral(APPLICATION_DEMO "/config.ini"));
        config.replace("RechercheMAJAuto_2=1", "RechercheMAJAuto_2=0");
        if (modeManuel)
            config.replace("ActiverLeModeManuel=0", "ActiverLeModeManuel=1");
        ecrireOctets(dossier() + QStringLiteral("config.ini"), config);
    }

    // Fenêtre d'une ligne de controlesQuiAgissentNommes_data.
    static QWidget* fenetreNommee(TForm_Menu& menu, const QString& nom)
    {
        if (nom == QLatin1String("menu"))
            return &menu;
        return nom == QLatin1String("download") ? static_cast<QWidget*>(menu.MajOnLine->Form_Download())
                                                : static_cast<QWidget*>(menu.MajOnLine->Form_Log());
    }

    static void activer(QWidget* fenetre)
    {
        fenetre->show();
        QApplication::setActiveWindow(fenetre);
        QVERIFY(QTest::qWaitForWindowActive(fenetre));
    }

private slots:
    void initTestCase() { interface::installerAccessibilite(); }

    void init() { preparerEnvironnement(); }

    void cleanup() { libererEnvironnement(); }

    // --- Tab ---------------------------------------------------------------

    void ordreDeTabDuTableauDeBord_data()
    {
        QTest::addColumn<int>("onglet");  // -1 : panneau principal
        QTest::addColumn<bool>("modeManuel");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("panneau principal") << -1 << false
                                           << QStringList{"Button_Automatique", "Button_OptionsAvancees", "Button_QuitterLeMenu"};
        QTest::newRow("Mode 'Automatique'") << 0 << false
                                            << QStringList{"PageControl", "E_EntreEtape1et2", "E_EntreEtape2et3", "CB_http_127_0_0_1",
                                                           "CB_LancementServeurTomcatEnRetard", "E_LancementduServeurEnRetard",
                                                           "Button_Retour"};
        QTest::newRow("Mode 'Manuel', mode inactif") << 1 << false
                                                     << QStringList{"PageControl", "CB_ActiverLeModeManuel", "Button_Retour"};
        QTest::newRow("Mode 'Manuel', mode actif")
            << 1 << true
            << QStringList{"PageControl",          "CB_ActiverLeModeManuel",       "Edit_Configurer",
                           "Button_Configurer_Manuel", "Edit_LancerLeServeur",     "Button_Lancer_Serveur_Manuel",
                           "Button_Lancer_Application", "Edit_PortServeurApache",  "Button_AppliquerChangementServeurApache",
                           "Edit_PortServeurTomcat", "Button_Retour"};
        QTest::newRow("Mise à jour...") << 2 << false
                                        << QStringList{"PageControl", "Button_VerificationMAJ", "CB_VerificationAutomatique",
                                                       "Button_Retour"};
        QTest::newRow("Autres options") << 3 << false
                                        << QStringList{"PageControl", "CB_ReduitTableauDeBordAuLancementOndrel",
                                                       "CB_ExecuterIECommeNavigateur", "CB_AfficherFenetreServeurDansBarreDeTaches",
                                                       "CB_FermerAutoFenetreServeurWeb", "RpnButton_Sauvegarder", "RpnButton_Restaurer",
                                                       "Button_Retour"};
    }

    void ordreDeTabDuTableauDeBord()
    {
        QFETCH(int, onglet);
        QFETCH(bool, modeManuel);
        QFETCH(QStringList, attendu);
        preparerApplication(modeManuel);
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        activer(&fenetre);
        if (onglet >= 0) {
            QTest::keyClick(controle(fenetre, "Button_OptionsAvancees"), Qt::Key_Space);
            controle<QTabWidget>(fenetre, "PageControl")->setCurrentIndex(onglet);
            // L'ouverture du panneau y porte le clavier.
            QCOMPARE(nomAuClavier(QApplication::focusWidget()), QStringLiteral("PageControl"));
        }
        QCOMPARE(ordreDeTab(controle(fenetre, qPrintable(attendu.first()))), attendu);
    }

    void ordreDeTabDesFenetresDeMiseAJour_data()
    {
        QTest::addColumn<bool>("historique");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("téléchargement") << false
                                        << QStringList{"Button_RechercheMiseAJour", "ListView_FichiersACharger", "RpnButton_AfficherLog",
                                                       "Button_Fermer"};
        QTest::newRow("historique") << true
                                    << QStringList{"ListView_Log", "Rpn_Effacer", "CheckBox_TelechargementsDejaEffectues",
                                                   "Rpn_FermerDetail"};
    }

    void ordreDeTabDesFenetresDeMiseAJour()
    {
        QFETCH(bool, historique);
        QFETCH(QStringList, attendu);
        preparerApplication();
        TForm_Menu menu;
        QWidget* fenetre = historique ? static_cast<QWidget*>(menu.MajOnLine->Form_Log()) : menu.MajOnLine->Form_Download();
        activer(fenetre);
        QCOMPARE(ordreDeTab(controle(*fenetre, qPrintable(attendu.first()))), attendu);
        fenetre->close();
    }

    // --- Espace, Entrée, Échap ---------------------------------------------

    void toucheSurUnBoutonDessine_data()
    {
        QTest::addColumn<int>("touche");
        QTest::addColumn<int>("modificateurs");
        QTest::addColumn<int>("clics");
        QTest::newRow("Espace") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("Entrée") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("Entrée du pavé numérique") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Ctrl+Entrée") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("lettre") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
    }

    void toucheSurUnBoutonDessine()
    {
        QFETCH(int, touche);
        QFETCH(int, modificateurs);
        QFETCH(int, clics);
        QWidget fenetre;
        auto* bouton = new TRpnButton(&fenetre);
        bouton->setText(QStringLiteral("Démarrer"));
        activer(&fenetre);
        bouton->setFocus();
        QSignalSpy spy(bouton, &QAbstractButton::clicked);
        QTest::keyClick(bouton, Qt::Key(touche), Qt::KeyboardModifiers(modificateurs));
        QCOMPARE(spy.count(), clics);
    }

    // Échap ferme le panneau des options quel que soit le contrôle qui a le clavier ; sur le panneau
    // principal, elle ne fait rien (la fenêtre reste ouverte).
    void echapFermeLesOptions()
    {
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        activer(&fenetre);
        QWidget* options = controle(fenetre, "Panel_OptionsAvancees");
        for (const char* nom : {"PageControl", "E_EntreEtape1et2", "CB_http_127_0_0_1"}) {
            controle(fenetre, "Button_OptionsAvancees")->setFocus();
            QTest::keyClick(controle(fenetre, "Button_OptionsAvancees"), Qt::Key_Return);
            QVERIFY(options->isVisible());
            controle(fenetre, nom)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY2(!options->isVisible(), nom);
            QCOMPARE(QApplication::focusWidget(), controle(fenetre, "Button_OptionsAvancees"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(fenetre.isVisible());
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // Échap ferme la fenêtre de mise à jour comme sa case de fermeture : le libellé du bouton de
    // recherche reste (seul « Fermer » le remet à « Vérifier... »).
    void echapFermeLaFenetreDeTelechargement()
    {
        preparerApplication();
        TForm_Menu menu;
        TForm_Download* fenetre = menu.MajOnLine->Form_Download();
        activer(fenetre);
        auto* recherche = controle<QAbstractButton>(*fenetre, "Button_RechercheMiseAJour");
        recherche->setText(QStringLiteral("Vérification terminée"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!fenetre->isVisible());
        QCOMPARE(recherche->text(), QStringLiteral("Vérification terminée"));
    }

    // --- Noms accessibles ----------------------------------------------------

    void controlesQuiAgissentNommes_data()
    {
        QTest::addColumn<QString>("fenetre");
        QTest::newRow("tableau de bord") << "menu";
        QTest::newRow("téléchargement") << "download";
        QTest::newRow("historique") << "log";
    }

    void controlesQuiAgissentNommes()
    {
        QFETCH(QString, fenetre);
        preparerApplication();
        TForm_Menu menu;
        menu.ChangerFondComposants();
        QWidget* f = fenetreNommee(menu, fenetre);
        QStringList sansNom;
        // Un utilisateur qui dit ce qu'il voit (« Ok », « Exécuter ») atteint le contrôle : le nom
        // accessible d'un contrôle qui montre une légende commence par elle.
        QStringList sansLegende;
        int controles = 0;
        for (QWidget* w : f->findChildren<QWidget*>()) {
            if (!agit(w))
                continue;
            ++controles;
            const QString nom = texteAccessible(w, QAccessible::Name);
            if (nom.trimmed().isEmpty())
                sansNom << w->objectName() + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
            const QString legende = legendeDite(legendeVisible(w));
            if (!legende.isEmpty() && !nom.simplified().toLower().startsWith(legende))
                sansLegende << w->objectName() + QStringLiteral(" : « ") + legendeVisible(w) + QStringLiteral(" » / « ") + nom +
                                   QStringLiteral(" »");
        }
        QVERIFY(controles > 3);
        QVERIFY2(sansNom.isEmpty(), qPrintable(sansNom.join(u' ')));
        QVERIFY2(sansLegende.isEmpty(), qPrintable(sansLegende.join(QLatin1Char('\n'))));
    }

    // Les images qui agissent et les cases dont le libellé est une étiquette à part.
    void nomsEtDescriptions_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("nomAccessible");
        QTest::addColumn<QString>("description");  // vide : non vérifiée
        QTest::newRow("réduire") << "Image_Reduire" << "Réduire le tableau de bord"
                                 << "Réduit la fenêtre du tableau de bord dans la barre des tâches";
        QTest::newRow("PDF") << "Image_PDF2" << "Guide d'utilisation du 'Tableau de bord' (PDF)"
                             << "Ouvre le guide d'utilisation du tableau de bord";
        QTest::newRow("signe de mise à jour") << "Image_MAJ_Disponible" << "Mise à jour disponible" << "Ouvre l'écran de mise à jour";
        QTest::newRow("icône d'onglet") << "ImageQuelmor1" << "Mise à jour" << "";
        QTest::newRow("case et son étiquette")
            << "CB_FermerAutoFenetreServeurWeb" << "Fermer automatiquement la fenêtre du serveur en quittant le tableau de bord"
            << "Cette option est valable dans tous les modes de lancement (Automatique et Manuel)";
        QTest::newRow("case du mode manuel") << "CB_ActiverLeModeManuel" << "Activer le mode manuel" << "";
        QTest::newRow("bouton dessiné, bulle d'aide") << "Button_Automatique" << "Démarrer" << "Cliquez ici pour démarrer le logiciel";
        QTest::newRow("lien") << "Label_NoticeLanceur" << "Utilisation du 'Tableau de bord'" << "";
    }

    void nomsEtDescriptions()
    {
        QFETCH(QString, nom);
        QFETCH(QString, nomAccessible);
        QFETCH(QString, description);
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        QWidget* c = controle(fenetre, qPrintable(nom));
        QCOMPARE(texteAccessible(c, QAccessible::Name), nomAccessible);
        if (!description.isEmpty())
            QCOMPARE(texteAccessible(c, QAccessible::Description), description);
    }

    // Une image ou une étiquette qui agit se présente comme un bouton ou un lien que l'on presse ;
    // la presser fait ce que fait le clic.
    void imagesEtLiensPresses()
    {
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        QAccessibleInterface* image = QAccessible::queryAccessibleInterface(controle(fenetre, "Image_Reduire"));
        QCOMPARE(image->role(), QAccessible::Button);
        QCOMPARE(image->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(QAccessible::queryAccessibleInterface(controle(fenetre, "Image_FondKestran"))->role(), QAccessible::Graphic);

        QAccessibleInterface* lien = QAccessible::queryAccessibleInterface(controle(fenetre, "Label_AO_Reduire"));
        QCOMPARE(lien->role(), QAccessible::Link);
        auto* caseReduire = controle<QCheckBox>(fenetre, "CB_ReduitTableauDeBordAuLancementOndrel");
        const bool avant = caseReduire->isChecked();
        lien->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(caseReduire->isChecked(), avant);  // différé jusqu'au retour à la boucle
        QCoreApplication::processEvents();
        QCOMPARE(caseReduire->isChecked(), !avant);
        QCOMPARE(QAccessible::queryAccessibleInterface(controle(fenetre, "Label_AO_TableauDeBord"))->role(), QAccessible::StaticText);
    }

    // Sous le panneau des options, le panneau principal reste affiché pour le programme, mais le
    // lecteur d'écran n'en voit plus rien, ni « Démarrer » ni ses liens ; au retour, tout revient.
    void panneauPrincipalCacheSousLesOptions()
    {
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        activer(&fenetre);
        QWidget* principal = controle(fenetre, "Panel_MenuPrincipal");
        QAccessibleInterface* panneau = QAccessible::queryAccessibleInterface(principal);
        QAccessibleInterface* racine = QAccessible::queryAccessibleInterface(&fenetre);
        const auto atteint = [&](const char* nom) { return atteintsParLeLecteur(racine).contains(controle(fenetre, nom)); };
        QVERIFY(atteint("Button_Automatique"));
        QVERIFY(!panneau->state().invisible);

        controle<QAbstractButton>(fenetre, "Button_OptionsAvancees")->click();
        QVERIFY(principal->isVisible());
        QVERIFY(panneau->state().invisible);
        QCOMPARE(panneau->childCount(), 0);
        // Le panneau lui-même reste, marqué invisible ; aucun de ses contrôles (les onglets n'ont
        // pas d'objet à eux).
        for (QObject* objet : atteintsParLeLecteur(racine))
            if (objet)
                QVERIFY2(objet == principal || !principal->isAncestorOf(qobject_cast<QWidget*>(objet)),
                         qPrintable(objet->objectName()));
        QVERIFY(atteint("Button_Retour"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!panneau->state().invisible);
        QVERIFY(atteint("Button_Automatique"));
        QVERIFY(atteint("Label_NoticeLanceur"));
    }

    // La barre de progression donne sa valeur par l'interface de valeur, et son texte en pour cent.
    void valeurDesBarres()
    {
        TGProgress barre;
        barre.setAccessibleName(QStringLiteral("Progression globale"));
        barre.setValue(38);
        QAccessibleInterface* acces = QAccessible::queryAccessibleInterface(&barre);
        QCOMPARE(acces->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* valeur = acces->valueInterface();
        QVERIFY(valeur);
        QCOMPARE(valeur->currentValue().toInt(), 38);
        QCOMPARE(valeur->minimumValue().toInt(), 0);
        QCOMPARE(valeur->maximumValue().toInt(), 100);
        QCOMPARE(acces->text(QAccessible::Value), QStringLiteral("38%"));
        QCOMPARE(acces->text(QAccessible::Name), QStringLiteral("Progression globale"));
        valeur->setCurrentValue(90);  // lecture seule
        QCOMPARE(barre.value(), 38);
    }
};

QTEST_MAIN(TestClavierAccessibilite)
#include "TestClavierAccessibilite.moc"
