// Personnel: a paycheck is its owner's and its reviewers', service types the reviewers',
// authority templates the office's, a notice its editors' (a reader confirms only their own
// reading), a reading confirmation its reader's; a paycheck reaches its owner and reviewers.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesPersonnelTest {

// Otto owns the paycheck and is the subject of the authority request; pia has the same role but
// neither tie, so rows that differ between them turn on ownership, not on role.
class PersonnelRulesStore : public RuleStore {
public:
    PersonnelRulesStore()
    {
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("bea", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
        person("olga", {"secretary"});
        // The owner stands in the id, in "userId" and in the last argument; keep the three in step
        // when changing this record.
        put("paycheck", "paycheck:u-otto:2024-04", {{"userId", "u-otto"}, {"month", "2024-04"}, {"status", "draft"}}, "u-otto");
        // Stored beforehand so that a reader has a notice to confirm. "notice:2" is not stored,
        // which makes writing its title a publication.
        put("notice", "notice:1", {{"title", "Runway works"}});
        put("authorityDoc", "authorityDoc:1", {{"subjectId", "u-otto"}, {"status", "draft"}});
    }
};

TEST(DevServerPersonnelWriteRules, PayNoticesAndAuthorityRecordsKeepTheirWriters)
{
    PersonnelRulesStore store;
    // Several rules look inside the write. A reader may set "r." plus their own id on a notice and
    // no one else's; the subject of a request may fill in "v.name" but not "sentAt". In the last
    // row the fields name no person and no such record is stored, so "u-otto" can only come from
    // the id.
    expectWriteCases(store, {
        {"another's paycheck", "pia", "paycheck", "paycheck:u-otto:2024-04", {{"d.2024-04-02", 1}}, "you may not write another person's paycheck"},
        {"a pilot edits a service type", "pia", "serviceType", "serviceType:1", {{"name", "HEMS"}}, "only pay reviewers may change service types"},
        {"a reviewer edits one", "bea", "serviceType", "serviceType:1", {{"name", "HEMS"}}, ""},
        {"a pilot edits an authority template", "pia", "authorityTemplate", "authorityTemplate:1", {{"name", "x"}},
         "only the office may change authority templates"},
        {"a reader confirms her reading", "pia", "notice", "notice:1", {{"r.u-pia", "2024-05-01T07:00:00.000Z"}}, ""},
        {"a reader confirms another's", "pia", "notice", "notice:1", {{"r.u-otto", "2024-05-01T07:00:00.000Z"}},
         "you may only confirm that you read a notice"},
        {"a reader publishes a notice", "pia", "notice", "notice:2", {{"title", "Mine"}}, "only notice editors may publish notices"},
        {"a pilot fills in another's authority request", "pia", "authorityDoc", "authorityDoc:1", {{"v.name", "Otto"}},
         "you may not fill in this request"},
        {"its subject fills it in", "otto", "authorityDoc", "authorityDoc:1", {{"v.name", "Otto"}}, ""},
        {"its subject marks it sent", "otto", "authorityDoc", "authorityDoc:1", {{"sentAt", "2024-05-01T07:00:00.000Z"}},
         "only the server writes \"sentAt\""},
        {"another's reading confirmation", "pia", "readingConfirm", "reading:u-otto:2024-05-01:x1", {{"date", "2024-05-01"}},
         "only the person themself may write their reading confirmations"},
    });
}

TEST(DevServerPersonnelReadRules, APaycheckReachesItsOwnerAndTheReviewers)
{
    const PersonnelRulesStore store;
    // A paycheck is served or refused as a whole: the pilot's row expects no record at all, not
    // one with fields left out.
    expectReadCases(store, {
        {"its owner", "otto", "paycheck:u-otto:2024-04", true},
        {"another pilot", "pia", "paycheck:u-otto:2024-04", false},
        {"a reviewer", "bea", "paycheck:u-otto:2024-04", true},
    });
}

} // namespace WriteRulesPersonnelTest
} // namespace DevServer::Testing
