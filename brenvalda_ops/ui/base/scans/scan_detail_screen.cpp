/*
 * Shows one building scan and drives what can be done with it: adding photos, building the model
 * on the server or on this computer, confirming, renaming, deleting and editing rooms. User
 * actions ask first where a choice is needed, then mostly go through run(), whose answer replaces
 * scan_ and redraws the page; refresh() does the same for plain reads and polls. Once the scan is
 * done the model and rooms are loaded together, and room changes are saved after a short delay.
 * The work is done in coroutines, so each holds a life token and checks it after waiting before
 * touching the screen.
 */
#include "ui/base/scans/scan_detail_screen.h"
#include "model/number.h"

#include "services/api_exception.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/store_state.h"
#include "ui/base/scans/local_build.h"
#include "services/scan_api.h"
#include "ui/base/scans/scan_capture_screen.h"
#include "ui/base/scans/scan_photos_screen.h"
#include "ui/base/scans/scan_plan_tab.h"
#include "ui/base/scans/scan_view_tab.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/server_call.h"
#include "ui/theme/display_theme.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Gives StoreState a type of its own to look up, so the engine check is kept with the store and
// not in a global. An unset check means the real detection runs.
struct ScanEngineCheckSlot {
    ScanProcessing::EngineCheck check;
};

// Translates LocalBuild's finding into the screen's own type. The kind starts as none and is
// raised only for docker or native, while the reason and canInstall are carried over in every
// case, because the dialog needs them exactly when no engine was found.
QCoro::Task<ScanLocalEngine> scanDetailDetectEngine(const Repo& store)
{
    const LocalEngine found = co_await LocalBuild::detect(store);
    ScanLocalEngine engine{ScanLocalEngine::Kind::none, found.reason, found.canInstall};
    if (found.kind == LocalEngineKind::docker) engine.kind = ScanLocalEngine::Kind::docker;
    if (found.kind == LocalEngineKind::native) engine.kind = ScanLocalEngine::Kind::native;
    co_return engine;
}

} // namespace

namespace ScanProcessing {
// Returns a reference, so a caller can assign a replacement. process() copies the function at the
// start of each run, which means a change takes effect from the next time the dialog is opened.
EngineCheck& engineCheck(const Repo& store) { return StoreState::of<ScanEngineCheckSlot>(store).check; }
} // namespace ScanProcessing

namespace ScanUi {

// Any builder other than "local" reads as the server. For "local" the text depends on whether this
// very app runs the build, since only then does closing the app matter to this user.
QString builderLine(const QString& builder, bool runningHere)
{
    if (builder != QLatin1String("local"))
        return QStringLiteral("Built on the server. This takes from half an hour to a few hours. You can leave this page.");
    if (runningHere) return QStringLiteral("Building on this computer: keep the app open until it is done.");
    return QStringLiteral("Being built on a computer. If that computer was closed, you can start again after 15 minutes.");
}

// Turns a dialog into something a coroutine can await, without a nested event loop: open() returns
// at once and the answer arrives through the signals. A dialog that is closed and later destroyed
// calls complete() twice, so ModalResult has to keep the first answer.
ModalResult<bool> dialogResult(QDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog destroyed with its parent emits no finished. Without this connection the waiting
    // coroutine would not get an answer; with it the answer is false, the same as cancelling.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// The texts are taken by value because they must live in the coroutine's frame until the answer
// comes. Everything except the action button, including closing or losing the dialog, counts as
// false, so callers may treat false as "change nothing".
QCoro::Task<bool> ask(QWidget* context, QString title, QString text, QString cancelLabel, QString actionLabel)
{
    auto* dialog = new AskDialog(context, title, actionLabel);
    dialog->cancelButton()->setText(cancelLabel);
    auto* body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("dialog-message"));
    body->setWordWrap(true);
    dialog->setBody(body);
    co_return (co_await dialogResult(dialog)).value_or(false);
}

} // namespace ScanUi

namespace {

// The label has no parent yet; the layout it is added to gives it one. The optional name becomes
// the object name, by which a widget can be found later, and small picks the smaller text style.
QLabel* scanDetailText(const QString& text, const QString& name = {}, bool small = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    if (small) label->setProperty("textStyle", QStringLiteral("bodySmall"));
    return label;
}

// The colour is looked up through context because the new label has no parent yet from which a
// theme could be found. It is fixed when the label is made, so it is renewed when the label is
// next built.
QLabel* scanDetailErrorText(const QWidget* context, const QString& text, const QString& name)
{
    auto* label = scanDetailText(text, name);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, displayThemeOf(context).scheme.error);
    label->setPalette(p);
    label->setProperty("error", true);
    return label;
}

// "Build on server" or "Build on this computer" (returned), with what each means here.
QPushButton* scanProcessPlaceChoice(QWidget* body, QVBoxLayout* column, const ScanLocalEngine& engine, bool hereOk)
{
    auto* segments = new QHBoxLayout;
    auto* onServer = new QPushButton(materialIcon(QStringLiteral("dns")), QStringLiteral("Build on server"));
    onServer->setObjectName(QStringLiteral("scan-build-server"));
    auto* onHere = new QPushButton(materialIcon(QStringLiteral("computer")), QStringLiteral("Build on this computer"));
    onHere->setObjectName(QStringLiteral("scan-build-here"));
    for (QPushButton* b : {onServer, onHere}) {
        b->setCheckable(true);
        segments->addWidget(b);
    }
    // The exclusive group keeps exactly one of the two buttons checked, so reading onHere alone is
    // enough to know the choice. The server is the starting choice, also where building here is
    // possible.
    auto* group = new QButtonGroup(body);
    group->setExclusive(true);
    group->addButton(onServer);
    group->addButton(onHere);
    onServer->setChecked(true);
    // Disabled when there is neither an engine nor a way to install one. The button then cannot be
    // clicked, so the server stays chosen and the explanation below gives engine.reason.
    onHere->setEnabled(hereOk);
    column->addLayout(segments);
    auto* explain = scanDetailText({}, QStringLiteral("scan-build-explain"), true);
    column->addWidget(explain);
    // Capturing with [=] copies engine, although it came in as a reference, so the text can be
    // made on later clicks without depending on the caller's object. The cases are: here with an
    // installation first, here with an engine present, server by choice, and server because
    // nothing else is possible.
    auto explainNow = [=] {
        if (onHere->isChecked()) {
            explain->setText(engine.kind == ScanLocalEngine::Kind::none
                                 ? QStringLiteral("This computer needs COLMAP, a free open-source program. After you agree, the app "
                                                  "downloads it once into its own folder (no administrator rights), then builds "
                                                  "here. Keep the app open until it is done.")
                                 : QStringLiteral("This computer downloads the photos, builds here and sends the result back. Keep "
                                                  "the app open until it is done."));
        } else if (hereOk) {
            explain->setText(QStringLiteral("The server builds it; this computer and the phone stay free and you can leave this page."));
        } else {
            explain->setText(QStringLiteral("The server builds it: nothing to install, and you can leave this page. (Building on "
                                            "this computer is not available: ") +
                             engine.reason + QStringLiteral(".)"));
        }
    };
    // Fills in the first text by hand, because buttonClicked is not sent for the setChecked above.
    explainNow();
    QObject::connect(group, &QButtonGroup::buttonClicked, body, [explainNow](QAbstractButton*) { explainNow(); });
    return onHere;
}

