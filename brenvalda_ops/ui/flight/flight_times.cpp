/*
 * Turns the spans that FlightSpans::of works out for one moment into a row of label-over-value
 * cells; nothing here ticks, so a later time needs a new widget.
 */
#include "ui/flight/flight_times.h"

#include "ui/flight/flight_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FlightTimes::FlightTimes(const FlightLog& log, const QDateTime& now, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-times"));
    const DisplayTheme& theme = displayThemeOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    // FlightSpans::of gives two spans, or three with an APU start, so the number of cells follows
    // the recording.
    for (const FlightSpan& span : FlightSpans::of(log, now)) {
        auto* cell = new QVBoxLayout;
        auto* label = new QLabel(span.label, this);
        label->setStyleSheet(QStringLiteral("font-size: 9pt; letter-spacing: 1.1px; color: %1;")
                                 .arg(cssColour(theme.scheme.onSurfaceVariant)));
        auto* value = new QLabel(span.value, this);
        // The name is made from the label, so renaming BLOCK would also change flight-times-block.
        value->setObjectName(QStringLiteral("flight-times-") + span.label.toLower());
        value->setProperty("running", span.running);
        value->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold; color: %1;")
                                 .arg(cssColour(span.running ? theme.scheme.primary : theme.scheme.onSurface)));
        cell->addWidget(label, 0, Qt::AlignHCenter);
        cell->addWidget(value, 0, Qt::AlignHCenter);
        row->addLayout(cell);
    }
}
