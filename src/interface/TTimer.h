// Minuterie à la manière des fenêtres d'origine : active ou non, un intervalle nul ne déclenche jamais.
#pragma once

#include <QObject>
#include <QTimer>

class TTimer : public QObject {
    Q_OBJECT

public:
    TTimer(int intervalle, QObject* parent = nullptr);

    bool Enabled() const { return m_active; }
    void setEnabled(bool active);
    int Interval() const { return m_intervalle; }
    void setInterval(int millisecondes);

signals:
    void OnTimer();

private:
    void mettreAJour();

    QTimer m_minuterie;
    bool m_active = false;
    int m_intervalle;
};
