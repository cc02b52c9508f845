/*
 * Builds the shared pieces of the safety screens: section texts and colours, tappable list rows,
 * the actions card, the legend, and the flows that create or export records. A tap on a row pushes
 * a page that gets the repo and the record's id, not the record itself. The two creating functions
 * first check that the signed-in person may manage, then patch a new record into the repo, then
 * push its page by id. Nothing is kept here between calls, but the tap handlers hold the repo by
 * reference, so it must outlive the widgets.
 */
#include "ui/sms/sms_pages.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "safety/safety_stats.h"
#include "services/repo.h"
#include "ui/sms/hazard_page.h"
#include "ui/sms/hazards_page.h"
#include "ui/sms/occurrence_page.h"
#include "ui/sms/occurrences_page.h"
#include "ui/sms/risk_assessment_page.h"
#include "ui/sms/risk_chip.h"
#include "ui/sms/sms_action_page.h"
#include "ui/sms/sms_actions_page.h"
#include "ui/sms/sms_analysis_page.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_entries_page.h"
#include "ui/sms/sms_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/gear_tag.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// Done is tested before overdue, so an action finished after its due date gets the acceptable
// colour, not the intolerable one. An open action that is not overdue gets the tolerable colour.
QColor smsActionsColour(const SmsAction& a, const QString& today)
{
    if (a.done()) return SmsColours::acceptable();
    return a.overdue(today) ? SmsColours::intolerable() : SmsColours::tolerable();
}

} // namespace

QString SmsTexts::hint(const SmsPage& page, int count)
{
    // The matrix and analysis texts ignore the count. With a count of 0 the entries page reads
    // "Nothing yet", while reports, hazards and actions still go through counted().
    switch (page.kind) {
    case SmsPageKind::occurrences: return counted(count, QStringLiteral("report"));
    case SmsPageKind::hazards: return counted(count, QStringLiteral("hazard"));
    case SmsPageKind::matrix: return QStringLiteral("Risk matrix of the hazards and reports");
    case SmsPageKind::actions: return counted(count, QStringLiteral("open action"));
    case SmsPageKind::entries:
        // The plural is passed explicitly because "entries" is not "entry" with an s added.
        return count == 0 ? QStringLiteral("Nothing yet") : counted(count, QStringLiteral("entry"), QStringLiteral("entries"));
    case SmsPageKind::analysis:
        return QStringLiteral("Figures from the reports") + (page.exportable ? QStringLiteral(", export") : QString());
    }
    return {};
}

int SmsTexts::sectionCount(const RecordLookup& store, SmsSection section)
{
    int sum = 0;
    for (const SmsPage& page : SmsSections::pages(section)) sum += SmsLookups::smsPageCount(store, page);
    return sum;
}

QString SmsTexts::icon(SmsSection section)
{
    switch (section) {
    case SmsSection::reports: return QStringLiteral("flag");
    case SmsSection::policy: return QStringLiteral("account_balance");
    case SmsSection::risk: return QStringLiteral("settings_suggest");
    case SmsSection::promotion: return QStringLiteral("campaign");
    case SmsSection::assurance: return QStringLiteral("bar_chart");
    }
    return QStringLiteral("article");
}

QColor SmsTexts::colour(SmsSection section)
{
    const ScreenColours& c = ScreenColours::now();
    switch (section) {
    case SmsSection::reports: return c.smsReports;
    case SmsSection::policy: return c.smsPolicy;
    case SmsSection::risk: return c.smsReports;
    case SmsSection::promotion: return c.smsPromotion;
    case SmsSection::assurance: return c.smsAssurance;
    }
    return SmsColours::hint();
}

// Each case hands a newly made page to pushPage. There is no default, so a kind outside the listed
// ones opens nothing.
void openSmsPage(QWidget* from, Repo& repo, const SmsPage& page)
{
    switch (page.kind) {
    case SmsPageKind::occurrences: pushPage(from, new OccurrencesPage(repo, page)); return;
    case SmsPageKind::hazards: pushPage(from, new HazardsPage(repo)); return;
    case SmsPageKind::matrix: pushPage(from, new RiskAssessmentPage(repo)); return;
    case SmsPageKind::actions: pushPage(from, new SmsActionsPage(repo, false)); return;
    case SmsPageKind::entries: pushPage(from, new SmsEntriesPage(repo, page)); return;
    case SmsPageKind::analysis: pushPage(from, new SmsAnalysisPage(repo, page)); return;
    }
}