// The ceiling height that gives the model its size; the value read as it is typed.
std::shared_ptr<double> scanProcessCeiling(QWidget* body, QVBoxLayout* column, double ceiling)
{
    column->addWidget(scanDetailText(QStringLiteral("Ceiling height (m)")));
    auto* field = new QLineEdit(QString::number(ceiling, 'f', 2));
    field->setObjectName(QStringLiteral("scan-ceiling-height"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(field);
    column->addWidget(scanDetailText(QStringLiteral("Photos have no scale: this gives the model its size"), {}, true));
    // Shared between the field's handler and the caller, so process() can still read the height
    // after the dialog and its field are gone. It starts with the scan's own height, which is what
    // is used when nobody types.
    auto ceilingRead = std::make_shared<double>(ceiling);
    QObject::connect(field, &QLineEdit::textEdited, body, [ceilingRead](const QString& text) {
        // Text that cannot be read as a number leaves the last readable value in place. What
        // counts on Start is therefore the last valid entry, which may differ from what the field
        // shows at that moment.
        if (const std::optional<Number> v = Numbers::parse(text)) *ceilingRead = v->toDouble();
    });
    return ceilingRead;
}

} // namespace

// The room controller is handed scheduleSave as its callback, so room edits reach the server
// without the tabs knowing about saving. Timers use the service's clock rather than Qt's, like the
// pace of the stills in ScanCaptureScreen.
ScanDetailScreen::ScanDetailScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, bool canManage, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), scan_(std::move(scan)), canManage_(canManage),
      rooms_([this] { scheduleSave(); })
{
    setObjectName(QStringLiteral("scan-detail"));
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(12, 8, 12, 12);
    scaffold_ = new PageScaffold(scan_.name, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // The photo, download and menu buttons exist only for someone who may manage the scan. Code
    // that uses these pointers must stay behind canManage_, as it does in rebuild().
    if (canManage_) {
        auto* photos =
            iconButton(QStringLiteral("scan-look-photos"), QStringLiteral("photo_library"), QStringLiteral("Look at the photos"));
        connect(photos, &QToolButton::clicked, this, [this] { pushPage(this, new ScanPhotosScreen(api_, scan_)); });
        auto* download =
            iconButton(QStringLiteral("scan-download-photos"), QStringLiteral("download"), QStringLiteral("Download the photos"));
        connect(download, &QToolButton::clicked, this, [this] {
            downloadScanPhotos(this, api_->store(), *api_, scan_);
        });
        menuButton_ = new QToolButton;
        menuButton_->setObjectName(QStringLiteral("scan-menu"));
        menuButton_->setIcon(materialIcon(QStringLiteral("more_vert")));
        menuButton_->setPopupMode(QToolButton::InstantPopup);
        // The menu is created once, empty; fillMenu() refills this same object on each rebuild and
        // relies on it being there.
        menuButton_->setMenu(new QMenu(menuButton_));
        scaffold_->addAction(photos);
        scaffold_->addAction(download);
        scaffold_->addAction(menuButton_);
        photosButton_ = photos;
        downloadButton_ = download;
    }

    pollTimer_ = api_->clock().makeTimer();
    connect(pollTimer_.get(), &ServiceTimer::timeout, this, [this] {
        // Each timeout starts the next wait itself, whatever the status. A build started or photos
        // added later are thus polled without anyone having to start the timer, while a settled
        // scan costs no requests.
        pollTimer_->start(pollMillis);
        const ScanStatus s = scan_.status;
        if (s == ScanStatus::capturing || isBuilding(s)) refresh();
    });
    pollTimer_->start(pollMillis);
    saveTimer_ = api_->clock().makeTimer();
    connect(saveTimer_.get(), &ServiceTimer::timeout, this, [this] { saveNow(); });
    // Draws the scan as it was passed in, so the page is not blank while the first read is on its
    // way. refresh() then replaces it with the server's state and, for a finished scan, loads the
    // model.
    rebuild();
    refresh();
}

ScanDetailScreen::~ScanDetailScreen()
{
    // Must come first: coroutines still waiting for an answer check this token when they resume,
    // and leave without touching the destroyed screen.
    life_.end();
    pollTimer_->stop();
    saveTimer_->stop();
    // A change of the last 800 ms still reaches the server.
    if (saveState_ == QLatin1String("pending")) {
        // The lambda captures nothing on purpose of lifetime: parameters are copied into the
        // coroutine's frame, while captures would live in the lambda object, which is gone when
        // the destructor ends. The request can so finish without the screen. A state of "saving"
        // needs none of this, as that request has already been sent.
        auto last = [](std::shared_ptr<ScanApi> api, QString id, RoomPlanPtr plan) -> QCoro::Task<> {
            co_await tryCall(api->saveRooms(id, plan));
        };
        last(api_, scan_.id, rooms_.plan());
    }
    // The tabs listen to the controller, which goes before them.
    delete scaffold_;
    // Called from within the destructor, so the handler should take the flag and not work with the
    // screen. True means the scan itself was deleted, not just that the page was left.
    if (onClosed) onClosed(deleted_);
}

// The text stays through redraws until a later successful refresh() or run() clears it. Anything
// that must remain visible therefore has to be set after such a call, as buildHere() does.
void ScanDetailScreen::setError(const QString& text)
{
    error_ = text;
    rebuild();
}

QCoro::Task<> ScanDetailScreen::refresh()
{
    const LifeGuard::Token alive = life_.token();
    // Requests are numbered in the order they are sent, shared with run(). Example: this read gets
    // 1 and a start gets 2; if the start is answered first, shown_ is 2 and answer 1 is dropped
    // below, so the page does not fall back to the state before the start.
    const int asked = ++asked_;
    CallResult<BuildingScan> fresh = co_await tryCall(api_->get(scan_.id));
    if (!*alive) co_return;
    // Read before an answer already shown (a start pressed while the page's first read was on its way).
    if (asked < shown_) co_return;
    shown_ = asked;
    // A failed read keeps the old scan_, so the page still shows the last known state with the
    // error beneath it.
    if (!fresh) co_return setError(fresh.error());
    scan_ = std::move(*fresh);
    error_.clear();
    rebuild();
    // loading_ keeps a second refresh from loading the same model in parallel. After a failed load
    // model_ is still empty and loading_ false again, so the next refresh tries once more.
    if (isDone(scan_.status) && !model_ && !loading_) co_await loadModel();
}

// The common path for server actions that answer with the changed scan. The function is taken by
// value so that it, and all it captured, lives in this coroutine's frame for the length of the
// call.
QCoro::Task<> ScanDetailScreen::run(std::function<QCoro::Task<BuildingScan>()> action)
{
    const LifeGuard::Token alive = life_.token();
    const int asked = ++asked_;
    CallResult<BuildingScan> fresh = co_await tryCall(action);
    if (!*alive) co_return;
    // What an action did is shown even when a later read was answered first.
    shown_ = std::max(shown_, asked);
    if (!fresh) co_return setError(fresh.error());
    scan_ = std::move(*fresh);
    error_.clear();
    rebuild();
    if (isDone(scan_.status) && !model_) co_await loadModel();
}

QCoro::Task<> ScanDetailScreen::loadModel()
{
    const LifeGuard::Token alive = life_.token();
    loading_ = true;
    const std::shared_ptr<ScanApi> api = api_;
    const QString id = scan_.id;
    // Model and rooms are fetched as one step, so a failure of either counts as a failure of both
    // and the page does not show a model without its plan. The copies of api and id keep the fetch
    // independent of the screen while it waits.
    const auto fetch = [api, id]() -> QCoro::Task<std::pair<ScanModel, RoomPlanPtr>> {
        ScanModel model = co_await api->model(id);
        RoomPlanPtr plan = co_await api->rooms(id);
        co_return std::pair{std::move(model), std::move(plan)};
    };
    CallResult<std::pair<ScanModel, RoomPlanPtr>> loaded = co_await tryCall(fetch);
    if (!*alive) co_return;
    if (loaded) {
        model_ = std::move(loaded->first);
        // The rebuild comes before the reset: it creates the tabs, so they are already attached to
        // the room controller when it receives the loaded plan.
        rebuild();
        rooms_.reset(loaded->second);
    } else {
        error_ = QStringLiteral("The model could not be loaded: ") + loaded.error();
        rebuild();
    }
    loading_ = false;
}

// Restarting the timer at each change joins a burst of edits into a single request, sent once the
// edits pause for saveDelayMillis. The "pending" state also tells the destructor that something is
// still unsent.
void ScanDetailScreen::scheduleSave()
{
    saveState_ = QStringLiteral("pending");
    saveTimer_->stop();
    saveTimer_->start(saveDelayMillis);
    rebuild();
}

QCoro::Task<> ScanDetailScreen::saveNow()
{
    saveTimer_->stop();
    // Holds on to the exact plan being sent, for the comparison after the answer.
    const RoomPlanPtr plan = rooms_.plan();
    const LifeGuard::Token alive = life_.token();
    saveState_ = QStringLiteral("saving");
    rebuild();
    const CallResult<void> saved = co_await tryCall(api_->saveRooms(scan_.id, plan));
    if (!*alive) co_return;
    if (saved) {
        // Compares pointers, not contents. If the user edited while the request was under way, the
        // controller holds another plan, the state stays "pending" and the timer started by that
        // edit sends the newer one. This relies on edits putting a new plan in place instead of
        // changing the old one.
        saveState_ = rooms_.plan() == plan ? QStringLiteral("saved") : QStringLiteral("pending");
    } else {
        // No new attempt is started here; the next room change schedules one through
        // scheduleSave().
        saveState_ = QStringLiteral("failed");
        error_ = QStringLiteral("Rooms not saved: ") + saved.error();
    }
    rebuild();
}

// The menu is emptied and filled again from the current scan, so its entries follow the status.
// Photos cannot be added or processed during a build, processing needs 30 photos, and discarding
// needs a finished scan that still has some.
void ScanDetailScreen::fillMenu()
{
    QMenu* menu = menuButton_->menu();
    menu->clear();
    const bool building = isBuilding(scan_.status);
    const bool done = isDone(scan_.status);
    auto item = [this, menu](const QString& value, const QString& text, auto action) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QStringLiteral("scan-menu-") + value);
        a->setData(value);
        connect(a, &QAction::triggered, this, action);
    };
    item(QStringLiteral("rename"), QStringLiteral("Rename"), [this] { renameScan(); });
    if (!building) item(QStringLiteral("photos"), QStringLiteral("Add photos"), [this] { takePhotos(); });
    if (!building && scan_.photoCount >= 30)
        item(QStringLiteral("again"), QStringLiteral("Process again"), [this] { process(true); });
    if (done && scan_.photoCount >= 1)
        item(QStringLiteral("discard"), QStringLiteral("Delete photos now"), [this] { discardPhotos(); });
    item(QStringLiteral("delete"), QStringLiteral("Delete scan"), [this] { deleteScan(); });
}

