/*
 * Exercises the choice of a daily reading excerpt, from source text to confirmation record. Bodies
 * are cut into parts, forType gathers the parts that suit a helicopter type and a day, and pick
 * takes one of them by a hash of person and day. Confirmations feed back into pick, where they
 * hold the excerpt of their own date and rule it out on other dates. Tests that need records put
 * them into the store of a fixture local to the test; the splitting, hashing and file tests work
 * on plain values.
 */
#include "support/entity_fixture.h"
#include "skills/reading.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One unbroken run of a single character, so a part's length can be worked out by adding paragraph
// lengths and the breaks between them.
QString para(qsizetype length, QChar c = u'a') { return QString(length, c); }

// Builds by position, in the order types, id, document, page, text. An empty type list makes the
// excerpt a general one, which suits any helicopter type.
ReadingExcerpt excerpt(const char* id, QStringList types = {})
{
    return ReadingExcerpt{std::move(types), id, "Doc", "", QStringLiteral("Text of ") + id};
}

QStringList ids(const QList<ReadingExcerpt>& excerpts)
{
    QStringList out;
    for (const ReadingExcerpt& e : excerpts) out.append(e.id);
    return out;
}

// The first day of 2024 from the start whose hash for the person leaves (or does not leave)
// a remainder by 3.
QString dayWhere(const QString& personId, bool multipleOfThree, QDate from = QDate(2024, 1, 1))
{
    // The loop has no end date and stops only at a match, so it relies on the hash reaching the
    // wanted remainder. The key must be built exactly as pick builds it, person id, bar, ISO day,
    // or the days found here would not steer pick.
    for (QDate d = from;; d = d.addDays(1)) {
        const QString day = d.toString(Qt::ISODate);
        if ((ReadingRules::hash(personId + u'|' + day) % 3 == 0) == multipleOfThree) return day;
    }
}

} // namespace

