// The write rules as a table: every record type the program writes has exactly one rule, and
// a type the server does not know is refused.

#include "rule_store.h"

#include "record_types_written.h"

#include <stdexcept>

namespace DevServer::Testing {
namespace WriteRulesTest {

TEST(DevServerWriteRuleTable, EveryRecordTypeTheProgramWritesHasARule)
{
    const WriteRules& rules = WriteRules::standard();
    // A string view need not end in a zero byte, so its length is passed along. The type is
    // printed on failure, since the loop goes on and may report several.
    for (std::string_view type : recordTypesWritten)
        EXPECT_TRUE(rules.has(QString::fromUtf8(type.data(), qsizetype(type.size())))) << type << " has no write rule";
}

TEST(DevServerWriteRuleTable, ATypeWithoutARuleIsRefusedAndATypeHasOneRuleOnly)
{
    RuleStore store;
    store.person("cora", {"creator"});
    EXPECT_EQ(store.refusal("u-cora", "note", "note:1", {{"text", "hello"}}), "the server takes no records of type \"note\"")
        << "even a creator writes only what the server knows";

    // A fresh table, so the second "note" can only clash with the first.
    WriteRules rules;
    rules.add("note", [](const WriteRequest&) { return QString(); });
    EXPECT_THROW(rules.add("note", [](const WriteRequest&) { return QString(); }), std::logic_error);
    ReadFilters filters;
    // Registered through one method and then through the other: both fill the same single place
    // for a type, so mixing them must throw as well.
    filters.addAudience("note", {}, [](const ReadRequest&) { return true; });
    EXPECT_THROW(filters.add("note", ReadFilters::Withholds::fields, {}, [](const ReadRequest&) { return ReadDecision::whole(); }),
                 std::logic_error);
}

// A rule is shown the record's id and the fields it names, nothing else, on every path.
TEST(DevServerWriteRuleTable, AReadRuleIsShownOnlyTheFieldsItNames)
{
    RuleStore store;
    store.person("pia", {"pilot"});
    store.put("note", "note:1", {{"owner", "u-olga"}, {"p.x", true}, {"secret", true}});
    store.put("note", "note:2", {{"owner", "u-olga"}, {"secret", true}});
    ReadFilters filters;
    // "keys" admits fields by exact name and "alsoKeys" by a test on the name, here anything
    // starting with "p.". "secret" is left out on purpose although the rule below asks for it.
    filters.addAudience("note", {.keys = {QStringLiteral("owner")}, .alsoKeys = +[](QStringView key) { return key.startsWith(u"p."); }},
                        [](const ReadRequest& r) {
                            // For "note:1" the owner differs from the reader, but "p.x" is
                            // admitted and the rule says yes. For "note:2" only "secret" could say
                            // yes; it is stored, so a false answer proves that it was kept from
                            // the rule.
                            return r.record.str("owner") == r.readerId || r.record.has("p.x") || r.record.has("secret");
                        });
    const auto decide = [&](const char* id, bool seeingAll) {
        // The looked-up record is dereferenced at once, so pass only ids stored above.
        const ReadRequest request{*store.lookup.get(QString::fromLatin1(id)), QStringLiteral("u-pia"), store.personOf("u-pia"),
                                  store.lookup, store.now()};
        return (seeingAll ? filters.decideSeeingAll(request) : filters.decide(request)).served;
    };
    EXPECT_TRUE(decide("note:1", false)) << "a key the rule admits";
    EXPECT_FALSE(decide("note:2", false)) << "a field the rule does not name reads as absent";
    EXPECT_TRUE(decide("note:2", true));
}

} // namespace WriteRulesTest
} // namespace DevServer::Testing
