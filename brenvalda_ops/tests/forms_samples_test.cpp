// Test data for creators: the form editor's "Generate test data" fills a section's empty
// fields and nothing else, and the Duty tab's mass-and-balance card fills the leg's loadsheet.
#include "today_fixture.h"

#include "mb/sample_mb_definition.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/sample_data.h"
#include "ui/forms/form_editor.h"
#include "ui/today/paxcargo_card.h"
#include "ui/today/today_context.h"
#include "ui/widgets/message_bar.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Gives the first visible button under the card, or null when the card is missing or shows none.
// The null case lets samplesOpenCard pass an unchecked findChild result.
QPushButton* samplesButtonIn(QWidget* card)
{
    if (!card) return nullptr;
    for (QPushButton* b : card->findChildren<QPushButton*>("generate-test-data"))
        if (b->isVisible()) return b;
    return nullptr;
}

// The section's card, opened when it is closed.
QWidget* samplesOpenCard(QWidget* screen, const QString& cardKey, const QString& title)
{
    UiTest::pump();
    // A visible button is taken as the sign that the section is open. A section that shows no such
    // button to the current user would be toggled even if it were open already.
    if (!samplesButtonIn(screen->findChild<QWidget*>(cardKey))) {
        QTest::mouseClick(screen->findChild<QPushButton*>("section-toggle/" + title), Qt::LeftButton);
        UiTest::pump(3);
    }
    // The card is looked up again after the click, so the caller doesn't depend on the widget
    // found before the section changed.
    return screen->findChild<QWidget*>(cardKey);
}

} // namespace

TEST(FormsSamples, ACreatorFillsOnlyTheEmptyFieldsOfTheSectionShown)
{
    TodayFixture f;
    f.signIn("u-cora");
    const auto activity = Lookups::activity(f.repo, "a-1");
    const QString dutyId = f.actions().ensureDuty(*activity, "2024-05-01", Shift::day);
    const QString id = Ids::scopedForm("refuelling", dutyId);
    // The flight number is filled in advance, so the section holds one typed value among its empty
    // fields and the test can tell filling from overwriting.
    f.repo.patch("form", id, {{"formType", "refuelling"}, {"dutyId", toJson(dutyId)}, {"f.flightNo", "XY1"}});

    auto window = UiTest::shownWindow(900, 1400);
    auto* l = new QVBoxLayout(window.get());
    auto* screen = new FormEditorScreen(f.repo, id);
    l->addWidget(screen);
    UiTest::pump();
    QWidget* note = samplesOpenCard(screen, id + "/header", "Delivery note");
    ASSERT_TRUE(note);
    QPushButton* fill = samplesButtonIn(note);
    ASSERT_TRUE(fill);
    QTest::mouseClick(fill, Qt::LeftButton);
    UiTest::pump(3);
    const SyncRecord* form = f.repo.get(id);
    EXPECT_EQ(form->str("f.ticket"), "[Sample] Delivery note n.");
    EXPECT_EQ(form->str("f.airport"), "[Sample] Airport");
    EXPECT_EQ(form->str("f.flightNo"), "XY1") << "a typed value stays";
    // Values that the form takes from the helicopter or the duty must stay unstored. A sample
    // written there would stand in place of the derived value.
    EXPECT_FALSE(form->str("f.registration")) << "the helicopter gives it";
    EXPECT_FALSE(form->str("f.date")) << "the duty gives it";
    EXPECT_FALSE(form->str("f.vehicle")) << "another section";

    // Numbers, times and several lines, in the section that holds them.
    QPushButton* fuel = samplesButtonIn(samplesOpenCard(screen, id + "/fuel", "Fuel delivered"));
    ASSERT_TRUE(fuel);
    QTest::mouseClick(fuel, Qt::LeftButton);
    UiTest::pump(3);
    // The record is fetched again after the second fill instead of reading through the pointer
    // taken before it.
    form = f.repo.get(id);
    // Compared with SampleData itself, so the check follows the sample number if that is changed.
    EXPECT_EQ(form->real("f.meterStart"), SampleData::number("meterStart"));
    EXPECT_EQ(form->str("f.timeEnd"), "10:30");

    // Once full, the button says so and writes nothing.
    const SyncRecord before = *f.repo.get(id);
    QPushButton* again = samplesButtonIn(screen->findChild<QWidget*>(id + "/header"));
    ASSERT_TRUE(again);
    QTest::mouseClick(again, Qt::LeftButton);
    UiTest::pump(3);
    ASSERT_TRUE(MessageBar::of(screen));
    EXPECT_EQ(MessageBar::of(screen)->text(), "Nothing empty to fill here");
    EXPECT_EQ(f.repo.get(id)->toJson(), before.toJson());

    // Nobody but a creator is offered it.
    f.signIn("u-anna");
    // A new editor is built after the sign-in, so it is made for u-anna from the start. findChild
    // also finds hidden widgets, so null here means the button was not made at all.
    FormEditorScreen pilots(f.repo, id);
    UiTest::pump(3);
    EXPECT_FALSE(pilots.findChild<QPushButton*>("generate-test-data"));
}

TEST(FormsSamples, TheMassAndBalanceCardFillsTheLegsLoadsheetButNeverItsPeopleOrSignatures)
{
    TodayFixture f;
    // The type needs a configuration with a mass and balance definition, named as the preferred
    // one, and the helicopter is then tied to that type.
    f.repo.patch("heliType", "t-169", {{"name", "AW169"},
                                       {"configs", JsonArray{JsonObject{{"id", "c-1"}, {"name", "HEMS"}, {"mb", sampleMbDefinition().toJson()}}}},
                                       {"preferredConfig", "c-1"}});
    f.repo.patch("helicopter", "h-1", {{"typeId", "t-169"}, {"model", "AW169"}});
    // u-anna starts the duty and the flight as its pilot. u-cora signs in before the card is
    // built, as she is the creator who gets the button.
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    const QString flight = f.actions().newFlight(*Lookups::duty(f.repo, dutyId));
    const QString leg = Lookups::legsOf(f.repo, flight).first().id();
    const QString loadsheet = Ids::scopedForm("loadsheet", leg);
    f.signIn("u-cora");

    auto window = UiTest::shownWindow(800, 1200);
    auto* l = new QVBoxLayout(window.get());
    // The context holds pointers into the fixture. The fixture is declared before the window and
    // so is destroyed after the card that was given them.
    const TodayContext ctx{.repo = &f.repo, .prefs = &f.prefs, .clock = f.clock()};
    l->addWidget(passengersCargoCard(ctx, *Lookups::duty(f.repo, dutyId)));
    UiTest::pump(3);
    QPushButton* fill = samplesButtonIn(window.get());
    ASSERT_TRUE(fill);
    QTest::mouseClick(fill, Qt::LeftButton);
    UiTest::pump(3);
    // The test never writes this record itself; it reads what is stored under the loadsheet id
    // scoped to the leg once the button has been clicked.
    const SyncRecord* form = f.repo.get(loadsheet);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->str("formType"), "loadsheet");
    EXPECT_EQ(form->str("legId"), leg);
    EXPECT_TRUE(form->flag("f.floats"));
    EXPECT_EQ(form->real("f.lmcKg"), SampleData::number("lmcKg"));
    // A sample person or signature would make the sheet look as if somebody had answered for it,
    // so these four fields must have no value.
    for (const char* untouched : {"f.compiler", "f.pic", "sig.compiler_sig", "sig.pic_sig"})
        EXPECT_FALSE(form->field(QString::fromLatin1(untouched))) << untouched;
}
