// The gear section as people managers and crews use it: a type made and given an expiration
// date, an item added and dated, the attention list and badge that follow, the editor's rules
// and the read-only pages.
#include "gear/gear_lists.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/gear/gear_item_page.h"
#include "ui/gear/gear_screen.h"
#include "ui/gear/gear_type_editor.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/gear_tag.h"
#include "ui/shell/nav_table.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The clock is fixed at 10 May 2024, 09:30, so the day counts the tests expect hold on whatever
// day they run.
struct GearStore : TodayFixture, UiTest::ScreenHarness {
    GearStore() : TodayFixture(QDateTime(QDate(2024, 5, 10), QTime(9, 30)))
    {
        // Sara is the one who gets the editing controls in these tests; u-anna, who signs in as
        // the reader, is not created here and comes with the fixture.
        person("u-sara", "Sara", "Conti", JsonArray{"softwareSpecialist"});
    }
    void show(QWidget* screen) { ScreenHarness::show(screen, 900, 900); }
    // Replaces the field's whole text through real key events and then commits it. The ASSERT
    // leaves this helper but not the calling test, so a missing field is reported and the test
    // goes on.
    void type(AutoField* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        QWidget* editor = field->editor();
        editor->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) multi->selectAll();
        // With the old text selected, one Backspace empties the editor; without the selection the
        // new text would be added to the old.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        field->commit();
        UiTest::pump();
    }
    // Picks an entry by its visible text, as a user would; a text that is not in the box fails
    // here with that text in the message.
    void choose(QComboBox* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // Setting the index from code does not make Qt emit activated, which stands for a user's
        // choice, so it is emitted by hand for handlers that listen to it.
        Q_EMIT box->activated(i);
        UiTest::pump();
    }
    // Looks at the top page of the stack only, and gives a null string when that page has no hint,
    // so a comparison fails instead of crashing.
    QString hint() const
    {
        auto* h = stack->top()->findChild<EmptyHint*>();
        return h ? h->text() : QString();
    }
    // Reads the repo again on each call, so the checks see what the last edit stored and not an
    // earlier copy.
    GearType onlyType() const
    {
        const QList<GearType> types = GearLookups::gearTypes(repo);
        EXPECT_EQ(types.size(), 1);
        return types.first();
    }
};

// Goes through all widgets of the application because a dialog need not be a child of the page.
// Closed dialogs that still exist are passed over by the visibility check. ADD_FAILURE does not
// stop the test, so the caller must still check for null.
QDialog* gearOpenDialog(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
    ADD_FAILURE() << "no open dialog " << name.toStdString();
    return nullptr;
}

} // namespace

