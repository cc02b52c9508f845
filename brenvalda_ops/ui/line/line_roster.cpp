/*
 * Shows one month of line flights as a grid of days, and lets a planner write a day plan onto a
 * range of days or change the trips of a single day. The month, the chosen plan, the range and the
 * weekday choice are kept in the widget, while build() makes the whole content anew from them and
 * the Repo, so a handler changes a field and asks for a rebuild instead of altering widgets.
 * Changes to flights run from apply() or editDay() through LinePlanner, which returns record
 * writes, to write(), which patches them into the Repo. The day plans themselves are stored
 * together as one list in the settings record.
 */
#include "ui/line/line_roster.h"

#include "line/booking.h"
#include "line/line_swap.h"
#include "line/line_types.h"
#include "line/planned_links.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/theme/display_theme.h"
#include "ui/line/line_roster_cell.h"
#include "ui/line/line_settings_page.h"
#include "ui/line/trip_label.h"
#include "ui/line/trips.h"
#include "ui/line/trips_dialog.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/roster_back_lock.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Days begin at midnight in localZone(), not in the device's own zone or UTC; the bounds for
// flight lookups are converted to UTC afterwards.
QDateTime lineRosterMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0), localZone()); }

// "09:30 SHORT ↻" for one trip of a plan.
QString lineRosterTripCode(const LineTrip& t)
{
    // A direction other than "cw" or "ccw" adds no arrow, so such a trip reads "14:00 SHORT".
    QString out = t.time + u' ' + t.route.code();
    if (t.route.dir == u"cw") out += QStringLiteral(" ↻");
    else if (t.route.dir == u"ccw") out += QStringLiteral(" ↺");
    return out;
}

// A plan named "Summer" with a clockwise SHORT at 09:30 and an undirected one at 14:00 reads
// "Summer · 09:30 SHORT ↻ · 14:00 SHORT".
QString lineRosterPlanLabel(const LineDayPlan& p)
{
    QStringList trips;
    for (const LineTrip& t : p.trips) trips.append(lineRosterTripCode(t));
    return p.name + QStringLiteral(" · ") + trips.join(QStringLiteral(" · "));
}

} // namespace

// The key is what days_ holds and what the weekday box stores as item data; the numbers are Qt's
// weekdays, 1 for Monday to 7 for Sunday. "all" carries an empty set, which stands for no
// restriction, not for no days.
const QList<LineRoster::DayChoice>& LineRoster::dayChoices()
{
    static const QList<DayChoice> choices{
        {"all", "Every day", {}},           {"week", "Monday to Friday", {1, 2, 3, 4, 5}}, {"end", "Saturday and Sunday", {6, 7}},
        {"1", "Every Monday", {1}},         {"2", "Every Tuesday", {2}},                  {"3", "Every Wednesday", {3}},
        {"4", "Every Thursday", {4}},       {"5", "Every Friday", {5}},                   {"6", "Every Saturday", {6}},
        {"7", "Every Sunday", {7}},
    };
    return choices;
}

LineRoster::LineRoster(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("line-roster"));
    const QDate now = today();
    // month_ is kept on the first of a month everywhere in this class. The grid's start and the
    // lock's date are computed from that, and addMonths() never has to shorten a day such as the
    // 31st.
    month_ = QDate(now.year(), now.month(), 1);
    // If even the last day of the opening month lies before the back limit, the lock has nothing
    // left to guard and starts open. prevLocked() makes the same comparison with the last day of
    // the month before.
    unlocked_ = lineRosterMidnight(month_.addMonths(1).addDays(-1)) < rosterBackLimit(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis()));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 8, 8, 8);
    // The builder calls build() for each new content, so build() must not rely on widgets from an
    // earlier run.
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    layout_->addWidget(builder_);
}

// Takes the day from the Repo's clock in local time, so the today mark, the dimming of past days
// and the date picker's range agree with the lock, which reads the same clock.
QDate LineRoster::today() const { return toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())).date(); }

