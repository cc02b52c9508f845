/*
 * Creates, lists, filters, edits, exports and removes safety reports. OccurrencesPage gets its
 * rows from listed(), and tapping one pushes an OccurrencePage, which keeps the report's id and
 * looks the report up again on every build. Edits go to the store as patches of the fields
 * concerned, not into the Occurrence on show. Managers get the buttons that create, export and
 * remove; for others the text fields are disabled. Handlers that may run after a page is gone hold
 * the store and the id instead of the page, and the coroutines watch their page through a
 * QPointer.
 */
#include "ui/sms/sms_pages.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "safety/safety_stats.h"
#include "services/repo.h"
#include "ui/widgets/list_parts.h"
#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"
#include "ui/widgets/standard_keys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The day is taken in UTC from the store's clock, not from the device's local time, so near
// midnight it can differ from the date on the wall.
QString smsReportsToday(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

// False as well when the signed-in id has no person record, so a missing record takes the
// manager's controls away instead of granting them.
bool smsReportsManager(const Repo& repo)
{
    const std::optional<Person> me = Lookups::person(repo, repo.userId());
    return me && SmsRules::canManage(*me);
}

const QList<OccurrenceCategory>& smsReportsCategories()
{
    // Built once on first use and then shared, so the returned reference stays valid. The order
    // here is the order of the buttons in the new-report sheet and of the entries in the kind box.
    static const QList<OccurrenceCategory> all{OccurrenceCategory::camo,        OccurrenceCategory::fatigue,   OccurrenceCategory::flight,
                                               OccurrenceCategory::ground,      OccurrenceCategory::maintenance, OccurrenceCategory::mandatory,
                                               OccurrenceCategory::voluntary};
    return all;
}

QString smsReportsBaseName(const RecordLookup& store, const Occurrence& o)
{
    // The id is read from the raw record and may be absent or name a base that no longer exists.
    // Both end as an empty name, which callers test before showing it.
    const std::optional<Base> b = Lookups::base(store, o.record().str("baseId"));
    return b ? b->name() : QString();
}

QString smsReportsRegistration(const RecordLookup& store, const Occurrence& o)
{
    // A helicopter that is not found and one without a registration both give an empty string, so
    // callers need a single check.
    const std::optional<Helicopter> h = Lookups::helicopter(store, o.helicopterId());
    return h ? h->registration() : QString();
}

// A segmented choice of keys; the current one checked.
QWidget* smsReportsSegments(const QString& key, const QList<std::pair<QString, QString>>& options, const QString& current,
                            std::function<void(const QString&)> onChoose)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    for (const auto& [value, label] : options) {
        auto* b = new QPushButton(label);
        // The name joins group and value, so key "sms-report-status" with value "open" gives
        // "sms-report-status-open".
        b->setObjectName(key + u'-' + value);
        b->setCheckable(true);
        // Setting the check mark does not emit clicked, so building the row never calls onChoose;
        // a press by the user does.
        b->setChecked(value == current);
        QObject::connect(b, &QPushButton::clicked, w, [onChoose, value] { onChoose(value); });
        h->addWidget(b, 1);
    }
    return w;
}

// A drop-down over key and label pairs that reports the chosen key, or nullopt for an entry whose
// key is empty. Callers use such an entry for "No base" and "No helicopter", and store null when
// they get nullopt.
QComboBox* smsReportsChoice(const QString& keyPrefix, const QList<std::pair<QString, QString>>& options, const std::optional<QString>& current,
                            bool enabled, std::function<void(std::optional<QString>)> onChoose)
{
    auto* box = new QComboBox;
    int index = 0;
    for (int i = 0; i < options.size(); ++i) {
        box->addItem(options[i].second, options[i].first);
        // The key travels as item data beside the visible label, so two entries with the same
        // label still give different keys.
        if (current && options[i].first == *current) index = i;
    }
    // A stored key may be missing from the options, for instance when its base was removed. The
    // box then falls back to the first entry, and the stored value stays until the user picks
    // something.
    const bool known = current && std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == *current; });
    // The name carries the stored value, not the shown one: base "b7" gives "sms-report-base-b7"
    // even if b7 is not among the options, and no value gives "sms-report-base-null".
    box->setObjectName(keyPrefix + (current ? *current : QStringLiteral("null")));
    box->setCurrentIndex(known ? index : 0);
    box->setEnabled(enabled);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
    // preselecting an entry writes nothing to the store.
    QObject::connect(box, &QComboBox::activated, box, [box, onChoose](int i) {
        const QString v = box->itemData(i).toString();
        onChoose(v.isEmpty() ? std::nullopt : std::optional(v));
    });
    return box;
}

