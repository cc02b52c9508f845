/*
 * Builds the check-in desk anew from the repo and a few choices held as members: the base, the
 * selected flight, the chosen day and the days opened or closed. The setters and toggleDay change
 * one of these and call rebuild() directly, while store and look changes, and a resize across the
 * wide limit, go through the gate. A rebuild reads the flights, settles which one is shown, then
 * makes the list and, when wide, the flight page beside it. A tapped tile selects its flight in
 * the wide form and pushes a page in the narrow one.
 */
#include "ui/terminal/terminal_screen.h"

#include "line/line_swap.h"
#include "line/line_terminal.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/booking_calls.h"
#include "ui/terminal/day_list.h"
#include "services/terminal_api.h"
#include "ui/widgets/desk_parts.h"
#include "ui/widgets/elided_label.h"
#include "ui/terminal/terminal_dialogs.h"
#include "ui/terminal/terminal_flight.h"
#include "ui/terminal/terminal_photo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Key of the repo's meta entry that carries the chosen terminal or base over to the next screen
// built.
const QString kTerminalBaseKey = QStringLiteral("ui.terminalBase");

// The terminal a station account is bound to. Empty when there is no own record, when the person
// is no station, or when the id is missing or blank, and then the choice is free.
std::optional<QString> terminalScreenStation(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    if (!me || !Person(*me).isStation()) return std::nullopt;
    const QString id = me->str("stationTerminalId").value_or(QString()).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// Midnight of a local day, given in UTC for the flight queries. With local time two hours ahead of
// UTC, 10 June starts at 22:00 UTC on 9 June.
QDateTime terminalScreenMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0), localZone()).toUTC(); }

} // namespace

// Order matters here: the stored base is read before the first build, which already needs it, and
// the gate exists before the store's signal is connected to it. The last line builds at once, so
// the screen is never left without content.
TerminalScreen::TerminalScreen(Repo& repo, Session* session, QWidget* parent) : QWidget(parent), repo_(repo), session_(session)
{
    setObjectName(QStringLiteral("terminal-screen"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    if (const auto stored = repo_.metaText(kTerminalBaseKey)) base_ = *stored;
    // A store change waits while a tile is pressed, the terminal list is open or a dialog shows.
    gate_ = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate_, &RebuildGate::request);
    onLookChange(this, [this] { scheduleRebuild(); });
    rebuild();
}

// Terminals and line bases are never mixed: one terminal is enough to leave the bases out. Both
// kinds share the id field, so a chosen id may name either, and callers look it up as a terminal
// first.
QList<TerminalChoice> TerminalScreen::choices(const Repo& repo, bool* terminals)
{
    QList<TerminalChoice> out;
    for (const LineTerminal& t : LineTerminalLookups::terminals(repo)) out.append({t.id(), t.name()});
    // Set before the bases are added, so it tells which kind the list holds and not whether it
    // holds anything.
    if (terminals) *terminals = !out.isEmpty();
    if (!out.isEmpty()) return out;
    for (const Base& b : LineHelicopterLookups::lineBases(repo)) out.append({b.id(), b.name()});
    return out;
}

// Settles the id worked at, only ever one from the current list. A station's own terminal goes
// before the stored choice; an id no longer listed gives way to the first entry. With A and B
// listed and C stored the result is A, while base_ keeps C and it counts again once C is back.
std::optional<QString> TerminalScreen::chosen() const
{
    const QList<TerminalChoice> list = choices(repo_);
    if (list.isEmpty()) return std::nullopt;
    const std::optional<QString> station = terminalScreenStation(repo_);
    const std::optional<QString> wanted = station ? station : base_;
    for (const TerminalChoice& c : list)
        if (wanted && c.id == *wanted) return c.id;
    return list.front().id;
}

// The selected flight is forgotten with the old base, so the new list starts from its own first
// flight. An empty id clears the choice in memory only; the stored entry stays as it was.
void TerminalScreen::setBase(const std::optional<QString>& id)
{
    base_ = id;
    selected_.reset();
    if (id) repo_.setMeta(kTerminalBaseKey, toJson(*id));
    rebuild();
}

// An empty day closes the later part of the list.
void TerminalScreen::setChosenDay(const std::optional<QDate>& day)
{
    chosenDay_ = day;
    rebuild();
}

// Turns a day's open state round and keeps it as an explicit entry. A day without an entry starts
// from the default, which must match the one in addWeek(): open when less than two days ahead. On
// the 10th, the first tap on the 11th finds no entry, takes open as the default and stores closed.
void TerminalScreen::toggleDay(const QString& isoDay)
{
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())).date();
    const auto day = tryParseIsoDate(isoDay);
    const bool dflt = day && today.daysTo(day->date()) < 2;
    expanded_[isoDay] = !expanded_.value(isoDay, dflt);
    rebuild();
}

