/*
 * Drives a handful of small widgets one test at a time, by direct calls or simulated clicks, and
 * compares geometry, texts, pixels or page depth with fixed values. Where a widget depends on time
 * or on the user, the test supplies it: the logo reads a clock variable that the test advances,
 * and the sample data button reads the roles of the user set in a repo on disk. pump() runs
 * between an action and checks that need finished layout or navigation. The QR code and motto
 * tests also fail when their screenshot cannot be written, so the screenshot folder has to exist
 * and be writable.
 */
#include "model/memory_lookup.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/shell/triple_tap_logo.h"
#include "ui/widgets/activity_icon.h"
#include "ui/widgets/bottom_system_inset.h"
#include "ui/widgets/brand_wordmark.h"
#include "ui/widgets/motto.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/qr_code_view.h"
#include "ui/widgets/roster_back_lock.h"
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/view_switch_button.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using UiTest::pump;

TEST(BottomSystemInset, WithoutSystemBarsThePageIsShownUnchanged)
{
    auto window = UiTest::shownWindow(400, 300);
    auto* page = new QLabel("page");
    auto* inset = new BottomSystemInset(page, window.get());
    inset->setGeometry(0, 0, 400, 300);
    // A child added to a window that is already on screen stays hidden until it is shown, and the
    // bar visibility checks below would mean nothing without this.
    inset->show();
    pump();
    EXPECT_FALSE(inset->framesChild());
    EXPECT_EQ(page->geometry(), QRect(0, 0, 400, 300));
    EXPECT_FALSE(inset->topBar()->isVisible());

    // 24 is reserved at the top and 16 at the bottom, so the page starts at y 24 and keeps 300 -
    // 24 - 16 = 260 of its height.
    inset->setViewPadding({0, 24, 0, 16});
    pump();
    EXPECT_TRUE(inset->topBar()->isVisible());
    EXPECT_EQ(inset->topBar()->geometry(), QRect(0, 0, 400, 24));
    EXPECT_EQ(page->geometry(), QRect(0, 24, 400, 300 - 24 - 16));
}

TEST(QrCodeView, LongerLinksTakeLargerVersionsInTheSameSquare)
{
    const auto shortCode = QrImage::encode("https://ops.example/s/abc");
    // The 300 extra characters push the content past what the short link's version can hold.
    const auto longCode = QrImage::encode("https://ops.example/signin?link=" + QString(300, QChar('x')));
    ASSERT_TRUE(shortCode && longCode);
    EXPECT_GT(longCode->version, shortCode->version);
    // A QR symbol grows by four modules a side per version: version 1 has 21, version 2 has 25.
    EXPECT_EQ(shortCode->size, 17 + 4 * shortCode->version);
    // The finder pattern in the top left corner.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(shortCode->isDark(i, 0));
        EXPECT_TRUE(shortCode->isDark(0, i));
    }
    // Module (1, 1) lies in the light ring just inside the finder pattern's dark border.
    EXPECT_FALSE(shortCode->isDark(1, 1));

    auto window = UiTest::shownWindow(400, 400);
    auto* view = new QrCodeView("https://ops.example/signin?link=" + QString(300, QChar('x')), 260, window.get());
    view->show();
    pump();
    const QImage shot = view->grab().toImage();
    EXPECT_EQ(view->size(), QSize(260, 260));
    EXPECT_EQ(view->accessibleName(), "QR code");
    // Integer division gives a quiet margin of 18 pixels, so the white sample is taken at (9, 9)
    // and the dark one at (20, 20).
    const int quiet = 260 / 14;
    EXPECT_EQ(shot.pixelColor(quiet / 2, quiet / 2), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(quiet + 2, quiet + 2), QColor(Qt::black)); // corner of the finder pattern
    EXPECT_TRUE(shot.save(UiTest::screenshotDir() + "/qr-code.png"));
}

