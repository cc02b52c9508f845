// The profile and its sub-pages as a person uses them: the entries' subtitles, the day marks
// and fields of the rostering preferences, the year of the duty and flight time, the private
// details saved as typed, the alarm tones; screenshots of each look.
#include "personnel/codice_fiscale.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/profile/alarm_tone.h"
#include "ui/profile/duty_time.h"
#include "ui/profile/op_prefs.h"
#include "model/lookups.h"
#include "ui/profile/contacts_section.h"
#include "ui/profile/personal_section.h"
#include "ui/profile/profile_screen.h"
#include "ui/profile/tax_code_field.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/rich_tooltip.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Every test starts from a fresh store with one signed-in pilot and a shown window that holds a
// page stack. A test puts its page on the stack with show(), drives it through real widgets, then
// reads the result from the widgets or from the store. Calls to settle() sit between an action and
// its check, so that pending events are handled first.
class ProfileScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTestDir();
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("profile.db"))});
        repo->patch("base", "b-1", {{"name", "Bergamo"}, {"order", 1}});
        // The data hold edge cases that the tests lean on: the same must-off date twice, an alarm
        // tone id that is not among the known ones, and no gender, birth date or birth place, so
        // that no tax code can be computed at first.
        repo->patch("user", "u-pia",
                    {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}, {"weight", 82.5},
                     {"homeBaseId", "b-1"}, {"pref.primaryBase", "b-1"}, {"pref.mustOff", JsonArray{"2024-06-03", "2024-06-03"}},
                     {"alarmTone", "tone9"}});
        repo->setUser(QStringLiteral("u-pia"));
        window = UiTest::shownWindow(800, 1000);
        stack = new PageStack(window.get());
        stack->resize(window->size());
        stack->show();
    }

    void settle()
    {
        // Ten short rounds instead of one, so that work queued by one round of events still gets
        // its turn in a later one.
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }

    template <typename W>
    W* show(W* widget)
    {
        stack->setRoot(widget);
        settle();
        return widget;
    }

    void shot(QWidget* w, const QString& name)
    {
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(UiTest::screenshotDir() + u'/' + name + QStringLiteral(".png")));
    }

    QString subtitleOf(QWidget* root, const QString& title)
    {
        auto* e = root->findChild<ListEntry*>(QStringLiteral("profile-entry-") + title);
        return e && e->subtitleLabel() ? e->subtitleLabel()->text() : QStringLiteral("<none>");
    }

    // Reads the list from the store and not from the screen. The record must exist, as the pointer
    // is not checked; SetUp creates it.
    QStringList listOf(const char* key) { return repo->get("u-pia")->strings(QString::fromLatin1(key)); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window and its pages go while the store they refer to still lives, and the store goes before
    // the folder with its file. The stack is a child of the window, which deletes it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
};

} // namespace

