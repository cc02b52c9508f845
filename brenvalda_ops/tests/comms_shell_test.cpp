// The chats reached as a person reaches them: the shell's Comms section in the running
// application, its fallback button and its "New chat" page.
#include "app_services_fixture.h"
#include "services/repo.h"
#include "ui/comms/comms_screen.h"
#include "ui/comms/fallback_page.h"
#include "ui/comms/fallback_signal.h"
#include "ui/comms/new_chat_page.h"
#include "ui/shell/root_app.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QTest>

using namespace ServiceTest;

namespace {

// Runs the whole RootApp with one signed-in user and reaches the chats by selecting "comms" in the
// shell. openComms builds and shows the application; each test then finds the screen's widgets by
// type and clicks or reads them. Pages opened from the comms screen go onto its PageStack, so the
// stack's depth and top widget tell what a click did. UiTest::pump runs after each step so that
// the interface has caught up before it is checked.
class CommsShellTest : public SignedInAppTest {
protected:
    // Roles and extra user fields are in place before RootApp is built, so its first display
    // already reflects them. A failed ASSERT here returns only from this helper, which is why the
    // tests check the screen pointer themselves.
    void openComms(const QStringList& roles, FieldChanges more = {})
    {
        signInAnna(roles);
        if (!more.empty()) services->repo().patch("user", "u-anna", more);
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
        AppScope::install(root.get(), services.get());
        root->resize(700, 800);
        root->show();
        UiTest::pump();
        ASSERT_NE(root->shell(), nullptr);
        root->shell()->select(QStringLiteral("comms"));
        UiTest::pump();
    }
};

} // namespace

TEST_F(CommsShellTest, TheCommsSectionShowsTheChatsAndLeadsAnOperatorToThePhoneChecklist)
{
    openComms({"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("all")));
    auto* screen = root->findChild<CommsScreen*>();
    ASSERT_NE(screen, nullptr) << "the navigation's Comms section is the comms screen";
    auto* fallback = screen->findChild<FallbackButton*>();
    ASSERT_NE(fallback, nullptr);
    ASSERT_TRUE(fallback->button()->isVisible()) << "an operation-centre user may run the fallback";
    EXPECT_EQ(fallback->button()->text(), QStringLiteral("Fallback checklist (phone)"));
    PageStack* pages = PageStack::of(screen);
    ASSERT_NE(pages, nullptr);
    QTest::mouseClick(fallback->button(), Qt::LeftButton);
    UiTest::pump();
    // Depth 1 is the comms screen alone; the opened page makes it 2.
    ASSERT_EQ(pages->depth(), 2);
    EXPECT_NE(pages->top()->findChild<FallbackPage*>(), nullptr);
    pages->pop();
    UiTest::pump();

    // "New chat" left with the back action opens nothing.
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("comms-new-chat")), Qt::LeftButton);
    UiTest::pump();
    ASSERT_EQ(pages->depth(), 2);
    EXPECT_NE(pages->top()->findChild<NewChatPage*>(), nullptr);
    pages->pop();
    UiTest::pump();
    EXPECT_EQ(pages->depth(), 1);
    EXPECT_FALSE(screen->selectedChatId());
}

TEST_F(CommsShellTest, APilotSeesNoFallbackButton)
{
    openComms({"pilot"});
    auto* screen = root->findChild<CommsScreen*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->findChild<FallbackButton*>()->button()->isVisible());
    // The widget still exists for a pilot, but it must take up no height.
    EXPECT_EQ(screen->findChild<FallbackButton*>()->height(), 0);
}
