// The server settings card: the document sent back keeps every setting's kind and order, the
// card groups and hides what it should, and against the stand-in server a creator's change is
// there after a reload, a secret is shown only as stored, others are refused and the test
// e-mail reaches the outbox.
#include "devserver_support.h"
#include "services/api_client.h"
#include "store/schema.h"
#include "ui/admin/server_admin_body.h"
#include "ui/admin/server_group_card.h"
#include "ui/admin/server_settings_card.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/toggle_switch.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ServiceTest;

namespace {

// Returns a copy of its own, so the object outlives the parsed value it comes from. Text that is
// no JSON object makes the test fail here rather than in the rule under test.
JsonObject settingsDoc(const char* text) { return JsonText::parse(std::string_view(text)).as_object(); }

TEST(ServerSettingsRules, CollectKeepsKindsOrderAndUntypedValues)
{
    // The document holds one setting of each kind: whole number, real, list, switch, null, a
    // nested group and a list that no field edits. The order of its keys is what the serialized
    // result is compared with.
    const JsonObject doc = settingsDoc(R"({"port": 8787, "ratio": 1.5, "creators": ["ann"], "flag": true, "note": null,
        "mail": {"ssl": false, "smtpPort": 587, "password": "", "from": "x"}, "list": ["keep"]})");
    // Fields are keyed by dotted path, so mail.smtpPort reaches into the group. "12,5" is no
    // number and leaves 587 standing, "anna, ,bert," loses its blank entries, and mail.from keeps
    // its spaces. Settings without an entry here, such as note, list and mail.ssl, have to come
    // through untouched.
    const QHash<QString, QString> texts{{"port", "7"},           {"ratio", "7.5"},
                                        {"mail.smtpPort", "12,5"}, {"creators", "anna, ,bert,"},
                                        {"mail.password", ""},    {"mail.from", " y@example.com "}};
    const JsonObject sent = ServerSettingsCard::collect(doc, texts, {{"flag", false}});
    // Compared as text because the order of the keys counts too. 7.5E0 is just the way the
    // serializer writes the real number 7.5.
    EXPECT_EQ(JsonText::serializeStd(sent),
              R"({"port":7,"ratio":7.5E0,"creators":["anna","bert"],"flag":false,"note":null,)"
              R"("mail":{"ssl":false,"smtpPort":587,"password":"","from":" y@example.com "},"list":["keep"]})");
    // The kind is checked apart from the text: a field only yields a string, yet port must go back
    // as a whole number and ratio as a real one.
    EXPECT_TRUE(sent.at("port").is_int64());
    EXPECT_TRUE(sent.at("ratio").is_double());
    EXPECT_EQ(ServerSettingsCard::collect(JsonObject(), {}, {}), JsonObject());

    // A number field: what parses as whole or real is taken, anything else keeps the old number.
    const struct {
        const char* typed;
        // The old value is 3 in each row, so an expected 3 means that the typed text was rejected.
        // The kind follows the typing: "7.5" turns the whole number into a real one. Spaces around
        // a number do no harm, and "inf" is refused because JSON has no way to write it.
        Json expected;
    } numbers[] = {{"7", Json(7)}, {" 9 ", Json(9)}, {"7.5", Json(7.5)}, {"12,5", Json(3)}, {"", Json(3)}, {"abc", Json(3)}, {"inf", Json(3)}};
    for (const auto& c : numbers)
        EXPECT_EQ(ServerSettingsCard::collect(settingsDoc(R"({"n": 3})"), {{"n", c.typed}}, {}).at("n"), c.expected) << c.typed;
}

