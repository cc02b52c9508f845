#include "ui/logbook/logbook_import_screen.h"

#include "services/repo.h"
#include "ui/logbook/logbook_dashboard.h"
#include "ui/theme/logbook_colours.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"
#include "util/work_threads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace {

QLabel* importText(const QString& text, const char* style = "body")
{
    auto* l = new QLabel(text);
    l->setProperty("textStyle", QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

// The person's imported entries, not deleted, by their "imported" value in order of first appearance.
QList<std::pair<QString, QStringList>> earlierImports(const Repo& repo, const QString& userId)
{
    QList<std::pair<QString, QStringList>> out;
    for (const SyncRecord* rec : repo.ofType(LogEntry::recordType)) {
        if (rec->isDeleted()) continue;
        const QString owner = rec->str("userId").value_or(LogEntry::ownerOf(rec->id).value_or(QString()));
        const QString imported = rec->str("imported").value_or(QString());
        if (owner != userId || imported.isEmpty()) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == imported; });
        if (it == out.end()) out.append({imported, {rec->id}});
        else it->second << rec->id;
    }
    return out;
}

} // namespace

LogImportPreview LogImportPreview::make(std::shared_ptr<const LogbookCsvImport> import, const QString& text,
                                        LogCategory category, const QString& fileName, const QString& userId,
                                        const LogbookCsvImport::Present& present)
{
    LogImportPreview out;
    if (!import) import = std::make_shared<const LogbookCsvImport>(LogbookCsvImport::parse(text, category, fileName, userId));
    out.import = import;
    out.already = import->alreadyIn(present);
    out.totals = import->totals(out.already);
    QStringList dates;
    for (const ImportRow& r : import->rows) {
        if (const Json* d = r.fields.find(QStringLiteral("date")); d && d->is_string()) dates << toQString(d->as_string());
        const Json* kind = r.fields.find(QStringLiteral("kind"));
        if (!out.already.contains(r.row) && kind && kind->is_string() && kind->as_string() == "simulator") ++out.simulators;
    }
    if (!dates.isEmpty()) {
        out.firstDate = *std::min_element(dates.cbegin(), dates.cend());
        out.lastDate = *std::max_element(dates.cbegin(), dates.cend());
    }
    return out;
}

