/*
 * Groups flight recordings into flights and shows them by day, in foldable groups below the
 * expected flights. LooseFlights::of joins the recordings of one flight and drops flights that an
 * expected entry already holds. MyFlightsScreen::rebuild then discards the widgets in the column
 * and builds them again from the repo and the members. The mode, the helicopter, the open groups
 * and the pending delete questions live in members, so they outlast the widgets. Most handlers
 * change such a member and start rebuildSoon_ instead of touching widgets; setMode rebuilds at
 * once.
 */
#include "ui/flight/flight_list.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/page_back_button.h"

#include "duty/expected_flight.h"
#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "operations/duty_actions.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/flight_log_tile.h"
#include "ui/flight/flight_mini_map.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/preplanned_flights.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/rebuild_gate.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <functional>

namespace {

// Width in pixels below which the mode selector drops its icons and tightens its padding; exactly
// 480 still counts as wide.
constexpr int flightListNarrow = 480;

// A row that asks before it deletes: a right click shows the question in its place.
class FlightListDeletable : public QWidget {
public:
    // With mayDelete false the row still takes the right click but nothing follows. The row itself
    // only calls ask; the question appears when the screen is next rebuilt.
    FlightListDeletable(bool mayDelete, std::function<void()> ask, QWidget* parent)
        : QWidget(parent), mayDelete_(mayDelete), ask_(std::move(ask))
    {
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Accepting ends the event here, so it doesn't travel on to the parent widgets.
        event->accept();
        if (mayDelete_ && ask_) ask_();
    }

private:
    bool mayDelete_;
    std::function<void()> ask_;
};

// One rule for both deleting and merging; person is empty when nobody is signed in, and the rule
// decides that case too.
bool flightListMayEdit(const std::optional<Person>& person, const FlightLog& log)
{
    return FlightLogRules::canChange(person, log);
}

// Sort key of a recording; empty when it has no time at all, which the sorts below place last.
std::optional<qint64> flightListFirstMs(const FlightLog& log)
{
    const auto t = log.firstTime();
    return t ? std::optional<qint64>(t->toMSecsSinceEpoch()) : std::nullopt;
}

// The recorder comes as a QPointer and the id by value because the coroutine may be suspended
// while the screen and its widgets go away. The repo is held by reference and has to outlive it.
QCoro::Task<> flightListDeleteFlow(Repo& repo, QPointer<FlightRecorder> recorder, QString id)
{
    // A recording still running is closed before its log is deleted, so the recorder isn't working
    // on a flight that is gone. The recorder isn't used again after the await.
    if (recorder && recorder->activeId == id) co_await recorder->close();
    DutyActions(repo).deleteRecordedFlight(id);
}

} // namespace

// Turns recordings into flights, newest first. Each flight lands in exactly one of today,
// yesterday or earlier and also in all, which keeps the order across the days. The day strings
// must have the same format as FlightLog::date, since they are compared as text.
LooseFlights LooseFlights::of(const RecordLookup& lookup, const std::vector<FlightLog>& recordings,
                              const QSet<QString>& linkedIds, const QString& today, const QString& yesterday)
{
    std::vector<FlightLog> newest = recordings;
    std::stable_sort(newest.begin(), newest.end(), [](const FlightLog& a, const FlightLog& b) {
        const auto ta = flightListFirstMs(a), tb = flightListFirstMs(b);
        // Recordings without a time go last, and two of them count as equal, so the stable sort
        // keeps their order. Starts of 10:00, none and 12:00 come out as 12:00, 10:00, none.
        if (!ta || !tb) return ta.has_value() && !tb.has_value();
        return *ta > *tb;
    });
    // Built once before the loop and shared by the group lookups. It draws on the whole lookup,
    // not just on the recordings passed in, so a group can hold recordings the current mode
    // wouldn't list.
    const FlightMerge::Candidates candidates(lookup);
    QSet<QString> placed;
    std::vector<Flight> flights;
    for (const FlightLog& log : newest) {
        // This recording already belongs to a flight found through a newer one; without the check
        // a flight of three recordings would be listed three times.
        if (placed.contains(log.id())) continue;
        const FlightMerge group = FlightMerge::of(candidates, log);
        for (const FlightLog& member : group.recordings()) placed.insert(member.id());
        placed.insert(log.id());
        // The first recording of the group stands for the flight: its id, date and first time are
        // what the screen uses from here on.
        flights.push_back({group.recordings().front(), group.recordings()});
    }
    // Sorted again because the group's first recording may start at another time than the one that
    // led to the group. A group found through a 12:00 recording whose first one starts at 11:40
    // belongs after a flight of 11:50.
    std::stable_sort(flights.begin(), flights.end(), [](const Flight& a, const Flight& b) {
        const auto ta = flightListFirstMs(a.log), tb = flightListFirstMs(b.log);
        if (!ta || !tb) return ta.has_value() && !tb.has_value();
        return *ta > *tb;
    });
    LooseFlights out;
    for (Flight& flight : flights) {
        // One linked member is enough to leave out the whole flight, since it already appears
        // under its expected entry.
        const bool linked = std::any_of(flight.group.begin(), flight.group.end(),
                                        [&](const FlightLog& member) { return linkedIds.contains(member.id()); });
        if (linked) continue;
        const QString day = flight.log.date();
        // A flight with no date falls through both tests into earlier, as does one dated neither
        // today nor yesterday.
        if (!day.isEmpty() && day == today) out.today.push_back(flight);
        else if (!day.isEmpty() && day == yesterday) out.yesterday.push_back(flight);
        else out.earlier.push_back(flight);
        // The day lists take copies first and the move comes last; moved earlier, the flight would
        // be empty when copied.
        out.all.push_back(std::move(flight));
    }
    return out;
}

