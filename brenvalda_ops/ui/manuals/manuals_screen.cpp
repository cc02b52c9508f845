/*
 * Shows the manuals as one column per part with a tile per point, and lets managers upload,
 * revise, mark and remove the PDFs behind them. build reads the store and gives the tiles handlers
 * that start coroutines: a click leads to open or upload, a menu choice to manage. Changes go to
 * the server through the ManualsScreens calls and are followed by a sync, as nothing here writes
 * to the store itself. Client, file picker, sync and cache come from hooks kept per store. The
 * screen's coroutines hold a QPointer to it, because it may be destroyed while they wait.
 */
#include "ui/manuals/manuals_screen.h"
#include "ui/theme/display_theme.h"

#include "model/access.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/offline_cache.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/store_state.h"
#include "services/sync_service.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/offline_note.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// Five minutes, for the requests that carry a whole PDF: the upload, the download of a version and
// the cached fetch.
constexpr std::int64_t manualsScreenFileMillis = 300'000;
const QString manualsScreenNotConnected = QStringLiteral("Not connected to the server.");

// The default file picker. Cancelling and a file that can't be opened both give none, and upload
// then stops without a message. The whole file is read into memory.
std::optional<ManualsPlatform::PickedFile> manualsScreenPickFile(QWidget* from, const QString& title)
{
    const QString path = QFileDialog::getOpenFileName(from, title, QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return ManualsPlatform::PickedFile{QFileInfo(path).fileName(), file.readAll()};
}

// Gives null when the widget has no AppServices around it, which callers treat as not being
// connected.
std::shared_ptr<ApiClient> manualsScreenClientOf(QWidget* from)
{
    AppServices* services = AppScope::of(from);
    return services ? services->session().client() : nullptr;
}

// The default sync hook; without AppServices it finishes at once and does nothing.
QCoro::Task<> manualsScreenDeviceSync(QWidget* context)
{
    AppServices* services = AppScope::of(context);
    if (services) co_await services->sync().syncNow();
}

OfflineCache* manualsScreenCacheOf(QWidget* context)
{
    AppServices* services = AppScope::of(context);
    return services ? &services->offlineCache() : nullptr;
}

// Goes through the store's hook and not straight to manualsScreenDeviceSync, so a replaced hook is
// used by every action of the screen.
QCoro::Task<> manualsScreenSync(QWidget* context, const Repo& repo) { co_await ManualsPlatform::syncNow(repo)(context); }

// The manage menu's choices, carried as the actions' data.
const QString manualsChoiceUpload = QStringLiteral("upload");
const QString manualsChoiceRevision = QStringLiteral("revision");
const QString manualsChoiceNeeds = QStringLiteral("needsApproval");
const QString manualsChoiceVersions = QStringLiteral("versions");
const QString manualsChoiceRemove = QStringLiteral("remove");
// A prefix and not a whole choice: the menu appends the key of the approval state, and manage cuts
// the prefix off again before parsing.
const QString manualsChoiceState = QStringLiteral("state:");

// Empty for notNeeded, which the menu doesn't offer as a state; that is reached through the "Needs
// authority approval" toggle.
QString manualsStateMenuText(ManualApproval s)
{
    switch (s) {
    case ManualApproval::sent: return QStringLiteral("Mark as sent to the authority");
    case ManualApproval::approved: return QStringLiteral("Mark as approved");
    case ManualApproval::rejected: return QStringLiteral("Mark as rejected");
    case ManualApproval::toSend: return QStringLiteral("Mark as still to send");
    case ManualApproval::notNeeded: break;
    }
    return {};
}

QString manualsTileApprovalText(ManualApproval s)
{
    switch (s) {
    case ManualApproval::notNeeded: return QStringLiteral("No approval needed");
    case ManualApproval::toSend: return QStringLiteral("Approval: to send");
    case ManualApproval::sent: return QStringLiteral("Approval: sent");
    case ManualApproval::approved: return QStringLiteral("Approved");
    case ManualApproval::rejected: return QStringLiteral("Rejected");
    }
    return {};
}

// A tile is a button holding a layout of wrapped texts: it is as high as they need, which a
// plain button, sized by its own text, does not know.
class ManualTile : public QPushButton {
public:
    static constexpr int kMinHeight = 56;
    // The button has no text of its own, so its own hint says nothing about the labels inside. The
    // wider of the two widths is taken, and the height comes from the layout with 56 as the floor.
    QSize sizeHint() const override
    {
        const QSize own = QPushButton::sizeHint();
        if (!layout()) return own;
        const QSize inner = layout()->sizeHint();
        return {std::max(own.width(), inner.width()), std::max(kMinHeight, inner.height())};
    }
    QSize minimumSizeHint() const override
    {
        if (!layout()) return QPushButton::minimumSizeHint();
        const QSize inner = layout()->minimumSize();
        return {inner.width(), std::max(kMinHeight, inner.height())};
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Wrapped labels grow as the tile narrows, so the parent layout must ask for the height at the
    // real width. The total variant includes the layout's margins.
    int heightForWidth(int width) const override
    {
        return layout() ? std::max(kMinHeight, layout()->totalHeightForWidth(width)) : QPushButton::heightForWidth(width);
    }
};

// The label is made without a parent; it gets one when the layout it is added to belongs to a
// widget.
QLabel* manualsLabel(const QString& text, const QString& key = {}, bool muted = false)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (!key.isEmpty()) l->setObjectName(key);
    if (muted) l->setProperty("muted", true);
    return l;
}

// The revision, date and uploader of a version, each only when set.
QString manualsVersionLine(const std::optional<QString>& revision, const std::optional<QString>& at, const QString& by)
{
    QStringList bits;
    // Blank text is tested after trimming, but the revision is shown as it was stored.
    if (revision && !revision->trimmed().isEmpty()) bits.append(*revision);
    if (at && !at->isEmpty()) bits.append(formDate(*at));
    if (!by.isEmpty()) bits.append(by);
    return bits.join(QStringLiteral(" · "));
}

// The revision dialog: completes with the text as typed, none on "Cancel".
QCoro::Task<std::optional<QString>> manualsAskRevision(QWidget* context, QString title, QString current, QString button)
{
    auto* dialog = new AskDialog(context, title, button);
    auto* field = new QLineEdit(current, dialog);
    field->setObjectName(QStringLiteral("manual-revision"));
    field->setPlaceholderText(QStringLiteral("e.g. Rev 3, Amendment 2"));
    field->setToolTip(QStringLiteral("Revision (optional)"));
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(manualsLabel(QStringLiteral("Revision (optional)"), {}, true));
    column->addWidget(field);
    dialog->setBody(body);
    // Enter in the field counts as pressing the accept button.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // The handlers capture copies of this result, and the coroutine waits on it at the end. An
    // accepted dialog first completes it with the text and later, when deleted, with none, so the
    // first completion has to be the one that counts.
    ModalResult<QString> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result, field](int code) {
        // Accepting an empty field gives an empty string, not none, so callers can tell clearing
        // the revision from cancelling.
        result.complete(code == QDialog::Accepted ? std::optional<QString>(field->text()) : std::nullopt);
    });
    // Covers a dialog that is destroyed with its parent and never emits finished; without this the
    // waiting coroutine would not resume.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    field->setFocus();
    co_return co_await result;
}

