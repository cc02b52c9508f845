/*
 * Shows one person's logbook: totals to date, currency, a period with its flights in day cards,
 * and the actions to add, correct, leave out, detach and export lines. The lines of the whole
 * logbook are costly to work out, so worked() keeps them in worked_ and build() draws from there
 * at each rebuild. When the store changes, noteChanges() runs before that rebuild and either
 * merges new entries into the kept lines or marks them invalid. Setting the period or category
 * changes a member and asks the builder for a rebuild; tapped rows and the PDF export start from
 * the same members.
 */
#include "ui/logbook/logbook_screen.h"

#include "flight/flight_log.h"
#include "logbook/logbook_currency.h"
#include "model/lookups.h"
#include "model/person.h"
#include "pdf/fcl050_pdf.h"
#include "services/app_services.h"
#include "services/pdf_resources.h"
#include "services/repo.h"
#include "ui/logbook/currency_overview.h"
#include "ui/logbook/log_entry_editor.h"
#include "ui/logbook/log_opening_editor.h"
#include "ui/logbook/logbook_dashboard.h"
#include "ui/logbook/logbook_helicopter.h"
#include "ui/logbook/logbook_import_screen.h"
#include "ui/logbook/logbook_parts.h"
#include "ui/logbook/logbook_people_screen.h"
#include "ui/widgets/paint_kit.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <QCoro/QCoroTask>

