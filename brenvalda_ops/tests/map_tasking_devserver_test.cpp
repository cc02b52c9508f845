// A route planned on the map and sent: the tasking goes to the stand-in server, which keeps
// its sender, and the crew's device receives it; a plan sent by someone without the right to
// task is refused by the server.
#include "devserver_support.h"
#include "ui/map/tasking_plan.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class MapTaskingDevServer : public DevServerTest {
protected:
    std::shared_ptr<Device> person(const std::string& name, const JsonObject& fields)
    {
        auto d = signedInDevice(name);
        JsonObject all = fields;
        all["firstName"] = toJson(QString::fromStdString(name));
        all["active"] = true;
        store("u-" + name, "user", all);
        d->syncOnce();
        EXPECT_TRUE(spinUntil([&] { return d->repo.me() != nullptr; }, 2000));
        return d;
    }
    Json serverField(const std::string& id, const char* key)
    {
        const auto rec = server->record(id);
        if (!rec) return {};
        const auto it = rec->fields.find(key);
        return it == rec->fields.end() ? Json() : it->value().as_object().at("v");
    }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC); }

};

} // namespace

TEST_F(MapTaskingDevServer, ASentRouteReachesTheCrewWithItsSender)
{
    store("h-1", "helicopter", {{"registration", "I-BRVA"}, {"active", true}});
    auto centre = person("olga", {{"roles", JsonArray{"coc"}}, {"cocRegion", "all"}});
    auto crew = person("pia", {{"roles", JsonArray{"pilot"}}});

    TaskingPlan plan;
    plan.start(QStringLiteral("h-1"));
    plan.add(TaskPoint{.lat = 40.88, .lon = 14.29, .name = QStringLiteral("Napoli")});
    plan.add(TaskPoint{.lat = 40.62, .lon = 14.92, .name = QStringLiteral("Salerno"), .lid = QStringLiteral("12")});
    const QString id = sendTasking(centre->repo, plan, now()).id;
    centre->syncOnce();

    const std::string sid = id.toStdString();
    EXPECT_EQ(serverField(sid, "helicopterId"), Json("h-1"));
    EXPECT_EQ(serverField(sid, "status"), Json("active"));
    EXPECT_EQ(serverField(sid, "sentBy"), Json("u-olga"));
    ASSERT_TRUE(serverField(sid, "points").is_array());
    EXPECT_EQ(serverField(sid, "points").as_array().size(), 2u);

    crew->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return crew->repo.get(id) != nullptr; }, 2000));
    const Tasking received(*crew->repo.get(id));
    EXPECT_EQ(received.routeLabel(), QStringLiteral("Napoli → Salerno"));
    EXPECT_EQ(received.points()[1].lid, QStringLiteral("12"));
    EXPECT_TRUE(TaskingLookups::activeTasking(crew->repo, QStringLiteral("h-1"), now()));

    // The crew cannot send one; the server keeps nothing of the forged one.
    TaskingPlan own;
    own.start(QStringLiteral("h-1"));
    own.add(TaskPoint{.lat = 41.0, .lon = 14.0, .name = QStringLiteral("Caserta")});
    const QString forged = sendTasking(crew->repo, own, now()).id;
    crew->syncOnce();
    EXPECT_FALSE(server->record(forged.toStdString())) << "only those who may task can send";
}
