/*
 * Checks the catalogue of safety pages and the lookups that fill them. The catalogue is fixed data
 * reached by page id, section or category; the lookups read hazards, reports, actions and entries
 * from a store and return them filtered and sorted. The badge test joins the two, since a page
 * taken from the catalogue decides which records are counted. Attention counts and management
 * rights depend on a person's roles.
 */
#include "model/lookups.h"
#include "safety/safety_pages.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

// Works for any view with an id method, so hazards, reports, actions and entries share it and each
// order can be compared as a plain list.
template <class View>
QStringList safetyPagesIds(const QList<View>& views)
{
    QStringList out;
    for (const View& v : views) out << v.id();
    return out;
}

// Pages need their own helper because they carry their id in a field instead of a method.
QStringList safetyPagesPageIds(const QList<SmsPage>& pages)
{
    QStringList out;
    for (const SmsPage& p : pages) out << p.pageId;
    return out;
}

} // namespace

TEST(SmsPage, CatalogueLookupsAndSections)
{
    // The exact size makes adding or removing a page a deliberate change here as well.
    ASSERT_EQ(SmsPage::catalogue().size(), 46);
    const std::optional<SmsPage> erp = SmsPage::byId("erp");
    ASSERT_TRUE(erp);
    EXPECT_EQ(erp->title, QStringLiteral("Emergency Response Plan (ERP)"));
    EXPECT_EQ(erp->section, SmsSection::policy);
    EXPECT_EQ(erp->kind, SmsPageKind::entries);
    EXPECT_FALSE(SmsPage::byId("nowhere"));

    EXPECT_EQ(safetyPagesPageIds(SmsSections::pages(SmsSection::risk)),
              (QStringList{"hazards", "assessment", "data-export", "follow-up", "moc", "proactive", "classification",
                           "risk-charts", "financial", "trending", "safety-reports", "report-db"}));
    EXPECT_EQ(safetyPagesPageIds(SmsSections::pages(SmsSection::promotion)),
              (QStringList{"letter", "communication", "lessons", "board", "newsletters", "surveys", "tests", "fleet",
                           "ern", "meetings"}));
    EXPECT_EQ(SmsSections::pages(SmsSection::reports).size(), 7);
    // Every category listed must lead to a page that carries the same category and takes its title
    // from the category's label.
    for (const OccurrenceCategory c : {OccurrenceCategory::camo, OccurrenceCategory::fatigue, OccurrenceCategory::flight,
                                       OccurrenceCategory::ground, OccurrenceCategory::maintenance,
                                       OccurrenceCategory::mandatory, OccurrenceCategory::voluntary}) {
        const SmsPage p = SmsPage::ofCategory(c);
        EXPECT_EQ(p.category, c);
        EXPECT_EQ(p.title, SafetyEnums::label(c));
    }

    // Only analysis pages have charts; the two export pages are the data export and the database.
    QStringList exporting;
    for (const SmsPage& p : SmsPage::catalogue()) {
        // Comparing the two conditions checks both directions: an analysis page without charts
        // fails, and so does any other page with charts.
        EXPECT_EQ(p.kind == SmsPageKind::analysis, !p.charts.isEmpty()) << p.pageId.toStdString();
        if (p.exportable) exporting << p.pageId;
    }
    EXPECT_EQ(exporting, (QStringList{"data-export", "report-db"}));
    EXPECT_EQ(SmsPage::byId("performance")->charts, (QList<SmsChart>{SmsChart::kpis, SmsChart::actionsByStatus}));
    // This flag separates two pages that both show reports; the badge test has the database count
    // closed reports and the other page skip them.
    EXPECT_TRUE(SmsPage::byId("report-db")->allReports);
    EXPECT_FALSE(SmsPage::byId("safety-reports")->allReports);

    EXPECT_EQ(SmsSections::subtitle(SmsSection::risk), QStringLiteral("Gestione del rischio"));
    // The reports section is not among the pillars, though it has pages of its own.
    EXPECT_EQ(SmsSections::pillars(),
              (QList<SmsSection>{SmsSection::policy, SmsSection::risk, SmsSection::promotion, SmsSection::assurance}));
    EXPECT_EQ(toString(SmsChart::tolerabilityByMonth), QStringLiteral("SmsChart.tolerabilityByMonth"));
    EXPECT_EQ(toString(SmsPageKind::analysis), QStringLiteral("SmsPageKind.analysis"));
    EXPECT_EQ(toString(SmsSection::assurance), QStringLiteral("SmsSection.assurance"));
}

