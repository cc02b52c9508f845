// A planner's staged month of roster edits through the stand-in server to a crew member's
// device: accepted in one go it arrives exactly as staged, with notices whose author is the
// server-checked stamp; discarded it leaves nothing anywhere.
#include "devserver_support.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "roster/presentation_team.h"
#include "roster/roster_paint.h"
#include "ui/base/roster_edit.h"

using namespace ServiceTest;

namespace {

class RosterStagingDevServer : public DevServerTest {
protected:
    void SetUp() override
    {
        planner = person("piet", {{"roles", JsonArray{"pilot"}}, {"firstName", "Piet"}, {"accessAdd", JsonArray{"fn.manageBases"}}});
        pia = person("pia", {{"roles", JsonArray{"pilot"}}, {"firstName", "Pia"}});
        otto = person("otto", {{"roles", JsonArray{"copilot"}}, {"firstName", "Otto"}});
        planner->repo.patch("base", "b1", {{"name", "North"}});
        planner->repo.patch("activity", "a1", {{"baseId", "b1"}, {"name", "HEMS"}});
        planner->syncOnce();
        pia->syncOnce();
    }

    std::shared_ptr<Device> person(const std::string& name, const JsonObject& values)
    {
        auto d = personDevice(name, values);
        EXPECT_TRUE(d->repo.me()) << name;
        return d;
    }

    // June 2024: Pia on every day shift, Otto on the first ten.
    void paintTheMonth()
    {
        const Activity hems = *Lookups::activity(planner->repo, QStringLiteral("a1"));
        RosterEditing::start(planner->repo);
        for (int d = 1; d <= 30; ++d) {
            const QString day = QStringLiteral("2024-06-%1").arg(d, 2, 10, QLatin1Char('0'));
            RosterPaint::paintRoster(planner->repo, hems, day, Shift::day, BrushMode::add, {QStringLiteral("u-pia")});
            if (d <= 10) RosterPaint::paintRoster(planner->repo, hems, day, Shift::day, BrushMode::add, {QStringLiteral("u-otto")});
        }
        // The planner parks herself off one day: a staged day state.
        planner->repo.patch("dayStatus", Ids::dayStatus("2024-06-15"), {{"date", "2024-06-15"}, {"p.u-piet", "off"}});
    }

    std::shared_ptr<Device> planner, pia, otto;
};

} // namespace

