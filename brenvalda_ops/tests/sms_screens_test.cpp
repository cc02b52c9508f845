// The safety management screens as the safety office and the crew use them: a report made from
// the category sheet, filled in, closed, put on the hazard register and followed up; what a
// crew member sees of it; the lists, the search and the CSV file; the risk matrix; the
// follow-ups, the document entries and the analysis figures.
#include "devserver_support.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/gear_tag.h"
#include "ui/shell/nav_table.h"
#include "ui/sms/hazards_page.h"
#include "ui/sms/occurrence_page.h"
#include "ui/sms/occurrences_page.h"
#include "ui/sms/risk_assessment_page.h"
#include "ui/sms/risk_chip.h"
#include "ui/sms/risk_matrix.h"
#include "ui/sms/sms_action_page.h"
#include "ui/sms/sms_actions_page.h"
#include "ui/sms/sms_analysis_page.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_entries_page.h"
#include "ui/sms/sms_files.h"
#include "ui/sms/sms_flow_grid.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_screen.h"
#include "ui/sms/sms_section_page.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Common ground of the screen tests: a store with a fixed today of 2024-05-01 plus a window to
// show pages in. The inherited part supplies people such as u-anna and u-ben, base b-1 (North) and
// helicopter h-1 (I-ABCD); the constructor adds Sara, whose safety_office role gives her the
// managing controls. The dates in the tests are chosen around that day, so moving it would change
// which items count as due or overdue.
struct SmsStore : TodayFixture, UiTest::ScreenHarness {
    SmsStore()
    {
        person("u-sara", "Sara", "Galli", JsonArray{"safety_office"});
    }

    // Hides the harness's own show() to fix the height at 1200, as width is the one dimension the
    // tests vary.
    void show(QWidget* screen, int width = 900) { ScreenHarness::show(screen, width, 1200); }
    // The drop-down whose key starts with the prefix, set to the entry of that text.
    void choose(const QString& prefix, const QString& text)
    {
        // Queued rebuilds are finished first, so that the search below does not pick up a
        // drop-down that is about to be replaced.
        UiTest::pump();
        QComboBox* box = nullptr;
        // The rest of the key holds the current value, as in "sms-report-base-null" for a report
        // without a base, which is why callers pass a prefix. If several match, the last one found
        // is used.
        for (QComboBox* b : stack->top()->findChildren<QComboBox*>())
            if (b->objectName().startsWith(prefix)) box = b;
        // A fatal assertion leaves this helper but not the test that called it, so a missing box
        // is usually followed by further failures in the caller.
        ASSERT_NE(box, nullptr) << prefix.toStdString();
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is sent by hand to reach handlers that listen for it.
        Q_EMIT box->activated(i);
        UiTest::pump();
    }
    // Replaces the whole content of a field the way a user would: focus, select everything,
    // delete, type, then commit. An empty text just clears the field, which the cost checks rely
    // on. The editor may be a single line or a multi-line box, hence the keyboard selection that
    // works in both.
    void type(const QString& key, const QString& text)
    {
        auto* f = find<AutoField>(key);
        ASSERT_NE(f, nullptr);
        f->editor()->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(f->editor())) line->selectAll();
        QTest::keyClick(f->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->editor(), Qt::Key_Delete);
        QTest::keyClicks(f->editor(), text);
        // Tests read the record as soon as this helper returns, so the text is committed here
        // instead of depending on the field losing focus.
        f->commit();
        UiTest::pump();
    }
    // Answers the question dialog that is open at the moment. The whole window is searched, and
    // visibility decides, because a dialog answered earlier may still be among the window's
    // children.
    void answerDialog(bool yes)
    {
        UiTest::pump();
        AskDialog* dialog = nullptr;
        for (AskDialog* d : window->findChildren<AskDialog*>())
            if (d->isVisible()) dialog = d;
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(yes ? dialog->actionButton() : dialog->cancelButton(), Qt::LeftButton);
        UiTest::pump();
    }
    // Looks through the whole window and not just the top page of the stack, since the buttons
    // asked for sit on a bottom sheet. The result is null when there is no such button, so callers
    // assert on it where that matters.
    QPushButton* sheetButton(const QString& name) const
    {
        UiTest::pump();
        return window->findChild<QPushButton*>(name);
    }
    QList<const SyncRecord*> all(const QString& type) const { return repo.ofType(type); }
    // Looks the id up again at each call, so a check made after a change reads the record as it is
    // then.
    const SyncRecord* record(const QString& id) const { return repo.get(id); }
    // Titles of the rows in the top page whose key starts with the prefix, in the order the
    // widgets are found; tests compare this with the expected display order. Visibility is
    // measured relative to the page, so a row counts when nothing between it and the page is
    // hidden, whatever the state of the window.
    QStringList rowsOf(const QString& prefix) const
    {
        UiTest::pump();
        QStringList out;
        for (GearRow* r : stack->top()->findChildren<GearRow*>())
            if (r->objectName().startsWith(prefix) && r->isVisibleTo(stack->top())) out << r->titleLabel()->text();
        return out;
    }
    // Patching an id that does not exist yet creates the record, which is how the tests seed their
    // data with just the fields they need.
    void report(const QString& id, const FieldChanges& changes) { repo.patch("occurrence", id, changes); }
};

} // namespace

// Covers the figures for two roles over one set of data: Sara gets the office's totals, Anna just
// what is assigned to her.
TEST(SmsScreensTest, TheShellReachesTheScreenAndItsBadgeCountsWhatWaitsForASafetyManager)
{
    SmsStore f;
    const auto& table = Shell::navigationTable();
    const auto sms = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& s) { return s.id == QLatin1String("sms"); });
    ASSERT_NE(sms, table.end());
    ASSERT_TRUE(sms->page);
    ASSERT_TRUE(sms->badge);

    // One new report, two own open actions (one of them overdue), one overdue action of someone
    // else, one hazard due today and one due tomorrow.
    f.report("occurrence:a", {{"category", "flight"}, {"date", "2024-04-30"}});
    // The first report has no status and therefore counts as new. This one is closed and adds
    // nothing to the new reports.
    f.report("occurrence:b", {{"category", "ground"}, {"status", "closed"}});
    f.repo.patch("smsAction", "smsAction:1", {{"title", "Brief crews"}, {"assigneeId", "u-sara"}});
    f.repo.patch("smsAction", "smsAction:2", {{"title", "Check wires"}, {"assigneeId", "u-sara"}, {"due", "2024-05-03"}});
    f.repo.patch("smsAction", "smsAction:3", {{"title", "Old one"}, {"assigneeId", "u-anna"}, {"due", "2024-04-20"}});
    f.repo.patch("smsAction", "smsAction:4", {{"title", "Done one"}, {"assigneeId", "u-anna"}, {"due", "2024-04-20"}, {"done", true}});
    f.repo.patch("hazard", "hazard:1", {{"title", "Wires"}, {"reviewDate", "2024-05-01"}});
    f.repo.patch("hazard", "hazard:2", {{"title", "Birds"}, {"reviewDate", "2024-05-02"}});

    f.signIn("u-sara");
    // One new report, Sara's two open actions, Anna's overdue action 3 and the hazard to review
    // today: 1 + 2 + 1 + 1 = 5. Action 4 is done, and hazard 2 is not due until tomorrow.
    EXPECT_EQ(SmsScreen::attention(f.repo), 5);
    f.show(new SmsScreen(f.repo));
    EXPECT_EQ(f.find<GearHeading>("sms-followups-heading")->text(), "FOLLOW-UPS 3");
    EXPECT_EQ(f.find<GearRow>("sms-fresh-reports")->titleLabel()->text(), "1 new safety report");
    // Action 2 falls due on 2024-05-03, after the fixture's today, so the one overdue action
    // counted here is Anna's from 2024-04-20.
    EXPECT_EQ(f.find<GearRow>("sms-followups")->subtitleLabel()->text(), "2 actions for you · 1 overdue");
    EXPECT_TRUE(f.find<QPushButton>("sms-new-report")->isVisible());
    EXPECT_EQ(f.find<QPushButton>("sms-category-flight")->text(), "Flight  1");
    // A category without reports shows its bare name, with no zero behind it.
    EXPECT_EQ(f.find<QPushButton>("sms-category-mandatory")->text(), "Mandatory");
    // The risk section: two hazards in the register and the matrix, the open report on both
    // report pages of the section.
    EXPECT_EQ(f.find("sms-card-risk")->findChild<QLabel*>("sms-open-label")->text(), "Open  10");
    QTest::qWait(0);
    f.window->grab().save(UiTest::screenshotDir() + "/sms_screen.png");

    // A crew member: own actions only, no overdue part, no button, no badge.
    f.signIn("u-anna");
    // Anna's own action is overdue and still the badge stays at zero, because it counts work for
    // safety managers. The action does appear in her follow-ups below.
    EXPECT_EQ(SmsScreen::attention(f.repo), 0);
    f.show(new SmsScreen(f.repo));
    EXPECT_EQ(f.find<GearHeading>("sms-followups-heading")->text(), "FOLLOW-UPS 1");
    // maybe() is used where a widget is expected to be absent, so that its null result can be
    // checked.
    EXPECT_EQ(f.maybe("sms-fresh-reports"), nullptr);
    EXPECT_EQ(f.find<GearRow>("sms-followups")->subtitleLabel()->text(), "1 action for you");
    auto* fab = f.maybe<QPushButton>("sms-new-report");
    // The button may be missing or merely hidden; either way a crew member cannot reach it.
    EXPECT_TRUE(!fab || !fab->isVisible());
}

