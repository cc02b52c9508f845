// The form sections with editors of their own, as the crew uses them: the technical log's day
// of flights and crew, the briefing's crew table, the alpine report and the mission sheet's
// photo of the patient sheet.
#include "forms/form_catalog.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/forms/crew_table.h"
#include "ui/forms/form_editor.h"
#include "ui/forms/scheda_photo_card.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/photo_pick.h"
#include "util/json.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Puts u-anna and u-ben in the pilot seats of a day duty and signs u-anna in. u-rita exists as an
// alpine rescuer but holds no seat, so the tests about the report seat her themselves.
struct SectionsFixture : TodayFixture, UiTest::ScreenHarness {
    QString dutyId;
    FormEditorScreen* screen = nullptr;

    SectionsFixture()
    {
        person("u-rita", "Rita", "Monti", JsonArray{"alpineRescuer"});
        const auto activity = Lookups::activity(repo, "a-1");
        dutyId = actions().ensureDuty(*activity, "2024-05-01", Shift::day);
        actions().takeSeat(duty(), CrewRole::commander, *Lookups::person(repo, "u-anna"));
        actions().takeSeat(duty(), CrewRole::copilot, *Lookups::person(repo, "u-ben"));
        signIn("u-anna");
    }
    // Looks the duty up on each call, so an action gets the seats taken just before. It
    // dereferences the result, so dutyId must be set first, as the constructor does.
    Duty duty() const { return *Lookups::duty(repo, dutyId); }
    QString formId(const QString& type) const { return Ids::scopedForm(type, dutyId); }
    // Builds a new editor each time and keeps it in screen. Tests call it again after signing in
    // as somebody else, so the locks are worked out for that user.
    void open(const QString& id) { screen = show(new FormEditorScreen(repo, id), 1000, 1600); }
    // A line is left with Enter as a person leaves it; a text box by committing its field.
    void type(const QString& name, const QString& text)
    {
        auto* field = find<AutoField>(name);
        if (field && qobject_cast<QLineEdit*>(field->editor())) UiTest::typeIntoField(field, text, name);
        else UiTest::typeInto(field, text);
    }
    const Json& stored(const QString& id, const QString& key) const
    {
        // A missing record reads as null, the same as a removed value, so callers can compare
        // without checking for the record. It is static because the function returns a reference.
        static const Json none;
        const SyncRecord* rec = repo.get(id);
        return rec ? (*rec)[key] : none;
    }
};

} // namespace

TEST(FormsSections, TheTechnicalLogShowsTheDaysFlightsReadOnly)
{
    SectionsFixture f;
    f.open(f.formId("atl"));
    // Before the first flight the sheet shows a zero count and a note, and the block with the
    // totals is not there at all.
    EXPECT_EQ(f.text("atl-flights/text"), "0 flights");
    EXPECT_EQ(f.text("atl-daily/text"), "Daily check not confirmed");
    EXPECT_FALSE(f.maybe<QWidget>("atl-times"));
    EXPECT_TRUE(f.find<QLabel>("atl-no-flights"));

    const QString flight = f.actions().newFlight(f.duty());
    const QString first = Lookups::legsOf(f.repo, flight).first().id();
    // Each gap has its own expected text: the empty lid shows as "-", the null destination as "?",
    // and the take-off and landing are left out. Block runs from 23:40 to 00:35, which is 20
    // minutes to midnight plus 35, so 0:55. Fuel of 451.6 is rounded to 452, where cutting it off
    // would give 451.
    f.repo.patch("leg", first, {{"lid", ""}, {"from", "LIMJ"}, {"to", nullptr}, {"blockOff", "23:40"}, {"blockOn", "00:35"}, {"fob", 451.6}});
    UiTest::pump();
    EXPECT_EQ(f.text("atl-flights/text"), "1 flight");
    auto* row = f.find<QWidget>("atl-row-0");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>("atl-row-lid")->text(), "LID -");
    EXPECT_EQ(row->findChild<QLabel*>("atl-row-route")->text(), "LIMJ  →  ?");
    // The search starts at the row because captions and the name "atl-value" repeat: first the
    // cell by its caption, then the value inside it.
    const auto cell = [&](const QString& caption) { return row->findChild<QWidget*>("atl-cell/" + caption)->findChild<QLabel*>("atl-value")->text(); };
    EXPECT_EQ(cell("TAKE-OFF"), "-");
    // Without take-off and landing the row has no stick time and shows a dash, while the total
    // below counts it as 0:00.
    EXPECT_EQ(cell("STICK"), "-");
    EXPECT_EQ(cell("BLOCK"), "0:55") << "the block over midnight";
    EXPECT_EQ(cell("FUEL kg"), "452");
    EXPECT_EQ(f.text("atl-times/text"), "Block 0:55  ·  Stick 0:00");

    // The open sheet is not opened again, so the new count shows that it follows changes in the
    // repo.
    f.actions().addLeg(f.duty(), flight);
    UiTest::pump();
    EXPECT_EQ(f.text("atl-flights/text"), "2 flights");
    EXPECT_TRUE(f.find<AutoField>(f.formId("atl") + "/rotations")) << "the section's own inputs follow the sheet";
}

