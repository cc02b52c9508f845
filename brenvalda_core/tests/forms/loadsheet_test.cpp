/*
 * Follows a station's load from its stored JSON to a mass, a label and finally the totals of the
 * mass and balance. The form's context supplies proposals from the leg, the duty's crew and the
 * previous leg, and typed fields stand over them. Loads by role, person or patient carry no mass
 * of their own; it is looked up in the duty, the user or the medical summary when asked for. A
 * context is made after the records it should show have been put.
 */
#include "support/qt_printers.h"
#include "support/loadsheet_fixture.h"

#include <gtest/gtest.h>

TEST(StationLoadJson, ReadsOnlyKnownKindsAndWritesSetParts)
{
    EXPECT_FALSE(StationLoad::fromJson(JsonObject{}));
    EXPECT_FALSE(StationLoad::fromJson(JsonObject{{"kind", "bench"}}));
    EXPECT_FALSE(StationLoad::fromJson(Json("pax")));
    // An unknown role is dropped but the load itself survives. A number written as text is
    // accepted, and the patient number is cut to a whole one, so 2.9 gives 2.
    const auto l = StationLoad::fromJson(JsonObject{{"kind", "role"}, {"role", "nobody"}, {"kg", "80.5"}, {"patient", 2.9}});
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->role);
    EXPECT_EQ(l->kg, 80.5);
    EXPECT_EQ(l->patient, 2);
    // A decimal comma does not read in a station's load and leaves the mass unset. The form's own
    // number fields do accept it, as the 5,5 of lmcKg shows further down.
    EXPECT_FALSE(StationLoad::fromJson(JsonObject{{"kind", "pax"}, {"kg", "80,5"}})->kg);
    const JsonObject json = StationLoad{.kind = LoadKind::pax, .kg = 70, .name = ""}.toJson();
    // The two entries are kind and kg; an empty name is left out.
    EXPECT_EQ(json.size(), 2u);
    EXPECT_EQ(json.at("kg").to_number<double>(), 70);
}

