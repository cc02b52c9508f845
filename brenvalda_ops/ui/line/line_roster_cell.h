#pragma once

#include "ui/widgets/tap_area.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QResizeEvent;
class QVBoxLayout;

// One day of the grid: its number, a bolt when the day feeds the general roster, and as many
// trip labels as fit, then "+k".
class LineRosterCell : public TapArea {
    Q_OBJECT
public:
    LineRosterCell(const QString& date, bool inMonth, std::function<void()> onTap, QWidget* parent = nullptr);
    void addTrip(QWidget* label);
    void fitTrips();
    QLabel* more() const { return more_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* trips_;
    QList<QWidget*> labels_;
    QLabel* more_;
};