// An entry shows the duty's name while nothing is stored under f.pic. Typing stores a name that
// wins over it, and removing the stored value brings the duty's name back.
TEST(FormsSections, TheTechnicalLogCrewFollowsTheDutyUntilTypedOver)
{
    SectionsFixture f;
    const QString id = f.formId("atl");
    f.open(id);
    // The activity needs commander and copilot: their entries, not the empty others.
    EXPECT_TRUE(f.find<QWidget>("atl-crew-pic"));
    EXPECT_TRUE(f.find<QWidget>("atl-crew-sic"));
    EXPECT_FALSE(f.maybe<QWidget>("atl-crew-nurse"));
    auto* dot = f.find<QWidget>("atl-crew-pic")->findChild<QLabel*>("atl-crew-dot");
    EXPECT_EQ(dot->property("state").toString(), "automatic");
    EXPECT_EQ(f.find<QWidget>("atl-crew-avatar-pic")->toolTip(), "Open Anna Rossi");
    EXPECT_EQ(f.find<AutoField>(id + "/pic")->text(), "Anna Rossi");

    f.type(id + "/pic", "Anna R. Rossi");
    EXPECT_EQ(toQString(f.stored(id, "f.pic").get_string()), "Anna R. Rossi");
    // The dot is looked up again after the typing, since the earlier pointer may not outlive a
    // redrawn crew list.
    dot = f.find<QWidget>("atl-crew-pic")->findChild<QLabel*>("atl-crew-dot");
    EXPECT_EQ(dot->property("state").toString(), "typed");
    // The button is picked by its tooltip from all tool buttons inside the field.
    QToolButton* relink = nullptr;
    for (auto* b : f.find<AutoField>(id + "/pic")->findChildren<QToolButton*>())
        if (b->toolTip() == "Back to automatic value") relink = b;
    ASSERT_TRUE(relink);
    QTest::mouseClick(relink, Qt::LeftButton);
    UiTest::pump();
    // Null, and not a stored copy of "Anna Rossi": a copy would no longer follow a change of the
    // commander's seat.
    EXPECT_TRUE(f.stored(id, "f.pic").is_null());
    EXPECT_EQ(f.find<AutoField>(id + "/pic")->text(), "Anna Rossi");

    // A seat pointing to something that is no person has no profile but still shows its name.
    f.repo.patch("duty", f.dutyId, {{"crew.tcm", JsonObject{{"userId", "h-1"}, {"name", "Someone"}}}});
    UiTest::pump();
    auto* tcm = f.find<QWidget>("atl-crew-avatar-tcm");
    ASSERT_TRUE(tcm);
    EXPECT_EQ(tcm->toolTip(), "No profile");
    EXPECT_FALSE(f.maybe<QWidget>("atl-crew-nurse"));
}