TEST(SmsScreensTest, PillarsAndCategoryLinksFollowTheWidth)
{
    SmsStore f;
    f.signIn("u-sara");
    f.show(new SmsScreen(f.repo), 1300);
    struct Case {
        int width;
        int pillars;
        int links;
    };
    // Each row pairs a window width with the expected columns of both grids. The two grids change
    // at different widths: going from 1300 to 700 reduces the links from 7 to 4 while the pillars
    // stay at 2, and going from 700 to 500 does the opposite.
    for (const Case& c : {Case{1300, 2, 7}, Case{700, 2, 4}, Case{500, 1, 4}, Case{400, 1, 2}}) {
        SCOPED_TRACE(c.width);
        f.window->resize(c.width, 1200);
        UiTest::pump(10);
        EXPECT_EQ(f.find<SmsFlowGrid>("sms-pillars")->columns(), c.pillars);
        EXPECT_EQ(f.find<SmsFlowGrid>("sms-category-links")->columns(), c.links);
        // The pillars follow the reports card at once: no room is left between them.
        QWidget* reports = f.find("sms-card-reports");
        QWidget* pillars = f.find("sms-pillars");
        QWidget* common = reports->parentWidget();
        // Both positions are converted to the coordinates of the reports card's parent, which must
        // therefore also be an ancestor of the pillars. With the card at y 100 and 200 high,
        // pillars starting at 312 would give a gap of 12.
        const int gap = pillars->mapTo(common, QPoint()).y() - (reports->mapTo(common, QPoint()).y() + reports->height());
        EXPECT_LE(gap, 20) << "between the reports card and the pillars";
    }
    // Each pair is a smallest width and the columns that apply from there on. The limit itself
    // belongs to the wider layout: 639 gives one column and 640 gives two.
    SmsFlowGrid grid({{0, 1}, {640, 2}}, 0, 0);
    grid.addWidget(new QWidget);
    grid.addWidget(new QWidget);
    for (const auto& [width, columns] : {std::pair{639, 1}, std::pair{640, 2}}) {
        grid.resize(width, 100);
        grid.show();
        UiTest::pump();
        EXPECT_EQ(grid.columns(), columns) << width;
    }
}

TEST(SmsScreensTest, ASectionPageListsItsPagesWithCountsHintsAndRings)
{
    SmsStore f;
    f.signIn("u-anna");
    f.show(new SmsSectionPage(f.repo, SmsSection::policy));
    auto* policies = f.find<GearRow>("sms-page-policies");
    EXPECT_EQ(policies->subtitleLabel()->text(), "Nothing yet");
    // The ring tells whether a page has content: unlit with no entries, lit once the two below
    // exist.
    EXPECT_FALSE(policies->findChild<QLabel*>("sms-ring")->property("lit").toBool());
    f.repo.patch("smsEntry", "smsEntry:1", {{"pageId", "policies"}});
    f.repo.patch("smsEntry", "smsEntry:2", {{"pageId", "policies"}});
    // The row is looked up again because the page may rebuild its rows when the store changes,
    // which would leave the earlier pointer dangling.
    policies = f.find<GearRow>("sms-page-policies");
    EXPECT_EQ(policies->subtitleLabel()->text(), "2 entries");
    EXPECT_TRUE(policies->findChild<QLabel*>("sms-ring")->property("lit").toBool());

    // The count decides between singular and plural, with zero taking the plural. Pages without a
    // list of their own ignore it: kpi is given 3 and still shows its fixed text.
    const struct {
        const char* page;
        int count;
        const char* hint;
    } hints[] = {{"occ-flight", 0, "0 reports"}, {"occ-flight", 1, "1 report"},       {"hazards", 2, "2 hazards"},
                 {"follow-up", 1, "1 open action"}, {"assessment", 0, "Risk matrix of the hazards and reports"},
                 {"moc", 1, "1 entry"},            {"data-export", 0, "Figures from the reports, export"},
                 {"kpi", 3, "Figures from the reports"}};
    for (const auto& h : hints) EXPECT_EQ(SmsTexts::hint(*SmsPage::byId(h.page), h.count), h.hint) << h.page;

    // Every page opens the screen of its kind.
    f.show(new SmsSectionPage(f.repo, SmsSection::risk));
    // Several of these pages share a kind of screen with pages of other sections, so the check
    // goes by the screen's object name and not by its title.
    const struct {
        const char* page;
        const char* screen;
    } opens[] = {{"hazards", "sms-hazards-page"}, {"assessment", "sms-assessment-page"}, {"follow-up", "sms-actions-page"},
                 {"moc", "sms-entries-page"},     {"trending", "sms-analysis-page"},     {"report-db", "sms-reports-page"}};
    for (const auto& o : opens) {
        f.click(f.find(QStringLiteral("sms-page-") + o.page));
        EXPECT_EQ(f.stack->top()->objectName(), o.screen) << o.page;
        // Going back to the section is needed before the next round, because find() looks for the
        // next row on the page now on top.
        f.stack->pop();
        UiTest::pump();
    }
}

