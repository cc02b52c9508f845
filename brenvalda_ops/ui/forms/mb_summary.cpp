/*
 * Turns one computed mass-and-balance result into a panel: a status banner, a grid of labelled
 * values and two centre-of-gravity blocks. The constructor does all the building and the panel is
 * not updated afterwards, so a new result needs a new MbSummary. While building, banner() keeps
 * its text label in status_ and valueRows() files each value label in values_ under its row label.
 * value(), isRed() and statusText() answer from those kept labels and compute nothing again.
 */
#include "ui/forms/mb_summary.h"

#include "ui/forms/cg_chart.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

QString mbsOneDecimal(double v) { return QString::number(v, 'f', 1); }

} // namespace

QWidget* MbSummary::banner(const MbResult& result)
{
    // The warnings list alone decides the colour, icon and text; the masses are not compared again
    // here. One warning is enough to turn the banner red.
    const bool ok = result.warnings.isEmpty();
    const QColor colour = ok ? ScreenColours::now().green : ScreenColours::now().red;
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("mb-status"));
    QColor tint = colour;
    tint.setAlphaF(0.09);
    // The selector names this one frame because QLabel is itself a QFrame, and a bare QFrame rule
    // would tint and round the labels inside too. HexArgb keeps the alpha: 0.09 becomes 17 hex in
    // front of the colour, while the default name() would drop it and paint a solid box.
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
    // The banner is created as a child of this widget; adding it to the layout of values moves it
    // under values, so it travels with the rows in either arrangement.
    vl->addWidget(banner(r));
    vl->addSpacing(8);
    vl->addLayout(valueRows(def, r, values));

    QWidget* longitudinal = cgBlock(def, r, QStringLiteral("Longitudinal C.G."), false, sideBySide);
    QWidget* lateral = cgBlock(def, r, QStringLiteral("Lateral C.G."), true, sideBySide);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Side by side means the two charts share a row above the values. Otherwise the values take
    // the stretch on the left and the charts stand in a column fixed at 240 pixels.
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
    // The label is both the visible text and the key in values_, so two rows with one label would
    // leave only the later one reachable, and rewording a label changes what value() and isRed()
    // must be asked for. The red property is stored beside the style because isRed() reads the
    // property, not the colour.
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
    // Red is decided on the unrounded mass and only strictly above the limit. With an mtom of
    // 2910, a tom of 2910 stays normal, while 2910.04 shows as 2910.0 and is red.
    kv(QStringLiteral("T.O.M."), mbsOneDecimal(r.tom) + QStringLiteral(" kg / ") + MbFormat::plain(def.mtom), r.tom > def.mtom);
    // The limit flags come from the first fuel step, taken as take-off. A result without steps
    // leaves both centre-of-gravity rows in the normal colour.
    kv(QStringLiteral("C.G. at take-off"), QString::number(std::llround(r.cg)) + QStringLiteral(" mm"), takeoff && !takeoff->inLimits);
    // Without a lateral envelope there is nothing to check against, so the row is left out and
    // value() gives an empty string for it.
    if (!def.latEnvelope.isEmpty())
        kv(QStringLiteral("Lateral C.G. at take-off"), mbsOneDecimal(r.latCg) + QStringLiteral(" mm"), takeoff && !takeoff->latInLimits);
    // Rounded down so that the row does not offer more than is left: 2910 less 2650.4 is 259.6 and
    // shows 259. Over the limit it goes negative, -0.4 showing as -1.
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
    // Only the lateral block can fall back to a note; the longitudinal one gets its chart in every
    // case. The hint about adding the envelope is left off when the charts are side by side.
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

// False also for a row that is not shown, so it does not by itself mean that a value was checked
// and found in limits.
bool MbSummary::isRed(const QString& label) const
{
    const QLabel* v = values_.value(label);
    return v && v->property("red").toBool();
}

// Relies on banner() having set status_ in the constructor. Several warnings come back as one
// string, a line for each.
QString MbSummary::statusText() const { return status_->text(); }
