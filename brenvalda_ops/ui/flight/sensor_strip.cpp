/*
 * Turns the recorder's latest readings into short texts and lays them out either as one folded bar
 * or as a row of cells. SensorValues::of makes the choices without touching widgets, and rebuild()
 * takes a new snapshot from it and recreates the child widgets. Nothing here subscribes to the
 * recorder, so new readings show only after rebuild() runs: from the constructor, after a tap on a
 * toggle, or when the owner calls it. The fold and position flags belong to the strip and not to
 * its widgets, which is why they survive a rebuild.
 */
#include "ui/flight/sensor_strip.h"

#include "services/flight_recorder.h"
#include "ui/flight/flight_detail_sections.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString sensorStripRounded(double value) { return QString::number(FlightDetailTexts::roundHalfAway(value)); }

QString sensorStripAccuracy(const TrackPoint& fix)
{
    return QStringLiteral("\u00B1") + sensorStripRounded(fix.acc.value_or(0)) + QStringLiteral(" m");
}

struct SensorStripColours {
    QColor panel, line, dim, text, good;
};

SensorStripColours sensorStripColours(const QWidget* widget)
{
    const DisplayTheme& theme = displayThemeOf(widget);
    return {theme.scheme.surfaceContainerHigh, theme.scheme.outlineVariant, theme.scheme.onSurfaceVariant, theme.scheme.onSurface,
            theme.look.ok};
}

// One value cell: the caption over the value; a tap only where one is given.
QWidget* sensorStripCell(const QString& caption, const QString& value, bool ok, const QString& key, const QString& valueKey,
                         std::function<void()> onTap, QWidget* parent)
{
    // The colours are written into the style sheets as text, so a cell keeps them until the next
    // rebuild.
    const SensorStripColours c = sensorStripColours(parent);
    auto* cell = new TapArea(parent);
    cell->setTappable(bool(onTap));
    // The name doubles as the selector in the style sheet below, so it must be set before that is
    // built. With an empty key, "sensor-alt" gives "sensor-alt-cell".
    cell->setObjectName(key.isEmpty() ? valueKey + QStringLiteral("-cell") : key);
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                            .arg(cell->objectName(), c.panel.name(), c.line.name()));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    auto* top = new QLabel(caption, cell);
    top->setStyleSheet(QStringLiteral("font-size: 9pt; letter-spacing: 1px; color: %1;").arg(c.dim.name()));
    auto* bottom = new QLabel(value, cell);
    bottom->setObjectName(valueKey);
    bottom->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold; color: %1;").arg((ok ? c.text : c.dim).name()));
    bottom->setProperty("ok", ok);
    column->addWidget(top);
    column->addWidget(bottom);
    // The cell is also the context, so the handler goes with it. The handler is moved away here,
    // so nothing after this may use onTap.
    if (onTap) QObject::connect(cell, &TapArea::tapped, cell, std::move(onTap));
    return cell;
}

} // namespace

QString SensorValues::altitudeText() const
{
    return altitudeFeet ? sensorStripRounded(*altitudeFeet) + QStringLiteral(" ft") : QStringLiteral("--");
}

QString SensorValues::speedText() const { return speedKnots ? sensorStripRounded(*speedKnots) + QStringLiteral(" kt") : QStringLiteral("--"); }

QString SensorValues::pressureText() const
{
    return pressure ? QLocale::c().toString(*pressure, 'f', 1) + QStringLiteral(" hPa") : QStringLiteral("--");
}

SensorValues SensorValues::of(const std::optional<TrackPoint>& lastFix, bool fixFresh, bool sensorsOn, std::optional<double> lastPressure,
                              const std::optional<TrackPoint>& phoneFix)
{
    SensorValues v;
    // Fresh implies that a fix exists, which is what allows lastFix to be dereferenced under
    // v.fresh further down.
    v.fresh = lastFix && fixFresh;
    // The phone's position is taken only without a fresh fix, so fresh and phone are never both
    // set.
    if (!v.fresh) v.phone = phoneFix;
    // Altitude and speed come from the recorder's fresh fix alone; with a phone position they stay
    // unset and read "--". An altitude of 100 becomes 328.084 ft, a speed of 50 becomes about
    // 97.19 kt.
    if (v.fresh && lastFix->alt) v.altitudeFeet = *lastFix->alt * 3.28084;
    if (v.fresh && lastFix->speed) v.speedKnots = *lastFix->speed * 1.943844;
    // Pressure does not depend on the fix, so it is kept even when the position is stale.
    v.pressure = lastPressure;
    // The phone is tested before the sensors' switch, so a shared position shows its accuracy even
    // when the sensors are off.
    if (v.phone)
        v.gps = sensorStripAccuracy(*v.phone);
    else if (!sensorsOn)
        v.gps = QStringLiteral("off");
    else if (v.fresh)
        v.gps = sensorStripAccuracy(*lastFix);
    else
        v.gps = QStringLiteral("search");
    if (v.fresh)
        v.position = formatPosition(lastFix->point());
    else if (!v.phone)
        v.position = sensorsOn ? QStringLiteral("searching...") : QStringLiteral("--");
    else
        v.position = formatPosition(v.phone->point());
    return v;
}