// Starts with the helicopter last chosen elsewhere in the program. The timer and the column are
// set up before the final rebuild, which needs both body_ and column_.
MyFlightsScreen::MyFlightsScreen(Repo& repo, FlightRecorder* recorder, QWidget* parent)
    : QWidget(parent), repo_(repo), recorder_(recorder), heliId_(FlightHelicopterSelection::of(repo_).value())
{
    setObjectName(QStringLiteral("my-flights-screen"));
    // Groups open at first, by the ids that rebuild passes to addGroup; an id missing here would
    // count as folded.
    open_ = {{QStringLiteral("planned"), true}, {QStringLiteral("today"), true},
             {QStringLiteral("yesterday"), false}, {QStringLiteral("earlier"), false}};
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addWidget(new PageBackButton(this));
    auto* title = new QLabel(QStringLiteral("Flights"), this);
    title->setObjectName(QStringLiteral("my-flights-title"));
    title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; padding: 8px 12px;"));
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    body_ = new QWidget(holder);
    body_->setMaximumWidth(900);
    column_ = new QVBoxLayout(body_);
    centre->addWidget(body_);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    // Single shot with no delay: several starts within one turn of the event loop lead to one
    // rebuild, run after the current handler has returned.
    rebuildSoon_.setSingleShot(true);
    rebuildSoon_.setInterval(0);
    connect(&rebuildSoon_, &QTimer::timeout, this, &MyFlightsScreen::rebuild);
    // A store change rebuilds once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    onLookChange(this, [this] { rebuildSoon_.start(); });
    if (recorder_) connect(recorder_, &FlightRecorder::changed, &rebuildSoon_, qOverload<>(&QTimer::start));
    connect(&FlightHelicopterSelection::of(repo_), &FlightHelicopterSelection::changed, this, [this] {
        const auto& value = FlightHelicopterSelection::of(repo_).value();
        // pickHeli sets heliId_ before it tells the shared selection, so a choice made on this
        // screen arrives here as equal and is skipped.
        if (value != heliId_) {
            heliId_ = value;
            rebuildSoon_.start();
        }
    });
    rebuild();
}

MyFlightsScreen::~MyFlightsScreen() = default;

// The recorder's clock comes first, so that day borders here agree with the times it works with;
// without a recorder it is the system time in UTC.
QDateTime MyFlightsScreen::now() const
{
    return recorder_ ? recorder_->now() : QDateTime::currentDateTimeUtc();
}

void MyFlightsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the limit. Built at 500, a change to 490 does nothing,
    // while 470 differs from builtNarrow_ and starts the timer.
    if ((width() < flightListNarrow) != builtNarrow_) rebuildSoon_.start();
}

// Rebuilds before asking, so the new mode is already on show behind the picker. If the picker
// gives no helicopter the mode stays, and recordingsOfMode falls back to the person's own
// recordings.
void MyFlightsScreen::setMode(FlightsMode mode)
{
    mode_ = mode;
    rebuild();
    if (mode_ == FlightsMode::helicopter && !Lookups::helicopter(repo_, heliId_.value_or(QString()))) pickHeli();
}

