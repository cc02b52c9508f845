/*
 * Shows the travel area: managers switch between a work queue, all trips, proposals and costs,
 * while others see their own trips. The free functions build the lists from the repo and report
 * taps through callbacks. TravelScreen holds the choices behind them, such as the view, the
 * selected trip and the queue order, and a change schedules a rebuild that runs build() again.
 * From 900 pixels on, a tapped trip opens beside the list, below that on a page of its own. The
 * moment of opening is kept for attention(), which compares later changes with it.
 */
#include "ui/travel/travel_screen.h"

#include "model/lookups.h"
#include "model/people_rules.h"
#include "model/person.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "travel/travel.h"
#include "ui/widgets/built_page.h"
#include "ui/theme/hud.h"
#include "ui/travel/allowances_screen.h"
#include "ui/travel/travel_actions.h"
#include "ui/travel/travel_costs_view.h"
#include "ui/travel/travel_desk_screen.h"
#include "ui/travel/trip_editor.h"
#include "ui/travel/trip_page.h"
#include "ui/travel/trip_state_chip.h"
#include "ui/travel/trip_view.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The last time the screen was opened on this store, in this run; absent until first needed.
struct TravelScreenSeen {
    std::optional<qint64> at;
};

// Returns a reference into the state kept for this store, so an assignment to the result changes
// what later calls see.
std::optional<qint64>& travelScreenSeen(const Repo& repo) { return StoreState::of<TravelScreenSeen>(repo).at; }

// The same moment is written to the store's metadata under this key, from where attention() reads
// it in a later run.
const QString travelScreenSeenKey = QStringLiteral("travel.seen");

// Today by the repo's clock, so the groups of the lists and the period of the queue follow the
// same day.
QString travelScreenToday(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

QWidget* travelScreenHeading(const QString& title, const QString& icon)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("travel-heading"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(4, 14, 4, 4);
    l->addWidget(new IconLabel(icon, 18, Hud::s().primary));
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("travel-heading-title"));
    t->setProperty("textStyle", QStringLiteral("titleSmall"));
    l->addWidget(t, 1);
    return w;
}

QLabel* travelScreenLine(const QString& text, const QString& key, bool muted = false)
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    if (muted) l->setProperty("muted", true);
    return l;
}

// A child widget does not paint its palette's window colour by itself, so autoFillBackground has
// to be on for the highlight to show. With on false the card is left untouched.
void travelScreenHighlight(QWidget* card, bool on)
{
    if (!on) return;
    card->setAutoFillBackground(true);
    QPalette p = card->palette();
    p.setColor(QPalette::Window, Hud::s().secondaryContainer);
    card->setPalette(p);
    card->setProperty("highlighted", true);
}

QString travelScreenName(const Repo& repo, const QString& id)
{
    const std::optional<Person> p = Lookups::person(repo, id);
    return p ? p->fullName() : QStringLiteral("Unknown person");
}

// One trip in a list: the person (everybody's lists) or the route (one's own).
QWidget* travelScreenTile(Repo& repo, const Trip& trip, bool highlighted, bool showPerson, std::function<void(QString)> open)
{
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("trip-") + trip.id());
    travelScreenHighlight(tile, highlighted);
    auto* l = new QHBoxLayout(tile);
    l->setContentsMargins(10, 8, 10, 8);
    // The person may be missing from the store; the tile is then drawn with an avatar without a
    // record and a general name.
    const std::optional<Person> person = Lookups::person(repo, trip.userId());
    if (showPerson) l->addWidget(new PersonAvatar(repo, person ? &person->record() : nullptr, 20));
    else l->addWidget(new IconLabel(meansIcon(trip.means()), 22));
    auto* col = new QVBoxLayout;
    const QString route = TravelLookups::tripRoute(repo, trip);
    col->addWidget(travelScreenLine(showPerson ? (person ? person->fullName() : QStringLiteral("Unknown person")) : route,
                                    QStringLiteral("trip-tile-title")));
    if (showPerson) col->addWidget(travelScreenLine(route, QStringLiteral("trip-tile-route"), true));
    col->addWidget(travelScreenLine(tripDates(trip), QStringLiteral("trip-tile-dates"), true));
    l->addLayout(col, 1);
    auto* right = new QVBoxLayout;
    const TripState state = trip.state();
    right->addWidget(new TripStateChip(state), 0, Qt::AlignRight);
    // The state decides which sum is shown. Accepted and booked trips show their total if it is
    // above zero, a proposal shows its estimate as soon as there is one, even 0, and a denied trip
    // shows no amount.
    QString amount;
    if ((state == TripState::accepted || state == TripState::booked) && trip.total() > 0) amount = Paycheck::formatEuro(trip.total());
    else if (state == TripState::proposed && trip.estimate()) amount = Paycheck::formatEuro(trip.estimate()->toDouble());
    if (!amount.isEmpty()) right->addWidget(travelScreenLine(amount, QStringLiteral("trip-tile-amount")), 0, Qt::AlignRight);
    l->addLayout(right);
    QObject::connect(tile, &TapArea::tapped, tile, [open, id = trip.id()] { open(id); });
    return tile;
}