QWidget* smsOccurrenceRow(Repo& repo, const Occurrence& report, bool showCategory)
{
    // The parts are joined with a dot, so empty ones are left out rather than leaving a bare
    // separator. The status is added unconditionally, so the line always has at least one part.
    QStringList sub;
    if (showCategory) sub << SafetyEnums::label(report.category());
    if (!report.date().isEmpty()) sub << formDate(report.date());
    if (const QString base = SmsParts::baseName(repo, report); !base.isEmpty()) sub << base;
    if (const QString reg = SmsParts::registration(repo, report); !reg.isEmpty()) sub << reg;
    sub << SafetyEnums::label(report.status());
    const std::optional<RiskIndex> risk = report.risk();
    // A report without a risk gets no trailing chip at all. The tap is wired through the signal
    // below, hence the empty onTap.
    auto* row = new GearRow(report.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = SmsColours::of(report.status()),
                                             .trailing = risk ? new RiskChip(risk) : nullptr, .onTap = {}});
    row->setObjectName(QStringLiteral("sms-report-") + report.id());
    // The id is copied because the report reference may no longer be valid when the tap comes.
    // Using the row as context drops the connection when the row is destroyed.
    QObject::connect(row, &TapArea::tapped, row, [row, &repo, id = report.id()] { pushPage(row, new OccurrencePage(repo, id)); });
    return row;
}

QByteArray smsCsvBytes(const RecordLookup& store, const QList<Occurrence>& reports)
{
    // The three leading bytes let spreadsheet programs recognise the text as UTF-8; without them,
    // accented letters may be misread.
    return QByteArray("\xEF\xBB\xBF") + SmsStats::csv(store, reports).toUtf8();
}

QCoro::Task<> newSafetyReport(QWidget* from, Repo& repo, std::optional<OccurrenceCategory> category)
{
    // The page can be deleted while the category sheet is open. The guarded pointer then turns
    // null, so after the wait the code uses it and not the raw one.
    QPointer<QWidget> page(from);
    const std::optional<Person> me = repo.signedInPerson();
    // The person is read once, before the sheet opens, and the same value later fills reportedBy.
    if (!me || !SmsRules::canManage(*me)) co_return;
    if (!category) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("sms-category-sheet"));
        auto* column = new QVBoxLayout(content);
        auto* title = new QLabel(QStringLiteral("What kind of report?"));
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        column->addWidget(title);
        // The sheet is made before its buttons because each button's handler captures it in order
        // to close it with a result.
        auto* sheet = new BottomSheet(from, content, BottomSheet::Options{.maxHeightFraction = 0.8});
        for (OccurrenceCategory c : SmsParts::occurrenceCategories()) {
            auto* row = new QPushButton(materialIcon(QStringLiteral("outlined_flag"), SmsColours::green()), SafetyEnums::label(c));
            row->setObjectName(QStringLiteral("sms-new-") + SafetyEnums::key(c));
            row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
            const QString key = SafetyEnums::key(c);
            // The choice travels as the category's text key and is parsed back into the enum after
            // the wait.
            QObject::connect(row, &QPushButton::clicked, sheet, [sheet, key] { sheet->close(key); });
            column->addWidget(row);
        }
        const std::optional<QVariant> result = co_await sheet->open();
        if (result && result->isValid()) category = SafetyEnums::parseOccurrenceCategory(toJson(result->toString()));
    }
    // Without a chosen category, or with the page gone, it stops here, before the patch, so no
    // empty report is left in the store.
    if (!category || !page) co_return;
    const QString id = QStringLiteral("occurrence:") + newId();
    // The record is written before its page is pushed, since the page receives only the id. The
    // reportedAt time is UTC with milliseconds: a clock value of 0 would be stored as
    // 1970-01-01T00:00:00.000Z.
    repo.patch(Occurrence::recordType, id,
                {{QStringLiteral("category"), toJson(SafetyEnums::key(*category))},
                 {QStringLiteral("date"), toJson(SmsParts::today(repo))},
                 {QStringLiteral("reportedBy"), toJson(me->id())},
                 {QStringLiteral("reportedAt"), toJson(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs))}});
    pushPage(page, new OccurrencePage(repo, id));
}

QCoro::Task<> exportSafetyReports(QWidget* from, Repo& repo, QList<Occurrence> reports)
{
    QPointer<QWidget> page(from);
    const QString name = QStringLiteral("safety-reports-") + SmsParts::today(repo) + QStringLiteral(".csv");
    QString error;
    try {
        // The bytes are built before a path is asked for, so a failure here is reported without
        // showing the save dialog. An empty path ends the export with no message.
        const QByteArray bytes = smsCsvBytes(repo, reports);
        const QString path = SmsPlatform::savePath(from, repo, QStringLiteral("Save the safety reports"), name);
        if (path.isEmpty()) co_return;
        // Written aside and moved into place, so a failed write leaves no half file.
        QSaveFile file(path);
        // The steps run in order and stop at the first failure. If only 300 of 500 bytes were
        // written, commit() is skipped and QSaveFile discards its temporary file, leaving any
        // existing file at the path as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) error = file.errorString();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The outcome is shown only on a page that still exists and is visible; otherwise the export
    // ends silently, whether or not it succeeded.
    if (!page || !page->isVisible()) co_return;
    if (!error.isEmpty()) showMessage(page, QStringLiteral("The file could not be saved: ") + error, {.error = true});
    else showMessage(page, QString::number(reports.size()) + QStringLiteral(" reports saved."));
}

QWidget* smsRiskLegend()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("sms-legend"));
    auto* flow = new FlowLayout(w, 14, 6);
    for (RiskTolerability t : {RiskTolerability::intolerable, RiskTolerability::tolerable, RiskTolerability::acceptable}) {
        auto* entry = new QWidget;
        auto* h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* square = new QLabel;
        square->setFixedSize(12, 12);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(SmsColours::of(t).name()));
        h->addWidget(square);
        auto* text = SmsParts::muted(RiskLevels::label(t));
        // The size is appended to the label's existing style, since setting a new sheet alone
        // would lose the muted colour.
        text->setStyleSheet(text->styleSheet() + QStringLiteral(" font-size: 12px;"));
        h->addWidget(text);
        flow->addWidget(entry);
    }
    return w;
}

