// The safety manager's day: a report of an occurrence written, its risk placed in the matrix,
// its analysis, the hazard it goes on in the register and a follow-up action; then the risk
// matrix and the analysis charts that count them, and the reports exported.
#include "journey_harness.h"

#include "ui/sms/sms_controls.h"

#include <QComboBox>
#include <QFile>

using namespace Journey;

namespace {

class SafetyJourney : public JourneyTest {
protected:
    const SyncRecord* newest(const QString& type, const std::set<QString>& before)
    {
        for (const SyncRecord* r : records(type))
            if (!before.contains(r->id)) return r;
        return nullptr;
    }
    std::set<QString> ids(const QString& type)
    {
        std::set<QString> out;
        for (const SyncRecord* r : records(type)) out.insert(r->id);
        return out;
    }
    // Chooses the entry of a drop-down as a person does with the keyboard.
    void chooseWithKeys(const QString& prefix, int steps)
    {
        auto* box = qobject_cast<QComboBox*>(findStartingWith(prefix));
        ASSERT_NE(box, nullptr) << prefix.toStdString();
        box->setFocus();
        for (int i = 0; i < steps; ++i) QTest::keyClick(box, Qt::Key_Down);
        UiTest::pump();
    }
    // The number a cell of the matrix shown holds.
    int cellCount(const QString& code)
    {
        QWidget* cell = find(QStringLiteral("sms-cell-") + code);
        return cell ? cell->property("count").toInt() : -1;
    }
    // Opens a page of the risk section from the safety screen.
    void openRiskPage(const QString& pageId)
    {
        go(QStringLiteral("sms"));
        click(QStringLiteral("sms-open-risk"));
        click(QStringLiteral("sms-page-") + pageId);
    }
    void backToTheScreen()
    {
        for (int i = 0; i < 5 && visible(QStringLiteral("page-back")); ++i) click(QStringLiteral("page-back"));
    }
};

// The save dialog of the device, as the export asks it for a place.
struct SaveDialog {
    SaveDialog(const Repo& store, const QString& folder) : store(store)
    {
        SmsPlatform::setSavePath(store, [this, folder](QWidget*, const QString&, const QString& suggested) {
            asked = suggested;
            return folder + QLatin1Char('/') + suggested;
        });
    }
    ~SaveDialog() { SmsPlatform::setSavePath(store, {}); }
    const Repo& store;
    QString asked;
};

} // namespace