namespace {

// The function's short label comes first, then the written role when it fits the narrow column: a
// role of five characters is shown, one of six gives an empty text, for which lineRow() draws a
// seat icon.
QString logbookScreenRole(const LogbookLine& line)
{
    if (const auto f = line.function()) return shortLabel(*f);
    return line.role.size() <= 5 ? line.role : QString();
}

QString logbookScreenTitle(const LogbookLine& line)
{
    if (line.isSimulator()) return line.aircraftType.isEmpty() ? QStringLiteral("Simulator session") : line.aircraftType;
    // Block times are preferred and takeoff or landing stands in for each one separately, so a
    // line with block off but no block on shows block off and landing.
    const QString off = line.blockOff.isEmpty() ? line.takeoff : line.blockOff;
    const QString on = line.blockOn.isEmpty() ? line.landing : line.blockOn;
    QString title = line.from + QStringLiteral(" → ") + line.to;
    // With no start time at all the title ends at the places. From A to B with 08:10 and 09:25 it
    // reads "A → B   08:10 - 09:25".
    if (!off.isEmpty()) title += QStringLiteral("   ") + off + QStringLiteral(" - ") + on;
    return title;
}

// The key of a line row: its recorded flight, else its row key.
QString logbookScreenRowKey(const LogbookLine& line)
{
    // A line without a recorded flight falls back to its row key, so that its row still has a name
    // of its own.
    return QStringLiteral("logbook-row-") + line.flightLogId.value_or(line.rowKey);
}

// Turns an ISO day into a date, with the fallback for text that does not parse, so the date fields
// start on a usable day.
QDate logbookScreenDay(const QString& iso, const QDate& fallback)
{
    const std::optional<QDate> d = tryParseIsoDay(iso);
    return d ? *d : fallback;
}

// Two dates in one dialog; none when cancelled.
std::optional<LogPeriod> logbookScreenPickRange(QWidget* parent, const LogPeriod& current, const QDate& today)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Flights from - to"));
    auto* col = new QVBoxLayout(&dialog);
    col->addWidget(LogbookParts::text(QStringLiteral("Flights from - to")));
    auto* from = new QDateEdit(logbookScreenDay(current.from, today));
    auto* to = new QDateEdit(logbookScreenDay(current.to, today));
    for (QDateEdit* e : {from, to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // A date outside the range is moved to its nearer end: a period beginning in 1900 opens
        // the dialog at 1 January 1950.
        e->setDateRange(QDate(1950, 1, 1), today.addDays(1));
        col->addWidget(e);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    col->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QDate a = from->date(), b = to->date();
    // The order of the two fields does not matter: from the 12th to the 3rd gives the period from
    // the 3rd to the 12th.
    if (b < a) std::swap(a, b);
    return LogPeriod{isoDate(a), isoDate(b)};
}

// What an entry holds as far as a change of it would show: a field written again gets a later
// stamp, one added or dropped changes the count.
std::pair<QString, qsizetype> logbookScreenEntryMark(const SyncRecord& record) { return {record.lastStamp(), record.fields().size()}; }

// The checked state is set before the caller connects the click. The result is a QPushButton
// behind a QWidget pointer, and periodPicker() casts it back, so the type made here has to stay.
QWidget* logbookScreenChip(const QString& text, const QString& key, bool selected)
{
    auto* b = new QPushButton(text);
    b->setObjectName(key);
    b->setCheckable(true);
    b->setChecked(selected);
    b->setProperty("chip", true);
    return b;
}

} // namespace

LogbookScreen::LogbookScreen(Repo& repo, QString userId, QString name, bool isTab, LogbookScreenOptions options,
                             QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId)), name_(std::move(name)), isTab_(isTab),
      options_(std::move(options))
{
    setObjectName(QStringLiteral("logbook-screen"));
    // Set before the page is made, because build() takes its lines and its upper day from period_.
    period_ = LogPeriod::lastDays(now().date());
    // Made in their page from the start, the lines are styled once.
    scaffold_ = new PageScaffold(isTab_ ? QStringLiteral("Logbook") : QStringLiteral("Logbook · ") + name_,
                                 [this](QWidget* page) {
                                     builder_ = new RepoBuilder(
                                         repo_, RepoBuilder::BuilderIn([this](QWidget* in) { return build(in); }), page);
                                     return builder_;
                                 },
                                 this);
    // Heard after the builder, before the rebuild it schedules for a later pass.
    connect(&repo_, &Repo::changed, this, &LogbookScreen::noteChanges);
    if (isTab_ && scaffold_->backButton()) scaffold_->backButton()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    // The header's actions are chosen once, for the person signed in at construction; a rebuild
    // remakes the page below them and not the header. With nobody signed in, the add and everyone
    // actions are left out.
    const std::optional<Person> viewer = repo_.signedInPerson();
    const bool canWrite = viewer && LogbookRules::canWrite(*viewer, userId_);
    if (isTab_ && viewer && LogbookRules::canSeeAll(*viewer)) {
        auto* everyone = new QToolButton;
        everyone->setObjectName(QStringLiteral("logbook-everyone"));
        everyone->setText(QStringLiteral("Everyone"));
        everyone->setIcon(materialIcon(QStringLiteral("groups")));
        everyone->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(everyone, &QToolButton::clicked, this,
                [this] { pushPage(this, new LogbookPeopleScreen(repo_, options_)); });
        scaffold_->addAction(everyone);
    }
    if (canWrite) {
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("logbook-add"));
        add->setToolTip(QStringLiteral("Add to the logbook"));
        add->setIcon(materialIcon(QStringLiteral("add")));
        auto* menu = new QMenu(add);
        menu->setObjectName(QStringLiteral("logbook-add-menu"));
        menu->addAction(materialIcon(QStringLiteral("flight_takeoff")), QStringLiteral("Flight"), this, [this] {
            pushPage(this, new LogEntryEditor(repo_, userId_, {.today = now().date()}));
        });
        menu->addAction(materialIcon(QStringLiteral("desktop_windows")), QStringLiteral("Simulator session"), this, [this] {
            pushPage(this, new LogEntryEditor(repo_, userId_, {.simulator = true, .today = now().date()}));
        });
        menu->addAction(QStringLiteral("Previous experience"), this,
                        [this] { pushPage(this, new LogOpeningEditor(repo_, userId_, now().date())); });
        menu->addAction(materialIcon(QStringLiteral("upload")), QStringLiteral("Import a logbook (CSV)"), this,
                        [this] { pushPage(this, new LogImportScreen(repo_, userId_)); });
        // Opened under the button with its right edge at the button's, so that at the window's
        // right edge the entries stay inside it.
        connect(add, &QToolButton::clicked, menu, [add, menu] {
            // With the button's right edge at x 1000 and a menu 180 wide, the menu opens at 820.
            // If that lies left of the window, the window's left edge is taken: right edge 300,
            // window at 200, gives 200 and not 120.
            const QPoint below = add->mapToGlobal(QPoint(add->width(), add->height()));
            const int left = add->window()->mapToGlobal(QPoint(0, 0)).x();
            menu->popup(QPoint(std::max(left, below.x() - menu->sizeHint().width()), below.y()));
        });
        scaffold_->addAction(add);
    }
    auto* exportButton = new QToolButton;
    exportButton->setObjectName(QStringLiteral("logbook-export"));
    exportButton->setToolTip(QStringLiteral("Export as FCL.050 logbook (PDF)"));
    exportButton->setIcon(materialIcon(QStringLiteral("picture_as_pdf")));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    // Filled again at each opening, since the second entry carries the label of the period chosen
    // by then.
    connect(exportMenu, &QMenu::aboutToShow, this, [this, exportMenu] {
        exportMenu->clear();
        exportMenu->addAction(QStringLiteral("FCL.050 PDF: whole logbook"), this, [this] { exportPdf(true); });
        exportMenu->addAction(QStringLiteral("FCL.050 PDF: ") + period_.label(), this, [this] { exportPdf(false); });
    });
    exportButton->setMenu(exportMenu);
    scaffold_->addAction(exportButton);
    if (isTab_) scaffold_->addAction(new NarrowSyncBadge(this));
}

