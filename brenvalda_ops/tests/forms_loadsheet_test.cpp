// The loadsheet of a leg as the crew fills it: loads set on stations through the station
// sheet, swapped, cleared; the warning once the helicopter leaves its limits; the summary's
// rows and the axes of the C.G. charts.
#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "mb/sample_mb_definition.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/forms/form_editor.h"
#include "ui/forms/loadsheet_cabin.h"
#include "ui/forms/cg_chart.h"
#include "ui/forms/mb_summary.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/shared/fleet/top_view_seat.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Shared set-up of the loadsheet screen tests: one day duty with commander and co-pilot seated,
// one flight and its first leg. The constructor's steps depend on one another: duty() needs dutyId
// before the seats are taken, and legId comes from the flight just made.
struct LoadsheetUiFixture : TodayFixture, UiTest::ScreenHarness {
    QString dutyId, flightId, legId;
    FormEditorScreen* screen = nullptr;

    LoadsheetUiFixture()
    {
        // The definition goes in through its JSON form, as the helicopter record stores it.
        // definition() dereferences what it reads back, so the tests that call it rely on this
        // patch.
        repo.patch("helicopter", "h-1", {{"model", "AW169"}, {"mb", sampleMbDefinition().toJson()}});
        person("u-dora", "Dora", "Gialli", JsonArray{"pilot"});
        repo.patch("user", "u-anna", {{"weight", 80}});
        repo.patch("user", "u-ben", {{"weight", 75}});
        const auto activity = Lookups::activity(repo, "a-1");
        dutyId = actions().ensureDuty(*activity, "2024-05-01", Shift::day);
        actions().takeSeat(duty(), CrewRole::commander, *Lookups::person(repo, "u-anna"));
        actions().takeSeat(duty(), CrewRole::copilot, *Lookups::person(repo, "u-ben"));
        flightId = actions().newFlight(duty());
        legId = Lookups::legsOf(repo, flightId).first().id();
        repo.patch("leg", legId, {{"fob", 400}});
        signIn("u-anna");
    }
    // Read from the repo on each call, so a caller sees the seats and guests written since the
    // last one. The record has to exist, because the result is dereferenced unchecked.
    Duty duty() const { return *Lookups::duty(repo, dutyId); }
    // The id is derived from the leg, so it can be computed before any form record exists;
    // stored() covers that case.
    QString sheetId() const { return Ids::scopedForm("loadsheet", legId); }
    // Built anew on each call. Tests that write between two steps call it again rather than go on
    // with a context taken before the write.
    FormContext context() const { return *formContext(repo, sheetId()); }
    MbDefinition definition() const { return *LoadsheetForm::definition(context()); }
    void open(int width = 1000) { screen = show(new FormEditorScreen(repo, sheetId()), width, 1600); }
    // Returns the raw field and not a parsed load, because the tests tell two empty states apart:
    // null means nothing is stored for the station, while an empty object means it was emptied by
    // hand. A sheet without a record also reads as null.
    Json stored(const QString& station) const
    {
        const SyncRecord* rec = repo.get(sheetId());
        return rec ? (*rec)["f.st." + station] : Json();
    }
    // Taps the station on the cabin and picks the sheet entry with that title.
    void choose(const QString& station, const QString& entry)
    {
        // A failing ASSERT in this helper returns from choose() alone; the calling test goes on
        // with its next statement.
        auto* top = find<HelicopterTopView>("loadsheet-top-view");
        ASSERT_TRUE(top);
        ASSERT_TRUE(top->seat(station)) << station.toStdString();
        click(top->seat(station));
        auto* sheet = window->findChild<BottomSheet*>();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->findChild<QLabel*>("station-sheet-title")->text().startsWith("Station " + station));
        QPushButton* hit = nullptr;
        // Entries are told apart by their entryTitle property, not by the button's text. If two
        // buttons had the same title, the last one would win.
        for (auto* b : sheet->findChildren<QPushButton*>())
            if (b->property("entryTitle").toString() == entry) hit = b;
        ASSERT_TRUE(hit) << entry.toStdString();
        // QAbstractButton::click() needs no mouse position, so an entry scrolled out of view is
        // reached as well.
        hit->click();
        UiTest::pump();
    }
    // Titles of the open sheet in child order; buttons without the property, whose QVariant is
    // invalid, are left out. With no sheet open the list is empty, so a check on its content fails
    // instead of crashing.
    QStringList entries()
    {
        QStringList out;
        if (auto* sheet = window->findChild<BottomSheet*>())
            for (auto* b : sheet->findChildren<QPushButton*>())
                if (b->property("entryTitle").isValid()) out << b->property("entryTitle").toString();
        return out;
    }
};

} // namespace

