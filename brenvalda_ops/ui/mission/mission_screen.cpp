/*
 * Builds the mission page of the current duty: objective, passengers, patients, cargo, hoist
 * cycles, the alpine report, the items still to fill in and the linked records. Changes of the
 * repo, the preferences, the recorder or the look ask a gate for a rebuild, which reads the state
 * again and replaces the cards. Clicks patch records in the repo, whose changed signal closes the
 * circle, so the cards need no updating by hand. Patients are filed under a scope, the active
 * mission's id or else the duty's. Handlers that wait for a dialog keep copies of their data and
 * check that the screen still exists.
 */
#include "ui/mission/mission_screen.h"

#include "comms/coc_mission.h"
#include "comms/mission_of_duty.h"
#include "duty/duty_helicopter.h"
#include "flight/flight_log.h"
#include "flight/hoist.h"
#include "forms/duty_lists.h"
#include "forms/duty_testing.h"
#include "medical/med_sheet_fields.h"
#include "medical/medical_rules.h"
#include "flight/medical_sheet.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/mission/cargo_card.h"
#include "forms/form_catalog.h"
#include "forms/form_type.h"
#include "model/roles.h"
#include "ui/widgets/page_openers.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/todo_badge.h"
#include "model/person.h"
#include "ui/mission/medical_sheet_screen.h"
#include "forms/defs/alpine_report_form.h"
#include "line/line_swap.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/ui_prefs.h"
#include "ui/mission/mission_linked.h"
#include "ui/mission/mission_links.h"
#include "ui/mission/mission_objective.h"
#include "ui/mission/passengers_section.h"
#include "ui/mission/pax_names.h"
#include "services/session.h"
#include "ui/shared/duty/pre_missions_card.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/weight_wheel.h"
#include "util/counted.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QScopeGuard>
#include <QColor>
#include <QHBoxLayout>
#include <QTimeZone>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Drops everything up to the first ": ", so "Crew: signature" becomes "signature". A rest of 38
// characters stays whole; one of 39 becomes its first 36 and an ellipsis.
QString MissionStill::shortItem(const QString& item)
{
    const qsizetype at = item.indexOf(QStringLiteral(": "));
    const QString rest = at < 0 ? item : item.mid(at + 2);
    return rest.size() > 38 ? rest.left(36) + QStringLiteral("…") : rest;
}

namespace {

// Whole weights lose the decimals, 70.0 giving "70", and others get one, 70.5 giving "70.5".
QString missionKg(double v) { return v == std::trunc(v) ? QString::number(static_cast<qint64>(v)) : QString::number(v, 'f', 1); }

// An empty result means the number is unknown: there is no mission (the scope is the duty itself),
// its record is missing, or it names no number. An announced 0 is a real answer and is treated
// differently by noPatientLine.
std::optional<int> announcedOf(const Repo& repo, const QString& scope, const QString& dutyId)
{
    if (scope == dutyId) return std::nullopt;
    const SyncRecord* msg = repo.get(scope);
    if (!msg) return std::nullopt;
    const auto mission = CocMission::fromJson((*msg)["mission"]);
    return mission ? mission->patients : std::nullopt;
}

// Drags a hoist row by its handle: released over another row's place, the row moves there
// (the place counted after the row is taken out).
class MissionHoistDrag : public QObject {
public:
    // One filter serves one handle. `index` is the row's place when it was drawn, which holds
    // because a rebuild makes new rows with new filters.
    MissionHoistDrag(QObject* parent, QWidget* list, int index, std::function<void(int, int)> onDrop)
        : QObject(parent), list_(list), index_(index), onDrop_(std::move(onDrop))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt keeps sending the mouse to the widget that was pressed, so the release arrives here
        // even when it happens over another row.
        if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = true;
            return true;
        }
        if (event->type() != QEvent::MouseButtonRelease || !pressed_) return QObject::eventFilter(watched, event);
        pressed_ = false;
        // Converted to the list's coordinates, in which the rows' geometries are given.
        const QPoint at = list_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        QList<QWidget*> rows;
        for (int k = 0; k < list_->layout()->count(); ++k)
            if (QWidget* w = list_->layout()->itemAt(k)->widget()) rows.append(w);
        // Below all rows means the last place. With row bottoms at 29, 59 and 89, a release at y
        // 40 gives place 1, at 200 place 2, and above the list place 0.
        int to = static_cast<int>(rows.size()) - 1;
        for (int k = 0; k < rows.size(); ++k)
            if (at.y() < rows[k]->geometry().bottom()) {
                to = k;
                break;
            }
        // Dropping a row on its own place writes nothing. The drop function and the index are
        // copied, as this filter may be gone when the timer fires.
        if (to >= 0 && to != index_) {
            const auto drop = onDrop_;
            const int from = index_;
            // The rows are rebuilt by the write; finish this event first.
            QTimer::singleShot(0, list_, [drop, from, to] { drop(from, to); });
        }
        return true;
    }

private:
    QWidget* list_;
    int index_;
    std::function<void(int, int)> onDrop_;
    bool pressed_ = false;
};

// A missing or deleted sheet counts as not signed.
bool missionSheetDone(const Repo& repo, const QString& id)
{
    const SyncRecord* rec = repo.get(id);
    return rec && !rec->isDeleted() && MedicalSheet(*rec).isSigned();
}

} // namespace

// `prefs` and `recorder` may be null; they are then taken from the window's services, here if the
// parent is already in a window, otherwise when the page is first shown. The repo is kept as a
// reference and must outlive the screen.
MissionScreen::MissionScreen(Repo& repo, Clock clock, QWidget* parent, UiPrefs* prefs, FlightRecorder* recorder)
    : PageScaffold(QStringLiteral("Mission"), new QWidget, parent), repo_(repo), clock_(std::move(clock)), prefs_(prefs),
      recorder_(recorder)
{
    setObjectName(QStringLiteral("mission-screen"));
    hostLayout_ = new QVBoxLayout(body());
    hostLayout_->setContentsMargins(0, 0, 0, 0);
    // A rebuild waits while a card is pressed, a menu is open or a dialog of the page shows.
    gate_ = new RebuildGate(this, [this] { rebuild(); });
    addAction(new NarrowSyncBadge(this));
    // The client is looked up when the cache asks for it, so a session set later by useSession is
    // picked up. That session goes before the one of the window.
    paxNames_ = new PaxNames::Cache(
        [this]() -> std::shared_ptr<ApiClient> {
            if (session_) return session_->client();
            if (AppServices* services = AppScope::of(this)) return services->session().client();
            return nullptr;
        },
        this);
    connect(paxNames_, &PaxNames::Cache::updated, this, &MissionScreen::scheduleRebuild);
    connect(&repo_, &Repo::changed, this, &MissionScreen::scheduleRebuild);
    onLookChange(this, [this] { scheduleRebuild(); });
    if (recorder_) connect(recorder_, &FlightRecorder::changed, this, &MissionScreen::scheduleRebuild);
    // Made inside the window, the page finds its services now and builds once, not again when shown.
    takeWindowServices();
    rebuild();
}