// The clock from the options goes before the local time; the period, the editors and the export
// take their day from here, so that they agree.
QDateTime LogbookScreen::now() const { return options_.now ? options_.now() : localNow(); }

// A rebuild after this costs little in most cases: worked() works the logbook out again when the
// later of today and the period's end has moved, and a period in the past leaves that at today.
void LogbookScreen::setPeriod(const LogPeriod& period)
{
    period_ = period;
    builder_->rebuild();
}

// The lines of both categories are kept, so the next build filters and adds up again without
// reading the logbook anew.
void LogbookScreen::setCategory(LogCategory category)
{
    category_ = category;
    builder_->rebuild();
}

void LogbookScreen::noteChanges()
{
    // Nothing is kept yet or it is already discarded; the next build works everything out from the
    // store, these changes included.
    if (!worked_.valid) return;
    const RecordChanges& changes = repo_.changes();
    // The lines are made of records alone: what changed beside them (the count waiting for the
    // server, the signed-in user) leaves them as they were.
    if (changes.types.isEmpty()) return;
    // A record of another type can alter lines in ways not followed here, so a change that holds
    // more than log entries discards the kept lines.
    if (changes.types != QSet<QString>{LogEntry::recordType}) {
        worked_.valid = false;
        return;
    }
    // Entries new to the store that are lines of their own (an import's, a flight added by
    // hand) join the lines worked out: a logbook of years is not worked out again for them.
    QList<LogbookLine> added;
    // Marks of entries seen for the first time. They join worked_.entries after the loop, once it
    // is clear that the kept lines stay.
    QHash<QString, std::pair<QString, qsizetype>> marks;
    for (const QString& id : changes.ids) {
        const SyncRecord* record = repo_.get(id);
        const auto known = worked_.entries.constFind(id);
        // The entry was reported but its stamp and field count are as they were, so its line is
        // too.
        if (record && known != worked_.entries.cend() && *known == logbookScreenEntryMark(*record)) continue;
        // An entry that is gone or was changed may already be part of the kept lines, and merging
        // can add lines but not take them out or replace them.
        if (!record || known != worked_.entries.cend()) {
            worked_.valid = false;
            return;
        }
        // Noted before the checks on owner and deletion: an entry that adds no line still has to
        // be known, so that a later change of it is told apart from a new entry.
        marks.insert(id, logbookScreenEntryMark(*record));
        // An entry that has no userId field is assigned to the owner found from its id.
        const std::optional<QString> owner = record->has("userId") ? record->str("userId") : LogEntry::ownerOf(record->id);
        if (record->isDeleted() || owner != userId_) continue;
        const LogEntry entry(*record);
        // An edit or a detached row changes a generated line: worked out again.
        if (entry.kind() == u"edit" || !record->str("rowKey").value_or(QString()).isEmpty()) {
            worked_.valid = false;
            return;
        }
        // ISO days compare as text in date order, and an empty date sorts before the lower bound
        // and is dropped. An entry after the upper day is left out too; it comes in when a later
        // upper day makes worked() start again.
        if (const QString date = record->str("date").value_or(QString()); date >= u"1900-01-01" && date <= worked_.upper)
            added.append(LogbookLine::fromEntry(entry));
    }
    worked_.entries.insert(marks);
    // The new entries made no line here, so the category's lines and totals stay valid.
    if (added.isEmpty()) return;
    // The merge below needs both parts in book order, and the ids of a change come in no such
    // order.
    sortInBookOrder(added);
    // Lines only add to the totals: aeroplane time once there stays.
    if (!worked_.hasSwitch) worked_.hasSwitch = PersonLogbook(repo_, userId_).has(added);
    // Taken before the append, as it marks where the old part ends and the new one begins.
    const qsizetype before = worked_.all.size();
    worked_.all.append(std::move(added));
    // With 5000 kept lines and 3 new ones, positions 0 to 4999 are merged with 5000 to 5002,
    // without sorting the whole logbook. Lines that compare equal keep the older ones first.
    std::inplace_merge(worked_.all.begin(), worked_.all.begin() + before, worked_.all.end(), inBookOrder);
    // The category's lines and totals follow at the next build.
    worked_.today.clear();
}

