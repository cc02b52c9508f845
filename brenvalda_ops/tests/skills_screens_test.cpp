// The skills section as people use it: the radial layout's worked figures and a large tree
#include "util/dates.h"
#include "model/lookups.h"
// without overlaps; the dates dialog and certificate files; the header counts; a skill
// switched on by the office with its certificate, whose expiry then shows under For you; the
// access card; the skill list editor writing only the company's own nodes.
#include "click_as_seen.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/for_you/for_you_items.h"
#include "ui/shell/nav_table.h"
#include "ui/skills/course_access_card.h"
#include "ui/skills/course_sheet.h"
#include "ui/skills/radial_layout.h"
#include "ui/shared/people/skill_files.h"
#include "ui/shared/people/skill_person_picker.h"
#include "ui/skills/skill_list_editor.h"
#include "ui/skills/skill_tree_view.h"
#include "ui/skills/skills_screen.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

// Builds a holding in the JSON shape that the tests patch into a user record under "skill.<id>".
// An expiry or file list that was not given is left out as a key, not written as null or empty, so
// a holding without "expires" stands for one that never runs out.
JsonObject skillsHolding(const char* taken, const char* expires = nullptr, JsonArray files = {})
{
    JsonObject h{{"taken", taken}};
    if (expires) h["expires"] = expires;
    if (!files.empty()) h["files"] = files;
    return h;
}

// Clicks a node of the tree where the person sees it: on the zoomed view, at the node's disc
// (the top middle of its item).
void skillsClickNode(SkillTreeView* view, const QString& id)
{
    // A failed ASSERT in this helper returns from the helper only, not from the calling test. A
    // missing node is therefore reported here, and the test runs on to its own expectations.
    ASSERT_NE(view, nullptr);
    QWidget* item = view->item(id);
    ASSERT_NE(item, nullptr) << id.toStdString() << " is not drawn";
    // The item is drawn through the zoomed view, so the click goes to the widget and point that
    // whereSeen works out, not to the item itself. If the node has been panned or zoomed out of
    // sight, the check below fails instead of clicking into nothing.
    const auto [target, at] = UiTest::whereSeen(item, QPoint(70, 27));
    ASSERT_TRUE(target->rect().contains(at)) << id.toStdString() << " lies outside the view";
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    UiTest::pump();
}

// Sheets and dialogs of the screen count as found in its window.
struct SkillsScreens : TodayFixture, UiTest::ScreenHarness {
    SkillsScreens() { lookInWindow = true; }
};

// A tree of n nodes: branches of branches down to leaves, as the company might grow it.
SkillTree skillsBigTree(int n)
{
    // Each loop also stops at made == n, so the tree has exactly n nodes even when that cuts a
    // branch short. A full top has four middle nodes with (mid + top) % 5 + 1 leaves each. Top 0
    // has 1 + 2 + 3 + 4 leaves, 15 nodes in all, and top 1 has 2 + 3 + 4 + 5 leaves, 19 in all.
    // With n = 200 the twelfth top is the one cut short, which leaves uneven branches for the
    // layout to cope with.
    QList<SkillNode> nodes;
    int made = 0;
    for (int top = 0; made < n; ++top) {
        SkillNode t{QStringLiteral("t%1").arg(top), QStringLiteral("Top %1").arg(top), std::nullopt, top};
        nodes << t;
        ++made;
        for (int mid = 0; mid < 4 && made < n; ++mid) {
            SkillNode m{QStringLiteral("t%1m%2").arg(top).arg(mid), QStringLiteral("Mid"), t.id, mid};
            nodes << m;
            ++made;
            for (int leaf = 0; leaf < (mid + top) % 5 + 1 && made < n; ++leaf) {
                nodes << SkillNode{m.id + QStringLiteral("l%1").arg(leaf), QStringLiteral("Leaf"), m.id, leaf};
                ++made;
            }
        }
    }
    return SkillTree(nodes);
}

} // namespace