// Follows a single report through its whole life, from the category sheet to removal. The steps
// build on each other: the hazard takes its title, area and risk from what was entered earlier, so
// reordering them changes what the later checks should expect.
TEST(SmsScreensTest, ASafetyManagerMakesAReportFillsItInAssessesItAndPutsItOnTheRegister)
{
    SmsStore f;
    f.signIn("u-sara");
    f.show(new SmsScreen(f.repo));
    f.click(f.find("sms-new-report"));
    // Dismissing the sheet writes nothing.
    ASSERT_NE(f.sheetButton("sms-new-flight"), nullptr);
    // The sheet is found through one of its buttons and closed without a choice, which has to
    // leave the store without any report.
    BottomSheet::of(f.sheetButton("sms-new-flight"))->dismiss();
    UiTest::pump();
    EXPECT_TRUE(f.all("occurrence").isEmpty());
    f.click(f.find("sms-new-report"));
    f.click(f.sheetButton("sms-new-flight"));
    ASSERT_EQ(f.all("occurrence").size(), 1);
    const SyncRecord* made = f.all("occurrence").first();
    // The id is copied out so that the later steps can look the record up again without depending
    // on the pointer.
    const QString id = made->id;
    EXPECT_TRUE(id.startsWith("occurrence:"));
    QStringList keys;
    for (const auto& e : made->fields()) keys << e.key;
    keys.sort();
    // A new report holds exactly these four fields; the keys are sorted because their order is of
    // no interest. There is no status among them, and the page shows a report without one as New.
    EXPECT_EQ(keys, (QStringList{"category", "date", "reportedAt", "reportedBy"}));
    EXPECT_EQ(made->str("date"), "2024-05-01");
    EXPECT_EQ(made->str("reportedBy"), "u-sara");
    // The trailing Z marks the time as UTC, while the date field holds the plain local day.
    EXPECT_TRUE(made->str("reportedAt").value_or("").endsWith("Z"));
    ASSERT_EQ(f.stack->top()->objectName(), "sms-report-page");
    EXPECT_EQ(f.find<QLabel>("sms-report-by")->text(), "Reported by Sara Galli · 01/05/2024");
    EXPECT_EQ(f.find<GearTag>("sms-report-status-tag")->tagText(), "New");
    EXPECT_EQ(f.find<QLabel>("sms-report-risk-sentence")->text(), "Set likelihood and severity");

    EXPECT_EQ(f.record(id)->str("category"), "flight");
    f.choose("sms-report-category-", "Ground");
    EXPECT_EQ(f.record(id)->str("category"), "ground");
    // The page's heading follows the stored category, so it changes along with the drop-down.
    EXPECT_EQ(f.find<QLabel>("page-title")->text(), "Ground report");
    f.type("sms-report-title", "  Tail rotor strike  ");
    f.type("sms-report-description", "Branch \"near\" the pad");
    // The spaces typed around the title are gone from the record.
    EXPECT_EQ(f.record(id)->str("title"), "Tail rotor strike");
    f.choose("sms-report-base-", "North");
    f.choose("sms-report-heli-", "I-ABCD");
    // The drop-downs show names, North and I-ABCD, while the report stores the ids behind them.
    EXPECT_EQ(f.record(id)->str("baseId"), "b-1");
    EXPECT_EQ(f.record(id)->str("helicopterId"), "h-1");

    // The cost: a decimal comma is read, a grouped thousand is not a number, empty clears.
    for (const auto& [typed, stored] : {std::pair{"1234,5", "1234.5"}, std::pair{"1.234,5", ""}, std::pair{"1200", "1200"}, std::pair{"", ""}}) {
        // The order of the cases matters: the unreadable "1.234,5" comes right after a valid
        // 1234.5 and leaves no cost, so text that is not a number removes the old value instead of
        // keeping it. The final empty text does the same to 1200.
        f.type("sms-report-cost", typed);
        const std::optional<Number> cost = f.record(id)->number("cost");
        EXPECT_EQ(cost ? cost->toText() : QString(), stored) << typed;
    }

    // Status: closing stamps the day in the same patch; reopening clears it.
    f.click(f.find("sms-report-status-closed"));
    EXPECT_EQ(f.record(id)->str("status"), "closed");
    EXPECT_EQ(f.record(id)->str("closedAt"), "2024-05-01");
    f.click(f.find("sms-report-status-review"));
    EXPECT_EQ(f.record(id)->str("status"), "review");
    // The field has to be gone altogether, not just empty.
    EXPECT_FALSE(f.record(id)->has("closedAt"));

    // Risk: the likelihood alone leaves it unassessed.
    f.choose("sms-report-risk-likelihood-", "4 Occasional");
    // The digit in front of the entry is stored as a whole number. The letter of the severity is
    // stored separately, and the code 4C is put together from both.
    EXPECT_EQ(f.record(id)->whole(u"likelihood"), 4);
    EXPECT_EQ(f.find<QLabel>("sms-report-risk-sentence")->text(), "Set likelihood and severity");
    f.choose("sms-report-risk-severity-", "C Major");
    EXPECT_EQ(f.find<QLabel>("sms-report-risk-sentence")->text(), "Tolerable: occasional, major");
    EXPECT_EQ(f.find<RiskChip>("sms-risk-chip")->text(), "4C");
    f.window->grab().save(UiTest::screenshotDir() + "/sms_report_page.png");

    // The hazard register: a hazard made from the report, linked and opened.
    f.click(f.find("sms-report-to-hazard"));
    ASSERT_EQ(f.stack->top()->objectName(), "sms-hazard-page");
    ASSERT_EQ(f.all("hazard").size(), 1);
    const SyncRecord* hazard = f.all("hazard").first();
    EXPECT_EQ(hazard->str("title"), "Tail rotor strike");
    // The area is the label of the report's category after its change from Flight to Ground.
    EXPECT_EQ(hazard->str("area"), "Ground");
    EXPECT_EQ(hazard->str("description"), "Branch \"near\" the pad");
    EXPECT_EQ(hazard->str("sourceId"), id);
    EXPECT_EQ(hazard->whole(u"likelihood"), 4);
    EXPECT_EQ(hazard->str("severity"), "C");
    // A hazard made from a report carries no status, unlike one added on the register page, which
    // is stored with "open".
    EXPECT_FALSE(hazard->has("status"));
    // The link runs both ways: the hazard names the report in sourceId and the report names the
    // hazard in hazardId.
    EXPECT_EQ(f.record(id)->str("hazardId"), hazard->id);
    EXPECT_NE(f.maybe(QStringLiteral("sms-report-") + id), nullptr) << "the hazard shows where it came from";

    // Residual risk: half a pair leaves the current risk where it was.
    f.choose("sms-hazard-residual-likelihood-", "2 Improbable");
    // current() takes the residual risk once both of its halves are set and the initial risk until
    // then. With the residual likelihood alone it stays at 4C; adding the severity makes it 2D.
    EXPECT_EQ(SmsLookups::hazard(f.repo, hazard->id)->current()->code(), "4C");
    f.choose("sms-hazard-residual-severity-", "D Minor");
    EXPECT_EQ(SmsLookups::hazard(f.repo, hazard->id)->current()->code(), "2D");

    // An action from the hazard's card.
    f.click(f.find("sms-add-action"));
    ASSERT_EQ(f.stack->top()->objectName(), "sms-action-page");
    const SyncRecord* action = f.all("smsAction").first();
    EXPECT_EQ(action->str("title"), "New action");
    EXPECT_EQ(action->str("sourceId"), hazard->id);
    EXPECT_NE(f.maybe(QStringLiteral("sms-hazard-") + hazard->id), nullptr) << "the action shows its source under From";
    // Two pages lie on top of the report, the action and the hazard, so it takes two pops to get
    // back.
    f.stack->pop();
    f.stack->pop();
    UiTest::pump();

    // Back on the report: the register entry is the hazard's row; removing the hazard turns it
    // back into the button.
    ASSERT_EQ(f.stack->top()->objectName(), "sms-report-page");
    EXPECT_EQ(f.find<GearRow>("sms-report-hazard")->titleLabel()->text(), "Tail rotor strike");
    // The hazard is removed in the store and not through a page, so the button can come back only
    // if the open report page follows changes made elsewhere.
    f.repo.remove("hazard", hazard->id);
    UiTest::pump();
    EXPECT_NE(f.maybe("sms-report-to-hazard"), nullptr);

    // Removal asks first and leaves the page.
    f.click(f.find("sms-remove-report"));
    f.answerDialog(false);
    // Cancelling must leave the record as it was. After the confirmed removal below, the record
    // can still be looked up and is marked as deleted, so isDeleted() is the test and not a null
    // result.
    EXPECT_FALSE(f.record(id)->isDeleted());
    f.click(f.find("sms-remove-report"));
    f.answerDialog(true);
    EXPECT_TRUE(f.record(id)->isDeleted());
    // The page closes itself, since the report it was showing is gone.
    EXPECT_NE(f.stack->top()->objectName(), "sms-report-page");
}

