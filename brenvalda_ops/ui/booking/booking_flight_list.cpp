/*
 * Draws a month calendar with a tile for each flight of the chosen day beneath it, and reports a
 * tapped flight through the callback given at construction. The state is the flight list, the
 * highlighted id, the chosen day and the month on view; show, pick and go change it, and redraw
 * then discards the drawn content and builds it anew. The first show sets the starting day and
 * month, which go needs to step from. The planners' settings sit outside the rebuilt content.
 * Grouping by day dereferences the departure time, so the caller must pass flights that have one.
 */
#include "ui/booking/booking_flight_list.h"

#include "ui/booking/booking_format.h"
#include "ui/booking/booking_seat_gauge.h"
#include "duty/tasking.h"
#include "line/website.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/swap_issues_banner.h"
#include "ui/booking/staff_booking.h"
#include "ui/booking/standard_masses.h"
#include "services/terminal_api.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/booking/line_flight_editor.h"
#include "ui/booking/line_pricing_card.h"
#include "ui/booking/timetable_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/past_days.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/view_switch_button.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Today by the store's clock, as a local date. BookingFormat::now is in UTC, so at 23:30 UTC a
// place two hours ahead is already on the next day.
QDate bookingToday(const Repo& repo) { return toLocal(BookingFormat::now(repo)).date(); }

} // namespace

BookingFlightList::BookingFlightList(Repo& repo, std::function<void(const LineFlight&)> onOpen,
                                     std::function<void()> onPassengerView, QWidget* parent, Session* session)
    : QWidget(parent), repo_(repo), session_(session), onOpen_(std::move(onOpen)), onPassengerView_(std::move(onPassengerView))
{
    setObjectName(QStringLiteral("booking-flight-list"));
    auto* layout = new QVBoxLayout(this);
    // dynamic_ is item 0 of the outer layout and the stretch item 1; updateSettings inserts at
    // index 1 and relies on this order to land between them.
    dynamic_ = new QVBoxLayout;
    layout->addLayout(dynamic_);
    layout->addStretch(1);
}

void BookingFlightList::show(const QList<LineFlight>& flights, const std::optional<QString>& highlight)
{
    flights_ = flights;
    highlight_ = highlight;
    // Runs on the first call alone, so later updates keep the day the user chose. The flights come
    // ordered by departure, so the first one dated today or later is the nearest: with today the
    // 10th and flights on the 8th, 12th and 15th, the 12th is chosen. Without such a flight, or
    // with an empty list, today stays.
    if (!started_) {
        started_ = true;
        const QDate today = bookingToday(repo_);
        day_ = today;
        for (const LineFlight& f : flights_) {
            const QDate d = toLocal(*f.departAt()).date();
            if (d >= today) {
                day_ = d;
                break;
            }
        }
        month_ = QDate(day_.year(), day_.month(), 1);
    }
    redraw();
}

// Moves the month along with the day, so that the picked day is on view even when the calendar was
// turned to another month, as with the Today button.
void BookingFlightList::pick(const QDate& day)
{
    day_ = day;
    month_ = QDate(day.year(), day.month(), 1);
    redraw();
}

// Turns the page without touching the chosen day, whose flights stay listed below. month_ sits on
// the 1st, so addMonths never has to shorten the day, as it would from the 31st.
void BookingFlightList::go(int months)
{
    month_ = month_.addMonths(months);
    redraw();
}

QWidget* BookingFlightList::calendar(const QMap<QDate, QList<LineFlight>>& byDay)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("booking-calendar"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(calendarHeader());

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int c = 0; c < 7; ++c) {
        auto* n = BookingFormat::text(shortWeekdayName(c + 1), theme.scheme.onSurfaceVariant, 11);
        n->setAlignment(Qt::AlignCenter);
        grid->addWidget(n, 0, c);
    }
    // Weeks start on Monday, which dayOfWeek numbers 1. A 31-day month that starts on a Wednesday
    // has 2 blanks, and (2 + 31 + 6) / 7 rounds up to 5 rows.
    const int blanks = month_.dayOfWeek() - 1;
    const int days = month_.daysInMonth();
    const int rows = (blanks + days + 6) / 7;
    const QDate now = bookingToday(repo_);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 7; ++c) {
            // The day number for this place; with 2 blanks, row 0 column 2 gives 0 + 2 - 2 + 1 =
            // 1. Values below 1 or past the month's end become gaps as high as a day cell.
            const int n = r * 7 + c - blanks + 1;
            if (n < 1 || n > days) {
                auto* gap = new QWidget;
                gap->setFixedHeight(44);
                grid->addWidget(gap, r + 1, c);
                continue;
            }
            const QDate date(month_.year(), month_.month(), n);
            // value() returns an empty list for a day without flights and adds no entry to the
            // map. Grid row 0 holds the weekday names, hence r + 1.
            grid->addWidget(dayCell(theme, date, byDay.value(date), now), r + 1, c);
        }
    v->addLayout(grid);
    return box;
}