// Makes a new, parentless card each time instead of updating the old one; rebuild() swaps it in.
// Each status fills the text column and the button row, and a current error is added last,
// whatever the status.
QWidget* ScanDetailScreen::statusCard()
{
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("scan-status-card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    const bool done = isDone(scan_.status);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(done ? QStringLiteral("view_in_ar") : QStringLiteral("photo_library")).pixmap(24, 24));
    head->addWidget(icon);
    auto* title = scanDetailText(label(scan_.status), QStringLiteral("scan-status-label"));
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    head->addWidget(title, 1);
    column->addLayout(head);

    auto* buttons = new QWidget;
    auto* row = new FlowLayout(buttons, 8, 8);
    switch (scan_.status) {
    case ScanStatus::capturing:
    case ScanStatus::uploaded: photosStatus(column, row); break;
    case ScanStatus::queued: {
        column->addWidget(scanDetailText(QStringLiteral("Waiting for the server to start."), QStringLiteral("scan-status-body")));
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("scan-progress"));
        // A range of 0 to 0 makes Qt show a busy bar without a percentage, fitting a wait whose
        // length is unknown.
        bar->setRange(0, 0);
        column->addWidget(bar);
        column->addWidget(scanDetailText(ScanUi::builderLine(scan_.builder, LocalBuild::isRunning(api_->store(), scan_.id)), QStringLiteral("scan-builder-line"), true));
        if (canManage_) statusButton(row, QStringLiteral("scan-stop"), QStringLiteral("stop"), QStringLiteral("Stop"), false, [this] { cancelBuild(); });
        break;
    }
    case ScanStatus::processing:
    case ScanStatus::finishing: buildingStatus(column, row); break;
    case ScanStatus::failed: failedStatus(column, row); break;
    case ScanStatus::ready: readyStatus(column, row); break;
    case ScanStatus::confirmed: confirmedStatus(column, row); break;
    }
    // A row without buttons is left out so that it takes no space. It has no parent at this point,
    // so it must be deleted by hand.
    if (row->count() > 0) column->addWidget(buttons);
    else delete buttons;
    if (!error_.isEmpty()) column->addWidget(scanDetailErrorText(this, error_, QStringLiteral("scan-error")));
    return card;
}