TEST(ReadingParts, SplitsAtBlankLinesIntoReadableParts)
{
    struct Case {
        const char* what;
        QString text;
        // Lengths after joining. A part too short to keep may be listed here, since the loop below
        // filters the list before comparing.
        QList<qsizetype> lengths;
    };
    // Paragraphs are joined with a two-character break while the result is at most 700. Three of
    // 300 give 300 + 2 + 300 = 602, and a third would make 904, so it starts a new part. 349 + 2 +
    // 349 is exactly 700 and stays together. A paragraph of 900 is over the limit alone but is not
    // cut. In the mixed blank line case, trimming and uniform breaks give 40 + 2 + 40 + 2 + 10 =
    // 94.
    const Case cases[] = {
        {"three paragraphs of 300", para(300) + "\n\n" + para(300, u'b') + "\n\n" + para(300, u'c'), {602, 300}},
        {"79 characters", para(79), {}},
        {"80 characters", para(80), {80}},
        {"a long paragraph stays whole", para(50) + "\n\n" + para(900) + "\n\n" + para(90), {50, 900, 90}},
        {"exactly 700 joined", para(349) + "\n\n" + para(349), {700}},
        {"blank lines with blanks, tabs and CRLF", "  " + para(40) + "\r\n \t\r\n" + para(40) + "\n\t\n\n\n" + para(10), {94}},
        {"a single line break joins nothing", para(60) + "\n" + para(30), {91}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        const QStringList parts = ReadingRules::parts(c.text);
        QList<qsizetype> lengths;
        for (const QString& p : parts) lengths.append(p.size());
        // Parts shorter than 80 are dropped after joining.
        QList<qsizetype> expected;
        for (qsizetype l : c.lengths)
            if (l >= 80) expected.append(l);
        EXPECT_EQ(lengths, expected) << c.what;
    }
    // Lengths alone would not show which characters join the paragraphs, so one part is compared
    // as text.
    EXPECT_EQ(ReadingRules::parts(para(300) + "\n\n" + para(300, u'b'))[0], para(300) + "\n\n" + para(300, u'b'));
}

TEST(ReadingCandidates, NoticesCommunicationsAndShippedExcerpts)
{
    EntityFixture f;
    // Splits into 602 and 300 characters, which gives n1 two parts and makes its page text carry
    // part numbers.
    const QString body3 = para(300) + "\n\n" + para(300, u'b') + "\n\n" + para(300, u'c');
    f.put("notice", "n1", {{"title", "  Winch  "}, {"body", toJson(body3)}, {"heliTypes", JsonArray{"AW169"}}});
    // The blank title leads to the fallback name, one of two listed types is enough to match, and
    // the body has the smallest length that is kept.
    f.put("notice", "n2", {{"title", " "}, {"body", toJson(para(80))}, {"heliTypes", JsonArray{"aw139", "AW169"}},
                           {"validFrom", "2024-05-01"}, {"validUntil", "2024-05-31"}});
    // The next five notices each miss one condition on 10 May: n3 has not started, n4 ended the
    // day before, n5 is for another type, n6 is deleted and n7 names no type at all.
    f.put("notice", "n3", {{"body", toJson(para(100))}, {"heliTypes", JsonArray{"AW169"}}, {"validFrom", "2024-06-01"}});
    f.put("notice", "n4", {{"body", toJson(para(100))}, {"heliTypes", JsonArray{"AW169"}}, {"validUntil", "2024-05-09"}});
    f.put("notice", "n5", {{"body", toJson(para(100))}, {"heliTypes", JsonArray{"AW139"}}});
    f.put("notice", "n6", {{"body", toJson(para(100))}, {"heliTypes", JsonArray{"AW169"}}, {"_deleted", true}});
    f.put("notice", "n7", {{"body", toJson(para(100))}});
    f.put("smsEntry", "s1", {{"pageId", "communication"}, {"title", "Bird strikes"}, {"body", toJson(para(120))}});
    // Joined, the paragraphs would be 802 characters, over 700, so they stay two parts.
    f.put("smsEntry", "s2", {{"pageId", "communication"}, {"date", "2024-04-02"}, {"body", toJson(para(400) + "\n\n" + para(400))}});
    // Entries of another page are not reading material, and s4 below has no body to split.
    f.put("smsEntry", "s3", {{"pageId", "hazards"}, {"body", toJson(para(120))}});
    f.put("smsEntry", "s4", {{"pageId", "communication"}});
    // Given out of id order on purpose for the check: q1 comes out before q2. The lower case type
    // of q1 still matches, and q3 belongs to another type.
    const QList<ReadingExcerpt> shipped{excerpt("q2"), excerpt("q1", {"aw169"}), excerpt("q3", {"AW139"})};

    const QList<ReadingExcerpt> all = ReadingRules::forType(f.store, "AW169", "2024-05-10", shipped);
    EXPECT_EQ(ids(all), (QStringList{"n1#0", "n1#1", "n2#0", "q1", "q2", "s1#0", "s2#0", "s2#1"}));
    // The id must be in the list, because the iterator is dereferenced without a check for the
    // end.
    const auto byId = [&](const char* id) { return *std::find_if(all.begin(), all.end(), [&](auto& e) { return e.id == id; }); };
    // source() puts document and page together with a comma. The title is trimmed, and part
    // numbers count from 1 while the ids count from 0.
    EXPECT_EQ(byId("n1#0").source(), "Winch, Notice to crew, part 1 of 2");
    EXPECT_EQ(byId("n1#0").text.size(), 602);
    EXPECT_EQ(byId("n1#1").page, "Notice to crew, part 2 of 2");
    EXPECT_EQ(byId("n1#0").types, QStringList{"AW169"});
    EXPECT_EQ(byId("n2#0").source(), "Untitled notice, Notice to crew");
    EXPECT_EQ(byId("s1#0").source(), "Internal Safety Communication: Bird strikes") << "no date and one part: no page";
    // Without types a safety communication counts as general, so pick draws it from the general
    // pool.
    EXPECT_TRUE(byId("s1#0").types.isEmpty());
    EXPECT_EQ(byId("s2#1").source(), "Internal Safety Communication: Untitled, 2024-04-02, part 2 of 2");

    // By 2 June the window of n2 has closed and that of n3 has opened.
    EXPECT_EQ(ids(ReadingRules::forType(f.store, "aw169", "2024-06-02", shipped)),
              (QStringList{"n1#0", "n1#1", "n3#0", "q1", "q2", "s1#0", "s2#0", "s2#1"}))
        << "type names compare without regard to case";
    // A blank type name yields nothing, not even the general excerpts that suit any type.
    EXPECT_TRUE(ReadingRules::forType(f.store, "  ", "2024-05-10", shipped).isEmpty());
}

TEST(ReadingPick, StableForAPersonAndADayDifferentAcrossDays)
{
    // The value is that of a base 31 polynomial over the character codes: 97 * 961 + 98 * 31 + 99
    // = 96354.
    EXPECT_EQ(ReadingRules::hash("abc"), 96354);
    EXPECT_EQ(ReadingRules::hash(""), 0);
    // Unreduced powers of 31 would pass this bound long before 200 characters, so the hash has to
    // be brought back into range as it goes.
    EXPECT_LT(ReadingRules::hash(QString(200, u'\xffff')), qint64(1) << 31);

    const QList<ReadingExcerpt> excerpts{excerpt("a", {"AW169"}), excerpt("b"), excerpt("c", {"AW169"}), excerpt("d"),
                                         excerpt("e", {"AW169"})};
    // Both pools keep the order of the list above, which matters because pick indexes into them.
    const QStringList typed{"a", "c", "e"}, general{"b", "d"};

    struct Case {
        const char* person;
        bool multipleOfThree;
    };
    const Case cases[] = {{"p1", true}, {"p1", false}, {"crew-7", true}, {"crew-7", false}};
    for (const Case& c : cases) {
        const QString day = dayWhere(c.person, c.multipleOfThree);
        const qint64 h = ReadingRules::hash(QString::fromLatin1(c.person) + u'|' + day);
        const auto picked = ReadingRules::pick(excerpts, {}, day, c.person);
        ASSERT_TRUE(picked) << c.person;
        const QStringList& pool = c.multipleOfThree ? general : typed;
        // The remainder by 3 chooses the pool and the quotient chooses the place in it. A hash of
        // 99 leaves 0, so the general pool is used and 33 % 2 = 1 gives d. A hash of 100 leaves 1,
        // so the typed pool is used and 33 % 3 = 0 gives a.
        EXPECT_EQ(picked->id, pool[(h / 3) % pool.size()]) << c.person << " " << day.toStdString();
        EXPECT_EQ(ReadingRules::pick(excerpts, {}, day, c.person), picked) << "the same all day";
    }

    // Over a month one person sees several excerpts, both kinds, and the same ones again when
    // asked again.
    QSet<QString> seen;
    for (int i = 0; i < 30; ++i) {
        const QString day = QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate);
        const auto first = ReadingRules::pick(excerpts, {}, day, "p1");
        EXPECT_EQ(first, ReadingRules::pick(excerpts, {}, day, "p1"));
        seen.insert(first->id);
    }
    EXPECT_GE(seen.size(), 3);
    EXPECT_TRUE(seen.contains("b") || seen.contains("d"));
    EXPECT_TRUE(seen.contains("a") || seen.contains("c") || seen.contains("e"));

    // With only one kind the pool is that kind, whatever the hash.
    const QList<ReadingExcerpt> onlyTyped{excerpt("a", {"AW169"})};
    // The day points at the general pool, which is empty here; the next check does the reverse
    // with a day that points at the typed pool.
    EXPECT_EQ(ReadingRules::pick(onlyTyped, {}, dayWhere("p1", true), "p1")->id, "a");
    const QList<ReadingExcerpt> onlyGeneral{excerpt("b")};
    EXPECT_EQ(ReadingRules::pick(onlyGeneral, {}, dayWhere("p1", false), "p1")->id, "b");
    EXPECT_EQ(ReadingRules::pick({}, {}, "2024-01-01", "p1"), std::nullopt);
}