// For display only; lookups and comparisons use the ISO form from isoDate().
QString LineRoster::fmt(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// False while no person is known to the Repo. It is asked again at each build, and once more in
// editDay(), since day cells are clickable for everyone.
bool LineRoster::planner() const
{
    const SyncRecord* me = repo_.me();
    return me && BookingRules::canPlan(Person(*me));
}

// Decides whether the header shows the lock or the plain back arrow. Going back is locked when the
// last day of the previous month starts before the limit: with March shown, that is the last day
// of February.
bool LineRoster::prevLocked() const
{
    if (unlocked_) return false;
    return lineRosterMidnight(month_.addDays(-1)) < rosterBackLimit(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis()));
}

// Accepts the range as given, even reversed; apply() is where the order is checked.
void LineRoster::setRange(const QDate& from, const QDate& to)
{
    from_ = from;
    to_ = to;
    rebuild();
}

void LineRoster::setPlanId(const std::optional<QString>& id)
{
    planId_ = id;
    rebuild();
}

// The key should be one from dayChoices(). An unknown one shows as "Every day" in the box and
// leaves the weekday set empty in apply(), which is the same as "all".
void LineRoster::setDays(const QString& key)
{
    days_ = key;
    rebuild();
}

// Used by the handlers of buttons and boxes that are themselves part of the built content:
// replacing that content at once could delete the sender while its signal is still being
// delivered. The setters above call rebuild() directly.
void LineRoster::scheduleRebuild() { builder_->scheduleRebuild(); }

void LineRoster::rebuild() { builder_->rebuild(); }

// Pairs each flight of a day with its cancellation, if the map, keyed by flight id, has one. An
// unreadable date gives an empty list.
QList<std::pair<LineTrip, std::optional<LineCancellation>>> LineRoster::shownOn(const Repo& repo, const QString& date,
                                                                                 const QMap<QString, LineCancellation>& cancellations)
{
    QList<std::pair<LineTrip, std::optional<LineCancellation>>> out;
    const auto day = tryParseIsoDay(date);
    if (!day) return out;
    const QDateTime from = lineRosterMidnight(*day).toUTC();
    // The end is the next date's midnight, not 24 hours later, so a day on which the clocks change
    // is covered in full with its 23 or 25 hours.
    const QDateTime to = lineRosterMidnight(day->addDays(1)).toUTC();
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo, {.from = from, .to = to})) {
        const std::optional<LineRoute> route = f.route();
        // A trip label needs a route, so a flight without one is left out.
        if (!route) continue;
        const auto c = cancellations.constFind(f.id());
        // A cancelled flight is shown only when the map can say how it was cancelled; a cancelled
        // one without an entry disappears from the grid.
        if (f.status() == LineFlightStatus::cancelled && c == cancellations.cend()) continue;
        // A flight without a departure time still gets a label, with an empty time.
        const QString time = f.departAt() ? hhmm(toLocal(*f.departAt())) : QString();
        std::optional<LineCancellation> cancellation;
        if (c != cancellations.cend()) cancellation = *c;
        out.append({LineTrip{time, *route, QString()}, cancellation});
    }
    return out;
}

// The trips the day editor starts from. Unlike shownOn(), it requires a departure time as well as
// a route, because the editor's trips are matched to flights by their time.
QList<LineTrip> LineRoster::tripsOn(const Repo& repo, const QString& date)
{
    QList<LineTrip> out;
    for (const LineFlight& f : LinePlanner::flightsOn(repo, date))
        if (const auto route = f.route(); route && f.departAt()) out.append(LineTrip{hhmm(toLocal(*f.departAt())), *route, QString()});
    return out;
}