TEST(Motto, ThreeQuickTapsOnTheLogoOpenIt)
{
    auto window = UiTest::shownWindow(500, 700);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    auto* root = new QWidget;
    stack->setRoot(root);
    stack->show();
    qint64 now = 1000;
    // The clock lambda captures now by reference, so adding to now is all it takes to let time
    // pass between taps.
    auto* logo = new Shell::TripleTapLogo({}, [root] { Motto::open(root); }, root, [&] { return now; });
    logo->show();
    logo->tap();
    now += 300;
    logo->tap();
    now += 700; // the first tap is 1000 ms old now
    logo->tap();
    pump();
    EXPECT_EQ(stack->depth(), 1);
    // The tap at 2100 follows those at 1300 and 2000, a span of 800 ms, so the motto opens. The
    // tap that came too late at 2000 still counts towards the next three.
    now += 100;
    logo->tap();
    pump();
    ASSERT_EQ(stack->depth(), 2);
    auto* motto = qobject_cast<Motto*>(stack->top());
    ASSERT_NE(motto, nullptr);
    EXPECT_EQ(motto->findChild<QLabel*>("page-title")->text(), "Il nostro motto");
    EXPECT_EQ(motto->findChild<QLabel*>("motto-quote")->text(), "\"Abbiamo sempre fatto così\"");
    EXPECT_TRUE(motto->findChild<QLabel*>("motto-quote")->font().italic());
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + "/motto.png"));
    auto* back = motto->findChild<QPushButton*>("motto-back");
    EXPECT_EQ(back->text(), "Torna al 2026");
    QTest::mouseClick(back, Qt::LeftButton);
    pump();
    EXPECT_EQ(stack->depth(), 1);
}

class SampleDataButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        RepoOptions options;
        options.path = dir->filePath("sample.db");
        repo = std::make_unique<Repo>(options);
        repo->patch("user", "u-creator", FieldChanges{{"firstName", toJson(QString("Ada"))}, {"roles", JsonArray{"creator"}}});
        repo->patch("user", "u-pilot", FieldChanges{{"firstName", toJson(QString("Bo"))}, {"roles", JsonArray{"pilot"}}});
    }
    // Declared before repo because members are destroyed in reverse order: the repo goes first,
    // then the directory that holds its sample.db.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
};

TEST_F(SampleDataButtonTest, OnlyCreatorsSeeItAndOthersGetNoGap)
{
    auto window = UiTest::shownWindow();
    int runs = 0;
    repo->setUser(QString("u-pilot"));
    auto* hidden = new SampleDataButton(*repo, [&] { ++runs; }, {}, window.get());
    EXPECT_FALSE(hidden->isOffered());
    // Either a hidden widget or one without height counts as leaving no gap in the page.
    EXPECT_EQ(hidden->sizeHint().height() <= 0 || hidden->isHidden(), true);
    // The button must not exist at all, since the lookup further down searches the same window for
    // the same name.
    EXPECT_EQ(window->findChild<QPushButton*>("generate-test-data"), nullptr);

    repo->setUser(QString("u-creator"));
    auto* shown = new SampleDataButton(*repo, [&] { ++runs; }, {.label = QStringLiteral("Generate flight data")}, window.get());
    ASSERT_TRUE(shown->isOffered());
    QPushButton* button = window->findChild<QPushButton*>("generate-test-data");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Generate flight data");
    EXPECT_EQ(button->toolTip(), "Creator only. Fills what is empty here with [Sample] demo data, saved for everybody.");
    shown->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

TEST(SmallMarks, RosterLockViewSwitchAndActivityIcons)
{
    int presses = 0;
    RosterBackLock lock([&] { ++presses; }, true);
    EXPECT_EQ(lock.objectName(), "roster-back-lock");
    EXPECT_EQ(lock.toolTip(), "Earlier than 7 days ago is locked. Press to unlock.");
    lock.click();
    ViewSwitchButton swap("Passenger list", [&] { ++presses; }, Qt::cyan);
    swap.click();
    EXPECT_EQ(presses, 2);

    MemoryLookup store;
    // a1 and a4 have no category and differ in their names, so it is the name that gives a1 the
    // medical icon while a4 falls back to the plain flight icon.
    store.patch("activity", "a1", FieldChanges{{"name", toJson(QString("HEMS Ovest"))}});
    store.patch("activity", "a2", FieldChanges{{"name", toJson(QString("Linea"))}, {"category", toJson(QString("line"))}});
    store.patch("activity", "a3", FieldChanges{{"name", toJson(QString("Piattaforma"))}, {"category", toJson(QString("offshore"))}});
    store.patch("activity", "a4", FieldChanges{{"name", toJson(QString("Training"))}});
    EXPECT_EQ(activityIcon(Activity(*store.get("a1"), std::nullopt)), "medical_services");
    EXPECT_EQ(activityIcon(Activity(*store.get("a2"), std::nullopt)), "flight");
    EXPECT_EQ(activityIcon(Activity(*store.get("a3"), std::nullopt)), "sailing");
    EXPECT_EQ(activityIcon(Activity(*store.get("a4"), std::nullopt)), "flight");

    BrandWordmark mark;
    EXPECT_FALSE(mark.image().isNull());
    EXPECT_EQ(mark.accessibleName(), "Brenvalda");
    // 64 + 19.2 is 83.2, rounded up to 84.
    EXPECT_EQ(mark.sizeHint().height(), qCeil(64 + 2 * 9.6));
}
