#include "ui/forms/mb_summary.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString mbsOneDecimal(double v) { return QString::number(v, 'f', 1); }

} // namespace

CgChartAxes CgChartAxes::of(const MbDefinition& def, const MbResult& result, bool lateral, QSizeF canvas)
{
    CgChartAxes a;
    QList<MbLimit> env = lateral ? def.latEnvelope : def.envelope;
    if (env.isEmpty()) return a;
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
    a.x0 = std::floor((armLo - margin) / step) * step;
    a.x1 = std::ceil((armHi + margin) / step) * step;
    a.y0 = std::floor((massLo - 100) / 200) * 200;
    a.y1 = std::ceil((massHi + 100) / 200) * 200;
    a.w = canvas.width() - 46;
    a.h = canvas.height() - 34;
    for (double m = a.y0; m <= a.y1 + 1e-9; m += 200) a.massLines << m;
    for (double x = std::ceil(a.x0 / every) * every; x <= a.x1 + 1e-9; x += every) a.armLines << x;
    return a;
}

QPointF CgChartAxes::at(double arm, double mass) const
{
    return {38 + (arm - x0) / (x1 - x0) * w, 8 + h - (mass - y0) / (y1 - y0) * h};
}

CgChart::CgChart(MbDefinition definition, MbResult result, bool lateral, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), result_(std::move(result)), lateral_(lateral)
{
    setObjectName(lateral ? QStringLiteral("cg-chart-lateral") : QStringLiteral("cg-chart"));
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
    for (const MbLimit& pt : env) poly << a.at(pt.min, pt.mass);
    for (auto it = env.crbegin(); it != env.crend(); ++it) poly << a.at(it->max, it->mass);
    QColor fill = ScreenColours::now().envelopeBlue;
    fill.setAlphaF(0.08);
    p.setBrush(fill);
    p.setPen(QPen(ScreenColours::now().envelopeBlue, 2));
    p.drawPolygon(poly);
    const ScreenColours& colours = ScreenColours::now();
    const QColor stepColours[] = {colours.massStep1, colours.massStep2, colours.massStep3, colours.massStep4, colours.massStep5, colours.massStep6};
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

QWidget* MbSummary::banner(const MbResult& result)
{
    const bool ok = result.warnings.isEmpty();
    const QColor colour = ok ? ScreenColours::now().green : ScreenColours::now().red;
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("mb-status"));
    QColor tint = colour;
    tint.setAlphaF(0.09);
    box->setStyleSheet(QStringLiteral("QFrame#mb-status{background:%1;border-radius:10px;}").arg(tint.name(QColor::HexArgb)));
    auto* l = new QHBoxLayout(box);
    l->addWidget(new IconLabel(ok ? QStringLiteral("check_circle") : QStringLiteral("warning"), 20, colour, box), 0, Qt::AlignTop);
    status_ = new QLabel(ok ? QStringLiteral("Within limits") : result.warnings.join(QLatin1Char('\n')), box);
    status_->setObjectName(QStringLiteral("mb-status-text"));
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(colour.name()));
    status_->setProperty("ok", ok);
    l->addWidget(status_, 1);
    return box;
}

MbSummary::MbSummary(const MbDefinition& def, const MbResult& r, bool sideBySide, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mb-summary"));
    auto* values = new QWidget(this);
    auto* vl = new QVBoxLayout(values);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(banner(r));
    vl->addSpacing(8);
    vl->addLayout(valueRows(def, r, values));

    QWidget* longitudinal = cgBlock(def, r, QStringLiteral("Longitudinal C.G."), false, sideBySide);
    QWidget* lateral = cgBlock(def, r, QStringLiteral("Lateral C.G."), true, sideBySide);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (sideBySide) {
        auto* charts = new QHBoxLayout;
        charts->setSpacing(12);
        charts->addWidget(longitudinal, 1);
        charts->addWidget(lateral, 1);
        l->addLayout(charts);
        l->addSpacing(10);
        l->addWidget(values);
    } else {
        // The charts in a column beside the values; a narrow page stacks them.
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(values, 1);
        auto* column = new QWidget(this);
        column->setFixedWidth(240);
        auto* cl = new QVBoxLayout(column);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(12);
        cl->addWidget(longitudinal);
        cl->addWidget(lateral);
        row->addWidget(column, 0, Qt::AlignTop);
        l->addLayout(row);
    }
}

