/*
 * Shows the server's full backups and runs the calls that make, cancel, download and confirm them.
 * Answers land in listing_ or error_, and the cards are rebuilt from these together with the
 * status record in the repo. As long as the answers say that a backup is being made, a single-shot
 * timer repeats load() every two seconds; once a backup requested here has ended, a sync follows.
 * The calls are coroutines, and after a wait they check that the widget still exists before they
 * touch a member again.
 */
#include "ui/backup/backup_body.h"
#include "ui/theme/display_theme.h"

#include "model/backup_status.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/admin_api.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/standard_keys.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

QString backupTime(const QDateTime& time) { return toLocal(time).toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

QString backupSize(qint64 bytes)
{
    // The unit is chosen from the exact count before rounding: 999,600 bytes are below a million
    // and read "1000 KB", while 1,499,999 bytes read "1 MB". Only gigabytes keep a decimal, and
    // fewer than 500 bytes read "0 KB".
    if (bytes >= 1'000'000'000) return QString::number(bytes / 1e9, 'f', 1) + QStringLiteral(" GB");
    if (bytes >= 1'000'000) return QString::number(std::llround(bytes / 1e6)) + QStringLiteral(" MB");
    return QString::number(std::llround(bytes / 1e3)) + QStringLiteral(" KB");
}

namespace {

QLabel* backupSmall(const QString& text, const QString& name = {})
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

} // namespace

BackupBody::BackupBody(PeopleServices services, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("backup-body"));
    // This is the default opener. download() calls whatever function is set at that moment, so a
    // replacement may be put in at any time after construction.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder calls build() for each rebuild, so the handlers only change members and then ask
    // it for a new page.
    builder_ = new RepoBuilder(*services_.repo, [this] { return build(); });
    layout->addWidget(builder_);
    // Single shot, so that each answer decides whether to ask again. A repeating timer would send
    // a call every two seconds even while the one before is still waiting.
    poll_.setSingleShot(true);
    poll_.setInterval(pollMillis);
    connect(&poll_, &QTimer::timeout, this, [this] { load(); });
}

// The services are looked up on the first show and not in the constructor, because AppScope::of()
// starts from this widget, which by then sits among its parents. A session or sync service passed
// in by the caller is kept; only null ones are filled in. started_ turns later shows into plain
// ones without another load.
void BackupBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    if (AppServices* app = AppScope::of(this)) {
        if (!services_.session) services_.session = &app->session();
        if (!services_.sync) services_.sync = &app->sync();
    }
    // Queued, so the first load starts from the event loop after this show event is done, not in
    // the middle of it.
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
}

void BackupBody::say(const QString& text) { showMessage(this, text); }

// Fetches the listing for the first show, the poll timer and the refresh button. A failure sets
// only error_ and leaves the earlier listing in place; a success clears the error. Without a
// session client it returns at once, with neither a rebuild nor loaded().
QCoro::Task<> BackupBody::load()
{
    QPointer<BackupBody> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    CallResult<JsonObject> answer = co_await tryCall(AdminApi::backups(client));
    if (!self) co_return;
    if (!answer) {
        error_ = answer.error();
    } else {
        listing_ = std::move(*answer);
        error_.reset();
        // Drops a poll still pending from before, for instance when Refresh was pressed between
        // two polls. Only an answer that says a backup is being made starts the timer again.
        poll_.stop();
        const Json* making = listing_->if_contains("making");
        if (making && making->is_bool() && making->as_bool()) {
            poll_.start();
        } else if (requested_) {
            // requested_ stays true from make() across the polls, so this runs once for each
            // request, on the first answer without the "making" flag. It ends the busy state and
            // syncs, because the "Last made" line is read from the repo and not from the listing.
            requested_ = false;
            if (services_.sync) services_.sync->syncNow();
        }
    }
    builder_->scheduleRebuild();
    Q_EMIT loaded();
}

