// Where the shell opens after a person signs in against the stand-in server: the section their
// roles and rights call for, both when their record first arrives with the synchronisation after
// signing in and when it is already on a device that another person used before.
#include "devserver_support.h"
#include "services/ui_prefs.h"
#include "shell_test_support.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/root_app.h"
#include "ui_test_support.h"

#include "store/record_store.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>

using namespace ServiceTest;

namespace {

struct Someone {
    const char* who;
    const char* username;
    JsonObject fields; // besides the user name
    const char* start;
};

JsonArray texts(std::initializer_list<const char*> items)
{
    JsonArray list;
    for (const char* item : items) list.emplace_back(item);
    return list;
}

class StartSectionSignIn : public DevServerTest {
protected:
    struct Installation {
        std::shared_ptr<Device> device;
        std::unique_ptr<UiPrefs> prefs;
        std::unique_ptr<RootApp> root;
    };

    void TearDown() override
    {
        for (Installation& i : installations) i.root.reset();
        UiTest::pump();
        installations.clear();
        DevServerTest::TearDown();
    }

    // The person's account and their "user" record as the office keeps it on the server.
    void enrol(const Someone& person)
    {
        const QString id = server->addUser(person.username, std::string(person.username) + "-pw");
        JsonObject fields = person.fields;
        fields["firstName"] = "Maria";
        fields["lastName"] = "Costa";
        store(id.toStdString(), "user", fields);
    }

    // An installed program, synchronising on its own as it does once started.
    Installation& install()
    {
        Installation& i = installations.emplace_back();
        i.device = device();
        i.prefs = std::make_unique<UiPrefs>(i.device->repo);
        i.device->sync.start();
        RootOptions options;
        options.shell.table = ShellTest::table();
        i.root = std::make_unique<RootApp>(i.device->session, i.device->sync, *i.prefs, i.device->repo, std::move(options));
        i.root->resize(1280, 760);
        i.root->show();
        UiTest::pump();
        return i;
    }

    // Types the sign-in and waits until the shell knows the person; the sync that signing in
    // asks for runs once its short delay has passed.
    void signIn(Installation& i, const Someone& person)
    {
        ASSERT_TRUE(i.root->showsLogin());
        LoginScreen* login = i.root->login();
        login->serverField()->setText(server->address());
        login->userField()->setText(QString::fromLatin1(person.username));
        login->passwordField()->setText(QString::fromLatin1(person.username) + "-pw");
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !i.root->showsLogin(); })) << "still on the sign-in page";
        advance(SyncService::requestDelayMillis);
        ASSERT_TRUE(spinUntil([&] {
            const SyncRecord* me = i.device->repo.me();
            return me && me->has(QStringLiteral("roles")) && i.device->sync.state() != SyncState::syncing;
        })) << "the person's record never reached the device";
        UiTest::pump();
    }

    void signOut(Installation& i)
    {
        ASSERT_TRUE(finish(i.device->session.logout())->done);
        UiTest::pump();
        ASSERT_TRUE(i.root->showsLogin());
    }

    // The section the shell shows and the page in it.
    static void expectLanded(const Installation& i, const char* start)
    {
        Shell::ShellView* shell = i.root->shell();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->currentId(), QString::fromLatin1(start));
        ASSERT_NE(shell->page(), nullptr);
        EXPECT_EQ(shell->page()->objectName(), QStringLiteral("page-") + QString::fromLatin1(start));
        EXPECT_TRUE(shell->page()->isVisible());
    }

    std::deque<Installation> installations; // grows without moving the ones handed out
};

} // namespace

TEST_F(StartSectionSignIn, EachPersonLandsOnTheSectionTheirRolesAndRightsCallFor)
{
    const std::vector<Someone> people{
        {"office only", "sofia", {{"roles", texts({"secretary", "management"})}}, "documents"},
        {"operation centre only", "olga", {{"roles", texts({"coc"})}}, "comms"},
        {"crew", "piero", {{"roles", texts({"pilot", "technician"})}}, "today"},
        {"fuel by a granted right, no crew seat", "fabio",
         {{"roles", texts({"other"})}, {"accessAdd", texts({"fn.recordFuel"})}}, "fuel"},
        {"station with a terminal", "station.north",
         {{"roles", texts({"station"})}, {"stationTerminalId", "term-1"}}, "line"},
    };
    for (const Someone& person : people) enrol(person);

    // Used in turn by every person: the one before leaves the device's store full of records.
    Installation& shared = install();
    for (const Someone& person : people) {
        SCOPED_TRACE(person.who);
        // Their own new device: the record comes with the first sync after signing in.
        Installation& own = install();
        signIn(own, person);
        expectLanded(own, person.start);

        // Chosen once: what they open next stays, whatever the store brings afterwards.
        own.root->shell()->select(QStringLiteral("settings"));
        own.device->repo.patch(QStringLiteral("note"), QStringLiteral("n-") + QString::fromLatin1(person.username),
                               FieldChanges{{QStringLiteral("text"), Json("x")}});
        advance(SyncService::changeDelayMillis);
        ASSERT_TRUE(spinUntil([&] { return own.device->repo.pendingCount() == 0; }));
        UiTest::pump();
        EXPECT_EQ(own.root->shell()->currentId(), QStringLiteral("settings"));

        if (shared.device->session.isSignedIn()) signOut(shared);
        signIn(shared, person);
        expectLanded(shared, person.start);
    }
}