MissionScreen::~MissionScreen() = default;

void MissionScreen::useSession(Session* session)
{
    session_ = session;
    scheduleRebuild();
}

// The change signals come through here instead of calling rebuild(), so that the gate can hold the
// work back while cards are in use.
void MissionScreen::scheduleRebuild() { gate_->request(); }

// Tells whether something new was found, so that showEvent asks for a rebuild just then. Once both
// services are set, showing the page again costs no rebuild.
bool MissionScreen::takeWindowServices()
{
    AppServices* services = AppScope::of(this);
    if (!services) return false;
    bool found = false;
    if (!recorder_)
        if (auto* r = qobject_cast<FlightRecorder*>(services->flightRecorder())) {
            recorder_ = r;
            connect(recorder_, &FlightRecorder::changed, this, &MissionScreen::scheduleRebuild);
            found = true;
        }
    if (!prefs_) {
        // Called for its effect: it stores the window's preferences in prefs_ and connects to
        // their changes.
        prefs();
        found = true;
    }
    return found;
}

void MissionScreen::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    // The window's services are known once the page lives in it.
    if (takeWindowServices()) scheduleRebuild();
}

// Outside a window a private UiPrefs over the same repo stands in. It is not stored in prefs_, so
// the window's preferences take over as soon as they can be found.
UiPrefs& MissionScreen::prefs() const
{
    if (!prefs_) {
        if (AppServices* services = AppScope::of(this)) {
            prefs_ = &services->uiPrefs();
        } else {
            if (!ownPrefs_) ownPrefs_ = std::make_unique<UiPrefs>(repo_);
            return *ownPrefs_;
        }
    }
    // prefs() runs on each call of links(); the flag keeps the change signal connected once.
    if (!prefsWatched_) {
        prefsWatched_ = true;
        connect(prefs_, &UiPrefs::changed, this, &MissionScreen::scheduleRebuild);
    }
    return *prefs_;
}

FlightRecorder* MissionScreen::recorder() const { return recorder_; }

// The fallback is the repo's clock in UTC. An injected clock may give another time zone, which is
// why callers convert with toUTC() or toLocal().
QDateTime MissionScreen::now() const
{
    return clock_ ? clock_() : QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
}

// Computed anew on each call, so handlers that run long after the card was drawn see the duty and
// flight of that moment.
MissionLinks MissionScreen::links() const { return MissionLinks::of(repo_, recorder(), &prefs(), now()); }

std::optional<QString> MissionScreen::dutyId() const
{
    const MissionLinks l = links();
    return l.duty ? std::optional(l.duty->id()) : std::nullopt;
}

// The key under which patients and their sheets are filed: the active mission's id, or the duty's
// id without one. Missions the user set aside do not count. Empty without a duty.
QString MissionScreen::scope() const
{
    const MissionLinks l = links();
    if (!l.duty) return {};
    const std::optional<ChatMessage> mission =
        ActiveMission::activeMissionFor(repo_, l.duty, prefs().setAsideMissions().values(), now().toUTC());
    return mission ? mission->id() : l.duty->id();
}

void MissionScreen::openSheet(const QString& scope, const QString& dutyId, int patientNo)
{
    pushPage(this, new MedicalSheetScreen(repo_, scope, dutyId, patientNo));
}

// The fields every write of a patient's summary carries.
struct MissionScreen::PatientFixed {
    QString scope;
    QString dutyId;
    // Carrying the links in each write means that a patch for an id without a record still
    // produces a complete summary.
    FieldChanges operator()(int n) const
    {
        return FieldChanges{{"missionId", toJson(scope)}, {"dutyId", toJson(dutyId)}, {"patientNo", Json(n)}};
    }
};

// The patients of the mission and what the card may offer, read once before building.
struct MissionScreen::PatientFacts {
    QString scope;
    QString dutyId;
    bool canOpen = false;
    QList<MedicalSummary> listed;
    std::optional<int> announced;
    int next = 1;
    bool noPatient = false;
};

MissionScreen::PatientFacts MissionScreen::patientFacts(const QString& dutyId) const
{
    PatientFacts f;
    f.scope = scope();
    f.dutyId = dutyId;
    // Decides just whether the "Medical sheet" button appears; the patients themselves are listed
    // either way.
    f.canOpen = MedicalRules::canAccess(repo_.signedInPerson(), dutyId, repo_, std::nullopt, now().toUTC());
    for (const MedicalSummary& s : MedicalSummaries::medicalSummaries(repo_, dutyId))
        if (s.missionId() == f.scope) f.listed.append(s);
    f.announced = announcedOf(repo_, f.scope, dutyId);
    // One above the highest listed number, then past any id that still has a record. Removed
    // patients are flagged rather than erased, so with 1 and 2 listed and 3 removed, the next is 4
    // and the removed record is not revived.
    for (const MedicalSummary& s : f.listed) f.next = std::max(f.next, s.patientNo() + 1);
    while (repo_.get(MedicalSummary::idFor(f.scope, f.next))) ++f.next;
    const SyncRecord* dutyRec = repo_.get(dutyId);
    // Undo stores null in this field, so the type is tested before the value is read.
    f.noPatient = dutyRec && (*dutyRec)[MedicalNeeds::noPatientKey(f.scope)].is_bool() &&
                  (*dutyRec)[MedicalNeeds::noPatientKey(f.scope)].as_bool();
    return f;
}