TEST(SmsLookups, HazardOrderByToleranceOfTheCurrentRiskThenTitle)
{
    DutyFixture f;
    // Has the worst rating, 5A, but is closed, so it must still sort last.
    f.put("hazard", "closedBad", {{"title", "A closed"}, {"status", "closed"}, {"likelihood", 5}, {"severity", "A"}});
    // The residual 2D (acceptable) counts, not the initial 5A.
    f.put("hazard", "residual", {{"title", "beta"}, {"likelihood", 5}, {"severity", "A"},
                                 {"residualLikelihood", 2}, {"residualSeverity", "D"}});
    f.put("hazard", "unassessed", {{"title", "Alpha"}});
    f.put("hazard", "bad", {{"title", "zulu"}, {"likelihood", 5}, {"severity", "A"}});
    f.put("hazard", "mid", {{"title", "mike"}, {"likelihood", 3}, {"severity", "C"}});
    // Shares 3C with mid, so the title has to decide between them, and a hazard without one must
    // not break the order.
    f.put("hazard", "untitled", {{"likelihood", 3}, {"severity", "C"}});
    f.put("hazard", "gone", {{"title", "gone"}, {"_deleted", true}});
    // Open hazards run from 5A through the two at 3C to the unassessed one, and only then the
    // acceptable 2D: a hazard nobody has rated ranks above one known to be acceptable.
    EXPECT_EQ(safetyPagesIds(SmsLookups::hazards(f.store)),
              (QStringList{"bad", "mid", "untitled", "unassessed", "residual", "closedBad"}));
    EXPECT_EQ(RiskIndex::of(3, "C")->tolerability(), RiskTolerability::tolerable) << "fixture assumption";

    EXPECT_TRUE(SmsLookups::hazard(f.store, QStringLiteral("bad")));
    EXPECT_FALSE(SmsLookups::hazard(f.store, QStringLiteral("gone")));
    EXPECT_FALSE(SmsLookups::hazard(f.store, std::nullopt));
    // The id exists but belongs to a report, so a hazard lookup must not return it.
    f.put("occurrence", "occ", {});
    EXPECT_FALSE(SmsLookups::hazard(f.store, QStringLiteral("occ")));
}

TEST(SmsLookups, ReportActionAndEntryOrders)
{
    DutyFixture f;
    f.put("occurrence", "o2", {{"date", "2024-05-02"}, {"category", "flight"}});
    f.put("occurrence", "o10", {{"date", "2024-05-10"}, {"category", "nonsense"}});
    f.put("occurrence", "undated", {{"category", "flight"}});
    // Falls on the same day as o10, so its reporting time puts it first. It has no category, which
    // reads as voluntary just like the unknown one.
    f.put("occurrence", "o10late", {{"date", "2024-05-10"}, {"reportedAt", "2024-05-10T12:00:00Z"}});
    EXPECT_EQ(safetyPagesIds(SmsLookups::occurrences(f.store)), (QStringList{"o10late", "o10", "o2", "undated"}));
    EXPECT_EQ(safetyPagesIds(SmsLookups::occurrences(f.store, OccurrenceCategory::flight)), (QStringList{"o2", "undated"}));
    // An unknown category reads as voluntary.
    EXPECT_EQ(safetyPagesIds(SmsLookups::occurrences(f.store, OccurrenceCategory::voluntary)), (QStringList{"o10late", "o10"}));

    // Has the earliest due date of all four, which shows that done outranks the date in sorting
    // and sends it to the end.
    f.put("smsAction", "done", {{"done", true}, {"due", "2024-01-01"}, {"assigneeId", "u1"}});
    f.put("smsAction", "noDue", {{"assigneeId", "u1"}, {"sourceId", "h1"}});
    f.put("smsAction", "dated", {{"due", "2024-06-01"}, {"sourceId", "h1"}});
    f.put("smsAction", "early", {{"due", "2024-05-01"}, {"assigneeId", "u2"}});
    EXPECT_EQ(safetyPagesIds(SmsLookups::smsActions(f.store)), (QStringList{"early", "dated", "noDue", "done"}));
    EXPECT_EQ(safetyPagesIds(SmsLookups::smsActions(f.store, {.assigneeId = QStringLiteral("u1")})),
              (QStringList{"noDue", "done"}));
    // Both filters must match: done has the right assignee but no source, and dated has the source
    // but no assignee.
    EXPECT_EQ(safetyPagesIds(SmsLookups::smsActions(f.store, {.assigneeId = QStringLiteral("u1"), .sourceId = QStringLiteral("h1")})),
              (QStringList{"noDue"}));

    f.put("smsEntry", "e1", {{"pageId", "erp"}, {"date", "2024-01-05"}});
    f.put("smsEntry", "e2", {{"pageId", "erp"}, {"date", "2024-03-05"}});
    f.put("smsEntry", "e3", {{"pageId", "moc"}, {"date", "2024-09-05"}});
    // Entries run newest first, and the still newer one from the other page stays out.
    EXPECT_EQ(safetyPagesIds(SmsLookups::smsEntries(f.store, "erp")), (QStringList{"e2", "e1"}));
}