// A note for a state: the field's text on "Save", none otherwise.
QCoro::Task<std::optional<QString>> manualsAskNote(QWidget* context, QString title, QString label)
{
    // Built like manualsAskRevision, with the same two completions, but the field starts empty and
    // the label doubles as its placeholder.
    auto* dialog = new AskDialog(context, title, QStringLiteral("Save"));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("manual-note"));
    field->setPlaceholderText(label);
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(manualsLabel(label, {}, true));
    column->addWidget(field);
    dialog->setBody(body);
    ModalResult<QString> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result, field](int code) {
        // "Save" on an empty field yields an empty note, which manualApproval still sends; none
        // means the dialog was dismissed and manage drops the change.
        result.complete(code == QDialog::Accepted ? std::optional<QString>(field->text()) : std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_return co_await result;
}

// A dialog nobody can dismiss, shown while the task runs; the task's failure is passed on.
template <typename T>
QCoro::Task<T> manualsBusy(QWidget* context, QString text, std::function<QCoro::Task<T>()> task)
{
    // CustomizeWindowHint turns off the default title bar buttons, so no close button is offered.
    // The context may be null, which leaves the dialog without a parent.
    auto* dialog = new QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::CustomizeWindowHint);
    dialog->setObjectName(QStringLiteral("manuals-busy"));
    dialog->setModal(true);
    auto* row = new QHBoxLayout(dialog);
    auto* spinner = new QProgressBar(dialog);
    // A range of 0 to 0 makes QProgressBar show a moving busy bar in place of a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(80);
    row->addWidget(spinner);
    row->addWidget(manualsLabel(text, QStringLiteral("manuals-busy-text")));
    // Escape and closing the frame do nothing while the task runs.
    const QMetaObject::Connection stay = QObject::connect(dialog, &QDialog::rejected, dialog, [dialog] { dialog->show(); });
    // The dialog is a child of the window and can be destroyed with it during the wait, so it is
    // reached through a guard afterwards.
    QPointer<QDialog> guard(dialog);
    dialog->show();
    // tryCall holds the failure back until the dialog has been taken down; an exception passing
    // straight through would leave it on the screen.
    CallResult<T> value = co_await tryCall(task);
    if (guard) {
        // The handler that shows the dialog again must go first, or a late rejection could bring
        // it back before deleteLater takes effect.
        QObject::disconnect(stay);
        guard->hide();
        guard->deleteLater();
    }
    // Rethrown so that the tryCall around the steps in upload or open can report it.
    if (!value) std::rethrow_exception(value.failure());
    co_return std::move(*value);
}

// What a tile says under its title: the upload hint, the file's details for managers, else the date.
QString manualsTileSubtitle(const std::optional<ManualFile>& info, bool has, bool manager)
{
    // has implies that info is set, because tile derives it from info->hasFile(); the branches
    // below dereference info on that ground.
    QString subtitle;
    if (!has) {
        subtitle = manager ? QStringLiteral("No manual - tap to upload") : QStringLiteral("No manual yet");
    } else if (manager) {
        QStringList bits{info->fileName()};
        // The revision and the date are left out when unset, so the shortest form is the file name
        // alone.
        if (info->revision()) bits.append(*info->revision());
        if (info->uploadedAt()) bits.append(formDate(*info->uploadedAt()));
        subtitle = bits.join(QStringLiteral(" · "));
    } else {
        subtitle = QStringLiteral("Latest version · ") + formDate(info->uploadedAt());
    }
    return subtitle;
}