QWidget* MissionScreen::patientsCard(const QString& dutyId)
{
    const PatientFacts f = patientFacts(dutyId);
    const QString& sc = f.scope;
    // Only a mission of the centre can announce patients. Their records are written on the next
    // pass of the event loop, because a patch here would change the repo in the middle of building
    // this card.
    if (sc != dutyId)
        if (const std::optional<ChatMessage> mission = CommsLookups::chatMessage(repo_, sc);
            mission && !MedicalNeeds::announcedToCreate(repo_, *mission, dutyId).isEmpty())
            QTimer::singleShot(0, this, [this, sc, dutyId] { createAnnouncedPatients(sc, dutyId); });

    QString subtitle = f.listed.isEmpty() ? QStringLiteral("None yet") : counted(f.listed.size(), QStringLiteral("patient"));
    // The announced number is mentioned just while fewer patients are listed; with equal or more
    // it would add nothing.
    if (f.announced && f.listed.size() < *f.announced) subtitle += QStringLiteral(" · the centre announced ") + QString::number(*f.announced);
    auto* card = new SectionCard(QStringLiteral("Patient"), {.subtitle = subtitle, .icon = QStringLiteral("medical_services_outlined")});
    card->setObjectName(QStringLiteral("mission-patients"));

    const PatientFixed fixed{sc, dutyId};
    // The boarding panel's "Add patient": the first listed patient not yet recovered, else a
    // new one, recovered now.
    auto addPatient = [this, sc, next = f.next, fixed, listed = f.listed]() -> QString {
        // The time is read at the click, while the list of patients and the next number are those
        // of the moment the card was built.
        const QString at = FlightTime::isoUtc(now());
        for (const MedicalSummary& s : listed)
            if (!s.record().has("recoveredAt")) {
                repo_.patch(MedicalSummary::recordType, s.id(), {{"recoveredAt", toJson(at)}});
                return Boarding::patientKey(s.id());
            }
        FieldChanges c = fixed(next);
        c.set("recoveredAt", at);
        repo_.patch(MedicalSummary::recordType, MedicalSummary::idFor(sc, next), c);
        // The same id as in the patch above, so the boarding panel gets the key of the patient
        // just written.
        return Boarding::patientKey(MedicalSummary::idFor(sc, next));
    };
    card->addWidget(Passengers::boardingPanel(repo_, dutyId, addPatient, [this] { return now(); }));

    if (f.listed.isEmpty()) card->addWidget(noPatientLine(f));
    for (const MedicalSummary& s : f.listed) card->addWidget(patientBox(f, s));
    card->addWidget(new SampleDataButton(repo_, [this, sc, dutyId] { addDemoPatient(sc, dutyId); }));
    return card;
}

// Without patients: "No patient", or the mark that none was carried with its undo.
QWidget* MissionScreen::noPatientLine(const PatientFacts& f)
{
    const QString sc = f.scope;
    const QString dutyId = f.dutyId;
    // Three cases: not marked gives the button, marked gives the line with Undo, and an announced
    // 0 gives the line without Undo, as there is no mark of the crew to take back. An unknown
    // number compares unequal to 0 and so still offers the button.
    if (!f.noPatient && f.announced != 0) {
        auto* none = new QPushButton(materialIcon(QStringLiteral("block")), QStringLiteral("No patient"));
        none->setObjectName(QStringLiteral("no-patient"));
        connect(none, &QPushButton::clicked, this, [this, dutyId, sc] {
            repo_.patch(QStringLiteral("duty"), dutyId, {{MedicalNeeds::noPatientKey(sc), Json(true)}});
        });
        return none;
    }
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("no-patient-set"));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(QStringLiteral("check_circle"), 20, ScreenColours::now().green));
    h->addWidget(new QLabel(QStringLiteral("No patient: the medical sheet is not required")), 1);
    if (f.announced != 0) {
        auto* undo = new QPushButton(QStringLiteral("Undo"));
        undo->setObjectName(QStringLiteral("no-patient-undo"));
        connect(undo, &QPushButton::clicked, this, [this, dutyId, sc] {
            // An empty Json is null, which patientFacts and stillSheets both read as not marked.
            repo_.patch(QStringLiteral("duty"), dutyId, {{MedicalNeeds::noPatientKey(sc), Json()}});
        });
        h->addWidget(undo);
    }
    return line;
}

// One patient: the head row, the recovery, sex and weight chips, and the weight the medic wrote.
QFrame* MissionScreen::patientBox(const PatientFacts& f, const MedicalSummary& s)
{
    // The number goes into the names of all widgets of this box, so they stay the same across
    // rebuilds.
    const int n = s.patientNo();
    const QString p = QStringLiteral("patient-") + QString::number(n);
    auto* box = new QFrame;
    box->setObjectName(p);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 6, 0, 6);
    col->addLayout(patientHead(f, s));

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    const PatientFixed fixed{f.scope, f.dutyId};
    addRecoveryChips(flow, s, fixed);
    const QString sumId = s.id();
    for (auto [code, label] : {std::pair{"M", "Male"}, std::pair{"F", "Female"}}) {
        auto* chip = new QPushButton(QString::fromLatin1(label));
        chip->setCheckable(true);
        // Set before toggled is connected. The other way round, drawing a patient whose sex is
        // known would write to the repo and ask for another rebuild.
        chip->setChecked(s.sex() == QLatin1String(code));
        chip->setObjectName(p + QStringLiteral("-sex-") + QLatin1String(code));
        connect(chip, &QPushButton::toggled, this, [this, sumId, fixed, n, code = QString::fromLatin1(code)](bool on) {
            // The summary is read again at the click, so sexFields works from the stored state and
            // not from the one drawn. Switching the chip off passes an empty code.
            const SyncRecord* r = repo_.get(sumId);
            const std::optional<MedicalSummary> summary = r ? std::optional(MedicalSummary(*r)) : std::nullopt;
            FieldChanges c = fixed(n);
            for (const auto& [k, v] : MedicalSummaryFields::sexFields(summary, on ? code : QString())) c.set(k, v);
            repo_.patch(MedicalSummary::recordType, sumId, c);
        });
        flow->addWidget(chip);
    }
    addWeightChips(flow, s, fixed);
    col->addWidget(chips);
    // Needs both weights: without the medic's there is nothing to compare the typed one with.
    if (s.overrideKg() && s.weightKg()) {
        auto* typed = new QLabel(QStringLiteral("Weight typed by the crew (the medic wrote %1 kg)").arg(missionKg(*s.weightKg())));
        typed->setObjectName(p + QStringLiteral("-weight-typed"));
        col->addWidget(typed);
    }
    return box;
}