void MyFlightsScreen::pickHeli()
{
    QPointer<MyFlightsScreen> self = this;
    pickFlightHelicopter(this, repo_, heliId_.value_or(QString()), [self](std::optional<QString> id) {
        // The answer may come after the screen is gone, hence the QPointer; an answer without an
        // id leaves the mode and the helicopter as they were.
        if (!self || !id) return;
        self->heliId_ = *id;
        self->mode_ = FlightsMode::helicopter;
        FlightHelicopterSelection::of(self->repo_).set(*id);
        // Needed because the changed handler sees an equal value and starts no rebuild of its own.
        self->rebuildSoon_.start();
    });
}

// All flights and a known helicopter work without a signed-in person. Otherwise the list is what
// that person recorded, or empty when nobody is signed in; helicopter mode with an unknown id ends
// up here too.
std::vector<FlightLog> MyFlightsScreen::recordingsOfMode() const
{
    const auto person = repo_.signedInPerson();
    const bool knownHeli = heliId_ && Lookups::helicopter(repo_, *heliId_).has_value();
    if (mode_ == FlightsMode::all) return LandingSiteLookups::flightLogs(repo_);
    if (mode_ == FlightsMode::helicopter && knownHeli) return LandingSiteLookups::flightLogs(repo_, {.helicopterId = *heliId_});
    if (!person) return {};
    return LandingSiteLookups::flightLogs(repo_, {.recordedBy = person->id()});
}

// Records only whether the question is pending; row reads it at the next rebuild. Several rows can
// be asking at the same time.
void MyFlightsScreen::askDelete(const QString& id, bool on)
{
    if (on) asking_.insert(id);
    else asking_.remove(id);
    rebuildSoon_.start();
}

void MyFlightsScreen::deleteFlight(const QString& id)
{
    asking_.remove(id);
    // The returned task is dropped on purpose of running on: a QCoro task starts at once and
    // finishes without being awaited.
    flightListDeleteFlow(repo_, recorder_, id);
}

// Builds either the delete question or the normal row for one flight. before is the next older
// flight and is empty for the oldest one, which then gets no merge button.
QWidget* MyFlightsScreen::row(const LooseFlights::Flight& flight, const std::optional<LooseFlights::Flight>& before,
                              bool mayDelete, bool mayMergeAll)
{
    const QString id = flight.log.id();
    QPointer<MyFlightsScreen> self = this;
    auto* wrapper = new FlightListDeletable(mayDelete, [self, id] {
        if (self) self->askDelete(id, true);
    }, body_);
    wrapper->setObjectName(QStringLiteral("flight-row-") + id);
    auto* column = new QVBoxLayout(wrapper);
    column->setContentsMargins(0, 0, 0, 4);
    const DisplayTheme& theme = displayThemeOf(this);

    // The right is checked again, so a pending question gives way to the normal row if the person
    // may no longer delete the flight.
    if (mayDelete && asking_.contains(id)) {
        auto* question = new QLabel(QStringLiteral("Delete this flight?"), wrapper);
        question->setObjectName(QStringLiteral("flight-delete-question-") + id);
        question->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt;"));
        column->addWidget(question);
        auto* buttons = new QHBoxLayout;
        auto* yes = new QPushButton(QStringLiteral("Yes, delete"), wrapper);
        yes->setObjectName(QStringLiteral("flight-delete-yes-") + id);
        yes->setMinimumHeight(48);
        yes->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold;").arg(theme.look.bad.name(), cssColour(ScreenColours::of(theme).onFill)));
        auto* no = new QPushButton(QStringLiteral("No"), wrapper);
        no->setObjectName(QStringLiteral("flight-delete-no-") + id);
        no->setMinimumHeight(48);
        no->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold;")
                              .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
        connect(yes, &QPushButton::clicked, this, [this, id] { deleteFlight(id); });
        connect(no, &QPushButton::clicked, this, [this, id] { askDelete(id, false); });
        buttons->addWidget(yes, 1);
        buttons->addWidget(no, 1);
        column->addLayout(buttons);
        return wrapper;
    }

    auto* line = new QHBoxLayout;
    line->addWidget(new FlightMiniMap(repo_, flight.log, 80, wrapper), 0, Qt::AlignTop);
    const bool active = recorder_ && recorder_->activeId == id;
    // The tile's callback holds the recorder and the screen weakly, as either could be gone by the
    // time it is called.
    QPointer<FlightRecorder> rec = recorder_;
    line->addWidget(new FlightLogTile(repo_, flight.log, active, [self, rec](const QString& logId) {
        if (self) openFlight(self, self->repo_, rec, logId);
    }, wrapper), 1);
    column->addLayout(line);

    // Each name appears once, in the order of the group. Recordings by P, P and two unknown
    // persons read "Recorded by P, someone".
    QStringList names;
    for (const FlightLog& member : flight.group) {
        const auto person = Lookups::person(repo_, member.recordedBy());
        const QString name = person ? person->fullName() : QStringLiteral("someone");
        if (!names.contains(name)) names << name;
    }
    auto* by = new QLabel(QStringLiteral("Recorded by ") + names.join(QStringLiteral(", ")), wrapper);
    by->setObjectName(QStringLiteral("recorded-by-") + id);
    by->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    column->addWidget(by);

    if (before) {
        auto* merge = new QPushButton(materialIcon(QStringLiteral("merge"), theme.scheme.primary),
                                      QStringLiteral("Merge with the flight before"), wrapper);
        merge->setObjectName(QStringLiteral("merge-flight-") + id);
        merge->setFlat(true);
        // Without the right to change both flights the button stays visible but disabled.
        merge->setEnabled(mayMergeAll);
        const QString firstId = before->log.id();
        // The older flight's id is passed first, this row's second; both are copied, as the flight
        // objects end with the rebuild.
        connect(merge, &QPushButton::clicked, this, [this, firstId, id] { DutyActions(repo_).mergeLogs(firstId, id); });
        column->addWidget(merge, 0, Qt::AlignLeft);
    }
    return wrapper;
}