// The approval state line under a point that needs the authority's approval.
QHBoxLayout* manualsTileApprovalRow(const ManualPoint& point, const ManualFile& info, bool has)
{
    // The state also sets the colour when there is no file yet, although the text then says just
    // "Needs approval".
    const ManualApproval state = info.approval();
    const QColor colour = ManualsScreens::approvalColor(state);
    auto* approvalRow = new QHBoxLayout;
    auto* icon = new IconLabel(QStringLiteral("verified"), 16);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    approvalRow->addWidget(icon);
    auto* text = manualsLabel(has ? manualsTileApprovalText(state) : QStringLiteral("Needs approval"),
                              QStringLiteral("approval-") + point.id);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // The property holds the colour with its alpha as #AARRGGBB, while the style sheet gets the
    // plain #RRGGBB form.
    text->setProperty("approvalColor", colour.name(QColor::HexArgb));
    approvalRow->addWidget(text, 1);
    return approvalRow;
}

} // namespace

namespace ManualsPlatform {

namespace {
// The outside services the screen depends on, with the app's own as defaults. StoreState looks
// them up by store.
struct ManualsHooks {
    PickFile pickFile = manualsScreenPickFile;
    ClientOf clientOf = manualsScreenClientOf;
    SyncNow syncNow = manualsScreenDeviceSync;
    CacheOf cacheOf = manualsScreenCacheOf;
};
} // namespace

// Returns a reference to the stored hook, so assigning to the result replaces it for that store.
// The three accessors below work the same way.
PickFile& pickFile(const Repo& store) { return StoreState::of<ManualsHooks>(store).pickFile; }
ClientOf& clientOf(const Repo& store) { return StoreState::of<ManualsHooks>(store).clientOf; }
SyncNow& syncNow(const Repo& store) { return StoreState::of<ManualsHooks>(store).syncNow; }
CacheOf& cacheOf(const Repo& store) { return StoreState::of<ManualsHooks>(store).cacheOf; }

} // namespace ManualsPlatform

namespace ManualsScreens {

QColor approvalColor(std::optional<ManualApproval> state)
{
    const DisplayTheme& theme = displayThemeOf(nullptr);
    // A missing state is coloured like toSend.
    switch (state.value_or(ManualApproval::toSend)) {
    case ManualApproval::notNeeded: return theme.scheme.onSurfaceVariant;
    case ManualApproval::toSend: return theme.look.warn;
    case ManualApproval::sent: return theme.look.info;
    case ManualApproval::approved: return theme.look.ok;
    case ManualApproval::rejected: return theme.look.bad;
    }
    // Reached just for a value outside the enum, since the switch covers each named state.
    return theme.look.warn;
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 mib = 1'048'576;
    // Kilobytes are rounded up, so 1 byte shows as "1 KB" and 1025 bytes as "2 KB"; 0 stays "0
    // KB". From 1,048,576 bytes on, one decimal is used: 1,572,864 gives "1.5 MB".
    if (bytes < mib) return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return QString::number(static_cast<double>(bytes) / mib, 'f', 1) + QStringLiteral(" MB");
}

// Puts the label of the part before that of the point. A point without a part, or whose part isn't
// found, gets its own label alone.
QString fullName(const ManualPoint& point, const RecordLookup& store)
{
    if (point.part) {
        if (const auto part = Manuals::point(*point.part, store)) return part->label + u' ' + point.label;
    }
    return point.label;
}

// Reduces a name to its last path component, with runs of other characters turned into single
// hyphens. "docs\Ops Manual (v2).pdf" becomes "Ops Manual (v2).pdf", then the stem
// "Ops-Manual-v2-", and after trimming "Ops-Manual-v2.pdf".
QString safeFileName(const QString& name)
{
    QString base = name;
    base.replace(u'\\', u'/');
    base = base.section(u'/', -1);
    // A dot in first place doesn't start an extension: ".pdf" is all stem and ends up as
    // "pdf.pdf".
    const qsizetype dot = base.lastIndexOf(u'.');
    QString stem = dot > 0 ? base.left(dot) : base;
    QString ext = dot > 0 ? base.mid(dot + 1) : QStringLiteral("pdf");
    // Letters and digits of any script are kept, so accented names survive. Being static, the
    // expression is built once.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]+"));
    stem.replace(other, QStringLiteral("-"));
    ext.replace(other, QString());
    while (stem.startsWith(u'-')) stem.remove(0, 1);
    while (stem.endsWith(u'-')) stem.chop(1);
    // A stem made up of punctuation is empty by now, so "***.pdf" becomes "manual.pdf". The next
    // line does the same for an extension, as in "report.".
    if (stem.isEmpty()) stem = QStringLiteral("manual");
    if (ext.isEmpty()) ext = QStringLiteral("pdf");
    return stem + u'.' + ext;
}

QString manualPath(const QString& pointId)
{
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb" and doesn't add a level
    // to the path.
    return QStringLiteral("/api/manuals/") + QString::fromUtf8(QUrl::toPercentEncoding(pointId));
}

// The arguments are taken by value so that they live in the coroutine's frame while the request is
// under way.
QCoro::Task<> uploadManual(std::shared_ptr<ApiClient> client, QString pointId, QByteArray bytes, QString fileName,
                           QString revision)
{
    ApiQuery query;
    // Name and revision travel in the query because the request body is the bare PDF.
    query.append({QString::fromLatin1("name"), fileName});
    // A blank revision is left out of the request altogether.
    if (!revision.trimmed().isEmpty()) query.append({QString::fromLatin1("revision"), revision.trimmed()});
    RequestOptions options;
    options.waitMillis = manualsScreenFileMillis;
    const QByteArray method("PUT");
    const QString path = manualPath(pointId);
    const QString type = QStringLiteral("application/pdf");
    const ApiResponse answer = co_await client->send(method, path, query, bytes, type, options);
    ApiClient::decode(answer);
}

QCoro::Task<> deleteManual(std::shared_ptr<ApiClient> client, QString pointId)
{
    const QString path = manualPath(pointId);
    co_await client->deleteJson(path);
}

// The body carries just the settings to change; manage sends either the revision or the approval
// flag, not both.
QCoro::Task<> manualSettings(std::shared_ptr<ApiClient> client, QString pointId, JsonObject body)
{
    const QString path = manualPath(pointId) + QString::fromLatin1("/settings");
    co_await client->postJson(path, std::move(body));
}

QCoro::Task<> manualApproval(std::shared_ptr<ApiClient> client, QString pointId, ManualApproval status,
                             std::optional<QString> note)
{
    JsonObject body;
    body["status"] = toJson(ManualApprovals::key(status));
    // Without a note the key is absent; an empty note is sent as an empty string.
    if (note) body["note"] = toJson(*note);
    const QString path = manualPath(pointId) + QString::fromLatin1("/approval");
    co_await client->postJson(path, std::move(body));
}

// Fetches one numbered version. The current file is not read this way: open gets it through the
// offline cache.
QCoro::Task<QByteArray> downloadManual(std::shared_ptr<ApiClient> client, QString pointId, int version)
{
    RequestOptions options;
    options.waitMillis = manualsScreenFileMillis;
    ApiQuery query;
    query.append({QString::fromLatin1("version"), QString::number(version)});
    const QString path = manualPath(pointId);
    const ApiResponse answer = co_await client->getBytes(path, query, options);
    QByteArray bytes = answer.body;
    co_return bytes;
}

} // namespace ManualsScreens

