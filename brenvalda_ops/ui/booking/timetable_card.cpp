/*
 * Draws the stored timetable as one panel: whether it is on sale, a line of rich text for each
 * season and a button to the editor. refresh() does all the drawing, reading the timetable anew
 * and replacing the earlier panel, and the constructor calls it once. The button only pushes the
 * editor page and does not redraw the card; that takes another refresh().
 */
#include "ui/booking/timetable_card.h"

#include "line/line_timetable.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/timetable.h"
#include "ui/booking/timetable_editor.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "util/weekdays.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Walks the days 1 to 7 instead of the list, so a stored 5, 1 comes out as day 1, then day 5, and
// a repeated day is named once. An empty list gives an empty text.
QString timetableWeekdays(const QList<int>& days)
{
    if (days.size() >= 7) return QStringLiteral("every day");
    QStringList out;
    for (int d = 1; d <= 7; ++d)
        if (days.contains(d)) out.append(shortWeekdayName(d));
    return out.join(u' ');
}

// Tests whether there is a price, not its amount: 0 cents is still formatted as a price.
QString timetableEuro(const std::optional<int>& cents)
{
    return cents ? BookingFormat::euro(cents) : QStringLiteral("to be announced");
}

} // namespace

TimetableCard::TimetableCard(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("timetable-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget;
    // A layout of its own inside the holder, so refresh() can empty it and leave the outer layout
    // alone.
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);
    refresh();
}

void TimetableCard::refresh()
{
    // Without this a second refresh() would put another panel below the first.
    BookingFormat::dropAll(body_);
    const LineTimetable tt = LineTimetableLookups::lineTimetable(repo_);
    const DisplayTheme& theme = displayThemeOf(this);
    auto* state = new QLabel(tt.enabled ? QStringLiteral("ON SALE") : QStringLiteral("OFF"));
    state->setObjectName(QStringLiteral("timetable-state"));
    const QColor stateColour = tt.enabled ? theme.look.ok : theme.scheme.onSurfaceVariant;
    state->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 11px;").arg(stateColour.name()));
    auto* panel = new BookingPanel(QStringLiteral("TIMETABLE"), state);
    body_->addWidget(panel);
    if (tt.seasons.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No timetable yet. Set the seasons and their departures, and the flights go on sale by themselves."));
        none->setWordWrap(true);
        none->setObjectName(QStringLiteral("timetable-empty"));
        panel->addRow(none);
    }
    const QString muted = theme.scheme.onSurfaceVariant.name();
    int n = 0;
    for (const LineSeason& s : tt.seasons) {
        // A season whose helicopter is not found still gets its line, with "no helicopter" in
        // place of the registration.
        const std::optional<Helicopter> heli = Lookups::helicopter(repo_, s.helicopterId);
        const QString small = QStringLiteral("  ·  ") + timetableWeekdays(s.weekdays) + QStringLiteral("  ·  ")
                              + (heli ? heli->registration() : QStringLiteral("no helicopter")) + QStringLiteral("  ·  ")
                              + QString::number(s.maxPax) + QStringLiteral(" seats  ·  adult ") + timetableEuro(s.priceAdult);
        auto* line = new QLabel;
        line->setObjectName(QStringLiteral("timetable-season-%1").arg(n++));
        line->setWordWrap(true);
        line->setTextFormat(Qt::RichText);
        // The label is rich text, so the names and times are escaped before they go in. All five
        // values are passed to one arg() call, which fills the markers in a single pass: a "%2"
        // typed in a season's name stays as typed. The muted colour fills both places marked %2.
        line->setText(QStringLiteral("<b>%1</b> <span style=\"color:%2\">from %3: </span>%4<span style=\"color:%2; font-size:11px\">%5</span>")
                          .arg((s.name.isEmpty() ? QStringLiteral("Season") : s.name).toHtmlEscaped(), muted,
                               seasonStartLabel(s.start).toHtmlEscaped(),
                               (s.times.isEmpty() ? QStringLiteral("no flights") : s.times.join(QStringLiteral(", "))).toHtmlEscaped(),
                               small.toHtmlEscaped()));
        // Plain text for readers and tests.
        line->setAccessibleName((s.name.isEmpty() ? QStringLiteral("Season") : s.name) + QStringLiteral(" from ") + seasonStartLabel(s.start)
                                + QStringLiteral(": ") + (s.times.isEmpty() ? QStringLiteral("no flights") : s.times.join(QStringLiteral(", "))) + small);
        panel->addRow(line);
    }
    if (tt.enabled) {
        auto* ahead = new QLabel(QStringLiteral("Flights go on sale %1 days ahead.").arg(tt.daysAhead));
        ahead->setObjectName(QStringLiteral("timetable-ahead"));
        panel->addRow(ahead);
    }
    auto* edit = new QPushButton(materialIcon(QStringLiteral("edit_calendar")), QStringLiteral("Edit timetable"));
    edit->setObjectName(QStringLiteral("timetable-edit"));
    connect(edit, &QPushButton::clicked, this, [this] { pushPage(this, new TimetableEditor(repo_)); });
    panel->addRow(edit);
}