TEST(ReadingPick, ConfirmationsKeepTheDaysExcerptAndRetireOthers)
{
    EntityFixture f;
    const QList<ReadingExcerpt> excerpts{excerpt("a"), excerpt("b"), excerpt("c")};
    const QString today = "2024-05-10";
    // The excerpt is found from the first letter of its id, c being index 2, so this works only
    // while the ids run from a in list order. The person goes into the record id and is not passed
    // to fields.
    const auto confirm = [&](const QString& person, const QString& date, const QString& excerptId) {
        f.store.patch(ReadingConfirm::recordType, ReadingConfirm::idFor(person, date, excerptId),
                      ReadingConfirm::fields(excerpts[excerptId.front().unicode() - 'a'], date));
    };

    const auto unread = ReadingRules::pick(excerpts, {}, today, "p1");
    ASSERT_TRUE(unread);
    confirm("p1", today, unread->id);
    EXPECT_EQ(ReadingRules::pick(excerpts, ReadingLookups::readingConfirms(f.store, "p1"), today, "p1"), unread)
        << "the excerpt confirmed today stays today's excerpt";

    // On another day it is not offered again.
    for (int i = 1; i < 20; ++i) {
        const QString day = QDate(2024, 5, 10).addDays(i).toString(Qt::ISODate);
        // The confirmation is dated 10 May, so on these days its excerpt leaves the pool and two
        // remain.
        const auto next = ReadingRules::pick(excerpts, ReadingLookups::readingConfirms(f.store, "p1"), day, "p1");
        ASSERT_TRUE(next);
        EXPECT_NE(next->id, unread->id) << day.toStdString();
    }

    // Everything confirmed: no excerpt.
    for (const ReadingExcerpt& e : excerpts) confirm("p1", "2024-04-01", e.id);
    // The date is part of the record id, so the excerpt confirmed on 10 May now has a second
    // record for 1 April and the first one is still there. That is why the check for 10 May below
    // still returns it.
    EXPECT_EQ(ReadingRules::pick(excerpts, ReadingLookups::readingConfirms(f.store, "p1"), "2024-06-01", "p1"), std::nullopt);
    EXPECT_EQ(ReadingRules::pick(excerpts, ReadingLookups::readingConfirms(f.store, "p1"), today, "p1"), unread);

    // A confirmation that names the person only in "userId" counts for pick too.
    f.store.patch(ReadingConfirm::recordType, "legacy-1", {{"userId", "p2"}, {"excerptId", "a"}, {"date", "2024-01-01"}});
    f.store.patch(ReadingConfirm::recordType, "legacy-2", {{"userId", "p2"}, {"excerptId", "b"}, {"date", "2024-01-01"}});
    QList<ReadingConfirm> legacy;
    // This takes the confirmations of p1 as well, and p1 has confirmed all three excerpts. pick
    // must sort them by person itself, or p2 would be left with none.
    for (const SyncRecord* rec : f.store.ofType(ReadingConfirm::recordType)) legacy.append(ReadingConfirm(*rec));
    EXPECT_EQ(ReadingRules::pick(excerpts, legacy, "2024-05-10", "p2")->id, "c");
}

