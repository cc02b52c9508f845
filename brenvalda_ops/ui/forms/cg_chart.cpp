/*
 * Works out the axes of a C.G. chart and paints grid, envelope and steps onto them. Each paint
 * calls CgChartAxes::of for the current size and then places its points through at(), so resizing
 * needs no stored state. The pixel margins of 38, 8 and 26 are built into of(), at() and
 * paintEvent() alike and must be changed together.
 */
#include "ui/forms/cg_chart.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CgChartAxes CgChartAxes::of(const MbDefinition& def, const MbResult& result, bool lateral, QSizeF canvas)
{
    CgChartAxes a;
    QList<MbLimit> env = lateral ? def.latEnvelope : def.envelope;
    if (env.isEmpty()) return a;
    // Mass order puts the lowest and highest mass at the ends; a stable sort leaves points of
    // equal mass in the definition's order.
    std::stable_sort(env.begin(), env.end(), [](const MbLimit& p, const MbLimit& q) { return p.mass < q.mass; });
    const double margin = lateral ? 20 : 40, step = lateral ? 10 : 20, every = lateral ? 20 : 100;
    double armLo = env.first().min, armHi = env.first().max;
    for (const MbLimit& p : env) {
        armLo = std::min(armLo, p.min);
        armHi = std::max(armHi, p.max);
    }
    double massLo = env.first().mass, massHi = env.last().mass;
    // Every step is drawn inside the plot, also one outside the envelope.
    for (const auto& s : result.steps) {
        if (!s) continue;
        const double arm = lateral ? s->latCg : s->cg;
        armLo = std::min(armLo, arm);
        armHi = std::max(armHi, arm);
        massLo = std::min(massLo, s->mass);
        massHi = std::max(massHi, s->mass);
    }
    a.empty = false;
    // The range is widened by the margin and snapped outward to whole steps: lengthwise, a lowest
    // arm of 4213 gives 4173, then 4160.
    a.x0 = std::floor((armLo - margin) / step) * step;
    a.x1 = std::ceil((armHi + margin) / step) * step;
    a.y0 = std::floor((massLo - 100) / 200) * 200;
    a.y1 = std::ceil((massHi + 100) / 200) * 200;
    // 46 is 38 on the left plus 8 on the right; 34 is 8 on top plus 26 below.
    a.w = canvas.width() - 46;
    a.h = canvas.height() - 34;
    // The 1e-9 keeps the last line when adding up steps overshoots by a rounding error.
    for (double m = a.y0; m <= a.y1 + 1e-9; m += 200) a.massLines << m;
    for (double x = std::ceil(a.x0 / every) * every; x <= a.x1 + 1e-9; x += every) a.armLines << x;
    return a;
}

QPointF CgChartAxes::at(double arm, double mass) const
{
    // Screen y grows downwards, so mass is subtracted: y0 lands at the plot's bottom, y1 at 8.
    // Empty axes have x0 equal to x1 and must not come here, as the division has no span.
    return {38 + (arm - x0) / (x1 - x0) * w, 8 + h - (mass - y0) / (y1 - y0) * h};
}

CgChart::CgChart(MbDefinition definition, MbResult result, bool lateral, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), result_(std::move(result)), lateral_(lateral)
{
    setObjectName(lateral ? QStringLiteral("cg-chart-lateral") : QStringLiteral("cg-chart"));
    // 146 matches heightForWidth(120): 120 / 0.82 is 146.3, cut to 146.
    setMinimumSize(120, 146);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void CgChart::paintEvent(QPaintEvent*)
{
    const CgChartAxes a = CgChartAxes::of(definition_, result_, lateral_, size());
    if (a.empty) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    QColor gridColour = pal.color(QPalette::Mid);
    const QColor labelColour = pal.color(QPalette::PlaceholderText);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const double H = height();
    for (double m : a.massLines) {
        const double y = a.at(a.x0, m).y();
        p.setPen(QPen(gridColour, 0.6));
        p.drawLine(QPointF(38, y), QPointF(38 + a.w, y));
        p.setPen(labelColour);
        paintLabel(p, QRectF(0, y - 6, 34, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(m, 'f', 0));
    }
    for (double x : a.armLines) {
        const double px = a.at(x, a.y0).x();
        p.setPen(QPen(gridColour, 0.6));
        p.drawLine(QPointF(px, 8), QPointF(px, H - 26));
        p.setPen(labelColour);
        paintLabel(p, QRectF(px - 30, H - 22, 60, 11), Qt::AlignHCenter | Qt::AlignTop, QString::number(x, 'f', 0));
    }
    paintLabel(p, QRectF(38, H - 11, a.w, 11), Qt::AlignHCenter | Qt::AlignTop, lateral_ ? QStringLiteral("BL (mm, right +)") : QStringLiteral("STA (mm)"));
    QList<MbLimit> env = lateral_ ? definition_.latEnvelope : definition_.envelope;
    std::stable_sort(env.begin(), env.end(), [](const MbLimit& x, const MbLimit& y) { return x.mass < y.mass; });
    QPolygonF poly;
    // Up along the minimum arms and back down along the maximum ones, which gives one closed
    // outline; points out of mass order would tangle it.
    for (const MbLimit& pt : env) poly << a.at(pt.min, pt.mass);
    for (auto it = env.crbegin(); it != env.crend(); ++it) poly << a.at(it->max, it->mass);
    QColor fill = ScreenColours::now().envelopeBlue;
    fill.setAlphaF(0.08);
    p.setBrush(fill);
    p.setPen(QPen(ScreenColours::now().envelopeBlue, 2));
    p.drawPolygon(poly);
    const ScreenColours& colours = ScreenColours::now();
    const QColor stepColours[] = {colours.massStep1, colours.massStep2, colours.massStep3, colours.massStep4, colours.massStep5, colours.massStep6};
    // The colour follows the step's position, so a skipped step still uses up its colour, and a
    // seventh would start again at the first.
    for (qsizetype i = 0; i < result_.steps.size(); ++i) {
        const auto& s = result_.steps[i];
        if (!s) continue;
        const QPointF c = a.at(lateral_ ? s->latCg : s->cg, s->mass);
        p.setPen(Qt::NoPen);
        p.setBrush(stepColours[i % 6]);
        p.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
        if (!(lateral_ ? s->latInLimits : s->inLimits)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ScreenColours::now().red, 1.5));
            p.drawEllipse(c, 7, 7);
        }
    }
}
