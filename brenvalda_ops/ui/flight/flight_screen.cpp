/*
 * Draws the live flight page from the store and the recorder's active log, and turns taps into
 * recorder calls. Signals from the repo, the recorder, the shared helicopter selection and the
 * look, together with a refresh timer, lead to rebuild, which replaces the column's widgets except
 * the sensor strip. A hidden page sets stale_ instead and is built in showEvent. Changes that
 * merely extend the track of a running recording wait until liveMillis has passed since the last
 * build, as long as recordingKey still equals builtKey_. The helicopter choice is spread over
 * picked_, follow_, the stored lastHeliKey and the shared selection, so a new choice has to reach
 * all of them.
 */
#include "ui/flight/flight_screen.h"

#include "services/my_location/my_location.h"
#include "ui/display_mode/display_mode_menu.h"
#include "ui/flight/auto_switch.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/sensor_strip.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/sync_badge.h"

#include "ui/flight/fms_setup_screen.h"
#include "ui/flight/apu_badge.h"
#include "ui/flight/hud_notice.h"
#include "ui/flight/next_flight_glow.h"
#include "ui/flight/recording_dot.h"

#include "duty/expected_flight.h"
#include "duty/tasking.h"
#include "flight/flight_merge.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/flight_detail.h"
#include "ui/flight/flight_list.h"
#include "ui/flight/event_grid.h"
#include "ui/flight/flight_times.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/widgets/page_stack.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* openFlight(QWidget* from, Repo& repo, FlightRecorder* recorder, const QString& flightLogId)
{
    auto* page = new FlightDetailScreen(repo, recorder, flightLogId);
    if (pushPage(from, page)) return page;
    // Outside a page stack (a bare window) the page gets a window of its own.
    page = new FlightDetailScreen(repo, recorder, flightLogId);
    // A window without a parent has no owner, so closing it has to free it.
    page->setAttribute(Qt::WA_DeleteOnClose);
    // With no opener to take a size from, the window starts at 800 by 900.
    page->resize(from ? from->window()->size() : QSize(800, 900));
    page->show();
    return page;
}

FlightScreen::FlightScreen(Repo& repo, FlightRecorder* recorder, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("flight-screen"));
    // The content is centred once the window is wider than its largest width.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("flight-body"));
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(0, 0, 0, 0);
    // The side stretches have factor 0 and the body 1, so the body takes the full width until it
    // reaches the maximum that rebuild sets; what is left over then goes to both sides.
    outer->addStretch(0);
    outer->addWidget(body_, 1);
    outer->addStretch(0);

    // A single shot at interval 0 fires once control is back in the event loop, so a burst of
    // changes within one handler costs one rebuild.
    rebuildSoon_.setSingleShot(true);
    rebuildSoon_.setInterval(0);
    connect(&rebuildSoon_, &QTimer::timeout, this, &FlightScreen::rebuildIfShown);
    // Store changes pass through followRecording because a running recording may write its log
    // often; a look change always needs the full redraw.
    connect(&repo_, &Repo::changed, this, [this] { followRecording(false); });
    onLookChange(this, [this] { scheduleRebuild(); });
    connect(&FlightHelicopterSelection::of(repo_), &FlightHelicopterSelection::changed, this, &FlightScreen::heliSynced);

    // A stored helicopter that the store no longer knows is ignored.
    if (const auto last = repo_.metaText(lastHeliKey); last && Lookups::helicopter(repo_, *last)) picked_ = *last;

    // The periodic refresh keeps times and planned flights current when no signal arrives. It
    // rebuilds directly, without the liveMillis wait of followRecording.
    refresh_.setInterval(refreshMillis);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        if (recorder_) recorder_->pollIfQuiet();
        rebuildIfShown();
    });
    refresh_.start();
    if (recorder) attach(recorder);
    // The page is built when first shown, at its width and with its window's recorder: once.
    stale_ = true;
}

FlightScreen::~FlightScreen()
{
    // Pairs with the readoutOn call in attach.
    if (recorder_) recorder_->readoutOff();
}

// The first recorder stays: later calls return early, so readoutOn is called once and the changed
// signal is connected once. Either the constructor or showEvent may supply it.
void FlightScreen::attach(FlightRecorder* recorder)
{
    if (recorder_ || !recorder) return;
    recorder_ = recorder;
    recorder_->readoutOn();
    connect(recorder_, &FlightRecorder::changed, this, [this] { followRecording(true); });
}

void FlightScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The services are looked up here because the constructor may run before the page sits in its
    // window. A recorder found now makes anything built without it stale.
    if (!recorder_)
        if (AppServices* services = AppScope::of(this)) {
            attach(qobject_cast<FlightRecorder*>(services->flightRecorder()));
            if (recorder_) stale_ = true;
        }
    if (stale_) {
        // Building at once gives the page its content before it is painted; stopping the timer
        // first keeps a pending request from building it a second time.
        rebuildSoon_.stop();
        rebuild();
    }
}

void FlightScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Counts the width limits passed, from 0 to 3. Going from 700 to 1000 stays in class 2 and
    // rebuilds nothing; going from 590 to 610 moves from 1 to 2 and does. The limits must match
    // those in rebuild, which stores builtWidthClass_, or resizing would rebuild too often or too
    // late.
    const int widthClass = (width() >= 420 ? 1 : 0) + (width() >= 600 ? 1 : 0) + (width() >= 1100 ? 1 : 0);
    if (widthClass != builtWidthClass_) scheduleRebuild();
}

void FlightScreen::scheduleRebuild()
{
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // Starting with 0 also cuts short a longer wait set by followRecording or by a pressed tile in
    // rebuild.
    rebuildSoon_.start(0);
}

// The timers may fire after the page was hidden, so visibility is checked again here and the work
// is left to showEvent.
void FlightScreen::rebuildIfShown()
{
    if (isVisible()) rebuild();
    else stale_ = true;
}

// Separates track growth from real changes. The wait applies when a recording runs, the signal
// came from the recorder or the store changed nothing but flight logs, and the key is the same as
// at the last build. Anything else, such as a new event time, is scheduled at once.
void FlightScreen::followRecording(bool recorderOnly)
{
    const RecordChanges& changes = repo_.changes();
    const bool trackOnly = recorder_ && recorder_->recording() &&
                           (recorderOnly || (!changes.beside && changes.types.size() == 1 && changes.touches(FlightLog::recordType))) &&
                           recordingKey() == builtKey_;
    // Before the first build the elapsed timer is not valid; taking liveMillis as the age then
    // means no wait.
    const qint64 since = built_.isValid() ? built_.elapsed() : liveMillis;
    if (!trackOnly || since >= liveMillis) {
        scheduleRebuild();
        return;
    }
    // With the last build 300 ms ago the wait is liveMillis minus 300. A wait already running is
    // left alone, since restarting it for each new track point could put the rebuild off again and
    // again.
    if (!isVisible()) stale_ = true;
    else if (!rebuildSoon_.isActive()) rebuildSoon_.start(int(liveMillis - since));
}

// A fingerprint of what the page shows of a recording. It joins the recorder's states, the log id
// and the log's fields, but leaves out those starting with "trk.", so a new track point keeps the
// key while a changed time, site or fuel value alters it. Without a recorder it is empty.
QString FlightScreen::recordingKey() const
{
    if (!recorder_) return {};
    // These states can change without any field of the log changing, so they are part of the key
    // even when no log is active.
    QString key = QStringLiteral("%1 %2 %3 %4").arg(recorder_->recording()).arg(recorder_->autoMode).arg(recorder_->autoShowFlight)
                      .arg(recorder_->apuLogId.value_or(QString()));
    const std::optional<FlightLog> log = recorder_->active();
    if (!log) return key;
    key += QLatin1Char(' ') + log->id();
    for (const auto& field : log->record().fields())
        if (!field.key.text().startsWith(QLatin1String("trk."))) key += QLatin1Char(' ') + field.key.text() + QLatin1Char('=') + field.value.t.text();
    return key;
}

// The choice to start a new flight with, worked out from the duty helicopter and the last pick. It
// ignores the active recording, unlike shownHelicopter.
std::optional<QString> FlightScreen::currentHelicopter()
{
    return follow_.resolve(DutyHeliLookup::dutyHelicopterId(repo_), picked_);
}

std::optional<QString> FlightScreen::shownHelicopter()
{
    // An active recording names its own helicopter, even when it names none.
    if (recorder_)
        if (const auto active = recorder_->active()) return active->helicopterId();
    return currentHelicopter();
}