// Previous month, the month's name, "Today" and next month.
QHBoxLayout* BookingFlightList::calendarHeader()
{
    auto* header = new QHBoxLayout;
    auto* prev = iconButton(QStringLiteral("cal-prev"), QStringLiteral("chevron_left"), QStringLiteral("Previous month"));
    connect(prev, &QToolButton::clicked, this, [this] { go(-1); });
    auto* title = new QLabel(monthName(month_.month()).toUpper() + u' ' + QString::number(month_.year()));
    title->setObjectName(QStringLiteral("cal-title"));
    title->setAlignment(Qt::AlignCenter);
    auto* today = new QPushButton(QStringLiteral("Today"));
    today->setObjectName(QStringLiteral("cal-today"));
    today->setFlat(true);
    // The clock is read on the click, so the button still finds the right day when midnight has
    // passed since the calendar was drawn.
    connect(today, &QPushButton::clicked, this, [this] { pick(bookingToday(repo_)); });
    auto* next = iconButton(QStringLiteral("cal-next"), QStringLiteral("chevron_right"), QStringLiteral("Next month"));
    connect(next, &QToolButton::clicked, this, [this] { go(1); });
    header->addWidget(prev);
    header->addWidget(title, 1);
    header->addWidget(today);
    header->addWidget(next);
    return header;
}