QWidget* LineRoster::build()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    const bool plans = planner();
    v->addWidget(header(plans));

    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("line-legend"));
    auto* flow = new FlowLayout(legend, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    // The legend uses the same tripColor() source for its squares as its route names come from, so
    // a new line type appears here without a change to this code.
    for (const LineRoute& t : LineTypeLookups::lineTypes(repo_)) {
        auto* entry = new QWidget;
        auto* h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 8, 0);
        h->setSpacing(4);
        auto* square = new QFrame;
        square->setFixedSize(9, 9);
        square->setStyleSheet(QStringLiteral("background: %1;").arg(tripColor(t).name()));
        h->addWidget(square);
        auto* name = new QLabel(t.name);
        QFont f = name->font();
        f.setPixelSize(11);
        name->setFont(f);
        h->addWidget(name);
        flow->addWidget(entry);
    }
    v->addWidget(legend);

    // Both conditions are needed: painting_ may still be set when the person no longer has the
    // right to plan, and the panel must then go.
    if (plans && painting_) {
        const QList<LineDayPlan> stored = LinePlanner::plans(repo_);
        // Stays empty when planId_ names a plan that is no longer stored, for example after a
        // deletion elsewhere; the panel then offers no edit or delete button.
        std::optional<LineDayPlan> chosen;
        for (const LineDayPlan& p : stored)
            if (planId_ && p.id == *planId_) chosen = p;
        v->addWidget(paintPanel(stored, chosen));
    }
    v->addWidget(grid(), 1);
    return content;
}

QWidget* LineRoster::header(bool plans)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    if (prevLocked()) {
        auto* lock = new RosterBackLock(
            [this] {
                // Unlocking also takes the step back that was asked for. Nothing here sets
                // unlocked_ to false again, so one unlocking opens all earlier months for as long
                // as this widget lives.
                unlocked_ = true;
                month_ = month_.addMonths(-1);
                scheduleRebuild();
            },
            true);
        lock->setObjectName(QStringLiteral("line-lock"));
        h->addWidget(lock);
    } else {
        auto* prev = new QToolButton;
        prev->setObjectName(QStringLiteral("line-prev"));
        prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
        prev->setToolTip(QStringLiteral("Previous month"));
        connect(prev, &QToolButton::clicked, this, [this] {
            month_ = month_.addMonths(-1);
            scheduleRebuild();
        });
        h->addWidget(prev);
    }
    auto* title = new QLabel(monthName(month_.month()) + u' ' + QString::number(month_.year()));
    title->setObjectName(QStringLiteral("line-month"));
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    h->addWidget(title);
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("line-next"));
    next->setIcon(materialIcon(QStringLiteral("chevron_right")));
    next->setToolTip(QStringLiteral("Next month"));
    connect(next, &QToolButton::clicked, this, [this] {
        month_ = month_.addMonths(1);
        scheduleRebuild();
    });
    h->addWidget(next);
    auto* todayButton = new QPushButton(QStringLiteral("Today"));
    todayButton->setObjectName(QStringLiteral("line-today"));
    connect(todayButton, &QPushButton::clicked, this, [this] {
        // The date is read at the click, not when the button was built, so it is right even after
        // midnight has passed.
        const QDate now = today();
        month_ = QDate(now.year(), now.month(), 1);
        scheduleRebuild();
    });
    h->addWidget(todayButton);
    h->addStretch(1);
    if (plans) {
        auto* settings = new QToolButton;
        settings->setObjectName(QStringLiteral("line-settings"));
        settings->setIcon(materialIcon(QStringLiteral("settings")));
        settings->setToolTip(QStringLiteral("Settings: the trip types, their pilots' and passengers' routes"));
        connect(settings, &QToolButton::clicked, this, [this] { pushPage(this, new LineSettingsPage(repo_)); });
        h->addWidget(settings);
        auto* paint = new QToolButton;
        paint->setObjectName(QStringLiteral("line-paint-toggle"));
        paint->setCheckable(true);
        // The rebuild after a click makes a new button, so its checked state has to come from
        // painting_.
        paint->setChecked(painting_);
        paint->setIcon(materialIcon(QStringLiteral("format_paint")));
        paint->setToolTip(painting_ ? QStringLiteral("Hide painting") : QStringLiteral("Paint a day plan"));
        connect(paint, &QToolButton::clicked, this, [this] {
            painting_ = !painting_;
            scheduleRebuild();
        });
        h->addWidget(paint);
    }
    return row;
}

