// Filing a flight plan: the mail link as the mail program receives it, the 120-hour window,
// the equipment pickers' text, the sent mark and the start point of a planned flight.
#include "planning/fpl_filing.h"

#include "model/field_changes.h"
#include "model/memory_lookup.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

void fplFilingPut(MemoryLookup& store, const QString& type, const QString& id, const FieldChanges& changes)
{
    store.patch(type, id, changes);
}

} // namespace

TEST(FplFilingMail, EncodesEveryPartAsOneUriComponent)
{
    // These marks pass through unescaped, the same set that JavaScript's encodeURIComponent leaves
    // alone.
    EXPECT_EQ(FplFiling::uriComponent(QStringLiteral("a-b_c.d!e~f*g'h(i)j")), QStringLiteral("a-b_c.d!e~f*g'h(i)j"));
    EXPECT_EQ(FplFiling::uriComponent(QStringLiteral("FPL I-BREN 051030\n(FPL")), QStringLiteral("FPL%20I-BREN%20051030%0A(FPL"));
    // Escaping works on UTF-8 bytes, so the accented letter becomes two escapes, %C3%A8.
    EXPECT_EQ(FplFiling::uriComponent(QStringLiteral("è/?&=%")), QStringLiteral("%C3%A8%2F%3F%26%3D%25"));
    // An address carrying a query of its own cannot add recipients or replace the body.
    const QString link = FplFiling::mailto(QStringLiteral("aro@x.it?bcc=out@y.com&body=x"), QStringLiteral("FPL IBREN 051030"),
                                           QStringLiteral("(FPL-IBREN-VN\n-H135/L)"));
    // The question mark, ampersand and equals signs of the address arrive escaped. The first bare
    // question mark is therefore the one that opens the link's own subject and body.
    EXPECT_EQ(link, QStringLiteral("mailto:aro%40x.it%3Fbcc%3Dout%40y.com%26body%3Dx?subject=FPL%20IBREN%20051030"
                                   "&body=(FPL-IBREN-VN%0A-H135%2FL)"));
}

TEST(FplFilingWindow, WholeHoursBeyond120AreTooEarly)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);
    // The gap is cut down to whole hours before it is compared. 120 h 59 min counts as 120 and
    // passes, while 121 h is the first value that is too early. A departure in the past or a
    // missing one is not too early either.
    const struct {
        std::optional<QDateTime> planned;
        bool early;
    } cases[] = {
        {now.addSecs(121 * 3600), true},
        {now.addSecs(120 * 3600 + 59 * 60), false},
        {now.addSecs(120 * 3600), false},
        {now.addSecs(-3600), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FplFiling::tooEarly(c.planned, now), c.early);
}

TEST(FplFilingEquipment, PickersRewriteTheirOwnHalf)
{
    // S leads whatever the order of picking, and the half after the slash is carried over
    // untouched, even when the first half was empty.
    EXPECT_EQ(FplFiling::withComCodes(QStringLiteral("/E"), {QStringLiteral("G"), QStringLiteral("S")}), QStringLiteral("SG/E"));
    EXPECT_EQ(FplFiling::withComCodes(QStringLiteral("SDFG/S"), {QStringLiteral("Y"), QStringLiteral("D"), QStringLiteral("S")}),
              QStringLiteral("SDY/S"));
    // The slash is written even with nothing in front of it, so the codes cannot be mistaken for
    // the first half. E comes before B1 although B1 was picked first.
    EXPECT_EQ(FplFiling::withSurveillanceCodes(QString(), {QStringLiteral("B1"), QStringLiteral("E")}), QStringLiteral("/EB1"));
    // Clearing the second half leaves the slash in place, giving "SG/".
    EXPECT_EQ(FplFiling::withSurveillanceCodes(QStringLiteral("SG/C"), {}), QStringLiteral("SG/"));
}

TEST(FplFilingDraft, EditedValuesWinKeyByKey)
{
    FlightPlanDraft d;
    d.aircraftId = QStringLiteral("IBREN");
    d.departure = QStringLiteral("ZZZZ");
    d.otherInfo = QStringLiteral("DEP/4600N01100E");
    // An unknown key is passed over without disturbing the other fields. Changing the departure
    // does not rework Item 18, so the DEP/ entry stays as it was in the draft.
    const FlightPlanDraft e = FplFiling::edited(d, {{QStringLiteral("dep"), QStringLiteral("LIPB")}, {QStringLiteral("unknown"), QStringLiteral("X")}});
    EXPECT_EQ(e.departure, QStringLiteral("LIPB"));
    EXPECT_EQ(e.aircraftId, QStringLiteral("IBREN"));
    EXPECT_EQ(e.otherInfo, d.otherInfo);
    // Writes and reads back each listed key in turn. A key added to fieldKeys() but not handled by
    // both edited() and draftValue() fails here.
    for (const QString& key : FplFiling::fieldKeys())
        EXPECT_EQ(FplFiling::draftValue(FplFiling::edited(d, {{key, QStringLiteral("Q")}}), key), QStringLiteral("Q")) << key.toStdString();
}

