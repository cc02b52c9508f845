// The administrator's day: a backup of the company; a new helicopter type with its
// mass-and-balance configuration, a new base with an activity (its duty tasks and documents)
// and a right given to a person, all made while the server is away; a server setting; the
// activity log that shows what she did; and the backup restored on a new server.
#include "journey_harness.h"

#include "duty/duty_tasks.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "store/backups.h"
#include "store/schema.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace Journey;

namespace {

class AdminJourney : public JourneyTest {
protected:
    // The record of that type that was not there before, once the screen made it.
    const SyncRecord* newRecord(const QString& type, const std::set<QString>& before)
    {
        const SyncRecord* made = nullptr;
        EXPECT_TRUE(waitFor([&] {
            for (const SyncRecord* r : records(type))
                if (!before.contains(r->id)) made = r;
            return made != nullptr;
        })) << "no new " << type.toStdString();
        return made;
    }
    std::set<QString> idsOf(const QString& type)
    {
        std::set<QString> out;
        for (const SyncRecord* r : records(type)) out.insert(r->id);
        return out;
    }
    // The visible section card of a screen that names its cards alike, by its title.
    SectionCard* cardTitled(const QString& name, const QString& title)
    {
        SectionCard* found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (SectionCard* c : top->findChildren<SectionCard*>(name))
                    if (c->isVisible() && c->title() == title) return (found = c) != nullptr;
            return false;
        })) << "no card " << title.toStdString();
        return found;
    }
    // The backups listed on the backup screen, by their tiles' names.
    std::set<QString> backupTiles()
    {
        std::set<QString> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->isVisible() && w->objectName().startsWith(u"backup-tile-") && w->objectName() != u"backup-tile-subtitle")
                    out.insert(w->objectName());
        return out;
    }
    DevServer::DemoUser demoUser(const std::string& username)
    {
        for (const DevServer::DemoUser& u : seededCompany().users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return {};
    }
    QString dataFolder() { return QString::fromStdString(server->server().options().dataDir); }
    // The server stops for good; a new one starts on the same address from the backup, into a
    // data folder of its own, as the devserver's --restore does.
    void restoreServerFrom(const QString& zip)
    {
        const int port = server->port();
        serverAway();
        folders.push_back(makeTestDir());
        const std::string fresh = folders.back()->path().toStdString() + "/data";
        DevServer::Backups::restoreInto(zip.toStdString(), fresh);
        auto restored = journeyServer(fresh);
        restored->clock.advance(clock.nowMillis() - restored->clock.nowMillis());
        restored->stop();
        // The old server goes first: it holds its port while it is away.
        server = std::move(restored);
        server->start(port);
    }
    // How many backups the server keeps, as its settings say.
    std::int64_t serverConfig()
    {
        auto db = server->server().database().lock();
        const std::optional<std::string> config = DevServer::readMeta(db, "config");
        if (!config) return 10; // the default
        const boost::json::value v = boost::json::parse(*config);
        const auto* keep = v.as_object().at("backup").as_object().if_contains("keep");
        return keep ? keep->to_number<std::int64_t>() : -1;
    }
    // Ticks or clears the leaf of a tick tree as the person does: a click on its box.
    void tapLeaf(const QString& key)
    {
        QWidget* leaf = find<QWidget>(QStringLiteral("tick-") + key);
        ASSERT_NE(leaf, nullptr);
        auto* box = leaf->findChild<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(box, nullptr) << key.toStdString() << " has no box";
        click(box);
    }
};