// Decides whether a flight belongs in the list. Drafts never do, and with nothing chosen every
// other flight does. A chosen terminal is matched against the flight's stops, a chosen base
// against the flight's own base, and a flight without a base counts for every base.
bool TerminalScreen::ours(const LineFlight& flight) const
{
    if (flight.status() == LineFlightStatus::draft) return false;
    const std::optional<QString> id = chosen();
    if (!id) return true;
    if (const auto terminal = LineTerminalLookups::terminal(repo_, *id))
        return terminal->servesStops(LineRouteLookups::lineStops(repo_, flight));
    const std::optional<QString> base = LineHelicopterLookups::lineFlightBaseId(repo_, flight);
    return !base || *base == *id;
}

QList<LineFlight> TerminalScreen::weekFlights() const
{
    // One reading of the repo's clock gives both ends of the range, so they cannot fall on
    // different days.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), QTimeZone::utc());
    const QDate today = toLocal(now).date();
    QList<LineFlight> out;
    // The range starts 43200 seconds, or 12 hours, before now, so flights that left a short while
    // ago are still found: at 08:00 it reaches back to 20:00 the evening before. It ends at the
    // midnight that closes the sixth day after today.
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo_, {.from = now.addSecs(-43200), .to = terminalScreenMidnight(today.addDays(7))}))
        if (ours(f)) out.append(f);
    return out;
}

// Rebuilds only when the width crosses the limit in wide(): going from 880 to 920 does, from 920
// to 1000 does not. Until a full list has been built builtWide_ is empty and a resize asks for
// nothing.
void TerminalScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (builtWide_ && *builtWide_ != wide()) scheduleRebuild();
}

void TerminalScreen::scheduleRebuild() { gate_->request(); }

// Shows a flight in the form the present width calls for. Wide, it becomes the selection and the
// rebuild puts its page beside the list; narrow, the selection is left alone and a page is pushed.
void TerminalScreen::open(const LineFlight& flight)
{
    if (wide()) {
        selected_ = flight.id();
        rebuild();
        return;
    }
    // A page of its own that follows the flight record.
    auto* holder = new QWidget;
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new TerminalFlight(repo_, session_, flight));
    // The id is copied because the slot runs long after the flight passed in may be gone. The
    // holder is the connection's context, so the slot ends with the pushed page.
    const QString id = flight.id();
    Repo& repo = repo_;
    connect(&repo_, &Repo::changed, holder, [holder, v, &repo, id] {
        if (LineFlightLookups::lineFlight(repo, id) || holder->findChild<EmptyHint*>()) return;
        // The page goes only once control is back in the event loop, so it is not destroyed while
        // the repo's signal is still being delivered. The hint added next also makes the test
        // above stop later changes from adding a second one.
        for (auto* page : holder->findChildren<TerminalFlight*>(Qt::FindDirectChildrenOnly)) page->deleteLater();
        v->addWidget(new EmptyHint(QStringLiteral("flight"), QStringLiteral("This flight was removed.")));
    });
    pushPage(this, new PageScaffold(flight.routeLabel(), holder));
}

// The list gets the flights as they were when its button was built. Reload is connected to the
// list itself, so the connection ends when the list does.
void TerminalScreen::dayList(const QDate& day, const QList<LineFlight>& flights)
{
    auto* list = new TerminalDayList(repo_, session_, day, flights);
    auto* page = new PageScaffold(list->title(), list);
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("terminal-day-list-reload"));
    reload->setIcon(materialIcon(QStringLiteral("refresh")));
    reload->setToolTip(QStringLiteral("Reload"));
    connect(reload, &QToolButton::clicked, list, &TerminalDayList::reload);
    page->addAction(reload);
    pushPage(this, page);
}