// The object name is more than a label for the widget: rebuild() uses it to give the focus back to
// the same button on the next card, so it must be unique within a card and stay the same between
// redraws.
void ScanDetailScreen::statusButton(FlowLayout* row, const QString& name, const QString& icon, const QString& text, bool filled,
                                    const std::function<void()>& action)
{
    auto* b = new QPushButton(materialIcon(icon), text);
    b->setObjectName(name);
    if (filled) b->setProperty("filled", true);
    connect(b, &QPushButton::clicked, this, action);
    row->addWidget(b);
}

// Photos coming in: how many, and taking more or making the model once there are enough.
void ScanDetailScreen::photosStatus(QVBoxLayout* column, FlowLayout* row)
{
    const qint64 n = scan_.photoCount;
    if (!scan_.message.isEmpty()) column->addWidget(scanDetailText(scan_.message, QStringLiteral("scan-message"), true));
    QString body = QString::number(n) + QStringLiteral(" photos on the server");
    // With 29 photos the hint appears and the model button does not; with 30 it is the other way
    // round. The same limit stands in fillMenu(), failedStatus() and confirmedStatus() and as
    // ScanCapture::enoughPhotos, so these have to change together.
    if (n < 30) body += QStringLiteral(" (at least 30, 80 to 150 is best)");
    column->addWidget(scanDetailText(body + u'.', QStringLiteral("scan-status-body")));
    if (!canManage_) return;
    statusButton(row, QStringLiteral("scan-take-photos"), QStringLiteral("photo_camera"),
                 n == 0 ? QStringLiteral("Take photos") : QStringLiteral("Add photos"), false, [this] { takePhotos(); });
    if (n >= 30)
        statusButton(row, QStringLiteral("scan-make-model"), QStringLiteral("auto_fix_high"), QStringLiteral("Make the 3D model"), true,
                     [this] { process(false); });
}

// A build under way: its step, its progress and who builds.
void ScanDetailScreen::buildingStatus(QVBoxLayout* column, FlowLayout* row)
{
    // A build here says its own steps; the server's copy of them lags a report behind.
    const QString stage = scan_.builder == QLatin1String("local") && LocalBuild::isRunning(api_->store(), scan_.id) && !localStage_.isEmpty()
                              ? localStage_
                              : (scan_.stage.isEmpty() ? label(scan_.status) : scan_.stage);
    column->addWidget(scanDetailText(stage + QStringLiteral("..."), QStringLiteral("scan-status-body")));
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("scan-progress"));
    bar->setRange(0, 1000);
    // Progress arrives as a fraction and is drawn in thousandths: 0.4567 becomes 457 of 1000.
    // Clamping first keeps a value outside 0 to 1 within the bar, so 1.2 shows as full.
    bar->setValue(static_cast<int>(std::lround(std::clamp(scan_.progress, 0.0, 1.0) * 1000)));
    column->addWidget(bar);
    column->addWidget(scanDetailText(ScanUi::builderLine(scan_.builder, LocalBuild::isRunning(api_->store(), scan_.id)), QStringLiteral("scan-builder-line"), true));
    // Stop is offered while processing but not while finishing, although both statuses use this
    // card.
    if (canManage_ && scan_.status == ScanStatus::processing)
        statusButton(row, QStringLiteral("scan-stop"), QStringLiteral("stop"), QStringLiteral("Stop"), false, [this] { cancelBuild(); });
}