QWidget* LineRoster::paintPanel(const QList<LineDayPlan>& plans, const std::optional<LineDayPlan>& chosen)
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("line-paint-panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* flow = new FlowLayout(panel, 8, 8);

    auto* plan = new QComboBox;
    plan->setObjectName(QStringLiteral("line-plan"));
    plan->setPlaceholderText(QStringLiteral("Day plan"));
    plan->setMaximumWidth(320);
    for (const LineDayPlan& p : plans) plan->addItem(lineRosterPlanLabel(p), p.id);
    // Index -1 selects nothing and lets the placeholder "Day plan" show.
    plan->setCurrentIndex(chosen ? plan->findData(chosen->id) : -1);
    // activated fires only when the person picks an entry, so filling the box and setting its
    // index never changes planId_.
    connect(plan, &QComboBox::activated, this, [this, plan](int i) {
        planId_ = plan->itemData(i).toString();
        scheduleRebuild();
    });
    flow->addWidget(plan);
    auto* fresh = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("New day plan"));
    fresh->setObjectName(QStringLiteral("line-plan-new"));
    connect(fresh, &QPushButton::clicked, this, [this] { editPlans(std::nullopt); });
    flow->addWidget(fresh);
    if (chosen) {
        auto* edit = new QPushButton(QStringLiteral("Edit the day plan"));
        edit->setObjectName(QStringLiteral("line-plan-edit"));
        // The plan is captured by value: chosen belongs to build() and is gone by the time the
        // button is clicked.
        connect(edit, &QPushButton::clicked, this, [this, p = *chosen] { editPlans(p); });
        flow->addWidget(edit);
        auto* remove = new QPushButton(QStringLiteral("Delete the day plan"));
        remove->setObjectName(QStringLiteral("line-plan-delete"));
        connect(remove, &QPushButton::clicked, this, [this, p = *chosen] { deletePlan(p); });
        flow->addWidget(remove);
    }
    auto* from = new QPushButton(from_ ? fmt(*from_) : QStringLiteral("From"));
    from->setObjectName(QStringLiteral("line-from"));
    connect(from, &QPushButton::clicked, this, [this] { pickDate(true); });
    flow->addWidget(from);
    auto* to = new QPushButton(to_ ? fmt(*to_) : QStringLiteral("To"));
    to->setObjectName(QStringLiteral("line-to"));
    connect(to, &QPushButton::clicked, this, [this] { pickDate(false); });
    flow->addWidget(to);
    auto* days = new QComboBox;
    days->setObjectName(QStringLiteral("line-weekdays"));
    for (const DayChoice& c : dayChoices()) days->addItem(c.label, c.key);
    // findData() gives -1 for an unknown key; max() turns that into the first entry, "Every day".
    days->setCurrentIndex(std::max(0, days->findData(days_)));
    // No rebuild here, since nothing else on show depends on days_; apply() reads it when a button
    // is pressed.
    connect(days, &QComboBox::activated, this, [this, days](int i) {
        days_ = i < 0 ? QStringLiteral("all") : days->itemData(i).toString();
    });
    flow->addWidget(days);
    auto* paint = new QPushButton(QStringLiteral("Paint"));
    paint->setObjectName(QStringLiteral("line-apply"));
    connect(paint, &QPushButton::clicked, this, [this] { apply(false); });
    flow->addWidget(paint);
    auto* clear = new QPushButton(QStringLiteral("Clear range"));
    clear->setObjectName(QStringLiteral("line-clear"));
    connect(clear, &QPushButton::clicked, this, [this] { apply(true); });
    flow->addWidget(clear);
    auto* note = new QLabel(QStringLiteral("Writes the line flights and feeds the general roster; flights with bookings stay."));
    note->setWordWrap(true);
    flow->addWidget(note);
    return panel;
}