// Puts the trips into groups by state and date, then draws the groups that are not empty. With
// everyone the list covers all people and names them; otherwise it is limited to myId in both the
// trips and the roster days.
QWidget* travelScreenTripList(Repo& repo, bool everyone, const QString& myId, const std::optional<QString>& selected, bool showPast,
                              std::function<void()> flipPast, std::function<void(QString)> open,
                              std::function<void(QString, QString)> newTrip)
{
    auto* body = new PageBody(760);
    body->setObjectName(QStringLiteral("travel-trip-list"));
    const QString today = travelScreenToday(repo);
    const QList<Trip> trips = everyone ? TravelLookups::trips(repo) : TravelLookups::trips(repo, {.userId = myId});
    QList<Trip> onTheWay, upcoming, proposals, past;
    // The dates are ISO text, which compares in calendar order. With today 2024-05-10, an accepted
    // trip from 05-09 to 05-11 is on the way, one from 05-12 is upcoming, and a proposed or denied
    // one is listed as a proposal as long as it ends on 05-10 or later. A trip without a date
    // enters none of these three groups.
    for (const Trip& t : trips) {
        const TripState s = t.state();
        const bool counted = s == TripState::accepted || s == TripState::booked;
        if (counted && !t.date().isEmpty() && t.date() <= today && today <= t.endDate()) onTheWay << t;
        else if (counted && t.date() > today) upcoming << t;
        else if (!counted && t.endDate() >= today && !t.date().isEmpty()) proposals << t;
        // A trip that ended before today goes here whatever its state. Prepending turns round the
        // order in which trips() lists them.
        if (t.endDate() < today) past.prepend(t);
    }
    const auto [from, to] = TravelScreen::queuePeriod(today);
    QList<TravelDayWithoutTrip> days = TravelLookups::travelDaysWithoutTrip(repo, from, to);
    // The lookup returns the days of all people, so a person's own list keeps only those that
    // carry their id.
    if (!everyone) days.erase(std::remove_if(days.begin(), days.end(), [&](const TravelDayWithoutTrip& d) { return d.userId != myId; }), days.end());
    // Past trips count here as well: somebody with nothing but old trips gets the button that
    // unfolds them, not the hint.
    if (onTheWay.isEmpty() && upcoming.isEmpty() && proposals.isEmpty() && past.isEmpty() && days.isEmpty()) {
        body->addWidget(new EmptyHint(QStringLiteral("luggage"),
                                      everyone ? QStringLiteral("No trips yet.\nAdd one with \"New trip\", or paint travel days in the roster.")
                                               : QStringLiteral("No trips yet.\nThe company adds your trips here; you can also propose one.")));
        return body;
    }
    // An empty selection compares unequal to any id, so without one no tile is highlighted.
    const auto tiles = [&](const QList<Trip>& list) {
        for (const Trip& t : list) body->addWidget(travelScreenTile(repo, t, selected == t.id(), everyone, open));
    };
    if (!days.isEmpty()) {
        body->addWidget(travelScreenHeading(QStringLiteral("Travel days without details"), QStringLiteral("edit_calendar")));
        for (const TravelDayWithoutTrip& d : days) {
            auto* card = new TapArea;
            // There is no trip yet whose id could name the card, so the person and the day do.
            card->setObjectName(QStringLiteral("travel-day-") + d.userId + u'-' + d.date);
            auto* l = new QHBoxLayout(card);
            const std::optional<Person> p = Lookups::person(repo, d.userId);
            l->addWidget(new PersonAvatar(repo, p ? &p->record() : nullptr, 20));
            auto* col = new QVBoxLayout;
            col->addWidget(travelScreenLine(everyone ? (p ? p->fullName() : QString()) : QStringLiteral("Travelling"), QStringLiteral("travel-day-title")));
            col->addWidget(travelScreenLine(tripWhen(d.date, {}) + QStringLiteral(" · painted in the roster"), QStringLiteral("travel-day-when"), true));
            l->addLayout(col, 1);
            // Only the list of everybody lets a card start a new trip, with the person and day
            // already filled in. In one's own list the day is shown for information.
            if (everyone) {
                l->addWidget(new IconLabel(QStringLiteral("add"), 20));
                QObject::connect(card, &TapArea::tapped, card, [newTrip, d] { newTrip(d.userId, d.date); });
            }
            body->addWidget(card);
        }
    }
    if (!onTheWay.isEmpty()) {
        body->addWidget(travelScreenHeading(QStringLiteral("On the way today"), QStringLiteral("navigation")));
        tiles(onTheWay);
    }
    if (!proposals.isEmpty()) {
        body->addWidget(travelScreenHeading(everyone ? QStringLiteral("Proposals and denied") : QStringLiteral("Your proposals"), QStringLiteral("inbox")));
        tiles(proposals);
    }
    if (!upcoming.isEmpty()) {
        body->addWidget(travelScreenHeading(QStringLiteral("Upcoming"), QStringLiteral("upcoming")));
        tiles(upcoming);
    }
    if (!past.isEmpty()) {
        auto* toggle = new QPushButton(materialIcon(showPast ? QStringLiteral("expand_less") : QStringLiteral("history")),
                                       showPast ? QStringLiteral("Hide past trips")
                                                : QStringLiteral("Past trips (") + QString::number(past.size()) + u')');
        toggle->setObjectName(QStringLiteral("travel-past"));
        toggle->setFlat(true);
        QObject::connect(toggle, &QPushButton::clicked, toggle, [flipPast] { flipPast(); });
        body->addWidget(toggle);
        // At most 100 past trips are drawn, while the button counts them all: with 130 it says 130
        // and unfolds the first 100. mid() simply returns the whole list when it is shorter.
        if (showPast) tiles(past.mid(0, 100));
    }
    // Leaves room under the last card, so that it can be scrolled clear of the page's floating
    // button.
    body->columnLayout()->addSpacing(96);
    return body;
}