// Takes over a choice made on another screen. An empty selection or one equal to the current
// helicopter ends here, which also stops the echo of this screen's own choice. The recorder is not
// told, so a running recording keeps its helicopter.
void FlightScreen::heliSynced()
{
    const std::optional<QString>& value = FlightHelicopterSelection::of(repo_).value();
    if (!value || value == currentHelicopter()) return;
    picked_ = *value;
    follow_.pick(*value, DutyHeliLookup::dutyHelicopterId(repo_));
    repo_.setMeta(lastHeliKey, *value);
    scheduleRebuild();
}

// The optional continuation runs last, after the pick is stored, because press relies on
// currentHelicopter finding it.
void FlightScreen::chooseHeli(std::function<void()> then)
{
    QPointer<FlightScreen> self(this);
    pickFlightHelicopter(this, repo_, shownHelicopter().value_or(QString()), [self, then](std::optional<QString> id) {
        // A cancelled choice, or one that comes after the tab went away, changes nothing.
        if (!self || !id) return;
        // picked_ and follow_ are set before the shared selection, so that heliSynced, run by that
        // selection's signal, compares against the new pick and not the old one.
        self->picked_ = *id;
        self->follow_.pick(*id, DutyHeliLookup::dutyHelicopterId(self->repo_));
        self->repo_.setMeta(lastHeliKey, *id);
        FlightHelicopterSelection::of(self->repo_).set(*id);
        // Unlike a synced selection, a choice made here is also handed to the recorder.
        if (self->recorder_) self->recorder_->setHelicopter(*id);
        self->scheduleRebuild();
        if (then) then();
    });
}

// The first press starts the recording and then records the event. QCoro tasks begin running when
// called, so callers may drop the returned task.
QCoro::Task<> FlightScreen::press(FlightEvent event)
{
    QPointer<FlightScreen> self(this);
    // The recorder is held in a local guarded pointer because the screen may be destroyed during a
    // co_await; past the first one no member is touched.
    QPointer<FlightRecorder> recorder = recorder_;
    if (!recorder) co_return;
    if (!recorder->active()) {
        const auto heli = currentHelicopter();
        if (!heli) {
            // Without a helicopter the press waits for the choice and then goes on.
            chooseHeli([self, event] {
                // The press is repeated only if the choice really gave a helicopter; otherwise it
                // would open the sheet again straight away.
                if (self && self->currentHelicopter()) self->press(event);
            });
            co_return;
        }
        co_await recorder->start(heli);
        // The recorder may have gone away while start was awaited.
        if (!recorder) co_return;
    }
    co_await recorder->press(event);
}

