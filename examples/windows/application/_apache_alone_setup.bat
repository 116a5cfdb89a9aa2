@echo off
rem Phase 1 du lancement : configuration du serveur web, conf\httpd.conf tir‚ de son modŠle
rem (le serveur de substitution n'y lit que la ligne ® Listen ¯).
cd /d "%~dp0"
if not exist logs mkdir logs
if not exist sessions mkdir sessions
copy /y conf\httpd.conf.tpl conf\httpd.conf > nul
echo Configuration du serveur web ‚crite : %~dp0conf\httpd.conf