// The patient's number badge, name, medical sheet button and remove button.
QHBoxLayout* MissionScreen::patientHead(const PatientFacts& f, const MedicalSummary& s)
{
    const int n = s.patientNo();
    const QString sumId = s.id();
    const QString p = QStringLiteral("patient-") + QString::number(n);
    auto* head = new QHBoxLayout;
    auto* badge = new QLabel(QString::number(n));
    badge->setObjectName(p + QStringLiteral("-badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(26, 26);
    badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 13px; background: palette(highlight); color: palette(highlighted-text);"
                                        " font-weight: bold; }"));
    head->addWidget(badge);
    auto* name = new QLabel(QStringLiteral("<b>Patient ") + QString::number(n) + QStringLiteral("</b>"));
    head->addWidget(name, 1);
    if (f.canOpen) {
        auto* sheet = new QPushButton(QStringLiteral("Medical sheet"));
        sheet->setObjectName(p + QStringLiteral("-sheet"));
        connect(sheet, &QPushButton::clicked, this, [this, sc = f.scope, dutyId = f.dutyId, n] { openSheet(sc, dutyId, n); });
        head->addWidget(sheet);
    }
    auto* remove = new QToolButton;
    remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
    remove->setToolTip(QStringLiteral("Remove this patient"));
    remove->setObjectName(p + QStringLiteral("-remove"));
    // Built from the summary's own mission and number, the same way the lists look the sheet up.
    const QString sheetId = MedicalSheet::idFor(s.missionId(), n);
    connect(remove, &QToolButton::clicked, this, ownedSlot([this, sumId, sheetId, n]() -> QCoro::Task<> {
        // The button may go while the dialog is open: keep what is needed on the frame.
        QPointer<MissionScreen> self(this);
        Repo& repo = repo_;
        const QString summaryId = sumId;
        const QString sheetRecord = sheetId;
        // Read before the dialog just to word the question. What happens to the sheet is decided
        // again after the answer.
        const bool signedSheet = missionSheetDone(repo, sheetRecord);
        const QString detail = signedSheet
                                   ? QStringLiteral("The patient leaves the list and the weight. Their medical sheet is signed, so it stays.")
                                   : QStringLiteral("The patient leaves the list and the weight, and the unsigned medical sheet is dropped with them.");
        ConfirmDeleteOptions deleteOptions{.detail = detail};
        const bool ok = co_await confirmDelete(this, QStringLiteral("patient ") + QString::number(n), std::move(deleteOptions));
        // Both a refusal and a closed screen end here, before anything is written.
        if (!ok || !self) co_return;
        // Removal sets a flag and keeps the record, so its number stays in use and is not given to
        // a later patient.
        repo.patch(MedicalSummary::recordType, summaryId, {{"_deleted", Json(true)}});
        // The sheet is read again because it may have been signed while the dialog was open. A
        // signed one is kept, as the question said or not; a missing or already deleted one needs
        // no write.
        const SyncRecord* sheet = repo.get(sheetRecord);
        if (sheet && !sheet->isDeleted() && !missionSheetDone(repo, sheetRecord))
            repo.patch(MedicalRules::sheetRecordType, sheetRecord, {{"_deleted", Json(true)}});
    }));
    head->addWidget(remove);
    return head;
}

// The recovery time and its "now" button.
void MissionScreen::addRecoveryChips(FlowLayout* flow, const MedicalSummary& s, const PatientFixed& fixed)
{
    const int n = s.patientNo();
    const QString sumId = s.id();
    const QString p = QStringLiteral("patient-") + QString::number(n);
    const auto recovered = s.recoveredAt();
    // Stored in UTC and shown in local time; the same local value opens the picker.
    auto* rec = new QPushButton(materialIcon(QStringLiteral("schedule")),
                                recovered ? QStringLiteral("Recovered ") + toLocal(*recovered).toString(QStringLiteral("HH:mm"))
                                          : QStringLiteral("Set recovery time"));
    rec->setObjectName(p + QStringLiteral("-recovered"));
    const std::optional<QDateTime> recoveredLocal = recovered ? std::optional(toLocal(*recovered)) : std::nullopt;
    connect(rec, &QPushButton::clicked, this, ownedSlot([this, rec, sumId, fixed, n, recoveredLocal]() -> QCoro::Task<> {
        QPointer<MissionScreen> self(this);
        Repo& repo = repo_;
        const QString summaryId = sumId;
        // Built before the wait and kept on the coroutine's frame, so the write does not depend on
        // what the handler captured. The recovery time is added to it once picked.
        const FieldChanges base = fixed(n);
        const QDateTime at = now();
        const std::optional<QDateTime> picked = co_await MissionControls::pickEventTime(rec, recoveredLocal, at);
        if (!picked || !self) co_return;
        FieldChanges c = base;
        c.set("recoveredAt", FlightTime::isoUtc(*picked));
        repo.patch(MedicalSummary::recordType, summaryId, c);
    }));
    flow->addWidget(rec);
    QPushButton* nowButton = MissionControls::setToNowButton([this, sumId, fixed, n] {
        FieldChanges c = fixed(n);
        c.set("recoveredAt", FlightTime::isoUtc(now()));
        repo_.patch(MedicalSummary::recordType, sumId, c);
    });
    nowButton->setObjectName(p + QStringLiteral("-recovered-now"));
    flow->addWidget(nowButton);
}

