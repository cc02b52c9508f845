// The weather minima screen as the office fills it in and as crews read it: what it shows on a
// company without minima, what Save stores from complete and half-filled rows, and the
// read-only screen of someone without the right.
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/map/wx_minima_editor.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/toggle_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Joins the store and sign-in of TodayFixture to the harness that shows a window. The tests sign
// in first and then call open(), which sets screen to the page just pushed. A successful save
// closes that page, so open() has to run again before screen or says() is used.
struct WxMinimaFixture : TodayFixture, UiTest::ScreenHarness {
    WxMinimaScreen* screen = nullptr;

    // The plain widget is the bottom page. A pushed screen can therefore close itself and leave a
    // depth of 1, which the first test checks after Save.
    WxMinimaFixture() { show(new QWidget, 800, 1000); }
    void open()
    {
        screen = new WxMinimaScreen(repo);
        stack->push(screen);
        UiTest::pump();
    }
    Json stored() const
    {
        // A store without a settings record gives a default Json here, so the missing record is
        // not dereferenced.
        const SyncRecord* s = repo.get("settings");
        return s ? (*s)["wxMinima"] : Json();
    }
    bool says(const QString& text)
    {
        // Compares the whole text of a label, not a part of it. findChildren also returns hidden
        // labels, so a match does not prove that the text is visible.
        for (QLabel* l : screen->findChildren<QLabel*>())
            if (l->text() == text) return true;
        return false;
    }
};

} // namespace

TEST(WxMinimaTest, AnEditorsEntriesAreStoredAsTheCompanyMinima)
{
    WxMinimaFixture f;
    f.signIn("u-olga");
    f.open();
    // Nothing stored: both cards unchecked, the wind fields empty, the look-ahead defaults.
    EXPECT_TRUE(f.says("None: not checked."));
    EXPECT_EQ(f.find<QLineEdit>("wx-max-wind")->text(), "");
    EXPECT_EQ(f.find<QLineEdit>("wx-radius")->text(), "25");
    EXPECT_EQ(f.find<QLineEdit>("wx-window")->text(), "2");

    // Rows are numbered from 0 in the field names, so three clicks give wx-day-…-0 to wx-day-…-2.
    // Row 1 stays half filled on purpose.
    for (int i = 0; i < 3; ++i) f.click(f.find<QPushButton>("wx-day-add"));
    f.click(f.find<QPushButton>("wx-night-add"));
    f.type("wx-day-ceiling-0", "500");
    f.type("wx-day-vis-0", "1500");
    f.type("wx-day-ceiling-1", "500"); // no visibility: not stored
    f.type("wx-day-ceiling-2", "300");
    f.type("wx-day-vis-2", "800");
    f.type("wx-night-ceiling-0", "1200");
    f.type("wx-night-vis-0", "5000");
    f.type("wx-max-wind", "12.5");
    f.type("wx-max-gust", " 45 ");
    f.type("wx-margin", "10");
    f.type("wx-nogo-codes", "ts, +tsra  gr");
    f.type("wx-warn-codes", "br,,ra");
    // An emptied radius is stored as the default: the expected minima hold 25, while the window
    // typed as 3 is kept.
    f.type("wx-radius", "");
    f.type("wx-window", "3");
    f.type("wx-minima-source", "  OM-A 8.1.4 ");
    f.click(f.find<ToggleSwitch>("wx-nogo-cb"));
    // Only the tempo rule is chosen by hand. The prob rule is left alone and is expected as
    // "marginal".
    f.click(f.find<QPushButton>("wx-rule-tempo-noGo"));
    // A removed row goes at once, its fields with it.
    f.click(f.find<QPushButton>("wx-day-add"));
    f.type("wx-day-ceiling-3", "100");
    f.type("wx-day-vis-3", "100");
    f.click(f.find<QToolButton>("wx-day-remove-3"));
    EXPECT_EQ(f.screen->findChild<QLineEdit*>("wx-day-ceiling-3"), nullptr);

    f.click(f.find<QPushButton>("wx-minima-save"));
    const Json expected = JsonObject{
        {"day", JsonArray{JsonObject{{"ceilingFt", 500}, {"visM", 1500}}, JsonObject{{"ceilingFt", 300}, {"visM", 800}}}},
        {"night", JsonArray{JsonObject{{"ceilingFt", 1200}, {"visM", 5000}}}},
        {"maxGustKt", 45},
        {"noGoWx", JsonArray{"TS", "+TSRA", "GR"}},
        {"marginalWx", JsonArray{"BR", "RA"}},
        {"noGoCb", true},
        {"marginPercent", 10},
        {"tempo", "noGo"},
        {"prob", "marginal"},
        {"radiusNm", 25},
        {"windowHours", 3},
        {"source", "OM-A 8.1.4"},
    };
    // Both sides pass through fromJson and toJson, so the comparison is between minima as WxMinima
    // writes them and does not depend on how the raw record spells out absent values.
    const WxMinima saved = WxMinima::fromJson(f.stored());
    EXPECT_EQ(saved.toJson(), WxMinima::fromJson(expected).toJson());
    EXPECT_FALSE(saved.maxWindKt) << "12.5 is no whole number";
    EXPECT_EQ(saved.day.size(), 2);
    // Saving closes the screen and says so.
    EXPECT_EQ(f.stack->depth(), 1);
    ASSERT_NE(MessageBar::of(f.stack), nullptr);
    EXPECT_EQ(MessageBar::of(f.stack)->text(), "Weather minima saved");

    // Opened again, the screen shows what was stored.
    f.open();
    // The half-filled row was dropped at Save, so the third row typed (300 ft, 800 m) is now row
    // 1.
    EXPECT_EQ(f.find<QLineEdit>("wx-day-vis-1")->text(), "800");
    // Codes come back in upper case and joined by a comma and a space, whatever separators were
    // typed.
    EXPECT_EQ(f.find<QLineEdit>("wx-nogo-codes")->text(), "TS, +TSRA, GR");
    EXPECT_TRUE(f.find<QPushButton>("wx-rule-tempo-noGo")->isChecked());
    EXPECT_TRUE(f.find<ToggleSwitch>("wx-nogo-cb")->isChecked());
}

