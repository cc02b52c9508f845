// Licence applications: which licence a course names, what the package still misses (documents
// covered by held skills, the private licence's flight experience with its simulator credit),
// what the profile gives for the form, and files only ever appended. And who may write the
// skill, course and package fields of a person.
#include "model/lookups.h"
#include "logbook/logbook_entries.h"
#include "model/lookups.h"
#include "personnel/ato_licence.h"
#include "skills/skill_rights.h"
#include "support/skills_fixture.h"

#include <gtest/gtest.h>

namespace {

// Keeps all its helpers on one person, u-lia. A test calls pilot first, then opening if it needs a
// logbook, and then package.
struct AtoFixture : SkillsFixture {
    Person pilot(JsonObject fields = {})
    {
        // The names are set after the caller's fields, so they win over any firstName or lastName
        // passed in.
        fields["firstName"] = "Lia";
        fields["lastName"] = "Conti";
        return person("u-lia", {"pilot"}, fields);
    }
    void opening(JsonObject minutes)
    {
        // The licence number is added to whatever minutes are given, so even an opening with no
        // minutes gives the form a licence.
        minutes["licence"] = "IT.FCL.PPL(H).77";
        put("logOpening", LogOpening::idOf("u-lia"), minutes);
    }
    // Looks the person up again on each call, so a patch made in between is seen. The lookup is
    // dereferenced unchecked, which means pilot must have run first. The fixed day 2024-05-01 is
    // what expiry dates are measured against.
    AtoPackage package(AtoLicence l) { return AtoPackage(store, *Lookups::person(store, QStringLiteral("u-lia")), l, "2024-05-01"); }
    int requiredCount(AtoLicence l)
    {
        int n = 0;
        // required adds 1 or 0, so the sum is the number of required documents.
        for (const AtoDocSpec& d : AtoLicences::docs(l)) n += d.required;
        return n;
    }
};

QStringList atoIds(const QList<AtoDocSpec>& docs)
{
    QStringList out;
    for (const AtoDocSpec& d : docs) out << d.id;
    return out;
}

} // namespace