ManualsScreen::ManualsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("manuals-screen"));
    // build gets the page as an argument and doesn't rely on page_, which is assigned after the
    // constructor returns.
    page_ = new BuiltPage(repo, QStringLiteral("Manuals"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

// Packs what build derives from the width into one number, so two widths with equal numbers give
// the same layout. From 1050 on it is 1. Below that, 2 marks the long chip text and the column
// width is multiplied by 4: a width of 400 gives 4 * 334 = 1336, and 800 gives 2 + 4 * 340 = 1362.
// The packed values start at 1000, so they can't meet the 1.
int ManualsScreen::layoutFor(int width) const
{
    if (width - 50 >= 1000) return 1;
    return (width >= 760 ? 2 : 0) + 4 * std::clamp(width - 66, 250, 340);
}

void ManualsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // layoutFor is never negative, so a negative builtLayout_ means nothing has been built to
    // compare with. Resizing from 800 to 1000 keeps 1362 and causes no rebuild.
    if (builtLayout_ >= 0 && layoutFor(width()) != builtLayout_) page_->builder()->scheduleRebuild();
}

QWidget* ManualsScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    // With nobody signed in this is false, and the page has no menus, upload tiles or approval
    // states.
    const bool manager = me && ManualsOfPerson::canManageManuals(*me);
    const bool wide = width() >= 760;
    // Recorded from the same width that the code below uses. The limits 760, 1000, 250 and 340 and
    // the offsets 50 and 66 appear again there and must change together with layoutFor, or a
    // resize would miss a rebuild.
    builtLayout_ = layoutFor(width());

    QList<QWidget*> actions;
    if (manager) {
        const auto toSend = ManualLookups::manualsToSend(repo_);
        // The chip is left out when nothing waits to be sent.
        if (!toSend.isEmpty()) {
            const int n = static_cast<int>(toSend.size());
            auto* chip = new QLabel(wide ? QStringLiteral("%1 to send to the authority").arg(n)
                                         : QStringLiteral("%1 to send").arg(n));
            chip->setObjectName(QStringLiteral("manuals-to-send"));
            chip->setStyleSheet(QStringLiteral("color: %1;").arg(ManualsScreens::approvalColor(ManualApproval::toSend).name()));
            actions.append(chip);
        }
    }
    int all = 0, withFile = 0;
    for (const ManualPoint& part : Manuals::parts()) {
        QList<ManualPoint> points = Manuals::pointsOf(part.id, repo_);
        // The part itself can have a manual too, so it is counted along with its points: a part
        // with three points adds four to the total.
        points.prepend(part);
        for (const ManualPoint& p : points) {
            ++all;
            if (ManualLookups::manualFile(repo_, p.id)) ++withFile;
        }
    }
    auto* uploaded = new QLabel(QStringLiteral("%1/%2 uploaded").arg(withFile).arg(all));
    uploaded->setObjectName(QStringLiteral("manuals-uploaded"));
    actions.append(uploaded);
    page->setActions(actions);

    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(12);
    const int available = width();
    const bool sideBySide = available - 50 >= 1000;
    for (const ManualPoint& part : Manuals::parts()) {
        QWidget* column = partColumn(part, manager);
        // Below the limit each column has a fixed width, for example 334 in a screen 400 wide, and
        // the row scrolls sideways when the columns don't fit.
        if (!sideBySide) column->setFixedWidth(std::clamp(available - 66, 250, 340));
        // Side by side the columns share the width equally. Aligning to the top lets a short card
        // keep its own height.
        columns->addWidget(column, sideBySide ? 1 : 0, Qt::AlignTop);
    }
    // Takes up the space left over, so fixed columns stay together at the left.
    if (!sideBySide) columns->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("manuals-columns"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(sideBySide ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->setWidget(row);
    return scroll;
}

QWidget* ManualsScreen::partColumn(const ManualPoint& part, bool manager)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("manuals-part-") + part.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Holds the points under the part, without the part itself, which gets the "Whole" tile first.
    const QList<ManualPoint> points = Manuals::pointsOf(part.id, repo_);

    auto* header = new QFrame;
    header->setProperty("highlighted", true);
    auto* headerRow = new QHBoxLayout(header);
    auto* title = new QLabel(part.label);
    QFont big = title->font();
    big = scaledFont(big, 1.5);
    big.setWeight(QFont::Black);
    title->setFont(big);
    headerRow->addWidget(title);
    headerRow->addStretch();
    if (!points.isEmpty()) {
        // Unlike the total at the top of the page, this count leaves out the manual of the whole
        // part, so the columns' counts need not add up to that total.
        int with = 0;
        for (const ManualPoint& p : points)
            if (ManualLookups::manualFile(repo_, p.id)) ++with;
        headerRow->addWidget(manualsLabel(QStringLiteral("%1/%2").arg(with).arg(points.size()),
                                          QStringLiteral("manuals-count-") + part.id));
    }
    column->addWidget(header);
    column->addWidget(tile(part, QStringLiteral("Whole ") + part.label, manager, true));
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Lines go between points, so there is none before the first.
        if (i > 0) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            column->addWidget(line);
        }
        column->addWidget(tile(points[i], points[i].label, manager, false));
    }
    if (points.isEmpty()) {
        // The part with id "om-c" words its empty state in terms of base activities.
        const QString text = part.id == QLatin1String("om-c") ? QStringLiteral("No base activities yet.")
                                                             : QStringLiteral("No points under ") + part.label + u'.';
        auto* hint = new EmptyHint(QStringLiteral("description"), text);
        hint->setObjectName(QStringLiteral("manuals-empty-") + part.id);
        column->addWidget(hint);
    }
    column->addStretch();
    return card;
}