// Follows one load from the keyboard to the stored field and on to the summary. The state before
// typing is checked first, so the red row at the end is known to come from the 1500 kg.
TEST(FormsLoadsheet, EquipmentTypedOnAStationTakesTheHelicopterOutOfItsLimitsAndTheSummaryWarns)
{
    LoadsheetUiFixture f;
    f.open();
    auto* summary = f.find<MbSummary>("mb-summary");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->statusText(), "Within limits");
    EXPECT_FALSE(summary->isRed("T.O.M."));

    f.choose("S5", "Equipment");
    // Equipment has no fixed mass, so this entry asks for the kilograms in a dialog instead of
    // writing at once.
    auto* ask = UiTest::waitForShown<AskDialog>("ask-dialog", 2000);
    ASSERT_TRUE(ask);
    auto* edit = ask->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // Selecting the content first makes the typed digits replace whatever the field holds;
    // otherwise 1500 could be appended to it.
    edit->selectAll();
    QTest::keyClicks(edit, "1500");
    ask->actionButton()->click();
    UiTest::pump();
    const auto load = StationLoad::fromJson(f.stored("S5"));
    ASSERT_TRUE(load);
    EXPECT_EQ(load->kind, LoadKind::eqp);
    EXPECT_EQ(load->kg, 1500);

    // Looked up again after the write, so that the checks don't depend on the earlier widget
    // having survived it.
    summary = f.find<MbSummary>("mb-summary");
    const auto result = LoadsheetForm::compute(f.context());
    ASSERT_TRUE(result);
    // Without this check an empty list would join to an empty text, and the comparison below would
    // say nothing about a warning.
    ASSERT_FALSE(result->warnings.isEmpty());
    EXPECT_EQ(summary->statusText(), result->warnings.join('\n'));
    EXPECT_TRUE(summary->isRed("T.O.M.")) << summary->value("T.O.M.").toStdString();
    // Payload left is what remains up to the limit, so it turns negative once the take-off mass
    // passes 4800 kg.
    EXPECT_TRUE(summary->value("Payload left").startsWith('-'));
    EXPECT_TRUE(summary->value("T.O.M.").endsWith(" kg / 4800"));
}

TEST(FormsLoadsheet, TheStationSheetOffersTheCrewAndStandardMassesAndWritesTheChoice)
{
    LoadsheetUiFixture f;
    f.open();
    f.choose("S3", "Patient/pax female (std)");
    EXPECT_EQ(StationLoad::fromJson(f.stored("S3"))->kind, LoadKind::female);

    auto* top = f.find<HelicopterTopView>("loadsheet-top-view");
    // Clicked directly and not through choose(), which would also pick an entry; here the sheet
    // has to stay open so that its titles can be read.
    QTest::mouseClick(top->seat("S4"), Qt::LeftButton);
    UiTest::pump();
    const QStringList titles = f.entries();
    // Just the first two entries are pinned: the seated crew, commander before co-pilot, with role
    // and name. The order of the rest is left open.
    EXPECT_EQ(titles.mid(0, 2), (QStringList{"Commander: Anna Rossi", "Co-pilot: Ben Verdi"})) << titles.join(" | ").toStdString();
    EXPECT_TRUE(titles.contains("Clear this station"));
    EXPECT_FALSE(titles.contains("Back to the terminal or booked value")) << "only legs of a line flight go back to booked values";
    f.window->findChild<BottomSheet*>()->dismiss();
    UiTest::pump();
    EXPECT_TRUE(f.stored("S4").is_null()) << "a dismissed sheet writes nothing";
}

