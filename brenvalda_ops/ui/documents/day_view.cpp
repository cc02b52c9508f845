/*
 * Shows the expected documents of one activity on one day, optionally for a single duty, together
 * with the files in the day's server folder. build() draws the document rows from the repo, and
 * folderSection() draws what loadFiles() last fetched, as told by filesState_. Operations that may
 * change the files run as coroutines and call reloadFiles() when they are done, which asks for a
 * rebuild before and after the fetch. Because the page can be closed during a wait, each coroutine
 * checks a QPointer to it before touching its members again.
 */
#include "ui/documents/day_view.h"

#include "forms/day_documents.h"
#include "forms/document_rights.h"
#include "forms/duty_lists.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "services/api_client.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/documents_api.h"
#include "ui/documents/hand_made.h"
#include "ui/documents/manual_docs.h"
#include "ui/theme/display_theme.h"
#include "ui/shared/pdf/pdf_open.h"
#include "ui/documents/purge_day.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/standard_keys.h"
#include "ui/shared/forms/doc_status_chip.h"
#include "util/dates.h"
#include "util/names.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString dayViewTitle(const RecordLookup& lookup, const QString& activityId, const QString& date)
{
    const std::optional<Activity> activity = Lookups::activity(lookup, activityId);
    return activity ? activity->displayName() + QStringLiteral(" · ") + formDate(date) : QStringLiteral("Documents");
}

// Required and optional items are joined, so the badge count and the item list cover both. Without
// a status the list is empty.
QStringList dayViewMissing(const ExpectedDoc& doc)
{
    return doc.status ? doc.status->missing + doc.status->optionalMissing : QStringList();
}

} // namespace

// The tests run from the most to the least finished state, so a document that is both complete and
// generated gets the check mark. A generated but incomplete one counts as partial. Without a form
// there is neither colour nor status, and checkRow() then adds no chip.
DayRowLook dayRowLook(const ExpectedDoc& doc, const DisplayLook& look)
{
    if (doc.complete()) return {QStringLiteral("check_circle"), look.ok, DocStatus::complete};
    if (doc.generated()) return {QStringLiteral("hourglass_top"), look.warn, DocStatus::partial};
    // Before its PDF the chip says what the form itself still lacks, as its editor does: a
    // form that only waits for the server is not missing data.
    if (doc.formId) return {QStringLiteral("radio_button_unchecked"), look.bad, DutyDocs::status(doc).value_or(DocStatus::pending)};
    return {QStringLiteral("radio_button_unchecked"), std::nullopt, std::nullopt};
}