TEST(RadialLayout, WorkedFigures)
{
    // The id doubles as the name, since only the structure and the order matter to the layout.
    const auto node = [](const char* id, std::optional<QString> parent = std::nullopt, int order = 0) {
        return SkillNode{QString::fromLatin1(id), QString::fromLatin1(id), std::move(parent), order};
    };
    {
        // One branch with one leaf needs two rings. At the least gap of 150 that gives 2 * 150 +
        // 110 = 410 for the radius, which is also the centre's x and y. The angle -π/2 points
        // straight up because y grows downwards, so the leaf stands 300 above the centre, at y =
        // 110. The branch takes the angle of its only leaf.
        const RadialLayout one(SkillTree({node("b"), node("leaf", QStringLiteral("b"))}));
        EXPECT_DOUBLE_EQ(one.ringGap(), 150);
        EXPECT_DOUBLE_EQ(one.radius(), 410);
        EXPECT_DOUBLE_EQ(one.angle("leaf"), -M_PI / 2);
        EXPECT_DOUBLE_EQ(one.angle("b"), -M_PI / 2);
        EXPECT_EQ(one.ring("leaf"), 2);
        EXPECT_NEAR(one.position("leaf").x(), 410, 1e-9);
        EXPECT_NEAR(one.position("leaf").y(), 410 - 300, 1e-9);
    }
    {
        // Three nodes share the circle in steps of 2π/3, starting at the top and going clockwise
        // on the screen: -90, 30 and 150 degrees. With a single ring the radius is 150 + 110 =
        // 260.
        const RadialLayout three(SkillTree({node("a", std::nullopt, 0), node("b", std::nullopt, 1), node("c", std::nullopt, 2)}));
        EXPECT_NEAR(three.angle("a"), -M_PI / 2, 1e-9);
        EXPECT_NEAR(three.angle("b"), M_PI / 6, 1e-9);
        EXPECT_NEAR(three.angle("c"), 5 * M_PI / 6, 1e-9);
        EXPECT_DOUBLE_EQ(three.radius(), 260);
    }
    {
        // Fifty leaves on the second ring need 50 * 130 = 6500 of arc. That ring's circumference
        // is 2π * 2 * gap, so the gap has to grow to 6500 / 4π, about 517, well over the least gap
        // of 150. The radius follows as twice the gap plus 110, about 1145.
        QList<SkillNode> nodes;
        for (int b = 0; b < 5; ++b) {
            // The bytes behind qPrintable live only to the end of this statement. That is enough,
            // because node() copies them into QStrings before it returns.
            nodes << node(qPrintable(QStringLiteral("b%1").arg(b)), std::nullopt, b);
            for (int l = 0; l < 10; ++l) nodes << SkillNode{QStringLiteral("b%1l%2").arg(b).arg(l), "x", QStringLiteral("b%1").arg(b), l};
        }
        const RadialLayout many{SkillTree(nodes)};
        EXPECT_NEAR(many.ringGap(), 50 * 130 / (4 * M_PI), 1e-9);
        EXPECT_NEAR(many.radius(), 2 * many.ringGap() + 110, 1e-9);
    }
    {
        // A tree without nodes still gets the size of one ring, 150 + 110, so the view has a real
        // area to work with. The position of an unknown id falls back to the centre.
        const RadialLayout empty{SkillTree()};
        EXPECT_DOUBLE_EQ(empty.ringGap(), 150);
        EXPECT_DOUBLE_EQ(empty.radius(), 260);
        EXPECT_EQ(empty.position("nothing"), empty.center());
    }
    {
        // An orphan stands on the first ring; a loop of parents is never reached.
        const RadialLayout odd(SkillTree({node("o", QStringLiteral("gone")), node("x", QStringLiteral("y")), node("y", QStringLiteral("x"))}));
        EXPECT_EQ(odd.ring("o"), 1);
        EXPECT_FALSE(odd.placed("x"));
        EXPECT_FALSE(odd.placed("y"));
    }
}

TEST(RadialLayout, TwoHundredNodesDoNotOverlap)
{
    const RadialLayout layout(skillsBigTree(200));
    QList<QPointF> at;
    for (const SkillNode& n : layout.tree().nodes()) {
        // Placement has to be checked first: position() gives the centre for an id the layout does
        // not know, as the empty tree above shows, so a node left out would otherwise look like
        // one that stands there.
        ASSERT_TRUE(layout.placed(n.id)) << qPrintable(n.id);
        at << layout.position(n.id);
    }
    ASSERT_EQ(at.size(), 200);
    // The largest item is the 68 by 68 course box: no two centres stand closer than that.
    double nearest = 1e9;
    // Compares each pair once, 19900 distances for 200 nodes, across rings as well as within one.
    // The arc check further down looks at leaves of the same ring only.
    for (int i = 0; i < at.size(); ++i)
        for (int j = i + 1; j < at.size(); ++j) nearest = std::min(nearest, std::hypot(at[i].x() - at[j].x(), at[i].y() - at[j].y()));
    EXPECT_GT(nearest, 68.0);
    // Leaves on one ring keep at least 130 of arc between them.
    QHash<int, QList<double>> leafAngles;
    // Leaves are grouped by ring because the same angle between two of them means a longer arc
    // further out.
    for (const SkillNode& n : layout.tree().courses()) leafAngles[layout.ring(n.id)] << layout.angle(n.id);
    for (auto it = leafAngles.begin(); it != leafAngles.end(); ++it) {
        QList<double> angles = it.value();
        std::sort(angles.begin(), angles.end());
        // The radius of a ring is its number times the ring gap, so angle times radius is the arc
        // between neighbours. The angles must be sorted first for index i - 1 to be the neighbour.
        // The 1e-6 allows for rounding where the spacing is exactly 130.
        for (int i = 1; i < angles.size(); ++i) EXPECT_GE((angles[i] - angles[i - 1]) * it.key() * layout.ringGap(), 130 - 1e-6);
    }
    for (const QPointF& p : at) EXPECT_TRUE(QRectF(QPointF(0, 0), layout.size()).contains(p));
}