// Works in two stages: the lines of the whole logbook up to the upper day, then the chosen
// category's lines and totals. Each is redone when what it depends on has changed. The result
// refers to worked_, so its contents hold until the next call or the next change of the store.
const LogbookScreen::Worked& LogbookScreen::worked(const QString& upper, const QString& today)
{
    Worked& w = worked_;
    const PersonLogbook book(repo_, userId_);
    if (!w.valid || w.upper != upper) {
        // Lines left out of the logbook are asked for as well, since they are shown dimmed and can
        // be put back.
        w.all = book.lines(QStringLiteral("1900-01-01"), upper, {.withHidden = true});
        w.hasSwitch = book.has(w.all);
        w.entries.clear();
        // Entries of all people are marked, not just this person's. One missing here would look
        // new to noteChanges() when it is edited, and would be merged as an extra line.
        for (const SyncRecord* record : repo_.ofType(LogEntry::recordType)) w.entries.insert(record->id, logbookScreenEntryMark(*record));
        w.upper = upper;
        // An empty day equals no real one, so the second stage runs after a full working even if
        // today and the category are unchanged.
        w.today.clear();
        w.valid = true;
        ++workings_;
    }
    // Without a switch on the page there is no way to leave a category, so helicopter is used
    // whatever category_ holds.
    const LogCategory category = w.hasSwitch ? category_ : LogCategory::helicopter;
    if (w.today != today || w.category != category) {
        // The previous experience, then the lines up to today as they pass: a second copy of
        // years of lines would cost as long again.
        w.toDate = book.totals(category, QList<LogbookLine>());
        w.ofCategory.clear();
        for (const LogbookLine& l : w.all) {
            if (l.category != category) continue;
            w.ofCategory << l;
            // Later lines are listed but not counted. With today the 10th and a period ending on
            // the 12th, a line of the 11th is in ofCategory and not in the totals to date.
            if (l.date <= today) w.toDate.addLine(l);
        }
        w.today = today;
        w.category = category;
    }
    return w;
}

// Makes the whole page anew from the members and the store. The totals and the currency card take
// the category's lines from the start of the logbook; the summary and day cards take those of the
// period.
QWidget* LogbookScreen::build(QWidget* parent)
{
    const QDate todayDate = now().date();
    const QString today = isoDate(todayDate);
    const std::optional<Person> viewer = repo_.signedInPerson();
    const bool canWrite = viewer && LogbookRules::canWrite(*viewer, userId_);
    // Reaches today even for a period long past, because the totals to date need it, and reaches
    // further when the period ends later. ISO days compare correctly as text.
    const QString upper = std::max(today, period_.to);
    const PersonLogbook book(repo_, userId_);
    // A reference into worked_, as are ofCategory and toDate below; a further call of worked()
    // within this method could change them under it.
    const Worked& lines = worked(upper, today);
    const bool hasSwitch = lines.hasSwitch;
    const LogCategory category = lines.category;
    const QList<LogbookLine>& ofCategory = lines.ofCategory;
    QList<LogbookLine> periodLines;
    for (const LogbookLine& l : ofCategory)
        if (l.date >= period_.from && l.date <= period_.to) periodLines << l;
    const LogTotals& toDate = lines.toDate;
    const LogTotals periodTotals = LogTotals::of(periodLines);
    const qint64 apu = LogbookTexts::apuMinutes(periodLines, repo_);

    auto* body = new PageBody(1100, PageBody::defaultPadding, parent);
    if (hasSwitch) body->addWidget(categorySwitch(category));
    auto* dashCard = new SectionCard(QString());
    dashCard->addWidget(new LogbookDashboard(toDate));
    body->addWidget(dashCard);
    // The note is shown when the earlier experience has time in the category on view, so an
    // opening with aeroplane hours alone adds no note to the helicopter page.
    if (const std::optional<LogOpening> opening = book.opening(); opening && !opening->totals(category).isEmpty()) {
        QString note = QStringLiteral("Includes previous experience");
        if (!opening->asOf().isEmpty()) note += QStringLiteral(" up to ") + formDate(opening->asOf());
        auto* l = LogbookParts::text(note + u'.', "small");
        l->setObjectName(QStringLiteral("logbook-opening-note"));
        body->addWidget(l);
    }
    // Given all the category's lines, so that choosing another period does not alter the currency
    // shown.
    if (category == LogCategory::helicopter) body->addWidget(makeCurrencyCard(LogbookCurrency(ofCategory, today)));

    body->addWidget(periodPicker(todayDate));

    auto* summary = new ListEntry(LogbookTexts::summary(periodLines),
                                  {.icon = QStringLiteral("summarize"),
                                   .subtitle = LogbookTexts::periodSubtitle(periodTotals, apu),
                                   .tappable = false});
    summary->setObjectName(QStringLiteral("logbook-summary"));
    body->addWidget(summary);
    if (periodLines.isEmpty())
        body->addWidget(new EmptyHint(QStringLiteral("flight_land"), QStringLiteral("No flights with complete times in this period.")));

    // Day cards, newest day first; the lines of a day keep their order.
    QList<QString> days;
    // Holds pointers into periodLines, which must therefore not grow or be reordered until the
    // cards are made.
    QHash<QString, QList<const LogbookLine*>> ofDay;
    for (const LogbookLine& l : periodLines) {
        QList<const LogbookLine*>& lines = ofDay[l.date];
        // The first line of a day enters the day in the list, so each day gets one card however
        // many lines it has.
        if (lines.isEmpty()) days << l.date;
        lines << &l;
    }
    // Sorted as ISO text, which is date order, then walked from the back for the newest first.
    std::sort(days.begin(), days.end());
    for (auto d = days.rbegin(); d != days.rend(); ++d) {
        auto* card = new SectionCard(formDate(*d), {.icon = QStringLiteral("calendar_today")});
        card->setObjectName(QStringLiteral("logbook-day-") + *d);
        for (const LogbookLine* l : ofDay.value(*d)) card->addWidget(lineRow(*l));
        body->addWidget(card);
    }
    (void)canWrite;
    return body;
}