QUrl dayFolderBrowseUrl(const QString& baseUrl, const QString& folder, const QString& token)
{
    QStringList segments;
    // Each segment is encoded on its own so that the slashes between them stay separators. Empty
    // parts are dropped: "A B//C" becomes "A%20B/C".
    for (const QString& segment : folder.split(u'/', Qt::SkipEmptyParts)) segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QString base = baseUrl;
    while (base.endsWith(u'/')) base.chop(1);
    // The parts are already percent-encoded, so strict parsing takes the text as it stands;
    // malformed text gives an invalid QUrl instead of a corrected one.
    return QUrl(base + QStringLiteral("/browse/") + segments.join(u'/') + QStringLiteral("/?t=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(token)),
                QUrl::StrictMode);
}

// Tells the state in words: the note or "Not started" without a form, "Waiting for upload" before
// the PDF exists, then the file name with its local time, such as "plan.pdf · 14:05".
QString dayRowSubtitle(const ExpectedDoc& doc)
{
    if (!doc.formId) return doc.note.value_or(QStringLiteral("Not started"));
    if (!doc.generated()) return QStringLiteral("Waiting for upload");
    const QString name = doc.document->record().str("fileName").value_or(QString());
    // A missing or unreadable time gives an invalid QDateTime, and the subtitle is then the file
    // name alone.
    const QDateTime at = QDateTime::fromString(doc.document->record().str("generatedAt").value_or(QString()), Qt::ISODateWithMs);
    return at.isValid() ? name + QStringLiteral(" · ") + hhmm(toLocal(at)) : name;
}

DayView::DayView(PeopleServices services, QString activityId, QString date, std::optional<QString> dutyId,
                 std::optional<QString> title, QWidget* parent)
    : DocumentsPage(services, parent), activityId_(std::move(activityId)), date_(std::move(date)), dutyId_(std::move(dutyId))
{
    setObjectName(QStringLiteral("day-view"));
    // A given title wins over the one made from activity and date. The buttons are checked at each
    // build because the user's rights come from repo records, which can change while the page is
    // open.
    setUp(title.value_or(dayViewTitle(*services_.repo, activityId_, date_)), [this] {
        refreshActions();
        return build();
    });
    // The call from the first build returned early for want of a title bar, so the buttons are
    // made here, after setUp().
    refreshActions();
}

void DayView::started()
{
    refreshActions();
    // The first listing starts here; until then filesState_ is not pending and build() can show
    // the documents without waiting for the server.
    reloadFiles();
}

// Gives an empty path when the activity is not found; openInBrowser() and loadFiles() test for
// that and stop. An activity without a base passes an empty optional on to dayFolder().
QString DayView::folder() const
{
    const std::optional<Activity> activity = Lookups::activity(*services_.repo, activityId_);
    if (!activity) return {};
    const std::optional<Base>& base = activity->base();
    return dayFolder(base ? std::optional<QString>(base->folder()) : std::nullopt, activity->folder(), date_);
}

bool DayView::isOffice() const
{
    const SyncRecord* me = services_.repo->me();
    // Without a record of the user nobody counts as office, so the managing actions stay hidden.
    return me && DocumentRights::isOffice(Person(*me));
}

// Managing files takes both the office right and a server client, because these operations work on
// the server folder.
bool DayView::canManage() const { return services_.session && services_.session->client() && isOffice(); }

void DayView::addDocument()
{
    runManual([this]() { return addManualDocument(this, services_, folder(), folderLabel()); });
}

void DayView::openInBrowser()
{
    const std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    const QString path = folder();
    if (!client || path.isEmpty()) return;
    LinkOpener::open(*services_.repo, dayFolderBrowseUrl(client->baseUrl(), path, client->token().value_or(QString())));
}

// Syncs first and lists the folder afterwards, so both the rows and the files are renewed. The
// result of the sync is not looked at: a failed one still leads to a new listing.
QCoro::Task<> DayView::refresh()
{
    QPointer<DayView> self(this);
    // Offline: the file list says so itself.
    if (services_.sync) co_await tryCall(services_.sync->syncNow());
    // The page may have been closed during the sync.
    if (self) reloadFiles();
}

void DayView::refreshActions()
{
    // The first build runs while the page is being made, before its title bar exists.
    if (!scaffold_) return;
    const ActionState state{.canManage = canManage(), .office = isOffice(), .server = services_.session && services_.session->client()};
    // This runs at every build, so equal state must end here; otherwise each rebuild would replace
    // the buttons and close a menu that is open on one of them.
    if (actionState_ == state) return;
    actionState_ = state;
    // Deferred deletion lets a button finish its own event if that event led here. The menu of the
    // day button is its child and goes with it.
    for (QWidget* action : actions_) action->deleteLater();
    actions_.clear();
    // Puts a button in the title bar and records it in actions_, from where the next change of
    // state removes it. The caller connects the returned button.
    const auto add = [this](const char* name, const char* icon, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(materialIcon(QString::fromLatin1(icon)));
        button->setToolTip(tip);
        scaffold_->addAction(button);
        actions_.append(button);
        return button;
    };
    if (state.canManage) {
        connect(add("create-by-hand", "edit_document", QStringLiteral("Create by hand (preview before publish)")), &QToolButton::clicked, this,
                [this] { createByHand(this, *services_.repo, activityId_, date_); });
        connect(add("add-document", "note_add", QStringLiteral("Add a document")), &QToolButton::clicked, this, [this] { addDocument(); });
    }
    if (state.server)
        connect(add("day-open-browser", "open_in_browser", QStringLiteral("Open the folder in the browser")), &QToolButton::clicked, this,
                [this] { openInBrowser(); });
    // Pulling the page down is no desktop gesture: the page's refresh button (and F5) does it.
    QToolButton* reload = add("day-refresh", "refresh", QStringLiteral("Refresh"));
    markRefreshButton(reload);
    connect(reload, &QToolButton::clicked, this, [this] { refresh(); });
    // This menu depends on the office right alone, so unlike the buttons above it is also there
    // without a server client.
    if (state.office) {
        QToolButton* more = add("day-menu", "more_vert", QString());
        // With InstantPopup a press opens the menu directly, so the button needs no click handler.
        more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(more);
        QAction* purge = menu->addAction(QStringLiteral("Delete all data of this day..."));
        purge->setObjectName(QStringLiteral("purge"));
        purge->setData(QStringLiteral("purge"));
        more->setMenu(menu);
        connect(purge, &QAction::triggered, this, [this] { runPurge(); });
    }
}

// Starts the listing and returns without waiting; the outcome arrives through filesState_ and the
// filesLoaded signal.
void DayView::reloadFiles() { loadFiles(); }

QString DayView::folderLabel() const
{
    const std::optional<Activity> activity = Lookups::activity(*services_.repo, activityId_);
    return (activity ? activity->name() : QString()) + QStringLiteral(" · ") + formDate(date_);
}

// The operation is taken by value so that the lambda and its captures live in this coroutine's
// frame during the wait; the callers pass temporaries that are gone by then. It must return true
// only when files were changed, since that alone triggers a new listing.
QCoro::Task<> DayView::runManual(std::function<QCoro::Task<bool>()> operation)
{
    QPointer<DayView> self(this);
    const bool changed = co_await operation();
    if (changed && self) reloadFiles();
}

QCoro::Task<> DayView::runPurge()
{
    QPointer<DayView> self(this);
    // A purge that was not carried out returns false and leaves the present listing alone.
    const bool done = co_await purgeDay(this, services_, activityId_, date_);
    if (done && self) reloadFiles();
}

QCoro::Task<> DayView::loadFiles()
{
    QPointer<DayView> self(this);
    // The local shared pointer keeps the client alive through the wait, even if the session lets
    // go of it.
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    const QString path = folder();
    // Without a client or a folder the state and the files stay as they were, and filesLoaded is
    // not emitted.
    if (!client || path.isEmpty()) co_return;
    // The number tells overlapping requests apart. If request 2 starts while 1 is waiting, the
    // answer to 1 finds request_ at 2 and is dropped, whichever of the two arrives first.
    const int request = ++request_;
    filesState_ = FilesState::pending;
    builder_->scheduleRebuild();
    const CallResult<QList<JsonObject>> files = co_await tryCall(DocumentsApi::listFiles(client, path));
    // A later request replaces this one.
    if (!self || request != request_) co_return;
    // A failure also empties files_, so names from an earlier listing do not linger. Both members
    // are set before the rebuild is asked for and before the signal, so listeners see the final
    // state.
    filesState_ = files ? FilesState::loaded : FilesState::failed;
    files_ = files ? *files : QList<JsonObject>();
    builder_->scheduleRebuild();
    Q_EMIT filesLoaded();
}

// Builds one document row with a folded details part below it, which holds the missing items and
// the buttons. A tap on the entry folds the details in or out.
QWidget* DayView::checkRow(const ExpectedDoc& doc)
{
    auto* frame = new QFrame;
    // The key names the row and remembers whether it is unfolded. It is the label until a form
    // exists and the form's id afterwards, so a row whose form has just been created starts
    // folded.
    const QString key = doc.formId.value_or(doc.label);
    frame->setObjectName(QStringLiteral("day-row-") + key);
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    const DisplayTheme& theme = displayThemeOf(this);
    const DayRowLook look = dayRowLook(doc, theme.look);
    const QStringList missing = dayViewMissing(doc);
    auto* entry = new ListEntry(doc.context ? docTitle(*doc.context) : doc.label, {.icon = look.icon, .subtitle = dayRowSubtitle(doc)}, frame);
    entry->setObjectName(QStringLiteral("day-entry-") + key);
    if (look.colour && entry->leading()) entry->leading()->setColour(*look.colour);
    // Limits the subtitle to two text lines and 2 spare pixels: a line spacing of 16 gives a
    // height of 34.
    if (entry->subtitleLabel()) entry->subtitleLabel()->setMaximumHeight(entry->subtitleLabel()->fontMetrics().lineSpacing() * 2 + 2);
    // The badge is for forms still without a PDF. The items themselves are listed in the details
    // whenever there are any.
    if (doc.formId && !doc.generated() && !missing.isEmpty()) {
        auto* badge = new QLabel(QStringLiteral("%1 missing").arg(missing.size()), entry);
        badge->setObjectName(QStringLiteral("day-missing-badge"));
        badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(theme.look.warn.name()));
        entry->addTitleView(badge);
    }
    if (look.status) entry->addTitleView(new DocStatusChip(look.status, entry));
    l->addWidget(entry);

    auto* details = new QWidget(frame);
    details->setObjectName(QStringLiteral("day-details"));
    auto* d = new QVBoxLayout(details);
    d->setContentsMargins(48, 0, 12, 8);
    for (const QString& item : missing) {
        // A long item wraps inside the page instead of widening it past the window.
        auto* line = new QLabel(QStringLiteral("• ") + item, details);
        line->setObjectName(QStringLiteral("day-missing-item"));
        line->setWordWrap(true);
        d->addWidget(line);
    }
    auto* buttons = new QHBoxLayout;
    if (doc.formId) {
        auto* open = new QPushButton(QStringLiteral("Open / correct"), details);
        open->setObjectName(QStringLiteral("day-open"));
        // The id is copied into the handler, because doc is a reference that is good only during
        // the build.
        const QString formId = *doc.formId;
        connect(open, &QPushButton::clicked, this, [this, formId] { openForm(this, *services_.repo, formId); });
        buttons->addWidget(open);
    }
    if (doc.generated()) {
        auto* pdf = new QPushButton(QStringLiteral("PDF"), details);
        pdf->setObjectName(QStringLiteral("day-pdf"));
        const DocumentRec document = *doc.document;
        const QString docId = document.id();
        connect(pdf, &QPushButton::clicked, this, [this, docId] {
            // The document is looked up again at the click, so the handler uses the record the
            // repo holds then and does nothing if there is none. mid(4) drops the four-character
            // prefix of the id: "doc:abc" gives "abc".
            if (const auto found = Lookups::documentFor(*services_.repo, docId.mid(4))) openServerPdf(this, *services_.repo, services_.session, *found);
        });
        buttons->addWidget(pdf);
    }
    buttons->addStretch(1);
    d->addLayout(buttons);
    // An unfolded row stays unfolded while the page shows it, through every sync.
    details->setVisible(unfolded_.contains(key));
    l->addWidget(details);
    // With details as the context object, the connection ends when the row is deleted in a
    // rebuild. The set unfolded_ belongs to the page, and the next row with this key reads it.
    connect(entry, &ListEntry::tapped, details, [this, details, key] {
        details->setVisible(!details->isVisible());
        if (details->isVisible()) unfolded_.insert(key);
        else unfolded_.remove(key);
    });
    return frame;
}

