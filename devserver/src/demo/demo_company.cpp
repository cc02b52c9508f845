/*
 * Seeds the areas in list order through one Demo::Context, posting an area's queue before the next
 * begins. A marker in the store's meta data tells a finished seed from one that threw on the way.
 */
#include "demo/demo_company.h"

#include "demo/demo_areas.h"
#include "server.h"
#include "store/record_store.h"
#include "store/schema.h"

namespace DevServer::DemoCompany {

namespace {

// "started" while a seed runs, "done" after it: a data set left half seeded says so.
constexpr std::string_view demoSeedMeta = "demoSeed";

void markDemoSeed(Server& server, std::string_view state)
{
    auto db = server.database().lock();
    writeMeta(db, demoSeedMeta, state);
}

} // namespace

bool isEmpty(Server& server)
{
    auto db = server.database().lock();
    auto stmt = db.prepare("SELECT COUNT(*) FROM accounts");
    stmt.step();
    return stmt.integer(0) == 0 && RecordStore::count(db) == 0;
}

bool unfinished(Server& server)
{
    auto db = server.database().lock();
    return readMeta(db, demoSeedMeta) == "started";
}

std::vector<DemoUser> seed(Server& server, DemoSize size)
{
    markDemoSeed(server, "started");
    Demo::Context demo(server, size);
    for (const auto& [name, area] : Demo::areas) {
        try {
            area(demo);
            // Inside the try, so that a refusal of the area's last batch is reported under its own
            // name and not under that of the next area.
            demo.flush();
        } catch (const std::exception& e) {
            throw Demo::SeedError(std::string("The demo company could not be seeded (") + name + "): " + e.what());
        }
    }
    markDemoSeed(server, "done");
    return demo.users();
}

} // namespace DevServer::DemoCompany