TEST(AtoLicences, TheLicenceANameSpeaksOf)
{
    // Case is ignored, and the name has to stand as a word of its own: "CPL(H)" counts but "PPLH"
    // doesn't. When two are named, as in "atpl/cpl", the result is cpl.
    const std::pair<const char*, std::optional<AtoLicence>> cases[] = {
        {"CPL(H) course", AtoLicence::cpl}, {"ATPL theory", AtoLicence::atpl}, {"atpl/cpl", AtoLicence::cpl},
        {"PPLH", std::nullopt},             {"ppl", AtoLicence::ppl},          {"Night rating", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(AtoLicences::forSkillName(QString::fromUtf8(name)), expected) << name;
}

TEST(AtoLicences, DocumentListsStartWithTheFormAndOnlyThePrivateLicenceCountsHours)
{
    for (AtoLicence l : allAtoLicences) EXPECT_EQ(AtoLicences::docs(l).first().id, "form");
    // The sizes are pinned, so adding or removing a document for a licence means changing them
    // here too.
    EXPECT_EQ(AtoLicences::docs(AtoLicence::ppl).size(), 13);
    EXPECT_EQ(AtoLicences::docs(AtoLicence::cpl).size(), 14);
    EXPECT_EQ(AtoLicences::docs(AtoLicence::atpl).size(), 14);
    EXPECT_EQ(AtoLicences::experience(AtoLicence::ppl).size(), 5);
    EXPECT_TRUE(AtoLicences::experience(AtoLicence::cpl).isEmpty());
    EXPECT_TRUE(AtoLicences::formAsset(AtoLicence::ppl).has_value());
    EXPECT_FALSE(AtoLicences::formAsset(AtoLicence::atpl).has_value());
}

TEST(AtoPackage, NothingAddedNoSkillsNoLogbook)
{
    AtoFixture f;
    f.pilot();
    const AtoPackage ppl = f.package(AtoLicence::ppl);
    // With nothing added and no skill held, exactly the required documents are missing; optional
    // ones are not reported.
    EXPECT_EQ(ppl.missingDocs().size(), f.requiredCount(AtoLicence::ppl));
    // The four counted requirements; the 185 km flight is checked by hand and never missing.
    ASSERT_EQ(ppl.missingExperience().size(), 4);
    for (const AtoExperienceState& s : ppl.experience()) EXPECT_EQ(s.minutes, 0);
    // The last requirement is the flight checked by hand: it is never met and its share stays 0,
    // yet it isn't among the missing ones.
    EXPECT_EQ(ppl.experience().last().share(), 0.0);
    EXPECT_FALSE(ppl.experience().last().met());
    const AtoPackage cpl = f.package(AtoLicence::cpl);
    EXPECT_TRUE(cpl.experience().isEmpty());
    EXPECT_TRUE(cpl.missingExperience().isEmpty());
}

TEST(AtoPackage, SimulatorTimeCountsUpToFiveHoursTowardsTheTotal)
{
    // In minutes, with the credit capped at 300: 1800 + 420 gives 2100, not 2220, while 1800 + 180
    // gives the full 1980.
    const std::tuple<int, int, qint64> cases[] = {{1800, 420, 2100}, {1800, 180, 1980}, {0, 0, 0}};
    for (const auto& [total, sim, reached] : cases) {
        // A new fixture in each round keeps one case's logbook opening out of the next.
        AtoFixture f;
        f.pilot();
        f.opening({{"helicopter.m.total", total}, {"helicopter.m.sim", sim}, {"helicopter.m.dual", 1500}});
        const AtoPackage p = f.package(AtoLicence::ppl);
        EXPECT_EQ(p.experience()[0].minutes, reached) << total << "+" << sim;
        EXPECT_TRUE(p.experience()[1].met()) << "dual counts its own column only";
    }
    AtoFixture f;
    f.pilot();
    f.opening({{"helicopter.m.total", 1800}, {"helicopter.m.sim", 480}});
    const AtoExperienceState first = f.package(AtoLicence::ppl).experience()[0];
    // 480 simulator minutes also count as 300, so 2100 of the 2700 needed are reached, a share of
    // about 0.78.
    EXPECT_NEAR(first.share(), 2100.0 / 2700.0, 1e-9);
    EXPECT_FALSE(first.met());
}

TEST(AtoPackage, HeldSkillsCoverDocumentsOnlyWhileHeld)
{
    // Measured against 2024-05-01, the first date has passed and the document is missing again.
    // The second is only 19 days ahead, but the skill is still held and covers it.
    const std::pair<const char*, bool> cases[] = {{"2024-04-20", false}, {"2024-05-20", true}, {"2025-04-01", true}};
    for (const auto& [expires, covered] : cases) {
        AtoFixture f;
        // A class 2 medical taken a year before: expiring soon, almost gone, or valid.
        f.pilot({{"skill.medical2", AtoFixture::holding("2023-05-21", expires)}});
        const QStringList missing = atoIds(f.package(AtoLicence::ppl).missingDocs());
        EXPECT_EQ(!missing.contains("medical"), covered) << expires;
    }
}

TEST(AtoPackage, FilesAreAppendedAndMalformedEntriesSkipped)
{
    AtoFixture f;
    // The medical list has one usable entry, one without a blob and one that is no object. Only
    // the first may come through, and the bad ones must not take it with them.
    f.pilot({{"ato.ppl", JsonObject{{"medical", JsonArray{JsonObject{{"blob", "b1"}, {"name", "scan.pdf"}, {"pdf", true}}, JsonObject{{"name", "x"}},
                                                            "junk"}},
                                    {"tax", "not a list"}}}});
    const AtoPackage p = f.package(AtoLicence::ppl);
    ASSERT_EQ(p.addedFor("medical").size(), 1);
    EXPECT_TRUE(p.addedFor("medical")[0].pdf);
    // addPatch only returns the changes; the store is altered by the patch call on the next line.
    const FieldChanges patch = p.addPatch("medical", AtoFile{"b2", "photo", false});
    f.store.patch("user", "u-lia", patch);
    // Read through a new package, to see the stored state. The old file must still come first,
    // since a patch that replaced the list would lose it.
    const QList<AtoFile> files = f.package(AtoLicence::ppl).addedFor("medical");
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].blob, "b1");
    EXPECT_EQ(files[1].blob, "b2");
    EXPECT_FALSE(atoIds(f.package(AtoLicence::ppl).missingDocs()).contains("medical"));
    EXPECT_TRUE(atoIds(f.package(AtoLicence::ppl).missingDocs()).contains("tax")) << "an entry that is no list adds nothing";
}