TEST(GearScreensTest, ATypeWithAnExpiryAndAnItemDueSoonNeedAttention)
{
    GearStore g;
    g.signIn("u-sara");
    g.show(new GearScreen(g.repo));
    EXPECT_NE(g.find<GearRow>("gear-row"), nullptr);
    EXPECT_EQ(g.find<GearRow>("gear-row")->titleLabel()->text(), "No gear types yet");
    EXPECT_FALSE(g.find<GearRow>("gear-row")->hasChevron());

    // "New gear type" writes the type with its three fields and opens the editor.
    g.click(g.find("gear-new-type"));
    ASSERT_EQ(g.stack->depth(), 2);
    // The names of the type's rows and its timeline are built from this id, so it is kept for the
    // lookups further down.
    const QString typeId = g.onlyType().id();
    EXPECT_EQ(g.onlyType().name(), "New gear type");
    EXPECT_EQ(g.onlyType().order(), 0);
    // The blanks at both ends must not reach the record.
    g.type(g.find<AutoField>("gear-type-name"), " Helmets ");
    EXPECT_EQ(g.onlyType().name(), "Helmets");
    // The notes row offers neither the item number nor the status, which other rows have.
    auto* notesKind = g.find<QComboBox>("gear-kind-notes");
    EXPECT_EQ(notesKind->count(), 8);
    EXPECT_EQ(notesKind->findText("Status"), -1);
    EXPECT_EQ(notesKind->findText("Item number (automatic)"), -1);
    // The added field gets the id "field", and the controls of its row carry that id at the end of
    // their names.
    g.click(g.find("gear-add-field"));
    g.choose(g.find<QComboBox>("gear-kind-field"), "Expiration date");
    g.type(g.find<AutoField>("gear-label-field"), "Inspection");
    g.type(g.find<AutoField>("gear-warn-field"), "soon");
    // A new type starts with three fields, so the added one is the fourth, at index 3.
    ASSERT_EQ(g.onlyType().fields().size(), 4);
    EXPECT_EQ(g.onlyType().fields()[3].kind, GearFieldKind::expiry);
    EXPECT_EQ(g.onlyType().fields()[3].label, "Inspection");
    EXPECT_EQ(g.onlyType().fields()[3].warnDays, 30) << "words keep the old value";
    // One step up takes the field from index 3 to 2; its id stays the same, and so does the key
    // its values are stored under.
    g.click(g.find("gear-up-field"));
    EXPECT_EQ(g.onlyType().fields()[2].id, "field");

    // The type page: no items yet; "Add item" gives number 1 and status OK.
    g.stack->pop();
    UiTest::pump();
    g.click(g.find<GearRow>("gear-type-" + typeId));
    EXPECT_EQ(g.hint(), "No items yet: add the first one.");
    g.click(g.find("gear-add-item"));
    const QList<GearItem> items = GearLookups::gearItems(g.repo, typeId);
    ASSERT_EQ(items.size(), 1);
    const QString itemId = items[0].id();
    EXPECT_EQ(items[0].itemNo(g.onlyType()), 1);
    EXPECT_EQ(items[0].status(g.onlyType()), GearStatus::ok);

    // The inspection date, picked three days ahead: an amber flag and the badge.
    g.click(g.find<QWidget>("gear-field-field")->findChild<QPushButton*>("gear-date-set"));
    QDialog* dialog = gearOpenDialog("gear-date-dialog");
    ASSERT_NE(dialog, nullptr);
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    // The calendar reaches back to 1 January twenty years before the current year: 2004-01-01 in
    // 2024.
    EXPECT_EQ(calendar->minimumDate(), QDate(localNow().date().year() - 20, 1, 1));
    // The 13th is three days after the fixture's 10 May and well inside the 30 warning days, so
    // the item is due soon but not expired.
    calendar->setSelectedDate(QDate(2024, 5, 13));
    GearStore::click(dialog->findChild<QPushButton*>("dialog-action"));
    // An item keeps its values under "f." plus the field id, with dates as ISO text; the list row
    // below shows the same date day first.
    EXPECT_EQ(g.repo.get(itemId)->str("f.field"), "2024-05-13");
    EXPECT_EQ(g.find<QLabel>("gear-flag-line")->text(), "Inspection: expires in 3 days");
    // The count covers the whole repo and must agree with the section's badge checked further
    // down.
    EXPECT_EQ(GearScreen::attention(g.repo), 1);

    g.stack->pop();
    UiTest::pump();
    auto* row = g.find<GearRow>("gear-item-" + itemId);
    EXPECT_EQ(row->dotColour(), displayThemeOf(nullptr).look.warn);
    EXPECT_EQ(row->findChild<GearTag*>()->tagText(), "expires in 3 days");
    EXPECT_EQ(row->subtitleLabel()->text(), "Inspection 13/05/2024");
    EXPECT_NE(g.find("gear-timeline-" + typeId), nullptr);
    g.stack->pop();
    UiTest::pump();
    // Back on the first page the item has a row of its own in the attention list, apart from the
    // row of its type.
    auto* flag = g.find<GearRow>("gear-flag-" + itemId);
    EXPECT_EQ(flag->titleLabel()->text(), "Helmets #1");
    EXPECT_EQ(flag->subtitleLabel()->text(), "Inspection: expires in 3 days · No position");
    EXPECT_EQ(g.find<GearRow>("gear-type-" + typeId)->subtitleLabel()->text(), "1 item · 1 to check");

    // The shell counts it on the section.
    const Shell::ShellContext context{.repo = &g.repo, .person = g.repo.me()};
    for (const Shell::Section& s : Shell::buildSections(Shell::navigationTable(), context))
        if (s.id == "gear") {
            EXPECT_EQ(s.badge, 1);
        }

    // Defective from the item page: red, alerts first; a type with an item cannot be removed.
    g.click(flag);
    g.click(g.find<QPushButton>("gear-status-defective"));
    EXPECT_EQ(g.repo.get(itemId)->str("f.status"), "defective");
    // The same button pressed again takes the choice back, and the stored status becomes null
    // instead of going to another status.
    g.click(g.find<QPushButton>("gear-status-defective"));
    EXPECT_TRUE((*g.repo.get(itemId))["f.status"].is_null()) << "deselecting clears";
    g.stack->popToRoot();
    UiTest::pump();
    g.click(g.find<GearRow>("gear-type-" + typeId));
    g.click(g.find("gear-edit-type"));
    auto* remove = g.find<QPushButton>("gear-remove-type");
    // The one item made above still exists, so the button is off and its text gives the count.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->text(), "Remove type (remove its 1 items first)");
}

