<?php
// Page d'accueil du serveur d'impression de démonstration.
header('Content-Type: text/html; charset=UTF-8');
?>
<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Ondrel — serveur d'impression de démonstration</title>
</head>
<body>
<h1>Serveur d'impression de démonstration</h1>
<p>Ce serveur tient la place de Tomcat ; il écoute sur le port <?= (int) $_SERVER['SERVER_PORT'] ?>.</p>
<p><?= date('d/m/Y H:i:s') ?></p>
</body>
</html>