QWidget* TerminalScreen::flightTile(const LineFlight& flight, bool selected)
{
    const DisplayTheme& theme = displayThemeOf(this);
    // The tap comes after the lists of the rebuild are gone, so the slot keeps a flight of its
    // own.
    const LineFlight copy = flight;
    auto* tile = new TapArea;
    connect(tile, &TapArea::tapped, this, [this, copy] { open(copy); });
    tile->setObjectName(QStringLiteral("terminal-") + flight.id());
    tile->setProperty("selected", selected);
    // Record ids hold ":", which a style sheet's id selector cannot name.
    tile->setProperty("terminalTile", true);
    // A plain widget subclass does not paint a style sheet's background or border by itself; this
    // attribute makes it do so.
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("TapArea[terminalTile=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg((selected ? theme.scheme.surfaceContainerHigh : theme.scheme.surface).name(),
                                 (selected ? theme.scheme.primary : theme.scheme.outlineVariant).name()));
    auto* h = new QHBoxLayout(tile);
    // Inside the border.
    h->setContentsMargins(13, 11, 13, 11);
    auto* when = new QVBoxLayout;
    // A flight without a departure time still gets a tile, with dashes for the time and an empty
    // date.
    const auto depart = flight.departAt();
    when->addWidget(TerminalUi::text(depart ? hhmm(toLocal(*depart)) : QStringLiteral("--:--"), theme.scheme.primary, QStringLiteral("tile-time")));
    auto* date = TerminalUi::text(depart ? formDate(isoDate(toLocal(*depart))) : QString(), theme.scheme.onSurfaceVariant,
                                  QStringLiteral("tile-date"), true);
    // A date is never broken, nor cut.
    date->setWordWrap(false);
    when->addWidget(date);
    auto* whenBox = new QWidget;
    // A common least width lines up the routes of tiles whose times and dates differ in width.
    whenBox->setMinimumWidth(64);
    whenBox->setLayout(when);
    h->addWidget(whenBox);
    auto* texts = new QVBoxLayout;
    // One line each, cut with an ellipsis: the list column is narrow beside the flight page.
    const auto oneLine = [](const QString& text, const QColor& colour, const QString& name, bool small) {
        auto* label = new ElidedLabel(text);
        label->setObjectName(name);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
        if (small) label->setFont(TerminalUi::scaled(label->font(), 0.85));
        return label;
    };
    texts->addWidget(oneLine(flight.routeLabel(), theme.scheme.onSurface, QStringLiteral("tile-route"), false));
    const QList<int> legSeats = flight.legSeats();
    QStringList seatTexts;
    for (int n : legSeats) seatTexts.append(QString::number(n));
    // With two legs or more the seats are given leg by leg, so 4 and then 2 read as "4 / 2
    // booked"; otherwise the flight's total stands alone.
    const QString seats = legSeats.size() >= 2 ? seatTexts.join(QStringLiteral(" / ")) : QString::number(flight.seatsTaken());
    const TerminalDesk::CheckInState state = TerminalDesk::checkInState(flight);
    // Any state not named in this chain takes the warning colour.
    const QColor stateColour = state == TerminalDesk::CheckInState::cancelled ? kAlertRed
                               : state == TerminalDesk::CheckInState::closed  ? theme.look.ok
                               : state == TerminalDesk::CheckInState::notStarted ? theme.scheme.onSurfaceVariant
                                                                                  : theme.look.warn;
    // One line cut at its end: the helicopters and seats keep their room, the status gives way.
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    ElidedLabel* lead = oneLine(TerminalDesk::helicopters(repo_, flight) + QStringLiteral(" · ") + seats + QStringLiteral(" booked · "),
                                theme.scheme.onSurfaceVariant, QStringLiteral("tile-line"), true);
    lead->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    line->addWidget(lead);
    ElidedLabel* status = oneLine(TerminalDesk::label(state), stateColour, QStringLiteral("tile-state"), true);
    // The label's own width is ignored, so a long status cannot widen the tile; the stretch then
    // gives it whatever the lead leaves over.
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(status, 1);
    texts->addLayout(line);
    h->addLayout(texts, 1);
    return tile;
}