LogImportScreen::LogImportScreen(Repo& repo, QString userId, LogImportOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId)), options_(std::move(options))
{
    setObjectName(QStringLiteral("log-import"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    builder_->setWatchedTypes({LogEntry::recordType, QStringLiteral("leg"), QStringLiteral("flightLog")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Import a logbook"), builder_));
    connect(&repo_, &Repo::changed, this, &LogImportScreen::storeChanged);
}

LogImportScreen::~LogImportScreen()
{
    // A preview still being worked out finishes on its own; nobody waits for it.
    if (previewWatcher_) previewWatcher_->disconnect(this);
}

void LogImportScreen::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(this, QStringLiteral("Could not read the file: ") + file.errorString(), {.error = true});
        return;
    }
    // Malformed bytes become replacement characters rather than failing the whole file.
    text_ = QString::fromUtf8(file.readAll());
    fileName_ = QFileInfo(path).fileName();
    hasFile_ = true;
    category_ = LogbookCsvImport::categoryOf(fileName_);
    preview_.reset();
    refreshPreview();
}

void LogImportScreen::setCategory(std::optional<LogCategory> category)
{
    category_ = category;
    // The ids and the totals depend on the category: the same text is read again.
    preview_.reset();
    refreshPreview();
}

void LogImportScreen::storeChanged()
{
    const RecordChanges& changes = repo_.changes();
    if (!changes.touches(LogEntry::recordType) && !changes.touches(QStringLiteral("leg")) &&
        !changes.touches(QStringLiteral("flightLog")))
        return;
    // The import's own writes are counted by the import; the preview follows once it is over.
    if (busy_) return;
    refreshPreview();
}

void LogImportScreen::refreshPreview()
{
    // Asked several times in one pass (an import's end and its last notice): worked out once,
    // on the next pass, so the store is not read for it on top of what asked.
    preparing_ = hasFile_ && category_;
    if (preparing_) holdGo();
    if (previewQueued_) return;
    previewQueued_ = true;
    QTimer::singleShot(0, this, &LogImportScreen::startPreview);
}

void LogImportScreen::holdGo()
{
    if (auto* go = builder_->findChild<QPushButton*>(QStringLiteral("import-go"))) go->setEnabled(false);
}

void LogImportScreen::startPreview()
{
    previewQueued_ = false;
    if (previewWatcher_) {
        // One at a time: the newest question is asked when the running one is answered, whose
        // answer is then out of date.
        refreshPending_ = true;
        preparing_ = true;
        return;
    }
    refreshPending_ = false;
    if (!hasFile_ || !category_) {
        preparing_ = false;
        builder_->rebuild();
        return;
    }
    preparing_ = true;
    // What the comparison needs of the store is read here, on the store's thread.
    LogbookCsvImport::Present present = LogbookCsvImport::present(repo_, userId_);
    std::shared_ptr<const LogbookCsvImport> parsed = preview_ ? preview_->import : nullptr;
    auto* watcher = new QFutureWatcher<LogImportPreview>(this);
    previewWatcher_ = watcher;
    connect(watcher, &QFutureWatcher<LogImportPreview>::finished, this, [this, watcher] {
        watcher->deleteLater();
        previewWatcher_ = nullptr;
        if (refreshPending_) return refreshPreview();
        preview_ = watcher->result();
        preparing_ = false;
        builder_->rebuild();
        Q_EMIT previewReady();
    });
    watcher->setFuture(QtConcurrent::run(WorkThreads::pool(), &LogImportPreview::make, parsed, text_, *category_, fileName_, userId_,
                                         std::move(present)));
    // A preview already shown stays while the new one is worked out (its button was held when
    // asked for); without one the page shows that the file is being read.
    if (!preview_) builder_->rebuild();
}

void LogImportScreen::pick()
{
    std::optional<QString> path;
    if (options_.pickFile) {
        path = options_.pickFile(this);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a logbook export (CSV)"), QString(),
                                                            QStringLiteral("CSV (*.csv)"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (path) loadFile(*path);
}

void LogImportScreen::startImport()
{
    if (busy_ || preparing_ || !preview_ || !category_ || preview_->toAdd() <= 0) return;
    busy_ = true;
    cancelRequested_ = false;
    writing_ = preview_->import;
    queue_.clear();
    // Positions in the parsed rows: copying tens of thousands of rows would itself hold the window.
    for (qsizetype i = 0; i < writing_->rows.size(); ++i)
        if (!preview_->already.contains(writing_->rows.at(i).row)) queue_.append(i);
    written_ = 0;
    total_ = int(queue_.size());
    builder_->rebuild();
    QTimer::singleShot(0, this, &LogImportScreen::writeSlice);
}

void LogImportScreen::cancelImport()
{
    if (busy_) cancelRequested_ = true;
}

void LogImportScreen::writeSlice()
{
    if (!busy_) return;
    if (cancelRequested_) return finishImport(true);
    QElapsedTimer slice;
    slice.start();
    // At least one row per pass, then as many as fit in the slice.
    while (written_ < total_ && (slice.elapsed() < kWriteSliceMillis || slice.elapsed() == 0)) {
        const ImportRow& row = writing_->rows.at(queue_.at(written_));
        FieldChanges fields = row.fields;
        fields.set(QStringLiteral("_deleted"), Json(false));
        repo_.patch(LogEntry::recordType, writing_->importId(row), fields);
        ++written_;
    }
    if (auto* bar = builder_->findChild<QProgressBar*>(QStringLiteral("import-progress"))) bar->setValue(written_);
    if (auto* count = builder_->findChild<QLabel*>(QStringLiteral("import-progress-text")))
        count->setText(QStringLiteral("Adding %1 of %2 lines").arg(written_).arg(total_));
    if (written_ >= total_) return finishImport(false);
    QTimer::singleShot(0, this, &LogImportScreen::writeSlice);
}

void LogImportScreen::finishImport(bool cancelled)
{
    busy_ = false;
    // The progress card no longer holds the page as it is.
    if (auto* card = builder_->findChild<QWidget*>(QStringLiteral("import-busy"))) LiveSwap::setWorking(card, false);
    const int count = written_;
    queue_.clear();
    writing_.reset();
    showMessage(this, QString::number(count) + QStringLiteral(" lines added to the ") + label(*category_).toLower() +
                          QStringLiteral(" logbook"));
    Q_EMIT imported(count);
    // Done, the page goes: a new preview of the file against every line just written would only
    // hold the window. A cancelled import stays, showing what is left to add.
    if (cancelled || !popPage(this)) refreshPreview();
}

void LogImportScreen::removeImport(const QString& imported)
{
    const bool idle = removing_.isEmpty();
    for (const auto& [value, ids] : earlierImports(repo_, userId_))
        if (value == imported)
            for (const QString& id : ids)
                if (!removing_.contains(id)) removing_.append(id);
    if (idle && !removing_.isEmpty()) QTimer::singleShot(0, this, &LogImportScreen::removeSlice);
}

void LogImportScreen::removeSlice()
{
    // Thousands of entries at once would hold the window: as many as fit in a slice per pass.
    QElapsedTimer slice;
    slice.start();
    qsizetype done = 0;
    while (done < removing_.size() && (slice.elapsed() < kWriteSliceMillis || done == 0))
        repo_.patch(LogEntry::recordType, removing_.at(done++), {{"_deleted", true}});
    removing_.remove(0, done);
    if (!removing_.isEmpty()) QTimer::singleShot(0, this, &LogImportScreen::removeSlice);
}

QWidget* LogImportScreen::build()
{
    auto* body = new PageBody(900);
    body->addWidget(importText(QStringLiteral("A CSV export of another electronic logbook (Date, Departure_Airfield, Total_Time, "
                                              "PIC_Time... columns). One file per category: aeroplanes and helicopters stay "
                                              "apart. The file is not changed.")));
    auto* pickButton = new QPushButton(hasFile_ && !fileName_.isEmpty() ? fileName_ : QStringLiteral("Choose the CSV file"));
    pickButton->setObjectName(QStringLiteral("import-pick"));
    pickButton->setEnabled(!busy_);
    connect(pickButton, &QPushButton::clicked, this, [this] {
        if (!busy_) pick();
    });
    body->addWidget(pickButton);

    if (hasFile_) {
        body->addWidget(importText(QStringLiteral("This file is a logbook of")));
        body->addWidget(categorySwitch());
    }

    if (hasFile_ && category_ && busy_) {
        body->addWidget(progressCard());
    } else if (hasFile_ && category_ && !preview_) {
        // Reading the file and comparing it with the logbook.
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("import-reading"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        body->addWidget(bar);
    } else if (hasFile_ && category_) {
        addPreview(body);
    }

    if (QWidget* earlier = earlierCard()) body->addWidget(earlier);
    return body;
}

QWidget* LogImportScreen::categorySwitch()
{
    auto* seg = new QWidget;
    seg->setObjectName(QStringLiteral("import-category"));
    auto* row = new QHBoxLayout(seg);
    row->setContentsMargins(0, 0, 0, 0);
    for (LogCategory c : allLogCategories) {
        auto* b = new QPushButton(c == LogCategory::helicopter ? QStringLiteral("Helicopters") : QStringLiteral("Aeroplanes"));
        b->setObjectName(QStringLiteral("import-category-") + key(c));
        b->setCheckable(true);
        b->setChecked(category_ == c);
        b->setEnabled(!busy_);
        // Choosing the selected one again leaves the choice empty.
        connect(b, &QPushButton::clicked, this, [this, c] { setCategory(category_ == c ? std::nullopt : std::optional(c)); });
        row->addWidget(b);
    }
    row->addStretch(1);
    return seg;
}

// Writing: how far it is, and a way to stop.
QWidget* LogImportScreen::progressCard()
{
    auto* card = new SectionCard(QStringLiteral("Import a logbook"), {.icon = QStringLiteral("upload_file")});
    card->setObjectName(QStringLiteral("import-busy"));
    // The import's own writes leave the card as it is: each slice moves its bar and count.
    LiveSwap::setWorking(card, true);
    auto* count = importText(QStringLiteral("Adding %1 of %2 lines").arg(written_).arg(total_));
    count->setObjectName(QStringLiteral("import-progress-text"));
    card->addWidget(count);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("import-progress"));
    bar->setRange(0, total_);
    bar->setValue(written_);
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Import a logbook"));
    card->addWidget(bar);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("import-cancel"));
    connect(cancel, &QPushButton::clicked, this, &LogImportScreen::cancelImport);
    card->addWidget(cancel);
    return card;
}

// What the file would add, the lines it could not read, and the button that adds them.
void LogImportScreen::addPreview(PageBody* body)
{
    const LogbookCsvImport& import = *preview_->import;
    const QSet<int>& already = preview_->already;
    const int toAdd = preview_->toAdd();
    QStringList parts;
    if (!preview_->firstDate.isEmpty()) parts << formDate(preview_->firstDate) + QStringLiteral(" - ") + formDate(preview_->lastDate);
    if (preview_->simulators > 0) parts << QString::number(preview_->simulators) + QStringLiteral(" simulator sessions");
    if (!already.isEmpty()) parts << QString::number(already.size()) + QStringLiteral(" already in the logbook (left out)");
    if (!import.notes.isEmpty()) parts << QString::number(import.notes.size()) + QStringLiteral(" lines not readable");
    auto* card = new SectionCard(QString::number(toAdd) + QStringLiteral(" lines to add"),
                                 {.subtitle = parts.join(QStringLiteral(" · ")), .icon = QStringLiteral("preview")});
    card->setObjectName(QStringLiteral("import-preview"));
    card->addWidget(new LogbookDashboard(preview_->totals));
    for (int i = 0; i < std::min<int>(5, int(import.notes.size())); ++i) {
        auto* note = importText(import.notes.at(i), "small");
        note->setObjectName(QStringLiteral("import-note"));
        note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(LogbookColours::now().importProblem)));
        card->addWidget(note);
    }
    body->addWidget(card);
    auto* go = new QPushButton(QStringLiteral("Add ") + QString::number(toAdd) + QStringLiteral(" lines to the ") +
                               label(*category_).toLower() + QStringLiteral(" logbook"));
    go->setObjectName(QStringLiteral("import-go"));
    go->setProperty("filled", true);
    go->setEnabled(!busy_ && !preparing_ && toAdd > 0);
    connect(go, &QPushButton::clicked, this, &LogImportScreen::startImport);
    body->addWidget(go);
}

// The files imported before, each with a way to take its lines out again; none when there are none.
QWidget* LogImportScreen::earlierCard()
{
    const auto earlier = earlierImports(repo_, userId_);
    if (earlier.isEmpty()) return nullptr;
    auto* card = new SectionCard(QStringLiteral("Imported before"), {.icon = QStringLiteral("history")});
    card->setObjectName(QStringLiteral("import-earlier"));
    for (const auto& [value, ids] : earlier) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(importText(value), 1);
        h->addWidget(importText(QString::number(ids.size()) + QStringLiteral(" lines"), "small"));
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("import-remove-") + value);
        remove->setEnabled(!busy_);
        connect(remove, &QPushButton::clicked, this, ownedSlot([this, value = value, n = ids.size()]() -> QCoro::Task<> {
            QPointer<LogImportScreen> self(this);
            const bool ok = co_await confirm(this, QStringLiteral("Remove these lines?"),
                                             QStringLiteral("The ") + QString::number(n) + QStringLiteral(" lines imported from ") +
                                                 value + QStringLiteral(" leave the logbook; the file stays."),
                                             QStringLiteral("Remove"));
            if (ok && self) removeImport(value);
        }));
        h->addWidget(remove);
        card->addWidget(row);
    }
    return card;
}
