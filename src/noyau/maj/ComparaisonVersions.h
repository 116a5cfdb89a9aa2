// Versions du logiciel comparées comme des textes, et clé de version de la recherche des mises à jour.
#pragma once

#include <QString>

namespace noyau {

// Les quatre premiers caractères de la version installée (« 2.28.1 » → « 2.28 ») ;
// une version plus courte est prise entière.
QString cleDeVersion(const QString& versionLogiciel);

// Vrai quand `a` est plus grand que `b` comparé caractère par caractère sur les codes des
// caractères, le texte qui commence l'autre étant le plus petit (« 2.3 » > « 2.28 », « 10.0 » < « 9.0 »).
bool versionPlusGrande(const QString& a, const QString& b);

}  // namespace noyau