// The answered-no and the waiting proposals of all people. The hint for an empty list looks at the
// waiting ones alone, so denied trips can still follow below it.
QWidget* travelScreenProposals(Repo& repo, const std::optional<QString>& selected, std::function<void(QString)> open)
{
    auto* body = new PageBody(760);
    body->setObjectName(QStringLiteral("travel-proposal-list"));
    const QList<Trip> waiting = TravelLookups::trips(repo, {.states = QList<TripState>{TripState::proposed}});
    QList<Trip> denied = TravelLookups::trips(repo, {.states = QList<TripState>{TripState::denied}});
    // Turned round before the cut, so the 30 that stay are the last ones in the order of trips().
    // Cutting first would keep the other end of the list.
    std::reverse(denied.begin(), denied.end());
    denied = denied.mid(0, 30);
    if (waiting.isEmpty()) {
        body->addWidget(new EmptyHint(QStringLiteral("inbox"), QStringLiteral("No proposals waiting.")));
    } else {
        body->addWidget(travelScreenHeading(QStringLiteral("Waiting for an answer"), QStringLiteral("hourglass_empty")));
        for (const Trip& t : waiting) body->addWidget(travelScreenTile(repo, t, selected == t.id(), true, open));
    }
    if (!denied.isEmpty()) {
        body->addWidget(travelScreenHeading(QStringLiteral("Denied"), QStringLiteral("cancel")));
        for (const Trip& t : denied) body->addWidget(travelScreenTile(repo, t, selected == t.id(), true, open));
    }
    body->columnLayout()->addSpacing(96);
    return body;
}

QString travelScreenAgo(const Repo& repo, qint64 millis)
{
    // The moment is made local before its day is taken, since around midnight the UTC day can be a
    // different one.
    const QDateTime local = toLocal(QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC));
    if (isoDate(local) == travelScreenToday(repo)) return QStringLiteral("today ") + hhmm(local);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