TEST(SkillDates, OneYearLaterAndTheDialogsProposals)
{
    // A year is counted by the calendar, not as 365 days: from 2023-12-31 that would end on
    // 2024-12-30, as 2024 has a leap day. 29 February has no match in 2025 and moves on to 1
    // March, not back to 28 February.
    const std::pair<const char*, const char*> years[] = {{"2024-02-29", "2025-03-01"}, {"2024-05-01", "2025-05-01"}, {"2023-12-31", "2024-12-31"}};
    for (const auto& [day, later] : years) EXPECT_EQ(plusOneYear(day), later) << day;

    TodayFixture f;
    auto window = UiTest::shownWindow();
    SkillNode crm{"crm", "CRM", std::nullopt, 0};
    // With no stored holding the dialog proposes the given day as the day taken and the same day a
    // year later as the expiry.
    SkillDatesDialog fresh(window.get(), f.repo, crm, std::nullopt, "2024-05-01");
    EXPECT_EQ(fresh.taken(), "2024-05-01");
    EXPECT_EQ(fresh.expires(), std::optional<QString>("2025-05-01"));
    // An expiry has to lie after the day taken. The same day disables the action and shows the
    // error, and one day later is already enough.
    fresh.setExpires(QStringLiteral("2024-05-01"));
    EXPECT_FALSE(fresh.actionButton()->isEnabled()) << "an expiry on the day taken";
    // isHidden() asks whether the label itself was hidden. isVisible() would also depend on the
    // dialog around it being on the screen.
    EXPECT_FALSE(fresh.findChild<QLabel*>("course-dates-error")->isHidden());
    fresh.setExpires(QStringLiteral("2024-05-02"));
    EXPECT_TRUE(fresh.actionButton()->isEnabled());

    SkillNode never = crm;
    never.noExpiry = true;
    // The stored holding has both an expiry and a code, so the test can tell what the dialog drops
    // from what it carries over for a node that never expires.
    SkillHolding stored{"2020-01-01", QStringLiteral("2021-01-01"), {}, QStringLiteral("CA-9")};
    SkillDatesDialog noExpiry(window.get(), f.repo, never, stored, "2024-05-01");
    EXPECT_EQ(noExpiry.expires(), std::nullopt) << "a never-expiring node saves no expiry";
    EXPECT_EQ(noExpiry.result().code, std::optional<QString>("CA-9")) << "the code is kept where it is not shown";
    EXPECT_EQ(noExpiry.findChild<QCheckBox*>("course-expires-switch"), nullptr);

    SkillNode ca{"ca", "Company certification (CA)", std::nullopt, 0};
    // Starts from the same stored holding with code "CA-9", so the missing code in the result
    // comes from the blanks typed into the field.
    SkillDatesDialog code(window.get(), f.repo, ca, stored, "2024-05-01");
    code.findChild<QLineEdit*>("course-ca-code")->setText("   ");
    EXPECT_EQ(code.result().code, std::nullopt) << "blanks are no code";
    auto* toggle = fresh.findChild<QCheckBox*>("course-expires-switch");
    // Switching the expiry off and on again proposes a new one from the day taken as it is now:
    // 2024-02-29 leads to 2025-03-01, and the 2024-05-02 set earlier is gone. The box is unchecked
    // first because Qt signals only a change of state, so checking a checked box would do nothing.
    fresh.setTaken(QStringLiteral("2024-02-29"));
    toggle->setChecked(false);
    toggle->setChecked(true);
    EXPECT_EQ(fresh.expires(), std::optional<QString>("2025-03-01"));
}

TEST(SkillFiles, APdfOfTwentyMebibytesIsTakenOneByteMoreIsNot)
{
    SkillsScreens f;
    f.signIn("u-olga");
    auto* page = new QWidget;
    f.show(page);
    QTemporaryDir dir;
    // The QFile is closed when the lambda returns, which flushes its buffer, so the whole size is
    // on disk before the picker reads the file.
    const auto write = [&](const QString& name, qsizetype size) {
        QFile file(dir.path() + u'/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'x'));
        return file.fileName();
    };
    // The limit itself is still accepted, so the two files lie on either side of the boundary, one
    // byte apart.
    const QString exact = write("exact.pdf", SkillFiles::maxPdfBytes);
    const QString over = write("over.pdf", SkillFiles::maxPdfBytes + 1);
    QString chosen;
    // Stands in for the system's file dialog, which a test could not operate. It reads `chosen` by
    // reference, so every pick() below can hand over another path without installing a new
    // chooser.
    SkillFiles::pdfChooser(f.repo) = [&chosen](QWidget*) -> QCoro::Task<QString> { co_return chosen; };
    const auto pick = [&](const QString& path) {
        chosen = path;
        std::optional<SkillFile> got;
        bool done = false;
        // The coroutine gets all it needs as parameters and captures nothing. The lambda object is
        // gone at the end of this statement while the coroutine is still waiting for the click,
        // and only parameters are kept in its frame. The pointers lead to locals of pick(), which
        // waits for `done` before it returns.
        [](QWidget* p, Repo* r, std::optional<SkillFile>* out, bool* d) -> QCoro::Task<> {
            *out = co_await pickSkillFile(p, *r);
            *d = true;
        }(page, &f.repo, &got, &done);
        UiTest::clickOn(f.find<QPushButton>("skill-file-pdf"));
        EXPECT_TRUE(UiTest::waitUntil([&] { return done; }));
        return got;
    };
    const std::optional<SkillFile> a = pick(exact);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->pdf);
    EXPECT_EQ(a->name, "exact.pdf");
    EXPECT_EQ(pick(exact)->blob, a->blob) << "the same bytes give the same blob";
    EXPECT_FALSE(pick(over));
    EXPECT_EQ(MessageBar::of(page)->text(), "The file is larger than 20 MB.");
    // The chooser refers to the local `chosen`, which is destroyed before the fixture, so it is
    // taken out while both still exist.
    SkillFiles::pdfChooser(f.repo) = {};
}