TEST(SmsLookups, SourceLabels)
{
    DutyFixture f;
    f.put("occurrence", "occurrence:1", {{"category", "flight"}, {"title", "Bird strike"}});
    f.put("hazard", "hazard:1", {{"title", "Wires"}});
    struct Case {
        std::optional<QString> id;
        QString label;
    };
    // For a record that cannot be found the id still matters: a removed report gets a general
    // label, while a removed hazard gives an empty one, as do an empty and an absent id.
    const QList<Case> cases{
        {QStringLiteral("occurrence:1"), "Flight report: Bird strike"},
        {QStringLiteral("hazard:1"), "Hazard: Wires"},
        {QStringLiteral("occurrence:removed"), "A safety report"},
        {QStringLiteral("hazard:removed"), ""},
        {QString(), ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SmsLookups::smsSourceLabel(f.store, c.id), c.label) << c.id.value_or("none").toStdString();
}

TEST(SmsLookups, AttentionCountsEachItemOnceAndOnlyForManagers)
{
    DutyFixture f;
    f.person("safe", {"safety_office"});
    f.person("pilot", {"pilot"});
    // Own and overdue at once, so it could be counted under both headings but must add one only.
    f.put("smsAction", "mineOverdue", {{"assigneeId", "safe"}, {"due", "2024-05-01"}});
    f.put("smsAction", "mineLater", {{"assigneeId", "safe"}, {"due", "2024-09-01"}});
    f.put("smsAction", "mineDone", {{"assigneeId", "safe"}, {"done", true}});
    f.put("smsAction", "othersOverdue", {{"assigneeId", "pilot"}, {"due", "2024-05-01"}});
    f.put("smsAction", "nobodysOverdue", {{"due", "2024-05-01"}});
    f.put("smsAction", "othersLater", {{"assigneeId", "pilot"}, {"due", "2024-09-01"}});
    f.put("occurrence", "new", {{"status", "open"}});
    // Already under review, so it no longer counts as a new report.
    f.put("occurrence", "review", {{"status", "review"}});
    // A review date equal to the given day is already due; the one in July is not.
    f.put("hazard", "hReview", {{"reviewDate", "2024-06-01"}});
    f.put("hazard", "later", {{"reviewDate", "2024-07-01"}});
    const QString day = QStringLiteral("2024-06-01");
    // Own open 2 + new report 1 + others' overdue 2 + review due 1.
    EXPECT_EQ(SmsLookups::smsAttention(f.store, *Lookups::person(f.store, "safe"), day), 6);
    // The pilot has an overdue action of their own, yet the count stays zero without the right to
    // manage.
    EXPECT_EQ(SmsLookups::smsAttention(f.store, *Lookups::person(f.store, "pilot"), day), 0);
}

TEST(SmsLookups, PageBadges)
{
    DutyFixture f;
    f.put("occurrence", "o1", {{"category", "flight"}, {"status", "closed"}});
    f.put("occurrence", "o2", {{"category", "flight"}});
    f.put("occurrence", "o3", {{"category", "ground"}, {"status", "review"}});
    f.put("hazard", "h1", {{"status", "closed"}});
    f.put("smsAction", "a1", {{"done", true}});
    f.put("smsAction", "a2", {});
    f.put("smsEntry", "e1", {{"pageId", "erp"}});
    struct Case {
        const char* page;
        int count;
    };
    // Badges differ in whether closed items count. The flight page counts both of its reports,
    // closed o1 included, while safety-reports has just the open o2 and o3, and report-db all
    // three. The hazard badge includes the closed hazard, but follow-up leaves out the finished
    // action. Pages with nothing to count give 0.
    for (const Case& c : {Case{"occ-flight", 2}, Case{"occ-camo", 0}, Case{"safety-reports", 2}, Case{"report-db", 3},
                          Case{"hazards", 1}, Case{"assessment", 1}, Case{"follow-up", 1}, Case{"erp", 1},
                          Case{"moc", 0}, Case{"kpi", 0}})
        EXPECT_EQ(SmsLookups::smsPageCount(f.store, *SmsPage::byId(c.page)), c.count) << c.page;

    // Management rights come from the role: creator and softwareSpecialist have them, secretary
    // does not.
    f.person("creator", {"creator"});
    f.person("soft", {"softwareSpecialist"});
    f.person("office", {"secretary"});
    EXPECT_TRUE(SmsRules::canManage(*Lookups::person(f.store, "creator")));
    EXPECT_TRUE(SmsRules::canManage(*Lookups::person(f.store, "soft")));
    EXPECT_FALSE(SmsRules::canManage(*Lookups::person(f.store, "office")));
}