TEST(ServerSettingsRules, SettingsWithoutATopicAndTheirTexts)
{
    // This mixes settings that have a place on the card (host, booking.live, the Stripe key) with
    // ones that have none, plus a group without entries.
    const JsonObject doc = settingsDoc(R"({"host": "h", "booking": {"live": true, "publicPreview": false, "stripeSecretKey": ""},
        "extra": {"a": 1}, "motto": "x", "mail": {}})");
    // A stray setting inside a known group is named by its full path, while an unknown group is
    // named once as a whole: "extra", not "extra.a". The empty mail group adds nothing.
    EXPECT_EQ(ServerSettingsCard::otherPaths(doc), (QStringList{"booking.publicPreview", "extra", "motto"}));
    EXPECT_EQ(ServerSettingsCard::label(QStringLiteral("smtpHost")), QStringLiteral("SMTP server"));
    // A key without a text of its own is shown under its raw name, so a setting the card does not
    // know still gets a label.
    EXPECT_EQ(ServerSettingsCard::label(QStringLiteral("unknownKey")), QStringLiteral("unknownKey"));
    // The list form matches what collect splits again at the commas, so showing a list and sending
    // it back are two halves of one conversion.
    EXPECT_EQ(ServerSettingsCard::textForm(JsonText::parse(std::string_view(R"(["a", 2, 0.5])"))), QStringLiteral("a, 2, 0.5"));
    EXPECT_EQ(ServerSettingsCard::textForm(Json()), QString());
    // host is a string, not a group. A path that goes on below it ends in nullptr instead of
    // throwing.
    EXPECT_EQ(ServerSettingsCard::valueAt(doc, QStringLiteral("host.deeper")), nullptr);
}