// One day of the month: its number and, when it has flights, their count and seats taken.
QWidget* BookingFlightList::dayCell(const DisplayTheme& theme, const QDate& date, const QList<LineFlight>& flights, const QDate& now)
{
    const int n = date.day();
    const bool isToday = date == now, isPast = date < now, chosen = date == day_;
    auto* cell = new TapArea;
    cell->setObjectName(QStringLiteral("cal-day-") + isoDate(date));
    // A QWidget subclass needs this attribute for the background and border of its style sheet to
    // be painted.
    cell->setAttribute(Qt::WA_StyledBackground);
    // The style sheet selects on this property, which keeps the border and fill off the labels
    // inside the cell.
    cell->setProperty("dayCell", true);
    cell->setFixedHeight(44);
    // Being chosen outranks being today. When both hold, the number's primary colour is what still
    // marks today.
    const QColor border = chosen ? theme.scheme.primary : isToday ? theme.scheme.onSurfaceVariant : theme.scheme.outlineVariant;
    QColor fill = theme.scheme.primary;
    // The alpha reaches the sheet through the HexArgb names below; a plain name() would drop it
    // and paint the cell solid.
    fill.setAlphaF(chosen ? 0.18f : 0.0f);
    cell->setStyleSheet(QStringLiteral("[dayCell=\"true\"] { border: %1px solid %2; border-radius: 6px; background: %3; }")
                            .arg(chosen ? 1.5 : 1.0)
                            .arg(border.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    auto* cv = new QVBoxLayout(cell);
    cv->setContentsMargins(2, 2, 2, 2);
    cv->setSpacing(0);
    auto* number = BookingFormat::text(QString::number(n), isToday ? theme.scheme.primary : QColor());
    number->setAlignment(Qt::AlignCenter);
    cv->addWidget(number);
    if (!flights.isEmpty()) {
        // Cancelled flights add neither passengers nor seats, yet the count in front includes
        // them: one flight with 4 of 6 seats taken and one cancelled flight read "2x 4/6".
        int booked = 0, seats = 0;
        for (const LineFlight& f : flights)
            if (f.status() != LineFlightStatus::cancelled) {
                booked += f.seatsTaken();
                seats += f.maxPax();
            }
        // Without the test for at least one seat, a day whose flights are all cancelled (0/0)
        // would count as full.
        const bool full = seats >= 1 && booked >= seats;
        // A past day stays muted even when it was full, so the warning colour marks only days that
        // are still to come or today.
        const QColor colour = isPast ? theme.scheme.onSurfaceVariant : full ? theme.look.warn : theme.scheme.primary;
        QColor back = colour;
        back.setAlphaF(0.2f);
        auto* badge = new QLabel(QString::number(flights.size()) + QStringLiteral("x ") + QString::number(booked) + u'/' +
                                 QString::number(seats));
        badge->setObjectName(QStringLiteral("cal-badge"));
        badge->setProperty("colour", colour.name(QColor::HexArgb));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: none; border-radius: 4px; font-size: 10px;")
                                 .arg(colour.name(QColor::HexArgb), back.name(QColor::HexArgb)));
        cv->addWidget(badge);
    }
    // The chosen day keeps its full strength even in the past, so the selection stays readable.
    // The cell takes ownership of the effect.
    if (isPast && !chosen) {
        auto* fade = new QGraphicsOpacityEffect(cell);
        fade->setOpacity(0.4);
        cell->setGraphicsEffect(fade);
    }
    // date refers to a local of calendar(), which is gone by the time of a tap, so the handler
    // holds a copy.
    connect(cell, &TapArea::tapped, this, [this, date] { pick(date); });
    return cell;
}

void BookingFlightList::redraw()
{
    const DisplayTheme& theme = displayThemeOf(this);
    const bool canPlan = BookingFormat::canPlan(repo_);
    BookingFormat::drop(content_);
    content_ = new QWidget;
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);

    v->addWidget(new SwapIssuesBanner(repo_, onOpen_));
    QMap<QDate, QList<LineFlight>> byDay;
    // Groups by local date, not UTC: a departure at 22:30 UTC falls on the next day where local
    // time is two hours ahead. Appending keeps the departure order within a day.
    for (const LineFlight& f : flights_) byDay[toLocal(*f.departAt()).date()].append(f);

    v->addLayout(listHeader(theme, canPlan, byDay.value(day_)));
    v->addWidget(calendar(byDay));

    auto* dayHeading = BookingFormat::heading(formDate(isoDate(day_)).toUpper());
    dayHeading->setObjectName(QStringLiteral("booking-day"));
    v->addWidget(dayHeading);
    const QList<LineFlight> ofDay = byDay.value(day_);
    if (ofDay.isEmpty()) {
        // The hint about the roster appears for a planner when there are no flights at all.
        // Others, and planners with flights on other days, read the plain sentence.
        auto* none = BookingFormat::text(!flights_.isEmpty() || !canPlan ? QStringLiteral("No flights this day.")
                                                                        : QStringLiteral("No line flights planned. Flights come from the Line roster."),
                                         theme.scheme.onSurfaceVariant);
        none->setObjectName(QStringLiteral("booking-no-flights"));
        v->addWidget(none);
    }
    const QString todayIso = isoDate(bookingToday(repo_));
    for (const LineFlight& f : ofDay) v->addWidget(dimIfPast(isoDate(day_), todayIso, flightTile(theme, f)));
    dynamic_->addWidget(content_);
    // Runs on each redraw, whatever canPlan says, so that the settings are hidden again when the
    // person no longer plans.
    updateSettings(canPlan);
}

// "LINE FLIGHTS", a new booking on the chosen day for those who plan, and the passenger view.
QHBoxLayout* BookingFlightList::listHeader(const DisplayTheme& theme, bool canPlan, const QList<LineFlight>& ofDay)
{
    auto* header = new QHBoxLayout;
    header->addWidget(BookingFormat::heading(QStringLiteral("LINE FLIGHTS")));
    header->addStretch(1);
    if (canPlan) {
        auto* book = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("New booking"));
        book->setObjectName(QStringLiteral("booking-new"));
        book->setFlat(true);
        // The click passes on the chosen day's flights as they stood when this header was drawn,
        // but asks for the client only then.
        connect(book, &QPushButton::clicked, this, [this, ofDay] {
            StaffBooking::newStaffBooking(this, repo_, bookingClient(this, session_), ofDay);
        });
        header->addWidget(book);
    }
    auto* viewSwitch = new ViewSwitchButton(QStringLiteral("Passenger view"), onPassengerView_, theme.scheme.primary);
    viewSwitch->setObjectName(QStringLiteral("booking-passenger-view"));
    header->addWidget(viewSwitch);
    return header;
}