QWidget* LogbookScreen::categorySwitch(LogCategory category)
{
    auto* seg = new QWidget;
    seg->setObjectName(QStringLiteral("logbook-category"));
    auto* row = new QHBoxLayout(seg);
    row->setContentsMargins(0, 0, 0, 0);
    for (LogCategory c : allLogCategories) {
        auto* b = new QPushButton(materialIcon(c == LogCategory::helicopter ? QStringLiteral("flight")
                                                                            : QStringLiteral("airplanemode_active")),
                                  c == LogCategory::helicopter ? QStringLiteral("Helicopters") : QStringLiteral("Aeroplanes"));
        b->setObjectName(QStringLiteral("logbook-category-") + key(c));
        b->setCheckable(true);
        b->setChecked(c == category);
        // The buttons are in no group: a click leads to a rebuild, which makes both again and
        // checks the one in use. This also restores the mark when the checked button is clicked.
        connect(b, &QPushButton::clicked, this, [this, c] { setCategory(c); });
        row->addWidget(b);
    }
    row->addStretch(1);
    return seg;
}

// A range of one's own and the usual periods as chips.
QWidget* LogbookScreen::periodPicker(QDate todayDate)
{
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("logbook-period"));
    auto* flow = new FlowLayout(picker, 8, 6);
    auto* range = new QPushButton(materialIcon(QStringLiteral("date_range")), period_.label());
    range->setObjectName(QStringLiteral("logbook-period-range"));
    connect(range, &QPushButton::clicked, this, [this, todayDate] {
        // A cancelled dialog gives no period and leaves the page as it is.
        if (const auto p = logbookScreenPickRange(this, period_, todayDate)) setPeriod(*p);
    });
    flow->addWidget(range);
    // The position in this list becomes part of the chip's object name, logbook-period-0 for the
    // first, so a period put in the middle renames those after it.
    const std::pair<const char*, LogPeriod> quick[] = {{"Last 7 days", LogPeriod::lastDays(todayDate)},
                                                       {"This month", LogPeriod::thisMonth(todayDate)},
                                                       {"Last month", LogPeriod::lastMonth(todayDate)},
                                                       {"Last 12 months", LogPeriod::lastYear(todayDate)}};
    int quickIndex = 0;
    for (const auto& [text, p] : quick) {
        // Marked by comparing the periods, so a range picked by hand that equals one of these
        // marks its chip too.
        auto* c = logbookScreenChip(QString::fromLatin1(text), QStringLiteral("logbook-period-%1").arg(quickIndex++), p == period_);
        // The period is copied into the slot, since the list it comes from ends with this method
        // while the chip lives on.
        connect(static_cast<QPushButton*>(c), &QPushButton::clicked, this, [this, p = p] { setPeriod(p); });
        flow->addWidget(c);
    }
    return picker;
}

