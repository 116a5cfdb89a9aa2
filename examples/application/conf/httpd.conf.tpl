# Apache httpd de l'application de démonstration Ondrel (Debian : apache2-bin et
# libapache2-mod-php8.2).
# _apache_alone_setup.bat en tire conf/httpd.conf : @DOSSIER@ y devient le dossier
# absolu de l'application, et la ligne « Listen <port> » y devient
# « Listen 127.0.0.1:<port> », pour que le serveur n'écoute que la boucle locale.
# Le changement de port du tableau de bord réécrit ici les lignes « Listen » et
# « ServerName » : elles gardent exactement cette forme.
ServerRoot "@DOSSIER@"
Listen 8082
ServerName localhost:8082

LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so
LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so
LoadModule dir_module /usr/lib/apache2/modules/mod_dir.so
LoadModule mime_module /usr/lib/apache2/modules/mod_mime.so
LoadModule php_module /usr/lib/apache2/modules/libphp8.2.so

# Tout ce que le serveur écrit reste dans le dossier de l'application.
PidFile "@DOSSIER@/logs/httpd.pid"
DefaultRuntimeDir "@DOSSIER@/logs"
Mutex "file:@DOSSIER@/logs" default

# Quelques processus suffisent à un seul utilisateur.
StartServers 2
MinSpareServers 1
MaxSpareServers 3
MaxRequestWorkers 10

LogLevel warn
LogFormat "%h %l %u %t \"%r\" %>s %b" common
<IfDefine CONSOLE>
    # Variante du mode manuel : tout s'affiche dans la console.
    ErrorLog "/dev/stderr"
    CustomLog "/dev/stdout" common
</IfDefine>
<IfDefine !CONSOLE>
    ErrorLog "@DOSSIER@/logs/error.log"
    CustomLog "@DOSSIER@/logs/access.log" common
</IfDefine>

TypesConfig /etc/mime.types
AddDefaultCharset UTF-8

DocumentRoot "@DOSSIER@/htdocs"
<Directory />
    AllowOverride None
    Require all denied
</Directory>
<Directory "@DOSSIER@/htdocs">
    Require all granted
</Directory>
DirectoryIndex index.php index.html

<FilesMatch "\.php$">
    SetHandler application/x-httpd-php
</FilesMatch>
# Les sessions PHP vont dans le dossier que le tableau de bord purge en quittant.
php_value session.save_path "@DOSSIER@/sessions"
