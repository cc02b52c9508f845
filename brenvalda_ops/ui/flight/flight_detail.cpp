/*
 * Shows one recorded flight and lets those who may edit it correct, resume or delete it. The
 * constructor builds the outer frame and the note once; rebuild() then empties the column above
 * the note, reads the flight afresh from the repo and lets the builder methods fill the column
 * from top to bottom, sharing the facts gathered in DetailFacts. Corrections go to the repo
 * directly or through the recorder, and their change signals lead back to rebuild(), so the click
 * handlers do not touch the labels themselves. A build made before the server client could be
 * found is repeated in showEvent().
 */
#include "ui/flight/flight_detail.h"

#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "flight/flight_source.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "operations/duty_actions.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/flight_folder_links.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/flight/flight_detail_sections.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/flight_track_map.h"
#include "ui/flight/event_grid.h"
#include "ui/flight/flight_times.h"
#include "ui/flight/hud_section_title.h"
#include "ui/flight/recording_dot.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_back_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/rebuild_gate.h"
#include "util/dates.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

// Waits for the answer and then, if need be, for the recorder to close. The screen may be gone
// after either wait, hence the guarded pointers and the id held by value. Once confirmed, the
// deletion goes through even when the screen closes in the meantime.
QCoro::Task<> detailDeleteFlow(QPointer<FlightDetailScreen> screen, Repo& repo, QPointer<FlightRecorder> recorder, QString id)
{
    const bool yes = co_await confirm(screen, QStringLiteral("Delete this flight?"),
                                      QStringLiteral("Its times, places and track are removed everywhere."),
                                      QStringLiteral("Delete"));
    // A screen that went away while the question was open counts as a no.
    if (!yes || !screen) co_return;
    // The recording is closed first, so that the recorder is not still working on the flight when
    // its record is deleted. A recorder busy with another flight is left alone.
    if (recorder && recorder->activeId == id) co_await recorder->close();
    DutyActions(repo).deleteRecordedFlight(id);
    // In a page stack the screen is popped; when nothing was popped and the screen is a window of
    // its own, it closes itself.
    if (screen && !popPage(screen) && screen->isWindow()) screen->close();
}

// The folder, the file and the client are held by value because the call can outlast the click and
// the button, which a rebuild deletes. The shared pointer keeps the client alive until the answer
// is in.
QCoro::Task<> detailOpenFolder(const Repo& store, std::shared_ptr<ApiClient> client, QString folder, QString file)
{
    // A refused or unreachable folder opens nothing; the path stays on the screen.
    const CallResult<QUrl> url = co_await tryCall(FlightFolderLinks::open(*client, folder, file));
    if (url) LinkOpener::open(store, *url);
}

// Null both when no app services are found for the widget and when the session has no client, so
// callers need one test for "no server".
std::shared_ptr<ApiClient> detailClientOf(QWidget* widget)
{
    AppServices* services = AppScope::of(widget);
    return services ? services->session().client() : nullptr;
}

// Empties a layout and the layouts nested in it. Widgets go through deleteLater() because one of
// them may have set off the rebuild, and because addEventGrid() still needs the old grid after
// this has run.
void detailClearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        // A nested layout is its own item, so it has to be emptied before the delete below frees
        // it. A widget's item, by contrast, is freed without its widget.
        if (QLayout* l = item->layout()) detailClearLayout(l);
        delete item;
    }
}

} // namespace

