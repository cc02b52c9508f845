#pragma once

// The mission-mix donut: one arc per part, in its colour.

#include <QColor>
#include <QList>
#include <QWidget>

#include <utility>

class StatsDonut : public QWidget {
    Q_OBJECT
public:
    StatsDonut(QList<std::pair<QColor, double>> parts, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<std::pair<QColor, double>> parts_;
};