TEST(LoadsheetLoads, MassLabelAndCrewOfEachKind)
{
    LoadsheetFixture f;
    // The same person now sits in the copilot's seat with 88 kg and in the doctor's seat with 90,
    // so the mass depends on whether the load names the user or the role.
    f.put("duty", "duty-1", {{"crew.copilot", JsonObject{{"userId", "doc"}, {"weight", 88}}},
                             {"other.a", JsonObject{{"name", "Luca"}, {"function", " Technician "}, {"weight", 70}}},
                             {"other.b", JsonObject{{"name", "Pia"}, {"function", "Passenger"}}}});
    f.put("medicalSummary", "ms1", {{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 1}, {"sex", "F"}});
    // An empty sex gives neither a standard mass nor a letter in the label.
    f.put("medicalSummary", "ms2", {{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 2}, {"sex", ""}});
    const FormContext ctx = f.sheet(f.leg1);
    const MbDefinition def = *LoadsheetForm::definition(ctx);
    // An unset kg means that no mass is known, which is not the same as the 0 kg of a standard
    // infant.
    struct Case {
        const char* json;
        std::optional<double> kg;
        QString label;
        bool crew;
    };
    const Case cases[] = {
        {R"({"kind": "male"})", 96, "Patient/pax male (std)", false},
        {R"({"kind": "male", "kg": 80})", 80, "Patient/pax male (std)", false},
        {R"({"kind": "infant"})", 0, "Infant (std)", false},
        {R"({"kind": "pax"})", std::nullopt, "Passenger", false},
        {R"({"kind": "eqp", "kg": 12, "name": "Vacuum mattress"})", 12, "Vacuum mattress", false},
        {R"({"kind": "patient", "patient": 1})", 78, "Patient 1 (F)", false},
        {R"({"kind": "patient", "patient": 2})", std::nullopt, "Patient 2", false},
        {R"({"kind": "patient", "patient": 3})", std::nullopt, "Patient", false},
        {R"({"kind": "role", "role": "commander"})", 82, "Anna Rossi", true},
        {R"({"kind": "role", "role": "doctor"})", 90, "Bruno Verdi", false},
        // The copilot seat's weight of the day stands over the weight on the person's record.
        {R"({"kind": "person", "userId": "doc"})", 88, "Bruno Verdi", true},
        {R"({"kind": "pax", "name": "Luca", "kg": 70})", 70, "Luca", true},
        {R"({"kind": "pax", "name": "Pia", "kg": 60})", 60, "Pia", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The load goes through JSON text as a stored one would. It is dereferenced at once, so a
        // case must use a known kind.
        const StationLoad load = *StationLoad::fromJson(JsonText::parse(std::string_view(c.json)));
        EXPECT_EQ(LoadsheetForm::loadKg(ctx, load, def), c.kg);
        EXPECT_EQ(LoadsheetForm::loadLabel(ctx, load), c.label);
        EXPECT_EQ(LoadsheetForm::isCrew(ctx, load), c.crew);
    }
}

TEST(LoadsheetForm, FieldDefaultsFromTheLegTheCrewAndThePreviousLeg)
{
    LoadsheetFixture f;
    FormContext first = f.sheet(f.leg1);
    EXPECT_EQ(first.value("date"), Json("2024-03-05"));
    EXPECT_EQ(first.value("lid"), Json("1201"));
    EXPECT_EQ(first.value("trip"), Json("TN BZ"));
    EXPECT_EQ(first.value("compiler"), Json("cap"));
    EXPECT_EQ(first.number("picKg"), 82);
    EXPECT_EQ(first.number("sicKg"), 75);
    EXPECT_EQ(first.number("taxiFuel"), 20);
    EXPECT_EQ(first.number("fob"), 500);
    EXPECT_FALSE(first.checked("floats"));
    // The doctor takes a cabin seat through the crew seating, as the holder of the seat.
    QStringList doctorAt;
    // Which station the doctor gets is left open; what counts is that exactly one station proposes
    // the role, and with no mass or name stored in it.
    for (const MbStation& s : sampleMbDefinition().stations())
        if (LoadsheetForm::load(first, s.id) == StationLoad{.kind = LoadKind::role, .role = CrewRole::doctor}) doctorAt.append(s.id);
    EXPECT_EQ(doctorAt.size(), 1);

    f.input(f.leg1, "floats", true);
    f.input(f.leg1, "bagRear", 15);
    // Made after the two inputs on the first leg, so that they can be carried over.
    FormContext second = f.sheet(f.leg2);
    EXPECT_TRUE(second.checked("floats"));
    EXPECT_EQ(second.number("bagRear"), 15);
    // The lid belongs to a leg and is not carried over, unlike the floats and the baggage. The
    // file name below then ends in leg where the lid would stand.
    EXPECT_TRUE(second.value("lid").is_null());
    EXPECT_EQ(LoadsheetForm::previousLeg(second)->id(), f.leg1);
    EXPECT_FALSE(LoadsheetForm::previousLeg(first));
    EXPECT_EQ(second.formType().fileName(second, f.now), "Loadsheet_2024-03-05_070500_I-BRVA_leg.pdf");
}

TEST(LoadsheetForm, MissingDefinitionAndFileNames)
{
    LoadsheetFixture f;
    // This helicopter exists but has no registration, which leaves two spaces in the message
    // below.
    f.put("helicopter", "bare", {{"model", "AW169"}});
    f.put("duty", "duty-1", {{"helicopterId", "bare"}});
    FormContext ctx = f.sheet(f.leg1);
    EXPECT_FALSE(LoadsheetForm::compute(ctx));
    EXPECT_EQ(LoadsheetForm::instance().extraMissing(ctx), QStringList{"Helicopter  has no mass & balance data"});
    f.put("duty", "duty-1", {{"helicopterId", nullptr}});
    ctx = f.sheet(f.leg1);
    EXPECT_EQ(LoadsheetForm::instance().extraMissing(ctx), QStringList{"Helicopter (none selected) has no mass & balance data"});
    // With no helicopter chosen, AC stands in the place of the registration.
    EXPECT_EQ(LoadsheetForm::instance().fileName(ctx, f.now), "Loadsheet_2024-03-05_070500_AC_1201.pdf");
    const FormStatus st = LoadsheetForm::instance().status(ctx);
    EXPECT_EQ(st.missing.last(), "Helicopter (none selected) has no mass & balance data");
    EXPECT_TRUE(st.missing.contains("Signatures: Compiler signature - signature of Anna Rossi"));
}

TEST(LoadsheetForm, FuelUpliftLinkLapsesWhenTheFobIsTypedOver)
{
    LoadsheetFixture f;
    f.put("fuel", "up-1", {{"helicopterId", "heli"}, {"at", "2024-03-05T06:05:00.000Z"}, {"kg", 350.004}, {"recordedBy", "tcm"}});
    // The source remembers the uplift's id and its 350.004 kg, while the field holds a rounded
    // 350. The difference of 0.004 must not break the link.
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"f.fobSource", JsonObject{{"id", "up-1"}, {"kg", 350.004}}}, {"f.fob", 350}});
    EXPECT_EQ(LoadsheetForm::fobSource(f.sheet(f.leg1))->id(), "up-1");
    EXPECT_EQ(LoadsheetForm::fobSourceNote(f.sheet(f.leg1)), " - F.O.B. from fuel uplift 05/03/2024 07:05 (Carlo Neri)");
    // Within a hundredth of a kilogram of the uplift's 350.004 the F.O.B. is still the uplift's.
    for (const auto& [fob, taken] : {std::pair{"350.01", true}, {"349.995", true}, {"350.02", false}, {"349.99", false}, {"351", false}}) {
        // 350.01 is 0.006 away and 349.995 is 0.009 away, so both keep the link; 350.02 at 0.016
        // and 349.99 at 0.014 lose it. The note disappears together with the link.
        f.input(f.leg1, "fob", fob);
        EXPECT_EQ(LoadsheetForm::fobSource(f.sheet(f.leg1)).has_value(), taken) << fob;
        EXPECT_EQ(LoadsheetForm::fobSourceNote(f.sheet(f.leg1)).isEmpty(), !taken) << fob;
    }
}