QString travelScreenTaskIcon(TravelTask task)
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // task added later. Until it has a case, such a task gets the empty icon name below.
    switch (task) {
    case TravelTask::answer: return QStringLiteral("hourglass_empty");
    case TravelTask::details: return QStringLiteral("edit_calendar");
    case TravelTask::book: return QStringLiteral("confirmation_number");
    case TravelTask::hotel: return QStringLiteral("hotel");
    case TravelTask::ticket: return QStringLiteral("upload_file");
    case TravelTask::allowance: return QStringLiteral("payments");
    }
    return {};
}

// One card per item of work. An item either carries a trip, and a tap opens it, or is a travel day
// painted in the roster without a trip, and a tap starts one for that person and day.
QWidget* travelScreenQueue(Repo& repo, TravelQueueOrder order, std::function<void(TravelQueueOrder)> onOrder,
                           const std::optional<QString>& selected, std::function<void(QString)> open,
                           std::function<void(QString, QString)> newTrip)
{
    auto* body = new PageBody(760);
    body->setObjectName(QStringLiteral("travel-queue"));
    auto* switcher = new QWidget;
    switcher->setObjectName(QStringLiteral("travel-queue-order"));
    auto* sl = new QHBoxLayout(switcher);
    sl->addStretch();
    for (const auto& [o, icon, text] : {std::tuple{TravelQueueOrder::travelDate, "calendar_today", "Travel date"},
                                        std::tuple{TravelQueueOrder::requested, "schedule_send", "Asked first"}}) {
        auto* b = new QPushButton(materialIcon(QString::fromLatin1(icon)), QString::fromLatin1(text));
        b->setObjectName(o == TravelQueueOrder::travelDate ? QStringLiteral("travel-order-date") : QStringLiteral("travel-order-asked"));
        b->setCheckable(true);
        // The buttons form no exclusive group; the checked state comes from order alone. A click
        // on the button that is already on would switch it off, but the rebuild started by onOrder
        // draws both from order again.
        b->setChecked(o == order);
        QObject::connect(b, &QPushButton::clicked, b, [onOrder, o] { onOrder(o); });
        sl->addWidget(b);
    }
    sl->addStretch();
    body->addWidget(switcher);
    // The same period that build() uses for the number on the Queue segment.
    const auto [from, to] = TravelScreen::queuePeriod(travelScreenToday(repo));
    const QList<TravelQueueItem> items = TravelQueue::travelQueue(repo, from, to, {.order = order});
    if (items.isEmpty())
        body->addWidget(new EmptyHint(QStringLiteral("task_alt"), QStringLiteral("Nothing left to do.\nEvery trip is answered, booked and has its tickets.")));
    for (const TravelQueueItem& item : items) {
        auto* card = new TapArea;
        // Items with a trip are named by its id, the others by person and day, as they have no id
        // of their own.
        card->setObjectName(item.trip ? QStringLiteral("queue-") + item.trip->id() : QStringLiteral("queue-") + item.userId + u'-' + item.date);
        // The trip is tested first because a roster day has none to take the id from.
        travelScreenHighlight(card, item.trip && selected == item.trip->id());
        auto* l = new QHBoxLayout(card);
        l->setContentsMargins(10, 8, 10, 8);
        const std::optional<Person> p = Lookups::person(repo, item.userId);
        l->addWidget(new PersonAvatar(repo, p ? &p->record() : nullptr, 28), 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        auto* top = new QHBoxLayout;
        top->addWidget(travelScreenLine(travelScreenName(repo, item.userId), QStringLiteral("queue-name")), 1);
        if (item.trip) top->addWidget(new TripStateChip(item.trip->state()));
        col->addLayout(top);
        const QString what = item.trip ? TravelLookups::tripRoute(repo, *item.trip) : QStringLiteral("Travel day in the roster");
        auto* line = travelScreenLine(what + QStringLiteral(" · ") + tripWhen(item.date, item.trip ? item.trip->time() : QString()),
                                      QStringLiteral("queue-what"));
        line->setWordWrap(true);
        col->addWidget(line);
        // A value of zero or less means that no time of asking is recorded, and the line is left
        // out.
        if (item.trip && item.trip->requestedMillis() > 0)
            col->addWidget(travelScreenLine(QStringLiteral("Asked ") + travelScreenAgo(repo, item.trip->requestedMillis()), QStringLiteral("queue-asked"), true));
        auto* tasks = new QWidget;
        tasks->setObjectName(QStringLiteral("queue-tasks"));
        auto* tl = new FlowLayout(tasks, 4, 4);
        tl->setContentsMargins(0, 0, 0, 0);
        QStringList labels;
        for (TravelTask task : item.tasks) {
            auto* chip = new QWidget;
            auto* cl = new QHBoxLayout(chip);
            cl->setContentsMargins(4, 0, 4, 0);
            cl->addWidget(new IconLabel(travelScreenTaskIcon(task), 16));
            cl->addWidget(new QLabel(label(task)));
            tl->addWidget(chip);
            labels << label(task);
        }
        // The labels are also kept as a list on the widget, so the tasks can be read without going
        // through the chips.
        tasks->setProperty("tasks", labels);
        col->addWidget(tasks);
        l->addLayout(col, 1);
        // The lambdas copy what they need, since items is gone when the function returns.
        if (item.trip) QObject::connect(card, &TapArea::tapped, card, [open, id = item.trip->id()] { open(id); });
        else QObject::connect(card, &TapArea::tapped, card, [newTrip, u = item.userId, d = item.date] { newTrip(u, d); });
        body->addWidget(card);
    }
    body->columnLayout()->addSpacing(96);
    return body;
}

} // namespace