TEST(FormsSections, TheCrewTableListsTheNeededRolesAndStoresWeightsAsNumbers)
{
    SectionsFixture f;
    const QString id = f.formId("passenger_briefing");
    f.repo.patch("user", "u-anna", {{"weight", 80}});
    f.open(id);
    EXPECT_TRUE(f.find<QWidget>("crew-row/COMMANDER:"));
    EXPECT_TRUE(f.find<QWidget>("crew-row/CO-PILOT:"));
    EXPECT_TRUE(f.find<QWidget>("crew-row/OTHERS:"));
    EXPECT_FALSE(f.maybe<QWidget>("crew-row/NURSE:"));
    auto* edit = f.find<QToolButton>("crew-edit/COMMANDER:");
    ASSERT_TRUE(edit) << "a named seat shows its signature with the edit button";
    EXPECT_TRUE(edit->toolTip().startsWith("Edit COMMANDER: name and weight"));

    EXPECT_TRUE(f.find<AutoField>(id + "/weight.others")) << "the others row has no signature: its fields show at once";
    // Inputs are named by a prefix and the role's key. FormRecord::inputKey turns that name into
    // the key under which the form record stores it.
    const QString nurseKey = "name." + key(CrewRole::nurse);
    f.repo.patch("form", id, {{"formType", "passenger_briefing"}, {"dutyId", toJson(f.dutyId)}, {FormRecord::inputKey(nurseKey), "Nina Blu"}});
    UiTest::pump();
    auto* nurseEdit = f.find<QToolButton>("crew-edit/NURSE:");
    ASSERT_TRUE(nurseEdit) << "a typed name lists a role the activity does not need";
    QTest::mouseClick(nurseEdit, Qt::LeftButton);
    UiTest::pump();
    const QString weight = "weight." + key(CrewRole::nurse);
    // The search starts at the window and not at the form's screen, so the field is found inside
    // the edit sheet.
    auto* field = f.window->findChild<AutoField*>(id + "/" + weight);
    ASSERT_TRUE(field) << "the edit sheet holds the name and weight";
    // Pairs what is typed with what must be stored. "75,5" becomes the number 75.5 because a comma
    // counts as the decimal sign, and an empty field becomes null. "about 80" and "80,5 kg" are no
    // plain numbers, so they are kept as text exactly as typed, comma included.
    struct Case {
        const char* typed;
        Json stored;
    };
    for (const Case& c : {Case{"75,5", Json(75.5)}, Case{"", Json()}, Case{"about 80", Json("about 80")},
                              Case{"80,5 kg", Json("80,5 kg")}}) {
        auto* edit = qobject_cast<QLineEdit*>(field->editor());
        // One field serves all cases, so the text of the case before is selected and deleted
        // first. Enter commits the field, also when nothing was typed after the deletion.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        UiTest::pump();
        EXPECT_EQ(f.stored(id, FormRecord::inputKey(weight)), c.stored) << c.typed;
    }
    // Spaces around the number are ignored, and a whole number is stored as a double.
    EXPECT_EQ(crewWeightValue(" 81 "), Json(81.0));
}

// The report's text may be changed by the alpine rescuer of the duty or by a creator. The same
// form is opened as commander, as rescuer and as creator to see the lock come and go.
TEST(FormsSections, OnlyTheAlpineRescuerWritesTheReport)
{
    SectionsFixture f;
    f.actions().takeSeat(f.duty(), CrewRole::alpineRescuer, *Lookups::person(f.repo, "u-rita"));
    f.actions().newFlight(f.duty());
    const QString id = f.formId("alpine_report");
    // The stored text lets the test see that a locked field still shows its content, only
    // disabled.
    f.repo.patch("form", id, {{"formType", "alpine_report"}, {"dutyId", toJson(f.dutyId)}, {"f.report", "Two rescues"}});
    f.open(id);
    EXPECT_EQ(f.text("alpine-text-locked-text"), "Only the Alpine rescuer can change this.");
    EXPECT_EQ(f.text("alpine-patients-locked-text"), "Only the crew of this duty can change this.");
    EXPECT_FALSE(f.maybe<QPushButton>("alpine-no-report"));
    // The last part of the name counts how often the text field has been made. It is 0 in a newly
    // opened editor and 1 after the "no report" button has replaced the text.
    auto* field = f.find<AutoField>(id + "/report/0");
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->editor()->isEnabled());
    EXPECT_EQ(field->text(), "Two rescues");
    EXPECT_FALSE(f.maybe<QPushButton>("alpine-add-patient"));

    // The sign-in comes before open() so that the new editor is built for the rescuer.
    f.signIn("u-rita");
    f.open(id);
    EXPECT_FALSE(f.maybe<QWidget>("alpine-text-locked"));
    f.find<QPushButton>("alpine-no-report")->click();
    UiTest::pump();
    EXPECT_EQ(f.stored(id, "f.report"), Json("No report"));
    auto* fresh = f.find<AutoField>(id + "/report/1");
    ASSERT_TRUE(fresh) << "the text field is made afresh";
    EXPECT_EQ(fresh->text(), "No report");
    EXPECT_EQ(f.text("alpine-no-cycles"), "No hoist cycle yet. Add them in the Mission tab with \"Add hoist cycle\".");

    // u-cora is given no seat in this test, so it is her being a creator that lifts the lock.
    f.signIn("u-cora");
    f.open(id);
    EXPECT_FALSE(f.maybe<QWidget>("alpine-text-locked")) << "a creator fills any report";
}

