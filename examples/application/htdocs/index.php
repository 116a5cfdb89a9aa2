<?php
// Page d'accueil de l'application de démonstration : montre que PHP tourne, que les
// sessions s'écrivent dans le dossier des sessions, et où se trouve le serveur d'impression.
session_start();
$_SESSION['visites'] = ($_SESSION['visites'] ?? 0) + 1;

// Fichier réécrit par le changement de port du tableau de bord : une valeur vide le rend invalide.
try {
    include __DIR__ . '/config/port_tomcat.php';
} catch (ParseError $erreur) {
}
$portImpression = defined('PORT_TOMCAT') ? (string) PORT_TOMCAT : '';

$hote = parse_url('http://' . ($_SERVER['HTTP_HOST'] ?? 'localhost'), PHP_URL_HOST) ?: 'localhost';
$donnees = array_values(array_diff(scandir(__DIR__ . '/mesdonnees') ?: [], ['.', '..']));

function h(string $texte): string
{
    return htmlspecialchars($texte, ENT_QUOTES, 'UTF-8');
}
?>
<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Ondrel — application de démonstration</title>
</head>
<body>
<h1>Ondrel — application de démonstration</h1>
<p>PHP <?= h(PHP_VERSION) ?> fonctionne : nous sommes le <?= date('d/m/Y') ?> et il est <?= date('H:i:s') ?>.</p>
<p>Pages vues dans cette session : <?= (int) $_SESSION['visites'] ?>.</p>
<?php if (ctype_digit($portImpression)): ?>
<p>Serveur d'impression : port <?= h($portImpression) ?>
   (<a href="http://<?= h($hote) ?>:<?= h($portImpression) ?>/">ouvrir</a>).</p>
<?php else: ?>
<p>Serveur d'impression : port inconnu (config/port_tomcat.php).</p>
<?php endif; ?>
<h2>Vos données (mesdonnees)</h2>
<ul>
<?php foreach ($donnees as $nom): ?>
<li><?= h($nom) ?></li>
<?php endforeach; ?>
</ul>
</body>
</html>