// The manager's menu of a point: upload or replace, revision, approval, versions, remove.
QToolButton* ManualsScreen::tileMenuButton(const ManualPoint& point, const std::optional<ManualFile>& info, bool has)
{
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("manage-") + point.id);
    menuButton->setToolTip(QStringLiteral("Manage"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // The menu is a child of its button, so it goes when a rebuild drops the tile.
    auto* menu = new QMenu(menuButton);
    // Each action carries its choice as data, which the handler at the end passes to manage; the
    // visible text can change freely.
    auto add = [menu](const QString& text, const QString& choice) {
        QAction* a = menu->addAction(text);
        a->setData(choice);
        return a;
    };
    add(has ? QStringLiteral("Replace with a new version") : QStringLiteral("Upload PDF"), manualsChoiceUpload);
    if (has) add(info->revision() ? QStringLiteral("Change revision") : QStringLiteral("Add revision"), manualsChoiceRevision);
    // Offered without a file as well, so a point can be marked before its first upload.
    QAction* needs = add(QStringLiteral("Needs authority approval"), manualsChoiceNeeds);
    needs->setCheckable(true);
    // The tick shows the stored value. Choosing the action makes manage invert the stored value
    // again; the action's own new check state isn't read.
    needs->setChecked(info && info->needsApproval());
    // States apply to a file that needs approval. The current one is skipped, so a manual already
    // sent is offered approved, rejected and to send.
    if (has && info->needsApproval()) {
        menu->addSeparator();
        const ManualApproval current = info->approval();
        for (ManualApproval s : {ManualApproval::sent, ManualApproval::approved, ManualApproval::rejected, ManualApproval::toSend}) {
            if (s == current) continue;
            add(manualsStateMenuText(s), manualsChoiceState + ManualApprovals::key(s));
        }
    }
    // The history can outlive the file, so the versions stay reachable after the current manual
    // has been removed.
    if (has || (info && !info->history().isEmpty())) {
        menu->addSeparator();
        add(QStringLiteral("Versions"), manualsChoiceVersions);
    }
    if (has) add(QStringLiteral("Remove"), manualsChoiceRemove);
    menuButton->setMenu(menu);
    // Copied for the handler, because point refers to an element of a list that lives no longer
    // than the build.
    const ManualPoint p = point;
    connect(menu, &QMenu::triggered, this, [this, p](QAction* a) { manage(p, a->data().toString()); });
    return menuButton;
}

QWidget* ManualsScreen::tile(const ManualPoint& point, const QString& label, bool manager, bool highlighted)
{
    const std::optional<ManualFile> info = ManualLookups::manualInfo(repo_, point.id);
    // Information about a point can exist without a file, for instance an approval flag or old
    // versions, so both have to be tested.
    const bool has = info && info->hasFile();

    auto* box = new ManualTile;
    box->setObjectName(QStringLiteral("manual-") + point.id);
    box->setFlat(true);
    box->setProperty("highlighted", highlighted);
    box->setProperty("hasManual", has);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(box);
    auto* lead = new IconLabel(has ? QStringLiteral("picture_as_pdf") : QStringLiteral("description"), 22);
    lead->setObjectName(QStringLiteral("manual-icon-") + point.id);
    // The look's green: the night's is the disc's own, the day's a deeper one under the white icon.
    if (has)
        lead->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 16px;")
                            .arg(cssColour(ScreenColours::now().onFill), displayThemeOf(this).look.ok.name()));
    row->addWidget(lead);
    auto* texts = new QVBoxLayout;
    auto* title = manualsLabel(label);
    QFont semi = title->font();
    semi.setWeight(QFont::DemiBold);
    title->setFont(semi);
    texts->addWidget(title);
    const QString subtitle = manualsTileSubtitle(info, has, manager);
    // The visible texts are child labels and the button has no text, so assistive tools get the
    // name and description set here.
    box->setAccessibleName(label);
    box->setAccessibleDescription(subtitle);
    auto* sub = manualsLabel(subtitle, QStringLiteral("manual-subtitle-") + point.id, true);
    // Caps the subtitle at two lines with two pixels to spare, so a long file name can't stretch
    // the tile.
    sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(sub);
    // The approval state is shown to managers alone, and just for points flagged as needing
    // approval.
    if (manager && info && info->needsApproval()) texts->addLayout(manualsTileApprovalRow(point, *info, has));
    row->addLayout(texts, 1);

    if (manager) row->addWidget(tileMenuButton(point, info, has));

    const ManualPoint p = point;
    // A click opens the manual for anyone when there is a file, and starts an upload for a manager
    // when there is none. For others an empty tile has no action.
    if (has) {
        connect(box, &QPushButton::clicked, this, [this, p] { open(p, std::nullopt, std::nullopt); });
    } else if (manager) {
        connect(box, &QPushButton::clicked, this, [this, p] { upload(p); });
    }
    return box;
}