TEST(ReadingLookupsTest, ConfirmationsOfAPersonAndTheDutyType)
{
    EntityFixture f;
    f.put("readingConfirm", ReadingConfirm::idFor("p1", "2024-05-10", "x#0"), {{"excerptId", "x#0"}, {"date", "2024-05-10"}});
    // The id p10 begins with p1, so the person id must be compared up to its closing colon.
    f.put("readingConfirm", ReadingConfirm::idFor("p10", "2024-05-10", "x#0"), {{"excerptId", "x#0"}});
    f.put("readingConfirm", ReadingConfirm::idFor("p1", "2024-05-11", "y"), {{"excerptId", "y"}, {"_deleted", true}});
    f.put("note", ReadingConfirm::idFor("p1", "2024-05-12", "z"), {{"excerptId", "z"}});
    // The person part is empty here, so a lookup for an empty person id could match this record by
    // its prefix. It must return nothing instead.
    f.put("readingConfirm", "reading::2024-05-10:x", {{"excerptId", "x"}});
    const QList<ReadingConfirm> mine = ReadingLookups::readingConfirms(f.store, "p1");
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].id(), "reading:p1:2024-05-10:x#0");
    EXPECT_EQ(mine[0].excerptId(), "x#0");
    EXPECT_EQ(mine[0].date(), "2024-05-10");
    EXPECT_TRUE(ReadingLookups::readingConfirms(f.store, "").isEmpty());

    // The confirmation carries its own copy of source and text, so it can show what was read
    // without the excerpt.
    const ReadingExcerpt e{{}, "q1", "Manual", "page 4", "Read this"};
    const FieldChanges fields = ReadingConfirm::fields(e, "2024-05-10");
    EXPECT_EQ(*fields.find(u"source"), toJson(QStringLiteral("Manual, page 4")));
    EXPECT_EQ(*fields.find(u"text"), toJson(QStringLiteral("Read this")));

    f.put("heliType", "t1", {{"name", "AW169"}});
    f.put("heliType", "t2", {});
    f.put("helicopter", "h1", {{"typeId", "t1"}});
    f.put("helicopter", "h2", {{"typeId", "t2"}});
    f.put("helicopter", "h3", {{"typeId", "missing"}});
    // An empty name and no value differ: d2 reaches a type record without a name, while d3, d4 and
    // d5 break off at a missing type, a missing helicopter and a missing helicopter id.
    const std::pair<const char*, std::optional<QString>> duties[] = {
        {"d1", "AW169"}, {"d2", ""}, {"d3", std::nullopt}, {"d4", std::nullopt}, {"d5", std::nullopt}};
    f.put("duty", "d1", {{"helicopterId", "h1"}});
    f.put("duty", "d2", {{"helicopterId", "h2"}});
    f.put("duty", "d3", {{"helicopterId", "h3"}});
    f.put("duty", "d4", {{"helicopterId", "gone"}});
    f.put("duty", "d5", {{"date", "2024-05-10"}});
    for (const auto& [id, type] : duties) EXPECT_EQ(ReadingLookups::dutyTypeName(f.store, Duty(*f.store.get(id))), type) << id;
}

