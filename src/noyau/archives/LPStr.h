// Texte possédé par un composant du moteur zip : donné par SetText, absent tant qu'il ne l'a pas été.
#pragma once

#include <QString>

#include <optional>

namespace noyau {

class TLPStr {
public:
    TLPStr() = default;
    // Affecter la propriété elle-même ne veut rien dire : seul SetText change le texte.
    TLPStr(const TLPStr&) = delete;
    TLPStr& operator=(const TLPStr&) = delete;

    void SetText(const QString& texte);
    bool estDonne() const;
    // Texte donné ; vide s'il ne l'a pas été.
    QString texte() const;

private:
    std::optional<QString> m_texte;
};

}  // namespace noyau