QWidget* FlightScreen::heliBar(const std::optional<QString>& heliId)
{
    const DisplayTheme& theme = displayThemeOf(this);
    // An id the store cannot resolve gives the same "Choose the helicopter" bar as no id at all.
    const auto heli = Lookups::helicopter(repo_, heliId);
    auto* bar = new QPushButton(body_);
    bar->setObjectName(QStringLiteral("flight-heli"));
    // Height counts only from 600 wide on. A page of 800 by 700 gets the 56 px bar with an 84 by
    // 56 picture, one of 800 by 900 the 76 px bar; below 600 the bar is 44 px.
    const bool narrow = width() < 600, isShort = !narrow && height() < 760;
    bar->setFixedHeight(narrow ? 44 : isShort ? 56 : 76);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(narrow ? 6 : 10, 0, 10, 0);
    row->setSpacing(10);
    const auto label = [&](const QString& key, const QString& text, int points, int weight, const QColor& colour) {
        auto* l = new QLabel(text, bar);
        l->setObjectName(key);
        QFont f = l->font();
        f.setPointSize(points);
        f.setWeight(static_cast<QFont::Weight>(weight));
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
        return l;
    };
    if (!heli) {
        row->addWidget(new IconLabel(QStringLiteral("touch_app"), 24, theme.look.warn, bar));
        row->addWidget(label(QStringLiteral("flight-heli-choose"), QStringLiteral("Choose the helicopter"), 16, 700, theme.look.warn));
        bar->setAccessibleName(QStringLiteral("Choose the helicopter"));
        bar->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; }").arg(theme.look.warn.name()));
    } else {
        const QSize picture = narrow ? QSize(60, 44) : isShort ? QSize(84, 56) : QSize(110, 76);
        auto* look = new HelicopterPicture(repo_, *heli, {.width = picture.width(), .height = picture.height()}, bar);
        look->setFixedSize(picture);
        row->addWidget(look);
        auto* registration = label(QStringLiteral("flight-heli-registration"), heli->registration(), narrow ? 18 : 22, 900, theme.scheme.onSurface);
        auto* model = label(QStringLiteral("flight-heli-model"), heli->model(), narrow ? 14 : 15, 600, theme.scheme.onSurfaceVariant);
        if (narrow) {
            // One line: the model takes what the registration leaves and is cut.
            model->setMinimumWidth(0);
            // With the Ignored policy the label's text width no longer counts, so a long model
            // name cannot push the page wider.
            model->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // About 260 px are set aside for the other parts of the row: a 380 px page leaves 120
            // for the model, a 280 px page would leave 20 and gets the floor of 40.
            model->setText(model->fontMetrics().elidedText(heli->model(), Qt::ElideRight, std::max(40, width() - 260)));
            row->addWidget(registration);
            row->addWidget(model, 1);
        } else {
            auto* lines = new QVBoxLayout;
            lines->setSpacing(0);
            lines->addStretch(1);
            lines->addWidget(registration);
            lines->addWidget(model);
            lines->addStretch(1);
            row->addLayout(lines);
        }
        if (heli->id() == DutyHeliLookup::dutyHelicopterId(repo_)) row->addWidget(new DutyHeliMark(narrow ? 18 : 22, false, bar));
        bar->setAccessibleName(heli->registration() + QStringLiteral("  ") + heli->model());
        bar->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; }").arg(theme.scheme.outlineVariant.name()));
    }
    row->addStretch(1);
    row->addWidget(new IconLabel(QStringLiteral("swap_horiz"), 24, theme.scheme.onSurfaceVariant, bar));
    // Lets clicks on the picture, labels and icons fall through to the button. It must come after
    // the last child is created, since it covers those that exist at this point.
    for (QWidget* child : bar->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(bar, &QPushButton::clicked, this, [this] { chooseHeli(); });
    return bar;
}

QWidget* FlightScreen::finishedBar(const FlightLog& log)
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* bar = new QWidget(body_);
    bar->setObjectName(QStringLiteral("flight-finished"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const QString from = FlightLogLeg::placeName(repo_, log, FlightEvent::takeoff);
    const QString to = FlightLogLeg::placeName(repo_, log, FlightEvent::landing);
    // One known place is enough for the route, with "?" for the other: without a take-off name and
    // with landing place Base the text ends in "? to Base". With neither, the route is left out.
    QString text = QStringLiteral("Flight recorded");
    if (!from.isEmpty() || !to.isEmpty())
        text += QStringLiteral("  ·  ") + (from.isEmpty() ? QStringLiteral("?") : from) + QStringLiteral(" to ") +
                (to.isEmpty() ? QStringLiteral("?") : to);
    auto* check = new QLabel(bar);
    check->setPixmap(materialIconPixmap(QStringLiteral("check_circle"), 22, theme.look.ok, devicePixelRatioF()));
    row->addWidget(check);
    auto* done = new QLabel(text, bar);
    done->setObjectName(QStringLiteral("flight-recorded"));
    done->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme.look.ok.name()));
    row->addWidget(done, 1);

    // The buttons capture the id because the log is a reference that need not outlive this build.
    const QString id = log.id();
    // Three cases follow: linked to an existing leg and not excluded offers removal, excluded
    // offers adding, and a flight with neither a leg nor the mark gets no OFP button.
    const bool inOfp = Lookups::leg(repo_, log.legId()).has_value() && !log.noOfp();
    if (inOfp || log.noOfp()) {
        auto* ofp = new QPushButton(inOfp ? materialIcon(QStringLiteral("description"), theme.scheme.primary)
                                          : materialIcon(QStringLiteral("block"), theme.look.warn),
                                    QString(), bar);
        ofp->setIconSize(QSize(24, 24));
        // The object name follows the action of a click, while the icon shows the present state.
        ofp->setObjectName(inOfp ? QStringLiteral("flight-no-ofp") : QStringLiteral("flight-add-ofp"));
        ofp->setToolTip(inOfp ? QStringLiteral("In the OFP · Don't add to OFP") : QStringLiteral("Not in the OFP · Add to OFP"));
        connect(ofp, &QPushButton::clicked, this, [this, id, inOfp] {
            if (!recorder_) return;
            if (inOfp) recorder_->unregisterFromOfp(id);
            else recorder_->addToOfpAgain(id);
        });
        row->addWidget(ofp);
    }
    auto* open = new QPushButton(materialIcon(QStringLiteral("open_in_new")), QString(), bar);
    open->setObjectName(QStringLiteral("flight-open"));
    open->setIconSize(QSize(24, 24));
    open->setToolTip(QStringLiteral("Open flight"));
    connect(open, &QPushButton::clicked, this, [this, id] { openFlight(this, repo_, recorder_, id); });
    row->addWidget(open);
    auto* next = new QPushButton(QStringLiteral("New"), bar);
    next->setObjectName(QStringLiteral("flight-new"));
    next->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; padding: 6px 18px;")
                            .arg(cssColour(ScreenColours::now().green), cssColour(ScreenColours::now().ink)));
    // A finished flight stays the active one, and this bar stays with it, until the recorder
    // closes it.
    connect(next, &QPushButton::clicked, this, [this] {
        if (recorder_) recorder_->close();
    });
    row->addWidget(new NextFlightGlow(next, bar));
    return bar;
}