TEST(SmsScreensTest, ACrewMemberReadsAReportWithoutChangingIt)
{
    SmsStore f;
    // No person with the id u-gone exists, so the page has no name to show and writes "someone"
    // instead.
    f.report("occurrence:r", {{"category", "ground"}, {"title", "Fuel spill"}, {"reportedBy", "u-gone"}});
    f.signIn("u-anna");
    // Creation is the safety office's: nothing happens for anyone else.
    auto* holder = new QWidget;
    f.show(holder);
    // Calls the creating function directly, past the button that Anna does not get. It must finish
    // at once without waiting for a choice, and the store must still hold just the one report
    // seeded above.
    auto none = newSafetyReport(holder, f.repo, OccurrenceCategory::flight);
    UiTest::pump();
    EXPECT_TRUE(none.isReady());
    EXPECT_EQ(f.all("occurrence").size(), 1);

    f.show(new OccurrencePage(f.repo, "occurrence:r"));
    EXPECT_EQ(f.find<QLabel>("sms-report-by")->text(), "Reported by someone");
    EXPECT_FALSE(f.find<AutoField>("sms-report-title")->editor()->isEnabled());
    // The key ends in null because the report has no base. Fields such as this stay visible but
    // disabled, while the risk and status controls below are left out and replaced by a chip and a
    // tag.
    EXPECT_FALSE(f.find<QComboBox>("sms-report-base-null")->isEnabled());
    EXPECT_EQ(f.maybe("sms-report-risk-likelihood-null"), nullptr) << "only the chip and sentence";
    EXPECT_EQ(f.maybe("sms-report-status-closed"), nullptr);
    EXPECT_NE(f.maybe<GearTag>("sms-report-status"), nullptr);
    EXPECT_EQ(f.maybe("sms-report-to-hazard"), nullptr);
    EXPECT_EQ(f.maybe("sms-remove-report"), nullptr);
    EXPECT_EQ(f.maybe("sms-actions-card"), nullptr) << "no actions, no card";
    EXPECT_EQ(f.maybe("sms-add-file"), nullptr);
    EXPECT_NE(f.maybe("sms-files-none"), nullptr);
    bool subtitle = false;
    for (QLabel* l : f.stack->top()->findChildren<QLabel*>())
        if (l->text() == QLatin1String("Filled in by the safety office")) subtitle = true;
    EXPECT_TRUE(subtitle);
    // The card is absent as long as the report has no actions and appears with the first one. The
    // crew member still gets no button to add another.
    f.repo.patch("smsAction", "smsAction:1", {{"title", "Clean up"}, {"sourceId", "occurrence:r"}});
    UiTest::pump();
    EXPECT_NE(f.maybe("sms-actions-card"), nullptr);
    EXPECT_EQ(f.maybe("sms-add-action"), nullptr);

    // Removing the record while its page is open must turn the page into a plain notice, as
    // another device could do the same at any time.
    f.repo.remove("occurrence", "occurrence:r");
    UiTest::pump();
    EXPECT_EQ(f.find<EmptyHint>({})->text(), "Report not found");
}

