/*
 * Lays out one day cell and decides how many of its trip labels show at the current height.
 * addTrip only stores and places a label; fitTrips decides what is visible and runs on each
 * resize, so labels added after the last resize need a call of it.
 */
#include "ui/line/line_roster_cell.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

LineRosterCell::LineRosterCell(const QString& date, bool inMonth, std::function<void()> onTap, QWidget* parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("line-day-") + date);
    setProperty("inMonth", inMonth);
    // Days outside the month take no tap.
    if (onTap) connect(this, &TapArea::tapped, this, std::move(onTap));
    else setTappable(false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(3, 2, 3, 2);
    v->setSpacing(1);
    trips_ = new QVBoxLayout;
    trips_->setSpacing(1);
    trips_->setContentsMargins(0, 0, 0, 0);
    more_ = new QLabel;
    more_->setObjectName(QStringLiteral("line-day-more"));
    more_->hide();
    QFont f = more_->font();
    f.setPixelSize(10);
    more_->setFont(f);
    v->addLayout(trips_);
    v->addWidget(more_);
    v->addStretch(1);
    setMinimumHeight(24);
}

void LineRosterCell::addTrip(QWidget* label)
{
    labels_.append(label);
    label->setFixedHeight(17);
    trips_->addWidget(label);
}

void LineRosterCell::fitTrips()
{
    // The result is clamped to 0 to 12 labels. At a height of 80 it is 58 / 19 = 3, so of five
    // labels three show and the last line reads "+2"; at the minimum height of 24 none show.
    const int fit = std::clamp((height() - 22) / 19, 0, 12);
    const int shown = std::min<int>(fit, int(labels_.size()));
    for (int i = 0; i < labels_.size(); ++i) labels_[i]->setVisible(i < shown);
    const int rest = int(labels_.size()) - shown;
    more_->setText(QStringLiteral("+%1").arg(rest));
    more_->setVisible(rest > 0);
}

void LineRosterCell::resizeEvent(QResizeEvent* event)
{
    TapArea::resizeEvent(event);
    fitTrips();
}
