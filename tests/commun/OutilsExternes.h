// Les contrôles croisés des tests passent par des programmes Linux : Info-ZIP (zip, unzip), Python,
// chattr. Sous Windows (sous Wine aussi : un programme Linux y démarre, mais son code de sortie ne
// revient pas), le test qui en a besoin est sauté.
#pragma once

#include <QTest>

#ifdef Q_OS_WIN
#define OUTILS_LINUX_REQUIS() QSKIP("contrôle croisé par un programme Linux (zip, unzip, python3) absent sous Windows")
#else
#define OUTILS_LINUX_REQUIS() (void)0
#endif
