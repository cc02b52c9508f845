/*
 * Keeps what the constructor works out from a trip and its cancellation and hands it out through
 * getters; the tooltip text is static, so it can be had without a widget.
 */
#pragma once

// The coloured label of one line trip, with the marks of its cancelled and suspended sectors.

#include "line/line_plan.h"
#include "line/planned_links.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class TripLabel : public QFrame {
    Q_OBJECT
public:
    TripLabel(const LineTrip& trip, double size, const std::optional<LineCancellation>& cancellation = std::nullopt,
              QWidget* parent = nullptr);

    QString mainText() const;
    bool whollyCancelled() const { return wholly_; }
    int cancelledSectors() const { return cancelledSectors_; }
    bool suspended() const { return suspended_; }
    QColor colour() const { return colour_; }
    static QString tip(const LineTrip& trip, const std::optional<LineCancellation>& cancellation);

private:
    LineTrip trip_;
    bool wholly_ = false;
    // Counted for a wholly cancelled trip too, although the number is not drawn then.
    int cancelledSectors_ = 0;
    bool suspended_ = false;
    QColor colour_;
};