// The first half calls the filter directly, without building a page. The second half checks what
// the page makes of it: the rows, the live search and the exported file.
TEST(SmsScreensTest, ReportListsFilterByPageAndSearchAndTheDatabaseExportsWhatItLists)
{
    SmsStore f;
    // This report supplies the awkward export cases for one row: a closed status, a risk, a cost
    // and a description that a spreadsheet would take for a formula. The next one adds quotes, a
    // line break, a base and a helicopter.
    f.report("occurrence:1", {{"category", "flight"}, {"title", "Bird strike"}, {"date", "2024-04-02"}, {"status", "closed"},
                              {"likelihood", 3}, {"severity", "A"}, {"cost", 1200.0}, {"reportedBy", "u-anna"}, {"description", "=SUM(A1)"}});
    f.report("occurrence:2", {{"category", "ground"}, {"title", "Spill"}, {"date", "2024-04-20"}, {"status", "review"}, {"baseId", "b-1"},
                              {"helicopterId", "h-1"}, {"description", "Said \"oops\"\nthen left"}});
    f.report("occurrence:3", {{"category", "flight"}, {"date", "2024-03-01"}});
    f.report("occurrence:4", {{"category", "nonsense"}, {"title", "Odd"}});
    // Returns the ids in list order, so the comparisons below check the sorting together with the
    // filtering.
    const auto listed = [&](const char* page, const QString& query = {}) {
        QStringList out;
        for (const Occurrence& o : OccurrencesPage::listed(f.repo, *SmsPage::byId(page), query)) out << o.id();
        return out;
    };
    EXPECT_EQ(listed("occ-flight"), (QStringList{"occurrence:1", "occurrence:3"})) << "every status of the category";
    EXPECT_EQ(listed("occ-voluntary"), QStringList{"occurrence:4"}) << "an unknown category reads as voluntary";
    // The closed report 1 is left out here although its category page lists it. The order is
    // newest first, and report 4, which has no date, comes last.
    EXPECT_EQ(listed("safety-reports"), (QStringList{"occurrence:2", "occurrence:3", "occurrence:4"}));
    EXPECT_EQ(listed("report-db").size(), 4);
    // The query is trimmed and its case ignored, and it is matched against the category label as
    // well as the title.
    EXPECT_EQ(listed("report-db", "  FLIGHT "), (QStringList{"occurrence:1", "occurrence:3"}));
    EXPECT_EQ(listed("report-db", "north"), QStringList{"occurrence:2"}) << "the base's name";
    EXPECT_EQ(listed("report-db", "abcd"), QStringList{"occurrence:2"}) << "the registration";
    // Report 3 has no title, yet the search finds it by the placeholder that the list shows in its
    // place. Users can thus search for what they see.
    EXPECT_EQ(listed("report-db", "untitled"), QStringList{"occurrence:3"});
    // A query of blanks counts as no query and keeps the full list.
    EXPECT_EQ(listed("report-db", "   ").size(), 4);

    f.signIn("u-anna");
    f.show(new OccurrencesPage(f.repo, *SmsPage::byId("report-db")));
    EXPECT_EQ(f.maybe("sms-export"), nullptr) << "only safety managers export";
    EXPECT_EQ(f.maybe("sms-add-report"), nullptr);

    f.signIn("u-sara");
    f.show(new OccurrencesPage(f.repo, *SmsPage::byId("report-db")));
    EXPECT_EQ(f.find<GearHeading>("sms-reports-heading")->text(), "REPORTS 4");
    // The subtitle leaves out parts without a value: this row has no base or helicopter, while the
    // next one shows both between date and status.
    EXPECT_EQ(f.find<GearRow>("sms-report-occurrence:3")->subtitleLabel()->text(), "Flight · 01/03/2024 · New");
    EXPECT_EQ(f.find<GearRow>("sms-report-occurrence:2")->subtitleLabel()->text(), "Ground · 20/04/2024 · North · I-ABCD · Under review");
    EXPECT_EQ(f.find<GearRow>("sms-report-occurrence:1")->findChild<RiskChip*>()->text(), "3A");
    // Without a risk there is no chip in the row, not even a "Not assessed" one.
    EXPECT_EQ(f.find<GearRow>("sms-report-occurrence:3")->findChild<RiskChip*>(), nullptr);
    f.find("sms-search")->setFocus();
    QTest::keyClicks(f.find("sms-search"), "spill");
    UiTest::pump();
    EXPECT_EQ(f.rowsOf("sms-report-occurrence"), QStringList{"Spill"});
    EXPECT_TRUE(f.find("sms-search")->hasFocus()) << "typing keeps the focus across rebuilds";
    // The search now holds "spil" followed by "zzz", which matches nothing. The keys go in without
    // clicking the field again, so they depend on the focus checked just above.
    QTest::keyClick(f.find("sms-search"), Qt::Key_Backspace);
    QTest::keyClicks(f.find("sms-search"), "zzz");
    UiTest::pump();
    EXPECT_NE(f.maybe("sms-no-reports"), nullptr);
    // The export writes what is listed, so the search has to be emptied before all four reports
    // can be expected in the file.
    f.find<QLineEdit>("sms-search")->clear();
    UiTest::pump();

    // The file: what is listed, in list order, with the byte order mark and CR LF endings.
    QString askedTitle, askedName;
    const QString path = f.dir->path() + "/out.csv";
    // Stands in for the save dialog: it records the title and the suggested name and answers with
    // a path in the test's own folder. The lambda holds references to locals of this test, so they
    // have to live until the export has run.
    SmsPlatform::setSavePath(f.repo, [&](QWidget*, const QString& title, const QString& name) {
        askedTitle = title;
        askedName = name;
        return path;
    });
    f.click(f.find("sms-export"));
    UiTest::pump();
    EXPECT_EQ(askedTitle, "Save the safety reports");
    EXPECT_EQ(askedName, "safety-reports-2024-05-01.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The three bytes of the byte order mark are cut off first. Splitting at LF alone leaves the
    // CR at the end of each piece, which is why the expected lines end in \r.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    // The count also proves that the line break in report 2's description does not reach the file,
    // since it would add a seventh piece.
    ASSERT_EQ(lines.size(), 6) << "a header, four reports and the empty rest after the last CR LF";
    EXPECT_EQ(lines[0], "\"Date\";\"Time\";\"Category\";\"Title\";\"Base\";\"Helicopter\";\"Place\";\"Status\";\"Risk\";\"Tolerability\";"
                        "\"Cost EUR\";\"Reported by\";\"Description\"\r");
    // Quotes inside a value are doubled, and the line break between "oops" and "then" has become a
    // space.
    EXPECT_EQ(lines[1], "\"2024-04-20\";\"\";\"Ground\";\"Spill\";\"North\";\"I-ABCD\";\"\";\"Under review\";\"\";\"\";\"\";\"\";"
                        "\"Said \"\"oops\"\" then left\"\r");
    // The description gets a leading apostrophe, so that a spreadsheet shows =SUM(A1) as text
    // instead of calculating it. The reporter appears by name and not by id.
    EXPECT_EQ(lines[2], "\"2024-04-02\";\"\";\"Flight\";\"Bird strike\";\"\";\"\";\"\";\"Closed\";\"3A\";\"Intolerable\";\"1200.0\";"
                        "\"Anna Rossi\";\"'=SUM(A1)\"\r");
    EXPECT_EQ(MessageBar::of(f.stack->top())->text(), "4 reports saved.");

    // A cancelled dialog writes and says nothing; a failed write says why.
    QFile::remove(path);
    // The success message is taken away so that the message checked after the failed write is
    // certain to be a new one.
    hideMessage(f.stack->top());
    // An empty path stands for a cancelled dialog. The earlier file has been deleted, so its
    // existence afterwards would reveal an unwanted write.
    SmsPlatform::setSavePath(f.repo, [](QWidget*, const QString&, const QString&) { return QString(); });
    f.click(f.find("sms-export"));
    EXPECT_FALSE(QFile::exists(path));
    // The folders in this path do not exist, so the file cannot be opened for writing.
    SmsPlatform::setSavePath(f.repo, [&](QWidget*, const QString&, const QString&) { return f.dir->path() + "/no/such/folder/x.csv"; });
    f.click(f.find("sms-export"));
    UiTest::pump();
    ASSERT_NE(MessageBar::of(f.stack->top()), nullptr);
    EXPECT_TRUE(MessageBar::of(f.stack->top())->text().startsWith("The file could not be saved: "));
    EXPECT_TRUE(MessageBar::of(f.stack->top())->isError());
}

// Hazard 1 started at 4B and has a complete residual risk of 2D, so it belongs to 2D alone. Hazard
// 2 shares that risk but is closed and does not count, whereas the closed report does. Report 2
// has just a likelihood and fits no cell.
TEST(SmsScreensTest, TheRiskMatrixCountsReportsAndOpenHazardsAndListsACell)
{
    SmsStore f;
    f.repo.patch("hazard", "hazard:1", {{"title", "Wires"}, {"likelihood", 4}, {"severity", "B"}, {"residualLikelihood", 2}, {"residualSeverity", "D"}});
    f.repo.patch("hazard", "hazard:2", {{"title", "Closed one"}, {"likelihood", 2}, {"severity", "D"}, {"status", "closed"}});
    f.report("occurrence:1", {{"category", "flight"}, {"title", "Near miss"}, {"likelihood", 2}, {"severity", "D"}, {"status", "closed"}});
    f.report("occurrence:2", {{"category", "flight"}, {"title", "Half"}, {"likelihood", 3}});
    f.signIn("u-anna");
    f.show(new RiskAssessmentPage(f.repo));
    // Finds the cell again at each use, because a click or a change in the store may rebuild the
    // matrix.
    const auto cell = [&](const char* code) { return f.find(QStringLiteral("sms-cell-") + code); };
    EXPECT_EQ(cell("2D")->property("count").toInt(), 2) << "the residual risk of the open hazard and the closed report";
    EXPECT_EQ(cell("4B")->property("count").toInt(), 0);
    EXPECT_EQ(cell("3A")->property("count").toInt(), 0);
    f.click(cell("2D"));
    // The heading gives the code of the cell and then the number of items in it, here one hazard
    // and one report.
    EXPECT_EQ(f.find<GearHeading>("sms-cell-heading")->text(), "RISK 2D 2");
    EXPECT_EQ(f.rowsOf("sms-hazard-"), QStringList{"Wires"});
    EXPECT_EQ(f.rowsOf("sms-report-"), QStringList{"Near miss"});
    EXPECT_TRUE(cell("2D")->property("selected").toBool());
    f.window->grab().save(UiTest::screenshotDir() + "/sms_matrix.png");

    // The selection follows the store: the residual severity cleared moves the hazard back.
    f.repo.patch("hazard", "hazard:1", {{"residualSeverity", nullptr}});
    UiTest::pump();
    // Without the residual severity the pair is incomplete and hazard 1 goes back to its initial
    // 4B. The cell 2D stays selected, so its list simply loses the row.
    EXPECT_EQ(f.rowsOf("sms-hazard-"), QStringList{});
    EXPECT_EQ(cell("4B")->property("count").toInt(), 1);
    f.click(cell("3A"));
    // A cell without items can be selected as well and says that it is empty.
    EXPECT_NE(f.maybe("sms-cell-empty"), nullptr);
    f.click(cell("3A"));
    EXPECT_EQ(f.maybe("sms-cell-heading"), nullptr) << "a second tap clears the selection";

    // Compact below 520.
    for (const auto& [width, compact] : {std::pair{519, true}, std::pair{520, false}}) {
        // Exactly 520 already uses the full layout.
        RiskMatrix matrix({}, std::nullopt, {});
        matrix.resize(width, 400);
        matrix.show();
        UiTest::pump();
        EXPECT_EQ(matrix.isCompact(), compact) << width;
    }
}

TEST(SmsScreensTest, TheRegisterRanksHazardsAndTheHazardPageShowsItsReviewAndFollowUps)
{
    SmsStore f;
    f.signIn("u-anna");
    f.show(new HazardsPage(f.repo));
    // The crew gets a plain statement. The office's version adds an invitation, as only its
    // members have the button for adding a hazard.
    EXPECT_EQ(f.find<EmptyHint>({})->text(), "No hazards yet");
    f.signIn("u-sara");
    f.show(new HazardsPage(f.repo));
    EXPECT_EQ(f.find<EmptyHint>({})->text(), "No hazards yet: add the first one.");
    f.click(f.find("sms-add-hazard"));
    ASSERT_EQ(f.stack->top()->objectName(), "sms-hazard-page");
    const QString made = f.all("hazard").first()->id;
    EXPECT_EQ(f.record(made)->str("title"), "New hazard");
    EXPECT_EQ(f.record(made)->str("status"), "open");
    f.stack->pop();

    f.repo.patch("hazard", "hazard:t", {{"title", "tolerable"}, {"likelihood", 3}, {"severity", "C"}});
    f.repo.patch("hazard", "hazard:i", {{"title", "Intolerable"}, {"likelihood", 5}, {"severity", "A"}});
    // Has the same top risk as the hazard before it and a review date in the past, so that its
    // place and its subtitle show what being closed changes.
    f.repo.patch("hazard", "hazard:c", {{"title", "Closed"}, {"likelihood", 5}, {"severity", "A"}, {"status", "closed"}, {"reviewDate", "2024-04-01"}});
    f.repo.patch("hazard", "hazard:d", {{"title", "Due"}, {"reviewDate", "2024-05-01"}, {"area", "Ground"}});
    UiTest::pump();
    // Open hazards with a risk come first, the worst on top: 5A, then 3C. Those without a risk
    // follow, and the closed one comes last in spite of its 5A.
    EXPECT_EQ(f.rowsOf("sms-hazard-"), (QStringList{"Intolerable", "tolerable", "Due", "New hazard", "Closed"}));
    // A review dated today already counts as due. The closed hazard's review is a month old and is
    // shown without the word "due".
    EXPECT_EQ(f.find<GearRow>("sms-hazard-hazard:d")->subtitleLabel()->text(), "Ground · Open · Review due 01/05/2024");
    EXPECT_EQ(f.find<GearRow>("sms-hazard-hazard:c")->subtitleLabel()->text(), "Closed · Review 01/04/2024");

    f.click(f.find("sms-hazard-hazard:d"));
    EXPECT_EQ(f.find<QLabel>("sms-hazard-review-due")->text(), "Review due since 01/05/2024");
    f.click(f.find("sms-hazard-status-closed"));
    EXPECT_EQ(f.record("hazard:d")->str("status"), "closed");
    // Closing the hazard is enough to make the reminder go away; the review date itself stays in
    // the record.
    EXPECT_EQ(f.maybe("sms-hazard-review-due"), nullptr);
    f.choose("sms-hazard-owner-", "Ben Verdi");
    EXPECT_EQ(f.record("hazard:d")->str("ownerId"), "u-ben");
    // Replaces the calendar dialog and checks the limits it is given when the review button is
    // clicked. In 2024 the range runs from 2004-01-01 to 2034-01-01, and it opens on the review
    // date already stored.
    SmsPlatform::setDatePicker(f.repo, [](QWidget*, QDate first, QDate initial, QDate last) -> std::optional<QDate> {
        EXPECT_EQ(first, QDate(localNow().date().year() - 20, 1, 1));
        EXPECT_EQ(last, QDate(localNow().date().year() + 10, 1, 1));
        EXPECT_EQ(initial, QDate(2024, 5, 1));
        return QDate(2024, 6, 30);
    });
    f.click(f.find("sms-hazard-review"));
    EXPECT_EQ(f.record("hazard:d")->str("reviewDate"), "2024-06-30");
    f.click(f.find("sms-date-clear"));
    // Clearing removes the field from the record instead of storing an empty date.
    EXPECT_FALSE(f.record("hazard:d")->has("reviewDate"));
    EXPECT_NE(f.maybe("sms-actions-card"), nullptr) << "shown to everybody";

    f.click(f.find("sms-remove-hazard"));
    f.answerDialog(true);
    EXPECT_TRUE(f.record("hazard:d")->isDeleted());
}

// Goes from the grouped list to one action and back, so that the effect of ticking it is seen in
// both places.
TEST(SmsScreensTest, FollowUpsGroupActionsAndTheActionPageTicksThemDone)
{
    SmsStore f;
    f.report("occurrence:r", {{"category", "flight"}, {"title", "Bird strike"}});
    f.repo.patch("smsAction", "smsAction:late", {{"title", "Late"}, {"assigneeId", "u-sara"}, {"due", "2024-04-30"}});
    f.repo.patch("smsAction", "smsAction:today", {{"title", "Today"}, {"assigneeId", "u-ben"}, {"due", "2024-05-01"}, {"sourceId", "occurrence:r"}});
    // A title of nothing but spaces is treated as missing. With no assignee either, this row shows
    // both placeholders.
    f.repo.patch("smsAction", "smsAction:nobody", {{"title", "   "}});
    f.signIn("u-sara");
    f.show(new SmsActionsPage(f.repo, true));
    EXPECT_EQ(f.find<GearHeading>("sms-actions-mine")->text(), "FOR YOU 1");
    // Actions of other people and those without an assignee share this group, so Ben's and the
    // unassigned one make two. Sara's own is listed above and not repeated here.
    EXPECT_EQ(f.find<GearHeading>("sms-actions-open")->text(), "OPEN 2");
    EXPECT_EQ(f.maybe("sms-actions-done"), nullptr) << "no done section while nothing is done";
    auto* late = f.find<GearRow>("sms-action-smsAction:late");
    EXPECT_EQ(late->dotColour(), SmsColours::intolerable());
    EXPECT_EQ(late->findChild<GearTag*>()->tagText(), "Overdue");
    auto* today = f.find<GearRow>("sms-action-smsAction:today");
    EXPECT_EQ(today->dotColour(), SmsColours::tolerable());
    // An action due today is not overdue yet; the tag and the stronger colour begin the day after.
    // A hazard's review, in contrast, counts as due on the day itself.
    EXPECT_EQ(today->findChild<GearTag*>(), nullptr);
    EXPECT_EQ(today->subtitleLabel()->text(), "Ben Verdi · due 01/05/2024 · Flight report: Bird strike");
    EXPECT_EQ(f.find<GearRow>("sms-action-smsAction:nobody")->titleLabel()->text(), "Untitled action");
    EXPECT_EQ(f.find<GearRow>("sms-action-smsAction:nobody")->subtitleLabel()->text(), "Nobody yet");

    f.click(late);
    ASSERT_EQ(f.stack->top()->objectName(), "sms-action-page");
    EXPECT_TRUE(f.find<QLabel>("sms-action-due-text")->property("overdue").toBool());
    auto* tick = f.find<QCheckBox>("sms-action-done");
    EXPECT_EQ(tick->text(), "Not done yet");
    tick->click();
    UiTest::pump();
    const SyncRecord* done = f.record("smsAction:late");
    EXPECT_TRUE(done->flag(u"done"));
    // Ticking the box stores the day and the person along with the flag, and unticking it further
    // down has to remove both again. Otherwise an open action would still name someone who had
    // finished it.
    EXPECT_EQ(done->str("doneAt"), "2024-05-01");
    EXPECT_EQ(done->str("doneBy"), "u-sara");
    EXPECT_EQ(f.find<QCheckBox>("sms-action-done")->text(), "Done on 01/05/2024");
    EXPECT_EQ(f.find<QLabel>("sms-action-done-by")->text(), "by Sara Galli");
    f.type("sms-action-title", "  Brief the crews  ");
    EXPECT_EQ(f.record("smsAction:late")->str("title"), "Brief the crews");
    f.find<QCheckBox>("sms-action-done")->click();
    UiTest::pump();
    EXPECT_FALSE(f.record("smsAction:late")->flag(u"done"));
    EXPECT_FALSE(f.record("smsAction:late")->has("doneAt"));
    EXPECT_FALSE(f.record("smsAction:late")->has("doneBy"));
    EXPECT_EQ(f.maybe("sms-action-done-by"), nullptr);
    // Ticked once more so that the list has a finished action to show after going back. It was
    // Sara's only one, which also leaves her own group empty.
    f.find<QCheckBox>("sms-action-done")->click();
    f.stack->pop();
    UiTest::pump();
    EXPECT_EQ(f.find<GearHeading>("sms-actions-done")->text(), "DONE 1");
    EXPECT_EQ(f.find<GearRow>("sms-action-smsAction:late")->findChild<GearTag*>()->tagText(), "Done");
    EXPECT_NE(f.maybe("sms-actions-mine-none"), nullptr);

    // A crew member sees every field disabled and nothing to add or remove.
    f.signIn("u-ben");
    // The action is assigned to Ben himself. Being the assignee does not allow him to edit it or
    // to tick it off.
    f.show(new SmsActionPage(f.repo, "smsAction:today"));
    EXPECT_FALSE(f.find<AutoField>("sms-action-title")->editor()->isEnabled());
    EXPECT_FALSE(f.find<QCheckBox>("sms-action-done")->isEnabled());
    EXPECT_EQ(f.maybe("sms-remove-action"), nullptr);
    EXPECT_EQ(f.maybe("sms-action-due"), nullptr);
    EXPECT_NE(f.maybe("sms-report-occurrence:r"), nullptr) << "its report under From";
    f.show(new SmsActionsPage(f.repo, false));
    EXPECT_EQ(f.find<GearHeading>("sms-actions-mine")->text(), "FOR YOU 1");
    auto* fab = f.maybe<QPushButton>("sms-new-action");
    EXPECT_TRUE(!fab || !fab->isVisible());
}

TEST(SmsScreensTest, EntryPagesListDatedEntriesAndTheirPageEditsThem)
{
    SmsStore f;
    const SmsPage policies = *SmsPage::byId("policies");
    // The two entries complement each other: this one has an author and a body of two lines, the
    // next has an attachment and a blank title.
    f.repo.patch("smsEntry", "smsEntry:old", {{"pageId", "policies"}, {"date", "2024-03-05"}, {"title", "Old"}, {"authorId", "u-sara"},
                                             {"body", "First line\nsecond line"}});
    f.repo.patch("smsEntry", "smsEntry:new", {{"pageId", "policies"}, {"date", "2024-04-01"}, {"title", "   "},
                                             {"files", JsonArray{JsonObject{{"blob", "b1"}, {"name", "a.pdf"}}}}});
    f.signIn("u-anna");
    f.show(new SmsEntriesPage(f.repo, policies));
    // The newer entry from April comes before the one from March, and a title of spaces is shown
    // as "Untitled".
    EXPECT_EQ(f.rowsOf("sms-entry-"), (QStringList{"Untitled", "Old"}));
    // Just the first line of the body goes into the row, so a long text cannot stretch it. The
    // entry without an author or body shows its number of attachments instead.
    EXPECT_EQ(f.find<GearRow>("sms-entry-smsEntry:old")->subtitleLabel()->text(), "05/03/2024 · Sara Galli · First line");
    EXPECT_EQ(f.find<GearRow>("sms-entry-smsEntry:new")->subtitleLabel()->text(), "01/04/2024 · 1 attachment");
    f.click(f.find("sms-entry-smsEntry:old"));
    EXPECT_FALSE(f.find<AutoField>("sms-entry-body")->editor()->isEnabled());
    EXPECT_EQ(f.maybe("sms-remove-entry"), nullptr);
    // The body is emptied while the page is open, and the page has to replace the field with a
    // note.
    f.repo.patch("smsEntry", "smsEntry:old", {{"body", ""}});
    UiTest::pump();
    EXPECT_NE(f.maybe("sms-entry-empty"), nullptr) << "No text yet.";

    f.signIn("u-sara");
    f.show(new SmsEntriesPage(f.repo, *SmsPage::byId("drills")));
    EXPECT_EQ(f.find<EmptyHint>({})->text(), "Nothing here yet: add the first entry.");
    f.click(f.find("sms-add-entry"));
    ASSERT_EQ(f.stack->top()->objectName(), "sms-entry-page");
    const SyncRecord* made = nullptr;
    // The store also holds the two policy entries, so the new one is picked out by the page it was
    // added to.
    for (const SyncRecord* r : f.all("smsEntry"))
        if (r->str("pageId") == "drills") made = r;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->str("date"), "2024-05-01");
    EXPECT_EQ(made->str("authorId"), "u-sara");
    const QString id = made->id;
    f.click(f.find("sms-date-clear"));
    EXPECT_FALSE(f.record(id)->has("date"));
    f.click(f.find("sms-remove-entry"));
    UiTest::pump();
    // The title is read before the dialog is answered. The new entry has no title of its own, so
    // the question uses the same placeholder as the list.
    QString asked;
    for (AskDialog* d : f.window->findChildren<AskDialog*>())
        if (d->isVisible()) asked = d->findChild<QLabel*>("dialog-title")->text();
    EXPECT_EQ(asked, "Remove Untitled?");
    f.answerDialog(true);
    EXPECT_TRUE(f.record(id)->isDeleted());
}