// A person's summary in the picker counts a skill that "Expires soon" (critical) among the
// held and the expiring ones.
TEST(SkillsScreen, ThePickersSummaryCountsACriticalSkillAsExpiring)
{
    SkillsScreens f;
    f.repo.patch("user", "u-anna",
                 {{"skill.atpl", Json(skillsHolding("2024-01-01", "2025-01-01"))},
                  {"skill.sms", Json(skillsHolding("2023-05-05", "2024-05-04"))},
                  {"skill.ppl", Json(skillsHolding("2020-01-01", "2021-01-01"))}});
    const Person anna = *Lookups::person(f.repo, QStringLiteral("u-anna"));
    // On 2024-05-01 the ATPL is valid to January, the SMS skill has 3 days of its year left and
    // the PPL ran out in 2021. Held are ATPL, CPL and SMS. The expiring skill is counted among the
    // held ones as well, while the expired one is not.
    EXPECT_EQ(skillPersonSummary(f.repo, anna, "2024-05-01"), QStringLiteral("3 held · 1 expiring · 1 expired")) << "the CPL is held through the ATPL";
    // Parts that would count zero are left out, so the line is not "0 held · 0 expiring · 0
    // expired".
    EXPECT_EQ(skillPersonSummary(f.repo, *Lookups::person(f.repo, QStringLiteral("u-ben")), "2024-05-01"), "0 held");
}

// The ring of a course shows the share of its valid period left, a sliver of 2 % at the least
// while it is held, and nothing once it has expired or was never held.
TEST(SkillsScreen, TheRingShowsTheShareLeftWithASliverAtTheLeast)
{
    const std::optional<SkillHolding> year = SkillHolding::fromJson(Json(skillsHolding("2024-01-01", "2025-01-01")));
    const std::optional<SkillHolding> forever = SkillHolding::fromJson(Json(skillsHolding("2024-01-01")));
    ASSERT_TRUE(year && forever);
    struct Case {
        const char* date;
        // A reference, so `year` and `forever` have to outlive the table of cases.
        const std::optional<SkillHolding>& holding;
        double share;
    };
    // The year from 2024-01-01 to 2025-01-01 has 366 days. On 2 July 183 are left, exactly half.
    // On 28 December 4 / 366 is about 1.1 %, and on 31 December 1 / 366 about 0.3 %, and both are
    // raised to 2 %. The day after the expiry gives 0 with no sliver, and a holding without an
    // expiry keeps a full ring.
    const Case cases[] = {
        {"2024-07-02", year, 183.0 / 366}, {"2024-12-28", year, 0.02}, {"2024-12-31", year, 0.02},
        {"2025-01-02", year, 0},           {"2024-07-02", forever, 1},
    };
    for (const Case& c : cases) {
        // The status is worked out for the same date as the share. The two go into skillRingShare
        // together and would contradict each other if the dates differed.
        const SkillStatus status = c.holding->status(QString::fromLatin1(c.date));
        EXPECT_NEAR(skillRingShare(status, c.holding, QString::fromLatin1(c.date)), c.share, 1e-9) << c.date;
    }
    EXPECT_EQ(skillRingShare(SkillStatus::none, std::nullopt, "2024-07-02"), 0);
}

TEST(SkillsScreen, HeaderCountsWhatThePersonHolds)
{
    SkillsScreens f;
    // On 2024-05-01: valid, critical (a few days of a year left), expired, and CPL held through ATPL.
    f.repo.patch("user", "u-anna",
                 {{"skill.atpl", Json(skillsHolding("2024-01-01", "2025-01-01"))},
                  {"skill.medical1", Json(skillsHolding("2023-05-05", "2024-05-04"))},
                  {"skill.ppl", Json(skillsHolding("2020-01-01", "2021-01-01"))}});
    f.signIn("u-anna");
    auto* screen = new SkillsScreen(f.repo);
    f.show(screen);
    // maybe() is the lookup for widgets that may be absent: it gives null, which is the expected
    // result here.
    EXPECT_EQ(f.maybe("skills-person"), nullptr) << "no chooser without managing people";
    EXPECT_EQ(f.maybe("skills-edit-list"), nullptr);
    EXPECT_EQ(f.find<QLabel>("skills-person-name")->text(), "Anna Rossi");
    // The total in the header covers only the courses that concern this person, so it is taken
    // from the tree filtered for Anna and not written as a fixed number that would break when the
    // default tree changes.
    const SkillTree tree = SkillLookups::skillTree(f.repo).forPerson(*Lookups::person(f.repo, QStringLiteral("u-anna")), f.repo);
    // atpl, cpl (via atpl), medical1 and medical2 (via medical1) are held; ppl has expired.
    EXPECT_EQ(f.find<QLabel>("skills-count")->text(),
              QStringLiteral("4/%1 held · 2 expiring").arg(tree.courses().size()));
    EXPECT_TRUE(f.find<QLabel>("skills-count")->styleSheet().contains("#ea8a00"));

    // The tree: CPL is held through ATPL; the ATPL needs nothing.
    ASSERT_NE(screen->treeView(), nullptr);
    // The licences branch starts closed: opening it places the courses.
    screen->treeView()->toggle("licenses");
    UiTest::pump();
    QWidget* cpl = screen->treeView()->item("cpl");
    ASSERT_NE(cpl, nullptr);
    // The label is asserted before its text is read: a null pointer in the next line would end the
    // whole test program, not just fail this test.
    ASSERT_NE(cpl->findChild<QLabel*>("skill-via"), nullptr);
    EXPECT_EQ(cpl->findChild<QLabel*>("skill-via")->text(), "via ATPL");
    EXPECT_EQ(screen->treeView()->item("atpl")->findChild<QLabel*>("skill-needs"), nullptr);
    EXPECT_TRUE(screen->treeView()->item("ppl")->toolTip().endsWith(" until 01/01/2021"));
    // The picture is saved for people to look at; nothing compares it.
    screen->grab().save(UiTest::screenshotDir() + "/skills_screen.png");
}