// Marks the request before the call goes out, so the rebuilt row shows the busy button and Cancel
// while the server has yet to answer. A failed call takes the mark back and shows the error. After
// a success the mark stays until load() finds the backup ended.
QCoro::Task<> BackupBody::make()
{
    QPointer<BackupBody> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    requested_ = true;
    builder_->rebuild();
    CallResult<JsonObject> answer = co_await tryCall(AdminApi::makeBackup(client));
    if (!self) co_return;
    if (!answer) {
        requested_ = false;
        builder_->scheduleRebuild();
        say(answer.error());
        co_return;
    }
    // The answer is the new listing. A poll follows two seconds later whatever its "making" flag
    // says, so the end of the request is noticed in load() alone.
    listing_ = std::move(*answer);
    poll_.stop();
    poll_.start();
    builder_->scheduleRebuild();
}

// cancelling_ turns away a second press while the first call waits, and keeps the Cancel button
// disabled in the rebuilt row. requested_ is left as it is: the cancel call only asks, and the
// next load() tells whether the backup has ended.
QCoro::Task<> BackupBody::cancel()
{
    QPointer<BackupBody> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client || cancelling_) co_return;
    cancelling_ = true;
    builder_->rebuild();
    const CallResult<JsonObject> answer = co_await tryCall(AdminApi::cancelBackup(client));
    if (!self) co_return;
    cancelling_ = false;
    if (!answer) say(answer.error());
    // The make call ends with the server's word on it; a backup of another device stops too.
    poll_.stop();
    // The two seconds count anew from here, after a failed cancel as well, since the backup may
    // then still be running.
    poll_.start();
    builder_->scheduleRebuild();
}

// Gets a link for the named backup and hands it to the system browser, so the zip itself does not
// pass through this program. The link is a path, which is put behind the base address of the same
// client that asked for it.
QCoro::Task<> BackupBody::download(QString name)
{
    QPointer<BackupBody> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    const CallResult<QString> link = co_await tryCall(AdminApi::backupLink(client, name));
    if (!self) co_return;
    if (!link) {
        say(link.error());
        co_return;
    }
    // A path with one leading slash passes. Text that begins with a scheme fails the first test,
    // as does an empty answer, and one with two leading slashes fails the second, because in a URL
    // these introduce a host name.
    const QString& path = *link;
    // Only a path of this server: an address in the answer must not send the browser elsewhere.
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//"))) {
        say(QStringLiteral("Could not open the browser"));
        co_return;
    }
    if (!openUrl(QUrl(client->baseUrl() + path))) {
        say(QStringLiteral("Could not open the browser"));
        co_return;
    }
    say(QStringLiteral("The download starts in the browser. Copy the zip to the external disk when it is done."));
    // Nothing here reports how far the browser has come, so the sync is put off by three seconds;
    // a status recorded later than that needs another sync. The timer has this widget as its
    // context and is dropped when the widget is deleted first.
    QPointer<BackupBody> later(this);
    QTimer::singleShot(3000, this, [later] {
        if (later && later->services_.sync) later->services_.sync->syncNow();
    });
}

// Records on the user's word that the named backup lies on an external disk, which the program
// does not check itself. That is why a question comes first, and a "no" ends without any call to
// the server.
QCoro::Task<> BackupBody::markCopied(QString name)
{
    QPointer<BackupBody> self(this);
    const bool yes = co_await confirm(this, QStringLiteral("Copied to an external disk?"),
                                      QStringLiteral("Confirm only when ") + name +
                                          QStringLiteral(" is on the external disk. The warning then stops for the next days."),
                                      QStringLiteral("It is copied"));
    if (!yes || !self) co_return;
    // Taken only after the question is answered, since the session may have changed while the
    // dialog was open.
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    CallResult<JsonObject> answer = co_await tryCall(AdminApi::backupSaved(client, name));
    if (!self) co_return;
    if (!answer) {
        say(answer.error());
        co_return;
    }
    listing_ = std::move(*answer);
    builder_->scheduleRebuild();
    // The "Last saved" line and the green mark on the tile come from the status record in the
    // repo, so the new listing alone does not change them; the sync has to fetch the record.
    if (services_.sync) co_await services_.sync->syncNow();
}

