/*
 * Turns an envelope and the fuel steps of a result into axis ranges, tick values and a drawing.
 * The constructor sorts a copy of the envelope by mass and fixes both ranges; px, py, the tick
 * lists and paint then read those ranges, so labels and drawing share one scale.
 */
#include "mb/cg_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

CgChartGeom::CgChartGeom(MbDefinition definition, MbResult result)
    : definition_(std::move(definition)), result_(std::move(result)), envelope_(definition_.envelope)
{
    std::stable_sort(envelope_.begin(), envelope_.end(), [](const MbLimit& a, const MbLimit& b) { return a.mass < b.mass; });
    double cgMin = 5000, cgMax = 5500, mMin = 3000, mMax = 5000;
    if (!envelope_.isEmpty()) {
        cgMin = std::min_element(envelope_.begin(), envelope_.end(), [](auto& a, auto& b) { return a.min < b.min; })->min;
        cgMax = std::max_element(envelope_.begin(), envelope_.end(), [](auto& a, auto& b) { return a.max < b.max; })->max;
        mMin = envelope_.first().mass;
        mMax = envelope_.last().mass;
    }
    for (const auto& s : result_.steps) {
        if (!s) continue;
        cgMin = std::min(cgMin, s->cg);
        cgMax = std::max(cgMax, s->cg);
        mMin = std::min(mMin, s->mass);
        mMax = std::max(mMax, s->mass);
    }
    // Each side gets a margin of at least 40 before rounding outwards to a multiple of 20, so the
    // range is never zero wide and px can divide by it. 5000 to 5500 becomes 4960 to 5540.
    cgLo_ = std::floor((cgMin - 40) / 20) * 20;
    cgHi_ = std::ceil((cgMax + 40) / 20) * 20;
    mLo_ = std::floor((mMin - 100) / 200) * 200;
    mHi_ = std::ceil((mMax + 100) / 200) * 200;
}

QList<double> CgChartGeom::cgTicks() const
{
    QList<double> ticks{cgLo_};
    // A round hundred within 40 of either end is left out: 4960 to 5540 gives 4960, 5100, 5200,
    // 5300, 5400, 5540.
    for (double t = std::ceil(cgLo_ / 100) * 100; t < cgHi_; t += 100)
        if (t - cgLo_ > 40 && cgHi_ - t > 40) ticks.append(t);
    ticks.append(cgHi_);
    return ticks;
}

QList<double> CgChartGeom::massTicks() const
{
    QList<double> ticks;
    for (double t = mLo_; t <= mHi_ + 0.1; t += 200) ticks.append(t);
    return ticks;
}

QColor CgChartGeom::stepColor(qsizetype index)
{
    static const QRgb colours[] = {0x2F7214, 0x43AC19, 0x85DE61, 0xFDBA74, 0xF97316, 0xC2410C};
    return QColor(colours[index % 6]);
}

void CgChartGeom::paint(QPainter& painter, const QRectF& box) const
{
    if (envelope_.isEmpty()) return;
    auto at = [&](double cg, double mass) { return QPointF(box.left() + px(cg), box.bottom() - py(mass)); };
    QPolygonF outline;
    for (const MbLimit& p : envelope_) outline << at(p.min, p.mass);
    // The outline goes up the min side and back down the max side, which relies on the sort by
    // mass in the constructor.
    for (auto it = envelope_.crbegin(); it != envelope_.crend(); ++it) outline << at(it->max, it->mass);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x3B, 0xA0, 0xE6), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(outline);
    painter.setPen(Qt::NoPen);
    // The index counts empty steps too, so a marker's colour follows its step number.
    for (qsizetype i = 0; i < result_.steps.size(); ++i) {
        const auto& s = result_.steps[i];
        if (!s) continue;
        const QPointF c = at(s->cg, s->mass);
        painter.fillRect(QRectF(c.x() - 3, c.y() - 3, 6, 6), stepColor(i));
    }
    painter.restore();
}