TEST(SkillsScreen, AManagerSwitchesOnASkillWithItsCertificateAndForYouTellsOfItsExpiry)
{
    SkillsScreens f;
    f.signIn("u-olga");
    auto* screen = new SkillsScreen(f.repo);
    f.show(screen);
    ASSERT_NE(f.maybe("skills-person"), nullptr);
    screen->choosePerson("u-anna");
    UiTest::pump();
    EXPECT_EQ(f.find<QLabel>("skills-person-name")->text(), "Anna Rossi");
    screen->treeView()->toggle("medical");
    UiTest::pump();
    // A tap on the course opens the sheet.
    skillsClickNode(screen->treeView(), "medical2");
    ASSERT_NE(f.maybe("course-sheet"), nullptr);
    EXPECT_EQ(f.find<QLabel>("course-not-held")->text(), "Not held yet.");
    // Switch on: the day chooser gives the day taken, the expiry is set a few weeks out.
    SkillFiles::dayPicker(f.repo) = [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("2024-05-20"); };
    UiTest::clickOn(f.find<QPushButton>("course-dates-button"));
    auto* dates = UiTest::shownTop<SkillDatesDialog>("course-dates");
    ASSERT_NE(dates, nullptr);
    // The day taken is set directly, while the expiry goes through its button and so through the
    // day picker installed above, which answers 2024-05-20 whatever day it is offered.
    dates->setTaken("2023-05-21");
    UiTest::clickOn(dates->findChild<QPushButton*>("course-expires"));
    EXPECT_EQ(dates->expires(), std::optional<QString>("2024-05-20"));
    UiTest::clickOn(dates->actionButton());
    UiTest::pump();
    // The holding is read back from the repository, not from the sheet, so this proves that the
    // dialog's action stored it.
    const std::optional<Person> anna = Lookups::person(f.repo, QStringLiteral("u-anna"));
    const std::optional<SkillHolding> held = SkillsOfPerson::skill(*anna, "medical2");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->taken, "2023-05-21");
    EXPECT_EQ(held->expires, std::optional<QString>("2024-05-20"));

    // Add the certificate as a PDF.
    QTemporaryDir dir;
    // Closed before the picker runs, because QFile buffers what is written and the reader could
    // otherwise find an empty file.
    QFile pdf(dir.path() + "/medical.pdf");
    pdf.open(QIODevice::WriteOnly);
    pdf.write("%PDF-1.4 certificate");
    pdf.close();
    // The path is captured by value, so the chooser does not depend on the QFile.
    SkillFiles::pdfChooser(f.repo) = [path = pdf.fileName()](QWidget*) -> QCoro::Task<QString> { co_return path; };
    UiTest::clickOn(f.find<QPushButton>("course-add-file"));
    UiTest::clickOn(f.find<QPushButton>("skill-file-pdf"));
    // Taking the file runs as a coroutine, so the record is looked up afresh on each turn until
    // the file has arrived. Only then is it sound to read files[0] below.
    EXPECT_TRUE(UiTest::waitUntil([&] { return SkillsOfPerson::skill(*Lookups::person(f.repo, QStringLiteral("u-anna")), "medical2")->files.size() == 1; }));
    const SkillFile file = SkillsOfPerson::skill(*Lookups::person(f.repo, QStringLiteral("u-anna")), "medical2")->files[0];
    EXPECT_EQ(file.name, "medical.pdf");
    EXPECT_TRUE(file.pdf);
    // From 2024-05-01 to 2024-05-20 are 19 days. The validity from 2023-05-21 to 2024-05-20 is 365
    // days, as it includes 29 February 2024, and 19 / 365 is 5.2 %, shown as 5 %.
    EXPECT_EQ(f.find<QLabel>("course-row-left-value")->text(), "19 days (5% of the validity)");
    EXPECT_EQ(f.find<QPushButton>("course-dates-button")->text(), "Edit dates");

    // Anna's For you page tells of the expiry.
    f.signIn("u-anna");
    bool told = false;
    // Title and tab pick the item out, and only then is its due date compared. `told` stays false
    // both when the item is missing and when it has another date.
    for (const ForYouItem& i : forYouItems(f.repo, {.now = f.now}))
        if (i.title == "Medical class 2: critical" && i.tab == "skills") told = i.due == std::optional<QString>("2024-05-20");
    EXPECT_TRUE(told);
    SkillFiles::dayPicker(f.repo) = {};
    SkillFiles::pdfChooser(f.repo) = {};
}