// Carries out one server change, syncs, and then shows the message or the error. A failed sync
// counts as a failure of the whole, so the success message is not shown then.
QCoro::Task<> ManualsScreen::run(std::function<QCoro::Task<>()> call, QString message)
{
    QPointer<ManualsScreen> self(this);
    // Capturing by reference works because steps is awaited within this same coroutine, whose
    // frame outlives it.
    const auto steps = [&]() -> QCoro::Task<> {
        co_await call();
        co_await manualsScreenSync(this, repo_);
    };
    const CallResult<void> done = co_await tryCall(steps);
    // The screen may have been destroyed during the wait; showMessage needs it, so the outcome is
    // dropped in that case.
    if (!self) co_return;
    if (!done)
        showMessage(this, done.errorOr(QStringLiteral("Server not reachable: ") + done.error()), {.error = true});
    else
        showMessage(this, message);
}

// Carries out a choice from a tile's menu. The arguments are copies, since a rebuild can delete
// the menu and tile that started this while it still waits.
QCoro::Task<> ManualsScreen::manage(ManualPoint point, QString choice)
{
    QPointer<ManualsScreen> self(this);
    const std::shared_ptr<ApiClient> client = ManualsPlatform::clientOf(repo_)(this);
    // Checked before any dialog opens, so nobody types a revision or note that can't be sent.
    if (!client) {
        showMessage(this, manualsScreenNotConnected, {.error = true});
        co_return;
    }
    const std::optional<ManualFile> info = ManualLookups::manualInfo(repo_, point.id);
    const QString name = ManualsScreens::fullName(point, repo_);
    const QString id = point.id;
    if (choice == manualsChoiceUpload) {
        co_await upload(point);
    } else if (choice == manualsChoiceRemove) {
        if (info && info->hasFile()) co_await remove(point);
    } else if (choice == manualsChoiceVersions) {
        if (info) co_await showVersions(point);
    } else if (choice == manualsChoiceRevision) {
        const QString current = info ? info->revision().value_or(QString()) : QString();
        const std::optional<QString> text =
            co_await manualsAskRevision(this, QStringLiteral("Revision of ") + name, current, QStringLiteral("Save"));
        // None means cancelled. An empty text goes on and is sent as an empty revision.
        if (!text || !self) co_return;
        const QString revision = *text;
        JsonObject body;
        body["revision"] = toJson(revision);
        const QString done = QStringLiteral("Revision saved");
        // Every capturing lambda is made before its co_await: GCC 12 destroys one made inside a
        // co_await operand twice, which dropped a shared reference too many.
        const std::function<QCoro::Task<>()> call = [client, id, body]() -> QCoro::Task<> {
            co_await ManualsScreens::manualSettings(client, id, body);
        };
        co_await run(call, done);
    } else if (choice == manualsChoiceNeeds) {
        // Inverts the stored flag; a point without any information counts as not flagged and so
        // becomes flagged.
        const bool value = !(info && info->needsApproval());
        const QString done = name + (value ? QStringLiteral(" needs the authority's approval") : QStringLiteral(" no longer needs approval"));
        JsonObject body;
        body["needsApproval"] = value;
        const std::function<QCoro::Task<>()> call = [client, id, body]() -> QCoro::Task<> {
            co_await ManualsScreens::manualSettings(client, id, body);
        };
        co_await run(call, done);
    } else if (choice.startsWith(manualsChoiceState)) {
        // Cuts off "state:" and parses the rest; a key that isn't recognised ends the action
        // without a message.
        const std::optional<ManualApproval> state = ManualApprovals::parse(toJson(choice.mid(manualsChoiceState.size())));
        if (!state) co_return;
        std::optional<QString> note;
        // Sent and rejected ask for a note first. For approved and to send the note stays none,
        // and manualApproval leaves it out of the body.
        if (*state == ManualApproval::sent || *state == ManualApproval::rejected) {
            const bool sent = *state == ManualApproval::sent;
            const QString title = sent ? QStringLiteral("Mark as sent to the authority") : QStringLiteral("Mark as rejected");
            const QString label = sent ? QStringLiteral("Protocol or PEC reference (optional)") : QStringLiteral("Reason (optional)");
            note = co_await manualsAskNote(this, title, label);
            if (!note || !self) co_return;
        }
        const ManualApproval s = *state;
        const QString done = name + QStringLiteral(": ") + ManualApprovals::label(s).toLower();
        const std::function<QCoro::Task<>()> call = [client, id, s, note]() -> QCoro::Task<> {
            co_await ManualsScreens::manualApproval(client, id, s, note);
        };
        co_await run(call, done);
    }
}