QLabel* smsReportsMuted(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(legibleText(SmsColours::hint()).name()));
    return l;
}

} // namespace

QWidget* smsOccurrenceRow(Repo& repo, const Occurrence& report, bool showCategory)
{
    // Optional parts are added when they have text, so the separator never stands beside a gap. A
    // report without date, base or helicopter, on a page that hides the category, shows its status
    // alone.
    QStringList sub;
    if (showCategory) sub << SafetyEnums::label(report.category());
    if (!report.date().isEmpty()) sub << formDate(report.date());
    if (const QString base = smsReportsBaseName(repo, report); !base.isEmpty()) sub << base;
    if (const QString reg = smsReportsRegistration(repo, report); !reg.isEmpty()) sub << reg;
    sub << SafetyEnums::label(report.status());
    const std::optional<RiskIndex> risk = report.risk();
    // The tap handler is connected afterwards because it needs the row itself as the place to push
    // from, and the row does not exist yet while its options are filled in.
    auto* row = new GearRow(report.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = SmsColours::of(report.status()),
                                             .trailing = risk ? new RiskChip(risk) : nullptr, .onTap = {}});
    row->setObjectName(QStringLiteral("sms-report-") + report.id());
    // The id is copied into the handler because report is a reference that need not live as long
    // as the row.
    QObject::connect(row, &TapArea::tapped, row, [row, &repo, id = report.id()] { pushPage(row, new OccurrencePage(repo, id)); });
    return row;
}

QByteArray smsCsvBytes(const RecordLookup& store, const QList<Occurrence>& reports)
{
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding; without it accented letters may come out garbled.
    return QByteArray("\xEF\xBB\xBF") + SmsStats::csv(store, reports).toUtf8();
}

// Asks for a category unless the caller supplies one, stores a new report and opens its page. A
// coroutine: it suspends while the sheet is open, so everything after that point must allow for
// the calling page being gone.
QCoro::Task<> newSafetyReport(QWidget* from, Repo& repo, std::optional<OccurrenceCategory> category)
{
    // Turns null when the page is destroyed, which the plain pointer cannot show. The plain one is
    // used before the wait, the guarded one after it.
    QPointer<QWidget> page(from);
    const std::optional<Person> me = Lookups::person(repo, repo.userId());
    // The right is tested here too and not just where the button is set up, so every caller passes
    // the same gate.
    if (!me || !SmsRules::canManage(*me)) co_return;
    if (!category) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("sms-category-sheet"));
        auto* column = new QVBoxLayout(content);
        auto* title = new QLabel(QStringLiteral("What kind of report?"));
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        column->addWidget(title);
        auto* sheet = new BottomSheet(from, content, BottomSheet::Options{.maxHeightFraction = 0.8});
        for (OccurrenceCategory c : smsReportsCategories()) {
            auto* row = new QPushButton(materialIcon(QStringLiteral("outlined_flag"), SmsColours::green()), SafetyEnums::label(c));
            row->setObjectName(QStringLiteral("sms-new-") + SafetyEnums::key(c));
            row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
            const QString key = SafetyEnums::key(c);
            // The sheet closes with the category's key as its result, which is parsed back into
            // the enum below. The key is copied since the loop variable is gone by the time of the
            // click.
            QObject::connect(row, &QPushButton::clicked, sheet, [sheet, key] { sheet->close(key); });
            column->addWidget(row);
        }
        const std::optional<QVariant> result = co_await sheet->open();
        // A sheet closed without a choice leaves the category empty, and the next check then ends
        // the coroutine before anything is stored.
        if (result && result->isValid()) category = SafetyEnums::parseOccurrenceCategory(toJson(result->toString()));
    }
    if (!category || !page) co_return;
    const QString id = QStringLiteral("occurrence:") + newId();
    // A patch to an id not used before is what creates the report. It comes before the page is
    // pushed because OccurrencePage finds its report by id and would otherwise show "Report not
    // found".
    repo.patch(Occurrence::recordType, id,
                {{QStringLiteral("category"), toJson(SafetyEnums::key(*category))},
                 {QStringLiteral("date"), toJson(smsReportsToday(repo))},
                 {QStringLiteral("reportedBy"), toJson(me->id())},
                 {QStringLiteral("reportedAt"), toJson(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs))}});
    pushPage(page, new OccurrencePage(repo, id));
}