TEST(SmsScreensTest, AttachmentsKeepPdfsWithinTheLimitAndTheRiskControlsShowTheirClass)
{
    SmsStore f;
    f.signIn("u-sara");
    auto* holder = new QWidget;
    f.show(holder);
    // Creates a file of the given size without writing any real PDF content, so the checks below
    // concern names and sizes. The file is closed when the lambda returns, before it is stored.
    const auto write = [&](const QString& name, qint64 size) {
        const QString path = f.dir->path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return path;
    };
    // A file of exactly the permitted size is accepted, while one byte more is refused further
    // down with a message. The missing extension is added to the name, so "scan" becomes
    // "scan.pdf".
    const std::optional<SmsFile> exact = storeSmsPdf(holder, f.repo, write("scan", SmsFileRules::maxPdfBytes));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->name, "scan.pdf");
    const std::optional<SmsFile> upper = storeSmsPdf(holder, f.repo, write("Report.PDF", 10));
    ASSERT_TRUE(upper);
    // The ending is recognised in any case and kept as it was written, without a second .pdf
    // behind it.
    EXPECT_EQ(upper->name, "Report.PDF");
    EXPECT_FALSE(storeSmsPdf(holder, f.repo, write("big.pdf", SmsFileRules::maxPdfBytes + 1)));
    EXPECT_EQ(MessageBar::of(holder)->text(), "The file is larger than 20 MB.");
    EXPECT_TRUE(SmsFileRules::isPdf("image.PDF"));
    EXPECT_FALSE(SmsFileRules::isPdf("photo.jpg"));

    // The chip's class colour.
    const struct {
        // One sample for each class and one without a risk. The likelihood gives the digit and the
        // severity the letter, so frequent and catastrophic make 5A. An unassessed chip is the one
        // that is not filled.
        std::optional<RiskIndex> risk;
        const char* text;
        QColor colour;
        bool filled;
    } chips[] = {{std::nullopt, "Not assessed", SmsColours::hint(), false},
                 {RiskIndex{RiskLikelihood::frequent, RiskSeverity::catastrophic}, "5A", SmsColours::intolerable(), true},
                 {RiskIndex{RiskLikelihood::remote, RiskSeverity::major}, "3C", SmsColours::tolerable(), true},
                 {RiskIndex{RiskLikelihood::extremelyImprobable, RiskSeverity::negligible}, "1E", SmsColours::acceptable(), true}};
    for (const auto& c : chips) {
        RiskChip chip(c.risk);
        EXPECT_EQ(chip.text(), c.text);
        EXPECT_EQ(chip.colour(), c.colour) << c.text;
        EXPECT_EQ(chip.filled(), c.filled) << c.text;
    }

    // A file list hands a new list to its page and never changes on its own.
    QList<SmsFile> handed;
    // Kept apart from the list, because an empty list alone would not tell whether the callback
    // had run.
    bool called = false;
    auto* files = new SmsFiles(f.repo, {SmsFile{.blob = "b1", .name = "a.pdf"}, SmsFile{.blob = "b2", .name = "b.jpg"}}, true,
                               [&](const QList<SmsFile>& next) {
                                   handed = next;
                                   called = true;
                               });
    f.show(files);
    f.click(f.find("sms-file-remove-0"));
    f.answerDialog(true);
    ASSERT_TRUE(called);
    // Removing index 0 leaves b2 with its name unchanged. The callback is the way the page learns
    // of the new list and can store it.
    EXPECT_EQ(handed, (QList<SmsFile>{SmsFile{.blob = "b2", .name = "b.jpg"}}));
}