// Checks the summary lines for a pilot with a base, then patches the store under the open screen
// and expects the same screen to follow, without building it again.
TEST_F(ProfileScreens, TheEntriesSumUpThePerson)
{
    // The clock is fixed at 1 May 2024, so the result does not depend on the day the test runs.
    auto* profile = show(new ProfileScreen(*repo, nullptr, {.now = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); }}));
    EXPECT_EQ(subtitleOf(profile, "Personal data"), "Pia Rossi · 82.5 kg · Bergamo");
    EXPECT_EQ(subtitleOf(profile, "Contacts"), "E-mail and phone");
    EXPECT_EQ(subtitleOf(profile, "Operational preferences"), "Prefers Bergamo · 1 days off requested")
        << "a date listed twice counts once";
    EXPECT_EQ(subtitleOf(profile, "Alarm tone"), "Mission alarms: Classic") << "an unknown tone shows the first one";
    EXPECT_EQ(profile->findChild<QLabel*>("profile-home")->text(), "Home base: Bergamo");
    EXPECT_EQ(subtitleOf(profile, "Vehicles"), "Licence plate and model, for driving in paychecks");
    // The paychecks tile has an object name without the "profile-entry-" prefix, so subtitleOf()
    // cannot find it and it is looked up directly.
    auto* paychecks = profile->findChild<ListEntry*>("paycheck-folder-tile");
    ASSERT_TRUE(paychecks) << "her own paychecks folder";
    EXPECT_EQ(paychecks->subtitleLabel()->text(), "Signed months and their PDFs");
    EXPECT_FALSE(profile->findChild<ListEntry*>("profile-entry-My devices")) << "the devices are under App settings";
    {
        // The entries in their order: the paychecks and the vehicles after the duty time.
        QStringList order;
        // findChildren follows the tree of objects, so this compares the order of the entries
        // among the children, not their positions on the screen. The filter drops list entries
        // with other names.
        for (ListEntry* e : profile->findChild<QWidget*>("profile-entries")->findChildren<ListEntry*>())
            if (e->objectName().startsWith("profile-entry-") || e->objectName() == "paycheck-folder-tile") order << e->objectName();
        const qsizetype duty = order.indexOf("profile-entry-Duty and flight time");
        // indexOf gives -1 for a missing entry. Stopping here keeps the slice below from starting
        // at a meaningless place.
        ASSERT_GE(duty, 0);
        EXPECT_EQ(order.mid(duty, 4), (QStringList{"profile-entry-Duty and flight time", "paycheck-folder-tile", "profile-entry-Vehicles",
                                                   "profile-entry-Operational preferences"}));
    }
    shot(profile, "profile_screen");
    // The plate is stored in small letters and shown in capitals: "ab123cd" stays in the record
    // and the subtitle reads "AB123CD".
    repo->patch("user", "u-pia", {{"vehicle.v1", JsonObject{{"plate", "ab123cd"}, {"model", "Panda"}}}});
    settle();
    EXPECT_EQ(subtitleOf(profile, "Vehicles"), "AB123CD · Panda");
    // The signal is emitted directly, so the entry opens its page even if it lies outside the
    // visible part of the screen.
    Q_EMIT profile->findChild<ListEntry*>("profile-entry-Vehicles")->tapped();
    settle();
    EXPECT_EQ(stack->top()->objectName(), "vehicles-screen");
    stack->pop();
    settle();

    // The weight of 82.5 is still in the record; only the role changes, and the subtitle drops it.
    // No base record has the id "b-gone", so both the base in the subtitle and the home base label
    // must disappear.
    repo->patch("user", "u-pia", {{"roles", JsonArray{"secretary"}}, {"homeBaseId", "b-gone"}});
    settle();
    EXPECT_EQ(subtitleOf(profile, "Personal data"), "Pia Rossi") << "no weight for the office, no missing base";
    EXPECT_FALSE(profile->findChild<QLabel*>("profile-home"));
}

TEST_F(ProfileScreens, ContactsSaveAsTheyAreTyped)
{
    auto* contacts = show(new ContactsSection(*repo));
    auto* email = contacts->findChild<AutoField*>("field-email")->findChild<QLineEdit*>();
    email->setFocus();
    // The text is typed with a blank at each end and must be stored without them. Return ends the
    // edit; there is no save button to press.
    QTest::keyClicks(email, " pia@brenvalda.example ");
    QTest::keyClick(email, Qt::Key_Return);
    settle();
    EXPECT_EQ(repo->get("u-pia")->str("email"), "pia@brenvalda.example");
    auto* toggle = contacts->findChild<QAbstractButton*>("phonePublic");
    ASSERT_TRUE(toggle);
    toggle->click();
    settle();
    EXPECT_EQ(repo->get("u-pia")->field("phonePublic")->v, Json(true));
    shot(contacts, "profile_contacts");
}

