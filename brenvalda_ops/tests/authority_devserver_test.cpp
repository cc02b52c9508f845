// A request to the authority against the stand-in server: the pilot confirms on her device,
// the office marks it ready and sends it by certified mail, the server mails it once and
// stamps the send, and the office records the reply.

#include "devserver_support.h"

#include "model/lookups.h"
#include "personnel/authority_fill.h"
#include "store/schema.h"
#include "support/png_fixture.h"
#include "ui/authority/authority_package.h"
#include "ui/authority/request_screen.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Each person gets a device with a repo and a session of its own. What one device writes reaches
// another through the server: the writer has to sync first and the reader after it.
class AuthorityDevServer : public DevServerTest {
protected:
    // The names are set because the package's file name is built from them, as in Pia-Test. The
    // person's id is the user name after "u-".
    std::shared_ptr<Device> personDevice(const std::string& username, const char* first, JsonArray roles)
    {
        return DevServerTest::personDevice(username,
                                           {{"roles", std::move(roles)}, {"firstName", first}, {"lastName", "Test"}, {"active", true}});
    }

    // Writes the mail account straight into the server's own settings. Until this has run,
    // pecReady() answers false.
    void setUpPec()
    {
        auto db = server->server().database().lock();
        DevServer::writeMeta(db, "config", R"({"pec": {"username": "office@pec.example", "password": "pec-secret"}})");
    }

    // Pumps first, so a dialog opened by the last click has been shown. Hidden dialogs are passed
    // over, and null means that none is open.
    static AskDialog* dialog()
    {
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* d = qobject_cast<AskDialog*>(w)) return d;
        return nullptr;
    }

    // The office's page of the request, its server client handed to the send.
    void showRequest(Device& office, const QString& id)
    {
        window = UiTest::shownWindow(1000, 1400);
        auto* layout = new QVBoxLayout(window.get());
        stack = new PageStack;
        stack->setRoot(new RequestScreen(office.repo, id));
        layout->addWidget(stack);
        // The lambda keeps its own shared pointer to the client, so the client lives as long as
        // the hook registered for this repo.
        const std::shared_ptr<ApiClient> client = office.session.client();
        AuthorityPlatform::clientOf(office.repo) = [client](QWidget*) { return client; };
        UiTest::pump();
    }
    void TearDown() override
    {
        window.reset();
        DevServerTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    // Belongs to the window through its layout, so it may be used only while the window lives.
    PageStack* stack = nullptr;
    const QString tplId = QStringLiteral("authorityTemplate:t1");
    const QString docId = QStringLiteral("authorityDoc:0f1e2d3c-aaaa-4bbb-8ccc-123456789abc");
};

QByteArray authorityServerPng()
{
    return TestPng::filled(QSize(30, 20), Qt::white);
}

} // namespace