// An emptied station is stored as an empty object rather than null. The first part swaps through
// LoadsheetCabin directly, the second clears through the station sheet, and both must leave that
// same value.
TEST(FormsLoadsheet, SwappingMovesTheLoadsAndClearingKeepsAStationEmpty)
{
    LoadsheetUiFixture f;
    // Writes the form record straight into the repo, giving S1 a passenger of 70 kg and leaving S2
    // without a field.
    f.repo.patch("form", f.sheetId(), {{"formType", "loadsheet"}, {"legId", toJson(f.legId)}, {"dutyId", toJson(f.dutyId)},
                                       {"f.st.S1", JsonObject{{"kind", "pax"}, {"kg", 70}}}});
    const FormContext ctx = f.context();
    const MbDefinition def = f.definition();
    LoadsheetCabin::swap(f.repo, ctx, def, "S1", "S2");
    EXPECT_EQ(f.stored("S1"), Json(JsonObject{})) << "the station that had nothing is emptied by hand";
    EXPECT_EQ(StationLoad::fromJson(f.stored("S2"))->kg, 70);
    const Json before = f.stored("S2");
    // A pilot's place, a baggage bay and an unknown name are no partners for a swap. The value to
    // compare with is taken once before the loop, so a change in an early round would also show in
    // the later ones.
    for (const char* other : {"pic", "bay.front", "nowhere"}) {
        // The context is fetched again because the swap above has changed the sheet since ctx was
        // built; def can be reused, as the helicopter has not changed.
        LoadsheetCabin::swap(f.repo, f.context(), def, "S2", other);
        EXPECT_EQ(f.stored("S2"), before) << other;
    }

    f.open();
    f.choose("S2", "Clear this station");
    EXPECT_EQ(f.stored("S2"), Json(JsonObject{}));
    // The empty object counts as no load, although the field itself is present.
    EXPECT_FALSE(LoadsheetForm::load(f.context(), "S2"));
}

// Each piece of cargo names a hold and may name a place. The four pieces cover two on an occupied
// seat, one without a description on an empty seat, and one with a hold alone.
TEST(FormsLoadsheet, APlaceShowsItsLoadAndTheCargoOnIt)
{
    LoadsheetUiFixture f;
    f.repo.patch("form", f.sheetId(), {{"formType", "loadsheet"}, {"legId", toJson(f.legId)}, {"f.st.S1", JsonObject{{"kind", "pax"}, {"kg", 70}}}});
    f.repo.patch("duty", f.dutyId, {{"cargo.a", JsonObject{{"desc", "Box"}, {"kg", 5}, {"hold", "front"}, {"place", "S1"}}},
                                    {"cargo.b", JsonObject{{"desc", "Bag"}, {"kg", 7}, {"hold", "front"}, {"place", "S1"}}},
                                    {"cargo.c", JsonObject{{"desc", ""}, {"kg", 3}, {"hold", "rear"}, {"place", "S3"}}},
                                    {"cargo.d", JsonObject{{"desc", "Spare"}, {"kg", 4}, {"hold", "rear"}}}});
    // Taken after both patches, so that the form's load and the duty's cargo are in place when the
    // result is computed.
    const FormContext ctx = f.context();
    const MbDefinition def = f.definition();
    const MbResult result = *LoadsheetForm::compute(ctx);
    const auto s1 = LoadsheetCabin::place(f.repo, ctx, def, result, "S1");
    // 70 kg of passenger plus 5 and 7 kg of cargo placed on S1 make 82.
    EXPECT_EQ(s1.kg, 82);
    EXPECT_EQ(s1.detail, LoadsheetForm::loadLabel(ctx, *LoadsheetForm::load(ctx, "S1")) + " · + 2 items");
    EXPECT_TRUE(s1.filled);
    const auto s3 = LoadsheetCabin::place(f.repo, ctx, def, result, "S3");
    // With no person on the seat the detail describes the cargo, and a piece with an empty
    // description reads as plain "Cargo".
    EXPECT_EQ(s3.detail, "Cargo");
    EXPECT_EQ(s3.kg, 3);
    const auto s4 = LoadsheetCabin::place(f.repo, ctx, def, result, "S4");
    EXPECT_EQ(s4.detail, "empty");
    // An empty place has no mass at all, which is different from a mass of 0.
    EXPECT_FALSE(s4.kg);
    EXPECT_FALSE(s4.filled);
    // Two pieces name the rear hold, but the one of 3 kg stands on S3, so the bay counts just the
    // 4 kg piece.
    const auto rear = LoadsheetCabin::place(f.repo, ctx, def, result, "bay.rear");
    EXPECT_EQ(rear.label, "Rear bay");
    EXPECT_EQ(rear.detail, "1 item") << "pieces on a seat are not in the bay";
    EXPECT_EQ(LoadsheetCabin::place(f.repo, ctx, def, result, "pic").label, "PIC");
}