// The weight, picked on the wheel, and the way back to the medic's.
void MissionScreen::addWeightChips(FlowLayout* flow, const MedicalSummary& s, const PatientFixed& fixed)
{
    const int n = s.patientNo();
    const QString sumId = s.id();
    const QString p = QStringLiteral("patient-") + QString::number(n);
    // The weight typed by the crew goes before the medic's, and the wheel starts from the one
    // shown.
    const auto kg = s.overrideKg() ? s.overrideKg() : s.weightKg();
    auto* weight = new QPushButton(materialIcon(QStringLiteral("scale")),
                                   !kg                    ? QStringLiteral("Set weight")
                                   : s.weightIsStandard() ? missionKg(*kg) + QStringLiteral(" kg · standard")
                                                          : missionKg(*kg) + QStringLiteral(" kg"));
    weight->setObjectName(p + QStringLiteral("-weight"));
    connect(weight, &QPushButton::clicked, this, ownedSlot([this, weight, sumId, fixed, n, kg]() -> QCoro::Task<> {
        QPointer<MissionScreen> self(this);
        Repo& repo = repo_;
        const QString summaryId = sumId;
        const FieldChanges base = fixed(n);
        const QString title = QStringLiteral("Weight of patient ") + QString::number(n);
        const std::optional<int> picked = co_await askWeightWheel(weight, kg, title);
        if (!picked || !self) co_return;
        FieldChanges c = base;
        // Goes into a field of its own and leaves the medic's weight untouched, which is what
        // makes the way back possible.
        c.set("overrideKg", Json(*picked));
        repo.patch(MedicalSummary::recordType, summaryId, c);
    }));
    flow->addWidget(weight);
    if (s.overrideKg()) {
        auto* reset = new QToolButton;
        reset->setIcon(materialIcon(QStringLiteral("restart_alt")));
        reset->setToolTip(QStringLiteral("Back to the medic's weight"));
        reset->setObjectName(p + QStringLiteral("-weight-reset"));
        // Null clears the typed weight, and the medic's shows again, or "Set weight" if there is
        // none.
        connect(reset, &QToolButton::clicked, this,
                [this, sumId] { repo_.patch(MedicalSummary::recordType, sumId, {{"overrideKg", Json()}}); });
        flow->addWidget(reset);
    }
}

// A recovered patient with a sex and a typed weight, alternating woman and man.
void MissionScreen::addDemoPatient(const QString& scope, const QString& dutyId)
{
    // Finds the next number as patientFacts does, skipping ids that already have a record, but
    // reads the repo at the click rather than when the card was drawn.
    int next = 1;
    for (const MedicalSummary& s : MedicalSummaries::medicalSummaries(repo_, dutyId))
        if (s.missionId() == scope) next = std::max(next, s.patientNo() + 1);
    while (repo_.get(MedicalSummary::idFor(scope, next))) ++next;
    // Patient 1 is a woman of 68 kg, patient 2 a man of 84 kg, and so on in turn. Each was
    // recovered 720 seconds, twelve minutes, ago.
    const bool odd = next % 2 == 1;
    FieldChanges c{{"missionId", toJson(scope)}, {"dutyId", toJson(dutyId)}, {"patientNo", Json(next)}};
    c.set("recoveredAt", FlightTime::isoUtc(now().addSecs(-720)));
    for (const auto& [k, v] : MedicalSummaryFields::sexFields(std::nullopt, odd ? QStringLiteral("F") : QStringLiteral("M"))) c.set(k, v);
    c.set("overrideKg", Json(odd ? 68 : 84));
    repo_.patch(MedicalSummary::recordType, MedicalSummary::idFor(scope, next), c);
}

// The patients the centre announced are there for the crew to take over. Written once the card
// is drawn, each checked again: one the crew removed meanwhile stays removed, and two devices of
// the crew write the same records.
void MissionScreen::createAnnouncedPatients(const QString& missionId, const QString& dutyId)
{
    // This runs from a timer after the card was built, so the mission is read again and may be
    // gone.
    const std::optional<ChatMessage> mission = CommsLookups::chatMessage(repo_, missionId);
    if (!mission) return;
    for (int n : MedicalNeeds::announcedToCreate(repo_, *mission, dutyId))
        repo_.patch(MedicalSummary::recordType, MedicalSummary::idFor(missionId, n),
                    {{"missionId", toJson(missionId)}, {"dutyId", toJson(dutyId)}, {"patientNo", Json(n)}});
}

// A form of the duty with the items it still misses.
struct MissionScreen::StillForm {
    QString id;
    QString title;
    QStringList items;
};

QWidget* MissionScreen::stillToFill(const QString& dutyId)
{
    const QList<std::pair<QString, int>> pending = stillSheets(dutyId);
    const QList<StillForm> forms = stillForms(dutyId);
    // A sheet counts as one item and a form as many as it misses. Two sheets and a form with three
    // items read "5 to fill in · 3 document(s)".
    qsizetype total = pending.size();
    for (const StillForm& form : forms) total += form.items.size();
    const qsizetype documents = pending.size() + forms.size();
    auto* section = new CollapsibleSection(
        QStringLiteral("mission.still"), QStringLiteral("Still to fill in"),
        {.icon = QStringLiteral("pending_actions_outlined"),
         .summary = total == 0 ? QStringLiteral("Everything is filled in")
                               : QStringLiteral("%1 to fill in · %2 document(s)").arg(total).arg(documents),
         .warning = total > 0 ? QStringLiteral("%1 item(s) still to fill in").arg(total) : QString()});
    section->setObjectName(QStringLiteral("mission-still"));
    if (pending.isEmpty() && forms.isEmpty()) {
        auto* nothing = new QWidget;
        auto* h = new QHBoxLayout(nothing);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(MissionControls::autoTick(16, QStringLiteral("Automatic")));
        h->addWidget(new QLabel(QStringLiteral("Nothing missing in the documents of this duty.")), 1);
        section->addWidget(nothing);
    }
    for (const auto& [missionId, n] : pending) section->addWidget(stillSheetLine(missionId, dutyId, n));
    for (const StillForm& form : forms) section->addWidget(stillFormBlock(form));
    return section;
}

