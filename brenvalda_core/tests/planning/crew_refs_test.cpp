// Fuel columns, company frequencies and crew notices over stored records.
#include "planning/frequencies.h"
#include "planning/ntc.h"
#include "planning/ntc_fuel.h"

#include "model/memory_lookup.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return JsonText::parse(std::string_view(text)); }

// The ids keep the order of the list, so one comparison checks both which notices are there and
// how they are sorted.
QStringList idsOf(const QList<Notice>& list)
{
    QStringList out;
    for (const auto& n : list) out << n.id();
    return out;
}

} // namespace

TEST(NtcFuelColumns, ChosenByBaseCodesAndModel)
{
    // Base codes are matched without regard to case or surrounding blanks. With LIRN and LIBP both
    // present the LIRN column is chosen.
    EXPECT_EQ(NtcFuel::forBase({" lirn ", "LIBP"}, "AW169")->id, "lirn");
    // At LIBP the model decides between two columns: an AW109 gets its own, while an AW169 or an
    // empty model gets the other.
    EXPECT_EQ(NtcFuel::forBase({"LIBP"}, "AW109 SP")->id, "libp-109");
    EXPECT_EQ(NtcFuel::forBase({"LIBP"}, "AW169")->id, "libp-169");
    EXPECT_EQ(NtcFuel::forBase({"LIBP"}, "")->id, "libp-169");
    EXPECT_EQ(NtcFuel::forBase({"libf"}, "")->id, "lina");
    EXPECT_FALSE(NtcFuel::forBase({}, "AW169"));

    const NtcFuelColumn lirn = *NtcFuel::forBase({"LIRI"}, "");
    EXPECT_EQ(lirn.part("fuel.trip"), 300);
    EXPECT_EQ(lirn.part("fuel.finalReserve"), 150);
    // A part that is 0 in the column is a real value, unlike a key the column does not have, such
    // as the total below, which gives no value.
    EXPECT_EQ(NtcFuel::forBase({"LINA"}, "")->part("fuel.extra"), 0);
    EXPECT_EQ(lirn.part("fuel.total"), std::nullopt);
}

TEST(NtcFuelColumns, ForAHelicopterAtItsBase)
{
    MemoryLookup store;
    // The helicopter's own model says AW169 while its type record says AW109 SP. The expected
    // column libp-109 shows that the type record wins.
    store.patch("heliType", "type:109", {{"name", "AW109 SP"}});
    store.patch("helicopter", "heli:1", {{"typeId", "type:109"}, {"model", "AW169"}, {"baseId", "base:bp"}});
    store.patch("helicopter", "heli:2", {{"model", "AW169"}});
    store.patch("base", "base:bp", {{"icaos", parse(R"([" libp "])")}});
    store.patch("base", "base:rn", {{"icaos", parse(R"(["LIRN"])")}});
    EXPECT_EQ(NtcFuel::forHelicopter(store, "heli:1")->id, "libp-109");
    // A base passed in replaces the helicopter's own base.
    EXPECT_EQ(NtcFuel::forHelicopter(store, "heli:1", QString("base:rn"))->id, "lirn");
    // No column is given when the helicopter has no base or is not stored. A base passed in but
    // not stored gives none either, with no return to the helicopter's own base.
    EXPECT_FALSE(NtcFuel::forHelicopter(store, "heli:2"));
    EXPECT_FALSE(NtcFuel::forHelicopter(store, "heli:none"));
    EXPECT_FALSE(NtcFuel::forHelicopter(store, "heli:1", QString("base:none")));
}