// The group card of a server without peers says so; the pairing code tells its time, 15
// minutes when the answer gives none.
TEST(ServerGroupCardTest, AloneItSaysSoAndACodeWithoutItsTimeIsValidFifteenMinutes)
{
    // The first two texts are the bodies the stub answers with, the last two what the card and its
    // dialog must make of them.
    struct Case {
        const char* cluster;
        const char* pairing;
        bool alone;
        const char* valid;
    };
    // The first row leaves out both peers and minutes, so it covers both fallbacks at once: the
    // text for a lone server and the 15 minutes. The second gives both, and its 10 must win over
    // the fallback.
    const Case cases[] = {
        {R"({"name":"Main","runsJobs":true})", R"({"code":"482913","urls":["https://main.example"]})", true, "(valid 15 minutes, once)"},
        {R"({"name":"Main","peers":[{"name":"Backup","online":true}]})", R"({"code":"482913","urls":["https://main.example"],"minutes":10})",
         false, "(valid 10 minutes, once)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cluster);
        StubServer stub([&](const StubRequest& r) {
            if (r.path() == "/api/admin/cluster") return StubReply::json(200, c.cluster);
            if (r.path() == "/api/admin/cluster/pair-code") return StubReply::json(200, c.pairing);
            return StubReply::json(404, "{}");
        });
        // The client is given the clock's address, so the clock is declared first. Locals end in
        // reverse order: the window with its card, then the client, the clock and the stub.
        ManualClock clock;
        auto client = ApiClient::create({.baseUrl = stub.address(), .token = QStringLiteral("tok"), .deviceName = "Test device", .clock = &clock});
        auto window = UiTest::shownWindow(700, 900);
        auto* card = new ServerGroupCard(client, window.get());
        card->resize(700, 900);
        ASSERT_TRUE(finish(card->load())->done);
        const auto shows = [](QWidget* in, const QString& text) {
            for (QLabel* l : in->findChildren<QLabel*>())
                if (l->text().contains(text)) return true;
            return false;
        };
        EXPECT_EQ(shows(card, QStringLiteral("Only this server so far.")), c.alone);

        // Only tracked, not finished: the task stays open while its dialog is shown, and waiting
        // for its end here would never get as far as the click below.
        auto adding = track(card->addServer());
        AskDialog* dialog = nullptr;
        // The predicate also stores the dialog it finds, so the checks below use the very one that
        // was seen visible.
        ASSERT_TRUE(spinUntil([&] { return (dialog = card->window()->findChild<AskDialog*>("server-pair-dialog")) && dialog->isVisible(); }));
        EXPECT_TRUE(shows(dialog, QString::fromLatin1(c.valid)));
        dialog->actionButton()->click();
        // The task has to end within this round, since the card, client and stub it works with are
        // gone after it.
        ASSERT_TRUE(spinUntil([&] { return adding->done; }));
    }
}

class ServerSettingsDevServer : public DevServerTest {
protected:
    // This overload hides the one of the base class, hence the qualified call. The user name
    // doubles as the first name.
    std::shared_ptr<Device> personDevice(const std::string& username, JsonArray roles)
    {
        return DevServerTest::personDevice(username, {{"roles", std::move(roles)}, {"firstName", toJson(QString::fromStdString(username))}});
    }

    // A card shown in the window, once its first answer arrived.
    ServerSettingsCard* shownCard(Device& d, QWidget* window)
    {
        auto* card = new ServerSettingsCard(d.session.client(), window);
        int loads = 0;
        QObject::connect(card, &ServerSettingsCard::loaded, [&loads] { ++loads; });
        QObject::connect(card, &ServerSettingsCard::said, [this](const QString& t) { said << t; });
        card->resize(window->width(), 2000);
        card->show();
        // A refused load has to count as loaded too, as the test with a person who is no creator
        // relies on it. EXPECT is used because ASSERT cannot return from a function that gives
        // back a value.
        EXPECT_TRUE(spinUntil([&] { return loads == 1; }));
        return card;
    }

    static AskDialog* dialogNamed(const QString& name)
    {
        // The dialogs are looked for among the top-level windows, not below the card. Only a
        // visible one counts, so a dialog that was closed but still exists is not taken for a new
        // one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return qobject_cast<AskDialog*>(w);
        return nullptr;
    }

    static CollapsibleSection* topicOf(QWidget* card, const QString& title)
    {
        // All topics share one object name and differ by title alone. Tests also use the nullptr
        // result, to show that a topic is absent.
        for (auto* s : card->findChildren<CollapsibleSection*>(QStringLiteral("server-settings-topic")))
            if (s->title() == title) return s;
        return nullptr;
    }

    std::string storedConfig()
    {
        // The lock is held until the return, so a test can call this between two waits without
        // keeping the server from its database.
        auto db = server->server().database().lock();
        // An empty string stands for a server on which no settings were ever saved. The checks
        // that nothing was sent yet rest on this.
        return DevServer::readMeta(db, "config").value_or("");
    }

    // Collects what the cards say, in order, over the whole test. A test waits for it to fill or
    // to reach a count, so it must be cleared before waiting for a new first message.
    QStringList said;
};

TEST_F(ServerSettingsDevServer, ACreatorsChangeIsThereAfterAReloadAndASecretIsOnlyShownAsStored)
{
    auto cora = personDevice("cora", JsonArray{"creator"});
    auto window = UiTest::shownWindow(900, 1200);
    ServerSettingsCard* card = shownCard(*cora, window.get());
    ASSERT_FALSE(card->findChild<QLabel*>(QStringLiteral("server-settings-error")));

    CollapsibleSection* network = topicOf(card, QStringLiteral("Server and network"));
    ASSERT_TRUE(network);
    network->setOpen(true);
    UiTest::pump();
    auto* port = card->findChild<QLineEdit*>(QStringLiteral("setting-port"));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->text(), QStringLiteral("8787"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("setting-hint-port"))->text(), QStringLiteral("Used after a server restart"));
    // Without the selection the digits would be added to the 8787 already there instead of
    // replacing it.
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("8790"));

    // The Gmail preset fills the mail fields without saving.
    card->findChild<QLineEdit*>(QStringLiteral("setting-mail.from"))->setText(QStringLiteral("ops@example.com"));
    // The sender is filled in before the click because the preset takes the user name from it, as
    // the check of mail.username shows.
    card->findChild<QPushButton*>(QStringLiteral("server-mail-gmail-465"))->click();
    UiTest::pump();
    EXPECT_EQ(card->fieldText(QStringLiteral("mail.smtpHost")), QStringLiteral("smtp.gmail.com"));
    EXPECT_EQ(card->fieldText(QStringLiteral("mail.smtpPort")), QStringLiteral("465"));
    EXPECT_EQ(card->fieldText(QStringLiteral("mail.username")), QStringLiteral("ops@example.com"));
    EXPECT_TRUE(card->findChild<ToggleSwitch*>(QStringLiteral("setting-mail.ssl"))->isChecked());
    EXPECT_EQ(storedConfig(), "") << "the preset saves nothing";

    // The e-mail password goes in through its tile.
    auto* tile = card->findChild<QPushButton*>(QStringLiteral("key-tile-mail.password"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("E-mail password, empty"));
    tile->click();
    ASSERT_TRUE(spinUntil([] { return dialogNamed(QStringLiteral("server-key-dialog")) != nullptr; }));
    auto* keyField = dialogNamed(QStringLiteral("server-key-dialog"))->findChild<QLineEdit*>(QStringLiteral("server-key-field"));
    EXPECT_EQ(keyField->echoMode(), QLineEdit::Password);
    QTest::keyClicks(keyField, QStringLiteral("abcd-efgh-ijkl-mnop"));
    QTest::keyClick(keyField, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        // Looked up anew on each pass and checked for null, so the wait does not depend on the
        // card keeping the same button after a key is entered.
        auto* t = card->findChild<QPushButton*>(QStringLiteral("key-tile-mail.password"));
        return t && t->property("filled").toBool();
    }));
    EXPECT_EQ(storedConfig(), "") << "nothing is sent before a save";

    card->findChild<QPushButton*>(QStringLiteral("server-settings-save"))->click();
    ASSERT_TRUE(spinUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said.last(), QStringLiteral("Saved. Restart the server for the address, port, folders, weather or photo settings to take effect."));
    EXPECT_EQ(card->fieldText(QStringLiteral("mail.password")), QString()) << "the answer holds the secret empty";
    // The card no longer shows the secret after the save, so only the server's own database can
    // prove that it arrived.
    const std::string stored = storedConfig();
    EXPECT_NE(stored.find("abcd-efgh-ijkl-mnop"), std::string::npos);
    EXPECT_NE(stored.find("\"port\":8790"), std::string::npos) << stored;
    // The search text has no quotes around 465, so a port stored as the string "465" would not
    // match.
    EXPECT_NE(stored.find("\"smtpPort\":465"), std::string::npos) << "the port stays a number: " << stored;

    // A new card reads what the server now holds; the secret only as stored.
    delete card;
    // Emptied so that the wait after the second save sees the new card's message and not the one
    // from the first save.
    said.clear();
    card = shownCard(*cora, window.get());
    EXPECT_EQ(card->fieldText(QStringLiteral("port")), QStringLiteral("8790"));
    EXPECT_EQ(card->fieldText(QStringLiteral("mail.smtpHost")), QStringLiteral("smtp.gmail.com"));
    EXPECT_TRUE(card->findChild<ToggleSwitch*>(QStringLiteral("setting-mail.ssl"))->isChecked());
    // The tile says filled in while the field's text is empty: whether a secret is stored is told
    // apart from its value.
    tile = card->findChild<QPushButton*>(QStringLiteral("key-tile-mail.password"));
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("E-mail password, filled in"));
    tile->click();
    ASSERT_TRUE(spinUntil([] { return dialogNamed(QStringLiteral("server-key-dialog")) != nullptr; }));
    AskDialog* dialog = dialogNamed(QStringLiteral("server-key-dialog"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("server-key-field"))->text(), QString());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("server-key-hint"))->text(),
              QStringLiteral("A value is stored (not shown). Leave empty to keep it."));
    dialog->accept();
    UiTest::pump();
    JsonObject raw;
    // Reads the server's answer past the card, to show that the secret is missing from the
    // response itself and not merely hidden on the screen.
    auto read = finish(cora->session.client()->getJson(QStringLiteral("/api/admin/config")));
    ASSERT_NO_THROW(raw = read->get());
    EXPECT_EQ(JsonText::serializeStd(raw).find("abcd-efgh-ijkl-mnop"), std::string::npos);

    // Saving again with the secret left empty changes nothing and keeps it.
    card->findChild<QPushButton*>(QStringLiteral("server-settings-save"))->click();
    ASSERT_TRUE(spinUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said.last(), QStringLiteral("Nothing changed"));
    EXPECT_NE(storedConfig().find("abcd-efgh-ijkl-mnop"), std::string::npos);
}