TravelScreen::TravelScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("travel-screen"));
    const qint64 now = repo_.wallMillis();
    // Opening the screen counts as having seen everything up to now. The value for this run and
    // the stored one are set to the same moment, so attention() measures from here both now and
    // after a restart.
    travelScreenSeen(repo_) = now;
    // qint64 and std::int64_t can be different types of the same size, hence the explicit
    // conversion.
    repo_.setMeta(travelScreenSeenKey, std::int64_t(now));
    page_ = new BuiltPage(repo, QStringLiteral("Travel"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

// Tells whether there is travel news for the signed-in person since the screen was last opened;
// without a person the answer is no.
bool TravelScreen::attention(Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) return false;
    std::optional<qint64>& seen = travelScreenSeen(repo);
    if (seen) return TravelLookups::travelAttention(repo, *me, *seen);
    // The first call of a run only loads the stored moment and answers no; the comparison starts
    // with the next call. With 1000 stored, the first call keeps 1000 and the second passes it to
    // travelAttention. If the screen was never opened on this store, the moment is 0. As seen is a
    // reference, the assignment lasts beyond this call.
    seen = repo.metaInt(travelScreenSeenKey).value_or(0);
    return false;
}

// From 14 days back to 90 days ahead: 2024-05-10 gives 2024-04-26 to 2024-08-08. Text that is no
// ISO day is replaced by the current local day.
std::pair<QString, QString> TravelScreen::queuePeriod(const QString& today)
{
    const QDate day = tryParseIsoDay(today).value_or(localNow().date());
    return {isoDate(day.addDays(-14)), isoDate(day.addDays(90))};
}

// The same 900 appears in resizeEvent, which must notice when this answer changes.
bool TravelScreen::wide() const { return width() >= 900; }

void TravelScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout has three forms: below 600 pixels the segments show icons only, from 600 they
    // carry labels, from 900 the trip stands beside the list. These limits have to match wide()
    // and the labelled flag in build(), or a resize would leave the old form standing.
    const auto band = [](int w) { return w >= 900 ? 2 : w >= 600 ? 1 : 0; };
    // Compared with the width of the last build, not with the previous size, and rebuilt only when
    // the form changes: 590 to 610 rebuilds, 700 to 800 does not.
    if (band(event->size().width()) != band(builtWidth_)) page_->builder()->scheduleRebuild();
}

void TravelScreen::setView(View view)
{
    view_ = view;
    page_->builder()->scheduleRebuild();
}

// With room beside the list the trip becomes the selection and the rebuild shows it there.
// Otherwise it goes onto the page stack and the selection stays as it was.
void TravelScreen::open(const QString& tripId)
{
    if (wide()) {
        selected_ = tripId;
        page_->builder()->scheduleRebuild();
    } else {
        pushPage(this, new TripPage(repo_, tripId));
    }
}

// Person and day may be left open, in which case the editor starts without them. proposal is set
// for people who ask for a trip instead of arranging it.
void TravelScreen::newTrip(const std::optional<QString>& userId, const std::optional<QString>& date, bool proposal)
{
    auto* editor = new TripEditorPage(repo_, {.userId = userId, .date = date, .proposal = proposal});
    QPointer<TravelScreen> self(this);
    connect(editor, &TripEditorPage::saved, this, [self](const QString& id) {
        // The width is asked for when the trip is saved, not when the editor opens, as the window
        // may have been resized in between. In the narrow form the selection stays untouched.
        if (!self || !self->wide()) return;
        self->selected_ = id;
        self->page_->builder()->scheduleRebuild();
    });
    pushPage(this, editor);
}