// Only the error of the answer is used. The new number comes back with the sync, in the status
// record from which backupWarningCard() selects its entry.
QCoro::Task<> BackupBody::setWarnDays(int days)
{
    QPointer<BackupBody> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    const auto saved = co_await tryCall(AdminApi::backupSettings(client, days));
    if (!self) co_return;
    if (!saved) {
        say(saved.error());
        co_return;
    }
    if (services_.sync) co_await services_.sync->syncNow();
}

QWidget* BackupBody::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Person> me = repo.signedInPerson();
    // Tested on every build, so a change of the signed-in person's rights shows with the next one.
    // Without the right the page is the hint alone, and no card or button is made.
    if (!BackupStatus::canUse(me)) {
        auto* hint = new EmptyHint(QStringLiteral("lock"), QStringLiteral("Backups are for the company (office, management, creator)."));
        hint->setObjectName(QStringLiteral("backup-gate"));
        return hint;
    }
    const std::optional<BackupStatus> status = BackupLookups::backupStatus(repo);
    const bool hasClient = services_.session && services_.session->client();
    const Json* makingValue = listing_ ? listing_->if_contains("making") : nullptr;
    // requested_ covers the time before the server's first answer, and the flag in the listing
    // covers a backup that was started elsewhere. Either is enough to disable the make button and
    // offer Cancel.
    const bool busy = requested_ || (makingValue && makingValue->is_bool() && makingValue->as_bool());
    auto* body = new PageBody(900);
    body->addWidget(fullBackupCard(status, busy, hasClient));
    body->addWidget(serverBackupsCard(status));
    body->addWidget(backupWarningCard(status));
    return body;
}

QWidget* BackupBody::fullBackupCard(const std::optional<BackupStatus>& status, bool busy, bool hasClient)
{
    auto* full = new SectionCard(QStringLiteral("Full backup"),
                                 {.subtitle = QStringLiteral("One zip with all company data and the apps, to copy to an external disk. "
                                                             "If data is ever lost, the server starts again from that copy (RESTORE.txt inside says how)."),
                                  .icon = QStringLiteral("backup")});
    QString saved = QStringLiteral("Last saved: never");
    // A missing status record and a record without a saved time both leave "never" in place. Of
    // the ways of saving, only "copy" reads as copied by hand; any other value reads as
    // downloaded.
    if (status && status->savedAt())
        saved = QStringLiteral("Last saved: ") + backupTime(*status->savedAt()) + QStringLiteral(" by ") + status->savedBy() +
                QStringLiteral(" (") + (status->savedHow() == u"copy" ? QStringLiteral("copied by hand") : QStringLiteral("downloaded")) +
                QStringLiteral(")");
    auto* savedLine = new QLabel(saved);
    savedLine->setObjectName(QStringLiteral("backup-last-saved"));
    QFont tf = savedLine->font();
    tf = scaledFont(tf, 1.15);
    tf.setWeight(QFont::DemiBold);
    savedLine->setFont(tf);
    full->addWidget(savedLine);
    QString made = QStringLiteral("Last made: never");
    if (status && status->madeAt())
        made = QStringLiteral("Last made: ") + backupTime(*status->madeAt()) + QStringLiteral(" by ") + status->madeBy() +
               (status->madeOn() ? QStringLiteral(" on ") + *status->madeOn() : QString()) + QStringLiteral(", ") +
               backupSize(status->madeSize());
    auto* madeLine = new QLabel(made);
    madeLine->setObjectName(QStringLiteral("backup-last-made"));
    full->addWidget(madeLine);
    full->addWidget(new QLabel(QStringLiteral("1. Make a backup.  2. Download it.  3. Copy the zip to the external disk.")));
    full->bodyLayout()->addLayout(fullBackupMakeRow(busy, hasClient));
    // This error arrives inside a listing that was fetched successfully and concerns the backup
    // itself. error_ is another matter: it holds the failure of a load and is shown in the server
    // card.
    if (listing_)
        if (const Json* err = listing_->if_contains("error"); err && err->is_string()) {
            auto* failed = new QLabel(QStringLiteral("The last backup failed: ") + toQString(err->as_string()));
            failed->setObjectName(QStringLiteral("backup-failed"));
            failed->setProperty("error", true);
            failed->setWordWrap(true);
            full->addWidget(failed);
        }
    full->addWidget(backupSmall(QStringLiteral("The zip holds everyone's personal data, the password hashes of all logins and the passwords "
                                               "and keys of the server settings: keep the external disk private. Sign-ins are not in it "
                                               "(everyone signs in again after a restore).")));
    return full;
}