TEST_F(RosterStagingDevServer, AnAcceptedMonthArrivesAsStagedWithNoticesByTheirStampAuthor)
{
    paintTheMonth();
    ASSERT_EQ(planner->repo.stagedCount(), 31);
    EXPECT_EQ(planner->repo.pendingCount(), 0) << "nothing staged waits for the server";
    planner->syncOnce();
    pia->syncOnce();
    EXPECT_FALSE(pia->repo.get(Ids::roster("a1", "2024-06-01", "day"))) << "staged edits stay on the planner's device";

    QHash<QString, JsonObject> staged;
    for (const Repo::StagedChange& c : planner->repo.stagedChanges()) staged.insert(c.after->id, c.after->values());
    const std::int64_t acceptedAt = planner->repo.wallMillis();
    EXPECT_EQ(RosterEditing::accept(planner->repo), 2) << "Pia and Otto are told, the planner is not";
    planner->syncOnce();
    EXPECT_EQ(planner->repo.pendingCount(), 0) << planner->sync.errorText().toStdString();
    pia->syncOnce();

    for (auto it = staged.cbegin(); it != staged.cend(); ++it) {
        const SyncRecord* arrived = pia->repo.get(it.key());
        ASSERT_TRUE(arrived) << it.key().toStdString();
        EXPECT_EQ(arrived->values(), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(Lookups::roster(pia->repo, "a1", "2024-06-05", Shift::day)->people(), (QStringList{"u-pia", "u-otto"}));

    const QList<AppNotification> told = NotificationLookups::notificationsOf(pia->repo, QStringLiteral("u-pia"),
                                                                             {.today = QDate(2024, 5, 1)});
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().title(), "Your roster changed on 30 days");
    // Told at the device's time of the accept, not the machine's.
    EXPECT_EQ(QDateTime::fromString(told.first().record().str(u"at").value_or(QString()), Qt::ISODateWithMs).toMSecsSinceEpoch(), acceptedAt);
    EXPECT_FALSE(told.first().record().has(u"by"));
    EXPECT_FALSE(told.first().record().has(u"byName")) << "no self-declared author";
    // The server took the fields as written by the signed-in planner.
    EXPECT_EQ(told.first().record().field(u"title")->b, QStringLiteral("u-piet"));
    const auto stored = server->record(told.first().id().toStdString());
    ASSERT_TRUE(stored);
}

// A staged change that names an id of no person (another record's, or none at all) tells only
// the people among them.
TEST_F(RosterStagingDevServer, OnlyPeopleAreToldOfAnAcceptedChange)
{
    const Activity hems = *Lookups::activity(planner->repo, QStringLiteral("a1"));
    RosterEditing::start(planner->repo);
    RosterPaint::paintRoster(planner->repo, hems, QStringLiteral("2024-06-03"), Shift::day, BrushMode::add,
                             {QStringLiteral("u-pia"), QStringLiteral("b1"), QStringLiteral("u-ghost")});
    EXPECT_EQ(RosterEditing::accept(planner->repo), 1);
    planner->syncOnce();
    EXPECT_EQ(planner->repo.pendingCount(), 0) << planner->sync.errorText().toStdString();
    for (const char* notPerson : {"b1", "u-ghost"})
        EXPECT_TRUE(NotificationLookups::notificationsOf(planner->repo, QString::fromLatin1(notPerson), {.today = QDate(2024, 5, 1)}).isEmpty())
            << notPerson;
}

TEST_F(RosterStagingDevServer, ADiscardedMonthLeavesNothing)
{
    paintTheMonth();
    planner->repo.discardStaged();
    EXPECT_FALSE(planner->repo.isStaging());
    EXPECT_FALSE(Lookups::roster(planner->repo, "a1", "2024-06-05", Shift::day));
    EXPECT_FALSE(planner->repo.get(Ids::dayStatus("2024-06-15")));
    planner->syncOnce();
    pia->syncOnce();
    for (int d = 1; d <= 30; ++d) {
        const std::string id = Ids::roster("a1", QStringLiteral("2024-06-%1").arg(d, 2, 10, QLatin1Char('0')), "day").toStdString();
        EXPECT_FALSE(server->record(id)) << id;
    }
    EXPECT_FALSE(server->record(Ids::dayStatus("2024-06-15").toStdString()));
    EXPECT_TRUE(NotificationLookups::notificationsOf(pia->repo, QStringLiteral("u-pia"), {.today = QDate(2024, 5, 1)}).isEmpty());
}

TEST_F(RosterStagingDevServer, SamplePeopleAreMadeOnlyByAPeopleManager)
{
    // The planner edits the roster but may not manage people: nothing is made, nothing sent.
    const auto refused = PresentationTeam::make(planner->repo, {TeamSlot::captain, TeamSlot::copilot},
                                                planner->repo.signedInPerson());
    EXPECT_FALSE(refused.refusal.isEmpty());
    EXPECT_FALSE(planner->repo.get("sample-presentation-tavio"));

    // A forged write of the same record from that device is refused by the server.
    planner->repo.patch("user", "sample-presentation-tavio", {{"firstName", "Tavio"}, {"sample", true}});
    planner->syncOnce();
    EXPECT_FALSE(server->record("sample-presentation-tavio"));

    auto office = person("olga", {{"roles", JsonArray{"secretary"}}, {"firstName", "Olga"}});
    office->syncOnce();
    const auto made = PresentationTeam::make(office->repo, {TeamSlot::captain, TeamSlot::copilot},
                                             office->repo.signedInPerson());
    ASSERT_TRUE(made.refusal.isEmpty());
    office->syncOnce();
    EXPECT_EQ(office->repo.pendingCount(), 0) << office->sync.errorText().toStdString();
    const auto stored = server->record("sample-presentation-tavio");
    ASSERT_TRUE(stored);
    pia->syncOnce();
    const SyncRecord* arrived = pia->repo.get("sample-presentation-tavio");
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(arrived->flag(u"sample"));
}