// Gives the planned place names for the take-off and landing tiles. The map stays empty when the
// user is not signed in or not a known person, or when no flight is expected; a place without a
// name gets no entry.
QMap<FlightEvent, QString> FlightScreen::expectedPlaces()
{
    QMap<FlightEvent, QString> planned;
    const std::optional<QString> userId = repo_.userId();
    if (!userId || userId->isEmpty() || !Lookups::person(repo_, *userId)) return planned;
    const QDateTime now = recorder_ ? recorder_->now() : QDateTime::currentDateTimeUtc();
    const QString dutyDay = currentDutyDate({.now = now});
    const std::optional<QString> activeId = recorder_ ? recorder_->activeId : std::nullopt;
    // Counts the user's flights of this duty day that have an engine-off time, apart from the
    // active one. With three such logs, one of them still active, the count is 2, so a finished
    // flight still on the page does not move the plan on to the next one.
    int finished = 0;
    for (const FlightLog& log : LandingSiteLookups::flightLogs(repo_, {.recordedBy = userId}))
        if (log.time(FlightEvent::engineOff) && log.date() == dutyDay && log.id() != activeId) ++finished;
    const std::optional<ExpectedFlight> expected = ExpectedFlight::of(repo_, *userId, finished, now);
    if (!expected) return planned;
    if (!expected->from.name.isEmpty()) planned.insert(FlightEvent::takeoff, expected->from.name);
    if (expected->to && !expected->to->name.isEmpty()) planned.insert(FlightEvent::landing, expected->to->name);
    return planned;
}

void FlightScreen::rebuild()
{
    // Rebuilding would delete the tile under the finger and lose the press, so it is tried again
    // every 100 ms until no tile is held.
    if (EventTile::anyPressed()) {
        rebuildSoon_.start(100);
        return;
    }
    stale_ = false;
    ++builds_;
    built_.start();
    // Key, time and width class describe the state being drawn; followRecording and resizeEvent
    // compare against them to decide on the next rebuild.
    builtKey_ = recordingKey();
    builtWidthClass_ = (width() >= 420 ? 1 : 0) + (width() >= 600 ? 1 : 0) + (width() >= 1100 ? 1 : 0);
    clearColumn();
    // Between 760 and 1099 px the body stays at 760 and is centred; from 1100 on it may grow to
    // 1100.
    body_->setMaximumWidth(width() >= 1100 ? 1100 : 760);

    const std::optional<FlightLog> active = recorder_ ? recorder_->active() : std::nullopt;
    const bool finished = active && active->finished();

    AppServices* services = AppScope::of(this);
    addTitleRow(services);
    addControls(services);

    const std::optional<QString> shown = shownHelicopter();
    column_->addWidget(heliBar(shown));
    addSensors();
    if (shown)
        if (QWidget* planned = plannedFlightsBar(body_, repo_, *shown)) column_->addWidget(planned);
    addRecorderNotice();

    if (finished) column_->addWidget(finishedBar(*active));
    else if (active) column_->addWidget(new FlightTimes(*active, recorder_->now(), body_));

    // With no active log the flight begins with engine on, so that tile is marked as the next one.
    const std::optional<FlightEvent> next = active ? active->next() : std::optional<FlightEvent>(FlightEvent::engineOn);
    auto* grid = new EventGrid(repo_, active, next, eventActions(active, finished), expectedPlaces(), body_);
    // The previous grid still exists here because clearColumn uses deleteLater; deleting it
    // directly would leave nothing to animate from.
    grid->animateFrom(grid_);
    grid_ = grid;
    column_->addWidget(grid, 1);

    auto* fms = new QPushButton(QStringLiteral("FMS SETUP"), body_);
    fms->setObjectName(QStringLiteral("fms-setup"));
    fms->setMinimumHeight(width() < 600 ? 44 : 52);
    connect(fms, &QPushButton::clicked, this, [this] { FmsSetupScreen::open(this, repo_, recorder_); });
    column_->addWidget(fms);

    // Sample data is offered before a flight and after it has finished, not while one is running.
    if (recorder_ && (!active || finished)) addSampleButton(shown);
}