QWidget* LineRoster::grid()
{
    auto* holder = new QWidget;
    auto* g = new QGridLayout(holder);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto* name = new QLabel(shortWeekdayName(c + 1).toUpper());
        name->setAlignment(Qt::AlignCenter);
        g->addWidget(name, 0, c);
    }
    // Goes back to the Monday of the week that holds the first. If the first is a Thursday,
    // dayOfWeek() is 4 and the grid starts 3 days earlier.
    const QDate start = month_.addDays(1 - month_.dayOfWeek());
    const QDate last = month_.addMonths(1).addDays(-1);
    // Counts the weeks up to the last day of the month. For 31 days from a Thursday, start to last
    // is 3 + 30 = 33 days, 33 / 7 is 4, and one more makes 5 rows; the result runs from 4 to 6.
    const int rows = int(start.daysTo(last) / 7) + 1;
    const QString todayText = isoDate(today());
    // Looked up once for the whole grid and handed to shownOn() for each day. It starts at the
    // grid's first day, and a flight listed twice keeps its last entry.
    QMap<QString, LineCancellation> cancellations;
    for (const LineCancellation& c : LineDecisionLookups::lineCancellations(repo_, lineRosterMidnight(start).toUTC()))
        cancellations.insert(c.flight.id(), c);
    const QList<Activity> activities = LineHelicopterLookups::lineActivities(repo_);
    // Only the first line activity is checked for the bolt; with none, no day gets one.
    const std::optional<Activity> activity = activities.isEmpty() ? std::nullopt : std::optional<Activity>(activities.front());
    const DisplayTheme& theme = displayThemeOf(this);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 7; ++c) {
            const QDate day = start.addDays(7 * r + c);
            const QString iso = isoDate(day);
            // Comparing the month number alone is enough, as the grid never reaches more than a
            // few days into the neighbouring months.
            const bool inMonth = day.month() == month_.month();
            // Days of the neighbouring months get an empty callback and, further down, no trips:
            // they only fill up the weeks.
            auto* cell = new LineRosterCell(iso, inMonth, inMonth ? std::function<void()>([this, iso] { editDay(iso); }) : std::function<void()>());
            QColor tint = theme.scheme.primary;
            // Saturday and Sunday, columns 5 and 6, get an alpha of 0.15, other days 0.0875 and
            // days outside the month none.
            tint.setAlphaF(!inMonth ? 0 : c >= 5 ? 0.6 * 0.25 : 0.35 * 0.25);
            const bool isToday = iso == todayText;
            // The LineRosterCell selector keeps the tint and the border on the cell; without it
            // the labels inside would take them over too.
            cell->setStyleSheet(QStringLiteral("LineRosterCell { background: rgba(%1,%2,%3,%4); border: %5; border-radius: 4px; }")
                                    .arg(tint.red())
                                    .arg(tint.green())
                                    .arg(tint.blue())
                                    .arg(tint.alphaF())
                                    .arg(!inMonth ? QStringLiteral("none")
                                         : isToday ? QStringLiteral("1.6px solid ") + theme.scheme.primary.name()
                                                   : QStringLiteral("0.6px solid ") + theme.scheme.outlineVariant.name()));
            auto* top = new QHBoxLayout;
            auto* number = new QLabel(QString::number(day.day()));
            number->setStyleSheet(isToday ? QStringLiteral("font-weight: 700; background: %1; color: %2; border-radius: 6px; padding: 0 4px;")
                                                .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name())
                                          : QStringLiteral("font-weight: 700;"));
            if (!inMonth) number->setEnabled(false);
            top->addWidget(number);
            top->addStretch(1);
            if (activity)
                if (const auto roster = Lookups::roster(repo_, activity->id(), iso, Shift::day); roster && LinePlanner::isFollowing(*roster)) {
                    auto* bolt = new QLabel;
                    bolt->setObjectName(QStringLiteral("line-day-bolt"));
                    bolt->setPixmap(materialIcon(QStringLiteral("bolt"), ScreenColours::now().spare).pixmap(14, 14));
                    bolt->setToolTip(QStringLiteral("Feeds the general roster"));
                    top->addWidget(bolt);
                }
            // Puts the day number above the trips. This needs LineRosterCell to have a
            // QVBoxLayout: with another layout the cast gives null.
            qobject_cast<QVBoxLayout*>(cell->layout())->insertLayout(0, top);
            if (inMonth)
                for (const auto& [trip, cancellation] : shownOn(repo_, iso, cancellations)) {
                    auto* label = new TripLabel(trip, 11, cancellation);
                    label->setObjectName(QStringLiteral("line-trip-") + iso + u'-' + trip.time);
                    cell->addTrip(label);
                }
            // ISO dates sort as text in calendar order, so a plain string comparison finds the
            // past days.
            if (iso < todayText) {
                auto* effect = new QGraphicsOpacityEffect(cell);
                effect->setOpacity(0.45);
                // The cell takes ownership of the effect.
                cell->setGraphicsEffect(effect);
            }
            g->addWidget(cell, r + 1, c);
        }
    // Row 0 holds the weekday names and gets no stretch, so the spare height goes to the weeks.
    for (int r = 1; r <= rows; ++r) g->setRowStretch(r, 1);
    for (int c = 0; c < 7; ++c) g->setColumnStretch(c, 1);
    return holder;
}