// Draws the server folder according to filesState_: a progress bar while a request runs, an
// offline row after a failure, otherwise the files. The first two return early, so earlier file
// names are not shown then.
QWidget* DayView::folderSection(const QList<ExpectedDoc>& shown)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    if (filesState_ == FilesState::pending) {
        auto* bar = new QProgressBar(box);
        bar->setObjectName(QStringLiteral("day-files-progress"));
        // A range from 0 to 0 makes the bar show activity without a percentage, as the length of
        // the request is unknown.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        l->addWidget(bar);
        return box;
    }
    if (filesState_ == FilesState::failed) {
        auto* row = new ListEntry(QStringLiteral("Server folder not reachable (offline)"), {.icon = QStringLiteral("cloud_off"), .tappable = false}, box);
        row->setObjectName(QStringLiteral("day-files-offline"));
        l->addWidget(row);
        return box;
    }
    // Holds the file names that the shown documents refer to. Empty names are left out, so a
    // listed file without a name cannot pass as linked.
    QSet<QString> linked;
    for (const ExpectedDoc& doc : shown)
        if (doc.document && !doc.document->record().str("fileName").value_or(QString()).isEmpty()) linked.insert(doc.document->record().str("fileName").value_or(QString()));
    auto* card = new SectionCard(QStringLiteral("Files in the server folder (%1)").arg(files_.size()), {}, box);
    card->setObjectName(QStringLiteral("day-files"));
    if (files_.isEmpty()) card->addWidget(new QLabel(QStringLiteral("The folder is empty."), card));
    const QString path = folder();
    for (const JsonObject& file : files_) {
        const Json* nameValue = file.if_contains("name");
        // The name comes from server JSON and may have another type: a number 7 becomes the text
        // "7", and a missing name becomes an empty string.
        const QString name = nameValue ? (nameValue->is_string() ? toQString(nameValue->as_string()) : toQString(JsonText::serializeStd(*nameValue)))
                                       : QString();
        const bool isLinked = linked.contains(name);
        // The office edits or removes what no form document claims.
        QToolButton* more = nullptr;
        if (!isLinked && canManage()) {
            more = new QToolButton;
            more->setObjectName(QStringLiteral("day-file-menu-") + name);
            more->setIcon(materialIcon(QStringLiteral("more_vert")));
            more->setPopupMode(QToolButton::InstantPopup);
            more->setToolTip(QStringLiteral("Edit or remove"));
            auto* menu = new QMenu(more);
            QAction* edit = menu->addAction(materialIcon(QStringLiteral("edit")), QStringLiteral("Edit"));
            edit->setObjectName(QStringLiteral("day-file-edit"));
            QAction* remove = menu->addAction(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove"));
            remove->setObjectName(QStringLiteral("day-file-remove"));
            more->setMenu(menu);
            // Path and name are captured by value, because the loop variables are gone when the
            // menu is used.
            connect(edit, &QAction::triggered, this, [this, path, name] {
                runManual([this, path, name]() { return editManualFile(this, services_, path, folderLabel(), name); });
            });
            connect(remove, &QAction::triggered, this, [this, path, name] {
                runManual([this, path, name]() { return deleteManualFile(this, services_, path, name); });
            });
        }
        auto* row = new ListEntry(name,
                                  {.icon = QStringLiteral("picture_as_pdf"),
                                   .subtitle = isLinked ? QStringLiteral("current version") : QStringLiteral("added by hand or not linked to a form"),
                                   .trailing = more},
                                  card);
        row->setObjectName(QStringLiteral("day-file-") + name);
        if (row->leading()) row->leading()->setColour(displayThemeOf(this).look.bad);
        // A listed file has no document record of its own, so one is made for the click with just
        // the two fields set here. The path joins folder and name: "A/B" and "x.pdf" give
        // "A/B/x.pdf".
        connect(row, &ListEntry::tapped, this, [this, path, name] {
            SyncRecord stand(QStringLiteral("doc:file"), QStringLiteral("document"));
            stand.setField(QStringLiteral("path"), FieldValue{toJson(path + u'/' + name), {}, std::nullopt});
            stand.setField(QStringLiteral("fileName"), FieldValue{toJson(name), {}, std::nullopt});
            openServerPdf(this, *services_.repo, services_.session, DocumentRec(stand));
        });
        card->addWidget(row);
    }
    if (canManage()) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("note_add")), QStringLiteral("Add a document"), card);
        add->setObjectName(QStringLiteral("day-files-add"));
        connect(add, &QPushButton::clicked, this, [this] { addDocument(); });
        card->addWidget(add);
    }
    l->addWidget(card);
    return box;
}

