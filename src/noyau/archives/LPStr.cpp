/*
 * Tells an unset text from an empty one, which texte() returns alike.
 */
#include "noyau/archives/LPStr.h"

namespace noyau {

void TLPStr::SetText(const QString& texte) { m_texte = texte; }

bool TLPStr::estDonne() const { return m_texte.has_value(); }

QString TLPStr::texte() const { return m_texte.value_or(QString()); }

}  // namespace noyau