TEST(WxMinimaTest, SomeoneWithoutTheRightSeesTheMinimaAndCannotChangeThem)
{
    WxMinimaFixture f;
    // Written straight to the store, past the screen, so that there is something to read for a
    // person who may not enter it there.
    f.repo.patch("settings", "settings", {{"wxMinima", JsonObject{{"day", JsonArray{JsonObject{{"ceilingFt", 500}, {"visM", 1500}}}},
                                                                   {"maxWindKt", 40}}}});
    f.signIn("u-anna");
    f.open();
    EXPECT_FALSE(f.screen->canEdit());
    EXPECT_EQ(f.screen->findChild<QPushButton*>("wx-minima-save"), nullptr);
    EXPECT_EQ(f.screen->findChild<QPushButton*>("wx-day-add"), nullptr);
    EXPECT_EQ(f.screen->findChild<QToolButton*>("wx-day-remove-0"), nullptr);
    for (const char* name : {"wx-day-ceiling-0", "wx-max-wind", "wx-radius", "wx-minima-source", "wx-nogo-codes"}) {
        auto* edit = f.find<QLineEdit>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly()) << name;
    }
    EXPECT_EQ(f.find<QLineEdit>("wx-max-wind")->text(), "40");
    // Toggles and buttons have no read-only state as line edits do, so they are locked by being
    // disabled.
    EXPECT_FALSE(f.find<ToggleSwitch>("wx-nogo-cb")->isEnabled());
    EXPECT_FALSE(f.find<QPushButton>("wx-rule-prob-noGo")->isEnabled());
    const Json before = f.stored();
    // Calls save() directly because there is no Save button to click: the refusal has to be in
    // save() itself, not just in the missing button.
    f.screen->save();
    EXPECT_EQ(f.stored(), before) << "nothing was written";
}

TEST(WxMinimaTest, WholeNumbersAndCodesAreReadAsTheBriefNeedsThem)
{
    const struct {
        // An empty optional means "no whole number", which differs from a stored 0. The sign is
        // not refused at this stage: "-3" reads as -3.
        const char* text;
        std::optional<int> value;
    } numbers[] = {{"12", 12}, {" 7 ", 7}, {"12.5", std::nullopt}, {"", std::nullopt}, {"ten", std::nullopt}, {"-3", -3}, {"0", 0}};
    for (const auto& n : numbers) EXPECT_EQ(WxMinimaForm::wholeNumber(QString::fromLatin1(n.text)), n.value) << n.text;
    EXPECT_EQ(WxMinimaForm::codes(QStringLiteral("ts, +tsra  gr")), QStringList({"TS", "+TSRA", "GR"}));
    // Text made of separators alone gives an empty list, not a list of empty codes.
    EXPECT_EQ(WxMinimaForm::codes(QStringLiteral(" ,\n ")), QStringList());
}