TEST_F(ServerSettingsDevServer, TheTestEmailIsSavedFirstAndLandsInTheOutbox)
{
    auto cora = personDevice("cora", JsonArray{"creator"});
    auto window = UiTest::shownWindow(900, 1200);
    ServerSettingsCard* card = shownCard(*cora, window.get());
    // The spaces are there on purpose. The dialog offers the address trimmed, while the saved
    // setting keeps them, and that is how the last check knows the save took place with the text
    // as typed.
    card->findChild<QLineEdit*>(QStringLiteral("setting-mail.from"))->setText(QStringLiteral("  ops@example.com "));
    card->findChild<QPushButton*>(QStringLiteral("server-mail-test"))->click();
    ASSERT_TRUE(spinUntil([] { return dialogNamed(QStringLiteral("server-test-mail-dialog")) != nullptr; }));
    AskDialog* dialog = dialogNamed(QStringLiteral("server-test-mail-dialog"));
    auto* to = dialog->findChild<QLineEdit*>(QStringLiteral("server-test-mail-to"));
    EXPECT_EQ(to->text(), QStringLiteral("ops@example.com"));
    dialog->accept();
    ASSERT_TRUE(spinUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said.last(), QStringLiteral("Test e-mail sent to ops@example.com"));
    ASSERT_EQ(server->server().mail().sent().size(), 1u);
    EXPECT_EQ(server->server().mail().sent()[0].to, "ops@example.com");
    EXPECT_NE(storedConfig().find("  ops@example.com "), std::string::npos) << "saved first, as typed";
    EXPECT_FALSE(card->isBusy());

    // An address the server refuses: its reason, nothing in the outbox.
    card->findChild<QPushButton*>(QStringLiteral("server-mail-test"))->click();
    ASSERT_TRUE(spinUntil([] { return dialogNamed(QStringLiteral("server-test-mail-dialog")) != nullptr; }));
    dialog = dialogNamed(QStringLiteral("server-test-mail-dialog"));
    dialog->findChild<QLineEdit*>(QStringLiteral("server-test-mail-to"))->setText(QStringLiteral("nobody"));
    dialog->accept();
    // The list is not cleared in this test, so the refusal is the second entry after the message
    // about the sent e-mail. Saving first adds no message of its own.
    ASSERT_TRUE(spinUntil([&] { return said.size() == 2; }));
    EXPECT_EQ(said.last(), QStringLiteral("An e-mail address is needed"));
    EXPECT_EQ(server->server().mail().sent().size(), 1u);
}