QWidget* TravelScreen::build(BuiltPage* page)
{
    // Remembered for resizeEvent, which compares later widths with it.
    builtWidth_ = width();
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && PersonTravel::canManageTravel(*me);
    const QString today = travelScreenToday(repo_);
    int proposals = 0, queue = 0;
    // The two numbers appear only on the segments, which only managers get, so the lookups are
    // spared for everybody else.
    if (manager) {
        proposals = int(TravelLookups::trips(repo_, {.states = QList<TripState>{TripState::proposed}}).size());
        const auto [from, to] = queuePeriod(today);
        queue = int(TravelQueue::travelQueue(repo_, from, to).size());
    }
    // Without the right to manage travel the view is the trips, whatever view_ holds. A manager
    // starts with the queue until a segment has been chosen.
    const View view = !manager ? View::trips : view_.value_or(View::queue);
    const bool isWide = wide();
    const bool labelled = width() >= 600;
    // The selected trip may have been deleted since the last build. The selection is dropped
    // before the lists and the trip beside them are built, because both use it.
    if (selected_ && !TravelLookups::trip(repo_, *selected_)) selected_.reset();

    setPageActions(page, me ? &*me : nullptr, manager, isWide);
    // The page is kept between builds while its contents change, so the button must be cleared
    // explicitly when it has no use: in the costs view and as long as nobody is signed in.
    // Managers create a trip with it, others a proposal, which is why the last argument is the
    // opposite of manager.
    if (me && view != View::costs)
        page->setFab(manager ? QStringLiteral("add") : QStringLiteral("edit_note"), manager ? QStringLiteral("New trip") : QStringLiteral("Propose a trip"),
                     QStringLiteral("travel-new"), [this, manager] { newTrip(std::nullopt, std::nullopt, !manager); });
    else page->setFab(QString(), QString(), QString(), {});

    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (manager) layout->addWidget(viewSegments(view, labelled, queue, proposals));

    QWidget* list = viewList(me ? &*me : nullptr, manager, view);
    // The costs select no trip, so they take the full width even on a wide screen.
    if (isWide && view != View::costs) addListBesideTrip(layout, list);
    else layout->addWidget(list, 1);
    return holder;
}

// The desk button depends on the right to change office fields, the hotels and allowances on the
// right to manage travel. The two are checked separately, so a person can have one group without
// the other.
void TravelScreen::setPageActions(BuiltPage* page, const Person* me, bool manager, bool isWide)
{
    QList<QWidget*> actions;
    if (me && PeopleRules::canChangeOfficeFields(*me)) {
        auto* desk = new QToolButton;
        desk->setObjectName(QStringLiteral("travel-desk"));
        desk->setIcon(materialIcon(QStringLiteral("support_agent")));
        desk->setToolTip(QStringLiteral("Travel desk: who handles travel"));
        connect(desk, &QToolButton::clicked, this, [this] { pushPage(this, new TravelDeskScreen(repo_)); });
        actions << desk;
    }
    if (manager) {
        auto* stays = new QToolButton;
        stays->setObjectName(QStringLiteral("travel-stays"));
        stays->setIcon(materialIcon(QStringLiteral("hotel")));
        stays->setToolTip(QStringLiteral("Places to stay (hotels)"));
        connect(stays, &QToolButton::clicked, this, [this] {
            if (pageOpeners().stays) pageOpeners().stays(this, repo_);
        });
        stays->setVisible(bool(pageOpeners().stays));
        auto* allowances = new QToolButton;
        allowances->setObjectName(QStringLiteral("travel-allowances"));
        allowances->setIcon(materialIcon(QStringLiteral("payments")));
        allowances->setToolTip(QStringLiteral("Travel allowances"));
        connect(allowances, &QToolButton::clicked, this, [this] { pushPage(this, new AllowancesScreen(repo_)); });
        actions << stays << allowances;
    }
    // The badge is added only in the narrow form.
    if (!isWide) actions << new NarrowSyncBadge(this);
    page->setActions(actions);
}