// Builds the whole column from the current state. The order matters: builtNarrow_ before modeBox
// reads it, and the linked ids before the loose flights that leave them out.
void MyFlightsScreen::rebuild()
{
    // takeAt hands over the layout item, so it is deleted here, the stretch at the end included.
    // The widgets wait for deleteLater, because events for them may still be in progress.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    builtNarrow_ = width() < flightListNarrow;
    const auto person = repo_.signedInPerson();
    const std::optional<Helicopter> heli = Lookups::helicopter(repo_, heliId_.value_or(QString()));
    column_->addWidget(modeBox(heli));

    // Expected flights and the loose flights around them.
    const QDateTime moment = now();
    const QString today = isoDate(toLocal(moment).date());
    const QString yesterday = isoDate(toLocal(moment.addSecs(-24 * 3600)).date());
    // Set only in helicopter mode and with a helicopter the repo knows; the other modes pass none,
    // even if one was chosen earlier.
    const std::optional<QString> expectedHeli = mode_ == FlightsMode::helicopter && heli ? heliId_ : std::nullopt;
    const QList<ExpectedEntry> expectedToday = ExpectedFlights::of(repo_, today, expectedHeli, moment);
    const QList<ExpectedEntry> expectedYesterday = ExpectedFlights::onDay(repo_, yesterday, expectedHeli);
    const QList<ExpectedEntry> expectedEarlier = ExpectedFlights::before(repo_, yesterday, expectedHeli);
    // Ids of the recordings shown under an expected flight, gathered from all three lists so that
    // none of them is listed a second time as loose.
    QSet<QString> linked;
    for (const QList<ExpectedEntry>* list : {&expectedToday, &expectedYesterday, &expectedEarlier})
        for (const ExpectedEntry& entry : *list)
            for (const FlightLog& log : entry.logs) linked.insert(log.id());
    const LooseFlights loose = LooseFlights::of(repo_, recordingsOfMode(), linked, today, yesterday);
    // Capturing by reference works because addGroup calls fill before it returns and keeps no copy
    // of it.
    const auto addRows = [&](QVBoxLayout* into, QWidget* parent, const std::vector<LooseFlights::Flight>& flights, const QString& none) {
        addFlightRows(into, parent, flights, none, loose, person);
    };

    const std::optional<QString> panelHeli = mode_ == FlightsMode::helicopter && heli ? heliId_ : std::nullopt;
    addGroup(QStringLiteral("planned"), QStringLiteral("EXPECTED FLIGHTS"), expectedToday.size(), [&](QVBoxLayout* into, QWidget* parent) {
        into->addWidget(new PreplannedFlights(repo_, recorder_, panelHeli, std::nullopt, true, parent, moment));
    });
    addGroup(QStringLiteral("today"), QStringLiteral("TODAY'S RECORDED FLIGHTS"), qsizetype(loose.today.size()),
             [&](QVBoxLayout* into, QWidget* parent) { addRows(into, parent, loose.today, QStringLiteral("No recorded flight today.")); });
    // The count covers both kinds: two loose flights and one expected entry give "YESTERDAY'S
    // FLIGHTS (3)".
    addGroup(QStringLiteral("yesterday"), QStringLiteral("YESTERDAY'S FLIGHTS"),
             qsizetype(loose.yesterday.size()) + expectedYesterday.size(), [&](QVBoxLayout* into, QWidget* parent) {
                 if (!expectedYesterday.isEmpty())
                     into->addWidget(new PreplannedFlights(repo_, recorder_, panelHeli, expectedYesterday, false, parent, moment));
                 // Runs even after a panel of expected flights, so with no loose flight the panel
                 // is followed by the line saying so.
                 addRows(into, parent, loose.yesterday, QStringLiteral("No recorded flight yesterday."));
             });
    addGroup(QStringLiteral("earlier"), QStringLiteral("PREVIOUS FLIGHTS"), qsizetype(loose.earlier.size()) + expectedEarlier.size(),
             [&](QVBoxLayout* into, QWidget* parent) {
                 if (!expectedEarlier.isEmpty())
                     into->addWidget(new PreplannedFlights(repo_, recorder_, panelHeli, expectedEarlier, false, parent, moment));
                 addRows(into, parent, loose.earlier, QStringLiteral("No earlier flights."));
             });

    // Looks at the loose flights alone, so the hint can also appear below expected flights.
    if (loose.all.empty()) {
        auto* hint = new QLabel(QStringLiteral("Flights you record are kept here, one folder each. They are saved on this "
                                               "device and sync when it reaches the server."), body_);
        hint->setObjectName(QStringLiteral("flights-empty"));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        column_->addWidget(hint);
    }
    // Questions of rows that went away are forgotten.
    QSet<QString> shown;
    // Taken from all loose flights rather than from the rows built, so a question in a folded
    // group is still there when it opens again. One whose flight isn't part of the new mode is
    // dropped.
    for (const LooseFlights::Flight& flight : loose.all) shown.insert(flight.log.id());
    asking_.intersect(shown);
    // Takes up the spare height, which keeps the groups at the top.
    column_->addStretch();
}