// Follows one day through the three lists of marks, then the weekday buttons, a number field and
// the change of month. Each step is checked in the stored record, since the marks live there as
// separate lists.
TEST_F(ProfileScreens, DayMarksCycleAndTheFieldsFallBackToTheirDefaults)
{
    // Opened on 20 May 2024 the page starts at June, the month of the seeded mark, so the button
    // for 3 June is there without paging.
    auto* prefs = show(new OperationalPrefsSection(*repo, "u-pia", QDate(2024, 5, 20)));
    EXPECT_EQ(prefs->month(), QDate(2024, 6, 1)) << "the month after the current one";
    // The day now stands in two lists at once, must off (twice) and prefer on. That state needs a
    // rule for which mark shows.
    repo->patch("user", "u-pia", {{"pref.preferOn", JsonArray{"2024-06-03"}}});
    settle();
    EXPECT_EQ(prefs->markOf("2024-06-03"), DayMark::mustOff) << "must be off wins";
    // One click moves the day from must off to prefer off. Both copies of the date must leave the
    // first list, and the date must leave the prefer-on list too, or the day would carry two
    // marks.
    QTest::mouseClick(prefs->findChild<QPushButton*>("prefs-day-2024-06-03"), Qt::LeftButton);
    settle();
    EXPECT_EQ(listOf("pref.mustOff"), QStringList());
    EXPECT_EQ(listOf("pref.preferOff"), QStringList{"2024-06-03"});
    EXPECT_EQ(listOf("pref.preferOn"), QStringList()) << "the day leaves every other list";
    shot(prefs, "profile_op_prefs");

    // Clicked as 7 and then 1, but expected as 1, 7: the stored list is in ascending order, not in
    // the order of the clicks. The comma runs settle() after each click, within the loop.
    for (int d : {7, 1}) QTest::mouseClick(prefs->findChild<QPushButton*>(QStringLiteral("pref.weekday-%1").arg(d)), Qt::LeftButton), settle();
    const JsonArray& days = repo->get("u-pia")->field("pref.weekdaysOff")->v.as_array();
    EXPECT_EQ(days, (JsonArray{1, 7}));

    // The three unusable entries come first, while nothing is stored, so an empty result shows
    // that none of them got through. Zero counts as unusable, just like a negative number or a
    // word.
    const std::pair<QString, std::optional<qint64>> typed[] = {{"0", std::nullopt}, {"-3", std::nullopt}, {"word", std::nullopt}, {"8", 8}};
    for (const auto& [text, stored] : typed) {
        auto* most = prefs->findChild<AutoField*>("pref.maxConsecutive");
        auto* edit = most->findChild<QLineEdit*>();
        edit->setFocus();
        // Selecting everything makes the new text replace what is left in the field. Without it
        // "8" could be added to an earlier entry.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        EXPECT_EQ(repo->get("u-pia")->whole("pref.maxConsecutive"), stored) << text.toStdString();
    }

    QDate first(2024, 12, 1);
    // December is chosen so that the next month also changes the year.
    prefs->showMonth(first);
    QTest::mouseClick(prefs->findChild<QToolButton*>("prefs-next-month"), Qt::LeftButton);
    settle();
    EXPECT_EQ(prefs->month(), QDate(2025, 1, 1));
    // Weeks start on Monday. A month from a Sunday has six empty cells before it: 6 + 31 = 37
    // cells, more than five rows of 7 hold, so six. From a Monday, 0 + 28 cells fill exactly four.
    EXPECT_EQ(weekRowsOf(QDate(2023, 10, 1)), 6) << "31 days from a Sunday";
    EXPECT_EQ(weekRowsOf(QDate(2027, 2, 1)), 4) << "28 days from a Monday";
}

TEST_F(ProfileScreens, TheYearOfDutyAndFlightTime)
{
    // The only flight lies in the year before the one the screen opens on, so the aeroplane card
    // must be absent at first and appear after one step back. Times are in minutes: 95 is 60 + 35
    // and shows as 1:35.
    repo->patch("logEntry", "logEntry:u-pia:a", {{"userId", "u-pia"}, {"date", "2023-04-01"}, {"category", "aeroplane"},
                                                 {"m.total", 95}, {"m.pic", 95}, {"n.landingsDay", 2}});
    auto* screen = show(new DutyTimeScreen(*repo, "u-pia", QDate(2024, 5, 1)));
    // The year of the given date is the last one that can be reached, so the button forward is off
    // here and on again once 2023 is shown.
    EXPECT_FALSE(screen->findChild<QToolButton*>("duty-year-next")->isEnabled());
    EXPECT_FALSE(screen->findChild<QWidget*>("duty-aero"));
    EXPECT_EQ(screen->findChild<QWidget*>("duty-heli")->findChild<QLabel*>("Flight time")->text(), "0:00");
    QTest::mouseClick(screen->findChild<QToolButton*>("duty-year-previous"), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->year(), 2023);
    ASSERT_TRUE(screen->findChild<QWidget*>("duty-aero")) << "a year with aeroplane lines has their card";
    EXPECT_TRUE(screen->findChild<QWidget*>("duty-heli")) << "and still the helicopter card";
    EXPECT_EQ(screen->findChild<QWidget*>("duty-aero")->findChild<QLabel*>("Flight time")->text(), "1:35");
    EXPECT_TRUE(screen->findChild<QWidget*>("duty-aero")->findChild<QLabel*>("chip-PIC"));
    EXPECT_TRUE(screen->findChild<QToolButton*>("duty-year-next")->isEnabled());
    shot(screen, "profile_duty_time");
}