// Takes the list by value, so the coroutine owns its copy of it. Rendering, choosing a path and
// writing share one try block, and a failure in any of them ends in the same message.
QCoro::Task<> exportSafetyReports(QWidget* from, Repo& repo, QList<Occurrence> reports)
{
    QPointer<QWidget> page(from);
    const QString name = QStringLiteral("safety-reports-") + smsReportsToday(repo) + QStringLiteral(".csv");
    QString error;
    try {
        // The CSV is rendered before the path is asked for, so the file holds the reports as they
        // were when the export began.
        const QByteArray bytes = smsCsvBytes(repo, reports);
        const QString path = SmsPlatform::savePath(from, QStringLiteral("Save the safety reports"), name);
        // No path means no file was chosen, so it ends without a message, neither success nor
        // error.
        if (path.isEmpty()) co_return;
        // Written aside and moved into place, so a failed write leaves no half file.
        QSaveFile file(path);
        // The order counts: commit is reached after a successful open and a complete write. If a
        // step fails, the rest is skipped and the file is dropped uncommitted, leaving an existing
        // file of that name as it was. A write of fewer bytes than asked for also counts as
        // failed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) error = file.errorString();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The message needs a page that still exists and is on show. The file is already written by
    // then, so leaving early loses just the notice.
    if (!page || !page->isVisible()) co_return;
    if (!error.isEmpty()) showMessage(page, QStringLiteral("The file could not be saved: ") + error, {.error = true});
    else showMessage(page, QString::number(reports.size()) + QStringLiteral(" reports saved."));
}

// Picks the reports for one page. The category narrows the lookup itself; status and query are
// applied afterwards, and the lookup's order is kept.
QList<Occurrence> OccurrencesPage::listed(const RecordLookup& store, const SmsPage& page, const QString& query)
{
    QList<Occurrence> out;
    const QString q = query.trimmed().toLower();
    for (const Occurrence& o : SmsLookups::occurrences(store, page.category)) {
        // Closed reports are hidden just on a page with neither a category nor the allReports
        // flag. A category page and the full list both keep them.
        if (!page.category && !page.allReports && o.status() == OccurrenceStatus::closed) continue;
        if (!q.isEmpty()) {
            const QStringList texts{o.title(),          o.description(), o.place(), SafetyEnums::label(o.category()), smsReportsBaseName(store, o),
                                    smsReportsRegistration(store, o)};
            // The whole query must occur within one of the texts, ignoring case. " Winch " becomes
            // "winch" and finds the title "Winch cable frayed", but "winch hangar" does not find a
            // report titled "Winch" with the place "Hangar".
            if (std::none_of(texts.begin(), texts.end(), [&q](const QString& t) { return t.toLower().contains(q); })) continue;
        }
        out.append(o);
    }
    return out;
}

OccurrencesPage::OccurrencesPage(Repo& repo, SmsPage page, QWidget* parent) : QWidget(parent), repo_(repo), page_(std::move(page))
{
    setObjectName(QStringLiteral("sms-reports-page"));
    // Reads page_ and not the parameter, which has been moved from by now and may have lost its
    // title.
    const QString title = page_.category ? page_.title + QStringLiteral(" reports") : page_.title;
    auto* built = new BuiltPage(repo, title, [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(built);
}

// Runs again whenever the page is rebuilt, so it derives the role, the list and the buttons afresh
// and keeps nothing between runs but query_.
QWidget* OccurrencesPage::build(BuiltPage* page)
{
    const bool manager = smsReportsManager(repo_);
    const QList<Occurrence> reports = listed(repo_, page_, query_);
    // The button belongs to the page and not to the returned body, so a build for someone who is
    // not a manager has to clear it explicitly; otherwise one set by an earlier build would stay.
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New report"), QStringLiteral("sms-add-report"),
                     [this] { newSafetyReport(this, repo_, page_.category); });
    else page->setFab(QString(), QString(), QString(), {});
    if (page_.exportable && manager) {
        auto* exportButton = new QToolButton;
        exportButton->setObjectName(QStringLiteral("sms-export"));
        exportButton->setIcon(materialIcon(QStringLiteral("download")));
        exportButton->setToolTip(QStringLiteral("Export as CSV"));
        // Listed again at the tap: the views of this build point into records a later change replaces.
        connect(exportButton, &QToolButton::clicked, this, [this] { exportSafetyReports(this, repo_, listed(repo_, page_, query_)); });
        page->setActions({exportButton});
    }
    auto* body = new PageBody(860, {12, 12, 12, 90});
    if (page_.allReports) {
        // The field is made new on each build and filled from query_, so the typed text survives.
        // The text is set before the signal is connected and therefore does not schedule another
        // rebuild.
        auto* search = new QLineEdit(query_);
        search->setObjectName(QStringLiteral("sms-search"));
        search->setPlaceholderText(QStringLiteral("Search reports"));
        markSearchField(search);
        search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
        connect(search, &QLineEdit::textChanged, this, [this, page](const QString& text) {
            query_ = text;
            // Scheduled instead of done on the spot, because this handler runs inside a signal of
            // the very field that the rebuild replaces.
            page->builder()->scheduleRebuild();
        });
        body->addWidget(search);
    }
    auto* heading = new GearHeading(QStringLiteral("Reports"), static_cast<int>(reports.size()), SmsColours::hint());
    heading->setObjectName(QStringLiteral("sms-reports-heading"));
    body->addWidget(heading);
    if (reports.isEmpty()) {
        auto* none = new GearRow(QStringLiteral("No reports"), {.subtitle = QStringLiteral("New reports show up here.")});
        none->setObjectName(QStringLiteral("sms-no-reports"));
        body->addWidget(none);
    }
    // On a page of one category the label would be the same in every row, so it is left out there.
    for (const Occurrence& o : reports) body->addWidget(smsOccurrenceRow(repo_, o, !page_.category));
    return body;
}

OccurrencePage::OccurrencePage(Repo& repo, const QString& reportId, QWidget* parent) : QWidget(parent), repo_(repo), id_(reportId)
{
    setObjectName(QStringLiteral("sms-report-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Report"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Patches the named fields of this report and leaves the others alone. Used by the controls that
// act while the page exists, as their handlers capture this.
void OccurrencePage::write(const FieldChanges& changes) { repo_.patch(Occurrence::recordType, id_, changes); }

// An editor for one text field of the record, shared by both cards. It overrides the caller's
// enabled flag with the manager's right, and a missing value shows as empty text.
AutoField* OccurrencePage::textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options)
{
    options.enabled = manager;
    options.inputAt = storeInputAt(repo_);
    // Text fields commit after the page may be gone: they write through the store and id alone.
    Repo& repo = repo_;
    // The key is turned into a QString held by the handler, so the commit does not depend on the
    // caller's pointer. Surrounding spaces are removed before storing: " Hangar 2 " is stored as
    // "Hangar 2".
    auto* f = new AutoField(r.str(QString::fromLatin1(key)).value_or(QString()), [&repo, id = id_, key = QString::fromLatin1(key)](const QString& t) {
        repo.patch(Occurrence::recordType, id, {{key, toJson(t.trimmed())}});
    }, options);
    f->setObjectName(objectName);
    return f;
}

// The status tag and who reported it when.
QWidget* OccurrencePage::reportHeader(const Occurrence& report)
{
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* tag = new GearTag(SafetyEnums::label(report.status()), SmsColours::of(report.status()));
    tag->setObjectName(QStringLiteral("sms-report-status-tag"));
    hl->addWidget(tag);
    const std::optional<Person> reporter = Lookups::person(repo_, report.reportedBy());
    // A reporter whose person record cannot be found is shown as "someone", so the line still
    // reads as a sentence.
    QString by = QStringLiteral("Reported by ") + (reporter ? reporter->fullName() : QStringLiteral("someone"));
    if (!report.reportedAt().isEmpty()) by += QStringLiteral(" · ") + formDate(report.reportedAt());
    auto* byLabel = smsReportsMuted(by);
    byLabel->setObjectName(QStringLiteral("sms-report-by"));
    hl->addWidget(byLabel, 1);
    return header;
}

// What happened, where and with which helicopter, in the reporter's words.
QWidget* OccurrencePage::whatHappenedCard(const Occurrence& report, bool manager)
{
    const SyncRecord& r = report.record();
    auto* what = new SectionCard(QStringLiteral("What happened"), {.icon = QStringLiteral("outlined_flag")});
    QList<std::pair<QString, QString>> categories;
    for (OccurrenceCategory c : smsReportsCategories()) categories.append({SafetyEnums::key(c), SafetyEnums::label(c)});
    what->addWidget(smsLabelled(QStringLiteral("Kind of report"),
                                smsReportsChoice(QStringLiteral("sms-report-category-"), categories, SafetyEnums::key(report.category()), manager,
                                                 [this](std::optional<QString> v) {
                                                     // A report always keeps a category: the list has no
                                                     // empty entry, and a nullopt would be ignored here
                                                     // instead of clearing the field as it does for base
                                                     // and helicopter.
                                                     if (v) write({{QStringLiteral("category"), toJson(*v)}});
                                                 })));
    what->addWidget(textField(r, manager, "title", QStringLiteral("sms-report-title"), {.label = QStringLiteral("Title"), .hint = QStringLiteral("A few words")}));
    auto* when = new SmsFlowGrid({{0, 1}, {420, 2}}, 12, 0);
    when->addWidget(new SmsDateField(QStringLiteral("Date"), report.date(), manager, [this](std::optional<QString> d) {
        // Clearing the date writes null, which the rows and the subtitle treat as no date.
        write({{QStringLiteral("date"), d ? toJson(*d) : Json()}});
    }, QStringLiteral("sms-report-date")));
    when->addWidget(textField(r, manager, "time", QStringLiteral("sms-report-time"), {.label = QStringLiteral("Time (local)"), .hint = QStringLiteral("14:30")}));
    what->addWidget(when);
    // The entry with the empty key comes first for two reasons: it is how the user clears the
    // base, and it is what the box falls back to when the stored base is not in the list.
    QList<std::pair<QString, QString>> bases{{QString(), QStringLiteral("No base")}};
    for (const Base& b : Lookups::bases(repo_)) bases.append({b.id(), b.name()});
    what->addWidget(smsLabelled(QStringLiteral("Base"), smsReportsChoice(QStringLiteral("sms-report-base-"), bases, r.str("baseId"), manager,
                                                                         [this](std::optional<QString> v) {
                                                                             write({{QStringLiteral("baseId"), v ? toJson(*v) : Json()}});
                                                                         })));
    QList<std::pair<QString, QString>> helis{{QString(), QStringLiteral("No helicopter")}};
    // A helicopter without a registration is listed by its id, so it can still be told apart and
    // chosen.
    for (const Helicopter& h : Lookups::helicopters(repo_)) helis.append({h.id(), h.registration().isEmpty() ? h.id() : h.registration()});
    what->addWidget(smsLabelled(QStringLiteral("Helicopter"),
                                smsReportsChoice(QStringLiteral("sms-report-heli-"), helis, report.helicopterId(), manager,
                                                 [this](std::optional<QString> v) {
                                                     write({{QStringLiteral("helicopterId"), v ? toJson(*v) : Json()}});
                                                 })));
    what->addWidget(textField(r, manager, "place", QStringLiteral("sms-report-place"), {.label = QStringLiteral("Place"), .hint = QStringLiteral("Where it happened")}));
    what->addWidget(textField(r, manager, "description", QStringLiteral("sms-report-description"),
                              {.label = QStringLiteral("Description"), .hint = QStringLiteral("What happened, in your own words"), .lines = 6}));
    what->addWidget(textField(r, manager, "immediateActions", QStringLiteral("sms-report-immediate"), {.label = QStringLiteral("Immediate actions taken"), .lines = 3}));
    what->addWidget(new SmsFiles(repo_, report.files(), manager, [this](const QList<SmsFile>& files) {
        JsonArray list;
        for (const SmsFile& f : files) list.push_back(f.toJson());
        // The list is stored as one field, so any change to the files writes the complete new list
        // and not just the difference.
        write({{QStringLiteral("files"), Json(list)}});
    }));
    return what;
}

// The safety office's part: status, risk, cost, analysis and the hazard register.
QWidget* OccurrencePage::reviewCard(const Occurrence& report, bool manager)
{
    const SyncRecord& r = report.record();
    Repo& repo = repo_;
    const QString id = id_;
    auto* review = new SectionCard(QStringLiteral("Safety review"),
                                   {.subtitle = manager ? QString() : QStringLiteral("Filled in by the safety office"), .icon = QStringLiteral("health_and_safety")});
    if (manager) {
        review->addWidget(smsLabelled(QStringLiteral("Status"),
                                      smsReportsSegments(QStringLiteral("sms-report-status"),
                                                         {{QStringLiteral("open"), QStringLiteral("New")},
                                                          {QStringLiteral("review"), QStringLiteral("Under review")},
                                                          {QStringLiteral("closed"), QStringLiteral("Closed")}},
                                                         SafetyEnums::key(report.status()), [this](const QString& v) {
                                                             // Status and closing date go in one patch so they
                                                             // cannot drift apart. Choosing "closed" stamps
                                                             // today's date; going back to "review" or "open"
                                                             // sets closedAt to null, so a reopened report does
                                                             // not keep its old closing date.
                                                             write({{QStringLiteral("status"), toJson(v)},
                                                                    {QStringLiteral("closedAt"), v == QLatin1String("closed") ? toJson(smsReportsToday(repo_)) : Json()}});
                                                         })));
    } else {
        auto* status = new GearTag(SafetyEnums::label(report.status()), SmsColours::of(report.status()));
        status->setObjectName(QStringLiteral("sms-report-status"));
        review->addWidget(smsLabelled(QStringLiteral("Status"), status));
    }
    const std::optional<RiskIndex> risk = report.risk();
    // A RiskIndex holds both halves. When the report has none, each half is read on its own from
    // the record, so a likelihood picked first still shows while the severity is missing.
    const std::optional<RiskLikelihood> likelihood = risk ? std::optional(risk->likelihood) : RiskLevels::tryParseLikelihood(r["likelihood"]);
    const std::optional<RiskSeverity> severity = risk ? std::optional(risk->severity) : RiskLevels::tryParseSeverity(r["severity"]);
    review->addWidget(new RiskPicker(
        QStringLiteral("Risk"), likelihood, severity, manager,
        [this](std::optional<RiskLikelihood> l) { write({{QStringLiteral("likelihood"), l ? Json(RiskLevels::level(*l)) : Json()}}); },
        [this](std::optional<RiskSeverity> s) { write({{QStringLiteral("severity"), s ? toJson(QString(RiskLevels::letter(*s))) : Json()}}); },
        QStringLiteral("sms-report-risk")));
    const std::optional<Number> cost = r.number("cost");
    // Captures the store and the id, not the page, for the same reason as textField: the commit
    // may come after the page has gone.
    auto* costField = new AutoField(cost ? cost->toText() : QString(), [&repo, id](const QString& t) {
        const std::optional<Number> n = Numbers::parse(t.trimmed());
        // Text that does not parse as a number stores null, so it also clears a cost entered
        // earlier.
        repo.patch(Occurrence::recordType, id, {{QStringLiteral("cost"), n ? n->toJson() : Json()}});
    }, {.label = QStringLiteral("Estimated cost"), .unit = QStringLiteral("EUR"), .keyboard = KeyboardKind::decimal, .enabled = manager,
        .inputAt = storeInputAt(repo_)});
    costField->setObjectName(QStringLiteral("sms-report-cost"));
    review->addWidget(costField);
    review->addWidget(textField(r, manager, "analysis", QStringLiteral("sms-report-analysis"), {.label = QStringLiteral("Analysis and causes"), .lines = 4}));
    review->addWidget(textField(r, manager, "lessons", QStringLiteral("sms-report-lessons"), {.label = QStringLiteral("Lessons learned"), .lines = 3}));
    if (manager) {
        // The hazard is looked up, not just its id tested. If the linked hazard no longer exists,
        // the button to add one appears again.
        if (const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, report.hazardId())) {
            auto* row = new GearRow(hazard->title(), {.subtitle = SafetyEnums::label(hazard->status()), .dot = SmsColours::of(hazard->status()),
                                                      .trailing = new RiskChip(hazard->current()),
                                                      .onTap = [this, hid = hazard->id()] { pushPage(this, new HazardPage(repo_, hid)); }});
            row->setObjectName(QStringLiteral("sms-report-hazard"));
            review->addWidget(smsLabelled(QStringLiteral("Hazard register"), row));
        } else {
            auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add to the hazard register"));
            add->setObjectName(QStringLiteral("sms-report-to-hazard"));
            connect(add, &QPushButton::clicked, this, [this] { addToRegister(); });
            review->addWidget(add);
        }
    }
    return review;
}

QWidget* OccurrencePage::build(BuiltPage* page)
{
    // Looked up on each build, as the report can disappear while its page is open, for example
    // when it is removed elsewhere.
    const std::optional<Occurrence> report = SmsLookups::occurrence(repo_, id_);
    if (!report) {
        page->scaffold()->titleBar()->hide();
        page->setFab(QString(), QString(), QString(), {});
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Report not found"));
    }
    // Undoes the hiding above, in case an earlier build of this same page did not find the report.
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(SafetyEnums::label(report->category()) + QStringLiteral(" report"));
    const bool manager = smsReportsManager(repo_);

    auto* body = new PageBody(860);
    body->addWidget(reportHeader(*report));

    body->addWidget(whatHappenedCard(*report, manager));

    body->addWidget(reviewCard(*report, manager));

    const QList<SmsAction> actions = SmsLookups::smsActions(repo_, {.sourceId = id_});
    // Without manager's rights the card appears just when there are actions to read; a manager
    // gets it empty too.
    if (manager || !actions.isEmpty()) body->addWidget(smsActionsCard(repo_, id_, actions));
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove report"));
        remove->setObjectName(QStringLiteral("sms-remove-report"));
        // Inside this block the name remove means the button, so the method has to be called
        // through this.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        body->addWidget(remove);
    }
    return body;
}

// Copies the report into a new hazard, links the two in both directions and opens the hazard. The
// report and the right are checked again, since either may have changed after the button was
// built.
void OccurrencePage::addToRegister()
{
    const std::optional<Occurrence> report = SmsLookups::occurrence(repo_, id_);
    if (!report || !smsReportsManager(repo_)) return;
    const QString hazardId = QStringLiteral("hazard:") + newId();
    FieldChanges changes{{QStringLiteral("title"), toJson(report->title())},
                         {QStringLiteral("description"), toJson(report->description())},
                         {QStringLiteral("area"), toJson(SafetyEnums::label(report->category()))},
                         {QStringLiteral("sourceId"), toJson(id_)}};
    // A risk is carried over when it is complete; with just one half chosen, the hazard starts
    // without either.
    if (const std::optional<RiskIndex> risk = report->risk()) {
        changes.set(QStringLiteral("likelihood"), Json(RiskLevels::level(risk->likelihood)));
        changes.set(QStringLiteral("severity"), toJson(QString(RiskLevels::letter(risk->severity))));
    }
    // The hazard is stored before the report points to it, so hazardId never names a record that
    // does not exist yet. Everything needed from the report is already in changes, because a patch
    // may replace the record it was read from.
    repo_.patch(Hazard::recordType, hazardId, changes);
    write({{QStringLiteral("hazardId"), toJson(hazardId)}});
    pushPage(this, new HazardPage(repo_, hazardId));
}

QCoro::Task<> OccurrencePage::remove()
{
    // Guard, store and id are taken before the question is asked, since the page may be destroyed
    // while it is open. A confirmed removal then still goes through, and just the closing of the
    // page is skipped.
    QPointer<OccurrencePage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    if (!co_await confirm(this, QStringLiteral("Remove this report?"), QStringLiteral("It leaves the SMS for everyone."), QStringLiteral("Remove")))
        co_return;
    repo.remove(Occurrence::recordType, id);
    if (self) popPage(self);
}
