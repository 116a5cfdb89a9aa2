#!/usr/bin/env python3
# Le tableau de bord vu par un lecteur d'écran, par le vrai bus d'accessibilité (AT-SPI) :
# liste les contrôles qui agissent de chaque panneau, onglet et fenêtre, échoue sur un contrôle
# sans nom, puis lit la valeur des barres de progression pendant un téléchargement.
#
# Usage : /usr/bin/python3 arbre_accessible.py <lanceur> <examples/application> <1 si la clé de démonstration est intégrée>
# Le script se relance lui-même sous un Xvfb (numéro d'écran libre) et une session D-Bus à lui.
# Le téléchargement vient d'un serveur HTTP sur 127.0.0.1 (port libre) tenu par ce script : il
# envoie la moitié du fichier puis se tait, si bien que la progression reste lisible. Ce serveur
# signe avec la clé de démonstration : dans une construction de l'éditeur, qui ne croit que sa clé,
# les fenêtres de mise à jour ne sont pas vérifiées, et le script le dit.
import http.server
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import warnings

import gi
import hashlib

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

TITRE = "TABLEAU DE BORD de l'application Ondrel"
TAILLE = 100000
ROLES_QUI_AGISSENT = {
    "push button", "check box", "radio button", "toggle button", "page tab", "link", "text", "entry",
    "password text", "spin button", "combo box", "list", "list box", "table", "tree table", "tree",
    "progress bar", "slider",
}
DELAI = 20.0  # secondes au plus pour qu'une fenêtre ou une valeur attendue paraisse


class Serveur(http.server.BaseHTTPRequestHandler):
    fichiers = {}
    fin = threading.Event()

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/fichiers/gros.maj":
            # La moitié du fichier, puis plus rien tant que le test tourne.
            self.send_response(200)
            self.send_header("Content-Length", str(TAILLE))
            self.end_headers()
            self.wfile.write(b"x" * (TAILLE // 2))
            self.wfile.flush()
            Serveur.fin.wait(120)
            return
        contenu = Serveur.fichiers.get(self.path)
        if contenu is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(contenu)))
        self.end_headers()
        self.wfile.write(contenu)


def signer(fichiers, cle):
    # Les fichiers de description signés avec la clé de la démonstration, celle que la construction
    # intègre par défaut ; sans clé intégrée, les signatures servies sont simplement ignorées.
    dossier = tempfile.mkdtemp(prefix="ondrel-signatures-")
    for chemin in [c for c in fichiers if not c.endswith(".maj")]:
        local = os.path.join(dossier, os.path.basename(chemin))
        with open(local, "wb") as f:
            f.write(fichiers[chemin])
        subprocess.run(["minisign", "-S", "-s", cle, "-m", local], check=True, stdout=subprocess.DEVNULL)
        with open(local + ".minisig", "rb") as f:
            fichiers[chemin + ".minisig"] = f.read()
    shutil.rmtree(dossier)


def demarrer_serveur(cle):
    serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Serveur)
    serveur.daemon_threads = True
    port = serveur.server_address[1]
    base = "http://127.0.0.1:%d" % port
    ini = lambda texte: texte.replace("\n", "\r\n").encode("cp1252")  # noqa: E731
    Serveur.fichiers = {
        "/maj/URLMAJ.INI": ini("[SERVEUR]\nLien=%s/fichiers\n" % base),
        "/fichiers/LOGICIEL.INI": ini("[LOGICIEL]\nNom=Ondrel\nVersion=2.29\n"),
        "/fichiers/DOSSIERS.INI": ini("[nouveautes]\nChemin=htdocs\nOperation=1\nbloquant=1\n"),
        "/fichiers/FICHIERS.INI": ini("[gros.maj]\nVersionMini=2.00\nDenomination=Gros correctif 2.29\n"
                                      "Destination=htdocs\nVersion=2.29\nTaille=%d\nSha256=%s\n"
                                      "[AFaire.maj]\nDestination=htdocs\nVersion=2.29\nobligatoire=0\nTaille=1\nSha256=%s\n"
                                      % (TAILLE, hashlib.sha256(b"x" * TAILLE).hexdigest(), hashlib.sha256(b"m").hexdigest())),
    }
    # L'enregistrement de la publication qui lie les deux listes à la version 2.29.
    mesures = lambda nom: "Taille=%d\nSha256=%s\n" % (len(Serveur.fichiers[nom]),  # noqa: E731
                                                      hashlib.sha256(Serveur.fichiers[nom]).hexdigest())
    Serveur.fichiers["/fichiers/ondrel.ini"] = ini(
        "[LOGICIEL]\nNom=LOGICIEL.INI\n[FICHIERS]\nNom=FICHIERS.INI\n%s[DOSSIERS]\nNom=DOSSIERS.INI\n%s"
        "[PUBLICATION]\nVersion=2.29\nExpire=2099-12-31T00:00:00Z\n"
        % (mesures("/fichiers/FICHIERS.INI"), mesures("/fichiers/DOSSIERS.INI")))
    signer(Serveur.fichiers, cle)
    threading.Thread(target=serveur.serve_forever, daemon=True).start()
    return serveur, base