// Uses the server's own message as the body, with a general sentence when there is none. Below 30
// photos the only way on is to add more, so the retry button is left out.
void ScanDetailScreen::failedStatus(QVBoxLayout* column, FlowLayout* row)
{
    const qint64 n = scan_.photoCount;
    column->addWidget(scanDetailErrorText(this, scan_.message.isEmpty() ? QStringLiteral("Processing failed.") : scan_.message,
                                          QStringLiteral("scan-status-body")));
    if (!canManage_) return;
    statusButton(row, QStringLiteral("scan-take-photos"), QStringLiteral("photo_camera"), QStringLiteral("Add photos"), false,
                 [this] { takePhotos(); });
    if (n >= 30)
        statusButton(row, QStringLiteral("scan-try-again"), QStringLiteral("refresh"), QStringLiteral("Try again"), true,
                     [this] { process(true); });
}

void ScanDetailScreen::readyStatus(QVBoxLayout* column, FlowLayout* row)
{
    const qint64 n = scan_.photoCount;
    column->addWidget(scanDetailText(QString::number(scan_.roomCount) +
                                         QStringLiteral(" room(s) found. Check the model and the rooms. The ") +
                                         QString::number(n) +
                                         QStringLiteral(" photos are kept; press \"Building complete\" when the model is right."),
                                     QStringLiteral("scan-status-body")));
    if (!scan_.message.isEmpty()) column->addWidget(scanDetailText(scan_.message, QStringLiteral("scan-message"), true));
    if (!canManage_) return;
    statusButton(row, QStringLiteral("scan-confirm"), QStringLiteral("check"), QStringLiteral("Building complete"), true,
                 [this] { confirmScan(); });
    statusButton(row, QStringLiteral("scan-process-again"), QStringLiteral("refresh"), QStringLiteral("Process again"), false,
                 [this] { process(true); });
}

// Complete: what is kept and until when, with adding photos, rebuilding and deleting the photos.
void ScanDetailScreen::confirmedStatus(QVBoxLayout* column, FlowLayout* row)
{
    const qint64 n = scan_.photoCount;
    if (!scan_.message.isEmpty()) column->addWidget(scanDetailErrorText(this, scan_.message, QStringLiteral("scan-message")));
    // Counts a megabyte as 1024 times 1024 bytes, with one decimal: 3,670,016 bytes read as "3.5".
    const QString size = QString::number(scan_.modelBytes / 1024.0 / 1024.0, 'f', 1);
    QString text;
    if (n == 0) {
        text = QStringLiteral("Complete. Only the 3D model and the rooms are kept (") + size +
               QStringLiteral(" MB); the raw photos are deleted.");
    } else {
        text = QStringLiteral("Complete. The ") + QString::number(n) + QStringLiteral(" raw photos are kept");
        // The first ten characters of an ISO timestamp are its date, so the time of day is cut
        // off. Without a deletion time the sentence simply leaves out the "until" part.
        if (!scan_.rawDeleteAt.isEmpty()) text += QStringLiteral(" until ") + scan_.rawDeleteAt.left(10);
        text += QStringLiteral(" so the model can be rebuilt or extended; then they are deleted. The 3D model and rooms (") +
                size + QStringLiteral(" MB) stay.");
    }
    column->addWidget(scanDetailText(text, QStringLiteral("scan-status-body"), true));
    if (!canManage_) return;
    statusButton(row, QStringLiteral("scan-take-photos"), QStringLiteral("add_a_photo"), QStringLiteral("Add photos"), false,
                 [this] { takePhotos(); });
    if (n >= 30)
        statusButton(row, QStringLiteral("scan-rebuild"), QStringLiteral("refresh"), QStringLiteral("Rebuild"), false,
                     [this] { process(true); });
    if (n >= 1)
        statusButton(row, QStringLiteral("scan-discard"), QStringLiteral("cleaning_services"), QStringLiteral("Delete photos now"), false,
                     [this] { discardPhotos(); });
}

// Redraws the page from scan_, error_ and model_, and may be called at any time. The card is
// replaced on every call; the area below it goes from a placeholder to the model view once the
// model is loaded.
void ScanDetailScreen::rebuild()
{
    scaffold_->setTitle(scan_.name);
    const bool done = isDone(scan_.status);
    if (canManage_) {
        photosButton_->setVisible(scan_.photoCount >= 1);
        downloadButton_->setVisible(scan_.photoCount >= 1);
        fillMenu();
        QWidget* card = statusCard();
        if (card_) {
            // A poll rebuilds the card; whoever was on one of its buttons stays on it.
            QWidget* focused = focusWidget();
            // The name has to be read before the old card is deleted. If the new card has no
            // button of that name, for instance because the status changed, the focus is not
            // restored.
            const QString focusName = focused && card_->isAncestorOf(focused) ? focused->objectName() : QString();
            column_->replaceWidget(card_, card);
            delete card_;
            if (QWidget* again = focusName.isEmpty() ? nullptr : card->findChild<QWidget*>(focusName))
                again->setFocus(Qt::OtherFocusReason);
        } else {
            column_->insertWidget(0, card);
        }
        card_ = card;
    }

    // The tabs stay once made, so the plan editor keeps its view.
    if (done && model_) {
        if (!tabs_) {
            // Deleting the placeholder also takes it out of the layout, so the new content can
            // simply be added at the end with the stretch.
            delete content_;
            content_ = nullptr;
            if (canManage_) {
                tabs_ = new QTabWidget;
                tabs_->setObjectName(QStringLiteral("scan-tabs"));
                // The tab gets plain pointers to the model and the room controller, both owned by
                // the screen. That holds because loadModel() is called only while model_ is empty,
                // so the model is not replaced under the tab, and because the destructor deletes
                // the scaffold before the members go.
                tabs_->addTab(new ScanViewTab(&*model_, &rooms_), materialIcon(QStringLiteral("view_in_ar")), QStringLiteral("3D"));
                tabs_->addTab(new ScanPlanTab(this), materialIcon(QStringLiteral("grid_on")), QStringLiteral("Rooms"));
                content_ = tabs_;
            } else {
                content_ = new ScanViewTab(&*model_, &rooms_);
            }
            column_->addWidget(content_, 1);
        }
        if (auto* plan = findChild<ScanPlanTab*>()) plan->refresh();
        return;
    }
    if (tabs_) return; // a model once held stays for the life of the screen
    QWidget* fresh = nullptr;
    // Finished but without a model means it is still loading or could not be loaded. For a manager
    // an error is then shown in the card above, not here.
    if (done) {
        fresh = scanDetailText(QStringLiteral("Loading the 3D model…"), QStringLiteral("scan-model-loading"));
    } else if (!canManage_) {
        fresh = scanDetailText(error_.isEmpty() ? QStringLiteral("This building has no 3D model yet.") : error_,
                               QStringLiteral("scan-no-model"));
    } else {
        // An empty widget takes the remaining height, so the card keeps its place at the top; the
        // card already says all there is to say.
        fresh = new QWidget;
    }
    if (auto* label = qobject_cast<QLabel*>(fresh)) label->setAlignment(Qt::AlignCenter);
    if (content_) {
        column_->replaceWidget(content_, fresh);
        delete content_;
    } else {
        column_->addWidget(fresh, 1);
    }
    content_ = fresh;
}