TEST_F(ServerSettingsDevServer, OthersAreRefusedByTheServerAndTheServerPageShowsTheCardToCreatorsOnly)
{
    // Two roles, neither of them creator, so holding several roles does not open the settings.
    auto sara = personDevice("sara", JsonArray{"secretary", "softwareSpecialist"});
    auto window = UiTest::shownWindow(900, 1200);
    ServerSettingsCard* card = shownCard(*sara, window.get());
    auto* error = card->findChild<QLabel*>(QStringLiteral("server-settings-error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("Only a creator may change the server settings"));
    EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("server-settings-save")));
    delete card;

    auto cora = personDevice("cora", JsonArray{"creator"});
    for (Device* d : {sara.get(), cora.get()}) {
        auto* page = new ServerAdminBody(PeopleServices{.repo = &d->repo, .session = &d->session}, nullptr, window.get());
        page->resize(window->size());
        page->show();
        UiTest::pump();
        const bool creator = d == cora.get();
        auto* shown = page->findChild<ServerSettingsCard*>();
        // A card that was never made and one that is hidden both count as not shown. isVisibleTo
        // asks about the page alone, whatever the state of the window around it.
        EXPECT_EQ(shown && shown->isVisibleTo(page), creator);
        // The page points to the device's repo and session. cora is declared after the window and
        // ends before it, so a page left in the window would outlive them.
        delete page;
    }
}