void FlightScreen::clearColumn()
{
    // Deleting a layout item does not delete its widget, so widgets and items are released
    // separately. deleteLater also matters because a rebuild may be started from a signal of one
    // of these widgets.
    while (QLayoutItem* item = column_->takeAt(0)) {
        // The sensor strip outlives the rebuilds: folding and the position row are its own.
        if (QWidget* w = item->widget(); w && w != sensors_) w->deleteLater();
        // Goes one layout deep, which is enough for the title row and the controls. A row with
        // another layout inside it would leave that layout's widgets behind on the body.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        // For a nested row the item is the layout itself, so this frees the layout too, after it
        // has been emptied.
        delete item;
    }
}

// The take-off mark, "FLIGHT" where it fits, the recording and APU marks and the sync state.
void FlightScreen::addTitleRow(AppServices* services)
{
    auto* title = new QHBoxLayout;
    auto* takeoffIcon = new QLabel(body_);
    takeoffIcon->setPixmap(materialIconPixmap(QStringLiteral("flight_takeoff"), 22, displayThemeOf(this).scheme.primary, devicePixelRatioF()));
    title->addWidget(takeoffIcon);
    if (width() >= 420) {
        auto* t = new QLabel(QStringLiteral("FLIGHT"), body_);
        t->setObjectName(QStringLiteral("flight-title"));
        t->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 16pt;"));
        title->addWidget(t);
    }
    if (recorder_ && recorder_->recording()) title->addWidget(new RecordingDot(body_));
    if (recorder_ && recorder_->apuLogId) title->addWidget(new ApuBadge(recorder_->apuSince(), body_));
    title->addStretch();
    // Outside an application scope there are no services, so the sync badge here and the
    // display-mode menu in addControls are left out.
    if (services) title->addWidget(new SyncBadge(services->sync(), body_));
    column_->addLayout(title);
}

// The automatic-mode chip, the list button and the display-mode menu share one row 1:2:1.
void FlightScreen::addControls(AppServices* services)
{
    QString listText = width() >= 420 ? QStringLiteral("My flights") : QStringLiteral("Flights");
    // Planned taskings extend the label: two of them on a narrow page give "Flights · 2 planned",
    // none leaves the plain word.
    const qsizetype planned = TaskingLookups::plannedTaskings(repo_, recorder_ ? std::optional<QDateTime>(recorder_->now()) : std::nullopt).size();
    if (planned > 0) listText += QStringLiteral(" \u00B7 ") + QString::number(planned) + QStringLiteral(" planned");
    auto* list = new QPushButton(listText, body_);
    list->setObjectName(QStringLiteral("my-flights"));
    list->setMinimumHeight(40);
    connect(list, &QPushButton::clicked, this, [this] {
        // The list opens with the helicopter shown here. If a recording names another one than the
        // current pick, this also reaches heliSynced and makes it the pick; an empty value is
        // ignored there.
        FlightHelicopterSelection::of(repo_).set(shownHelicopter());
        pushPage(this, new MyFlightsScreen(repo_, recorder_));
    });
    auto* controls = new QHBoxLayout;
    controls->addWidget(new AutoSwitch(recorder_, body_), 1);
    controls->addWidget(list, 2);
    if (services) {
        auto* mode = new DisplayModeMenu(services->uiPrefs(), body_);
        mode->setFixedHeight(40);
        controls->addWidget(mode, 1);
    }
    column_->addLayout(controls);
}