QCoro::Task<> ManualsScreen::upload(ManualPoint point)
{
    QPointer<ManualsScreen> self(this);
    const std::shared_ptr<ApiClient> client = ManualsPlatform::clientOf(repo_)(this);
    if (!client) {
        showMessage(this, manualsScreenNotConnected, {.error = true});
        co_return;
    }
    const std::optional<ManualsPlatform::PickedFile> picked =
        ManualsPlatform::pickFile(repo_)(this, QStringLiteral("Choose the PDF for ") + point.label);
    // The file dialog runs its own event loop, so the screen can be gone here even though nothing
    // has been awaited yet.
    if (!picked || !self) co_return;
    // The suffix alone decides, whatever its case, so "Manual.PDF" is accepted.
    QString ext = QFileInfo(picked->name).suffix().toLower();
    if (ext != QLatin1String("pdf")) {
        showMessage(this, QStringLiteral("Only PDF files can be uploaded."), {.error = true});
        co_return;
    }
    const QString fileName = picked->name;
    const std::optional<QString> revision =
        co_await manualsAskRevision(this, QStringLiteral("Upload ") + fileName, QString(), QStringLiteral("Upload"));
    // Cancelling the revision dialog cancels the upload; an empty revision doesn't.
    if (!revision || !self) co_return;
    const QByteArray bytes = picked->bytes;
    const QString id = point.id;
    const QString rev = *revision;
    // The busy dialog covers the upload itself and is closed before the sync starts.
    const auto steps = [&]() -> QCoro::Task<> {
        const QString busy = QStringLiteral("Uploading ") + fileName + QStringLiteral("...");
        // The task returns a bool because manualsBusy hands back a value; the true is not read by
        // anyone.
        const std::function<QCoro::Task<bool>()> task = [client, id, bytes, fileName, rev]() -> QCoro::Task<bool> {
            co_await ManualsScreens::uploadManual(client, id, bytes, fileName, rev);
            co_return true;
        };
        co_await manualsBusy<bool>(this, busy, task);
        co_await manualsScreenSync(this, repo_);
    };
    const CallResult<void> done = co_await tryCall(steps);
    if (!self) co_return;
    if (done) {
        showMessage(this, QStringLiteral("Uploaded ") + fileName + QStringLiteral(" to ") + point.label);
        co_return;
    }
    // The prefix tells an error reported as an API error from other failures. A failed sync ends
    // here too, as it is one of the steps.
    showMessage(this, (done.isApiError() ? QStringLiteral("Could not upload: ") : QStringLiteral("Server not reachable: ")) + done.error(),
                {.error = true});
}

QCoro::Task<> ManualsScreen::remove(ManualPoint point)
{
    QPointer<ManualsScreen> self(this);
    const std::shared_ptr<ApiClient> client = ManualsPlatform::clientOf(repo_)(this);
    const std::optional<ManualFile> info = ManualLookups::manualFile(repo_, point.id);
    // Stops without a message: manage has already reported a missing client, and without a file
    // there is nothing to remove.
    if (!client || !info) co_return;
    const QString fileName = info->fileName();
    const bool yes = co_await confirm(this, QStringLiteral("Remove manual?"),
                                      fileName + QStringLiteral(" will be removed from ") + point.label +
                                          QStringLiteral(" for everyone. It stays in the versions."),
                                      QStringLiteral("Remove"));
    if (!yes || !self) co_return;
    const auto steps = [&]() -> QCoro::Task<> {
        co_await ManualsScreens::deleteManual(client, point.id);
        co_await manualsScreenSync(this, repo_);
    };
    const CallResult<void> done = co_await tryCall(steps);
    if (!self) co_return;
    if (done)
        showMessage(this, QStringLiteral("Removed ") + fileName);
    else
        showMessage(this, QStringLiteral("Could not remove the manual: ") + done.error(), {.error = true});
}