QCoro::Task<> ScanDetailScreen::takePhotos()
{
    const LifeGuard::Token alive = life_.token();
    try {
        // Waits until the capture page is closed. The server is asked again only if a photo was
        // sent, since otherwise nothing about the scan has changed.
        const bool added = co_await captureBuilding(this, api_, scan_);
        if (*alive && added) co_await refresh();
    } catch (...) {
        if (*alive) setError(QStringLiteral("The camera could not be used: ") + ApiException::textOf(std::current_exception()));
    }
}

// Goes through the whole start: find an engine, ask for the settings, install COLMAP if needed,
// tell the server and, where chosen, build here. Leaving at any step before run() starts nothing
// on the server. The again flag changes only the dialog's title.
QCoro::Task<> ScanDetailScreen::process(bool again)
{
    const LifeGuard::Token alive = life_.token();
    double ceiling = scan_.ceilingHeight;
    bool flip = scan_.flipUp;
    const Repo& store = api_->store();
    const ScanProcessing::EngineCheck check = ScanProcessing::engineCheck(store);
    QCoro::Task<ScanLocalEngine> checking = check ? check() : scanDetailDetectEngine(store);
    // The engine must be known before the dialog is made, because it decides whether building here
    // can be chosen and which explanation is shown.
    const ScanLocalEngine engine = co_await std::move(checking);
    if (!*alive) co_return;
    const bool hereOk = engine.kind != ScanLocalEngine::Kind::none || engine.canInstall;

    auto* dialog = new AskDialog(this, again ? QStringLiteral("Process again") : QStringLiteral("Make the 3D model"),
                                 QStringLiteral("Start"));
    dialog->setObjectName(QStringLiteral("scan-process-dialog"));
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scanDetailText(QString::number(scan_.photoCount) +
                                     QStringLiteral(" photos are turned into the 3D model. It takes from half an hour to a few hours.")));
    QPushButton* onHere = scanProcessPlaceChoice(body, column, engine, hereOk);
    const std::shared_ptr<double> ceilingRead = scanProcessCeiling(body, column, ceiling);
    auto* turn = new QCheckBox(QStringLiteral("Turn the model upside down"));
    turn->setObjectName(QStringLiteral("scan-flip"));
    turn->setChecked(flip);
    column->addWidget(turn);
    column->addWidget(scanDetailText(QStringLiteral("If the last result had the floor on top"), {}, true));
    dialog->setBody(body);
    bool here = false;
    // The references point into this coroutine's frame, which stays alive while it waits for the
    // dialog. Qt emits accepted before finished, and finished is what resumes the wait, so both
    // values are set by the time they are used. After that the widgets need not exist any more.
    connect(dialog, &QDialog::accepted, body, [&here, &flip, turn, onHere] {
        flip = turn->isChecked();
        here = onHere->isChecked();
    });
    const bool start = (co_await ScanUi::dialogResult(dialog)).value_or(false);
    if (!*alive || !start) co_return;
    ceiling = *ceilingRead;
    // The installation comes before the server is told, so declining it or a failed download
    // leaves the scan unchanged instead of waiting for a builder that cannot start.
    if (here && engine.kind == ScanLocalEngine::Kind::none) {
        const bool installed = co_await installColmap();
        if (!*alive || !installed) co_return;
    }
    const QString id = scan_.id;
    const std::shared_ptr<ScanApi> api = api_;
    // The captures are copies, so the action does not reach into the screen when it is run. The
    // other actions below are put together the same way.
    const std::function<QCoro::Task<BuildingScan>()> action = [api, id, ceiling, flip, here]() { return api->start(id, ceiling, flip, here); };
    co_await run(action);
    // The local build begins only when the server's answer names this kind of builder and a build
    // under way. A refused start has already set its error in run() and normally fails this test.
    if (*alive && here && scan_.builder == QLatin1String("local") && isBuilding(scan_.status)) co_await buildHere();
}

namespace {

// The installation's progress: only the app closes it, never a click beside it or Escape.
class ScanInstallDialog : public QDialog {
public:
    explicit ScanInstallDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("scan-install-dialog"));
        setWindowTitle(QStringLiteral("Installing COLMAP"));
        setModal(true);
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Installing COLMAP"));
        title->setProperty("textStyle", QStringLiteral("titleLarge"));
        column->addWidget(title);
        text_ = scanDetailText(QStringLiteral("Starting the download"), QStringLiteral("scan-install-text"));
        column->addWidget(text_);
        bar_ = new QProgressBar;
        bar_->setObjectName(QStringLiteral("scan-install-progress"));
        bar_->setTextVisible(false);
        bar_->setRange(0, 0);
        column->addWidget(bar_);
        setMinimumWidth(360);
    }

    // Without a fraction the bar goes back to its busy form, for steps whose length is not known.
    // With one it is clamped and scaled to thousandths, so 0.256 gives 256.
    void report(const QString& text, std::optional<double> fraction)
    {
        text_->setText(text);
        if (!fraction) {
            bar_->setRange(0, 0);
            return;
        }
        bar_->setRange(0, 1000);
        bar_->setValue(int(std::lround(std::clamp(*fraction, 0.0, 1.0) * 1000)));
    }
    // Escape and closing the window both go through reject(), so doing nothing here keeps the
    // dialog open. installColmap() ends it with done(), which does not pass through this method.
    void reject() override {}