TEST(SkillsScreen, OperationCentresAndMissingProfiles)
{
    SkillsScreens f;
    // No profile exists for this id. The screen must then say that it is still waiting for one,
    // not show an empty tree or a count.
    f.signIn("u-nobody");
    auto* screen = new SkillsScreen(f.repo);
    f.show(screen);
    EXPECT_EQ(f.find<EmptyHint>(QString())->text(), "Profile not loaded yet - syncing...");
    f.person("u-coc", "Cleo", "Centrale", JsonArray{"coc"});
    f.signIn("u-olga");
    // The same screen object lives on through the change of user, so it has to move from the
    // missing profile to a chosen person without being built again.
    screen->choosePerson("u-coc");
    UiTest::pump();
    EXPECT_EQ(f.find<QLabel>("skills-count")->text(), "0/0 held");
    EXPECT_EQ(f.find<EmptyHint>(QString())->text(), "Operation centres hold no skills or courses.");
    screen->recenter(); // no tree: nothing happens
}

TEST(SkillTreeView, FitsOnLayoutChangesButNotOnZoom)
{
    SkillsScreens f;
    f.signIn("u-olga");
    const Person anna = *Lookups::person(f.repo, QStringLiteral("u-anna"));
    auto* view = new SkillTreeView(f.repo, SkillLookups::skillTree(f.repo), anna.id(), "2024-05-01", {});
    f.show(view);
    const double fitted = view->controller()->scale();
    EXPECT_LE(fitted, 1.0);
    EXPECT_GT(fitted, 0.0);
    // Fitting never goes above a scale of 1, so 2.0 is a value that no fit can produce. A scale
    // still at 2.0 proves that nothing was fitted, and any other value proves that something was.
    view->controller()->set({10, 10}, 2.0);
    UiTest::pump();
    EXPECT_EQ(view->controller()->scale(), 2.0) << "zooming alone does not fit";
    view->toggle("extensions");
    UiTest::pump();
    EXPECT_NE(view->controller()->scale(), 2.0) << "closing a branch fits again";
    view->controller()->set({10, 10}, 2.0);
    view->recenter();
    const QSizeF content = view->radialLayout().size();
    // The tighter of the two directions decides, with 2 % kept free, and small trees are not
    // enlarged beyond 1. A content of 820 by 820 in a view of 600 by 410 gives min(0.73, 0.5) *
    // 0.98 = 0.49.
    const double s = std::min(std::min(view->width() / content.width(), view->height() / content.height()) * 0.98, 1.0);
    EXPECT_NEAR(view->controller()->scale(), s, 0.02);
}

TEST(SkillTreeView, ANodeClickedOnTheViewOpensOrHandsOnTheCourse)
{
    SkillsScreens f;
    f.signIn("u-olga");
    const Person anna = *Lookups::person(f.repo, QStringLiteral("u-anna"));
    QStringList opened;
    auto* view = new SkillTreeView(f.repo, SkillLookups::skillTree(f.repo), anna.id(), "2024-05-01",
                                   [&opened](const SkillNode& n) { opened << n.id; });
    f.show(view);
    // The clicks below toggle the branch, so the first one opens it only if it starts closed.
    ASSERT_FALSE(view->expanded().contains("licenses"));
    skillsClickNode(view, "licenses");
    EXPECT_TRUE(UiTest::waitUntil([&] { return view->expanded().contains("licenses"); })) << "a click on a branch opens it";
    skillsClickNode(view, "cpl");
    // The list holds exactly one id, which also shows that the click on the branch before it was
    // not handed to the host.
    EXPECT_EQ(opened, QStringList{"cpl"}) << "a click on a course hands it to the host";
    // The helper looks the item up again by its id, which matters here because opening the branch
    // has laid the tree out anew and the node may have moved.
    skillsClickNode(view, "licenses");
    EXPECT_TRUE(UiTest::waitUntil([&] { return !view->expanded().contains("licenses"); })) << "a second click closes it";
    // A drag that starts on a node pans the tree and opens nothing.
    const double x0 = view->controller()->offset().x();
    QWidget* item = view->item("medical");
    ASSERT_NE(item, nullptr);
    auto* zoom = view->findChild<ZoomPanView*>(QStringLiteral("skill-tree-zoom"));
    // The press, the moves and the release all use this one point in the coordinates of the
    // viewport, so the distances below are plain pixels on the screen.
    const QPoint from = UiTest::whereSeen(item, QPoint(70, 27)).second;
    QTest::mousePress(zoom->viewport(), Qt::LeftButton, {}, from);
    // The pan follows the pointer from where it left the slop.
    for (const int dx : {10, 70}) {
        // The first move of 10 only leaves the slop and becomes the starting point of the pan. The
        // second goes on to 70, so the tree moves by 70 - 10 = 60, the figure expected below.
        const QPointF to(from + QPoint(dx, 0));
        // The event is built by hand so that it carries the left button as held down, which is
        // what makes a move a drag. A move itself has no button of its own, hence Qt::NoButton
        // before it.
        QMouseEvent move(QEvent::MouseMove, to, zoom->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zoom->viewport(), &move);
    }
    QTest::mouseRelease(zoom->viewport(), Qt::LeftButton, {}, from + QPoint(70, 0));
    UiTest::pump();
    EXPECT_NEAR(view->controller()->offset().x(), x0 + 60, 1);
    EXPECT_FALSE(view->expanded().contains("medical"));
}