// The masses, centres of gravity, payload, endurance and people, one labelled value a row.
QGridLayout* MbSummary::valueRows(const MbDefinition& def, const MbResult& r, QWidget* values)
{
    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(4);
    const auto kv = [&](const QString& label, const QString& text, bool red = false) {
        const int at = rows->rowCount();
        rows->addWidget(new QLabel(label, values), at, 0);
        auto* v = new QLabel(text, values);
        v->setObjectName(QStringLiteral("mb-value/") + label);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setStyleSheet(QStringLiteral("font-weight:600;") + (red ? QStringLiteral("color:%1;").arg(ScreenColours::now().red.name()) : QString()));
        v->setProperty("red", red);
        rows->addWidget(v, at, 1);
        values_.insert(label, v);
    };
    const std::optional<MbFuelStep> takeoff = r.steps.isEmpty() ? std::nullopt : r.steps.first();
    kv(QStringLiteral("Dry operating mass"), mbsOneDecimal(r.dom.mass) + QStringLiteral(" kg"));
    kv(QStringLiteral("A.U.M. (with taxi fuel)"), mbsOneDecimal(r.aum.mass) + QStringLiteral(" kg"));
    kv(QStringLiteral("T.O.M."), mbsOneDecimal(r.tom) + QStringLiteral(" kg / ") + MbFormat::plain(def.mtom), r.tom > def.mtom);
    kv(QStringLiteral("C.G. at take-off"), QString::number(std::llround(r.cg)) + QStringLiteral(" mm"), takeoff && !takeoff->inLimits);
    if (!def.latEnvelope.isEmpty())
        kv(QStringLiteral("Lateral C.G. at take-off"), mbsOneDecimal(r.latCg) + QStringLiteral(" mm"), takeoff && !takeoff->latInLimits);
    kv(QStringLiteral("Payload left"), QString::number(static_cast<qint64>(std::floor(def.mtom - r.tom))) + QStringLiteral(" kg"));
    kv(QStringLiteral("Endurance"), QString::number(r.enduranceMin) + QStringLiteral(" min at ") + MbFormat::plain(def.fuelConsumptionKgH) + QStringLiteral(" kg/h"));
    kv(QStringLiteral("TOT PAX"), QStringLiteral("%1 (%2 kg)").arg(r.paxCount).arg(std::llround(r.paxKg)));
    kv(QStringLiteral("Crew"), QStringLiteral("%1 (%2 kg)").arg(r.crewCount).arg(std::llround(r.crewKg)));
    rows->setColumnStretch(0, 1);
    return rows;
}

// A C.G. chart under its title; the lateral one says so when the data has no lateral envelope.
QWidget* MbSummary::cgBlock(const MbDefinition& def, const MbResult& r, const QString& title, bool lateral, bool sideBySide)
{
    auto* b = new QWidget(this);
    auto* bl = new QVBoxLayout(b);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(4);
    auto* t = new QLabel(title, b);
    t->setAlignment(Qt::AlignHCenter);
    bl->addWidget(t);
    if (lateral && def.latEnvelope.isEmpty()) {
        QString note = QStringLiteral("No lateral C.G. envelope in this helicopter's mass & balance data, so the lateral C.G. is not checked.");
        if (!sideBySide) note += QStringLiteral(" A creator can add it in the Hangar (mass & balance, lateral envelope).");
        auto* n = new QLabel(note, b);
        n->setObjectName(QStringLiteral("no-lateral-envelope"));
        n->setWordWrap(true);
        n->setAlignment(Qt::AlignHCenter);
        n->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(cssColour(ScreenColours::now().neutral)));
        bl->addWidget(n);
    } else {
        bl->addWidget(new CgChart(def, r, lateral, b));
    }
    return b;
}

QString MbSummary::value(const QString& label) const
{
    const QLabel* v = values_.value(label);
    return v ? v->text() : QString();
}

bool MbSummary::isRed(const QString& label) const
{
    const QLabel* v = values_.value(label);
    return v && v->property("red").toBool();
}

QString MbSummary::statusText() const { return status_->text(); }