// "Make a full backup now", or while one is being made, "Cancel".
QLayout* BackupBody::fullBackupMakeRow(bool busy, bool hasClient)
{
    auto* makeButton = new QPushButton(busy ? QIcon() : materialIcon(QStringLiteral("backup")),
                                       busy ? QStringLiteral("Making the backup...") : QStringLiteral("Make a full backup now"));
    makeButton->setObjectName(QStringLiteral("backup-make"));
    makeButton->setEnabled(!busy && hasClient);
    makeButton->setProperty("filled", true);
    connect(makeButton, &QPushButton::clicked, this, [this] { make(); });
    auto* makeRow = new QHBoxLayout;
    makeRow->addWidget(makeButton);
    if (busy) {
        auto* stop = new QPushButton(QStringLiteral("Cancel"));
        stop->setObjectName(QStringLiteral("backup-cancel"));
        // Disabled from the press until the server has answered, and also when no client is there
        // to send the call.
        stop->setEnabled(hasClient && !cancelling_);
        connect(stop, &QPushButton::clicked, this, [this] { cancel(); });
        makeRow->addWidget(stop);
        makeRow->addWidget(backupSmall(QStringLiteral("This takes a few minutes; you can keep working.")));
    }
    makeRow->addStretch();
    return makeRow;
}