// The patients are one array under f.patients. Changing one value must keep the others of that
// patient, and removing the last patient must remove the key's value altogether.
TEST(FormsSections, AlpinePatientsAreEditedAsOneListAndEmptyingItBringsBackNothingTyped)
{
    SectionsFixture f;
    f.actions().takeSeat(f.duty(), CrewRole::alpineRescuer, *Lookups::person(f.repo, "u-rita"));
    f.signIn("u-rita");
    const QString id = f.formId("alpine_report");
    f.open(id);
    EXPECT_TRUE(f.find<QLabel>("alpine-no-patient"));
    f.find<QPushButton>("alpine-add-patient")->click();
    UiTest::pump();
    // The entry is stored as soon as the button is clicked, before anything is typed into it.
    ASSERT_TRUE(f.stored(id, "f.patients").is_array());
    EXPECT_EQ(f.stored(id, "f.patients").get_array().size(), 1u);

    const QString row = id + "/patient/0";
    // Looks the row and its field up on every call, so no widget pointer is kept across an edit
    // that stores the list and may redraw it.
    const auto typeIn = [&](const char* key, const QString& text) {
        auto* field = f.find<QWidget>(row)->findChild<AutoField*>(QString("alpine-") + key);
        // Inside a lambda a failed ASSERT leaves only the lambda. The test goes on and the checks
        // after the call report as well.
        ASSERT_TRUE(field) << key;
        auto* edit = qobject_cast<QLineEdit*>(field->editor());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        UiTest::pump();
    };
    // Returns a copy of the first patient as stored at that moment, so each check must call it
    // again to see the last edit.
    const auto entry = [&] { return f.stored(id, "f.patients").get_array().at(0).get_object(); };
    typeIn("weight", "81,5");
    EXPECT_EQ(entry().at("weight"), Json(81.5));
    typeIn("age", "42");
    EXPECT_EQ(entry().at("age"), Json(std::int64_t(42)));
    // Age takes whole numbers only. "42" was stored as an integer, while "42.5" removes the key
    // instead of rounding or keeping the 42 from before.
    typeIn("age", "42.5");
    EXPECT_FALSE(entry().contains("age")) << "an age that is no whole number is removed";
    typeIn("note", "Fell on the ridge");
    EXPECT_EQ(entry().at("note"), Json("Fell on the ridge"));
    EXPECT_EQ(entry().at("weight"), Json(81.5)) << "the other values stay";

    // This replaces the whole list with one patient who has only a sex, so weight and note are
    // gone from here on.
    f.repo.patch("form", id, {{"f.patients", JsonArray{JsonObject{{"sex", "F"}}}}});
    UiTest::pump();
    auto* sex = f.find<QWidget>(row)->findChild<QComboBox*>("alpine-sex");
    EXPECT_EQ(sex->currentIndex(), -1) << "an unknown stored sex shows no choice";
    sex->setCurrentIndex(0);
    // setCurrentIndex doesn't emit activated, which Qt sends only when a user picks an entry. The
    // signal is therefore sent by hand to have the choice stored.
    Q_EMIT sex->activated(0);
    UiTest::pump();
    EXPECT_EQ(entry().at("sex"), Json("Female"));

    auto* remove = f.find<QWidget>(row)->findChild<QToolButton*>("alpine-remove");
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), "Remove patient 1");
    remove->click();
    UiTest::pump();
    // The value becomes null and not an empty array, so the form is back to having no typed list.
    EXPECT_TRUE(f.stored(id, "f.patients").is_null()) << "an empty list removes the typed list";
}