// One day of the list: a header that can be tapped and, when open, the day's tiles or a line
// saying there are none. The open state is passed in and never kept here, as a tap on the header
// rebuilds the whole list. Tiles compare against shownId_, which must be set before this is
// called.
QWidget* TerminalScreen::dayGroup(const QDate& day, const QString& title, const QList<LineFlight>& flights, bool expanded)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QString iso = isoDate(day);
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("terminal-day-") + iso);
    auto* v = new QVBoxLayout(group);
    v->setContentsMargins(0, 0, 0, 0);
    auto* header = new TapArea;
    connect(header, &TapArea::tapped, this, [this, iso] { toggleDay(iso); });
    header->setObjectName(QStringLiteral("terminal-day-header"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 4, 0, 4);
    h->addWidget(new IconLabel(expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"), 20, theme.scheme.onSurfaceVariant));
    h->addWidget(TerminalUi::text(title, theme.scheme.onSurface, QStringLiteral("terminal-day-title")), 1);
    const int n = int(flights.size());
    h->addWidget(TerminalUi::text(n == 0 ? QStringLiteral("no flights") : counted(n, QStringLiteral("flight")),
                                  theme.scheme.onSurfaceVariant, QStringLiteral("terminal-day-count")));
    if (n > 0) {
        auto* list = new QToolButton;
        list->setObjectName(QStringLiteral("terminal-day-list"));
        list->setIcon(materialIcon(QStringLiteral("list"), theme.scheme.primary));
        list->setToolTip(QStringLiteral("Boarding list of the day"));
        list->setAutoRaise(true);
        // Day and flights are copied into the slot, so the boarding list holds just what the count
        // beside it says.
        connect(list, &QToolButton::clicked, this, [this, day, flights] { dayList(day, flights); });
        h->addWidget(list);
    }
    v->addWidget(header);
    if (expanded) {
        if (flights.isEmpty()) {
            auto* none = TerminalUi::text(QStringLiteral("No line flights."), theme.scheme.onSurfaceVariant, QStringLiteral("terminal-day-none"));
            none->setContentsMargins(24, 0, 0, 8);
            v->addWidget(none);
        }
        for (const LineFlight& f : flights) v->addWidget(flightTile(f, shownId_ == f.id()));
    }
    return group;
}

void TerminalScreen::rebuild()
{
    // The page of the flight shown stays (its manifest, leg and preview with it) while it is the one shown.
    QPointer<TerminalFlight> kept = flight_;
    // Taken out of the old content before that is dropped, or the page would go with it.
    if (kept) kept->setParent(nullptr);
    // The list's scroll and the focus come back on the new build.
    const LiveSwap::ViewState view = LiveSwap::capture(content_);
    // The view state has to be captured before this line, while the old content is still there to
    // read.
    BookingFormat::drop(content_);
    flight_ = nullptr;
    // Guards run in reverse order on every way out, the early return included: first the view is
    // restored on the new content, then the old flight page is deleted unless wideRow() has put it
    // back into flight_. In the narrow form flight_ stays null, so the page goes.
    const auto dropKept = qScopeGuard([&kept, this] {
        if (kept && kept != flight_) kept->deleteLater();
    });
    const auto restoreView = qScopeGuard([&view, this] { LiveSwap::restore(content_, view); });
    const SyncRecord* me = repo_.me();
    if (!me || !PersonTerminal::canWorkTerminal(Person(*me))) {
        content_ = new EmptyHint(QStringLiteral("door_front"), QStringLiteral("The Terminal is for the terminal staff and the company."));
        content_->setObjectName(QStringLiteral("terminal-no-access"));
        layout_->addWidget(content_);
        return;
    }
    const bool isWide = wide();
    // Notes the form this build was made for, which resizeEvent() compares with the new width.
    builtWide_ = isWide;

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("terminal-list"));
    auto* v = new QVBoxLayout(column);
    addListHead(v);

    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), QTimeZone::utc());
    const QDate today = toLocal(now).date();
    const QList<LineFlight> week = weekFlights();
    const QList<LineFlight> later = laterFlights();
    // The shown flight: the selected one, else the earliest of the period.
    std::optional<LineFlight> shown;
    // Looks for the selected flight in the week first and then in the later day; the lists are
    // passed as pointers, so neither is copied. A selection found in neither is not cleared: the
    // week's first flight stands in, and the selected one is shown again once it is back in a
    // list.
    for (const QList<LineFlight>* l : std::initializer_list<const QList<LineFlight>*>{&week, &later})
        for (const LineFlight& f : *l)
            if (!shown && selected_ && f.id() == *selected_) shown = f;
    if (!shown && !week.isEmpty()) shown = week.front();
    // The narrow form has no page beside the list, so no tile is marked. The selection itself is
    // kept for when the screen grows wide again.
    if (!isWide) shown.reset();
    // Must be set before the two calls below, since their tiles read it to mark the shown flight.
    shownId_ = shown ? std::optional(shown->id()) : std::nullopt;
    addWeek(v, today, week);
    addLater(v, today, later);
    // Takes up the spare height, so that a short list stays at the top.
    v->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list fits its column: it scrolls down, never sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    content_ = isWide ? wideRow(scroll, shown, kept.data()) : scroll;
    layout_->addWidget(content_);
}