TEST(CompanyFrequencyNormalize, AcceptedAndRejected)
{
    // An accepted frequency always comes out with three decimals and a point, whatever the typed
    // comma, blanks or unit. The cases fix the edges: 1 is accepted and 0.5 is not, 1000 is too
    // large, and a fourth decimal is refused instead of rounded.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"122,825", "122.825"}, {"122.8 MHz", "122.800"}, {"122.8mhz", "122.800"}, {"118", "118.000"},
        {"1", "1.000"},         {" 121.5 ", "121.500"},   {"0.5", std::nullopt},    {"0", std::nullopt},
        {"1000", std::nullopt}, {"122.8255", std::nullopt}, {"MHz", std::nullopt},  {"", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(CompanyFrequency::normalize(typed), expected) << typed;
}

TEST(CompanyFrequencyLookups, ScopeAndOrder)
{
    MemoryLookup store;
    // This record and the next share the same order number, so the name decides and Base comes
    // before Ops.
    store.patch("frequency", "frequency:a", {{"name", "Ops"}, {"mhz", "122.825"}, {"order", 1}});
    store.patch("frequency", "frequency:b", {{"name", "Base"}, {"mhz", "123.000"}, {"order", 1}});
    // A base id of blanks counts as no base, which keeps this one among the company frequencies.
    // It has no order number and comes first.
    store.patch("frequency", "frequency:c", {{"name", "apron"}, {"mhz", "121.900"}, {"baseId", "   "}});
    store.patch("frequency", "frequency:d", {{"name", "Local"}, {"mhz", "130.000"}, {"baseId", "base:1"}});
    store.patch("frequency", "frequency:e", {{"name", "Gone"}, {"_deleted", true}});
    // The id does not start with the record kind, and such a record is left out of the list, as
    // are the deleted one and the one tied to a base.
    store.patch("frequency", "other:f", {{"name", "Stray"}});
    QStringList names;
    for (const auto& f : FrequencyLookups::frequencies(store)) names << f.name();
    EXPECT_EQ(names, (QStringList{"apron", "Base", "Ops"}));
    const auto local = FrequencyLookups::baseFrequencies(store, "base:1");
    ASSERT_EQ(local.size(), 1);
    EXPECT_EQ(local[0].mhz(), "130.000");
    EXPECT_EQ(local[0].callsign(), "");
}

class NoticeStore : public ::testing::Test {
protected:
    // The record is written first and read back from the store, so the person carries what the
    // store holds. A second call with the same id changes the same record.
    Person person(const QString& id, FieldChanges fields)
    {
        store.patch("user", id, fields);
        return Person(*store.get(id));
    }
    MemoryLookup store;
};

TEST_F(NoticeStore, StateOnADay)
{
    // Both ends belong to the validity: the notice is active on 10 May and still on 12 May.
    store.patch("notice", "ntc:1", {{"validFrom", "2024-05-10"}, {"validUntil", "2024-05-12"}});
    store.patch("notice", "ntc:2", {{"title", "   "}});
    const Notice n(store.get("ntc:1"));
    EXPECT_EQ(n.state("2024-05-09"), NtcState::upcoming);
    EXPECT_EQ(n.state("2024-05-10"), NtcState::active);
    EXPECT_EQ(n.state("2024-05-12"), NtcState::active);
    EXPECT_EQ(n.state("2024-05-13"), NtcState::expired);
    const Notice open(store.get("ntc:2"));
    // Without dates a notice is active on any day, and without types or bases it is meant for
    // everyone.
    EXPECT_EQ(open.state("1999-01-01"), NtcState::active);
    EXPECT_EQ(open.title(), "Untitled notice");
    EXPECT_TRUE(open.forEveryone());
    EXPECT_EQ(label(NtcState::active), "Valid");
}

TEST_F(NoticeStore, WhoItConcerns)
{
    store.patch("notice", "ntc:types", {{"heliTypes", parse(R"(["AW169"])")}});
    store.patch("notice", "ntc:bases", {{"baseIds", parse(R"(["b1"])")}});
    // The aircraft type is written in lower case here and in upper case in the notice, and the two
    // must still match.
    const Person pilot = person("user:p", {{"homeBaseId", "b2"}, {"aircraftTypes", parse(R"(["aw169"])")}});
    const Person homeless = person("user:h", {{"aircraftTypes", parse(R"(["aw139"])")}});
    EXPECT_TRUE(Notice(store.get("ntc:types")).isFor(pilot));
    EXPECT_FALSE(Notice(store.get("ntc:bases")).isFor(pilot));
    EXPECT_FALSE(Notice(store.get("ntc:types")).isFor(homeless));
    // A person without a home base is not reached by a notice limited to bases.
    EXPECT_FALSE(Notice(store.get("ntc:bases")).isFor(homeless));
}

TEST_F(NoticeStore, ListsForCrewAndEditors)
{
    const QString day = "2024-05-10";
    store.patch("notice", "ntc:old", {{"validUntil", "2024-05-01"}, {"publishedAt", "2024-04-01T08:00:00Z"}});
    store.patch("notice", "ntc:soon", {{"validFrom", "2024-06-01"}});
    store.patch("notice", "ntc:a", {{"validFrom", "2024-05-01"}, {"publishedAt", "2024-05-01T08:00:00Z"}});
    store.patch("notice", "ntc:b", {{"validFrom", "2024-05-05"}});
    store.patch("notice", "ntc:c", {{"publishedAt", "2024-05-02T08:00:00Z"}});
    store.patch("notice", "ntc:other", {{"baseIds", parse(R"(["b9"])")}});
    store.patch("notice", "ntc:gone", {{"_deleted", true}});

    const Person crew = person("user:c", {{"homeBaseId", "b1"}, {"roles", parse(R"(["pilot"])")}});
    // Active notices come first, then upcoming ones. Among the active ones the later start leads,
    // so b (5 May) precedes a (1 May), and c without a start follows. The expired notice, the
    // deleted one and the one for another base are not shown to crew.
    EXPECT_EQ(idsOf(NtcLookups::notices(store, crew, day)), (QStringList{"ntc:b", "ntc:a", "ntc:c", "ntc:soon"}));

    const Person office = person("user:o", {{"roles", parse(R"(["secretary"])")}});
    // An editor also sees the notice for another base and the expired one, which goes to the very
    // end, after the upcoming.
    EXPECT_EQ(idsOf(NtcLookups::notices(store, office, day)),
              (QStringList{"ntc:b", "ntc:a", "ntc:c", "ntc:other", "ntc:soon", "ntc:old"}));
    const Person removed = person("user:r", {{"roles", parse(R"(["management"])")},
                                                  {"accessRemove", parse(R"(["fn.managePeople"])")}});
    EXPECT_FALSE(NtcLookups::notices(store, removed, day).size() == 6);
    // The right added by hand is enough: this person has no role and still gets all six notices
    // that are not deleted.
    const Person added = person("user:x", {{"accessAdd", parse(R"(["fn.managePeople"])")}});
    EXPECT_EQ(NtcLookups::notices(store, added, day).size(), 6);

    // The read mark is a field on the notice itself, keyed by person. The unread list then drops
    // this notice, and it also leaves out the upcoming one, which crew can see but need not have
    // read yet.
    store.patch("notice", "ntc:a", {{Notice::readKey("user:c"), "2024-05-10T09:00:00Z"}});
    EXPECT_EQ(idsOf(NtcLookups::unreadNotices(store, crew, day)), (QStringList{"ntc:b", "ntc:c"}));
    // Reading a notice does not take it off the full list, which keeps its four entries.
    EXPECT_TRUE(NtcLookups::notices(store, crew, day).size() == 4);
    EXPECT_TRUE(NtcLookups::notice(store, QString("ntc:a")));
    // A deleted notice and the id of another kind of record both give nothing.
    EXPECT_FALSE(NtcLookups::notice(store, QString("ntc:gone")));
    EXPECT_FALSE(NtcLookups::notice(store, QString("user:c")));
}