QWidget* TravelScreen::viewSegments(View view, bool labelled, int queue, int proposals)
{
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("travel-views"));
    auto* sl = new QHBoxLayout(segments);
    sl->setSpacing(0);
    // Trips and costs pass a count of 0, which stands for no number. With 3 items waiting, the
    // first segment reads "Queue (3)" when labelled and shows just the 3 beside its icon when
    // compact.
    for (const auto& [v, icon, text, count] :
         {std::tuple{View::queue, "checklist", "Queue", queue}, std::tuple{View::trips, "luggage", "Trips", 0},
          std::tuple{View::proposals, "inbox", "Proposals", proposals}, std::tuple{View::costs, "euro", "Costs", 0}}) {
        const QString label = QString::fromLatin1(text);
        auto* b = new QToolButton;
        // The object name is made from the label, so a changed label changes the name too.
        b->setObjectName(QStringLiteral("travel-view-") + label.toLower());
        b->setCheckable(true);
        b->setChecked(v == view);
        b->setIcon(materialIcon(QString::fromLatin1(icon)));
        if (labelled) {
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setText(count ? label + QStringLiteral(" (") + QString::number(count) + u')' : label);
        } else {
            // Compact: the icon with its label as tooltip and the count beside it as a badge.
            b->setToolTip(label);
            b->setToolButtonStyle(count > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            // Without a count the label is still set as text, but the icon-only style does not
            // draw it.
            b->setText(count > 0 ? QString::number(count) : label);
            b->setProperty("badge", count > 0 ? QString::number(count) : QString());
        }
        // setView leads to a rebuild that sets the checked state of all segments again, so they
        // need no exclusive group.
        connect(b, &QToolButton::clicked, this, [this, v] { setView(v); });
        sl->addWidget(b, 1);
    }
    return segments;
}

QWidget* TravelScreen::viewList(const Person* me, bool manager, View view)
{
    // The callbacks are handed on to cards and may be called late. The QPointer becomes null when
    // the screen is destroyed, and the call then does nothing.
    const auto openTrip = [self = QPointer<TravelScreen>(this)](QString id) {
        if (self) self->open(id);
    };
    const auto newFor = [self = QPointer<TravelScreen>(this)](QString userId, QString date) {
        if (self) self->newTrip(userId, date, false);
    };
    // This comes before the lists because the last one takes the id from me.
    if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    if (manager && view == View::queue)
        return travelScreenQueue(repo_, order_, [this](TravelQueueOrder o) {
            order_ = o;
            page_->builder()->scheduleRebuild();
        }, selected_, openTrip, newFor);
    // The costs view is created anew on each build of this screen, so its month is kept here and
    // handed back to it. Storing the month starts no rebuild, as the view redraws itself when the
    // month changes.
    if (manager && view == View::costs)
        return new TravelCostsView(repo_, costsMonth_, [self = QPointer<TravelScreen>(this)](const QString& m) {
            if (self) self->costsMonth_ = m;
        });
    if (manager && view == View::proposals) return travelScreenProposals(repo_, selected_, openTrip);
    // Reached by the trips view and by everybody who is no manager. manager also decides whether
    // the list covers all people or only me.
    return travelScreenTripList(repo_, manager, me->id(), selected_, showPast_, [this] {
        showPast_ = !showPast_;
        page_->builder()->scheduleRebuild();
    }, openTrip, newFor);
}

// Wide: the list at a fixed width, a divider and the selected trip (or a hint) beside it.
void TravelScreen::addListBesideTrip(QVBoxLayout* layout, QWidget* list)
{
    auto* row = new QHBoxLayout;
    // At the smallest wide width of 900 this leaves the trip 460 pixels, less the divider and the
    // spacing.
    list->setFixedWidth(440);
    row->addWidget(list);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    row->addWidget(divider);
    // build() has already dropped a selection whose trip no longer exists, so the id leads to a
    // stored trip here.
    if (selected_) {
        auto* view = new TripView(repo_, *selected_, [self = QPointer<TravelScreen>(this)] {
            if (!self) return;
            // Clearing the selection makes the rebuild put the hint where the trip was.
            self->selected_.reset();
            self->page_->builder()->scheduleRebuild();
        });
        row->addWidget(view, 1);
    } else {
        row->addWidget(new EmptyHint(QStringLiteral("luggage"), QStringLiteral("Choose a trip to see its bookings and costs.")), 1);
    }
    layout->addLayout(row, 1);
}
