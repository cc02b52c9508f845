/*
 * Seeds the demo company into a temporary folder on first use and hands each test its own copy of
 * the database files. SetUp copies first and starts the server on the copy afterwards, so what a
 * test writes reaches neither the seeded folder nor the next test. It also fills the user list and
 * the id map, from which signInByLink turns a user name into a session token.
 */
#pragma once

// The demo company seeded once for the test program (a seed takes seconds), each test's
// server started on a copy of the seeded data and signing demo users in by one-time link.

#include "server_fixture.h"

#include "demo/demo_company.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <vector>

namespace DevServer::Testing {

class SeededDemoTest : public ServerTest {
public:
    void SetUp() override
    {
        const Seeded& seeded = seed();
        ASSERT_TRUE(data.isValid());
        // The pattern also takes files that stand beside the database under a longer name, since
        // the copy must hold all that belongs to it.
        for (const QString& name : QDir(seeded.dir.path()).entryList(QStringList{QStringLiteral("devserver.db*")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(seeded.dir.filePath(name), data.filePath(name))) << name.toStdString();
        ServerOptions options;
        options.dataDir = data.path().toStdString();
        start(std::move(options));
        users = seeded.users;
        for (const DemoUser& user : users) ids[user.username] = QString::fromStdString(user.userId);
    }

    // The server closes its copy before the copy goes.
    void TearDown() override { server.reset(); }

    std::string signInByLink(const std::string& username)
    {
        // The map's at() throws for a name the seed did not create, so a misspelt user ends the
        // test here.
        const std::string link = server->signInLink(ids.at(username).toStdString());
        const std::string code = QUrlQuery(QUrl(QString::fromStdString(link))).queryItemValue("signin").toStdString();
        const Answer answer = post("/api/login/link", JsonObject{{"code", std::string_view(code)}});
        EXPECT_EQ(answer.status, 200) << answer.body;
        const Json* token = answer.json.if_contains("token");
        return token && token->is_string() ? std::string(token->as_string()) : std::string();
    }

    std::vector<DemoUser> users;
    std::map<std::string, QString> ids;
    QTemporaryDir data;

private:
    struct Seeded {
        QTemporaryDir dir;
        std::vector<DemoUser> users;
    };

    static const Seeded& seed()
    {
        static const std::unique_ptr<Seeded> seeded = [] {
            auto out = std::make_unique<Seeded>();
            ManualClock clock{startMillis};
            ServerOptions options;
            options.dataDir = out->dir.path().toStdString();
            options.passwordCost = Secrets::PasswordCost::minimum();
            // Declared after the clock it runs on, the seeding server is destroyed first; both are
            // gone when the lambda returns, before SetUp copies the files.
            Server seeding(std::move(options), clock);
            out->users = DemoCompany::seed(seeding);
            return out;
        }();
        return *seeded;
    }
};

} // namespace DevServer::Testing