// Makes the page from top to bottom: the summary, the document rows, then the server folder. The
// rows and the tally are worked out anew from the repo each time, while the files come from the
// last listing.
QWidget* DayView::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Activity> activity = Lookups::activity(repo, activityId_);
    if (!activity) {
        auto* hint = new EmptyHint(QStringLiteral("description"), QStringLiteral("Activity not found"));
        hint->setObjectName(QStringLiteral("documents-hint"));
        return hint;
    }
    const QList<ExpectedDoc> docs = expectedDocs(repo, *activity, date_);
    QList<ExpectedDoc> shown;
    // With a duty given, only its documents are kept, and the tally below counts just those: 3
    // complete out of 5 reads "3 of 5 documents complete".
    for (const ExpectedDoc& doc : docs)
        if (!dutyId_ || doc.dutyId == dutyId_) shown.append(doc);
    const DayDocuments::Tally tally = DayDocuments::tally(shown);

    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    const QColor colour = tally.allDone() ? displayThemeOf(this).look.ok : displayThemeOf(this).look.warn;
    auto* summary = new SectionCard(tally.counted == 0 ? QStringLiteral("Nothing recorded for this day")
                                                       : QStringLiteral("%1 of %2 documents complete").arg(tally.done).arg(tally.counted),
                                    {.subtitle = QStringLiteral("Folder: ") + folder(),
                                     .icon = tally.allDone() ? QStringLiteral("verified") : QStringLiteral("pending")},
                                    page);
    summary->setObjectName(QStringLiteral("day-summary"));
    // The selector names the card itself so that the tint does not pass on to the widgets inside
    // it. HexArgb keeps the alpha value, which the plain colour name would drop, leaving the card
    // in full colour.
    summary->setStyleSheet(QStringLiteral("#day-summary { background: %1; }").arg(withOpacity(colour, 0.08).name(QColor::HexArgb)));
    l->addWidget(summary);

    if (dutyId_) {
        auto* card = new SectionCard(QString(), {}, page);
        card->setObjectName(QStringLiteral("day-docs"));
        if (shown.isEmpty()) card->addWidget(new QLabel(QStringLiteral("No documents for this duty yet."), card));
        for (const ExpectedDoc& doc : shown) card->addWidget(checkRow(doc));
        l->addWidget(card);
    } else {
        const QList<Shift> shifts = activity->shifts();
        for (const Shift shift : shifts) {
            // The shift is named only when the activity has more than one; a single card needs no
            // heading to tell it apart.
            auto* card = new SectionCard(shifts.size() > 1 ? label(shift) + QStringLiteral(" shift") : QString(), {}, page);
            card->setObjectName(QStringLiteral("day-shift-") + key(shift));
            for (const ExpectedDoc& doc : shown)
                if (doc.shift == shift) card->addWidget(checkRow(doc));
            l->addWidget(card);
        }
    }
    // The section is left out until a listing has been requested, which also covers a page that
    // has no server client.
    if (filesState_ != FilesState::none) l->addWidget(folderSection(shown));
    return page;
}