TEST(FormsSections, ThePatientSheetPhotoIsTakenShownAndRemoved)
{
    SectionsFixture f;
    const QString flight = f.actions().newFlight(f.duty());
    const QString id = Ids::scopedForm("scheda_operativa", flight);
    // The longer side is well above the 2400 expected at the end, so the photo has to be scaled by
    // 0.6 when it is stored. A smaller picture could pass through unchanged and prove nothing.
    QImage big(4000, 1000, QImage::Format_RGB32);
    big.fill(Qt::white);
    QByteArray png;
    {
        // The buffer lives in its own block, so it is closed and gone before png is copied into
        // the chooser below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "PNG");
    }
    // Stands in for the picker and answers at once with the picture, so no dialog waits for a
    // person. The lambda holds its own copy of the bytes.
    PhotoSources::setChooser(f.repo, [png](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return png; });
    f.repo.patch("form", id, {{"formType", "scheda_operativa"}, {"dutyId", toJson(f.dutyId)}, {"flightId", toJson(flight)}});
    f.open(id);
    auto* take = f.find<QPushButton>("scheda-photo-take");
    // Without the button the section is still closed. The toggle is matched by the start of its
    // name, so a longer title after "Scheda paziente" also fits.
    if (!take) {
        // The section is optional and closed until opened.
        for (auto* b : f.screen->findChildren<QPushButton*>())
            if (b->objectName().startsWith("section-toggle/Scheda paziente")) b->click();
        take = f.find<QPushButton>("scheda-photo-take");
    }
    ASSERT_TRUE(take);
    EXPECT_EQ(take->text(), "Photograph the patient sheet");
    EXPECT_FALSE(f.maybe<QPushButton>("scheda-photo-remove"));
    take->click();
    // The photo is stored asynchronously. The field turns into a string once it holds the id of
    // the stored blob, and the image itself stays out of the form record.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.stored(id, "f.patientPhoto").is_string(); }));
    const QString blob = toQString(f.stored(id, "f.patientPhoto").get_string());
    UiTest::pump();
    EXPECT_EQ(f.find<QPushButton>("scheda-photo-take")->text(), "Take it again");
    EXPECT_TRUE(f.find<QWidget>("scheda-photo-image"));
    std::optional<QByteArray> bytes;
    // The lambda captures nothing and takes all it needs as parameters, because these are copied
    // into the coroutine's frame while the lambda object is gone at the end of the statement. The
    // result goes through a pointer to bytes, and the wait below gives the coroutine time to write
    // it.
    [](Repo* repo, QString id, std::optional<QByteArray>* out) -> QCoro::Task<> { *out = co_await repo->blob(id); }(&f.repo, blob, &bytes);
    ASSERT_TRUE(UiTest::waitUntil([&] { return bytes.has_value(); }));
    const QImage stored = QImage::fromData(*bytes);
    // Only the longer side is checked, which holds whichever way round the picture is stored.
    EXPECT_EQ(std::max(stored.width(), stored.height()), 2400);

    // The click only brings up a question; the photo is removed after its action button is
    // clicked.
    f.find<QPushButton>("scheda-photo-remove")->click();
    auto* ask = UiTest::waitForShown<AskDialog>("ask-dialog", 2000);
    ASSERT_TRUE(ask);
    ask->actionButton()->click();
    UiTest::pump();
    EXPECT_TRUE(f.stored(id, "f.patientPhoto").is_null());
    // The context is made after the removal, so the status is worked out from the form without a
    // photo. The photo then counts as missing but optional.
    const auto ctx = formContext(f.repo, id);
    const FormStatus status = ctx->formType().status(*ctx);
    EXPECT_TRUE(status.optionalMissing.join("|").contains("Photo of the patient sheet")) << status.optionalMissing.join("|").toStdString();
    // An empty chooser takes the test's own one off the repo again before the fixture goes away.
    PhotoSources::setChooser(f.repo, {});
}