TEST(FormsLoadsheet, PeopleWithoutASeatAreNamedInTheOverfilledBanner)
{
    LoadsheetUiFixture f;
    struct Case {
        int guests;
        const char* ending;
    };
    // The two rounds stand on either side of the change from singular to plural: with six guests
    // the banner ends in "has", with seven in "have".
    for (const Case& c : {Case{6, " has no seat."}, Case{7, " have no seat."}}) {
        for (int i = 0; i < c.guests; ++i) f.actions().addOther(f.duty(), CrewSlot{.name = QStringLiteral("Guest %1").arg(i), .weight = 70});
        f.open();
        auto* banner = f.find<QLabel>("overfilled");
        ASSERT_TRUE(banner) << c.guests;
        EXPECT_TRUE(banner->text().contains("The helicopter is overfilled: ")) << banner->text().toStdString();
        EXPECT_TRUE(banner->text().endsWith(c.ending)) << banner->text().toStdString();
        // The guests are removed before the next round. Otherwise the second round would hold 6 +
        // 7 = 13 and no longer test the step from one person to several.
        for (const OtherEntry& e : f.duty().otherEntries()) f.actions().removeOther(f.duty(), e.key);
    }
}

TEST(FormsLoadsheet, WithoutMassAndBalanceDataTheCabinSaysSo)
{
    LoadsheetUiFixture f;
    // Null takes away the definition that the fixture's constructor put on this helicopter.
    f.repo.patch("helicopter", "h-1", {{"mb", nullptr}});
    f.open();
    auto* none = f.find<QLabel>("loadsheet-no-mb");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "The helicopter of this flight has no mass & balance data. A creator can add it in Admin > Helicopters.");
    EXPECT_FALSE(f.maybe<QWidget>("loadsheet-top-view"));
}

TEST(FormsLoadsheet, TheSummaryStandsBesideTheCabinFrom640Points)
{
    LoadsheetUiFixture f;
    // 640 is the first width with the summary beside the cabin and 639 the last with it below, so
    // an off-by-one in the comparison fails one of the rounds.
    for (const auto& [width, wide] : {std::pair{640, true}, std::pair{639, false}}) {
        QWidget host;
        auto* l = new QVBoxLayout(&host);
        // Without margins the cabin gets exactly the width of the host. The ASSERT on its width
        // guards this, since a few pixels less would test the wrong side of the limit.
        l->setContentsMargins(0, 0, 0, 0);
        auto* cabin = new LoadsheetCabin(f.repo, f.context());
        l->addWidget(cabin);
        host.resize(width, 1200);
        host.show();
        UiTest::pump();
        ASSERT_EQ(cabin->width(), width);
        auto* top = cabin->findChild<HelicopterTopView*>("loadsheet-top-view");
        auto* summary = cabin->findChild<MbSummary*>("mb-summary");
        ASSERT_TRUE(top && summary);
        // Side by side, the summary starts above the lower edge of the top view; stacked, it
        // starts beneath it.
        EXPECT_EQ(summary->geometry().top() < top->geometry().bottom(), wide) << width;
    }
}