// The medical sheets not signed yet, this mission's first (with the patients the centre
// announced), for a person who may open them.
QList<std::pair<QString, int>> MissionScreen::stillSheets(const QString& dutyId) const
{
    const QString sc = scope();
    QList<std::pair<QString, int>> pending;
    // Someone who may not open the sheets is not asked to sign them, so the list is empty for
    // them.
    if (!MedicalRules::canAccess(repo_.signedInPerson(), dutyId, repo_, std::nullopt, now().toUTC())) return pending;
    const QList<MedicalSummary> all = MedicalSummaries::medicalSummaries(repo_, dutyId);
    QList<int> numbers;
    for (const MedicalSummary& s : all)
        if (s.missionId() == sc) numbers.append(s.patientNo());
    // Only a mission can owe patients beyond those recorded. The "No patient" mark and the
    // announced number both go into what is due.
    if (sc != dutyId) {
        const SyncRecord* dutyRec = repo_.get(dutyId);
        const Json& mark = dutyRec ? (*dutyRec)[MedicalNeeds::noPatientKey(sc)] : Json();
        const int owed = MedicalNeeds::due(mark.is_bool() && mark.as_bool(), announcedOf(repo_, sc, dutyId),
                                           static_cast<int>(numbers.size()));
        // Fills the lowest free numbers until enough are named, without writing any record. With
        // patient 2 recorded and three owed, it adds 1 and 3, hence the sort that follows.
        for (int k = 1; numbers.size() < owed; ++k)
            if (!numbers.contains(k)) numbers.append(k);
    }
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers)
        if (!missionSheetDone(repo_, MedicalSheet::idFor(sc, n))) pending.append({sc, n});
    // Unsigned sheets of the duty's other missions follow, taken from recorded patients alone: no
    // announced numbers are filled in for them.
    for (const MedicalSummary& s : all)
        if (s.missionId() != sc && !missionSheetDone(repo_, MedicalSheet::idFor(s.missionId(), s.patientNo())))
            pending.append({s.missionId(), s.patientNo()});
    return pending;
}

// The duty's forms that still miss items, the alpine report only for its rescuer.
QList<MissionScreen::StillForm> MissionScreen::stillForms(const QString& dutyId) const
{
    QList<StillForm> forms;
    const std::optional<Person> me = repo_.signedInPerson();
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId);
    if (!duty) return forms;
    // Both flags are false when nobody is signed in, so the alpine report is then left out and no
    // signatures are filtered.
    const bool creator = me && DutyTesting::isTester(*me);
    const bool mayReport = me && AlpineReportRules::canFill(*me, duty);
    for (const QString& id : formIdsForDuty(repo_, *duty)) {
        if (id.startsWith(u"form:alpine_report:") && !mayReport) continue;
        const std::optional<FormContext> ctx = formContext(repo_, id);
        if (!ctx) continue;
        const FormStatus status = ctx->formType().status(*ctx);
        // Optional items are listed along with the required ones, so a form can appear here for an
        // optional item alone.
        QStringList items = status.missing + status.optionalMissing;
        // A creator testing a duty is not held up by signatures only others can give.
        if (creator) {
            const QSet<QString> others = DutyTesting::othersOpen(*ctx, *me);
            items.removeIf([&others](const QString& item) { return others.contains(item); });
        }
        // A form with nothing left does not appear, and that includes one whose last items were
        // signatures of others removed above.
        if (!items.isEmpty()) forms.append({id, docTitle(*ctx), items});
    }
    return forms;
}

// A medical sheet still to sign; a tap opens it.
QPushButton* MissionScreen::stillSheetLine(const QString& missionId, const QString& dutyId, int n)
{
    auto* line = new QPushButton;
    line->setObjectName(QStringLiteral("still-sheet-%1-%2").arg(missionId).arg(n));
    line->setFlat(true);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 4, 4, 4);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("<b>Medical sheet · Patient %1</b>").arg(n));
    title->setObjectName(QStringLiteral("still-sheet-title"));
    auto* subtitle = new QLabel(QStringLiteral("Not signed yet. Without a patient, press No patient."));
    subtitle->setEnabled(false);
    // The labels lie on top of the button and would otherwise take the press. Letting the mouse
    // through them makes the entire line clickable.
    for (QLabel* l : {title, subtitle}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    auto* chevron = new IconLabel(QStringLiteral("chevron_right"), 20, QColor());
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    // A push button takes its size from its own text and icon and ignores a layout placed inside
    // it, so without this the two labels would be squeezed.
    line->setMinimumHeight(row->sizeHint().height());
    connect(line, &QPushButton::clicked, this, [this, missionId, dutyId, n] { openSheet(missionId, dutyId, n); });
    return line;
}

// A form with its count and its first missing items as chips; a tap opens it.
TapArea* MissionScreen::stillFormBlock(const StillForm& form)
{
    auto* block = new TapArea;
    block->setObjectName(QStringLiteral("still-") + form.id);
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(4, 4, 4, 4);
    auto* head = new QHBoxLayout;
    // The title is shown as rich text; escaping keeps characters such as "<" or "&" in it from
    // being read as markup.
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(form.title.toHtmlEscaped()));
    title->setObjectName(QStringLiteral("still-%1-title").arg(form.id));
    head->addWidget(title, 1);
    auto* badge = new TodoBadge(QString::number(form.items.size()));
    badge->setObjectName(QStringLiteral("still-%1-count").arg(form.id));
    head->addWidget(badge);
    head->addWidget(new IconLabel(QStringLiteral("chevron_right"), 20, QColor()));
    col->addLayout(head);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    const auto chip = [flow](const QString& text, bool marked) {
        auto* l = new QLabel(text);
        l->setObjectName(QStringLiteral("still-chip"));
        QFont font = l->font();
        font.setPointSize(11);
        l->setFont(font);
        l->setStyleSheet(marked ? QStringLiteral("QLabel { border: 1px solid %1; background: %2;"
                                                 " border-radius: 8px; padding: 2px 6px; }")
                                      .arg(cssColour(withOpacity(ScreenColours::now().orange, 0.7)), cssColour(withOpacity(ScreenColours::now().orange, 0.1)))
                                : QStringLiteral("QLabel { padding: 2px 6px; }"));
        flow->addWidget(l);
    };
    // At most five items are shown. Seven items give five chips and "+2 more".
    for (qsizetype i = 0; i < std::min<qsizetype>(5, form.items.size()); ++i) chip(MissionStill::shortItem(form.items[i]), true);
    if (form.items.size() > 5) chip(QStringLiteral("+%1 more").arg(form.items.size() - 5), false);
    col->addWidget(chips);
    // The id is copied because `form` refers to a list that ends with stillToFill.
    connect(block, &TapArea::tapped, this, [this, block, id = form.id] { openForm(block, repo_, id); });
    return block;
}

