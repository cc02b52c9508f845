// Routes that write or build a duty's records (its document made again, its weather fetched
// again) admit whom a write of that duty admits: its crew and the office, never a crew member
// of another base, whose refused call leaves the records as they were.
#include "server_fixture.h"

#include "store/store_lookup.h"

#include "model/lookups.h"

namespace DevServer::Testing {
namespace {

// Sets up one duty with a meteo form and three users, then posts to the two routes as each user
// and compares a field of the resulting record before and after. Setup writes its records straight
// into the store, so no posting rule applies to them, while the calls under test go through HTTP
// with the tokens collected at sign-in. A granted call must change the field; a refused one must
// leave it as it was.
class DevServerActionRoutes : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("lena", "lena's password", {}, {"pilot"});
        addUser("olga", "olga's password", {}, {"secretary"});
        for (const char* name : {"pia", "lena", "olga"}) tokens[name] = signIn(name, std::string(name) + "'s password");
        save("b-1", "base", {{"name", "North"}});
        save("act-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}, {"forms", JsonArray{"meteo"}}});
        // The commander entry is what ties pia to the duty. Lena has the same pilot role but is
        // not in the crew, so her role alone must not admit her.
        save("d-1", "duty", {{"activityId", "act-1"}, {"baseId", "b-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                             {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        save("form:meteo:d-1", "form", {{"formType", "meteo"}, {"dutyId", "d-1"}});
    }

    void save(const std::string& id, const std::string& type, JsonObject values)
    {
        auto db = server->database().lock();
        JsonObject fields;
        // Each plain value is wrapped with a stamp, so "North" is stored as {"v": "North", "t":
        // ...}; all fields share one stamp.
        for (auto& [key, value] : values) fields[key] = JsonObject{{"v", value}, {"t", "00000lvmtqo00-00000-test"}};
        RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test", startMillis);
    }

    // The stored record's field, as text; empty when absent.
    std::string stored(const QString& id, const char* key)
    {
        auto db = server->database().lock();
        const StoreLookup lookup(db);
        // The record is turned into text while the lock and the lookup still exist, so no pointer
        // into them leaves this method.
        const SyncRecord* record = lookup.get(id);
        return record ? JsonText::serializeStd((*record)[QLatin1String(key)]) : std::string();
    }

    std::map<std::string, std::string> tokens;
};

} // namespace

TEST_F(DevServerActionRoutes, ADutysDocumentAndWeatherAreMadeAgainOnlyByThoseWhoMayChangeTheDuty)
{
    const struct {
        const char* route;
        JsonObject body;
        QString record;
        const char* key;
    } routes[] = {
        {"/api/documents/regenerate", {{"formId", "form:meteo:d-1"}}, QStringLiteral("doc:form:meteo:d-1"), "version"},
        {"/api/meteo/refresh", {{"dutyId", "d-1"}}, QStringLiteral("meteo:d-1"), "fetchedAt"},
    };
    // Order matters: pia's call creates the record, so lena's refusal is checked against a real
    // value and not against an empty one.
    const struct {
        const char* who;
        int status;
    } callers[] = {{"pia", 200}, {"olga", 200}, {"lena", 403}};
    for (const auto& r : routes) {
        for (const auto& c : callers) {
            // Time must move between calls, or a second refresh could store the same fetchedAt and
            // look like no change.
            clock.advance(60'000);
            const std::string before = stored(r.record, r.key);
            const Answer answer = post(r.route, r.body, tokens.at(c.who));
            EXPECT_EQ(answer.status, c.status) << r.route << " by " << c.who << ": " << answer.body;
            if (c.status == 403) {
                EXPECT_EQ(answer.json.at("error"),
                          "only the crew of the duty, those who manage bases or people and the operation centre of its region may change it")
                    << r.route;
                EXPECT_EQ(stored(r.record, r.key), before) << r.route << ": a refused call changes nothing";
            } else {
                EXPECT_NE(stored(r.record, r.key), before) << r.route << " by " << c.who;
            }
        }
    }
    // Pia was admitted above, so 404 here comes from the unknown id.
    EXPECT_EQ(post("/api/documents/regenerate", JsonObject{{"formId", "form:none"}}, tokens.at("pia")).status, 404);
    EXPECT_EQ(post("/api/meteo/refresh", JsonObject{{"dutyId", "d-none"}}, tokens.at("pia")).status, 404);
}

} // namespace DevServer::Testing