// One line of a day card: the role before the title, dimmed while left out of the logbook.
QWidget* LogbookScreen::lineRow(const LogbookLine& l)
{
    const QString role = logbookScreenRole(l);
    auto* lead = LogbookParts::text(role, "label");
    // A fixed width keeps the titles of a card in one column, whatever the role's length.
    lead->setFixedWidth(44);
    lead->setStyleSheet(QStringLiteral("color: palette(highlight); font-weight: 600;"));
    // A label holds either text or a picture; the icon takes the place of the empty role.
    if (role.isEmpty()) lead->setPixmap(materialIconPixmap(QStringLiteral("airline_seat_recline_normal"), 20, {}));
    // A simulator session shows its simulator time, any other line its total time.
    auto* trailing = LogbookParts::text(formatDuration(l.isSimulator() ? l[LogColumn::sim] : l[LogColumn::total]), "title");
    auto* row = new ListEntry(logbookScreenTitle(l), {.subtitle = LogbookTexts::lineSubtitle(l), .trailing = trailing, .dense = true});
    row->setObjectName(logbookScreenRowKey(l));
    // The role column sits before the title.
    if (auto* hl = qobject_cast<QHBoxLayout*>(row->layout())) hl->insertWidget(0, lead);
    if (l.hidden) {
        auto* effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(0.45);
        row->setGraphicsEffect(effect);
    }
    // Only the key goes into the slot. openLine() finds the line again at the tap, so the sheet
    // shows the store as it is then.
    connect(row, &TapArea::tapped, this, [this, key = l.rowKey] { openLine(key); });
    return row;
}

// Writes an edit entry whose id comes from the person and the row key, so leaving out and putting
// back touch the same record. The patch names these four fields and no corrected columns. The
// changed entry makes noteChanges() discard the kept lines.
void LogbookScreen::hideLine(const LogbookLine& line, bool hidden)
{
    FieldChanges changes{{"userId", toJson(userId_)}, {"kind", "edit"}, {"rowKey", toJson(line.rowKey)}};
    // Putting back writes null and not false.
    changes.set(QStringLiteral("hidden"), hidden ? Json(true) : Json(nullptr));
    repo_.patch(LogEntry::recordType, LogEntry::editId(userId_, line.rowKey), changes);
}

void LogbookScreen::openLine(const QString& rowKey)
{
    const PersonLogbook book(repo_, userId_);
    // The same reach as build() uses, so a row on the page can be found here, including one left
    // out of the logbook.
    const QString upper = std::max(isoDate(now().date()), period_.to);
    std::optional<LogbookLine> found;
    for (const LogbookLine& l : book.lines(QStringLiteral("1900-01-01"), upper, {.withHidden = true}))
        if (l.rowKey == rowKey) found = l;
    // The line went from the logbook after the row was drawn, so no sheet opens.
    if (!found) return;
    // A copy of its own, which the write actions copy again into their slots; these run after this
    // method has returned.
    const LogbookLine line = *found;
    const std::optional<Person> viewer = repo_.signedInPerson();
    const bool canWrite = viewer && LogbookRules::canWrite(*viewer, userId_);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("logbook-line-details"));
    auto* col = new QVBoxLayout(content);
    col->addWidget(LogbookParts::text(formDate(line.date), "title"));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    for (LogColumn c : allLogColumns)
        if (line[c] > 0) flow->addWidget(LogbookParts::text(label(c) + u' ' + formatDuration(line[c]), "chip"));
    for (LogCount c : allLogCounts)
        if (line.count(c) > 0) flow->addWidget(LogbookParts::text(label(c) + u' ' + QString::number(line.count(c)), "chip"));
    col->addWidget(chips);
    if (!line.picName.isEmpty()) col->addWidget(LogbookParts::text(QStringLiteral("PIC: ") + line.picName));
    // Made before the buttons because their slots dismiss it, and opened last, once the content is
    // complete.
    auto* sheet = new BottomSheet(this, content, {});
    addLineOpeners(col, sheet, line);
    if (canWrite) addLineWriteActions(col, sheet, line);
    sheet->open();
}