TEST(SmsScreensTest, AnalysisPagesDrawTheirChartsAndOnlyTheDataPageExports)
{
    SmsStore f;
    f.signIn("u-sara");
    f.show(new SmsAnalysisPage(f.repo, *SmsPage::byId("data-export")));
    EXPECT_NE(f.maybe("sms-export"), nullptr);
    // With no reports in the store each chart still exists and shows its empty notice.
    for (const char* chart : {"sms-chart-byCategory", "sms-chart-byMonth", "sms-chart-byStatus"})
        EXPECT_NE(f.find(chart)->findChild<QLabel*>("sms-chart-empty"), nullptr) << chart;
    f.show(new SmsAnalysisPage(f.repo, *SmsPage::byId("predictive")));
    EXPECT_EQ(f.maybe("sms-export"), nullptr);
    // The trend chart keeps its seven rows even without data, and each of them shows the flat
    // symbol since there is nothing to compare.
    EXPECT_EQ(f.find("sms-chart-trend")->findChildren<QWidget*>("sms-trend-row").size(), 7);
    EXPECT_EQ(f.find("sms-chart-trend")->findChildren<QWidget*>("sms-trend-trending_flat").size(), 7);

    // Two costs in one category show that they are added before rounding: 1249.6 + 0.5 = 1250.1
    // gives 1250, whereas rounding each of them up first would give 1251. The negative cost on the
    // ground report must keep its sign.
    f.report("occurrence:1", {{"category", "flight"}, {"date", "2024-04-10"}, {"cost", 1249.6}});
    f.report("occurrence:2", {{"category", "flight"}, {"date", "2024-04-12"}, {"cost", 0.5}});
    f.report("occurrence:3", {{"category", "ground"}, {"date", "2024-04-12"}, {"cost", -40}});
    f.show(new SmsAnalysisPage(f.repo, *SmsPage::byId("financial")));
    QStringList values;
    for (QLabel* v : f.find("sms-chart-costByCategory")->findChildren<QLabel*>("sms-bar-value")) values << v->text();
    // Skips the first bar and compares the next three. A category without costs is shown as 0 EUR
    // and not left out.
    EXPECT_EQ(values.mid(1, 3), (QStringList{"0 EUR", "1250 EUR", "-40 EUR"}));
    f.window->grab().save(UiTest::screenshotDir() + "/sms_analysis.png");

    f.signIn("u-anna");
    f.show(new SmsAnalysisPage(f.repo, *SmsPage::byId("data-export")));
    EXPECT_EQ(f.maybe("sms-export"), nullptr);
}