def preparer_application(lanceur, modele, base):
    dossier = tempfile.mkdtemp(prefix="ondrel-atspi-")
    application = os.path.join(dossier, "application")
    shutil.copytree(modele, application)
    shutil.copy(lanceur, os.path.join(application, "lanceur"))
    chemin = os.path.join(application, "config.ini")
    with open(chemin, encoding="utf-8") as f:
        lignes = f.read().splitlines()
    remplacements = {"URLDeTelechargement1": base + "/maj", "URLDeTelechargement2": base + "/maj",
                     "RechercheMAJAuto_2": "0"}
    with open(chemin, "w", encoding="utf-8", newline="\r\n") as f:
        for ligne in lignes:
            cle = ligne.split("=", 1)[0].strip()
            f.write("%s=%s\n" % (cle, remplacements[cle]) if cle in remplacements else ligne + "\n")
    return dossier, application


def attendre(condition, quoi):
    fin = time.monotonic() + DELAI
    while time.monotonic() < fin:
        resultat = condition()
        if resultat:
            return resultat
        time.sleep(0.2)
    raise SystemExit("ÉCHEC : %s n'est pas venu" % quoi)


def application_du_tableau_de_bord():
    bureau = Atspi.get_desktop(0)
    for i in range(bureau.get_child_count()):
        app = bureau.get_child_at_index(i)
        if app is not None and app.get_name() == TITRE:
            return app
    return None


def montre(noeud):
    etats = noeud.get_state_set()
    return etats.contains(Atspi.StateType.SHOWING) and etats.contains(Atspi.StateType.VISIBLE)


def montre_en_entier(noeud):
    return noeud is not None and montre(noeud)


def agit(noeud):
    role = noeud.get_role_name()
    if role in ROLES_QUI_AGISSENT:
        return True
    action = noeud.get_action_iface()
    return action is not None and action.get_n_actions() > 0


def parcourir(noeud, trouves, profondeur=0):
    """Contrôles affichés qui agissent, sans descendre dans les listes (lignes et en-têtes)."""
    if profondeur > 40:
        return
    for i in range(noeud.get_child_count()):
        enfant = noeud.get_child_at_index(i)
        if enfant is None or not montre(enfant):
            continue
        if agit(enfant):
            trouves.append(enfant)
            if enfant.get_role_name() in ("list", "list box", "table", "tree table", "tree", "page tab list"):
                continue
        parcourir(enfant, trouves, profondeur + 1)


def lister(titre, racine, sans_nom):
    trouves = []
    parcourir(racine, trouves)
    print("== %s" % titre)
    for noeud in trouves:
        nom = noeud.get_name() or ""
        description = noeud.get_description() or ""
        etat = "" if noeud.get_state_set().contains(Atspi.StateType.ENABLED) else " (inactif)"
        print("  %-13s %s%s%s" % (noeud.get_role_name(), repr(nom) if nom else "<SANS NOM>", etat,
                                  " — " + description if description and description != nom else ""))
        if not nom.strip():
            sans_nom.append("%s / %s" % (titre, noeud.get_role_name()))
    return trouves


def chercher(racine, role, nom, profondeur=0, prefixe=False):
    if profondeur > 40:
        return None
    for i in range(racine.get_child_count()):
        enfant = racine.get_child_at_index(i)
        if enfant is None:
            continue
        nom_enfant = enfant.get_name() or ""
        if enfant.get_role_name() == role and (nom_enfant.startswith(nom) if prefixe else nom_enfant == nom):
            return enfant
        trouve = chercher(enfant, role, nom, profondeur + 1, prefixe)
        if trouve is not None:
            return trouve
    return None


def etiquettes(racine):
    """Étiquettes sous `racine` (le texte d'une boîte de message)."""
    trouves = []
    for i in range(racine.get_child_count()):
        enfant = racine.get_child_at_index(i)
        if enfant is None:
            continue
        if enfant.get_role_name() in ("label", "static"):
            trouves.append(enfant)
        trouves += etiquettes(enfant)
    return trouves