// The line's helicopter and the flight it was recorded from.
void LogbookScreen::addLineOpeners(QVBoxLayout* col, BottomSheet* sheet, const LogbookLine& line)
{
    // No button is made when the line matches no helicopter in the store.
    if (const std::optional<Helicopter> heli = helicopterOfLine(repo_, line)) {
        auto* b = new QPushButton(materialIcon(QStringLiteral("flight")), heli->registration() + QStringLiteral(" · ") + heli->model());
        b->setObjectName(QStringLiteral("logbook-line-heli-") + heli->id());
        connect(b, &QPushButton::clicked, this, [this, sheet, id = heli->id()] {
            // The sheet goes before the new page is pushed, so that it does not stay open over or
            // behind it.
            sheet->dismiss();
            pushPage(this, new LogbookHelicopterScreen(repo_, id, userId_, {.now = options_.now}));
        });
        col->addWidget(b);
    }
    // The opener is a function that may not be set; without it, or without a recorded flight,
    // there is nothing to open and no button appears.
    if (line.flightLogId && pageOpeners().recordedFlight) {
        auto* open = new QPushButton(materialIcon(QStringLiteral("route")), QStringLiteral("Open the recorded flight"));
        open->setObjectName(QStringLiteral("logbook-line-flight"));
        connect(open, &QPushButton::clicked, this, [this, sheet, id = *line.flightLogId] {
            sheet->dismiss();
            pageOpeners().recordedFlight(this, repo_, id);
        });
        col->addWidget(open);
    }
}