QWidget* MissionScreen::hoistCard(const QString& dutyId)
{
    // A duty that is not found gives an empty card, without the sample button; the two add buttons
    // remain and look the duty up at the tap.
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId);
    const QList<HoistCycle> cycles = duty ? HoistCycles::of(*duty) : QList<HoistCycle>();
    const qsizetype n = cycles.size();
    auto* card = new SectionCard(QStringLiteral("Hoist"),
                                 {.subtitle = n == 0 ? QStringLiteral("No hoist cycle yet") : counted(n, QStringLiteral("cycle")),
                                  .icon = QStringLiteral("vertical_align_center")});
    card->setObjectName(QStringLiteral("mission-hoist"));
    card->addWidget(hoistButtons(dutyId));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("hoist-list"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    if (!cycles.isEmpty()) card->addWidget(list);
    // The duty is read again at the drop, which happens a while after the card was drawn. No patch
    // is made if the duty is gone or the reordering yields no change.
    const std::function<void(int, int)> dropped = [this, dutyId](int from, int to) {
        const std::optional<Duty> current = Lookups::duty(repo_, dutyId);
        if (!current || from == to) return;
        const FieldChanges c = HoistCycles::reorder(*current, from, to);
        if (!c.empty()) repo_.patch(QStringLiteral("duty"), dutyId, c);
    };
    for (qsizetype i = 0; i < cycles.size(); ++i) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("hoist-") + cycles[i].key);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        addHoistLine(h, duty, dutyId, list, static_cast<int>(i), cycles[i], dropped);
        listLayout->addWidget(line);
    }
    if (duty) card->addWidget(new SampleDataButton(repo_, [this, d = *duty] { addDemoHoistCycles(d); }));
    return card;
}

// "Descent" and "Ascent", each adding a cycle at the end.
QWidget* MissionScreen::hoistButtons(const QString& dutyId)
{
    auto* buttons = new QHBoxLayout;
    auto* row = new QWidget;
    row->setLayout(buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (auto [down, label, icon, key] : {std::tuple{true, "Descent", "south", "add-hoist-descent"},
                                          std::tuple{false, "Ascent", "north", "add-hoist-ascent"}}) {
        // The button's handler gets a guarded pointer instead of `this` and does nothing once the
        // screen is gone.
        QPointer<MissionScreen> self(this);
        auto* b = MissionControls::bigButton(QString::fromLatin1(icon), QString::fromLatin1(label), [self, dutyId, down = down] {
            if (!self) return;
            // The duty as stored now: a second tap before the card is drawn again comes after the first.
            const std::optional<Duty> current = Lookups::duty(self->repo_, dutyId);
            if (!current) return;
            // The cycle gets a new key, the time of the tap and the flight linked at that moment.
            // The patch below is made for that key alone.
            const HoistCycle c = HoistCycles::appended(*current, newId(), down, self->now(), self->links().ofpFlightId(self->repo_));
            self->repo_.patch(QStringLiteral("duty"), dutyId, HoistCycles::patch(c.key, c));
        }, false);
        b->setObjectName(QString::fromLatin1(key));
        buttons->addWidget(b, 1);
    }
    return row;
}

// One cycle: the drag handle, its number and direction, its time, who is hoisted and remove.
void MissionScreen::addHoistLine(QHBoxLayout* h, const std::optional<Duty>& duty, const QString& dutyId, QWidget* list, int i,
                                 const HoistCycle& c, const std::function<void(int, int)>& dropped)
{
    auto* handle = new IconLabel(QStringLiteral("drag_indicator"), 22);
    handle->setObjectName(QStringLiteral("hoist-%1-handle").arg(c.key));
    handle->setCursor(Qt::OpenHandCursor);
    // The filter is a child of the handle it watches, so both go together when the rows are
    // rebuilt.
    handle->installEventFilter(new MissionHoistDrag(handle, list, i, dropped));
    h->addWidget(handle);
    // The number is the row's place in the list, not something stored: after a reorder the same
    // cycle shows another one.
    auto* dir = new QLabel(QStringLiteral("<b>%1. %2</b>").arg(i + 1).arg(c.down ? QStringLiteral("Descent") : QStringLiteral("Ascent")));
    dir->setObjectName(QStringLiteral("hoist-%1-dir").arg(c.key));
    h->addWidget(dir);
    auto* time = new QPushButton(materialIcon(QStringLiteral("schedule")), toLocal(c.at).toString(QStringLiteral("HH:mm")));
    time->setObjectName(QStringLiteral("hoist-%1-time").arg(c.key));
    connect(time, &QPushButton::clicked, this, ownedSlot([this, time, dutyId, c]() -> QCoro::Task<> {
        QPointer<MissionScreen> self(this);
        Repo& repo = repo_;
        const QString dutyRecord = dutyId;
        // The handler changes a copy of the cycle and writes it back under its key, so the write
        // reaches the same cycle even if the rows were reordered meanwhile.
        HoistCycle next = c;
        const std::optional<QDateTime> initial = toLocal(c.at);
        const QDateTime at = now();
        const std::optional<QDateTime> picked = co_await MissionControls::pickEventTime(time, initial, at);
        if (!picked || !self) co_return;
        // The picker works in local time while the cycle keeps UTC.
        next.at = picked->toUTC();
        repo.patch(QStringLiteral("duty"), dutyRecord, HoistCycles::patch(next.key, next));
    }));
    h->addWidget(time);
    QPushButton* nowButton = MissionControls::setToNowButton([this, dutyId, c] {
        HoistCycle next = c;
        next.at = now().toUTC();
        repo_.patch(QStringLiteral("duty"), dutyId, HoistCycles::patch(c.key, next));
    });
    nowButton->setObjectName(QStringLiteral("hoist-%1-now").arg(c.key));
    h->addWidget(nowButton);
    h->addWidget(hoistWhoChip(duty, dutyId, c), 1);
    auto* remove = new QToolButton;
    remove->setIcon(materialIcon(QStringLiteral("close")));
    remove->setToolTip(QStringLiteral("Remove this cycle"));
    remove->setObjectName(QStringLiteral("hoist-%1-remove").arg(c.key));
    connect(remove, &QToolButton::clicked, this,
            [this, dutyId, key = c.key] { repo_.patch(QStringLiteral("duty"), dutyId, HoistCycles::remove(key)); });
    h->addWidget(remove);
}

// Who is hoisted, marked while nobody is picked.
QPushButton* MissionScreen::hoistWhoChip(const std::optional<Duty>& duty, const QString& dutyId, const HoistCycle& c)
{
    const QString who = duty ? HoistCycles::whoLabel(repo_, *duty, c.who) : QString();
    const QColor hoistOrange = ScreenColours::now().orange;
    auto* whoChip = new QPushButton(who.isEmpty() ? materialIcon(QStringLiteral("person_search"), hoistOrange)
                                                  : materialIcon(QStringLiteral("person")),
                                    who.isEmpty() ? QStringLiteral("Who is hoisted?") : who);
    whoChip->setObjectName(QStringLiteral("hoist-%1-who").arg(c.key));
    // The orange border goes with the orange icon and the question, and all three disappear once
    // somebody is chosen.
    if (who.isEmpty()) whoChip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; }").arg(cssColour(withOpacity(ScreenColours::now().orange, 0.8))));
    // The picker needs the duty, so without one the chip is drawn but has no handler.
    if (duty)
        connect(whoChip, &QPushButton::clicked, this, ownedSlot([this, whoChip, dutyId, c, d = *duty]() -> QCoro::Task<> {
            QPointer<MissionScreen> self(this);
            Repo& repo = repo_;
            const QString dutyRecord = dutyId;
            HoistCycle next = c;
            const std::optional<QString> picked = co_await HoistWho::pick(whoChip, repo, d);
            // An empty optional is a cancelled choice and leaves the person already stored in
            // place.
            if (!picked || !self) co_return;
            next.who = picked;
            repo.patch(QStringLiteral("duty"), dutyRecord, HoistCycles::patch(next.key, next));
        }));
    return whoChip;
}