def presser(noeud):
    action = noeud.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) in ("Press", "press", "click", "SetFocus") or i == action.get_n_actions() - 1:
            action.do_action(i)
            return
    raise SystemExit("ÉCHEC : %s ne se presse pas" % noeud.get_name())


def fenetre(app, titre=None, role=None):
    """Fenêtre affichée de l'application, par son titre ou par son rôle (« alert » : boîte de message)."""
    for i in range(app.get_child_count()):
        f = app.get_child_at_index(i)
        if f is not None and (titre is None or f.get_name() == titre) and (role is None or f.get_role_name() == role) \
                and montre(f):
            return f
    return None


def environnement_graphique():
    """Sans affichage : un Xvfb sur un numéro libre (-displayfd), puis une session D-Bus propre."""
    if "ONDREL_ATSPI_PRET" in os.environ:
        return None
    lecture, ecriture = os.pipe()
    # Un numéro tiré au hasard loin des premiers, que d'autres programmes prennent sur une machine partagée.
    numero_voulu = 300 + random.randrange(600)
    while os.path.exists("/tmp/.X%d-lock" % numero_voulu):
        numero_voulu += 1
    xvfb = subprocess.Popen(["Xvfb", ":%d" % numero_voulu, "-displayfd", str(ecriture), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-noreset"],
                            pass_fds=(ecriture,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ecriture)
    numero = b""
    while not numero.endswith(b"\n"):
        morceau = os.read(lecture, 16)
        if not morceau:
            raise SystemExit("ÉCHEC : Xvfb n'a pas démarré")
        numero += morceau
    os.close(lecture)
    env = dict(os.environ, DISPLAY=":" + numero.decode().strip(), ONDREL_ATSPI_PRET="1")
    try:
        return subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv, env=env)
    finally:
        xvfb.terminate()
        xvfb.wait(10)


def fenetres_de_mise_a_jour(app, principale, processus, sans_nom):
    """Fenêtres de mise à jour et d'historique, puis barres de progression pendant un téléchargement."""
    # Fenêtre de mise à jour : la recherche a lieu à son ouverture.
    presser(chercher(principale, "page tab", "Mise à jour..."))
    presser(attendre(lambda: chercher(principale, "push button", "Vérifier la disponibilité de nouvelles mises à jour..."),
                     "le bouton de vérification"))
    telechargement = attendre(lambda: fenetre(app, "Mise à jour..."), "la fenêtre de mise à jour")
    attendre(lambda: chercher(telechargement, "push button", "Vérification terminée"), "la fin de la recherche")
    bouton = attendre(lambda: chercher(telechargement, "push button", "Télécharger", prefixe=True), "le bouton de téléchargement")
    if not bouton.get_state_set().contains(Atspi.StateType.ENABLED):
        raise SystemExit("ÉCHEC : « %s » inactif après la recherche" % bouton.get_name())
    lister("Fenêtre « Mise à jour... »", telechargement, sans_nom)

    presser(chercher(telechargement, "push button", "Afficher le détail des téléchargements"))
    historique = attendre(lambda: fenetre(app, "Informations supplémentaires"), "la fenêtre d'historique")
    lister("Fenêtre « Informations supplémentaires »", historique, sans_nom)
    presser(chercher(historique, "push button", "Fermer détail des téléchargements..."))
    attendre(lambda: fenetre(app, "Informations supplémentaires") is None, "la fermeture de l'historique")

    # Les barres sont cherchées avant : pendant le téléchargement, seules leurs valeurs sont lues.
    barres = {nom: chercher(telechargement, "progress bar", nom) for nom in ("Progression du fichier en cours", "Progression globale")}
    for nom, barre in barres.items():
        if barre is None:
            raise SystemExit("ÉCHEC : barre « %s » introuvable" % nom)
    presser(bouton)
    # L'avertissement qui précède le téléchargement, accepté comme le ferait l'utilisateur.
    avis = attendre(lambda: fenetre(app, role="alert"), "l'avertissement avant le téléchargement")
    print("== Boîte avant le téléchargement : %s" % " ".join(t.get_name() for t in etiquettes(avis)))
    presser(attendre(lambda: chercher(avis, "push button", "OK"), "le bouton OK de l'avertissement"))
    attendre(lambda: fenetre(app, role="alert") is None, "la fermeture de l'avertissement")
    # Pendant le téléchargement, le tableau de bord ne répond qu'à chaque rappel de progression
    # (environ une fois par seconde quand le serveur se tait) : peu de questions, et les mêmes.
    def progression():
        if processus.poll() is not None:
            raise SystemExit("ÉCHEC : le tableau de bord s'est arrêté (code %s)" % processus.returncode)
        return barres["Progression du fichier en cours"].get_value_iface().get_current_value() >= 50
    attendre(progression, "une progression de 50 %")
    print("== Pendant le téléchargement (50 000 octets reçus sur 100 000)")
    for nom, barre in barres.items():
        valeur = barre.get_value_iface()
        print("  %-32s valeur %g (de %g à %g)" % (nom, valeur.get_current_value(), valeur.get_minimum_value(),
                                                 valeur.get_maximum_value()))
    # Le fil de la fenêtre ne répond qu'entre deux rappels de progression : une lecture qui tombe
    # pendant le transfert peut revenir vide. La barre doit rester à 50 tant que le serveur se tait.
    fichier = barres["Progression du fichier en cours"].get_value_iface()
    lectures = []
    def a_cinquante():
        lectures.append(fichier.get_current_value())
        return lectures[-1] == 50
    try:
        attendre(a_cinquante, "la progression du fichier en cours à 50")
    except SystemExit:
        raise SystemExit("ÉCHEC : progression du fichier en cours %s au lieu de 50" % ", ".join("%g" % v for v in lectures[-5:]))


def main():
    code = environnement_graphique()
    if code is not None:
        sys.exit(code)
    lanceur, modele, cle_demo_integree = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    serveur, base = demarrer_serveur(os.path.join(os.path.dirname(os.path.abspath(modele)), "cle-demo", "cle-demo.key"))
    dossier, application = preparer_application(lanceur, modele, base)
    environnement = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                         QT_QPA_PLATFORM="xcb")
    processus = subprocess.Popen([os.path.join(application, "lanceur")], cwd=application, env=environnement)
    sans_nom = []
    try:
        app = attendre(application_du_tableau_de_bord, "le tableau de bord sur le bus d'accessibilité")
        principale = attendre(lambda: fenetre(app, TITRE), "la fenêtre du tableau de bord")
        attendre(lambda: chercher(principale, "push button", "Démarrer"), "le bouton « Démarrer »")
        lister("Panneau principal", principale, sans_nom)

        presser(chercher(principale, "push button", "Options avancées..."))
        # Le panneau des options couvre le panneau principal : on liste le panneau des options seul.
        panneau_des_options = attendre(lambda: chercher(principale, "push button", "Fermer les options avancées"),
                                       "le panneau des options").get_parent()
        # Le panneau principal, couvert, n'est plus donné au lecteur d'écran.
        attendre(lambda: chercher(principale, "push button", "Démarrer") is None,
                 "la disparition de « Démarrer », couvert par les options")
        # Chaque onglet, avec un contrôle qui n'est affiché que lorsqu'il est choisi.
        for onglet, role, temoin in (("Mode 'Automatique'", "text", "Secondes d'attente entre les phases 1 et 2"),
                                     ("Mode 'Manuel'", "check box", "Activer le mode manuel"),
                                     ("Mise à jour...", "check box", "Vérification automatique de la présence de mises à jour."),
                                     ("Autres options", "push button", "Sauvegarder...")):
            presser(attendre(lambda: chercher(principale, "page tab", onglet), "l'onglet " + onglet))
            attendre(lambda: montre_en_entier(chercher(principale, role, temoin)), "le contenu de l'onglet " + onglet)
            lister("Options avancées, onglet « %s »" % onglet, panneau_des_options, sans_nom)

        if cle_demo_integree:
            fenetres_de_mise_a_jour(app, principale, processus, sans_nom)
        else:
            print("== SAUTÉ : fenêtres « Mise à jour... » et « Informations supplémentaires », et progression du "
                  "téléchargement : la construction n'intègre pas la clé de démonstration, et le serveur du test ne "
                  "peut signer avec celle de l'éditeur.")
    finally:
        Serveur.fin.set()
        processus.send_signal(signal.SIGTERM)
        try:
            processus.wait(10)
        except subprocess.TimeoutExpired:
            processus.kill()
        serveur.shutdown()
        shutil.rmtree(dossier, ignore_errors=True)
    if sans_nom:
        raise SystemExit("ÉCHEC : contrôles sans nom : " + ", ".join(sans_nom))
    print("Tous les contrôles qui agissent ont un nom.")


if __name__ == "__main__":
    main()