TEST(AtoPackage, ProfileValuesForTheForm)
{
    AtoFixture f;
    f.pilot({{"address.city", " Bolzano "}, {"phone", "+39 333"}});
    // Asked before the opening exists, because the licence number comes from the logbook and not
    // from the person's record.
    EXPECT_EQ(f.package(AtoLicence::ppl).profile("licence"), "") << "no logbook opening";
    f.opening({});
    const AtoPackage p = f.package(AtoLicence::ppl);
    EXPECT_EQ(p.profile("name"), "Lia Conti");
    // The spaces around the stored city are trimmed.
    EXPECT_EQ(p.profile("city"), "Bolzano");
    EXPECT_EQ(p.profile("phone"), "+39 333");
    EXPECT_EQ(p.profile("email"), "");
    EXPECT_EQ(p.profile("licence"), "IT.FCL.PPL(H).77");
    // A key the profile doesn't know gives an empty text, just like a known one without a value.
    EXPECT_EQ(p.profile("anything"), "");
}

TEST(SkillRights, WhoWritesWhichFieldsOfAPersonsRecord)
{
    SkillsFixture f;
    const Person pilot = f.person("u-p", {"pilot"});
    const Person office = f.person("u-o", {"secretary"});
    struct Case {
        // Points at one of the two persons above, which therefore have to outlive the table.
        const Person* writer;
        const char* personId;
        const char* key;
        bool allowed;
    };
    // On their own record pilots may write courseDone, ato and ordinary fields such as firstName,
    // but not skill, skillAccess, courseTask or courseAuth. On another person's record even
    // courseDone and ato are refused. The secretary may write a pilot's skill and courseAuth
    // fields, though not courseCert.
    const Case cases[] = {
        {&pilot, "u-p", "skill.ca", false},         {&pilot, "u-p", "skillAccess.ca", false}, {&pilot, "u-p", "skill.atpl", false},
        {&office, "u-p", "skill.ca", true},
        {&pilot, "u-p", "skillAccess.crm", false},  {&pilot, "u-p", "courseDone.crm", true},  {&pilot, "u-p", "courseTask.crm", false},
        {&pilot, "u-p", "courseAuth.crm", false},   {&pilot, "u-p", "ato.ppl", true},         {&pilot, "u-o", "ato.ppl", false},
        {&pilot, "u-o", "courseDone.crm", false},   {&office, "u-p", "skill.atpl", true},     {&office, "u-p", "courseAuth.crm", true},
        {&office, "u-p", "courseCert.crm", false},  {&pilot, "u-p", "firstName", true},
    };
    // refusal returns the reason as text, so an empty result means the write is allowed.
    for (const Case& c : cases)
        EXPECT_EQ(SkillRights::refusal(*c.writer, c.personId, c.key).isEmpty(), c.allowed) << qPrintable(c.writer->id()) << " " << c.key;
    // Without a known writer the change is refused.
    EXPECT_FALSE(SkillRights::refusal(std::nullopt, "u-p", "skill.ca").isEmpty());
}
