// A paycheck month between devices through the stand-in server: the pilot sends it, a reviewer
// accepts it on another device, the server marks its PDF ready and hands the PDF to the pilot
// and the reviewer, and to nobody else, and only once the month is accepted.
#include "devserver_support.h"
#include "personnel/paycheck.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/paychecks/paycheck_screen.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class PaycheckPdfDevServerTest : public DevServerTest {
protected:
    std::shared_ptr<Device> person(const std::string& name, const char* first, const char* role)
    {
        return personDevice(name, {{"firstName", first}, {"lastName", "Test"}, {"active", true}, {"roles", JsonArray{role}}});
    }
    // The status of GET …/pdf, and its body when it succeeded.
    static std::pair<int, QByteArray> pdf(Device& d, const QString& path)
    {
        auto answer = finish(d.session.client()->getBytes(path));
        try {
            return {200, answer->get().body};
        } catch (const ApiException& e) {
            return {e.status(), {}};
        }
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(PaycheckPdfDevServerTest, AnAcceptedMonthsPdfGoesToItsOwnerAndReviewersOnly)
{
    auto pia = person("pia", "Pia", "pilot");
    auto olga = person("olga", "Olga", "secretary");
    auto otto = person("otto", "Otto", "pilot");
    const QString path = "/api/paychecks/u-pia/2024-05/pdf";

    EXPECT_EQ(pdf(*pia, path).first, 404) << "no month yet";
    PaycheckActions::patch(pia->repo, "u-pia", "2024-05", {{"d.2024-05-03", JsonObject{{"notes", "Hangar day"}}}, {"status", "sent"}});
    pia->syncOnce();
    EXPECT_EQ(pdf(*pia, path).first, 404) << "sent, not yet accepted";

    olga->syncOnce();
    ASSERT_TRUE(olga->repo.get(Paycheck::idFor("u-pia", "2024-05")));
    PaycheckActions::patch(olga->repo, "u-pia", "2024-05", {{"status", "accepted"}});
    olga->syncOnce();
    pia->syncOnce();
    const SyncRecord* stored = pia->repo.get(Paycheck::idFor("u-pia", "2024-05"));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(Paycheck(*stored).hasPdf()) << "the server tied the PDF to this acceptance";

    // The month view on the pilot's device says so.
    pia->repo.setUser("u-pia");
    windows.push_back(UiTest::shownWindow(900, 1200));
    auto* stack = new PageStack(windows.back().get());
    stack->resize(900, 1200);
    stack->setRoot(new PaycheckScreen(pia->repo, "u-pia", "2024-05"));
    stack->show();
    UiTest::pump();
    QStringList texts;
    for (const QLabel* l : stack->top()->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains("PDF in the Paychecks folder"); }))
        << texts.join(" | ").toStdString();

    const auto [status, bytes] = pdf(*pia, path);
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(pdf(*olga, path).first, 200) << "a reviewer";
    EXPECT_EQ(pdf(*otto, path).first, 403) << "another pilot";
    EXPECT_EQ(pdf(*otto, "/api/paychecks/u-otto/2024-05/pdf").first, 404) << "his own month does not exist";
    EXPECT_EQ(pdf(*pia, "/api/paychecks/u-pia/2024-5/pdf").first, 404) << "no such route";

    // Denied after all: the PDF is gone with the acceptance.
    PaycheckActions::patch(olga->repo, "u-pia", "2024-05", {{"status", "denied"}});
    olga->syncOnce();
    EXPECT_EQ(pdf(*pia, path).first, 404);
    pia->syncOnce();
    EXPECT_FALSE(Paycheck(*pia->repo.get(Paycheck::idFor("u-pia", "2024-05"))).hasPdf());
}