TEST(LoadsheetForm, ComputesFromTheStoredLoadsAndTheCargo)
{
    LoadsheetFixture f;
    // c1 names a place, so its 10 kg go to station S4 although a hold is given too. c2 has no
    // place and makes up the 25 kg of the rear hold.
    f.put("duty", "duty-1", {{"cargo.c1", JsonObject{{"desc", "Bag"}, {"kg", 10}, {"hold", "rear"}, {"place", "S4"}}},
                             {"cargo.c2", JsonObject{{"desc", "Box"}, {"kg", 25}, {"hold", "rear"}}}});
    f.put("form", LoadsheetFixture::sheetId(f.leg1),
          {{"f.st.S1", JsonObject{{"kind", "role"}, {"role", "doctor"}}},
           {"f.st.S2", JsonObject{{"kind", "female"}}},
           {"f.st.M", JsonObject{}},
           {"f.st.S5", JsonObject{{"kind", "eqp"}, {"kg", 30}, {"name", "Kit"}}},
           {"f.lmcKg", "5,5"}});
    const FormContext ctx = f.sheet(f.leg1);
    const MbDefinition def = *LoadsheetForm::definition(ctx);
    const MbInput in = LoadsheetForm::input(ctx, def);
    EXPECT_EQ(in.stationKg.value("S1"), 90);
    EXPECT_EQ(in.stationKg.value("S2"), 78);
    EXPECT_EQ(in.stationKg.value("S4"), 10);
    EXPECT_EQ(in.stationKg.value("S5"), 30);
    // An empty object reads as no load, so the station is absent from the masses and does not
    // appear with 0.
    EXPECT_FALSE(in.stationKg.contains("M"));
    // The doctor and the standard female are counted as persons; the equipment on S5 and the cargo
    // on S4 add mass but no passenger.
    EXPECT_EQ(in.paxStations, (QSet<QString>{"S1", "S2"}));
    // The doctor does not count as crew here, and the two pilots' masses enter the sum without
    // being listed among these stations.
    EXPECT_TRUE(in.crewStations.isEmpty());
    EXPECT_EQ(in.bagRearKg, 25);
    EXPECT_EQ(in.lmcKg, 5.5);
    EXPECT_FALSE(in.lmcArm);
    const MbResult r = *LoadsheetForm::compute(ctx);
    // 3603.5 + 82 + 75 + 90 + 78 + 10 + 30 + 25 + 500 + 5.5
    EXPECT_DOUBLE_EQ(r.aum.mass, 4499);
    EXPECT_EQ(r.paxCount, 2);
}

TEST(LoadsheetLoads, FreeStretchersTakeTheCompanionsListedAsPatients)
{
    LoadsheetFixture f;
    MbDefinition def = sampleMbDefinition();
    // Gives the cabin a second stretcher; with the sample's single one the patient would leave
    // none free.
    def.rows[1].stations.append({.id = "M2", .label = "M2", .kind = MbStationKind::stretcher});
    f.put("helicopter", "heli", {{"mb", def.toJson()}});
    // Both companions are listed as patients, whatever the case and the spaces of the word. They
    // compete for the free stretcher in the order of their keys.
    f.put("duty", "duty-1", {{"other.a", JsonObject{{"name", "Ugo Sala"}, {"function", " Patient "}, {"weight", 64}}},
                             {"other.b", JsonObject{{"name", "Eva Sala"}, {"function", "patient"}, {"weight", 58}}}});
    f.put("medicalSummary", "ms1", {{"dutyId", "duty-1"}, {"missionId", "m"}, {"patientNo", 1}, {"weightKg", 70}});
    const FormContext ctx = f.sheet(f.leg1);
    const MbDefinition stored = *LoadsheetForm::definition(ctx);
    // One stretcher is left free by the patient, so one companion rides on it.
    ASSERT_EQ(LoadsheetForm::stretcherOthers(ctx, stored).size(), 1);
    EXPECT_EQ(LoadsheetForm::load(ctx, "M"), (StationLoad{.kind = LoadKind::patient, .patient = 1}));
    // Two stretchers less one patient leave one, and other.a comes first. Its load is a named
    // passenger with the 64 kg typed on the duty.
    EXPECT_EQ(LoadsheetForm::load(ctx, "M2"), (StationLoad{.kind = LoadKind::pax, .kg = 64, .name = "Ugo Sala"}));
    const MbInput in = LoadsheetForm::input(ctx, stored);
    EXPECT_EQ(in.stationKg.value("M"), 70);
    EXPECT_EQ(in.stationKg.value("M2"), 64);
    // The other companion is seated by the crew seating, not on a stretcher.
    QStringList evaAt;
    // The seat is searched by name because the test does not prescribe it; she must turn up
    // exactly once.
    for (const MbStation& s : stored.stations())
        if (const auto l = LoadsheetForm::load(ctx, s.id); l && l->name == "Eva Sala") evaAt.append(s.id);
    EXPECT_EQ(evaAt.size(), 1);
    EXPECT_NE(evaAt.value(0), "M2");
}
