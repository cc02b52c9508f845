#include "ui/people/logbook_import_screen.h"

#include "services/repo.h"
#include "ui/people/logbook.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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

LogImportScreen::LogImportScreen(Repo& repo, QString userId, LogImportOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId)), options_(std::move(options))
{
    setObjectName(QStringLiteral("log-import"));
    builder_ = new RepoBuilder(&repo_, [this] { return build(); });
    builder_->setWatchedTypes({LogEntry::recordType, QStringLiteral("leg"), QStringLiteral("flightLog")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Import a logbook"), builder_));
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
    builder_->rebuild();
}

void LogImportScreen::setCategory(std::optional<LogCategory> category)
{
    category_ = category;
    builder_->rebuild();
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

int LogImportScreen::importRows()
{
    if (!hasFile_ || !category_) return 0;
    busy_ = true;
    const LogbookCsvImport import = LogbookCsvImport::parse(text_, *category_, fileName_, userId_);
    const QSet<int> already = import.alreadyIn(repo_);
    int count = 0;
    for (const ImportRow& row : import.rows) {
        if (already.contains(row.row)) continue;
        FieldChanges fields = row.fields;
        fields.set(QStringLiteral("_deleted"), Json(false));
        repo_.patch(LogEntry::recordType, import.importId(row), fields);
        ++count;
    }
    busy_ = false;
    showMessage(this, QString::number(count) + QStringLiteral(" lines added to the ") + label(*category_).toLower() +
                          QStringLiteral(" logbook"));
    Q_EMIT imported(count);
    builder_->rebuild();
    return count;
}

void LogImportScreen::removeImport(const QString& imported)
{
    for (const auto& [value, ids] : earlierImports(repo_, userId_))
        if (value == imported)
            for (const QString& id : ids) repo_.patch(LogEntry::recordType, id, {{"_deleted", true}});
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
    connect(pickButton, &QPushButton::clicked, this, [this] { pick(); });
    body->addWidget(pickButton);

    if (hasFile_) {
        body->addWidget(importText(QStringLiteral("This file is a logbook of")));
        auto* seg = new QWidget;
        seg->setObjectName(QStringLiteral("import-category"));
        auto* row = new QHBoxLayout(seg);
        row->setContentsMargins(0, 0, 0, 0);
        for (LogCategory c : allLogCategories) {
            auto* b = new QPushButton(c == LogCategory::helicopter ? QStringLiteral("Helicopters") : QStringLiteral("Aeroplanes"));
            b->setObjectName(QStringLiteral("import-category-") + key(c));
            b->setCheckable(true);
            b->setChecked(category_ == c);
            // Choosing the selected one again leaves the choice empty.
            connect(b, &QPushButton::clicked, this, [this, c] { setCategory(category_ == c ? std::nullopt : std::optional(c)); });
            row->addWidget(b);
        }
        row->addStretch(1);
        body->addWidget(seg);
    }

    if (hasFile_ && category_) {
        const LogbookCsvImport import = LogbookCsvImport::parse(text_, *category_, fileName_, userId_);
        const QSet<int> already = import.alreadyIn(repo_);
        const int toAdd = int(import.rows.size()) - int(already.size());
        QStringList dates;
        int sims = 0;
        for (const ImportRow& r : import.rows) {
            if (const Json* d = r.fields.find(QStringLiteral("date")); d && d->is_string()) dates << toQString(d->as_string());
            const Json* kind = r.fields.find(QStringLiteral("kind"));
            if (!already.contains(r.row) && kind && kind->is_string() && kind->as_string() == "simulator") ++sims;
        }
        std::sort(dates.begin(), dates.end());
        QStringList parts;
        if (!dates.isEmpty()) parts << formDate(dates.front()) + QStringLiteral(" - ") + formDate(dates.back());
        if (sims > 0) parts << QString::number(sims) + QStringLiteral(" simulator sessions");
        if (!already.isEmpty()) parts << QString::number(already.size()) + QStringLiteral(" already in the logbook (left out)");
        if (!import.notes.isEmpty()) parts << QString::number(import.notes.size()) + QStringLiteral(" lines not readable");
        auto* card = new SectionCard(QString::number(toAdd) + QStringLiteral(" lines to add"),
                                     {.subtitle = parts.join(QStringLiteral(" · ")), .icon = QStringLiteral("preview")});
        card->setObjectName(QStringLiteral("import-preview"));
        card->addWidget(new LogbookDashboard(import.totals(already)));
        for (int i = 0; i < std::min<int>(5, int(import.notes.size())); ++i) {
            auto* note = importText(import.notes.at(i), "small");
            note->setObjectName(QStringLiteral("import-note"));
            note->setStyleSheet(QStringLiteral("color: #FF5252;"));
            card->addWidget(note);
        }
        body->addWidget(card);
        auto* go = new QPushButton(QStringLiteral("Add ") + QString::number(toAdd) + QStringLiteral(" lines to the ") +
                                   label(*category_).toLower() + QStringLiteral(" logbook"));
        go->setObjectName(QStringLiteral("import-go"));
        go->setProperty("filled", true);
        go->setEnabled(!busy_ && toAdd > 0);
        connect(go, &QPushButton::clicked, this, [this] {
            importRows();
            popPage(this);
        });
        body->addWidget(go);
    }

    const auto earlier = earlierImports(repo_, userId_);
    if (!earlier.isEmpty()) {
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
        body->addWidget(card);
    }
    return body;
}