namespace {

// For tests with several devices and one development server. Each device has its own repo, and a
// change reaches another device only after the first has synced it to the server and the second
// has synced in turn.
class SmsDevServerTest : public ServiceTest::DevServerTest, public UiTest::ScreenHarness {
protected:
    // Creates a device for a person with a single role. The first name is the device name and the
    // last name is "Test", so the drop-downs list someone like "pia Test".
    std::shared_ptr<ServiceTest::Device> person(const std::string& name, const char* role)
    {
        return personDevice(name, {{"firstName", toJson(QString::fromStdString(name))}, {"lastName", "Test"}, {"active", true},
                                   {"roles", JsonArray{role}}});
    }
    PageStack* show(QWidget* root) { return UiTest::shownStack(windows, root); }
    // Takes the stack as a parameter because several windows are open at once in these tests. It
    // uses the first box whose key matches, and reaching the end of the loop means that there was
    // none.
    static void choose(PageStack* stack, const QString& prefix, const QString& text)
    {
        UiTest::pump();
        for (QComboBox* b : stack->top()->findChildren<QComboBox*>())
            if (b->objectName().startsWith(prefix)) {
                const int i = b->findText(text);
                ASSERT_GE(i, 0) << text.toStdString();
                b->setCurrentIndex(i);
                Q_EMIT b->activated(i);
                UiTest::pump();
                return;
            }
        ADD_FAILURE() << prefix.toStdString();
    }

    // Keeps the windows of all devices alive during the test. The newest one is at the back, which
    // the search for the sheet's button relies on.
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

// Passes one report between three people and devices. The order of the syncs is part of the test:
// Sara uploads before Mia downloads, and Mia uploads before Sara and Pia look again.
TEST_F(SmsDevServerTest, AReportFiledByTheSafetyOfficeIsAssessedOnAnotherDeviceAndItsActionReachesTheCrew)
{
    auto sara = person("sara", "safety_office");
    auto mia = person("mia", "creator");
    auto pia = person("pia", "pilot");

    // The pilot has no way to file a report here, and a forged one stays on the device.
    PageStack* piaStack = show(new SmsScreen(pia->repo));
    auto* fab = UiTest::onTop<QPushButton>(piaStack, "sms-new-report");
    EXPECT_TRUE(!fab || !fab->isVisible());
    // Writes straight into the local repo, past the screen that offers no button. The device
    // accepts the change, but after a sync the server must not have the record.
    pia->repo.patch("occurrence", "occurrence:forged", {{"category", "flight"}, {"reportedBy", "u-pia"}});
    pia->syncOnce();
    EXPECT_FALSE(server->record("occurrence:forged"));

    // The safety office files it.
    PageStack* saraStack = show(new SmsScreen(sara->repo));
    click(UiTest::onTop(saraStack, "sms-new-report"));
    UiTest::pump();
    // The sheet opens in Sara's window, and that is the last one shown at this point. Showing
    // another window in between would make this search fail.
    click(windows.back()->findChild<QPushButton*>("sms-new-flight"));
    ASSERT_EQ(saraStack->top()->objectName(), "sms-report-page");
    auto* title = UiTest::onTop<AutoField>(saraStack, "sms-report-title");
    title->editor()->setFocus();
    QTest::keyClicks(title->editor(), "Bird strike on approach");
    title->commit();
    UiTest::pump();
    // One report also means that the pilot's forged one has not arrived here.
    ASSERT_EQ(sara->repo.ofType("occurrence").size(), 1);
    const QString id = sara->repo.ofType("occurrence").first()->id;
    sara->syncOnce();

    // The manager on another device assesses it and sets an action for the pilot.
    mia->syncOnce();
    // The new report is the only thing waiting. Mia's creator role gets the badge as well, not
    // just the safety office.
    EXPECT_EQ(SmsScreen::attention(mia->repo), 1);
    PageStack* miaStack = show(new OccurrencePage(mia->repo, id));
    choose(miaStack, "sms-report-risk-likelihood-", "4 Occasional");
    choose(miaStack, "sms-report-risk-severity-", "C Major");
    // The status moves on to review once the risk is complete, and the action added next is linked
    // to this report.
    click(UiTest::onTop(miaStack, "sms-report-status-review"));
    click(UiTest::onTop(miaStack, "sms-add-action"));
    ASSERT_EQ(miaStack->top()->objectName(), "sms-action-page");
    choose(miaStack, "sms-action-assignee-", "pia Test");
    mia->syncOnce();
    // The server wraps each field in an object that keeps the value itself under "v".
    EXPECT_EQ(server->record(id.toStdString())->fields.at("severity").as_object().at("v").as_string(), "C");

    // Back on the office's device the matrix holds it in 4C.
    sara->syncOnce();
    saraStack->popToRoot();
    PageStack* matrix = show(new RiskAssessmentPage(sara->repo));
    // The matrix is built from Sara's own repo, so a count of 1 shows that both halves of the risk
    // came through the server.
    EXPECT_EQ(UiTest::onTop(matrix, "sms-cell-4C")->property("count").toInt(), 1);
    click(UiTest::onTop(matrix, "sms-cell-4C"));
    EXPECT_NE(UiTest::onTop(matrix, QStringLiteral("sms-report-") + id), nullptr);

    // The pilot finds the action as a follow-up and cannot tick it.
    pia->syncOnce();
    // A new window with a new stack, which replaces the pilot's earlier one in the variable used
    // from here on.
    piaStack = show(new SmsScreen(pia->repo));
    EXPECT_EQ(UiTest::onTop<GearRow>(piaStack, "sms-followups")->subtitleLabel()->text(), "1 action for you");
    click(UiTest::onTop(piaStack, "sms-followups"));
    ASSERT_EQ(piaStack->top()->objectName(), "sms-actions-page");
    // The action added by Mia is the only one in the store, so the first record is the right one.
    const QString actionId = pia->repo.ofType("smsAction").first()->id;
    click(UiTest::onTop(piaStack, QStringLiteral("sms-action-") + actionId));
    EXPECT_FALSE(UiTest::onTop<QCheckBox>(piaStack, "sms-action-done")->isEnabled());
    // The disabled box is just the screen's part of the rule. This patch goes around it, and the
    // server's copy of the action must still have no "done" field after the sync.
    pia->repo.patch("smsAction", actionId, {{"done", true}, {"doneBy", "u-pia"}});
    pia->syncOnce();
    EXPECT_FALSE(server->record(actionId.toStdString())->fields.contains("done"));
}