void MissionScreen::addDemoHoistCycles(const Duty& duty)
{
    // Whether the duty has any patients is passed on, so that the sample person can depend on it.
    const QString who = HoistCycles::sampleWho(duty, !MedicalSummaries::medicalSummaries(repo_, duty.id()).isEmpty());
    const std::optional<QString> flight = links().ofpFlightId(repo_);
    const QDateTime at = now();
    std::optional<Duty> current = duty;
    // A descent six minutes ago followed by an ascent two minutes ago, in the order of time.
    for (auto [down, minutes] : {std::pair{true, 6}, std::pair{false, 2}}) {
        HoistCycle c = HoistCycles::appended(*current, newId(), down, at.addSecs(-60LL * minutes), flight);
        c.who = who;
        repo_.patch(QStringLiteral("duty"), duty.id(), HoistCycles::patch(c.key, c));
        // Read again after the write, so that the second cycle is appended after the first and not
        // computed from a duty that lacks it.
        current = Lookups::duty(repo_, duty.id());
        if (!current) return;
    }
}

void MissionScreen::rebuild()
{
    // One page body for the life of the screen: the scroll position stays, and so does the
    // report card (with its focus) while it is still offered.
    if (!page_) {
        page_ = new PageBody;
        hostLayout_->addWidget(page_);
    }
    QVBoxLayout* column = page_->columnLayout();
    // The open sections and the focus come back on the new cards.
    const LiveSwap::ViewState view = LiveSwap::capture(page_);
    // Runs when the function ends, by which time all new cards are in the column and can take the
    // saved state.
    const auto restoreView = qScopeGuard([&view, this] { LiveSwap::restore(page_, view); });
    // Taken out of the layout before the loop below, which deletes the widgets it finds there.
    if (alpine_) column->removeWidget(alpine_);
    // The column's last item is left in place, and the new cards are inserted ahead of it,
    // counting from index 0.
    while (column->count() > 1) {
        QLayoutItem* item = column->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            // Out of the page at once, so that the new cards take the old ones' places by name.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    int at = 0;
    const auto place = [&](QWidget* w) { column->insertWidget(at++, w); };
    const MissionLinks l = links();
    const QDateTime time = now();
    // The report card moves to a local pointer. It either returns to alpine_ further down or is
    // deleted near the end, so a card that is no longer offered does not linger.
    AlpineReportCard* kept = alpine_;
    alpine_ = nullptr;
    if (!l.duty) {
        // Without a duty there is nothing to attach a passenger to; the disabled button and the
        // subtitle say what has to come first.
        auto* addPax = new QPushButton(QStringLiteral("Add passenger"));
        addPax->setObjectName(QStringLiteral("pax-add"));
        addPax->setEnabled(false);
        auto* pax = new SectionCard(QStringLiteral("Passengers"), {.subtitle = QStringLiteral("Start a duty to add passengers."),
                                                                   .icon = QStringLiteral("airline_seat_recline_normal_outlined"),
                                                                   .trailing = addPax});
        pax->setObjectName(QStringLiteral("mission-passengers"));
        place(pax);
    } else {
        const Duty& d = *l.duty;
        const QList<ChatMessage> missions = ActiveMission::activeMissionsFor(repo_, d, prefs().setAsideMissions().values(), time.toUTC());
        // On a line duty the patients, the hoist and the alpine report are left out, while
        // passengers and cargo stay.
        const bool line = LineHelicopterLookups::isLineDuty(repo_, d);
        // Offered just while no mission is active, and build may return null when it has nothing
        // to show.
        if (missions.isEmpty())
            if (QWidget* pre = PreMissionsCard::build(repo_, d.baseId(), toLocal(time))) place(pre);
        place(MissionObjective::card(repo_, d, missions, time));
        // The names cache belongs to the screen and is passed to each new section, so the names it
        // holds outlast the rebuilds.
        place(Passengers::section(repo_, d.id(), [this] { return now(); }, paxNames_));
        if (!line) place(patientsCard(d.id()));
        place(new CargoCard(repo_, d.id()));
        if (!line) place(hoistCard(d.id()));
        const std::optional<Person> me = repo_.signedInPerson();
        if (!line && me && AlpineReportRules::canFill(*me, d)) {
            // The swap puts the old card back into alpine_ and leaves `kept` null, so the cleanup
            // below spares it. A card of another duty is not taken over: it stays in `kept` and a
            // new one is made.
            if (kept && kept->dutyId() == d.id()) std::swap(alpine_, kept);
            else alpine_ = new AlpineReportCard(repo_, d.id());
            place(alpine_);
        }
        place(stillToFill(d.id()));
    }
    // The card is out of the layout but still a child of the page, so it is hidden at once and
    // deleted when the event loop runs again.
    if (kept) {
        kept->hide();
        kept->deleteLater();
    }
    // Placed last, with or without a duty. It gets the links and the time read at the start of the
    // rebuild, so it agrees with the cards above.
    place(MissionLinked::card(repo_, prefs(), l, time));
}