TEST(GearScreensTest, ReadersSeeTheGearButChangeNothing)
{
    GearStore g;
    g.signIn("u-anna");
    g.show(new GearScreen(g.repo));
    EXPECT_EQ(g.hint(), "No gear yet");
    // The field ids become the keys of the item's values: "heli" is stored as "f.heli". The
    // options leave out XL on purpose, because the item below holds it.
    const JsonArray fields{JsonObject{{"id", "st"}, {"label", "Status"}, {"kind", "status"}},
                           JsonObject{{"id", "heli"}, {"label", "Helicopter"}, {"kind", "helicopter"}},
                           JsonObject{{"id", "size"}, {"label", "Size"}, {"kind", "choice"}, {"options", JsonArray{"M", "L"}}},
                           JsonObject{{"id", "where"}, {"label", "Where"}, {"kind", "position"}}};
    g.repo.patch("gearType", "gearType:v", {{"name", "Life vests"}, {"fields", fields}});
    // No status is given, which is what the neutral dot and the "Not set" tag further down rest
    // on.
    g.repo.patch("gear", "gear:v1", {{"typeId", "gearType:v"}, {"f.heli", "h-1"}, {"f.size", "XL"},
                                     {"f.where", JsonObject{{"lat", 45.4642}, {"lon", 9.19}}}});
    // The screen was opened before the type existed and must pick up the change by itself.
    UiTest::pump();
    EXPECT_NE(g.find("gear-type-gearType:v"), nullptr) << "the list appears as soon as a type exists";
    EXPECT_FALSE(g.has("gear-new-type"));
    g.click(g.find<GearRow>("gear-type-gearType:v"));
    EXPECT_FALSE(g.has("gear-add-item"));
    EXPECT_FALSE(g.has("gear-edit-type"));
    auto* row = g.find<GearRow>("gear-item-gear:v1");
    EXPECT_EQ(row->dotColour(), displayThemeOf(nullptr).scheme.onSurfaceVariant);
    EXPECT_EQ(row->findChild<GearTag*>(), nullptr);
    // Coordinates are shown with five decimals, so 9.19 becomes 9.19000.
    EXPECT_EQ(row->subtitleLabel()->text(), "45.46420, 9.19000");
    g.click(row);
    EXPECT_EQ(g.find("gear-field-st")->findChild<GearTag*>()->tagText(), "Not set");
    EXPECT_EQ(g.find("gear-field-st")->findChildren<QPushButton*>().size(), 0);
    EXPECT_EQ(g.find("gear-field-heli")->findChildren<QComboBox*>().size(), 0);
    // A reader gets values as plain labels: the helicopter id h-1 appears as its registration, and
    // XL shows although it is no longer an option.
    QStringList texts;
    for (QLabel* l : g.stack->top()->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("I-ABCD"));
    EXPECT_TRUE(texts.contains("XL"));
    EXPECT_FALSE(g.has("gear-remove-item"));

    // An editor sees the value that left the options last and selected, and clears it.
    g.signIn("u-sara");
    UiTest::pump();
    g.stack->popToRoot();
    // A new page is built after Sara signs in, so its controls follow her rights and not Anna's.
    g.show(new GearItemPage(g.repo, "gear:v1"));
    auto* size = g.stack->top()->findChild<QComboBox*>("gear-choice-size-XL");
    ASSERT_NE(size, nullptr);
    // Four entries: "Not set", the two options M and L, and the leftover XL.
    EXPECT_EQ(size->count(), 4);
    EXPECT_EQ(size->currentText(), "XL");
    g.choose(size, "Not set");
    EXPECT_TRUE((*g.repo.get("gear:v1"))["f.size"].is_null());
    // The picker stands in for the map: it checks the title and that the stored point is offered
    // as the start, then answers at once with a new point.
    GearMapPick::setPicker(g.repo, [](QWidget*, const QString& title, std::optional<GeoPoint> start, auto done) {
        EXPECT_EQ(title, "Where is this item?");
        EXPECT_NEAR(start->lat, 45.4642, 1e-9);
        done(GeoPoint{46.0, 11.5});
    });
    g.click(g.find("gear-pick-point"));
    // An empty picker takes the test's one away again once the click has used it.
    GearMapPick::setPicker(g.repo, {});
    EXPECT_EQ((*g.repo.get("gear:v1"))["f.where"], Json(JsonObject{{"lat", 46.0}, {"lon", 11.5}}));
    g.choose(g.stack->top()->findChild<QComboBox*>("gear-base-where-"), "North");
    // A position is either a point or a base: choosing North replaces the whole value, so no lat
    // or lon stays beside the baseId.
    EXPECT_EQ((*g.repo.get("gear:v1"))["f.where"], Json(JsonObject{{"baseId", "b-1"}}));
}