private:
    QLabel* text_;
    QProgressBar* bar_;
};

} // namespace

// Looks up the release first, so that the question can name it and its size before anything is
// downloaded. True means both installed and the screen still there, so the caller may go on with
// it.
QCoro::Task<bool> ScanDetailScreen::installColmap()
{
    const LifeGuard::Token alive = life_.token();
    // Holding the service here keeps its store and HTTP client usable through the waits, even if
    // the screen is closed in the meantime.
    const std::shared_ptr<ScanApi> api = api_;
    const ColmapReleaseSource source = NativeColmap::releaseSource(api->store());
    const CallResult<NativeRelease> found = co_await tryCall(NativeColmap::latestRelease(source, api->http()));
    if (!found) {
        if (*alive) setError(QStringLiteral("COLMAP could not be looked up: ") + found.error() + QStringLiteral(". Build on the server instead."));
        co_return false;
    }
    if (!*alive) co_return false;
    const NativeRelease& release = *found;
    const QString question =
        QStringLiteral("To build the 3D model here the app needs COLMAP, a free open-source program. It downloads ") + release.name +
        QStringLiteral(" (") + release.sizeText() +
        QStringLiteral(") from the COLMAP project on GitHub and unpacks it into the app's own folder. No administrator rights and "
                       "nothing else is installed; the folder can be deleted any time. The photos stay private: COLMAP runs on "
                       "this computer only.");
    const bool agreed = co_await ScanUi::ask(this, QStringLiteral("Install COLMAP on this computer?"), question,
                                             QStringLiteral("Not now"), QStringLiteral("Install and build"));
    if (!*alive || !agreed) co_return false;

    // The dialog is a child of the screen and goes with it, while the installation may still be
    // reporting. The QPointer turns null then, which both the progress handler and the closing
    // step below check.
    QPointer<ScanInstallDialog> progress = new ScanInstallDialog(this);
    progress->open();
    const NativeColmap::InstallProgress onProgress = [progress](const QString& text, std::optional<double> fraction) {
        if (progress) progress->report(text, fraction);
    };
    const CallResult<QString> installed = co_await tryCall(LocalBuild::install(api->store(), release, api->http(), onProgress));
    if (!installed && *alive)
        setError(QStringLiteral("COLMAP could not be installed: ") + installed.error() + QStringLiteral(". Build on the server instead."));
    if (progress) {
        progress->done(installed ? QDialog::Accepted : QDialog::Rejected);
        progress->deleteLater();
    }
    co_return installed && *alive;
}

QCoro::Task<> ScanDetailScreen::buildHere()
{
    const LifeGuard::Token alive = life_.token();
    // The status handler is given away to the build and may be called when the screen is gone, so
    // it checks this pointer before each use.
    QPointer<ScanDetailScreen> self(this);
    const LocalBuild::StatusHandler onStatus = [self](const QString& text) {
        if (!self) return;
        // Kept apart from scan_.stage, which each refresh overwrites; buildingStatus() prefers
        // this text while the build runs here.
        self->localStage_ = text;
        self->rebuild();
    };
    const CallResult<void> built = co_await tryCall(LocalBuild::run(api_, scan_, onStatus));
    if (!*alive) co_return;
    // The server's state first: a refresh clears the page's error, and this one must stay.
    co_await refresh();
    // On success the refreshed state says everything. A build that ended with the text "Stopped"
    // is not reported as a failure either, so that exact wording must match what the build gives.
    if (!*alive || built) co_return;
    const QString text = built.error();
    if (text != QLatin1String("Stopped")) setError(QStringLiteral("Build on this computer failed: ") + text);
}

QCoro::Task<> ScanDetailScreen::cancelBuild()
{
    const LifeGuard::Token alive = life_.token();
    const bool stop = co_await ScanUi::ask(this, QStringLiteral("Stop building the model?"),
                                       QStringLiteral("The build is stopped. The photos stay, so you can start it again, also in another way."),
                                       QStringLiteral("Go on"), QStringLiteral("Stop"));
    if (!*alive || !stop) co_return;
    const QString id = scan_.id;
    // A build in this app is stopped before the server is told, so it is not still working on a
    // scan already cancelled there. For a build on the server or on another computer only the
    // server call below is made.
    if (LocalBuild::isRunning(api_->store(), id)) co_await LocalBuild::cancel(api_->store(), id);
    if (!*alive) co_return;
    const std::shared_ptr<ScanApi> api = api_;
    const std::function<QCoro::Task<BuildingScan>()> action = [api, id]() { return api->cancel(id); };
    co_await run(action);
}

// Marks the scan as complete on the server; nothing is decided locally. The card then follows the
// status in the answer, so a failed call leaves the scan as it was, with the error shown.
QCoro::Task<> ScanDetailScreen::confirmScan()
{
    const LifeGuard::Token alive = life_.token();
    const bool yes = co_await ScanUi::ask(
        this, QStringLiteral("Is this building complete?"),
        QStringLiteral("The 3D model and its rooms are final. The raw photos stay on the server for 30 days, so you can still "
                       "rebuild the model or add pictures; then they are deleted by themselves (or earlier, whenever you choose "
                       "\"Delete photos now\"). Afterwards only the optimised 3D model and its rooms remain."),
        QStringLiteral("Not yet"), QStringLiteral("Building complete"));
    if (!*alive || !yes) co_return;
    const QString id = scan_.id;
    const std::shared_ptr<ScanApi> api = api_;
    const std::function<QCoro::Task<BuildingScan>()> action = [api, id]() { return api->confirm(id); };
    co_await run(action);
}