// The backups kept on the server: an error, a busy bar until they are listed, or a tile each.
QWidget* BackupBody::serverBackupsCard(const std::optional<BackupStatus>& status)
{
    QToolButton* refresh = iconButton(QStringLiteral("backup-refresh"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    markRefreshButton(refresh);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    // Stays empty until a listing has arrived. With the server name "alpha" and the folder "x" it
    // begins "On alpha in x"; with an empty name it begins "On the server in x".
    QString subtitle;
    if (listing_) {
        const QString server = JsonMembers::text(*listing_, "server");
        subtitle = QStringLiteral("On ") + (server.isEmpty() ? QStringLiteral("the server") : server) + QStringLiteral(" in ") +
                   JsonMembers::text(*listing_, "folder") + QStringLiteral(". The newest ") + JsonMembers::text(*listing_, "keep") +
                   QStringLiteral(" stay there.");
    }
    auto* onServer = new SectionCard(QStringLiteral("Backups on the server"),
                                     {.subtitle = subtitle, .icon = QStringLiteral("folder_zip"), .trailing = refresh});
    onServer->setObjectName(QStringLiteral("backup-list"));
    // An error goes before an earlier listing: the tiles give way to the message until a load
    // succeeds. The busy bar therefore appears only when there is neither an error nor a listing.
    if (error_) {
        auto* e = new QLabel(*error_);
        e->setObjectName(QStringLiteral("backup-error"));
        e->setWordWrap(true);
        onServer->addWidget(e);
    } else if (!listing_) {
        auto* bar = new QProgressBar;
        // A range from 0 to 0 makes Qt show a moving bar without a percentage, as the length of
        // the wait is unknown.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        onServer->addWidget(bar);
    } else {
        // Counts the tiles made and not the entries of the array, so a missing list, an empty one
        // and one without any objects all end in "None yet."
        int shown = 0;
        if (const Json* list = listing_->if_contains("backups"); list && list->is_array())
            for (const Json& item : list->as_array()) {
                if (!item.is_object()) continue;
                onServer->addWidget(serverBackupTile(item.as_object(), status));
                ++shown;
            }
        if (shown == 0) onServer->addWidget(new QLabel(QStringLiteral("None yet.")));
        if (const Json* folder = listing_->if_contains("folder"); folder && folder->is_string())
            onServer->addWidget(copyFolderButton(toQString(folder->as_string())));
    }
    return onServer;
}

// One backup on the server: its name, time and size, with download and "copied" buttons.
QWidget* BackupBody::serverBackupTile(const JsonObject& b, const std::optional<BackupStatus>& status)
{
    const QString name = JsonMembers::text(b, "name");
    // The status record names a single saved backup, and the tile with that name gets the green
    // check and the word "saved".
    const bool isSaved = status && status->savedName() == name;
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("backup-tile-") + name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(isSaved ? new IconLabel(QStringLiteral("check_circle"), 22, ScreenColours::now().green)
                           : new IconLabel(QStringLiteral("folder_zip"), 22));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(name));
    QStringList parts;
    // A missing or unreadable time is left out of the line, whereas a missing size is shown as "0
    // KB".
    const QDateTime at = QDateTime::fromString(JsonMembers::text(b, "at"), Qt::ISODateWithMs);
    if (at.isValid()) parts << backupTime(at);
    parts << backupSize(JsonMembers::whole<qint64>(b, "size").value_or(0));
    if (isSaved) parts << QStringLiteral("saved");
    auto* sub = backupSmall(parts.join(QStringLiteral(" · ")));
    sub->setObjectName(QStringLiteral("backup-tile-subtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    QToolButton* down = iconButton(QStringLiteral("backup-download"), QStringLiteral("download"),
                                   QStringLiteral("Download"));
    // Both handlers copy the name, because the JSON object behind b goes away when the next
    // listing replaces this one.
    connect(down, &QToolButton::clicked, this, [this, name] { download(name); });
    QToolButton* copied = iconButton(QStringLiteral("backup-copied"), QStringLiteral("save"),
                                     QStringLiteral("I copied it to an external disk"));
    connect(copied, &QToolButton::clicked, this, [this, name] { markCopied(name); });
    row->addWidget(down);
    row->addWidget(copied);
    return tile;
}

// The folder lies on the server computer, so its path is offered as text for use there and is not
// opened from here.
QWidget* BackupBody::copyFolderButton(const QString& path)
{
    auto* copy = new QPushButton(materialIcon(QStringLiteral("content_copy")),
                                 QStringLiteral("Copy the folder path (for copying on the server computer)"));
    copy->setObjectName(QStringLiteral("backup-copy-folder"));
    copy->setFlat(true);
    connect(copy, &QPushButton::clicked, this, [this, path] {
        QApplication::clipboard()->setText(path);
        say(QStringLiteral("Folder path copied"));
    });
    return copy;
}

// After how many days without a saved backup the creators are warned.
QWidget* BackupBody::backupWarningCard(const std::optional<BackupStatus>& status)
{
    auto* warning = new SectionCard(QStringLiteral("Warning"),
                                    {.subtitle = QStringLiteral("Creators see a warning when no backup was saved away from the server for this long."),
                                     .icon = QStringLiteral("notifications_active")});
    auto* days = new QComboBox;
    days->setObjectName(QStringLiteral("backup-warn-days"));
    const int warnDays = status ? status->warnDays() : BackupStatus::defaultWarnDays;
    for (int n : {1, 2, 3, 5, 7, 14, 30}) {
        days->addItem(QStringLiteral("After ") + counted(n, QStringLiteral("day")), n);
        if (n == warnDays) days->setCurrentIndex(days->count() - 1);
    }
    // A number that is not among the choices, say 10, has no entry. The box then selects nothing
    // and shows "10 days" as its placeholder, so the value in force stays visible. The index has
    // to be cleared for this, because a combo box selects the first item added to it by itself.
    if (days->findData(warnDays) < 0) {
        days->setCurrentIndex(-1);
        days->setPlaceholderText(QStringLiteral("%1 days").arg(warnDays));
    }
    // activated comes only from a choice by the user, so selecting the stored number above does
    // not send it back to the server.
    connect(days, &QComboBox::activated, this, [this, days](int index) { setWarnDays(days->itemData(index).toInt()); });
    warning->addWidget(days);
    return warning;
}
