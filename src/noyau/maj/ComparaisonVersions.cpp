/*
 * Cuts a version down to its search key and orders versions as text.
 */
#include "noyau/maj/ComparaisonVersions.h"

namespace noyau {

QString cleDeVersion(const QString& versionLogiciel) { return versionLogiciel.left(4); }

bool versionPlusGrande(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) > 0; }

}  // namespace noyau