TEST_F(AuthorityDevServer, TheOfficeSendsAConfirmedRequestOnceAndRecordsTheReply)
{
    // The roles decide what follows: the secretary prepares and sends, while the pilot confirms
    // her own request and is refused when she posts it.
    auto office = personDevice("olga", "Olga", JsonArray{"secretary"});
    auto pilot = personDevice("pia", "Pia", JsonArray{"pilot"});
    office->repo.patch("authorityTemplate", tplId,
                       {{"name", "Medical renewal"}, {"subject", "person"}, {"pecTo", "licenze@pec.authority.example"},
                        {"returns", "medical1"},
                        {"fields", JsonArray{JsonObject{{"id", "name"}, {"label", "Name"}, {"source", "person.name"}}}}});
    office->repo.patch("authorityDoc", docId, {{"templateId", toJson(tplId)}, {"subjectId", "u-pia"}, {"status", "draft"}});
    // The template and the draft have to be on the server before the pilot's first sync, or she
    // would have no request to confirm.
    office->syncOnce();

    // The pilot signs on her own device; the server takes the confirmation only in her name.
    pilot->syncOnce();
    // The picture is stored first, since the user record refers to it by the id that addBlob()
    // returns.
    const QString signature = pilot->repo.addBlob(authorityServerPng(), "image/png");
    pilot->repo.patch("user", "u-pia", {{"signature", toJson(signature)}});
    pilot->repo.patch("authorityDoc", docId, {{"confirmed", JsonObject{{"userId", "u-pia"}, {"at", "2024-05-01T07:00:00Z"}}}});
    // The pilot's sync carries the confirmation up and the office's sync brings it down; the other
    // way round the office would still see it unconfirmed.
    pilot->syncOnce();
    office->syncOnce();
    ASSERT_TRUE(AuthorityDoc(*office->repo.get(docId)).confirmed());

    // Sending needs the server's PEC account.
    auto before = finish(AuthorityPackage::pecReady(office->session.client()));
    EXPECT_EQ(before->value, false);
    setUpPec();
    auto after = finish(AuthorityPackage::pecReady(office->session.client()));
    EXPECT_EQ(after->value, true);

    // A pilot cannot send it, whatever her device posts.
    auto forged = finish(pilot->session.client()->send("POST", AuthorityPackage::sendPath(docId),
                                                       ApiQuery{{"name", "a.pdf"}}, "%PDF-1.4 fake", "application/pdf", {}));
    ASSERT_NO_THROW(forged->get());
    // The refusal is an ordinary reply with a status, so get() does not throw and the status has
    // to be looked at separately.
    EXPECT_EQ(forged->value->status, 403);

    showRequest(*office, docId);
    stack->top()->findChild<QPushButton*>("request-ready")->click();
    // The server judges its own copy of the request, so the ready mark has to reach it before the
    // send.
    office->syncOnce();
    // The button is looked up afresh on each pass, because the page may have been rebuilt in
    // between, and it is enabled only some time after the page is shown.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        auto* send = stack->top()->findChild<QPushButton*>("request-send");
        return send && send->isEnabled();
    }));
    stack->top()->findChild<QPushButton*>("request-send")->click();
    AskDialog* ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    // Sending runs in the background after the dialog, so the message bar is the sign that it has
    // ended; hence the long limit.
    ASSERT_TRUE(UiTest::waitUntil([&] { return MessageBar::of(stack) && !MessageBar::of(stack)->text().isEmpty(); }, 20000));
    EXPECT_EQ(MessageBar::of(stack)->text(), "Sent to licenze@pec.authority.example");
    EXPECT_FALSE(stack->top()->findChild<QPushButton*>("request-send")->isEnabled())
        << "sent from here: the button waits for the server's stamp";

    const auto mails = server->server().mail().sent();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "licenze@pec.authority.example");
    EXPECT_NE(mails[0].text.find("_Medical-renewal_Pia-Test.pdf"), std::string::npos);

    // Posted again (another device, an old button): the server refuses a second send.
    auto again = finish(office->session.client()->send("POST", AuthorityPackage::sendPath(docId),
                                                       ApiQuery{{"name", "a.pdf"}}, "%PDF-1.4 fake", "application/pdf", {}));
    ASSERT_NO_THROW(again->get());
    EXPECT_EQ(again->value->status, 409);
    // The refused post must not have sent a mail on its way: the count is still the one from
    // before.
    EXPECT_EQ(server->server().mail().sent().size(), 1u);

    // The stamp is set on the server, so the office's page learns of it through this sync.
    office->syncOnce();
    const AuthorityDoc sent(*office->repo.get(docId));
    EXPECT_EQ(sent.status(), AuthorityStatus::sent);
    EXPECT_EQ(sent.sentBy(), "u-olga");
    EXPECT_EQ(sent.sentTo(), "licenze@pec.authority.example");
    UiTest::pump();
    ASSERT_NE(stack->top()->findChild<QPushButton*>("request-received"), nullptr);
    EXPECT_FALSE(AuthorityPackage::sendInProgress(office->repo, docId)) << "the stamp came back: the post is over";

    // The reply: the request is received and Pia's medical renewed, both taken by the server.
    AuthorityPlatform::pickDate(office->repo) = [](QWidget*, QDate) { return std::optional<QDate>(QDate(2024, 5, 2)); };
    stack->top()->findChild<QPushButton*>("request-received")->click();
    AskDialog* reply = dialog();
    ASSERT_NE(reply, nullptr);
    reply->findChild<QPushButton*>("received-expiry")->click();
    reply->findChild<QPushButton*>("received-save")->click();
    UiTest::pump();
    // Puts back a picker that gives no date, so the fixed one does not stay registered for this
    // repo.
    AuthorityPlatform::pickDate(office->repo) = [](QWidget*, QDate) { return std::optional<QDate>(); };
    // The office sends up both the reply and the renewed holding, and the pilot's sync then
    // fetches them.
    office->syncOnce();
    pilot->syncOnce();
    EXPECT_EQ(AuthorityDoc(*pilot->repo.get(docId)).status(), AuthorityStatus::received);
    const auto holding = SkillsOfPerson::skill(*Lookups::person(pilot->repo, "u-pia"), "medical1");
    ASSERT_TRUE(holding);
    EXPECT_EQ(holding->expires, "2024-05-02");
}

TEST_F(AuthorityDevServer, SendFailuresAreReportedWithTheServersReason)
{
    auto office = personDevice("olga", "Olga", JsonArray{"secretary"});
    // The account is set up here, so the refusal below can't be about the mail account.
    setUpPec();
    office->repo.patch("authorityTemplate", tplId, {{"name", "Renewal"}, {"subject", "person"}, {"pecTo", "licenze@pec.authority.example"}});
    const QString unconfirmed = QStringLiteral("authorityDoc:unconfirmed");
    // The ready status is written straight into the record, past the page, so the request reaches
    // the server ready but without a confirmation.
    office->repo.patch("authorityDoc", unconfirmed, {{"templateId", toJson(tplId)}, {"subjectId", "u-olga"}, {"status", "ready"}});
    office->syncOnce();
    showRequest(*office, unconfirmed);
    // The server checks the request itself: it is not confirmed.
    AuthorityPackage::sendRequest(stack->top(), office->repo, unconfirmed);
    AskDialog* ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return MessageBar::of(stack) && !MessageBar::of(stack)->text().isEmpty(); }, 20000));
    EXPECT_EQ(MessageBar::of(stack)->text(), "Not sent: The person has not confirmed it yet");
    EXPECT_FALSE(AuthorityPackage::sendInProgress(office->repo, unconfirmed)) << "after a failure it may be tried again";
    EXPECT_TRUE(server->server().mail().sent().empty());
}