// Patches one record after another in the order given. Callers that look up the resulting flights
// must do so afterwards.
void LineRoster::write(const QList<RecordWrite>& writes)
{
    for (const RecordWrite& w : writes) repo_.patch(w.type, w.id, w.values);
}

// Paints the chosen plan onto the matching days of the range, or clears those days. Each missing
// choice ends it with a message before anything is written.
void LineRoster::apply(bool clear)
{
    // A range of one day, with from_ equal to to_, is allowed.
    if (!from_ || !to_ || *to_ < *from_) {
        showMessage(this, QStringLiteral("Choose the first and the last day"));
        return;
    }
    // The plan is looked up by id in what is stored now, so a change made since the panel was
    // built is painted too.
    std::optional<LineDayPlan> plan;
    for (const LineDayPlan& p : LinePlanner::plans(repo_))
        if (planId_ && p.id == *planId_) plan = p;
    // Clearing needs no plan. For painting this check is what makes the later uses of plan->
    // valid.
    if (!clear && !plan) {
        showMessage(this, QStringLiteral("Choose a day plan"));
        return;
    }
    QSet<int> weekdays;
    for (const DayChoice& c : dayChoices())
        if (c.key == days_) weekdays = c.weekdays;
    // Example: Monday the 1st to Sunday the 14th with "Every Tuesday" gives two dates, the 2nd and
    // the 9th.
    const QStringList dates = LinePlanner::dates(lineRosterMidnight(*from_), lineRosterMidnight(*to_), weekdays);
    if (dates.isEmpty()) {
        showMessage(this, QStringLiteral("No day in this range matches"));
        return;
    }
    write(clear ? LinePlanner::clear(repo_, dates) : LinePlanner::paint(repo_, dates, plan->trips));
    if (clear) {
        // The number is that of the days matched, not of the flights removed.
        showMessage(this, QStringLiteral("Cleared %1 days (booked flights stay)").arg(dates.size()));
        return;
    }
    const QString painted = plan->name + QStringLiteral(" painted on %1 days").arg(dates.size());
    // A trip the planner cannot make into a flight is named, or it would be missing without a word.
    const QString unmade = LinePlanner::noFlightText(repo_, plan->trips);
    if (unmade.isEmpty()) showMessage(this, painted);
    else showMessage(this, painted + QStringLiteral(". ") + unmade, {.error = true});
}

// The date is taken by value because the coroutine goes on after the dialog closes, when a
// reference to the caller's string could be dangling.
QCoro::Task<> LineRoster::editDay(QString date)
{
    if (!planner()) co_return;
    // The widget may be destroyed while the dialog is open. After the await, self is checked
    // before the widget is used, and the Repo is reached through a local reference, not through a
    // member.
    QPointer<LineRoster> self(this);
    const auto day = tryParseIsoDay(date);
    if (!day) co_return;
    Repo& repo = repo_;
    const auto result = co_await TripsDialog::ask(this, repo, fmt(*day), tripsOn(repo, date), false);
    if (!self || !result) co_return;
    // The dialog's result can hold a list of trips or a whole day plan. The false passed above
    // asks for trips alone, and any other kind is ignored.
    const auto* trips = std::get_if<QList<LineTrip>>(&*result);
    if (!trips) co_return;
    self->write(LinePlanner::paint(repo, {date}, *trips));
    // A saved day needs no word, but a trip that made no flight does.
    QList<LineTrip> unmade;
    // Has to follow the write: each trip's flight is looked up under the id that the planner
    // derives from the date and the time, and a trip without one is reported.
    for (const LineTrip& t : *trips)
        if (!LineFlightLookups::lineFlight(repo, LinePlanner::plannedFlightId(date, t.time))) unmade.append(t);
    if (const QString text = LinePlanner::noFlightText(repo, unmade); !text.isEmpty()) showMessage(self, text, {.error = true});
}

