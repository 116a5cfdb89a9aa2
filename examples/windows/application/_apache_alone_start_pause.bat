@echo off
rem Serveur web du mode manuel : comme _apache_alone_start.bat, la console reste ouverte … son arrˆt.
call "%~dp0_apache_alone_start.bat"
echo Le serveur web s'est arrˆt‚ (code %errorlevel%).
pause