// Mode selector and, for one helicopter, the helicopter row.
QWidget* MyFlightsScreen::modeBox(const std::optional<Helicopter>& heli)
{
    auto* box = new QFrame(body_);
    box->setObjectName(QStringLiteral("my-flights-heli"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* boxColumn = new QVBoxLayout(box);
    auto* modes = new QWidget(box);
    modes->setObjectName(QStringLiteral("my-flights-mode"));
    modes->setProperty("compact", builtNarrow_);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(builtNarrow_ ? 2 : 8);
    // A button group is exclusive by default, so one segment stays checked and clicking it again
    // doesn't clear it.
    auto* group = new QButtonGroup(modes);
    struct ModeSegment { FlightsMode mode; const char* key; const char* text; const char* icon; };
    for (const ModeSegment& m : {ModeSegment{FlightsMode::mine, "mine", "My account", "person"},
                                 ModeSegment{FlightsMode::helicopter, "helicopter", "Helicopter", "flight"},
                                 ModeSegment{FlightsMode::all, "all", "All flights", "public"}}) {
        auto* segment = new QPushButton(QString::fromLatin1(m.text), modes);
        segment->setObjectName(QStringLiteral("my-flights-mode-") + QLatin1String(m.key));
        segment->setCheckable(true);
        segment->setChecked(mode_ == m.mode);
        if (!builtNarrow_) segment->setIcon(materialIcon(QString::fromLatin1(m.icon)));
        segment->setIconSize(QSize(16, 16));
        segment->setStyleSheet(builtNarrow_ ? QStringLiteral("padding: 2px 4px;") : QStringLiteral("padding: 6px 12px;"));
        group->addButton(segment);
        const FlightsMode mode = m.mode;
        connect(segment, &QPushButton::clicked, this, [this, mode] {
            // Put off until the click is over, since setMode rebuilds at once, which discards this
            // very button, and may open the picker. Clicking the current mode does nothing.
            if (mode != mode_) QTimer::singleShot(0, this, [this, mode] { setMode(mode); });
        });
        modeRow->addWidget(segment, 1);
    }
    boxColumn->addWidget(modes);
    if (mode_ == FlightsMode::helicopter) {
        // An id the repo doesn't know leaves heli empty, so the button asks for a choice instead
        // of naming a registration.
        auto* pick = new QPushButton(heli ? QStringLiteral("Flights of ") + heli->registration() : QStringLiteral("Choose the helicopter"), box);
        pick->setObjectName(QStringLiteral("my-flights-pick-heli"));
        pick->setIcon(materialIcon(QStringLiteral("swap_horiz"), displayThemeOf(this).scheme.primary));
        pick->setFlat(true);
        connect(pick, &QPushButton::clicked, this, &MyFlightsScreen::pickHeli);
        boxColumn->addWidget(pick, 0, Qt::AlignLeft);
    }
    return box;
}

// The rows of a group, each with the flight before it to merge with; a line when there are none.
void MyFlightsScreen::addFlightRows(QVBoxLayout* into, QWidget* parent, const std::vector<LooseFlights::Flight>& flights, const QString& none,
                                    const LooseFlights& loose, const std::optional<Person>& person)
{
    if (flights.empty()) {
        auto* label = new QLabel(none, parent);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(this).scheme.onSurfaceVariant.name()));
        into->addWidget(label);
    }
    // Searches the list across all days, so the last flight of one group can merge with the first
    // of the next. With C and B today and A yesterday, B gets A, and A as the oldest gets none.
    const auto next = [&](const LooseFlights::Flight& flight) -> std::optional<LooseFlights::Flight> {
        for (std::size_t i = 0; i + 1 < loose.all.size(); ++i)
            if (loose.all[i].log.id() == flight.log.id()) return loose.all[i + 1];
        return std::nullopt;
    };
    for (const LooseFlights::Flight& flight : flights) {
        const std::optional<LooseFlights::Flight> before = next(flight);
        const bool mayDelete = flightListMayEdit(person, flight.log);
        // A merge changes both flights, so the person must be allowed to change each of them.
        bool mayMerge = before.has_value();
        if (before)
            for (const FlightLog& touched : {before->log, flight.log}) mayMerge = mayMerge && flightListMayEdit(person, touched);
        QWidget* r = row(flight, before, mayDelete, mayMerge);
        // Moves the row from body_ to the group's own widget, so it is deleted together with the
        // group at the next rebuild.
        r->setParent(parent);
        into->addWidget(r);
    }
}