TEST_F(ProfileScreens, PrivateDetailsAreSavedAsTyped)
{
    auto* section = show(new PersonalSection(*repo));
    // Replaces the content of one field as a person would. A missing field is reported by its key
    // and skipped, so the other fields are still tried.
    auto type = [&](const char* key, const QString& text) {
        auto* field = section->findChild<AutoField*>(QStringLiteral("field-") + QString::fromLatin1(key));
        EXPECT_TRUE(field) << key;
        if (!field) return;
        auto* edit = field->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        // Typing an empty text would send no key at all and leave the old value, so the selected
        // text is deleted with a key press.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        else QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
    };
    // Stored without the blank at the end and in capitals.
    type("address.province", "bg ");
    EXPECT_EQ(repo->get("u-pia")->str("address.province"), "BG");
    type("taxCode", "rss pia 85m41 a794x");
    EXPECT_EQ(repo->get("u-pia")->str("taxCode"), "RSSPIA85M41A794X") << "nothing to compute from: stored as typed";
    type("weight", "82,5");
    EXPECT_EQ(repo->get("u-pia")->real("weight"), 82.5);
    // A value is stored first so that clearing has something to remove. The cleared field stays in
    // the record with a null value, which is why it can be read below.
    type("formName", "Pia R.");
    type("formName", "");
    EXPECT_TRUE(repo->get("u-pia")->field("formName")->v.is_null()) << "cleared: the full name prints";
    QTest::mouseClick(section->findChild<QPushButton*>("gender-female"), Qt::LeftButton);
    settle();
    EXPECT_EQ(repo->get("u-pia")->str("gender"), "female");
    QTest::mouseClick(section->findChild<QPushButton*>("gender-female"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(repo->get("u-pia")->field("gender")->v.is_null()) << "tapping the selected gender clears it";
    shot(section, "profile_personal");
}

// Takes the field through its states in order: nothing to compute from, computed, typed over,
// linked again, and read from a card. Each part relies on the stored value the part before it left
// behind.
TEST_F(ProfileScreens, TheTaxCodeIsComputedUntilAnotherIsTyped)
{
    auto* section = show(new PersonalSection(*repo));
    // The field is looked up again at every call, so no check works on a pointer taken before the
    // page last changed.
    const auto field = [&] { return section->findChild<AutoField*>(QStringLiteral("field-taxCode")); };
    // A hidden helper label counts as empty, so a text that is set but not shown does not pass for
    // a visible hint.
    const auto helper = [&] { return field()->helperLabel()->isVisible() ? field()->helperLabel()->text() : QString(); };
    const auto type = [&](const QString& text) {
        auto* edit = field()->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        edit->clearFocus();
        settle();
    };
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text(), "");
    EXPECT_EQ(helper(), "Filled in automatically once name, gender, date and place of birth are set");
    EXPECT_FALSE(field()->findChild<QWidget*>("linked-bolt"));

    // Once her data allow it, the computed code shows with the automatic look.
    repo->patch("user", "u-pia", {{"gender", "female"}, {"birthDate", "1985-08-01"}, {"birthPlace", "Roma"}});
    settle();
    // The expected code comes from the same calculation on the stored person, so this test checks
    // that the field shows its result, not the calculation itself. The patch above supplies the
    // missing inputs; without them there would be no value to take.
    const QString computed = *CodiceFiscale::computedFor(*Lookups::person(*repo, "u-pia"));
    EXPECT_EQ(field()->text(), computed);
    auto* bolt = field()->findChild<QWidget*>("linked-bolt");
    ASSERT_TRUE(bolt);
    EXPECT_EQ(RichTooltip::of(bolt)->text(), "From surname, name, gender, date and place of birth");
    EXPECT_EQ(helper(), "");

    // Typing the computed code by hand, in any case and with blanks, stores nothing.
    type(computed.toLower().insert(6, u' '));
    // Null means that the field still follows the computed code. Had the typed copy been stored,
    // it would stay fixed when her data change later.
    EXPECT_TRUE(repo->get("u-pia")->field("taxCode")->v.is_null());
    EXPECT_TRUE(field()->findChild<QWidget*>("linked-bolt"));

    // A code that fails the check is kept as typed, said so, and the way back is offered.
    type("RSSPIA85M41H501Z");
    EXPECT_EQ(repo->get("u-pia")->str("taxCode"), "RSSPIA85M41H501Z");
    // Only the end of the helper text is compared, as other words may come before it.
    EXPECT_TRUE(helper().endsWith("This code does not pass the check")) << helper().toStdString();
    auto* relink = field()->findChild<QToolButton*>("linked-relink");
    ASSERT_TRUE(relink);
    // Linking again empties the stored code instead of writing the computed one into it, so the
    // field goes back to following her data.
    QTest::mouseClick(relink, Qt::LeftButton);
    settle();
    EXPECT_TRUE(repo->get("u-pia")->field("taxCode")->v.is_null());
    EXPECT_EQ(field()->text(), computed) << "back to the automatic value";

    // A code read from her health card keeps the automatic look, though another is computed.
    repo->patch("user", "u-pia", {{"taxCode", "RSSPIA85M41A794X"}});
    settle();
    auto* taxCode = section->findChild<TaxCodeField*>();
    ASSERT_TRUE(taxCode);
    // The stored code and the card's code are the same here, while the one computed from her data
    // differs.
    taxCode->setCardCode("RSSPIA85M41A794X");
    settle();
    // The mark is fetched again, since the earlier pointer dates from before a typed code took its
    // place.
    bolt = field()->findChild<QWidget*>("linked-bolt");
    ASSERT_TRUE(bolt);
    EXPECT_EQ(RichTooltip::of(bolt)->text(), "From photo of the health card");
    shot(section, "profile_tax_code");
}

// The two lists, for normal and for quiet alarms, are separate choices but share one preview. No
// sound is played: the preview callback only notes the ids it is given.
TEST_F(ProfileScreens, AlarmTonesWithoutAServer)
{
    QStringList played;
    auto* section = show(new AlarmToneSection(*repo, nullptr, {.preview = [&](const QString& id) { played << id; }}));
    auto row = [&](const char* key) { return section->findChild<QWidget*>(QString::fromLatin1(key)); };
    EXPECT_TRUE(row("alarmTone-tone1")->findChild<QRadioButton*>("radio")->isChecked()) << "an unknown stored id: the preselected";
    EXPECT_EQ(row("alarmTone-tone1")->findChild<QLabel*>("subtitle")->text(), "Preselected · Built-in sound");
    // No quiet tone was ever stored for her, so this list shows its own preselected tone, which is
    // not that of the other list.
    EXPECT_TRUE(row("quietAlarmTone-tone4")->findChild<QRadioButton*>("radio")->isChecked());
    EXPECT_FALSE(row("alarmTone-tone1")->findChild<QToolButton*>("change")) << "no company menu without managing people";
    QTest::mouseClick(row("alarmTone-tone3")->findChild<QRadioButton*>("radio"), Qt::LeftButton);
    settle();
    EXPECT_EQ(repo->get("u-pia")->str("alarmTone"), "tone3");
    QTest::mouseClick(row("alarmTone-tone2")->findChild<QToolButton*>("listen"), Qt::LeftButton);
    settle();
    // Starts a second preview from the other list while the first still runs. The new one takes
    // over, and the button of the first must read "Listen" again.
    QTest::mouseClick(row("quietAlarmTone-tone5")->findChild<QToolButton*>("listen"), Qt::LeftButton);
    settle();
    EXPECT_EQ(section->previewing(), "tone5");
    EXPECT_EQ(row("quietAlarmTone-tone5")->findChild<QToolButton*>("listen")->toolTip(), "Stop");
    EXPECT_EQ(row("alarmTone-tone2")->findChild<QToolButton*>("listen")->toolTip(), "Listen");
    QTest::mouseClick(row("quietAlarmTone-tone5")->findChild<QToolButton*>("listen"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(section->previewing());
    // An empty id is the call to stop. Going from tone2 straight to tone5 sends none in between;
    // only the second click on tone5 does.
    EXPECT_EQ(played, (QStringList{"tone2", "tone5", ""}));
    shot(section, "profile_alarm_tone");
}