// The sensor strip, kept across rebuilds while the recorder stays the same.
void FlightScreen::addSensors()
{
    if (recorder_) {
        if (!sensors_ || sensors_->recorder() != recorder_) {
            // clearColumn has already taken the strip out of the layout, so it can be deleted at
            // once.
            delete sensors_;
            // The position source looks up the services at each call, so it follows the window's
            // scope and returns nothing when there is no scope or no recorder service.
            sensors_ = new SensorStrip(recorder_, width() < 600, [this]() -> std::optional<TrackPoint> {
                AppServices* services = AppScope::of(this);
                if (!services || !services->flightRecorder()) return std::nullopt;
                return MyLocation::of(*services).phoneFix();
            }, body_);
        }
        // The strip survives width changes, so whether it can fold is set at each rebuild and not
        // just from the width at its creation.
        sensors_->setCollapsible(width() < 600);
        sensors_->rebuild();
        column_->addWidget(sensors_);
    } else if (sensors_) {
        // clearColumn spares the strip, so without a recorder it has to be released here.
        sensors_->deleteLater();
    }
}

void FlightScreen::addRecorderNotice()
{
    if (!recorder_) {
        auto* none = new QLabel(QStringLiteral("The flight recorder is not running."), body_);
        none->setObjectName(QStringLiteral("flight-no-recorder"));
        column_->addWidget(none);
    } else if (recorder_->locationError) {
        auto* notice = new HudNotice(QStringLiteral("location_off"), *recorder_->locationError, body_);
        notice->setObjectName(QStringLiteral("flight-location-error"));
        column_->addWidget(notice);
    }
}

// What the event tiles do: pressed while the flight runs, corrected, sites and fuel set.
EventActions FlightScreen::eventActions(const std::optional<FlightLog>& active, bool finished)
{
    // Without a recorder the actions stay empty and the tiles get nothing to call.
    EventActions actions;
    if (!recorder_) return actions;
    // The callbacks hold a guarded pointer and check it when they run, since they may outlast the
    // recorder.
    QPointer<FlightRecorder> r = recorder_;
    // Also set when no flight is active, because press then starts one. After the finish it is
    // missing, while correcting times and fuel stays possible.
    if (!finished) actions.onPress = [this](FlightEvent e) { press(e); };
    actions.onAdjust = [r](FlightEvent e, int minutes) {
        if (r) r->adjust(e, minutes);
    };
    actions.onClear = [r](FlightEvent e) {
        if (r) r->clear(e);
    };
    if (active && !finished) actions.onApuMode = [r] {
        if (r) r->pressApu();
    };
    if (active)
        actions.onSite = [this, r, logId = active->id()](FlightEvent e) {
            // The log id is fixed when the tiles are built and comes back with the choice, so a
            // site chosen late still goes to the flight the sheet was opened for, even if another
            // has become active.
            chooseLandingSite(this, repo_, logId, e, [r](FlightEvent event, std::optional<QString> site, const QString& log) {
                if (r) r->chooseSite(event, site, log);
            });
        };
    actions.onFuelStep = [r](FlightEvent e, int step) {
        if (r) r->adjustFuel(e, step);
    };
    actions.onFuelSet = [r](FlightEvent e, std::optional<double> kg) {
        if (r) r->setFuel(e, kg);
    };
    return actions;
}

// Sample flight data for the shown helicopter, or the first of the fleet.
void FlightScreen::addSampleButton(const std::optional<QString>& shown)
{
    auto* sample = new SampleDataButton(repo_, [this, shown] {
        std::optional<QString> heli = shown;
        // The shown helicopter is the one captured at build time. With none shown the first of the
        // fleet is used, and with an empty fleet the recorder is called without a helicopter.
        if (!heli) {
            const QList<Helicopter> all = Lookups::helicopters(repo_);
            if (!all.isEmpty()) heli = all.front().id();
        }
        if (recorder_) recorder_->generateSampleFlight(heli);
    }, SampleDataButtonOptions{.label = QStringLiteral("Generate flight data")}, body_);
    // The widget may come without a button, so the name is set only when there is one.
    if (sample->button()) sample->button()->setObjectName(QStringLiteral("generate-test-data"));
    column_->addWidget(sample);
}