// A group's header, which folds it, and while open its body filled by fill.
void MyFlightsScreen::addGroup(const QString& groupId, const QString& title, qsizetype count,
                               const std::function<void(QVBoxLayout*, QWidget*)>& fill)
{
    const bool isOpen = open_.value(groupId);
    auto* header = new QPushButton(title + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")"), body_);
    header->setObjectName(QStringLiteral("flights-group-") + groupId);
    header->setFlat(true);
    // Right to left puts the arrow behind the title instead of in front of it.
    header->setLayoutDirection(Qt::RightToLeft);
    header->setIcon(materialIcon(isOpen ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down")));
    header->setProperty("open", isOpen);
    header->setStyleSheet(QStringLiteral("text-align: left; font-weight: bold; letter-spacing: 1px; padding: 6px 0;"));
    connect(header, &QPushButton::clicked, this, [this, groupId] {
        // Only the stored state flips here; the rebuild reads it and draws the arrow and the body
        // to match.
        open_[groupId] = !open_.value(groupId);
        rebuildSoon_.start();
    });
    column_->addWidget(header);
    // A folded group never calls fill, so its rows and maps aren't created, while the header still
    // shows the count.
    if (!isOpen) return;
    auto* groupBody = new QWidget(body_);
    groupBody->setObjectName(QStringLiteral("flights-group-body-") + groupId);
    // As high as its content: the room left over stays below the groups.
    groupBody->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* inner = new QVBoxLayout(groupBody);
    inner->setContentsMargins(0, 0, 0, 0);
    fill(inner, groupBody);
    column_->addWidget(groupBody);
}