// Once the answer reports no photos, confirmedStatus() switches to its text about the model alone
// and drops the rebuild and delete buttons, since both depend on the photo count.
QCoro::Task<> ScanDetailScreen::discardPhotos()
{
    const LifeGuard::Token alive = life_.token();
    const bool yes = co_await ScanUi::ask(this, QStringLiteral("Delete the raw photos now?"),
                                      QStringLiteral("The photos are deleted from the server for good. The 3D model and the rooms "
                                                     "stay, but the model can no longer be rebuilt."),
                                      QStringLiteral("Keep"), QStringLiteral("Delete photos"));
    if (!*alive || !yes) co_return;
    const QString id = scan_.id;
    const std::shared_ptr<ScanApi> api = api_;
    const std::function<QCoro::Task<BuildingScan>()> action = [api, id]() { return api->discardPhotos(id); };
    co_await run(action);
}

QCoro::Task<> ScanDetailScreen::renameScan()
{
    const LifeGuard::Token alive = life_.token();
    const AskTextOptions options{.initial = scan_.name};
    const QString title = QStringLiteral("Name of the building");
    const std::optional<QString> name = co_await askText(this, title, options);
    // Cancelling gives no value and a name of blanks trims to nothing; both leave the old name.
    // Otherwise the trimmed text is sent, so "  Old mill " becomes "Old mill".
    if (!*alive || !name || name->trimmed().isEmpty()) co_return;
    const QString id = scan_.id;
    const QString trimmed = name->trimmed();
    const std::shared_ptr<ScanApi> api = api_;
    const std::function<QCoro::Task<BuildingScan>()> action = [api, id, trimmed]() { return api->rename(id, trimmed); };
    co_await run(action);
}

QCoro::Task<> ScanDetailScreen::deleteScan()
{
    const LifeGuard::Token alive = life_.token();
    const bool yes = co_await ScanUi::ask(this, QStringLiteral("Delete this scan?"),
                                      u'"' + scan_.name + QStringLiteral("\" with its photos, model and rooms is deleted from the server."),
                                      QStringLiteral("Cancel"), QStringLiteral("Delete"));
    if (!*alive || !yes) co_return;
    // Does not use run(), because removing gives back no scan to show. On failure the page stays
    // open with the error.
    const CallResult<void> removed = co_await tryCall(api_->remove(scan_.id));
    if (!*alive) co_return;
    if (!removed) co_return setError(removed.error());
    // Must be set before the page goes, as the destructor passes it to onClosed.
    deleted_ = true;
    // If popPage() reports that it had no page to close, the screen removes itself. deleteLater()
    // waits for the event loop, because this member function is still running.
    if (!popPage(this)) deleteLater();
}

// Asks for two thresholds, lets the server separate the rooms again and puts the result in place
// of the current plan. Until that answer arrives, and also when it fails, the present rooms are
// untouched.
QCoro::Task<> ScanDetailScreen::findRooms()
{
    const LifeGuard::Token alive = life_.token();
    auto* dialog = new AskDialog(this, QStringLiteral("Find the rooms again"), QStringLiteral("Find the rooms"));
    dialog->setObjectName(QStringLiteral("find-rooms-dialog"));
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    auto text = [column](const QString& t, bool small = false) {
        auto* l = new QLabel(t);
        l->setWordWrap(true);
        if (small) l->setProperty("textStyle", QStringLiteral("bodySmall"));
        column->addWidget(l);
        return l;
    };
    text(QStringLiteral("Rooms are separated where there is a narrow gap, like a door. Your edits are replaced; \"Undo\" brings "
                        "them back."));
    // The slider works in whole steps, turned into metres here: step 5 is 0.4 + 0.5 = 0.90 m, and
    // the range 0 to 16 covers 0.40 to 2.00 m.
    auto doorText = [](int step) {
        return QStringLiteral("Narrowest door that separates two rooms: ") + QString::number(0.4 + 0.1 * step, 'f', 2) +
               QStringLiteral(" m");
    };
    // Steps of half a square metre from 1: step 4 is 1 + 2 = 3.0 m², and the range 0 to 38 covers
    // 1.0 to 20.0 m².
    auto areaText = [](int step) {
        return QStringLiteral("Smallest room: ") + QString::number(1 + 0.5 * step, 'f', 1) + QStringLiteral(" m²");
    };
    QLabel* doorLabel = text(doorText(5));
    auto* door = new QSlider(Qt::Horizontal);
    door->setObjectName(QStringLiteral("find-rooms-door"));
    door->setRange(0, 16);
    door->setValue(5);
    column->addWidget(door);
    QLabel* areaLabel = text(areaText(4));
    auto* area = new QSlider(Qt::Horizontal);
    area->setObjectName(QStringLiteral("find-rooms-area"));
    area->setRange(0, 38);
    area->setValue(4);
    column->addWidget(area);
    connect(door, &QSlider::valueChanged, doorLabel, [doorLabel, doorText](int v) { doorLabel->setText(doorText(v)); });
    connect(area, &QSlider::valueChanged, areaLabel, [areaLabel, areaText](int v) { areaLabel->setText(areaText(v)); });
    text(QStringLiteral("A smaller door value splits more, a bigger one joins rooms that are open to each other."), true);
    dialog->setBody(body);
    // The same values as the sliders' starting steps 5 and 4, so all three places have to be
    // changed together.
    double doorWidth = 0.9, minArea = 3.0;
    // Repeats the formulas of doorText and areaText, which must agree or the server would be asked
    // for something other than what the labels showed. Reading the sliders on acceptance means
    // they are not needed once the dialog has closed.
    connect(dialog, &QDialog::accepted, body, [&doorWidth, &minArea, door, area] {
        doorWidth = 0.4 + 0.1 * door->value();
        minArea = 1 + 0.5 * area->value();
    });
    const bool go = (co_await ScanUi::dialogResult(dialog)).value_or(false);
    if (!*alive || !go) co_return;
    const CallResult<RoomPlanPtr> found = co_await tryCall(api_->detectRooms(scan_.id, doorWidth, minArea));
    if (!*alive) co_return;
    if (!found) co_return setError(QStringLiteral("The rooms could not be found again: ") + found.error());
    // The dialog and the message both promise that Undo brings the earlier rooms back, so the
    // result goes in through apply and not through reset, which loadModel() uses for the first
    // plan.
    rooms_.apply(*found);
    showMessage(this, QString::number((*found)->rooms().size()) + QStringLiteral(" room(s) found. Undo brings your earlier rooms back."));
}