TEST_P(AdminJourney, HerDayFromABackupToItsRestore)
{
    const DevServer::DemoUser ada = company("ada.creator");
    openProgram(ada);
    ASSERT_FALSE(HasFatalFailure());

    // A backup of the whole company on the server, before the day's changes.
    go(QStringLiteral("backup"));
    // The backups the server kept before, once it has listed them.
    std::set<QString> tilesBefore;
    ASSERT_TRUE(waitFor([&] {
        tilesBefore = backupTiles();
        return !tilesBefore.empty() || seesText(QStringLiteral("None yet."));
    }, 15'000)) << "the server does not list its backups";
    clickWhenEnabled(QStringLiteral("backup-make"));
    QString backupName;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& tile : backupTiles())
            if (!tilesBefore.contains(tile)) backupName = tile.mid(QStringLiteral("backup-tile-").size());
        return !backupName.isEmpty();
    }, 20'000)) << "no new backup is listed";
    screenshot(QStringLiteral("admin-backup"));
    afterFirstStep();

    // A new helicopter type: its name, maker and fuel burn, and a cabin configuration of its own
    // with its empty mass typed in and checked against the flight manual.
    go(QStringLiteral("helicopters"));
    const std::set<QString> typesBefore = idsOf(HeliType::recordType);
    click(QStringLiteral("fleet-add-type"));
    const SyncRecord* typeRecord = newRecord(HeliType::recordType, typesBefore);
    ASSERT_NE(typeRecord, nullptr);
    const QString typeId = typeRecord->id;
    openSection(QStringLiteral("type-section"));
    type(QStringLiteral("type-name"), QStringLiteral(" aw 109 "));
    type(QStringLiteral("type-manufacturer"), QStringLiteral("Leonardo"));
    type(QStringLiteral("type-burnFlight"), QStringLiteral("290,5"));
    ASSERT_TRUE(waitForText(QStringLiteral("Type AW 109"))) << "the title does not follow the name";
    // The new type starts from the first type's configurations, marked as estimates; her own
    // is a copy of the one shown, weighed and checked, and the one chosen automatically.
    openSection(QStringLiteral("mb-configs-card"));
    const QList<HeliConfig> copied = Lookups::heliType(repo(), typeId)->configs();
    ASSERT_FALSE(copied.isEmpty()) << "the new type has no configuration of the first type";
    click(QStringLiteral("config-add"));
    type(QStringLiteral("ask-text-field"), QStringLiteral("HEMS + hoist")); // Return answers the dialog
    std::optional<HeliConfig> config;
    ASSERT_TRUE(waitFor([&] {
        for (const HeliConfig& c : Lookups::heliType(repo(), typeId)->configs())
            if (c.name == QStringLiteral("HEMS + hoist")) config = c;
        return config.has_value();
    })) << "the configuration is not kept";
    EXPECT_TRUE(config->estimate) << "a copy of an estimate is an estimate";
    ASSERT_TRUE(waitForText(QStringLiteral("Estimated values: check the envelope, arms and masses against the flight manual")));
    openSection(QStringLiteral("mb-section-basics"));
    type(config->id + QStringLiteral("/emptyMass"), QStringLiteral("3 210,5"));
    click(QStringLiteral("mb-mark-checked"));
    click(QStringLiteral("mb-make-preferred"));
    ASSERT_TRUE(waitFor([&] {
        const auto t = Lookups::heliType(repo(), typeId);
        const std::optional<HeliConfig> c = t ? t->config() : std::nullopt;
        const Json* mass = c ? c->mb.if_contains("emptyMass") : nullptr;
        return c && c->id == config->id && !c->estimate && mass && mass->is_double() && mass->as_double() == 3210.5;
    })) << "the empty mass, the check or the choice is not kept";
    EXPECT_TRUE(waitForText(QStringLiteral("Empty 3210.5 kg"))) << "the summary does not show the empty mass";
    {
        const auto t = Lookups::heliType(repo(), typeId);
        EXPECT_EQ(t->name(), QStringLiteral("AW 109"));
        EXPECT_EQ(t->manufacturer(), QStringLiteral("Leonardo"));
        EXPECT_EQ(t->burnFlight(), 290.5);
        EXPECT_EQ(t->configs().size(), copied.size() + 1);
    }
    screenshot(QStringLiteral("admin-heli-type"));
    click(QStringLiteral("page-back"));
    ASSERT_NE(find(QStringLiteral("fleet-type-") + typeId), nullptr) << "the fleet does not list the new type";

    // A new base, named and with its telephone.
    go(QStringLiteral("base"));
    const std::set<QString> basesBefore = idsOf(QStringLiteral("base"));
    click(QStringLiteral("add-base-tile"));
    type(QStringLiteral("base-name-field"), QStringLiteral("Val Gardena"));
    type(QStringLiteral("base-phone-field"), QStringLiteral("+39 0471 794 000"));
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* b : records(QStringLiteral("base")))
            if (!basesBefore.contains(b->id) && b->str(QStringLiteral("name")) == QStringLiteral("Val Gardena")) return true;
        return false;
    })) << "the new base is not kept";
    const QString baseId = newRecord(QStringLiteral("base"), basesBefore)->id;
    screenshot(QStringLiteral("admin-base"));
    click(QStringLiteral("page-back"));

    // Its activity: named, the flight crew checklist among its documents, a task for the
    // captain before the duty.
    click(QStringLiteral("base-tile-") + baseId);
    const std::set<QString> activitiesBefore = idsOf(QStringLiteral("activity"));
    click(QStringLiteral("base-add-activity"));
    const SyncRecord* activityRecord = newRecord(QStringLiteral("activity"), activitiesBefore);
    ASSERT_NE(activityRecord, nullptr);
    const QString activityId = activityRecord->id;
    openSection(QStringLiteral("activity-section"));
    type(QStringLiteral("activity-name"), QStringLiteral("Mountain rescue"));
    openSection(QStringLiteral("activity-documents"));
    click(QStringLiteral("form-brogliaccio"));
    click(QStringLiteral("form-meteo"));
    openSection(QStringLiteral("duty-tasks-card"));
    click(QStringLiteral("duty-tasks-commander-before"));
    click(QStringLiteral("duty-task-add"));
    type(QStringLiteral("ask-text-field"), QStringLiteral("  Check the hoist cable  "));
    ASSERT_TRUE(waitForText(QStringLiteral("Check the hoist cable"))) << "the task is not listed";
    click(QStringLiteral("page-back"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("duty-tasks-commander-before")) == QStringLiteral("1"); })) << "the count does not show the task";
    {
        const SyncRecord* a = repo().get(activityId);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->str(QStringLiteral("name")), QStringLiteral("Mountain rescue"));
        EXPECT_EQ(a->list("forms"), (JsonArray{"ofp", "brogliaccio", "loadsheet"}));
        const QList<DutyTask> tasks = DutyTasks::of(Activity(*a, std::nullopt));
        ASSERT_EQ(tasks.size(), 1);
        EXPECT_EQ(tasks.front().text, QStringLiteral("Check the hoist cable"));
        EXPECT_EQ(tasks.front().role, QStringLiteral("commander"));
    }
    screenshot(QStringLiteral("admin-activity-editor"));
    click(QStringLiteral("page-back"));
    ASSERT_NE(find(QStringLiteral("activity-") + activityId), nullptr) << "the base does not list its activity";
    click(QStringLiteral("page-back"));

    // A right beyond her roles for a pilot: everyone's logbook.
    const DevServer::DemoUser lena = demoUser("lena.pilot");
    go(QStringLiteral("people"));
    type(QStringLiteral("people-search"), QStringLiteral("Lena"));
    click(QStringLiteral("people-found-") + QString::fromStdString(lena.userId));
    click(QStringLiteral("person-edit"));
    const QString right = QStringLiteral("fn.seeAllLogbooks");
    // The editor first, then its fold: a fold tapped before the editor shows may be one that
    // opens by itself and so closes.
    QWidget* fold = find(QStringLiteral("tick-fold-functions"));
    ASSERT_NE(fold, nullptr);
    if (!visible(QStringLiteral("tick-") + right)) click(fold);
    tapLeaf(right);
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* p = repo().get(QString::fromStdString(lena.userId));
        return p && p->strings(u"accessAdd").contains(right);
    })) << "the right is not kept";
    ASSERT_TRUE(waitFor([&] {
        QWidget* leaf = visible(QStringLiteral("tick-") + right);
        auto* label = leaf ? leaf->findChild<QLabel*>(QStringLiteral("tick-label")) : nullptr;
        return label && label->text().contains(QStringLiteral(">added<"));
    })) << "the tree does not mark the right as added";
    screenshot(QStringLiteral("admin-rights"));
    click(QStringLiteral("page-back"));
    click(QStringLiteral("page-back"));

    midway();
    beforeLastStep();

    // A server setting: how many backups the server keeps.
    go(QStringLiteral("server"));
    // The topics come with the server's answer; a click reaches a topic once it is laid out.
    ASSERT_TRUE(waitFor([&] {
        SectionCard* topic = cardTitled(QStringLiteral("server-settings-topic"), QStringLiteral("Backups"));
        if (topic && !topic->isOpen()) UiTest::clickOn(topic->header());
        return visible(QStringLiteral("setting-backup.keep")) != nullptr;
    }, 15'000)) << "the topic Backups does not open";
    type(QStringLiteral("setting-backup.keep"), QStringLiteral("7"));
    clickWhenEnabled(QStringLiteral("server-settings-save"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Saved"), 15'000)) << "the settings are not saved";
    EXPECT_EQ(serverConfig(), 7);
    screenshot(QStringLiteral("admin-server-settings"));

    // The activity log shows her backup, the new base and the settings, under her name: the
    // server logs the base once the program has sent it, which a slow exchange may still be doing.
    ASSERT_TRUE(waitFor([&] { return repo().pendingCount() == 0; }, 30'000)) << "the new base is never sent";
    go(QStringLiteral("activity"));
    clickWhenEnabled(QStringLiteral("activity-refresh"));
    ASSERT_TRUE(waitForText(QStringLiteral("Made the full backup ") + backupName, 15'000)) << "the activity log does not show the backup";
    EXPECT_TRUE(waitForText(QStringLiteral("Changed the server settings"), 15'000)) << "the activity log does not show the settings";
    type(QStringLiteral("activity-search"), baseId);
    ASSERT_TRUE(waitForText(QStringLiteral("Added base ") + baseId, 15'000)) << "the activity log does not show the new base";
    screenshot(QStringLiteral("admin-activity"));

    // The server computer is lost. The office starts a new one from the backup, as RESTORE.txt
    // says; everyone signs in again, and the program sends what was made since the backup.
    const QString zip = dataFolder() + QStringLiteral("/backups/") + backupName;
    ASSERT_TRUE(QFile::exists(zip)) << zip.toStdString();
    restoreServerFrom(zip);
    services().sync().kick(); // its next synchronisation, without waiting for the timer
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("banner-signin")) != nullptr; }, 20'000)) << "the program does not ask to sign in again";
    click(find(QStringLiteral("banner-signin"))->findChild<QWidget*>(QStringLiteral("banner-button")));
    typeWithoutEnter(QStringLiteral("signin-link"), server->signInLink(ada.userId));
    click(QStringLiteral("sign-in-link"));
    ASSERT_TRUE(waitFor([&] { return !services().session().isExpired() && !visible(QStringLiteral("banner-signin")); }, 20'000))
        << "the sign-in is not taken";
    const std::map<std::string, QString> madeSince{{"the helicopter type", typeId},
                                                   {"the base", baseId},
                                                   {"the activity", activityId},
                                                   {"the right", QString::fromStdString(lena.userId)}};
    std::map<std::string, RecordValues> restored;
    const bool allBack = waitFor([&] {
        restored = serverChanges();
        return std::all_of(madeSince.begin(), madeSince.end(), [&](const auto& m) { return restored.contains(m.second.toStdString()); });
    }, 30'000);
    for (const auto& [what, id] : madeSince)
        EXPECT_TRUE(restored.contains(id.toStdString())) << what << " is not on the restored server";
    ASSERT_TRUE(allBack) << "the program does not send what the restored server lacks";
    EXPECT_EQ(restored.at(typeId.toStdString()).at("name"), "\"AW 109\"");
    EXPECT_EQ(restored.at(activityId.toStdString()).at("name"), "\"Mountain rescue\"");
    EXPECT_EQ(restored.at(lena.userId).at("accessAdd"), "[\"fn.seeAllLogbooks\",]");
    EXPECT_EQ(serverConfig(), 10) << "the settings are those of the backup";

    finish();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Journeys, AdminJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
