@echo off
rem Serveur d'impression de la d‚monstration, … la place de Tomcat, dans la console de ce script :
rem il sert tomcat\webapps au port du connecteur de tomcat\conf\server.xml.
title Serveur d'impression Ondrel
cd /d "%~dp0"
serveur_substitution.exe impression "%~dp0."