TEST(CourseAccessCard, PasswordsStayOnTheDeviceAndLinksAreChecked)
{
    SkillsScreens f;
    f.signIn("u-olga");
    MemoryCoursePasswords device;
    // The store keeps a pointer to this local object, so it is uninstalled at the end of the test
    // before `device` goes out of scope.
    CoursePasswordStore::install(f.repo, &device);
    SkillNode crm{"crm", "CRM", std::nullopt, 0};
    auto* card = new CourseAccessCard(f.repo, "u-anna", crm, true);
    f.show(card);
    EXPECT_EQ(f.find<QLabel>("course-access-empty")->text(), "No link, login or notes yet.");
    UiTest::clickOn(f.find<QPushButton>("edit-course-access"));
    auto* dialog = UiTest::shownTop<AskDialog>("course-access-dialog");
    ASSERT_NE(dialog, nullptr);
    auto* link = dialog->findChild<QLineEdit*>("access-link");
    // A link with another scheme such as ftp blocks saving, while a bare host and path passes and
    // is stored just as typed, with no scheme put in front.
    link->setText("ftp://files.example");
    EXPECT_FALSE(dialog->actionButton()->isEnabled());
    link->setText("lms.example.com/crm");
    EXPECT_TRUE(dialog->actionButton()->isEnabled());
    // The blanks around the user name are trimmed on saving. The one at the end of the password is
    // kept, since it may be part of the password.
    dialog->findChild<QLineEdit*>("access-user")->setText(" anna.r ");
    dialog->findChild<QLineEdit*>("access-pass")->setText("s3cret ");
    UiTest::clickOn(dialog->actionButton());
    UiTest::pump();
    const SyncRecord* anna = f.repo.get("u-anna");
    const JsonObject& stored = anna->map("skillAccess.crm");
    EXPECT_EQ(jsonText(stored.at("link")), std::optional<QString>("lms.example.com/crm"));
    EXPECT_EQ(jsonText(stored.at("username")), std::optional<QString>("anna.r"));
    EXPECT_FALSE(stored.contains("password")) << "the password never goes into the shared record";
    EXPECT_EQ(device.read(SkillAccessStore::passwordKey("u-anna", "crm")), std::optional<QString>("s3cret "));
    auto* shown = f.find<QLabel>("course-password");
    ASSERT_NE(shown, nullptr);
    // The mask starts with ten bullets although the password has seven characters, so it does not
    // give away the length.
    EXPECT_TRUE(shown->text().startsWith(QString(10, QChar(0x2022))));
    CoursePasswordStore::install(f.repo, nullptr);
}