FlightDetailScreen::FlightDetailScreen(Repo& repo, FlightRecorder* recorder, QString flightLogId, QWidget* parent)
    : QWidget(parent), repo_(repo), recorder_(recorder), id_(std::move(flightLogId))
{
    setObjectName(QStringLiteral("flight-detail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* sides = new QHBoxLayout(holder);
    sides->setContentsMargins(12, 12, 12, 12);
    // At most 1100 wide, centred in a wider window.
    auto* page = new QWidget(holder);
    page->setMaximumWidth(1100);
    // The page has the only stretch factor and takes the width first; what is left beyond its
    // maximum goes to the two sides. A holder 1400 wide leaves 1376 inside the margins: 1100 for
    // the page and 138 on each side.
    sides->addStretch(0);
    sides->addWidget(page, 1);
    sides->addStretch(0);
    auto* centre = new QVBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    // Whatever rebuild() replaces lives in body_. The note is added beside it in the page's
    // layout, out of reach of detailClearLayout().
    body_ = new QWidget(page);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(body_);
    const QString noteId = id_;
    Repo* store = &repo_;
    // The callback captures the store and the id rather than the screen, so saving a text does not
    // depend on the screen's members.
    note_ = new AutoField(QString(), [store, noteId](const QString& text) {
        const QString trimmed = text.trimmed();
        // A note of nothing but spaces is stored as null, which rebuild() reads back as an empty
        // text.
        store->patch(FlightLog::recordType, noteId, {{"note", trimmed.isEmpty() ? Json() : toJson(trimmed)}});
    }, AutoFieldOptions{.label = QStringLiteral("Note"), .lines = 3, .inputAt = storeInputAt(repo_)}, page);
    note_->setObjectName(id_ + QStringLiteral("/note"));
    centre->addWidget(note_);
    centre->addStretch();
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    // With an interval of zero the rebuild runs once control is back in the event loop. Several
    // starts before that still give a single rebuild, and the handler that caused it has returned
    // by then.
    rebuildSoon_.setSingleShot(true);
    rebuildSoon_.setInterval(0);
    connect(&rebuildSoon_, &QTimer::timeout, this, &FlightDetailScreen::rebuild);
    // A store change rebuilds once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    onLookChange(this, [this] { rebuildSoon_.start(); });
    // The recorder may be null, and then the screen lives on store changes alone. The overload
    // without arguments keeps the zero interval set above.
    if (recorder_) connect(recorder_, &FlightRecorder::changed, &rebuildSoon_, qOverload<>(&QTimer::start));
    rebuild();
}

void FlightDetailScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built before it had a window, the screen did not know the server: the tiles and the
    // folder's buttons come now.
    if (!builtWithClient_ && detailClientOf(this)) rebuild();
}

bool FlightDetailScreen::mayEdit(const Repo& repo, const FlightLog& log)
{
    // The rule itself sits in FlightLogRules. Being static, this check also serves for the other
    // recordings of a merged group, not just for the flight on the screen.
    return FlightLogRules::canChange(repo.signedInPerson(), log);
}

// The coroutine starts at once and goes on by itself after the first wait; nobody waits for the
// returned task.
void FlightDetailScreen::deleteFlight() { detailDeleteFlow(this, repo_, recorder_, id_); }

QDateTime FlightDetailScreen::setTimeBase(const FlightLog& log, FlightEvent event, const QDateTime& now)
{
    // The result is in local time because setTime() takes both its date and its time zone. A
    // flight flown yesterday and corrected today therefore keeps yesterday's date: a missing
    // landing falls back to the flight's first time before it falls back to now.
    return toLocal(log.time(event).value_or(log.firstTime().value_or(now)));
}

void FlightDetailScreen::setTime(FlightEvent event, const QTime& picked)
{
    // Read again here, since the flight may have been deleted while the dialog stood open.
    const std::optional<FlightLog> log = LandingSiteLookups::flightLog(repo_, id_);
    if (!log) return;
    const QDateTime now = recorder_ ? recorder_->now() : QDateTime::currentDateTimeUtc();
    const QDateTime base = setTimeBase(*log, event, now);
    // Seconds are dropped. With a base of 14:32:40 and 14:35 picked, the result is 14:35:00 on the
    // base's day, which is then stored in UTC.
    const QDateTime local(base.date(), QTime(picked.hour(), picked.minute()), base.timeZone());
    // Time, automatic mark and source change in one patch, so the store does not hold a hand-set
    // time that still passes for an automatic one. The null clears the mark, and the source names
    // the signed-in user.
    repo_.patch(FlightLog::recordType, id_,
                {{FlightLog::timeKey(event), FlightTime::isoUtcJson(local.toUTC())},
                 {FlightLog::autoKey(event), Json()},
                 {FlightLog::sourceKey(event), Json(FlightSource::manual(QStringLiteral("edit"), repo_.userId()))}});
    // Comes after the patch, so that the recorder finds the new time in the store.
    if (recorder_) recorder_->syncLeg(id_);
}

void FlightDetailScreen::typeTime(FlightEvent event)
{
    const std::optional<FlightLog> log = LandingSiteLookups::flightLog(repo_, id_);
    if (!log) return;
    const QDateTime now = recorder_ ? recorder_->now() : QDateTime::currentDateTimeUtc();
    const QTime start = setTimeBase(*log, event, now).time();
    // The dialog belongs to the screen and not to body_, so a rebuild behind it does not take it
    // away. It deletes itself when closed.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("flight-set-time"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label(event).toUpper());
    auto* column = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(QTime(start.hour(), start.minute()), dialog);
    edit->setObjectName(QStringLiteral("flight-set-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<FlightDetailScreen> self = this;
    // The dialog is the connection's context and also the owner of the edit field, so the plain
    // pointer to the field is valid whenever this runs.
    connect(dialog, &QDialog::accepted, dialog, [self, edit, event] {
        if (self) self->setTime(event, edit->time());
    });
    // Returns at once without a nested event loop; the picked time arrives through the accepted
    // signal above.
    dialog->open();
}

// Who looks at the flight and where its recording stands, read once before building.
struct FlightDetailScreen::DetailFacts {
    // A reference to the local variable in rebuild(), valid only while that call runs. Click
    // handlers outlive it and must copy what they need, as they do with the id.
    const std::optional<FlightLog>& log;
    bool editable = false;
    std::optional<Helicopter> heli;
    bool isActive = false;
    bool live = false;
    QString id;
};

void FlightDetailScreen::rebuild()
{
    // Cleared before the flight is looked up, because both outcomes below fill the column anew.
    detailClearLayout(column_);
    const std::optional<FlightLog> log = LandingSiteLookups::flightLog(repo_, id_);
    if (!log) {
        showDeleted();
        return;
    }
    const bool editable = mayEdit(repo_, *log);
    const auto heli = Lookups::helicopter(repo_, log->helicopterId().value_or(QString()));
    const bool isActive = recorder_ && recorder_->activeId == id_;
    // Being the recorder's active flight is not enough: once engine off has a time, the flight is
    // no longer live and its tiles switch from pressing to typing.
    const bool live = isActive && !log->time(FlightEvent::engineOff);
    const DetailFacts f{.log = log, .editable = editable, .heli = heli, .isActive = isActive, .live = live, .id = id_};

    addTitleRow(f);
    addChips(f);

    const QDateTime now = recorder_ ? recorder_->now() : QDateTime::currentDateTimeUtc();
    column_->addWidget(new FlightTimes(*log, now, body_));

    addEventGrid(f);
    addSourcesAndMerged(*log);
    addTrack(f);

    column_->addWidget(flightSensorSummary(repo_, *log, body_));

    addFlightPlan(*log);
    addFolder(*log);

    // Undoes the hide in showDeleted(), should the flight be found again. For those who may not
    // edit, the note stays readable but disabled.
    note_->show();
    note_->setEnabled(editable);
    note_->setValue(log->record().str("note").value_or(QString()));
}

// What stays of a flight deleted while it is open.
void FlightDetailScreen::showDeleted()
{
    auto* bar = new QLabel(QStringLiteral("Flight"), body_);
    bar->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 16pt;"));
    column_->addWidget(bar);
    auto* gone = new QLabel(QStringLiteral("This flight was deleted."), body_);
    gone->setObjectName(QStringLiteral("flight-deleted"));
    column_->addWidget(new EmptyHint(QStringLiteral("folder_off"), QString(), nullptr, body_));
    column_->addWidget(gone, 0, Qt::AlignCenter);
    // Hidden and not deleted, because note_ is created once and a later rebuild() uses it again.
    note_->hide();
}

// Back, the day and helicopter, and "Delete" for who may edit.
void FlightDetailScreen::addTitleRow(const DetailFacts& f)
{
    const std::optional<FlightLog>& log = f.log;
    const std::optional<Helicopter>& heli = f.heli;
    const bool editable = f.editable;
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new PageBackButton(body_));
    auto* title = new QLabel(formDate(log->date()) + QStringLiteral("  ") + (heli ? heli->registration() : QString()), body_);
    title->setObjectName(QStringLiteral("flight-detail-title"));
    title->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 16pt;"));
    titleRow->addWidget(title, 1);
    // Those who may not edit get no button at all, unlike the helicopter chip, which has something
    // to show them and is merely disabled.
    if (editable) {
        auto* remove = new QPushButton(QStringLiteral("Delete"), body_);
        remove->setObjectName(QStringLiteral("flight-delete"));
        remove->setToolTip(QStringLiteral("Delete flight"));
        connect(remove, &QPushButton::clicked, this, &FlightDetailScreen::deleteFlight);
        titleRow->addWidget(remove);
    }
    column_->addLayout(titleRow);
}

// The helicopter to change, who recorded it, and the recording's state.
void FlightDetailScreen::addChips(const DetailFacts& f)
{
    const std::optional<FlightLog>& log = f.log;
    const std::optional<Helicopter>& heli = f.heli;
    const bool editable = f.editable;
    const bool isActive = f.isActive;
    const bool live = f.live;
    const QString& id = f.id;
    auto* chips = new QHBoxLayout;
    auto* chip = new QPushButton(heli ? heli->registration() + QStringLiteral("  ") + heli->model()
                                      : QStringLiteral("Choose the helicopter"), body_);
    chip->setObjectName(QStringLiteral("flight-detail-heli"));
    chip->setEnabled(editable);
    // The current choice is copied, since the log it comes from is gone by the time of the click.
    // An unknown helicopter is passed on as an empty id.
    connect(chip, &QPushButton::clicked, this, [this, id, current = log->helicopterId().value_or(QString())] {
        pickFlightHelicopter(this, repo_, current, [&repo = repo_, id](std::optional<QString> chosen) {
            // No choice leaves the record untouched.
            if (chosen) repo.patch(FlightLog::recordType, id, FieldChanges{}.set(QStringLiteral("helicopterId"), *chosen));
        });
    });
    chips->addWidget(chip);
    if (const auto recorder = Lookups::person(repo_, log->recordedBy())) {
        auto* by = new QLabel(recorder->fullName(), body_);
        by->setObjectName(QStringLiteral("flight-detail-recorded-by"));
        chips->addWidget(by);
    }
    // A live flight shows the dot. Otherwise an editor may go on with a flight that has no
    // engine-off time: with engine on and takeoff recorded and the recorder idle or on another
    // flight, the button appears; with engine off recorded it does not.
    if (live) {
        chips->addWidget(new RecordingDot(body_));
    } else if (editable && !log->time(FlightEvent::engineOff) && !isActive && recorder_) {
        auto* resume = new QPushButton(QStringLiteral("Go on recording"), body_);
        resume->setObjectName(QStringLiteral("flight-go-on"));
        QPointer<FlightRecorder> r = recorder_;
        connect(resume, &QPushButton::clicked, this, [r, id] {
            if (r) r->resume(id);
        });
        chips->addWidget(resume);
    }
    chips->addStretch();
    column_->addLayout(chips);
}

// The event tiles: pressed while live, typed and corrected afterwards.
void FlightDetailScreen::addEventGrid(const DetailFacts& f)
{
    const std::optional<FlightLog>& log = f.log;
    const bool editable = f.editable;
    const bool live = f.live;
    const QString& id = f.id;
    EventActions actions;
    // For a reader, or without a recorder, none of the handlers are set and the grid just shows
    // the flight.
    if (editable && recorder_) {
        QPointer<FlightRecorder> r = recorder_;
        // Exactly one of onPress and onType is set. A press carries no flight id because live
        // already means that the recorder's active flight is this one.
        if (live)
            actions.onPress = [r](FlightEvent e) {
                if (r) r->press(e);
            };
        else
            actions.onType = [this](FlightEvent e) { typeTime(e); };
        // This and the handlers below pass the id, so a correction reaches this flight even while
        // the recorder is active on another one.
        actions.onAdjust = [r, id](FlightEvent e, int minutes) {
            if (r) r->adjust(e, minutes, id);
        };
        actions.onClear = [r, id](FlightEvent e) {
            if (r) r->clear(e, id);
        };
        actions.onSite = [this, r, id](FlightEvent e) {
            chooseLandingSite(this, repo_, id, e, [r](FlightEvent event, std::optional<QString> site, const QString& log) {
                if (r) r->chooseSite(event, site, log);
            });
        };
        actions.onFuelStep = [r, id](FlightEvent e, int step) {
            if (r) r->adjustFuel(e, step, id);
        };
        actions.onFuelSet = [r, id](FlightEvent e, std::optional<double> kg) {
            if (r) r->setFuel(e, kg, id);
        };
    }
    // The next event is handed over only while live; a finished or resumable flight has no tile
    // waiting to be pressed.
    auto* grid = new EventGrid(repo_, log, live ? log->next() : std::nullopt, actions, {}, body_);
    // The old grid is still there, as detailClearLayout() only scheduled its deletion, so this has
    // to come before grid_ is replaced. On the first build the pointer is null.
    grid->animateFrom(grid_);
    grid_ = grid;
    column_->addWidget(grid);
}

// Where the times came from, and the recordings merged into this flight.
void FlightDetailScreen::addSourcesAndMerged(const FlightLog& log)
{
    if (QWidget* sources = flightSourcesSection(repo_, log, body_)) column_->addWidget(sources);
    const auto person = repo_.signedInPerson();
    bool mayUse = person.has_value();
    const FlightMerge group = FlightMerge::of(repo_, log);
    // Choosing the recording that counts writes to every recording of the group, so one the person
    // may not edit blocks the choice for the whole group.
    for (const FlightLog& member : group.recordings()) mayUse = mayUse && mayEdit(repo_, member);
    QPointer<FlightRecorder> rec = recorder_;
    if (QWidget* merged = flightMergedSection(repo_, log, mayUse, [this, rec](const QString& other) {
            openFlight(this, repo_, rec, other);
        }, body_))
        column_->addWidget(merged);
}

void FlightDetailScreen::addTrack(const DetailFacts& f)
{
    const std::optional<FlightLog>& log = f.log;
    const std::optional<Helicopter>& heli = f.heli;
    const QString& id = f.id;
    auto* trackRow = new QHBoxLayout;
    trackRow->addWidget(new HudSectionTitle(QStringLiteral("route"), QStringLiteral("TRACK"), body_), 1);
    auto* onMap = new QPushButton(QStringLiteral("View on map"), body_);
    onMap->setObjectName(QStringLiteral("flight-view-on-map"));
    onMap->setFlat(true);
    const QString mapTitle = (heli ? heli->registration() : QStringLiteral("Flight")) + QStringLiteral("  ") + formDate(log->date());
    connect(onMap, &QPushButton::clicked, this, [this, id, mapTitle] {
        // The opener is looked up again at the click instead of being kept from the build.
        if (const auto& show = pageOpeners().flightOnMap) show(this, id, mapTitle);
    });
    // Offered only where the map can show a recorded flight.
    onMap->setVisible(bool(pageOpeners().flightOnMap));
    trackRow->addWidget(onMap);
    column_->addLayout(trackRow);
    MapTileLayer* tiles = nullptr;
    // Set on each build and read by showEvent(). It also speaks for addFolder(), which looks up
    // the same client later in the same rebuild.
    builtWithClient_ = detailClientOf(this) != nullptr;
    // Without services or a client, tiles stays null and the map is built without a tile layer.
    if (AppServices* services = AppScope::of(this))
        if (std::shared_ptr<ApiClient> client = services->session().client())
            tiles = new MapTileLayer(ServerTiles::fetch(client, services->offlineCache()));
    column_->addWidget(new FlightTrackMap(repo_, *log, tiles, body_));
    column_->addWidget(flightTrackLegend(repo_, *log, body_));
}

void FlightDetailScreen::addFlightPlan(const FlightLog& log)
{
    column_->addWidget(new HudSectionTitle(QStringLiteral("description"), QStringLiteral("OPERATIONAL FLIGHT PLAN"), body_));
    auto* ofp = new QLabel(FlightDetailTexts::ofpLine(repo_, log), body_);
    ofp->setObjectName(QStringLiteral("flight-ofp-line"));
    ofp->setWordWrap(true);
    column_->addWidget(ofp);
}

// The flight's folder on the server, or why it is not there yet.
void FlightDetailScreen::addFolder(const FlightLog& log)
{
    column_->addWidget(new HudSectionTitle(QStringLiteral("folder"), QStringLiteral("FOLDER ON THE SERVER"), body_));
    const std::optional<QString> folder = log.folder();
    // An empty path is treated like a missing one. The repo then tells the two waiting texts
    // apart: with changes of this flight still pending the device has to send first, otherwise the
    // server's turn has come.
    if (!folder || folder->isEmpty()) {
        auto* waiting = new QLabel(repo_.hasPending(id_)
                                       ? QStringLiteral("Saved on this device. The folder is made when the device reaches the server.")
                                       : QStringLiteral("The server is making the folder."),
                                   body_);
        waiting->setObjectName(QStringLiteral("flight-folder"));
        waiting->setWordWrap(true);
        column_->addWidget(waiting);
    } else {
        auto* path = new QLabel(*folder, body_);
        path->setObjectName(QStringLiteral("flight-folder"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column_->addWidget(path);
        // The path is worth showing without a server, but the buttons need a client to ask. Each
        // click handler holds its own share of that client.
        if (const std::shared_ptr<ApiClient> client = detailClientOf(this)) {
            auto* links = new QHBoxLayout;
            auto* openFolder = new QPushButton(QStringLiteral("Open folder"), body_);
            openFolder->setObjectName(QStringLiteral("flight-open-folder"));
            connect(openFolder, &QPushButton::clicked, this, [this, client, f = *folder] { detailOpenFolder(repo_, client, f, {}); });
            links->addWidget(openFolder);
            // Each name serves as the button's text, as part of its object name and as the file
            // asked for, so changing one here changes all three.
            for (const QString& file : {QStringLiteral("track.gpx"), QStringLiteral("track.csv"), QStringLiteral("flight.json")}) {
                auto* link = new QPushButton(file, body_);
                link->setObjectName(QStringLiteral("flight-file-") + file);
                link->setFlat(true);
                connect(link, &QPushButton::clicked, this, [this, client, f = *folder, file] { detailOpenFolder(repo_, client, f, file); });
                links->addWidget(link);
            }
            links->addStretch();
            column_->addLayout(links);
        }
    }
}
