// A call reached as a person reaches it: in the running application's Comms section, the
// direct chat's "Call" button starts the call, the call panel covers the window while it
// rings, and "Hang up" takes it away again.
#include "app_services_fixture.h"
#include "services/call_gst_media.h"
#include "services/repo.h"
#include "ui/comms/call_panel.h"
#include "ui/comms/call_screens.h"
#include "ui/comms/comms_screen.h"
#include "ui/comms/comms_services.h"
#include "ui/shell/root_app.h"
#include "ui_test_support.h"

#include "comms/comms.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace ServiceTest;

TEST_F(SignedInAppTest, TheChatsCallButtonRingsAndHangUpEndsTheCall)
{
    if (const QStringList missing = CallGstMedia::missingElements(); !missing.isEmpty())
        GTEST_SKIP() << "GStreamer elements missing: " << missing.join(", ").toStdString();
    server->addUser("bert", "pw-bert-1");
    signInAnna({"pilot"});
    services->repo().patch("user", "u-bert", {{"firstName", toJson(QStringLiteral("Bert"))}});
    // As the program starts them: the shell's chat services, the calls among them.
    RootOptions options;
    options.shellServices = [this](QWidget* shell) { startCommsServices(*services, shell); };
    root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo(),
                                     std::move(options));
    AppScope::install(root.get(), services.get());
    root->resize(900, 800);
    root->show();
    UiTest::pump();
    ASSERT_NE(root->shell(), nullptr);
    root->shell()->select(QStringLiteral("comms"));
    UiTest::pump();
    auto* screen = root->findChild<CommsScreen*>();
    ASSERT_NE(screen, nullptr);
    screen->openChat(ChatIds::direct("u-anna", "u-bert"));
    UiTest::pump();

    auto* call = root->findChild<QToolButton*>(QStringLiteral("chat-call"));
    ASSERT_NE(call, nullptr) << "the shell installed the calls";
    QTest::mouseClick(call, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return root->findChild<CallPanel*>() != nullptr; }));
    auto* panel = root->findChild<CallPanel*>();
    EXPECT_EQ(panel->geometry(), root->rect()) << "over every page of the window";
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("call-title"))->text(), "Anna");
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("call-status"))->text(), "Calling...");
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("call-ringing")));
    EXPECT_EQ(CallGstMedia::runningSources(), 1) << "the microphone is open";

    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("call-hangup")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return root->findChild<CallPanel*>() == nullptr; }));
    EXPECT_EQ(CallGstMedia::runningSources(), 0);
}