QWidget* smsHazardRow(Repo& repo, const Hazard& hazard, const QString& today)
{
    QStringList sub;
    if (!hazard.area().isEmpty()) sub << hazard.area();
    sub << SafetyEnums::label(hazard.status());
    // A review that is due is worded differently from one merely planned, so the due test has to
    // come first. A hazard that is not due and has no date gets no review part.
    if (hazard.reviewDue(today)) sub << QStringLiteral("Review due ") + formDate(hazard.reviewDate());
    else if (!hazard.reviewDate().isEmpty()) sub << QStringLiteral("Review ") + formDate(hazard.reviewDate());
    auto* row = new GearRow(hazard.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = SmsColours::of(hazard.status()),
                                             .trailing = new RiskChip(hazard.current())});
    row->setObjectName(QStringLiteral("sms-hazard-") + hazard.id());
    QObject::connect(row, &TapArea::tapped, row, [row, &repo, id = hazard.id()] { pushPage(row, new HazardPage(repo, id)); });
    return row;
}

void newSmsAction(QWidget* from, Repo& repo, std::optional<QString> sourceId)
{
    // The right is checked here too, not just where the card decides to show its button, so other
    // callers are covered as well.
    if (!SmsParts::isManager(repo)) return;
    const QString id = QStringLiteral("smsAction:") + newId();
    FieldChanges changes{{QStringLiteral("title"), toJson(QStringLiteral("New action"))}};
    // With no source given, the sourceId field is not written at all.
    if (sourceId) changes.set(QStringLiteral("sourceId"), toJson(*sourceId));
    repo.patch(SmsAction::recordType, id, changes);
    pushPage(from, new SmsActionPage(repo, id));
}

QWidget* smsActionRow(Repo& repo, const SmsAction& action, const QString& today, bool showSource)
{
    QStringList sub;
    const std::optional<Person> assignee = Lookups::person(repo, action.assigneeId());
    // "Nobody yet" appears whenever the lookup yields no person.
    sub << (assignee ? assignee->fullName() : QStringLiteral("Nobody yet"));
    if (!action.due().isEmpty()) sub << QStringLiteral("due ") + formDate(action.due());
    if (showSource)
        if (const QString label = SmsLookups::smsSourceLabel(repo, action.sourceId()); !label.isEmpty()) sub << label;
    GearTag* tag = nullptr;
    // Tests in the same order as smsActionsColour, so tag and dot agree: an action that is late
    // but done shows "Done". An open action that is not late has no tag.
    if (action.done()) tag = new GearTag(QStringLiteral("Done"), SmsColours::acceptable());
    else if (action.overdue(today)) tag = new GearTag(QStringLiteral("Overdue"), SmsColours::intolerable());
    auto* row = new GearRow(action.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = smsActionsColour(action, today), .trailing = tag});
    row->setObjectName(QStringLiteral("sms-action-") + action.id());
    QObject::connect(row, &TapArea::tapped, row, [row, &repo, id = action.id()] { pushPage(row, new SmsActionPage(repo, id)); });
    return row;
}

QWidget* smsActionsCard(Repo& repo, const QString& sourceId, const QList<SmsAction>& actions)
{
    auto* card = new SectionCard(QStringLiteral("Follow-up actions"), {.icon = QStringLiteral("campaign")});
    card->setObjectName(QStringLiteral("sms-actions-card"));
    const QString today = SmsParts::today(repo);
    if (actions.isEmpty()) card->addWidget(SmsParts::muted(QStringLiteral("None yet"), QStringLiteral("sms-actions-none")));
    // The source label is turned off because the card already belongs to one source. The day is
    // read once, so all rows are judged against the same date.
    for (const SmsAction& a : actions) card->addWidget(smsActionRow(repo, a, today, false));
    if (SmsParts::isManager(repo)) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add an action"));
        add->setObjectName(QStringLiteral("sms-add-action"));
        add->setFlat(true);
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, sourceId] { newSmsAction(add, repo, sourceId); });
        auto* h = new QHBoxLayout;
        h->addWidget(add);
        // The stretch takes up the spare width, keeping the button at the left in its natural
        // size.
        h->addStretch(1);
        card->bodyLayout()->addLayout(h);
    }
    return card;
}