TEST_F(ServerSettingsDevServer, TopicsKeysAndOtherFollowTheDocument)
{
    {
        // The block gives the lock back before the device and the card need the server.
        auto db = server->server().database().lock();
        // Written straight into the database, because the test needs settings the card has no
        // topic for, a null key and a missing mail group.
        DevServer::writeMeta(db, "config", R"({"host": "0.0.0.0", "webcams": {"windyKey": "w-123", "mapForecastKey": null},
            "booking": {"googleClientId": "g-id", "googleClientSecret": "", "appleTeamId": "T1", "live": false, "publicPreview": true},
            "extra": {"depth": 2, "name": "n"}, "motto": "fly"})");
    }
    auto cora = personDevice("cora", JsonArray{"creator"});
    auto window = UiTest::shownWindow(900, 1200);
    ServerSettingsCard* card = shownCard(*cora, window.get());
    QStringList tiles;
    // "key-tile-" has nine characters, so mid(9) leaves the setting's path.
    for (auto* t : card->findChildren<QPushButton*>())
        if (t->objectName().startsWith(QStringLiteral("key-tile-"))) tiles << t->objectName().mid(9);
    // googleClientSecret is an empty string and still gets a tile; only the null mapForecastKey
    // goes without. live and publicPreview are switches, not keys.
    EXPECT_EQ(tiles, (QStringList{"booking.appleTeamId", "booking.googleClientId", "booking.googleClientSecret", "webcams.windyKey"}))
        << "sorted by name, the null key without a tile";
    EXPECT_TRUE(card->findChild<QPushButton*>(QStringLiteral("key-tile-webcams.windyKey"))->property("filled").toBool())
        << "the server holds the Windy key";
    // The two keys differ: the Windy key comes back blank and only its filled mark tells of it,
    // while the Google client id is no secret and arrives with its value.
    EXPECT_EQ(card->fieldText(QStringLiteral("webcams.windyKey")), QString()) << "answered empty";
    EXPECT_EQ(card->fieldText(QStringLiteral("booking.googleClientId")), QStringLiteral("g-id"));
    EXPECT_FALSE(topicOf(card, QStringLiteral("Passenger sign-in"))) << "its settings live in the key grid only";
    // The document has no mail group, and a topic without settings is not shown.
    EXPECT_FALSE(topicOf(card, QStringLiteral("E-mail")));
    ASSERT_TRUE(topicOf(card, QStringLiteral("Booking website")));
    EXPECT_TRUE(card->findChild<ToggleSwitch*>(QStringLiteral("setting-booking.live")));
    CollapsibleSection* other = topicOf(card, QStringLiteral("Other"));
    ASSERT_TRUE(other);
    // The same rule as in otherPaths: live belongs to the booking topic, its neighbour
    // publicPreview does not and lands here. The unknown group extra gets a heading and a field
    // for its entry depth.
    EXPECT_TRUE(other->findChild<ToggleSwitch*>(QStringLiteral("setting-booking.publicPreview")));
    EXPECT_EQ(other->findChild<QLabel*>(QStringLiteral("setting-heading-extra"))->text(), QStringLiteral("extra"));
    EXPECT_TRUE(other->findChild<QLineEdit*>(QStringLiteral("setting-extra.depth")));
    EXPECT_EQ(other->findChild<QLineEdit*>(QStringLiteral("setting-motto"))->text(), QStringLiteral("fly"));

    // The Windy key is typed hidden although it names no password.
    card->findChild<QPushButton*>(QStringLiteral("key-tile-webcams.windyKey"))->click();
    ASSERT_TRUE(spinUntil([] { return dialogNamed(QStringLiteral("server-key-dialog")) != nullptr; }));
    AskDialog* dialog = dialogNamed(QStringLiteral("server-key-dialog"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("server-key-field"))->echoMode(), QLineEdit::Password);
    dialog->accept();
    UiTest::pump();
}

} // namespace