// Without a plan it makes a new one, otherwise it changes the given one. Flights already painted
// from the plan are not touched; only the stored list changes.
QCoro::Task<> LineRoster::editPlans(std::optional<LineDayPlan> plan)
{
    QPointer<LineRoster> self(this);
    Repo& repo = repo_;
    const QString title = plan ? QStringLiteral("Day plan") : QStringLiteral("New day plan");
    // Plain locals: a conditional inside the awaited call miscompiles here.
    QList<LineTrip> startTrips;
    QString startName;
    if (plan) {
        startTrips = plan->trips;
        startName = plan->name;
    }
    const auto result = co_await TripsDialog::ask(this, repo, title, startTrips, true, startName);
    if (!self || !result) co_return;
    const auto* edited = std::get_if<LineDayPlan>(&*result);
    if (!edited) co_return;
    LineDayPlan saved = *edited;
    // An edited plan keeps its id, so it replaces its old entry below; a new one is named by the
    // clock, such as "plan-1750000000000".
    saved.id = plan ? plan->id : QStringLiteral("plan-%1").arg(repo.wallMillis());
    // Times are compared as text, which is right for two-digit hours: "09:30" comes before
    // "14:00". Trips at the same time keep the order they had in the dialog.
    std::stable_sort(saved.trips.begin(), saved.trips.end(), [](const LineTrip& a, const LineTrip& b) { return a.time < b.time; });
    // linePlans is one field, so the whole list is written back. It is read again after the
    // dialog, which keeps changes made to other plans in the meantime.
    JsonArray list;
    bool replaced = false;
    for (const LineDayPlan& p : LinePlanner::plans(repo)) {
        if (p.id == saved.id) {
            list.push_back(saved.toJson());
            replaced = true;
        } else {
            list.push_back(p.toJson());
        }
    }
    // Adds a new plan at the end, and also an edited one that was deleted while its dialog was
    // open.
    if (!replaced) list.push_back(saved.toJson());
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{}.set(QStringLiteral("linePlans"), Json(std::move(list))));
    // The saved plan becomes the chosen one, ready to be painted.
    self->planId_ = saved.id;
    self->scheduleRebuild();
}

// Removes the plan from the stored list after a confirmation; flights painted from it stay as they
// are.
QCoro::Task<> LineRoster::deletePlan(LineDayPlan plan)
{
    QPointer<LineRoster> self(this);
    Repo& repo = repo_;
    const bool yes = co_await confirmDelete(this, QStringLiteral("the day plan \"") + plan.name + u'"');
    if (!yes || !self) co_return;
    JsonArray list;
    for (const LineDayPlan& p : LinePlanner::plans(repo))
        if (p.id != plan.id) list.push_back(p.toJson());
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{}.set(QStringLiteral("linePlans"), Json(std::move(list))));
    // Without a chosen plan the box shows its placeholder again, and painting asks for a plan
    // first.
    self->planId_.reset();
    self->scheduleRebuild();
}

// Picks the first or the last day of the range. The two are not compared here, so they can be
// chosen in either order.
void LineRoster::pickDate(bool isFrom)
{
    const int year = today().year();
    // With a current year of 2025 the calendar runs from 1 January 2024 to 1 January 2028.
    const QDate first(year - 1, 1, 1);
    const QDate last(year + 3, 1, 1);
    const std::optional<QDate> current = isFrom ? from_ : to_;
    // Opens on the date already chosen, else on the month on show, moved to the nearest end if
    // that lies outside the calendar's range.
    const QDate opening = std::clamp(current.value_or(month_), first, last);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("line-date-picker"));
    // open() returns at once, so the dialog has to outlive this method and delete itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("line-calendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(opening);
    l->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<LineRoster> self(this);
    // The calendar is the dialog's child, so it still exists when accepted is emitted. A cancelled
    // dialog leaves the old date in place.
    connect(dialog, &QDialog::accepted, this, [self, isFrom, calendar] {
        if (!self) return;
        (isFrom ? self->from_ : self->to_) = calendar->selectedDate();
        self->scheduleRebuild();
    });
    dialog->open();
}
