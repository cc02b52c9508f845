#pragma once
// The program's own services (store, session, sync) against a devserver, built as the program
// builds them; and the same signed in as anna with the root window on top.
#include "devserver_support.h"
#include "services/app_services.h"
#include "ui/shell/root_app.h"
#include "ui/theme/display_theme.h"
#include "ui_test_support.h"

#include <QStringList>

#include <memory>

namespace ServiceTest {

class AppServicesOnServerTest : public DevServerTest {
protected:
    std::unique_ptr<AppServices> build()
    {
        return std::make_unique<AppServices>(AppServicesOptions{.databasePath = dir->filePath("brenvalda_ops.db"),
                                                                .cacheFolder = dir->filePath("offline"),
                                                                .secrets = &secrets,
                                                                .clock = &clock,
                                                                .network = network,
                                                                .watchPlatform = false});
    }

    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    MemorySecretStore secrets;
};

class SignedInAppTest : public AppServicesOnServerTest {
protected:
    void SetUp() override { server->addUser("anna", "pw-anna-1"); }
    // The window goes before the services it shows; the look goes back to the one every other
    // test starts from.
    void TearDown() override
    {
        root.reset();
        services.reset();
        applyDisplayTheme(ResolvedDisplay::night);
        UiTest::pump();
        DevServerTest::TearDown();
    }

    // The services signed in as anna, with these roles.
    void signInAnna(const QStringList& roles)
    {
        services = build();
        auto done = finish(services->session().signIn(server->address(), "anna", "pw-anna-1"));
        ASSERT_NO_THROW(done->get());
        setRoles(roles);
    }

    void setRoles(const QStringList& roles)
    {
        JsonArray list;
        for (const QString& r : roles) list.push_back(toJson(r));
        services->repo().patch("user", "u-anna", {{"firstName", toJson(QStringLiteral("Anna"))}, {"roles", Json(list)}});
        UiTest::pump();
    }

    std::unique_ptr<AppServices> services;
    std::unique_ptr<RootApp> root;
};

} // namespace ServiceTest
