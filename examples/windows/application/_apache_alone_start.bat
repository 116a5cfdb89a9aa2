@echo off
rem Phase 2 du lancement : le serveur web dans la console de ce script, que le tableau de bord
rem retient et ferme en quittant. Serveur de substitution … la place d'Apache.
title Serveur web Ondrel
cd /d "%~dp0"
serveur_substitution.exe web "%~dp0."