TEST(FplFilingOffice, NamesAndTheSentMark)
{
    const AroOffice named(QStringLiteral("ARO Milano"), QStringLiteral("aro.mi@x.it"), {QStringLiteral("Lombardia"), QStringLiteral("Piemonte")});
    const AroOffice bare(QString(), QStringLiteral("aro@x.it"), {});
    EXPECT_EQ(FplFiling::officeEntry(named), QStringLiteral("ARO Milano · Lombardia, Piemonte"));
    EXPECT_EQ(FplFiling::officeEntry(bare), QStringLiteral("aro@x.it"));
    const QDateTime now(QDate(2024, 3, 5), QTime(6, 5), Qt::UTC);
    const FieldChanges sent = FplFiling::sentFields(bare, now);
    // The recipient is built as name, space, address in angle brackets, so an office without a
    // name leaves the leading space.
    EXPECT_EQ(sent.find(u"aroTo")->as_string(), " <aro@x.it>");
    EXPECT_EQ(sent.find(u"aroSentAt")->as_string(), "2024-03-05T06:05:00.000Z");

    const QList<AroOffice> list{named, AroOffice(QStringLiteral("Renamed"), QStringLiteral("aro@x.it"), {})};
    // The office is matched by its address, and the entry from the current list is returned, which
    // lets a new name show up for an office chosen earlier.
    EXPECT_EQ(FplFiling::officeInUse(list, bare)->name(), QStringLiteral("Renamed"));
    // An office that is no longer in the list is still returned as it was saved. Without a saved
    // office, nothing is chosen for the user.
    EXPECT_EQ(FplFiling::officeInUse({named}, bare)->email(), QStringLiteral("aro@x.it"));
    EXPECT_FALSE(FplFiling::officeInUse(list, std::nullopt));
}

TEST(FplFilingTime, PickedLocalTimeOnTheFlightsDay)
{
    // 23:30 UTC on 4 March is already the 5th in Rome (winter, +1); summer is +2.
    EXPECT_EQ(FplFiling::pickedDeparture(QDateTime(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC), QTime(9, 30)),
              QDateTime(QDate(2026, 3, 5), QTime(8, 30), Qt::UTC));
    // 10:00 UTC is noon in Rome, so the day stays 1 July, and 09:30 local time less two hours is
    // 07:30 UTC.
    const QDateTime summer = FplFiling::pickedDeparture(QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC), QTime(9, 30));
    EXPECT_EQ(summer, QDateTime(QDate(2026, 7, 1), QTime(7, 30), Qt::UTC));
    EXPECT_EQ(FplFiling::utcHhmm(summer), QStringLiteral("0730"));
    const FieldChanges f = FplFiling::pickedTimeFields(summer);
    EXPECT_EQ(f.find(u"plannedAt")->as_string(), "2026-07-01T07:30:00.000Z");
    // The key has to be present with a null value, since find() is dereferenced. Picking a time
    // thus writes over an earlier "any time" mark, where leaving the key out would say nothing
    // about it.
    EXPECT_TRUE(f.find(u"anyTime")->is_null());
}

TEST(FplFilingStart, SiteThenBasePositionThenNothing)
{
    MemoryLookup store;
    fplFilingPut(store, QStringLiteral("base"), QStringLiteral("b-tn"),
                 FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Trento"))}, {QStringLiteral("lat"), Json(46.02)}, {QStringLiteral("lon"), Json(11.12)}});
    // This base has a name but no coordinates, so a helicopter stationed there has no usable
    // start.
    fplFilingPut(store, QStringLiteral("base"), QStringLiteral("b-none"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Nowhere"))}});
    for (const auto& [id, base] : {std::pair{"h-1", "b-tn"}, std::pair{"h-2", "b-none"}})
        fplFilingPut(store, QStringLiteral("helicopter"), QString::fromLatin1(id),
                     FieldChanges{{QStringLiteral("registration"), toJson(QStringLiteral("I-X"))}, {QStringLiteral("baseId"), toJson(QString::fromLatin1(base))},
                                  {QStringLiteral("active"), Json(true)}});

    const TaskPoint fromBase = FplFiling::plannedStart(store, QStringLiteral("h-1"));
    EXPECT_EQ(fromBase.name, QStringLiteral("Trento"));
    EXPECT_DOUBLE_EQ(fromBase.lat, 46.02);
    // The position comes from the base record itself, so there is no landing site to refer to.
    EXPECT_FALSE(fromBase.siteId);
    EXPECT_FALSE(FplFiling::isUnknownStart(fromBase));

    // The site is tied to the base through its id, "landingSite:base-" followed by the base id.
    // Once it exists it takes precedence: the same call now gives longitude 11.124 where the base
    // has 11.12.
    fplFilingPut(store, QStringLiteral("landingSite"), QStringLiteral("landingSite:base-b-tn"),
                 FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("LIDT"))}, {QStringLiteral("lat"), Json(46.021)}, {QStringLiteral("lon"), Json(11.124)}});
    const TaskPoint fromSite = FplFiling::plannedStart(store, QStringLiteral("h-1"));
    EXPECT_EQ(fromSite.siteId.value_or(QString()), QStringLiteral("landingSite:base-b-tn"));
    EXPECT_DOUBLE_EQ(fromSite.lon, 11.124);

    // A base without a position, a helicopter that is not in the store and an empty id all end in
    // the same unknown start, so callers need one check, isUnknownStart().
    for (const char* heli : {"h-2", "h-gone", ""}) {
        const TaskPoint none = FplFiling::plannedStart(store, QString::fromLatin1(heli));
        EXPECT_TRUE(FplFiling::isUnknownStart(none)) << heli;
        EXPECT_TRUE(none.lid.isEmpty());
        EXPECT_FALSE(none.via);
    }
}