TEST_P(SafetyJourney, AReportItsRiskItsHazardAndAnAction)
{
    const DevServer::DemoUser sven = company("sven.safety");
    openProgram(sven);
    ASSERT_FALSE(HasFatalFailure());

    // A flight occurrence comes in: he writes the report.
    go(QStringLiteral("sms"));
    const std::set<QString> reportsBefore = ids(QStringLiteral("occurrence"));
    click(QStringLiteral("sms-new-report"));
    click(QStringLiteral("sms-new-flight"));
    ASSERT_NE(find(QStringLiteral("sms-report-page")), nullptr) << "no page for the new report";
    type(QStringLiteral("sms-report-title"), QStringLiteral("Hoist cable snagged on the skid"));
    type(QStringLiteral("sms-report-description"), QStringLiteral("During a training lift the cable caught the left skid for a second."));
    const SyncRecord* report = nullptr;
    ASSERT_TRUE(waitFor([&] {
        report = newest(QStringLiteral("occurrence"), reportsBefore);
        return report && report->str(QStringLiteral("title")) == QStringLiteral("Hoist cable snagged on the skid");
    })) << "the report is not kept";
    const QString reportId = report->id;
    afterFirstStep();

    // Its risk: likelihood 3, severity B (the drop-downs start at "Not set", then 5 to 1, A to E).
    chooseWithKeys(QStringLiteral("sms-report-risk-likelihood-"), 3);
    chooseWithKeys(QStringLiteral("sms-report-risk-severity-"), 2);
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* r = repo().get(reportId);
        return r && r->number(QStringLiteral("likelihood")) && r->number(QStringLiteral("likelihood"))->toText() == QStringLiteral("3") &&
               r->str(QStringLiteral("severity")) == QStringLiteral("B");
    })) << "the risk is not on the report";
    type(QStringLiteral("sms-report-analysis"), QStringLiteral("The guide roller is worn; the cable left its groove."));
    ASSERT_TRUE(waitFor([&] { return repo().get(reportId)->str(QStringLiteral("analysis")).has_value(); })) << "the analysis is not kept";
    screenshot(QStringLiteral("safety-report"));

    click(QStringLiteral("page-back"));
    midway();

    // The hazard register takes it up with its risk; a follow-up action for the hazard.
    go(QStringLiteral("sms"));
    click(QStringLiteral("sms-category-flight"));
    screenshot(QStringLiteral("safety-reports"));
    click(QStringLiteral("sms-report-") + reportId);
    const std::set<QString> hazardsBefore = ids(QStringLiteral("hazard"));
    click(QStringLiteral("sms-report-to-hazard"));
    ASSERT_NE(find(QStringLiteral("sms-hazard-page")), nullptr) << "the hazard does not open";
    const SyncRecord* hazard = newest(QStringLiteral("hazard"), hazardsBefore);
    ASSERT_NE(hazard, nullptr);
    EXPECT_EQ(hazard->str(QStringLiteral("sourceId")), reportId);
    EXPECT_EQ(hazard->str(QStringLiteral("severity")), QStringLiteral("B"));
    EXPECT_EQ(repo().get(reportId)->str(QStringLiteral("hazardId")), hazard->id);
    const QString hazardId = hazard->id;
    screenshot(QStringLiteral("safety-hazard"));

    const std::set<QString> actionsBefore = ids(QStringLiteral("smsAction"));
    click(QStringLiteral("sms-add-action"));
    ASSERT_NE(find(QStringLiteral("sms-action-page")), nullptr) << "the action does not open";
    type(QStringLiteral("sms-action-title"), QStringLiteral("Replace the guide roller and brief the crews"));
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* action = newest(QStringLiteral("smsAction"), actionsBefore);
        return action && action->str(QStringLiteral("title")) == QStringLiteral("Replace the guide roller and brief the crews");
    })) << "the action is not kept";
    screenshot(QStringLiteral("safety-action"));

    // The report and its hazard in the matrix of risks, in the cell of 3B.
    backToTheScreen();
    openRiskPage(QStringLiteral("assessment"));
    ASSERT_NE(find(QStringLiteral("sms-assessment-page")), nullptr) << "the risk matrix does not open";
    const int inCell = cellCount(QStringLiteral("3B"));
    EXPECT_GE(inCell, 2) << "the report and its hazard are not counted in 3B";
    click(QStringLiteral("sms-cell-3B"));
    ASSERT_TRUE(waitForText(QStringLiteral("RISK 3B"))) << "the cell lists nothing";
    EXPECT_NE(find(QStringLiteral("sms-report-") + reportId), nullptr) << "the report is not listed under its cell";
    EXPECT_NE(find(QStringLiteral("sms-hazard-") + hazardId), nullptr) << "the hazard is not listed under its cell";
    screenshot(QStringLiteral("safety-matrix"));
    backToTheScreen();

    // The analysis of the risks counts them alike.
    openRiskPage(QStringLiteral("risk-charts"));
    ASSERT_NE(find(QStringLiteral("sms-analysis-page")), nullptr) << "the analysis does not open";
    ASSERT_NE(find(QStringLiteral("sms-chart-matrix")), nullptr);
    EXPECT_EQ(cellCount(QStringLiteral("3B")), inCell) << "the analysis and the matrix disagree";
    screenshot(QStringLiteral("safety-analysis"));
    backToTheScreen();

    // The reports of the database exported for the review meeting, his among them with its risk.
    auto folder = makeTestDir();
    SaveDialog dialog(repo(), folder->path());
    openRiskPage(QStringLiteral("report-db"));
    click(QStringLiteral("sms-export"));
    ASSERT_TRUE(waitForMessage(QStringLiteral(" reports saved."))) << "the export says nothing";
    EXPECT_TRUE(dialog.asked.startsWith(QStringLiteral("safety-reports-"))) << dialog.asked.toStdString();
    QFile csv(folder->path() + QLatin1Char('/') + dialog.asked);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "no file written";
    const QString exported = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(exported.contains(QStringLiteral("\"Hoist cable snagged on the skid\""))) << "the export lacks the report";
    EXPECT_TRUE(exported.contains(QStringLiteral("\"3B\""))) << "the export lacks its risk";
    screenshot(QStringLiteral("safety-export"));
    backToTheScreen();

    beforeLastStep();
    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, SafetyJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