// Walks a line leg through three states: booked values alone, two values typed over by the pilot,
// and figures from the closed check-in. A new cabin is built for each, so the texts come from the
// records as they stand then.
TEST(FormsLoadsheet, ALineLegSaysWhereItsPassengersComeFromAndGoesBackToThemOnRequest)
{
    LoadsheetUiFixture f;
    // A second helicopter for the line flight, other than the duty's, is what brings up the note
    // about the swap.
    f.repo.patch("helicopter", "h-2", {{"registration", "I-LINE"}, {"model", "AW169"}, {"active", true}});
    // The leg reaches its line flight through the tasking: the tasking lists the leg, and the line
    // flight names the tasking.
    f.repo.patch("tasking", "tasking-1", {{"legIds", JsonArray{toJson(f.legId)}}});
    f.repo.patch("lineFlight", "lineFlight:1",
                 {{"departAt", "2024-05-01T07:00:00.000Z"}, {"taskingId", "tasking-1"}, {"helicopterId", "h-2"},
                  {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}}, JsonObject{{"s", "p2"}, {"kg", 70.4}, {"bag", 12}}}}});
    // The returned host owns the cabin through its layout, so leaving the block that holds it
    // destroys both.
    const auto cabin = [&] {
        auto host = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(host.get());
        l->addWidget(new LoadsheetCabin(f.repo, f.context()));
        host->resize(900, 1400);
        host->show();
        UiTest::pump();
        return host;
    };
    const auto text = [](QWidget* in, const char* name) {
        auto* label = in->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    {
        auto host = cabin();
        EXPECT_EQ(text(host.get(), "loadsheet-line-source"), "Passengers: Bookings (expected values, not checked in yet)");
        // 80 and 70.4 kg add up to 150.4, shown as 150. The single bag of 12 kg counts in the
        // front hold.
        EXPECT_EQ(text(host.get(), "loadsheet-line-summary"), "2 passengers, 150 kg · baggage and cargo front 12 kg, rear 0 kg");
        const QString sheetReg = f.context().helicopter()->record().str("registration").value_or(QString());
        EXPECT_EQ(text(host.get(), "loadsheet-line-swap"), "The line flight now uses I-LINE, this loadsheet " + sheetReg + ".");
        EXPECT_FALSE(host->findChild<QPushButton*>("loadsheet-line-reset")) << "nothing typed over";
    }

    // The pilot empties a seat and types the front hold: both count, and one press undoes them.
    writeFields(f.repo, f.context(), {{"f.st.S1", JsonObject{}}, {"f.bagFront", 30}});
    {
        auto host = cabin();
        EXPECT_TRUE(text(host.get(), "loadsheet-line-summary").endsWith(" · 2 changed by the pilot")) << text(host.get(), "loadsheet-line-summary").toStdString();
        auto* reset = host->findChild<QPushButton*>("loadsheet-line-reset");
        ASSERT_TRUE(reset);
        EXPECT_EQ(reset->text(), "Use the booked values again");
        reset->click();
        UiTest::pump();
        // The reset leaves null and not an empty object: an empty object would keep the seat
        // empty, while null lets the booked passenger count again.
        EXPECT_TRUE(f.stored("S1").is_null());
        EXPECT_TRUE((*f.repo.get(f.sheetId()))["f.bagFront"].is_null());
        EXPECT_TRUE((*f.repo.get(f.sheetId()))["f.bagRear"].is_null()) << "untyped keys stay untouched";
    }

    // Once the desk closed the check-in, its figures are the source.
    f.repo.patch("lineFlight", "lineFlight:1",
                 {{"terminalPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 81}}}}, {"terminalClosedAt", "2024-05-01T06:40:00.000Z"}});
    // The reset button appears only after something was typed over, so one value is typed here to
    // be able to read its new text.
    writeFields(f.repo, f.context(), {{"f.bagRear", 5}});
    auto host = cabin();
    EXPECT_EQ(text(host.get(), "loadsheet-line-source"),
              "Passengers: Terminal check-in, closed " + hhmm(toLocal(QDateTime::fromString("2024-05-01T06:40:00.000Z", Qt::ISODateWithMs))));
    auto* reset = host->findChild<QPushButton*>("loadsheet-line-reset");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->text(), "Use the terminal values again");
}

// Feeds a result built by hand into the widget, so rounding and colours are tested apart from the
// computation.
TEST(FormsMbSummary, RowsFollowTheResultAndTheLimits)
{
    MbDefinition def = sampleMbDefinition();
    // Without a lateral envelope the summary drops the lateral row and chart and shows a note
    // instead.
    def.latEnvelope.clear();
    MbResult r;
    r.dom.mass = 3100.25;
    r.aum.mass = 3620;
    r.tom = 3600.04;
    r.cg = 5250.6;
    r.steps = {MbFuelStep{.mass = 3600, .cg = 5250.6, .inLimits = true}};
    r.enduranceMin = 85;
    r.paxCount = 2;
    r.paxKg = 150.4;
    r.crewCount = 2;
    r.crewKg = 162;
    MbSummary ok(def, r, false);
    EXPECT_EQ(ok.statusText(), "Within limits");
    // 3100.25 shows as 3100.3: one decimal, with the half rounded up.
    EXPECT_EQ(ok.value("Dry operating mass"), "3100.3 kg");
    EXPECT_EQ(ok.value("T.O.M."), "3600.0 kg / 4800");
    EXPECT_EQ(ok.value("C.G. at take-off"), "5251 mm");
    // 4800 - 3600.04 leaves 1199.96. Rounding to the nearest would promise 1200 kg, more than
    // there is.
    EXPECT_EQ(ok.value("Payload left"), "1199 kg") << "rounded down";
    EXPECT_EQ(ok.value("Endurance"), "85 min at " + MbFormat::plain(def.fuelConsumptionKgH) + " kg/h");
    EXPECT_EQ(ok.value("TOT PAX"), "2 (150 kg)");
    EXPECT_EQ(ok.value("Lateral C.G. at take-off"), "") << "no lateral envelope, no lateral row";
    auto* note = ok.findChild<QLabel*>("no-lateral-envelope");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().endsWith("(mass & balance, lateral envelope)."));
    EXPECT_FALSE(ok.findChild<CgChart*>("cg-chart-lateral"));
    // The third argument changes the ending of the note. The temporary summary lives until the end
    // of the full expression, so its label is still valid when the text is read.
    EXPECT_TRUE(MbSummary(def, r, true).findChild<QLabel*>("no-lateral-envelope")->text().endsWith("is not checked."));

    // A limit of 0 is taken as a limit like any other, so the take-off mass exceeds it and the
    // payload goes below zero.
    def.mtom = 0;
    r.warnings = {"T.O.M. above MTOM", "C.G. outside the envelope"};
    // The arm stays at 5250.6; what changes for the C.G. row is the flag of this step.
    r.steps.first()->inLimits = false;
    MbSummary bad(def, r, false);
    EXPECT_EQ(bad.statusText(), "T.O.M. above MTOM\nC.G. outside the envelope");
    EXPECT_TRUE(bad.isRed("T.O.M."));
    EXPECT_TRUE(bad.isRed("C.G. at take-off"));
    EXPECT_FALSE(bad.isRed("Payload left"));
    // 0 - 3600.04 is rounded down to -3601; cutting off the decimals would give -3600 and hide
    // part of the excess.
    EXPECT_EQ(bad.value("Payload left"), "-3601 kg");
}

TEST(FormsMbSummary, TheChartAxesHoldTheEnvelopeAndEveryStep)
{
    MbDefinition def;
    // Each row holds a mass, then the lowest and the highest arm allowed at that mass.
    def.envelope = {{4800, 5500, 5900}, {1800, 5400, 5850}};
    MbResult r;
    CgChartAxes a = CgChartAxes::of(def, r, false, QSizeF(246, 334));
    ASSERT_FALSE(a.empty);
    // Mass lines stand 200 kg apart. The envelope's ends, 1800 and 4800, lie on lines themselves,
    // so the axis goes one line further each way: 1600 to 5000, which is 3400 / 200 + 1 = 18
    // lines.
    EXPECT_EQ(a.y0, 1600);
    EXPECT_EQ(a.y1, 5000);
    EXPECT_EQ(a.massLines.size(), 18);
    // The arm axis adds 40 to each side of the envelope: 5400 - 40 and 5900 + 40. Its lines fall
    // on the hundreds in between.
    EXPECT_EQ(a.x0, 5360);
    EXPECT_EQ(a.x1, 5940);
    EXPECT_EQ(a.armLines, (QList<double>{5400, 5500, 5600, 5700, 5800, 5900}));
    // The lowest mass and arm map to the bottom left corner of the plot. In 246 by 334 points this
    // leaves a plot of 200 by 300, with 38 on the left and 26 below for the labels, and 8 on the
    // other two sides.
    EXPECT_EQ(a.at(5360, 1600), QPointF(38, 308));
    EXPECT_EQ(a.at(5940, 5000), QPointF(238, 8));

    // A step outside the envelope widens the axes.
    r.steps = {MbFuelStep{.mass = 5300, .cg = 6000}, std::nullopt};
    a = CgChartAxes::of(def, r, false, QSizeF(246, 334));
    // 6000 + 40 gives 6040, and 5300 goes up to the next line at 5400. The empty second step adds
    // nothing to the axes.
    EXPECT_EQ(a.x1, 6040);
    EXPECT_EQ(a.y1, 5400);
    EXPECT_TRUE(CgChartAxes::of(def, r, true, QSizeF(246, 334)).empty) << "no lateral envelope, no lateral chart";
}
