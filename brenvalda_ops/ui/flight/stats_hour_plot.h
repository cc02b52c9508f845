#pragma once

// Take-offs by hour of day, the night hours in their own colour.

#include <QColor>
#include <QList>
#include <QWidget>

class StatsHourPlot : public QWidget {
    Q_OBJECT
public:
    explicit StatsHourPlot(QList<int> hours, QWidget* parent = nullptr);

    static QColor colourOf(int hour, const QColor& day);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> hours_;
};