// Lists the current file and the older versions in a bottom sheet, waits for a pick, and passes it
// to open.
QCoro::Task<> ManualsScreen::showVersions(ManualPoint point)
{
    QPointer<ManualsScreen> self(this);
    const std::optional<ManualFile> info = ManualLookups::manualInfo(repo_, point.id);
    if (!info) co_return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("manual-versions"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(manualsLabel(QStringLiteral("Versions of ") + ManualsScreens::fullName(point, repo_),
                                   QStringLiteral("manual-versions-title")));
    // The row handlers are made before the sheet exists, so they share a pointer that is filled in
    // later. The QPointer inside turns null if the sheet is destroyed.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    // Captures column by reference, so it may be used just while this function sets up the rows.
    auto addRow = [&column](const QString& key, int version, const QString& title, const QStringList& lines) {
        auto* b = new QPushButton;
        b->setObjectName(key);
        b->setFlat(true);
        auto* row = new QHBoxLayout(b);
        auto* disc = new QLabel(QString::number(version));
        disc->setAlignment(Qt::AlignCenter);
        disc->setFixedSize(32, 32);
        row->addWidget(disc);
        auto* texts = new QVBoxLayout;
        texts->addWidget(manualsLabel(title));
        for (const QString& l : lines)
            if (!l.isEmpty()) texts->addWidget(manualsLabel(l, {}, true));
        row->addLayout(texts, 1);
        // A plain button doesn't take its height from the layout inside, so it is set from the
        // number of lines: two lines give 40 + 36 = 76. Empty lines are counted here though they
        // get no label.
        b->setMinimumHeight(40 + 18 * static_cast<int>(lines.size()));
        column->addWidget(b);
        return b;
    };
    if (info->hasFile()) {
        QStringList lines{manualsVersionLine(info->revision(), info->uploadedAt(), info->uploadedBy())};
        if (info->needsApproval()) lines.append(ManualApprovals::label(info->approval()));
        if (info->approvalNote()) lines.append(*info->approvalNote());
        QPushButton* b = addRow(QStringLiteral("manual-version-current"), info->version(),
                                info->fileName() + QStringLiteral(" (current, ") + ManualsScreens::sizeText(info->size()) + u')',
                                lines);
        // Closes with -1 for the current file; the rows of older versions close with their own
        // version number.
        connect(b, &QPushButton::clicked, content, [sheet] { if (*sheet) (*sheet)->close(QVariant(-1)); });
    }
    for (const ManualVersion& v : info->history()) {
        QStringList lines{manualsVersionLine(v.revision, v.uploadedAt, v.uploadedBy.value_or(QString()))};
        if (v.approval) lines.append(ManualApprovals::label(*v.approval));
        QPushButton* b = addRow(QStringLiteral("manual-version-%1").arg(v.version), v.version, v.fileName, lines);
        const int n = v.version;
        connect(b, &QPushButton::clicked, content, [sheet, n] { if (*sheet) (*sheet)->close(QVariant(n)); });
    }
    column->addStretch();
    BottomSheet::Options options;
    options.maxHeightFraction = 0.7;
    *sheet = new BottomSheet(this, content, options);
    const std::optional<QVariant> picked = co_await (*sheet)->open();
    if (*sheet) (*sheet)->deleteLater();
    // Closing the sheet without a pick ends here.
    if (!self || !picked || !picked->isValid()) co_return;
    const int version = picked->toInt();
    // The current file is opened without a version, so it goes through the cache as a click on the
    // tile does.
    if (version < 0) {
        co_await open(point, std::nullopt, std::nullopt);
        co_return;
    }
    // Looked up again, as the store may have changed while the sheet was open. A version no longer
    // in the history keeps the name "manual.pdf".
    const std::optional<ManualFile> now = ManualLookups::manualInfo(repo_, point.id);
    QString fileName = QStringLiteral("manual.pdf");
    if (now)
        for (const ManualVersion& v : now->history())
            if (v.version == version) fileName = v.fileName;
    co_await open(point, version, fileName);
}

// Opens the current file through the offline cache when version is none, and otherwise downloads
// that version from the server.
QCoro::Task<> ManualsScreen::open(ManualPoint point, std::optional<int> version, std::optional<QString> fileName)
{
    QPointer<ManualsScreen> self(this);
    const std::shared_ptr<ApiClient> client = ManualsPlatform::clientOf(repo_)(this);
    // Just a numbered version needs the client up front. The current file may still be held on the
    // device, so a missing client is left to the fetch below.
    if (version && !client) {
        showMessage(this, manualsScreenNotConnected, {.error = true});
        co_return;
    }
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && ManualsOfPerson::canManageManuals(*me);
    const std::optional<ManualFile> info = ManualLookups::manualInfo(repo_, point.id);
    const QString name = ManualsScreens::fullName(point, repo_);
    // A given name wins; next a manager sees the uploaded file's name, and others get the point's
    // full name with ".pdf".
    QString shown = fileName ? *fileName
                    : manager && info ? info->fileName()
                                      : name + QStringLiteral(".pdf");
    shown = ManualsScreens::safeFileName(shown);
    OfflineCache* cache = ManualsPlatform::cacheOf(repo_)(this);
    const QString id = point.id;
    // Filled in by steps through its reference capture and read once they have succeeded.
    CachedFile file;
    const auto steps = [&]() -> QCoro::Task<> {
        if (version) {
            const int n = *version;
            const QString busy = QStringLiteral("Opening ") + name + QStringLiteral("...");
            const std::function<QCoro::Task<QByteArray>()> task = [client, id, n]() -> QCoro::Task<QByteArray> {
                QByteArray bytes = co_await ManualsScreens::downloadManual(client, id, n);
                co_return bytes;
            };
            // Older versions bypass the cache, so each opening downloads them again.
            file.bytes = co_await manualsBusy<QByteArray>(this, busy, task);
        } else {
            // Thrown inside steps, so it reaches the user through the same message as any other
            // failure to open.
            if (!cache) throw std::runtime_error("no device storage");
            const QString key = ManualFile::idFor(id);
            const QString path = ManualsScreens::manualPath(id);
            const QString unreachable = QStringLiteral("No server can be reached");
            const QString busy = QStringLiteral("Opening ") + name + QStringLiteral("...");
            const std::function<QCoro::Task<CachedFile>()> task = [cache, key, path, client, unreachable]() -> QCoro::Task<CachedFile> {
                // Handed to the cache, which supplies the etag; fetchCached passes it on with the
                // request for this manual's path.
                const OfflineCache::Fetch fetch = [client, path, unreachable](std::optional<QString> etag) -> QCoro::Task<CachedFetch> {
                    // Raised within the fetch and not before it, so cache->get still runs when
                    // there is no server connection.
                    if (!client) throw ApiException(0, unreachable);
                    CachedFetch fetched = co_await client->fetchCached(path, etag, manualsScreenFileMillis);
                    co_return fetched;
                };
                CachedFile got = co_await cache->get(key, fetch);
                co_return got;
            };
            file = co_await manualsBusy<CachedFile>(this, busy, task);
        }
    };
    const CallResult<void> opened = co_await tryCall(steps);
    if (!self) co_return;
    if (!opened) {
        showMessage(this, QStringLiteral("Could not open the manual: ") + opened.error(), {.error = true});
        co_return;
    }
    // The manual opens all the same; the note just tells the reader that the copy came from the
    // device.
    if (file.offline) {
        if (const auto note = offlineNote(file)) showMessage(this, *note);
    }
    pushPage(this, new PdfViewScreen(file.bytes, shown));
}