TEST(ReadingExcerpts, ShippedFileAndItsForm)
{
    const QList<ReadingExcerpt>& shipped = ReadingExcerpt::shipped();
    ASSERT_FALSE(shipped.isEmpty());
    QSet<QString> unique;
    for (const ReadingExcerpt& e : shipped) {
        // A repeated id would make the set smaller than the list, which the size comparison after
        // the loop catches.
        unique.insert(e.id);
        EXPECT_FALSE(e.document.isEmpty()) << e.id.toStdString();
        EXPECT_TRUE(e.page.startsWith("page ")) << e.id.toStdString();
        EXPECT_GE(e.text.size(), 80) << e.id.toStdString();
    }
    EXPECT_EQ(unique.size(), shipped.size());

    // Numbers are accepted as texts for id, page and types, the page gains its leading word, and a
    // null among the types is dropped.
    const auto e = ReadingExcerpt::fromJson(JsonObject{{"id", 7}, {"document", "OM-A"}, {"page", 12}, {"text", "T"},
                                                       {"types", JsonArray{"AW169", 3, nullptr}}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "7");
    EXPECT_EQ(e->source(), "OM-A, page 12");
    EXPECT_EQ(e->types, (QStringList{"AW169", "3"}));
    // An id alone is enough to read an excerpt, and missing types make it general.
    EXPECT_TRUE(ReadingExcerpt::fromJson(JsonObject{{"id", "x"}})->types.isEmpty());

    QTemporaryDir dir;
    EXPECT_TRUE(ReadingExcerpt::loadFile(dir.filePath("missing.json")).isEmpty());
    QFile bad(dir.filePath("bad.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Cut off in the middle of an object, so the parser fails; the result is an empty list, the
    // same as for a file that does not exist.
    bad.write("[{\"id\": ");
    bad.close();
    EXPECT_TRUE(ReadingExcerpt::loadFile(bad.fileName()).isEmpty());
    EXPECT_TRUE(ReadingExcerpt::listFromJson(JsonObject{}).isEmpty());
}

TEST(ReadingLookupsTest, APersonIdWithAColonFindsItsConfirmations)
{
    EntityFixture f;
    f.put("readingConfirm", ReadingConfirm::idFor("ext:7", "2024-05-10", "x"), {{"excerptId", "x"}});
    f.put("readingConfirm", ReadingConfirm::idFor("ext", "2024-05-11", "y"), {{"excerptId", "y"}});
    const auto ids = [&](const QString& person) {
        QStringList out;
        for (const ReadingConfirm& c : ReadingLookups::readingConfirms(f.store, person)) out.append(c.id());
        return out;
    };
    EXPECT_EQ(ids("ext:7"), QStringList{"reading:ext:7:2024-05-10:x"});
    // The prefix for ext also fits the id of ext:7. The two come in the order they were put, not
    // sorted by id.
    EXPECT_EQ(ids("ext"), (QStringList{"reading:ext:7:2024-05-10:x", "reading:ext:2024-05-11:y"}))
        << "the id alone cannot tell where a person id ends";
}