QWidget* BookingFlightList::flightTile(const DisplayTheme& theme, const LineFlight& f)
{
    // Without a highlight no tile is selected; the narrow layout passes none.
    const bool selected = highlight_ && *highlight_ == f.id();
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("line-") + f.id());
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setProperty("flightTile", true);
    tile->setProperty("highlighted", selected);
    tile->setStyleSheet(QStringLiteral("[flightTile=\"true\"] { border: 1px solid %1; border-radius: 8px; background: %2; }")
                            .arg((selected ? theme.scheme.primary : theme.scheme.outlineVariant).name(QColor::HexArgb),
                                 (selected ? theme.scheme.surfaceContainerHigh : theme.scheme.surfaceContainerLow).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(tile);
    auto* left = new QVBoxLayout;
    // A missing departure shows as "--:--" above an empty date line.
    const std::optional<QDateTime> depart = f.departAt();
    auto* time = BookingFormat::text(depart ? BookingFormat::hoursMinutes(depart) : QStringLiteral("--:--"), theme.scheme.primary, 20, true);
    time->setObjectName(QStringLiteral("line-time"));
    left->addWidget(time);
    left->addWidget(BookingFormat::text(depart ? toLocal(*depart).toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                        theme.scheme.onSurfaceVariant, 11));
    row->addLayout(left);
    auto* middle = new QVBoxLayout;
    auto* route = new QLabel;
    route->setObjectName(QStringLiteral("line-route"));
    // Measured with the label's own font and cut at 220 pixels, so that a long route does not
    // stretch the list; the tooltip carries the full text.
    route->setText(route->fontMetrics().elidedText(f.routeLabel(), Qt::ElideRight, 220));
    route->setToolTip(f.routeLabel());
    middle->addWidget(route);
    QStringList status;
    // A flight without a route simply adds no part to the joined line, whereas a missing
    // helicopter is spelt out.
    if (const std::optional<LineRoute> r = f.route()) status.append(r->badge());
    const std::optional<Helicopter> heli = Lookups::helicopter(repo_, f.helicopterId());
    status.append(heli ? heli->registration() : QStringLiteral("no helicopter"));
    status.append(label(f.status()));
    auto* statusLine = BookingFormat::text(status.join(QStringLiteral(" · ")), BookingFormat::statusColor(this, f.status()), 12);
    statusLine->setObjectName(QStringLiteral("line-status"));
    middle->addWidget(statusLine);
    row->addLayout(middle, 1);
    row->addWidget(new BookingSeatGauge(f.seatsTaken(), f.maxPax()));
    // f refers to an element of a list local to redraw, so the handler needs its own copy of the
    // flight.
    const LineFlight flight = f;
    connect(tile, &TapArea::tapped, this, [this, flight] { onOpen_(flight); });
    return tile;
}

// The settings keep what is typed into them across redraws.
void BookingFlightList::updateSettings(bool canPlan)
{
    // Built once, on the first redraw for someone who plans, and then kept. The three cards are
    // created together with settings_, so a non-null settings_ means that they exist too.
    if (canPlan && !settings_) {
        auto* section = new CollapsibleSection(QStringLiteral("booking.settings"), QStringLiteral("Settings"),
                                               {.icon = QStringLiteral("settings"),
                                                .summary = QStringLiteral("Timetable, advanced pricing and standard masses")});
        section->setObjectName(QStringLiteral("booking-settings"));
        timetable_ = new TimetableCard(repo_);
        section->addWidget(timetable_);
        pricing_ = new LinePricingCard(repo_);
        section->addWidget(pricing_);
        masses_ = new StandardMassesCard(repo_);
        section->addWidget(masses_);
        settings_ = section;
        qobject_cast<QVBoxLayout*>(layout())->insertWidget(1, settings_);
    }
    // Loss of the planning right hides the section rather than deleting it, and hidden cards are
    // not refreshed; they catch up on the next redraw with the right restored.
    if (settings_) {
        settings_->setVisible(canPlan);
        if (canPlan) {
            timetable_->refresh();
            pricing_->refresh();
            masses_->refresh();
        }
    }
}