TEST(GearScreensTest, EachLookOfTheGearListIsSaved)
{
    GearStore g;
    g.signIn("u-sara");
    const JsonArray fields{JsonObject{{"id", "no"}, {"label", "Item number"}, {"kind", "itemNumber"}},
                           JsonObject{{"id", "st"}, {"label", "Status"}, {"kind", "status"}},
                           JsonObject{{"id", "exp"}, {"label", "Expiry"}, {"kind", "expiry"}}};
    g.repo.patch("gearType", "gearType:h", {{"name", "Helmets"}, {"fields", fields}});
    // Two reasons for red: item 1 is defective, and item 2 expired nine days before the fixture's
    // date.
    g.repo.patch("gear", "gear:1", {{"typeId", "gearType:h"}, {"f.no", 1}, {"f.st", "defective"}});
    g.repo.patch("gear", "gear:2", {{"typeId", "gearType:h"}, {"f.no", 2}, {"f.exp", "2024-05-01"}});
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        // The screen is built anew after the theme changes, so each picture is drawn wholly in its
        // look.
        g.show(new GearScreen(g.repo));
        const QImage shot = g.window->grab().toImage();
        ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/gear-" + key(look) + ".png"));
        int red = 0;
        // Every second pixel in both directions is enough, a quarter of the picture.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y).toHsv();
                // Hue is an angle, so the shorter way round counts: 358 and 2 differ by 356, and
                // 360 - 356 gives 4, which is under 8. Greys have no hue (-1) and drop out by the
                // saturation test.
                const int dh = std::abs(c.hsvHue() - displayThemeOf(nullptr).look.bad.toHsv().hsvHue());
                if (c.hsvSaturation() > 150 && c.value() > 50 && std::min(dh, 360 - dh) < 8) ++red;
            }
        EXPECT_GT(red, 4) << key(look).toStdString();
    }
    // The loop ends on nvis and the theme is not tied to this test's window, so night is set again
    // for the tests that follow.
    applyDisplayTheme(ResolvedDisplay::night);
}

#include "ui/widgets/material_icon.h"

TEST(GearScreensTest, EveryTypeIconIsOneTheIconFontDraws)
{
    const char* names[] = {"NVG",    "Winch",  "Hook",     "Rope",   "Helmet",  "Headset", "Radio",   "Life jacket", "Raft",
                           "Survival", "Fire", "Flare",    "Torch",  "AED",     "Oxygen",  "Medical", "Stretcher",   "Incubator",
                           "Float",  "Skid",   "Tablet",   "Camera", "Battery", "Fuel",    "Tool",    "Cover",       "Windsock",
                           "Manual", "Glove",  "Anything"};
    // Thirty names go into a set, which keeps one entry for equal icons. One shared pair gives 29;
    // a further clash would lower the count.
    QSet<QString> icons;
    for (const char* n : names) {
        const QString icon = GearLists::gearTypeIcon(QString::fromLatin1(n));
        EXPECT_TRUE(hasMaterialIcon(icon)) << n << " " << icon.toStdString();
        icons.insert(icon);
    }
    EXPECT_EQ(icons.size(), 29) << "rows 15 and 27 share their icon";
}