// "CHECK-IN", the base or terminal to work at, and the terminal's photo.
void TerminalScreen::addListHead(QVBoxLayout* v)
{
    bool terminals = false;
    const QList<TerminalChoice> list = choices(repo_, &terminals);
    const std::optional<QString> chosenId = chosen();
    const std::optional<QString> station = terminalScreenStation(repo_);
    auto* head = new QHBoxLayout;
    head->addWidget(BookingFormat::heading(QStringLiteral("CHECK-IN")), 1);
    auto* selector = new QComboBox;
    selector->setObjectName(QStringLiteral("terminal-base"));
    selector->setPlaceholderText(terminals ? QStringLiteral("No terminal") : QStringLiteral("No line base"));
    for (const TerminalChoice& c : list) selector->addItem(c.name, c.id);
    // Index -1 shows the placeholder. Setting the index from code does not emit activated, which
    // answers only to the user, so filling the box never leads back into setBase().
    selector->setCurrentIndex(chosenId ? selector->findData(*chosenId) : -1);
    // Locked when there is nothing to choose between, and for a station, whose own terminal would
    // override the choice anyway.
    selector->setEnabled(list.size() >= 2 && !station);
    // The box asks for room for about 14 characters and not for its longest name, which could push
    // it beyond the list's narrow column.
    selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selector->setMinimumContentsLength(14);
    connect(selector, &QComboBox::activated, this, [this, selector](int i) { setBase(selector->itemData(i).toString()); });
    head->addWidget(selector);
    v->addLayout(head);
    // A chosen line base is not found as a terminal and so gets no picture. A terminal gets one
    // only when it has a photo or a position, so the grey placeholder never takes up room here.
    if (chosenId)
        if (const auto terminal = LineTerminalLookups::terminal(repo_, *chosenId);
            terminal && (!terminal->record().str("photo").value_or(QString()).isEmpty() || terminal->hasPosition()))
            v->addWidget(new TerminalPhoto(repo_, bookingClient(this, session_), *terminal, 140));
}

// Our flights of the day chosen beyond the week.
QList<LineFlight> TerminalScreen::laterFlights() const
{
    QList<LineFlight> later;
    // Both ends are worked out as local midnights and not as start plus 24 hours, so a day on
    // which the clocks change is covered whole, be it 23 or 25 hours long.
    if (chosenDay_)
        for (const LineFlight& f : LineFlightLookups::lineFlights(repo_, {.from = terminalScreenMidnight(*chosenDay_),
                                                                         .to = terminalScreenMidnight(chosenDay_->addDays(1))}))
            if (ours(f)) later.append(f);
    return later;
}

// The seven days from today, each its own group; today and tomorrow open unless closed.
void TerminalScreen::addWeek(QVBoxLayout* v, const QDate& today, const QList<LineFlight>& week)
{
    QMap<QString, QList<LineFlight>> byDay;
    // Flights are filed under their local day, in the same text form the loop below looks up. Each
    // must have a departure time here, as it is read without a test.
    for (const LineFlight& f : week) byDay[isoDate(toLocal(*f.departAt()))].append(f);
    // Goes by the calendar and not by the flights found, so a day without flights still has its
    // group.
    for (int d = 0; d < 7; ++d) {
        const QDate day = today.addDays(d);
        const QString iso = isoDate(day);
        const QString title = d == 0   ? QStringLiteral("Today")
                              : d == 1 ? QStringLiteral("Tomorrow")
                                       : weekdayName(day.dayOfWeek()) + QLatin1Char(' ') + formDate(iso);
        // The default, open for day 0 and day 1, must stay the same as in toggleDay(), or the
        // first tap on a header would seem to do nothing.
        v->addWidget(dayGroup(day, title, byDay.value(iso), expanded_.value(iso, d < 2)));
    }
}