SensorValues SensorValues::of(const FlightRecorder& recorder, const std::optional<TrackPoint>& phoneFix)
{
    return of(recorder.lastFix, recorder.fixFresh(), recorder.sensorsOn, recorder.lastPressure, phoneFix);
}

SensorStrip::SensorStrip(FlightRecorder* recorder, bool collapsible, std::function<std::optional<TrackPoint>()> phoneFix, QWidget* parent)
    : QWidget(parent), recorder_(recorder), collapsible_(collapsible), phoneFix_(std::move(phoneFix))
{
    setObjectName(QStringLiteral("sensor-strip"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    // Needs column_, so it has to follow the creation of the layout.
    rebuild();
}

FlightRecorder* SensorStrip::recorder() const { return recorder_; }

void SensorStrip::rebuild()
{
    // takeAt hands the item over, so each one is deleted here. One nested level is enough: the row
    // of cells is the only layout added to the column, and what is inside a cell is a child of
    // that cell.
    while (QLayoutItem* item = column_->takeAt(0)) {
        // Old widgets live on until the event loop runs again, so for a moment they exist beside
        // new ones with the same object names.
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    // The pointer turns null when the recorder is destroyed; the strip is then left empty.
    if (!recorder_) return;
    const SensorValues v = SensorValues::of(*recorder_, phoneFix_ ? phoneFix_() : std::nullopt);
    const SensorStripColours c = sensorStripColours(this);
    // Toggles change the strip after the tap has finished with the cell that was tapped.
    const auto later = [this](std::function<void()> change) {
        // The flag changes at once and the widgets on the next pass of the event loop. The timer
        // is bound to the strip, so it does not fire once the strip is gone.
        return [this, change] {
            change();
            QTimer::singleShot(0, this, &SensorStrip::rebuild);
        };
    };

    // Both flags count: a strip made non-collapsible while folded shows its cells, but only from
    // the next rebuild, as setCollapsible does not start one.
    if (collapsible_ && !expanded_) {
        auto* bar = new TapArea(this);
        bar->setObjectName(QStringLiteral("sensors-toggle"));
        bar->setFixedHeight(34);
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("#sensors-toggle { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(c.panel.name(), c.line.name()));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(new IconLabel(QStringLiteral("satellite_alt"), 18, v.gpsOk() ? c.good : c.dim, bar));
        auto* gps = new QLabel(QStringLiteral("GPS ") + v.gps, bar);
        gps->setObjectName(QStringLiteral("sensor-gps"));
        gps->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg((v.gpsOk() ? c.text : c.dim).name()));
        row->addWidget(gps, 1);
        auto* caption = new QLabel(QStringLiteral("SENSORS"), bar);
        caption->setStyleSheet(QStringLiteral("font-size: 9pt; letter-spacing: 1px; color: %1;").arg(c.dim.name()));
        row->addWidget(caption);
        row->addWidget(new IconLabel(QStringLiteral("unfold_more"), 18, c.dim, bar));
        connect(bar, &TapArea::tapped, this, later([this] { expanded_ = true; }));
        column_->addWidget(bar);
        return;
    }
    if (collapsible_) {
        auto* fold = new TapArea(this);
        fold->setObjectName(QStringLiteral("sensors-toggle"));
        fold->setFixedHeight(20);
        auto* row = new QHBoxLayout(fold);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        row->addWidget(new IconLabel(QStringLiteral("unfold_less"), 18, c.dim, fold));
        row->addStretch();
        // Folding also forgets the position cell, so the strip opens again without it.
        connect(fold, &TapArea::tapped, this, later([this] {
            expanded_ = false;
            showPosition_ = false;
        }));
        column_->addWidget(fold);
    }
    auto* cells = new QHBoxLayout;
    cells->setSpacing(6);
    // The only cell with a tap handler; it shows or hides the position row. All four cells have
    // stretch 1 and so share the width evenly.
    cells->addWidget(sensorStripCell(v.gpsCaption(), v.gps, v.gpsOk(), QStringLiteral("gps-cell"), QStringLiteral("sensor-gps"),
                                     later([this] { showPosition_ = !showPosition_; }), this),
                     1);
    cells->addWidget(sensorStripCell(QStringLiteral("ALT (GPS)"), v.altitudeText(), v.altitudeFeet.has_value(), {}, QStringLiteral("sensor-alt"), {}, this), 1);
    cells->addWidget(sensorStripCell(QStringLiteral("GS"), v.speedText(), v.speedKnots.has_value(), {}, QStringLiteral("sensor-gs"), {}, this), 1);
    cells->addWidget(sensorStripCell(QStringLiteral("BARO"), v.pressureText(), v.pressure.has_value(), {}, QStringLiteral("sensor-baro"), {}, this), 1);
    column_->addLayout(cells);
    if (showPosition_)
        column_->addWidget(sensorStripCell(QStringLiteral("POSITION"), v.position, v.gpsOk(), QStringLiteral("position-cell"),
                                           QStringLiteral("sensor-position"), {}, this));
}