TEST(SkillListEditor, EditsWriteOnlyTheCompanysOwnNodes)
{
    SkillsScreens f;
    f.signIn("u-olga");
    auto* editor = new SkillListEditor(f.repo);
    f.show(editor);
    // Starting at -1 makes highest + 1 come out as 0 when there is no top-level node yet.
    int highest = -1;
    for (const SkillNode& n : SkillLookups::skillTree(f.repo).children(std::nullopt)) highest = std::max(highest, n.order);
    UiTest::clickOn(f.find<QPushButton>("skill-new-branch"));
    auto* name = UiTest::shownTop<AskDialog>("skill-name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->findChild<QLabel*>("dialog-title")->text(), "New branch");
    name->findChild<QLineEdit*>("skill-name-field")->setText("  Winch  ");
    UiTest::clickOn(name->actionButton());
    // This reads the nodes stored in the settings record only. SkillLookups::skillTree, used above
    // and below, also brings in the generated ones, and those must not end up in the record.
    const SkillTree stored = SkillTree::of(f.repo.get("settings"));
    const SkillNode added = stored.nodes().last();
    EXPECT_EQ(added.name, "Winch");
    EXPECT_TRUE(added.id.startsWith("skill-"));
    EXPECT_FALSE(added.parent);
    EXPECT_EQ(added.order, highest + 1);
    for (const SkillNode& n : stored.nodes()) EXPECT_FALSE(n.generated) << qPrintable(n.id);
    EXPECT_EQ(stored.nodes().size(), SkillTree::defaults().nodes().size() + 1) << "the defaults are stored with the first change";

    // Removing the licences branch asks with its course count.
    const int licences = int(stored.coursesUnder("licenses").size());
    bool done = false;
    // act() does not finish until the question is answered, so it runs as a coroutine beside the
    // test, which goes on to click the dialog. Editor and flag are passed as parameters because
    // the lambda object is gone before the coroutine ends.
    [](SkillListEditor* e, bool* d) -> QCoro::Task<> {
        co_await e->act("licenses", "remove");
        *d = true;
    }(editor, &done);
    auto* ask = UiTest::shownTop<AskDialog>("ask-dialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>("dialog-message")->text(),
              QStringLiteral("It disappears with everything under it (%1 courses) from everyone's skill tree.").arg(licences));
    UiTest::clickOn(ask->actionButton());
    EXPECT_TRUE(UiTest::waitUntil([&] { return done; }));
    // CPL lies under the licences branch, so its absence shows that the removal takes the
    // descendants along and not only the branch.
    EXPECT_FALSE(SkillTree::of(f.repo.get("settings")).node("cpl"));
    // A generated node is locked.
    QWidget* generated = f.find("edit-" + SkillLookups::skillTree(f.repo).courses().last().id);
    ASSERT_NE(generated, nullptr);
    EXPECT_NE(generated->findChild<QWidget*>("edit-lock"), nullptr);
    EXPECT_EQ(generated->findChild<QWidget*>("edit-menu"), nullptr);
}

TEST(SkillsNavigation, TheTrainingSectionsOpenTheSkillsAndCoursesScreens)
{
    TodayFixture f;
    f.signIn("u-anna");
    const Shell::ShellContext context{.repo = &f.repo, .person = f.repo.me()};
    QStringList opened;
    for (const Shell::Section& s : Shell::buildSections(Shell::navigationTable(), context)) {
        // Skipped before page() is called, so that none of the other sections' pages is built.
        if (s.id != QLatin1String("skills") && s.id != QLatin1String("courses")) continue;
        // The page is made without a parent here, so the unique_ptr owns it and deletes it on each
        // turn.
        std::unique_ptr<QWidget> page(s.page());
        opened << s.id + u'=' + page->objectName();
    }
    // The whole list is compared, so a section that Anna does not get, or a changed order in the
    // navigation, fails the test too.
    EXPECT_EQ(opened, (QStringList{"skills=skills-screen", "courses=courses-screen"}));
}

TEST(CourseSheet, RowsAndTheDatesActionFollowTheHolding)
{
    struct Case {
        const char* expires;
        const char* leftLabel; // "" for no line
        const char* leftValue;
        const char* action;
    };
    // All cases were taken on 2023-05-01 and are looked at on 2024-05-01. An expiry on that very
    // day still counts as held, with 0 days left. One on 26 April is 5 days past and turns the
    // action into "Renew". Without an expiry there is no such row at all.
    const Case cases[] = {
        {"2024-05-01", "Left", "0 days (0% of the validity)", "Edit dates"},
        {"2024-04-26", "Expired", "5 days ago", "Renew"},
        {nullptr, "", "", "Edit dates"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that no holding or open sheet of the case before can be
        // found by name.
        SkillsScreens f;
        f.repo.patch("user", "u-anna", {{"skill.crm", Json(skillsHolding("2023-05-01", c.expires))}});
        f.signIn("u-olga");
        f.repo.patch("settings", "settings", {{"skillTree", JsonArray{JsonObject{{"id", "crm"}, {"name", "CRM"}, {"order", 0}}}}});
        f.show(new CourseSheet(f.repo, "u-anna", SkillNode{"crm", "CRM", std::nullopt, 0}));
        EXPECT_EQ(f.find<QLabel>("course-row-expires-value")->text(), c.expires ? formDate(QString::fromLatin1(c.expires)) : QStringLiteral("Never"));
        QWidget* left = f.maybe("course-row-left");
        if (*c.leftLabel) {
            ASSERT_NE(left, nullptr) << c.leftValue;
            EXPECT_EQ(f.find<QLabel>("course-row-left-value")->text(), c.leftValue);
        } else {
            EXPECT_EQ(left, nullptr);
        }
        EXPECT_EQ(f.find<QPushButton>("course-dates-button")->text(), c.action);
    }
    // Without the right to manage people a person's own sheet offers nothing to change.
    SkillsScreens f;
    // The holding has a file, so that the missing remove button below comes from the missing right
    // and not from an empty list. Opening the file stays possible.
    f.repo.patch("user", "u-anna", {{"skill.crm", Json(skillsHolding("2023-05-01", "2025-05-01", JsonArray{JsonObject{{"blob", "b"}, {"name", "c.pdf"}, {"pdf", true}}}))}});
    f.signIn("u-anna");
    f.show(new CourseSheet(f.repo, "u-anna", SkillNode{"crm", "CRM", std::nullopt, 0}));
    EXPECT_EQ(f.maybe("course-dates-button"), nullptr);
    EXPECT_EQ(f.maybe("course-file-remove"), nullptr);
    EXPECT_NE(f.maybe("course-file-open"), nullptr);
    EXPECT_EQ(f.maybe("edit-course-access"), nullptr);
}