// Edit or correct, disconnect from or reconnect to the flight, and leave out or put back.
void LogbookScreen::addLineWriteActions(QVBoxLayout* col, BottomSheet* sheet, const LogbookLine& line)
{
    // Which buttons appear depends on the line. One not made by hand and not hidden gets the
    // correction, the disconnect and the leave-out; once hidden it gets the correction and the
    // put-back. A line made by hand has no leave-out, as it is changed in the editor.
    auto* edit = new QPushButton(materialIcon(QStringLiteral("edit")),
                                 line.byHand() ? QStringLiteral("Edit") : QStringLiteral("Correct the columns"));
    edit->setObjectName(QStringLiteral("logbook-line-edit"));
    connect(edit, &QPushButton::clicked, this, [this, sheet, line] {
        sheet->dismiss();
        LogEntryEditorOptions o{.line = line, .today = now().date()};
        // Looked up at the click, so the editor receives the recorded line as it is then and not
        // as it was when the sheet opened.
        if (!line.byHand()) o.recordedLine = PersonLogbook(repo_, userId_).appLine(line.date, line.rowKey);
        pushPage(this, new LogEntryEditor(repo_, userId_, o));
    });
    col->addWidget(edit);
    if (!line.byHand() && !line.hidden) col->addWidget(detachButton(sheet, line));
    if (line.detachedFrom) col->addWidget(reconnectButton(sheet, line));
    if (!line.byHand()) {
        auto* hide = new QPushButton(materialIcon(line.hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off")),
                                     line.hidden ? QStringLiteral("Put back in the logbook") : QStringLiteral("Leave out of the logbook"));
        hide->setObjectName(QStringLiteral("logbook-line-hide"));
        connect(hide, &QPushButton::clicked, this, [this, sheet, line] {
            // Turns round the state the line had when the sheet was made, which is also the state
            // the button's text was chosen by.
            hideLine(line, !line.hidden);
            sheet->dismiss();
        });
        col->addWidget(hide);
    }
}

QPushButton* LogbookScreen::detachButton(BottomSheet* sheet, const LogbookLine& line)
{
    auto* detach = new QPushButton(QStringLiteral("Disconnect from the flight"));
    detach->setObjectName(QStringLiteral("logbook-line-detach"));
    connect(detach, &QPushButton::clicked, this, ownedSlot([this, sheet, line]() -> QCoro::Task<> {
        // The screen may be closed while the question is open. The guard is made before the wait
        // and checked after it, ahead of any use of a member.
        QPointer<LogbookScreen> self(this);
        sheet->dismiss();
        const bool ok = co_await confirm(this, QStringLiteral("Disconnect from the flight?"),
                                         QStringLiteral("The line becomes yours to change by hand; later changes of the flight "
                                                        "no longer reach it. You can reconnect it later."),
                                         QStringLiteral("Disconnect"));
        if (!ok || !self) co_return;
        // The entry's id and fields are worked out after the answer, written to the store and then
        // read back, so the editor opens on the stored entry. If it cannot be found, the line is
        // still detached and no editor opens.
        const auto [id, fields] = PersonLogbook(repo_, userId_).detach(line);
        repo_.patch(LogEntry::recordType, id, fields);
        if (const std::optional<LogEntry> entry = LogbookLookups::logEntry(repo_, id))
            pushPage(this, new LogEntryEditor(repo_, userId_, {.line = LogbookLine::fromEntry(*entry), .today = now().date()}));
    }));
    return detach;
}

// Reconnecting removes the entry that holds the line by hand. The removal makes noteChanges()
// discard the kept lines, and the next build works them out without that entry.
QPushButton* LogbookScreen::reconnectButton(BottomSheet* sheet, const LogbookLine& line)
{
    auto* reconnect = new QPushButton(QStringLiteral("Reconnect to the flight"));
    reconnect->setObjectName(QStringLiteral("logbook-line-reconnect"));
    connect(reconnect, &QPushButton::clicked, this, ownedSlot([this, sheet, line]() -> QCoro::Task<> {
        QPointer<LogbookScreen> self(this);
        sheet->dismiss();
        const bool ok = co_await confirm(this, QStringLiteral("Reconnect to the flight?"),
                                         QStringLiteral("Your changes made by hand go; the line shows the flight again."),
                                         QStringLiteral("Reconnect"));
        // A line without an entry id has nothing to remove.
        if (!ok || !self || !line.entryId) co_return;
        repo_.remove(LogEntry::recordType, *line.entryId);
    }));
    return reconnect;
}

// Runs in three steps: the document is made, a path is asked for, and the bytes are written. It
// waits in the first and the last, and after each wait checks that the screen still exists. Errors
// of all three end in the one message at the bottom.
QCoro::Task<> LogbookScreen::exportPdf(bool whole)
{
    QPointer<LogbookScreen> self(this);
    const QString today = isoDate(now().date());
    const std::optional<QString> from = whole ? std::nullopt : std::optional(period_.from);
    // The export stops at today: for a period from the 1st to the 31st with today the 10th, it
    // runs from the 1st to the 10th.
    const QString to = whole ? today : std::min(period_.to, today);
    const PersonLogbook book(repo_, userId_);
    const std::optional<Person> owner = Lookups::person(repo_, userId_);
    // The lines the screen shows, worked out already: the category shown (helicopter whenever
    // the switch is hidden) and every line up to the last day the screen reaches.
    const Worked& shown = worked(std::max(today, period_.to), today);
    const LogCategory category = shown.category;
    const QString name = Fcl050Pdf::fileName(owner, category);
    PdfWork saved;
    {
        // Laid out here from those lines; the pages are painted on a worker.
        WorkBusy busy(this, QStringLiteral("Making the PDF"));
        try {
            saved = co_await saveOnWorker(Fcl050Pdf::document(book, category, from, owner, appPdfResources(), to, &shown.all),
                                          busy.control());
        } catch (const std::exception& e) {
            // Kept as text and not shown here, so that the closed-screen check and the end of the
            // busy notice come before the message.
            saved.error = QString::fromUtf8(e.what());
        }
    }
    // After a closed screen or a cancel it ends without a message.
    if (!self || saved.cancelled) co_return;
    try {
        // Thrown again to join the failures of saving in the handler below.
        if (!saved.error.isEmpty()) throw std::runtime_error(saved.error.toStdString());
        std::optional<QString> path;
        // A function from the options takes the place of the file dialog; either may give no path,
        // which ends the export quietly.
        if (options_.savePath) {
            path = options_.savePath(this, name);
        } else if (const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save the logbook"),
                                                                       QDir::home().filePath(name), QStringLiteral("PDF (*.pdf)"));
                   !chosen.isEmpty()) {
            path = chosen;
        }
        if (!path) co_return;
        // Written whole or not at all, on a worker: a file of a thousand pages, flushed to the
        // disk, would hold the window.
        QFuture<QString> writing = QtConcurrent::run(WorkThreads::pool(), [path = *path, bytes = std::move(saved.value)] {
            // Works on its own copies of the path and bytes and on no member, so the write can
            // finish even if the screen is closed meanwhile.
            QSaveFile file(path);
            // The data goes to a temporary file that commit() moves into place. After a short
            // write or a failed commit, a file already at that path keeps its contents. An empty
            // text stands for success.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) return file.errorString();
            return QString();
        });
        const QString failed = co_await writing;
        if (!self) co_return;
        if (!failed.isEmpty()) throw std::runtime_error(failed.toStdString());
        showMessage(this, name);
    } catch (const std::exception& e) {
        showMessage(this, QStringLiteral("Could not make the PDF: ") + QString::fromUtf8(e.what()), {.error = true});
    }
}
