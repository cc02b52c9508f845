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
    for (std::string_view type : recordTypesWritten)
        EXPECT_TRUE(rules.has(QString::fromUtf8(type.data(), qsizetype(type.size())))) << type << " has no write rule";
}

TEST(DevServerWriteRuleTable, ATypeWithoutARuleIsRefusedAndATypeHasOneRuleOnly)
{
    RuleStore store;
    store.person("cora", {"creator"});
    EXPECT_EQ(store.refusal("u-cora", "note", "note:1", {{"text", "hello"}}), "the server takes no records of type \"note\"")
        << "even a creator writes only what the server knows";

    WriteRules rules;
    rules.add("note", [](const WriteRequest&) { return QString(); });
    EXPECT_THROW(rules.add("note", [](const WriteRequest&) { return QString(); }), std::logic_error);
    ReadFilters filters;
    filters.addAudience("note", [](const ReadRequest&) { return true; });
    EXPECT_THROW(filters.add("note", ReadFilters::Withholds::fields, [](const ReadRequest&) { return ReadDecision::whole(); }),
                 std::logic_error);
}

} // namespace WriteRulesTest
} // namespace DevServer::Testing