// A day chosen beyond the week: its line, its boarding list, and its flights.
void TerminalScreen::addLater(QVBoxLayout* v, const QDate& today, const QList<LineFlight>& later)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* laterRow = new QHBoxLayout;
    laterRow->addWidget(TerminalUi::text(chosenDay_ ? formDate(isoDate(*chosenDay_)) + QStringLiteral(": %1 flights").arg(later.size())
                                                    : QStringLiteral("Later flights: choose a day."),
                                         theme.scheme.onSurfaceVariant, QStringLiteral("terminal-later"), true),
                        1);
    if (chosenDay_ && !later.isEmpty()) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("terminal-later-list"));
        b->setIcon(materialIcon(QStringLiteral("list")));
        b->setToolTip(QStringLiteral("Boarding list of the day"));
        // A copy, so the button opens the day it was built for and does not read chosenDay_ at the
        // time of the click.
        const QDate day = *chosenDay_;
        connect(b, &QToolButton::clicked, this, [this, day, later] { dayList(day, later); });
        laterRow->addWidget(b);
    }
    if (chosenDay_) {
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("terminal-later-close"));
        close->setIcon(materialIcon(QStringLiteral("close")));
        close->setToolTip(QStringLiteral("Close"));
        connect(close, &QToolButton::clicked, this, [this] { setChosenDay(std::nullopt); });
        laterRow->addWidget(close);
    }
    auto* pick = new QPushButton(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Choose a day"));
    pick->setObjectName(QStringLiteral("terminal-pick-day"));
    pick->setFlat(true);
    connect(pick, &QPushButton::clicked, this, [this, today] {
        // The coroutine captures nothing and takes all it needs as parameters: those are copied
        // into its frame, while captures would die with the lambda as soon as it first waits. The
        // guarded pointer turns null if the screen is destroyed while the dialog is open.
        [](QPointer<TerminalScreen> self, QDate today, std::optional<QDate> current) -> QCoro::Task<> {
            // Without a chosen day the dialog is given today plus 7, the first day the seven
            // groups above do not cover.
            const auto picked = co_await TerminalDialogs::pickDay(self, today.addDays(-365), current.value_or(today.addDays(7)), today.addDays(730));
            // A dialog left without a day changes nothing; the day chosen before stays.
            if (picked && self) self->setChosenDay(*picked);
        }(this, today, chosenDay_);
    });
    laterRow->addWidget(pick);
    v->addLayout(laterRow);
    if (chosenDay_) {
        if (later.isEmpty())
            v->addWidget(TerminalUi::text(QStringLiteral("No line flights that day."), theme.scheme.onSurfaceVariant, QStringLiteral("terminal-later-none")));
        // These tiles are marked like those of the week, since a flight of this day can be the one
        // shown too.
        for (const LineFlight& f : later) v->addWidget(flightTile(f, shownId_ == f.id()));
    }
}

// Wide: the list in its column beside the page of the shown flight, the page kept when it is the same.
QWidget* TerminalScreen::wideRow(QScrollArea* scroll, const std::optional<LineFlight>& shown, TerminalFlight* kept)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // With wide() starting at 900, the fixed 380 leaves the flight page about 520 at the least.
    scroll->setFixedWidth(380);
    // The tiles cut their lines to the column instead of running out of it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    h->addWidget(scroll);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    h->addWidget(divider);
    if (shown) {
        // A page is reused only for the same flight; adding it to this row gives it a parent
        // again. Keeping it in flight_ is what stops rebuild() from deleting it on the way out.
        flight_ = kept && kept->flightId() == shown->id() ? kept : new TerminalFlight(repo_, session_, *shown);
        h->addWidget(flight_, 1);
    } else {
        // Reached when the week is empty and no flight of the later day is selected; tapping one
        // of that day's tiles brings up its page instead.
        auto* hint = new EmptyHint(QStringLiteral("door_front"), QStringLiteral("No line flight to check in."));
        hint->setObjectName(QStringLiteral("terminal-no-flight"));
        h->addWidget(hint, 1);
    }
    return row;
}
