// Minuterie à la manière des fenêtres d'origine (active ou non, un intervalle nul ne déclenche
// jamais), menée par l'horloge des services : l'horloge virtuelle des tests la fait partir.
#pragma once

#include <QObject>

namespace noyau {

class Minuterie : public QObject {
    Q_OBJECT

public:
    Minuterie(int intervalle, QObject* parent = nullptr);
    ~Minuterie() override;

    bool Enabled() const { return m_active; }
    void setEnabled(bool active);
    int Interval() const { return m_intervalle; }
    void setInterval(int millisecondes);

signals:
    void OnTimer();

private:
    void armer();

    bool m_active = false;
    int m_intervalle;
    quint64 m_numero = 0;
};

}  // namespace noyau
