// A new person from the office to a second device and back: the account made on the server,
// the sign-in code shown as a QR code and used by another device, and that device signed out
// from "My devices" so that its next synchronisation is refused.
#include "devserver_support.h"
#include "model/lookups.h"
#include "ui/admin/person_admin.h"
#include "simulated_secure_chip.h"
#include "services/id_chip.h"
#include "ui/people/card_scanner.h"
#include "ui/people/chip_key_dialog.h"
#include "ui/people/chip_problem_dialog.h"
#include "ui/people/login_created_dialog.h"
#include "ui/people/new_person_card.h"
#include "ui/people/new_person_dialog.h"
#include "ui/people/person_detail.h"
#include "ui/widgets/sign_in_qr.h"
#include "ui/profile/my_devices.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/qr_code_view.h"
#include "services/qr_reader.h"
#include "ui/shell/login_screen.h"
#include "ui/widgets/photo_pick.h"
#include "support/screen_harness.h"

#include "card_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>

using namespace ServiceTest;

namespace {

// Fixture for the tests that drive the people screens against a running server. Each simulated
// device has a repo, a session and a sync of its own, so a change made on one reaches another
// through the server alone. The tests find widgets by object name and check the result on the
// screen, in a device's repo or in the server's record.
class PeopleDevServer : public DevServerTest {
protected:
    // A signed-in device of a person with the given roles.
    std::shared_ptr<Device> officeDevice(const std::string& username, JsonArray roles)
    {
        // The person's id follows from the username: "sara" becomes "u-sara". The server side is
        // set up first. The patch below then fills the local repo if the person has not arrived
        // there yet; a copy that is already present is left alone.
        auto d = personDevice(username, {{"roles", roles}, {"firstName", "Sara"}});
        const QString id = QString::fromStdString("u-" + username);
        // The device's own copy as the server holds it, so that its screens know the roles.
        if (!Lookups::person(d->repo, id)) d->repo.patch("user", id, {{"firstName", "Sara"}, {"roles", roles}});
        return d;
    }

    void settle()
    {
        // Ten rounds let work that queues more work run its course, such as a click that opens a
        // dialog. There is no condition here and no failure, so a step that hangs on a server
        // reply is better awaited with UiTest::waitUntil and a test of the expected state.
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }
};

TEST_F(PeopleDevServer, TheOfficeMakesAPersonWhoSignsInOnAnotherDeviceAndEndsIt)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    // Plain pointers to the office device's own parts: whatever a screen does through them happens
    // as the signed-in secretary and on that device's data.
    const PeopleServices services{.repo = &office->repo, .session = &office->session, .sync = &office->sync};

    // The office fills in the form "Without identity card".
    auto* card = new NewPersonCard(services);
    stack->setRoot(card);
    settle();
    QString newId;
    QObject::connect(card, &NewPersonCard::created, [&](const QString& id) { newId = id; });
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("new-person-without-card")), Qt::LeftButton);
    settle();
    auto* form = UiTest::shownTop<NewPersonDialog>(QStringLiteral("new-person-form"));
    ASSERT_TRUE(form);
    // The weight is filled in beforehand and the names are not. This test leaves the weight
    // untouched, so the 80 expected in the record further down comes from this default.
    EXPECT_EQ(form->field("weight")->text(), "80");
    EXPECT_TRUE(form->field("firstName")->text().isEmpty());
    QTest::keyClicks(form->field("firstName"), QStringLiteral("Luca"));
    QTest::keyClicks(form->field("lastName"), QStringLiteral("Neri"));
    // The date and the tax code are typed loosely on purpose. "5.3.1980" is read day first and
    // stored as "1980-03-05"; "nrilcu 80c05" loses its space and gains capitals to become
    // "NRILCU80C05". Both are checked on the record after the synchronisation.
    QTest::keyClicks(form->field("birthDate"), QStringLiteral("5.3.1980"));
    QTest::keyClicks(form->field("taxCode"), QStringLiteral("nrilcu 80c05"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
    LoginCreatedDialog* login = nullptr;
    // The dialog appears once the server has made the account, so the test polls for it. The
    // lambda assigns the pointer and returns it as the condition; after a timeout login is still
    // null and the assertion stops the test before it is used.
    ASSERT_TRUE(UiTest::waitUntil([&] { return (login = UiTest::shownTop<LoginCreatedDialog>(QStringLiteral("login-created"))); }));
    ASSERT_FALSE(newId.isEmpty());
    auto* title = login->findChild<QLabel*>(QStringLiteral("dialog-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Account created");
    // The text has exactly two lines, the username first. The password is what follows the
    // "Password: " prefix on the second line; it is kept because the laptop signs in with it
    // later, which proves that the shown password is the real one.
    const QStringList lines = login->loginText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Username: luca.neri");
    const QString password = lines[1].mid(QStringLiteral("Password: ").size());
    EXPECT_EQ(password.size(), 10);
    login->accept();
    settle();

    // The new record came down with the synchronisation after the creation.
    const std::optional<Person> luca = Lookups::person(office->repo, newId);
    ASSERT_TRUE(luca);
    EXPECT_EQ(luca->record().str(u"birthDate"), "1980-03-05");
    EXPECT_EQ(luca->record().str(u"taxCode"), "NRILCU80C05");
    EXPECT_EQ(luca->record().real(u"weight"), 80);
    EXPECT_TRUE(luca->mustChangePassword()) << "the first password is the office's";

    // The office shows Luca's sign-in code; the QR code holds the link.
    auto* page = new PersonDetail(services, newId);
    stack->setRoot(page);
    settle();
    auto* tile = page->findChild<ListEntry*>(QStringLiteral("person-sign-in-qr"));
    ASSERT_TRUE(tile);
    // The signal is sent directly instead of through a mouse click, so the step does not depend on
    // where the tile lies or whether it is scrolled into view.
    Q_EMIT tile->tapped();
    SignInQrDialog* qr = nullptr;
    // The dialog can be on the screen before the server's answer is in it. Waiting for both
    // matters, because answer() is dereferenced right after; the order of the two tests keeps a
    // dialog that is not there yet from being used.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        qr = UiTest::shownTop<SignInQrDialog>(QStringLiteral("sign-in-qr"));
        return qr && qr->answer();
    }));
    EXPECT_EQ(qr->windowTitle(), "Sign in Luca Neri");
    const QString link = toQString(qr->answer()->at("link").as_string());
    auto* code = qr->findChild<QrCodeView*>(QStringLiteral("sign-in-code"));
    ASSERT_TRUE(code && code->image());
    // The expected pattern is encoded afresh from the link and compared with the one the widget
    // holds. A link that was shortened, re-escaped or given a different ending on its way to the
    // widget would give another pattern.
    EXPECT_EQ(code->image()->dark, QrImage::encode(link)->dark) << "the code shows the link unchanged";
    EXPECT_EQ(qr->findChild<QLabel*>(QStringLiteral("sign-in-countdown"))->text(), "Works once, for 15:00 more.");
    // The code as it is drawn on the office's screen, photographed.
    QByteArray picture;
    {
        // QImage::save needs an open device, and the buffer writes into the byte array it points
        // at. The inner block ends the buffer before the bytes are handed to the phone. The
        // picture has to be taken before the dialog is accepted, while the code is still shown.
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(code->grab().toImage().save(&buffer, "PNG"));
    }
    qr->accept();
    settle();

    // A second device reads the picture on its sign-in page and is signed in as Luca; a third
    // signs in with the password.
    auto phone = device();
    {
        LoginScreen login(phone->session);
        bool signedIn = false;
        QObject::connect(&login, &LoginScreen::signedIn, [&] { signedIn = true; });
        // The chooser stands in for the photo picker and belongs to this device's repo. The lambda
        // is a coroutine whose captured picture lives in the function object and not in the
        // coroutine frame, so the chooser stays set until the wait for the sign-in is over and is
        // cleared afterwards.
        PhotoSources::setChooser(phone->repo, [picture](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return picture; });
        QTest::mouseClick(login.qrButton(), Qt::LeftButton);
        EXPECT_TRUE(UiTest::waitUntil([&] { return signedIn; }));
        PhotoSources::setChooser(phone->repo, {});
    }
    EXPECT_EQ(phone->repo.userId(), newId);
    phone->syncOnce();
    EXPECT_EQ(phone->sync.state(), SyncState::idle);
    auto laptop = device();
    // The phone came in with the link, which did not replace the first password: it still works
    // here, and the duty to change it still stands.
    laptop->signIn(server->address(), QStringLiteral("luca.neri"), password);
    EXPECT_TRUE(laptop->session.mustChangePassword()) << "the sign-in with the first password asks for another";
    // A fresh device is used so that the spent code decides the outcome and not a session that
    // exists already. The refused attempt also leaves no session behind, which the count of
    // sign-out buttons below relies on.
    EXPECT_THROW(finish(device()->session.signInWithLink(link))->get(), ApiException) << "the code works once";

    // On the laptop, Luca ends the phone's session from "My devices".
    auto* devices = new MyDevicesScreen(&laptop->session);
    stack->setRoot(devices);
    // The rows come from the server, so the test waits for the first sign-out button. The account
    // now has two sessions, phone and laptop; the laptop is the device looking at the list, which
    // leaves one button, the phone's.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !devices->findChildren<QToolButton*>(QStringLiteral("device-logout")).isEmpty(); }));
    const QList<QToolButton*> outs = devices->findChildren<QToolButton*>(QStringLiteral("device-logout"));
    ASSERT_EQ(outs.size(), 1) << "no sign-out button on this device's own row";
    EXPECT_TRUE(devices->findChild<QPushButton*>(QStringLiteral("logout-other-devices"))->isEnabled());
    QTest::mouseClick(outs.front(), Qt::LeftButton);
    // Both conditions are needed: the buttons gone and the request over. The buttons are searched
    // for again each time, because the list taken before the click may point at rows that no
    // longer exist.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        return !devices->busy() && devices->findChildren<QToolButton*>(QStringLiteral("device-logout")).isEmpty();
    }));
    EXPECT_FALSE(devices->findChild<QPushButton*>(QStringLiteral("logout-other-devices"))->isEnabled())
        << "only this device is left";

    // The phone is given an unsent change after its session was ended. This makes the refusal
    // measurable: if the server took anything from the phone, this number would appear in its
    // record.
    phone->repo.patch("user", newId, {{"phone", "+39 333 2"}});
    // Zero means that no exception came, so an accepted request would show up as 0 against the
    // expected 401. The direct request shows the status itself; the syncOnce after it shows what
    // the app makes of that refusal, a session marked as expired.
    int status = 0;
    try {
        finish(phone->session.client()->postJson(QStringLiteral("/api/sync"), JsonObject{{"seq", 0}}))->get();
    } catch (const ApiException& e) {
        status = e.status();
    }
    EXPECT_EQ(status, 401) << "the ended device's token is refused";
    phone->syncOnce();
    EXPECT_TRUE(phone->session.isExpired()) << "the ended device's next sync is refused";
    const auto onServer = server->record(newId.toStdString());
    ASSERT_TRUE(onServer);
    // A field on the server is an object with its value under "v". The phone field may be missing
    // altogether or hold something else, and both count as not stored; the null test comes first,
    // so a missing field is not dereferenced.
    const Json* kept = onServer->fields.if_contains("phone");
    EXPECT_TRUE(!kept || kept->as_object().at("v") != Json("+39 333 2")) << "nothing of it was stored";
    // Ending one session leaves the others of the same account alone: the laptop, signed in as the
    // same person, still synchronises.
    laptop->syncOnce();
    EXPECT_FALSE(laptop->session.isExpired());
}

TEST_F(PeopleDevServer, TheLoginDialogGivesRolesAndOffersE_mailOnlyForAnAddress)
{
    // The device is declared before the window, so it is destroyed after it. The screens hold
    // pointers to the device's repo, session and sync and are gone by the time those go.
    auto office = officeDevice("sara", JsonArray{"secretary"});
    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    const PeopleServices services{.repo = &office->repo, .session = &office->session, .sync = &office->sync};
    auto* card = new NewPersonCard(services);
    stack->setRoot(card);
    settle();
    QString newId;
    QObject::connect(card, &NewPersonCard::created, [&](const QString& id) { newId = id; });

    // The login dialog of a new person with the given private e-mail.
    const auto created = [&](const QString& first, const QString& email) -> LoginCreatedDialog* {
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("new-person-without-card")), Qt::LeftButton);
        settle();
        auto* form = UiTest::shownTop<NewPersonDialog>(QStringLiteral("new-person-form"));
        // The ASSERT macros return without a value and cannot be used in a lambda that returns a
        // pointer. A missing form therefore becomes a null result, which the caller asserts on.
        if (!form) return nullptr;
        QTest::keyClicks(form->field("firstName"), first);
        QTest::keyClicks(form->field("lastName"), QStringLiteral("Neri"));
        QTest::keyClicks(form->field("privateEmail"), email);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
        LoginCreatedDialog* login = nullptr;
        // The result of the wait is not needed: after a timeout login is null and is returned as
        // such.
        UiTest::waitUntil([&] { return (login = UiTest::shownTop<LoginCreatedDialog>(QStringLiteral("login-created"))); });
        return login;
    };

    // The spaces around the address are part of the case. They do not keep it from counting as an
    // address, so the send button is there.
    LoginCreatedDialog* withMail = created(QStringLiteral("Luca"), QStringLiteral(" luca@example.org "));
    ASSERT_TRUE(withMail);
    EXPECT_TRUE(withMail->findChild<QPushButton*>(QStringLiteral("login-send")));
    // The first dialog has to be gone before the second person is made. The helper looks for the
    // dialog by its object name and could otherwise pick up this one again.
    withMail->reject();
    settle();

    // "lia at home" is no address, yet the account is made all the same; what it costs is the send
    // button. A private e-mail that cannot be used does not block the creation.
    LoginCreatedDialog* login = created(QStringLiteral("Lia"), QStringLiteral("lia at home"));
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->findChild<QPushButton*>(QStringLiteral("login-send"))) << "no address, no e-mail";
    // newId is overwritten by each creation, so the id that belongs to this dialog is copied out
    // here.
    const QString liaId = newId;
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("login-give-roles")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(UiTest::shownTop<LoginCreatedDialog>(QStringLiteral("login-created")));
    // The cast gives null if another page is on top, so the assertion checks the kind of page as
    // well as its presence. That the repo knows the person matters too, since the administration
    // page takes its contents from there.
    auto* admin = qobject_cast<PersonAdmin*>(stack->top());
    ASSERT_TRUE(admin) << "the new person's administration page is open";
    EXPECT_TRUE(Lookups::person(office->repo, liaId));
    EXPECT_TRUE(admin->findChild<QLineEdit*>()) << "built for a person the device knows";
}

// An account the server does not make leaves no login dialog and says why: the server's own
// refusal, or, when no server answers, that accounts need one.
TEST_F(PeopleDevServer, AnAccountTheServerDoesNotMakeSaysWhy)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    const PeopleServices services{.repo = &office->repo, .session = &office->session, .sync = &office->sync};
    auto* card = new NewPersonCard(services);
    stack->setRoot(card);
    settle();
    struct Case {
        // What is typed into the weight field; an empty text leaves the default in place, so that
        // the second case fails for want of a server and not because of its weight.
        const char* weight;
        bool serverAway;
        QString message;
    };
    const Case cases[] = {
        {"500", false, QStringLiteral("\"weight\" must be a weight in kilograms")},
        {"", true, QStringLiteral("Creating accounts needs a connection to the server")},
    };
    for (const Case& c : cases) {
        if (c.serverAway) serverAway();
        bool ended = false;
        // The connection is kept so that it can be cut at the end of the round. The card lives on
        // into the next round while ended does not, and a later signal would otherwise write to a
        // variable that is gone.
        const auto done = QObject::connect(card, &NewPersonCard::finished, [&] { ended = true; });
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("new-person-without-card")), Qt::LeftButton);
        settle();
        auto* form = UiTest::shownTop<NewPersonDialog>(QStringLiteral("new-person-form"));
        ASSERT_TRUE(form);
        QTest::keyClicks(form->field("firstName"), QStringLiteral("Ugo"));
        QTest::keyClicks(form->field("lastName"), QStringLiteral("Ferri"));
        // The first character tells whether there is a text at all. The field already holds 80, so
        // it is cleared first; without that the typed 500 would be mixed with the default instead
        // of replacing it.
        if (*c.weight) {
            form->field("weight")->clear();
            QTest::keyClicks(form->field("weight"), QString::fromLatin1(c.weight));
        }
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
        // A round is over with finished and not with created, because no account is made and so
        // there is no id to report. The message is read after this point, when the attempt has run
        // its course.
        ASSERT_TRUE(UiTest::waitUntil([&] { return ended; }, 15'000)) << c.message.toStdString();
        QObject::disconnect(done);
        const MessageBar* bar = MessageBar::of(stack);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->text().toStdString(), c.message.toStdString());
        EXPECT_FALSE(UiTest::shownTop<LoginCreatedDialog>(QStringLiteral("login-created")));
        if (c.serverAway) serverBack();
    }
    // The server is back by now, so this synchronisation would bring down an account made by
    // mistake in either round. Both rounds use the same last name, which makes one search enough.
    office->syncOnce();
    for (const Person& p : Lookups::people(office->repo)) EXPECT_NE(p.record().str(u"lastName"), QStringLiteral("Ferri")) << "an account was made";
}

TEST_F(PeopleDevServer, OnlyPeopleManagersMakeAccountsAndOthersCodes)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    auto pilot = signedInDevice("piero");
    // addUser returns the new person's id, which is put into a request path below. The role is
    // stored straight on the server, since neither the secretary nor the pilot of this test is
    // meant to be the one granting it.
    const QString creator = server->addUser("boss", "boss-password");
    store(creator.toStdString(), "user", {{"roles", JsonArray{"creator"}}});
    const JsonObject person{{"firstName", "Ada"}, {"lastName", "Bruni"}};
    struct Case {
        Device* who;
        QString path;
        int status; // 0: allowed
    };
    // The rows cover who may do what: creating accounts, a code for somebody else, a code for
    // oneself, a code for a person of higher standing and a code for nobody. The pilot appears
    // twice with a login-code path, once with his own id and once with another's, so the id alone
    // makes the difference between 0 and 403.
    const Case cases[] = {
        {pilot.get(), "/api/admin/users", 403},
        {office.get(), "/api/admin/users/u-piero/login-code", 0},
        {pilot.get(), "/api/admin/users/u-piero/login-code", 0},  // oneself
        {pilot.get(), "/api/admin/users/u-sara/login-code", 403},
        {office.get(), "/api/admin/users/" + creator + "/login-code", 403}, // a creator only for a creator
        {office.get(), "/api/admin/users/u-nobody/login-code", 404},
    };
    for (const Case& c : cases) {
        int status = 0;
        try {
            // The body depends on the end of the path: "/api/admin/users" gets the person to
            // create, while a path that ends in "login-code" gets an empty object. A call that
            // goes through leaves status at 0, the value the table uses for allowed.
            finish(c.who->session.client()->postJson(c.path, c.path.endsWith(u"users") ? person : JsonObject{}))->get();
        } catch (const ApiException& e) {
            status = e.status();
        }
        EXPECT_EQ(status, c.status) << c.path.toStdString();
    }
    int status = 0;
    try {
        // The secretary has the right to create accounts, so this refusal is about the content. A
        // first name of one space counts as no name and gives 400, not 403.
        finish(office->session.client()->postJson("/api/admin/users", JsonObject{{"firstName", " "}}))->get();
    } catch (const ApiException& e) {
        status = e.status();
    }
    EXPECT_EQ(status, 400) << "a name is needed";
}

TEST_F(PeopleDevServer, ASecondDeviceSignsInWithThePictureOfTheShownCode)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    // The person is made directly on the server, so the office device does not know him yet. The
    // synchronisation must come before PersonDetail is built, because the page is given just the
    // id and looks the rest up in the office's repo.
    server->addUser("luca", "luca-password");
    store("u-luca", "user", {{"firstName", "Luca"}, {"lastName", "Neri"}});
    office->syncOnce();
    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    const PeopleServices services{.repo = &office->repo, .session = &office->session, .sync = &office->sync};
    auto* page = new PersonDetail(services, QStringLiteral("u-luca"));
    stack->setRoot(page);
    settle();
    Q_EMIT page->findChild<ListEntry*>(QStringLiteral("person-sign-in-qr"))->tapped();
    SignInQrDialog* qr = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        qr = UiTest::shownTop<SignInQrDialog>(QStringLiteral("sign-in-qr"));
        return qr && qr->answer();
    }));
    const QString link = toQString(qr->answer()->at("link").as_string());
    // The code as the screen draws it, photographed: a picture file of the shown widget.
    auto* code = qr->findChild<QrCodeView*>(QStringLiteral("sign-in-code"));
    ASSERT_TRUE(code);
    // The picture is taken from the widget as drawn, with its scaling and margins, and is a copy
    // that outlives the dialog. Reading it here first separates the causes: a failure at this
    // point lies in drawing or reading the code, a later one in the sign-in page.
    const QImage shot = code->grab().toImage();
    EXPECT_EQ(QrReader::read(shot), link);
    EXPECT_TRUE(shot.save(UiTest::screenshotDir() + QStringLiteral("/sign_in_qr_code.png")));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        shot.save(&buffer, "PNG");
    }
    qr->accept();
    settle();

    // On the phone's sign-in page "Scan QR code" reads a chosen picture; one without a code
    // signs nobody in.
    auto phone = device();
    {
        LoginScreen login(phone->session);
        // These bytes are not even a picture. The page answers with the same message as for a
        // picture without a code, and the phone stays signed out, which the next block needs as
        // its starting point.
        PhotoSources::setChooser(phone->repo, [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray("no code here"); });
        QTest::mouseClick(login.qrButton(), Qt::LeftButton);
        settle();
        PhotoSources::setChooser(phone->repo, {});
        auto* message = login.findChild<QLabel*>(QStringLiteral("message-text"));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text(), LoginTexts::noQrCode);
        EXPECT_FALSE(phone->session.isSignedIn());
    }
    // The picture of the code, chosen on the sign-in page, signs the phone in: the link read
    // from it lands in the link field and goes the way of a pasted one.
    {
        LoginScreen login(phone->session);
        bool signedIn = false;
        QObject::connect(&login, &LoginScreen::signedIn, [&] { signedIn = true; });
        PhotoSources::setChooser(phone->repo, [png](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return png; });
        QTest::mouseClick(login.qrButton(), Qt::LeftButton);
        EXPECT_TRUE(UiTest::waitUntil([&] { return signedIn; }));
        PhotoSources::setChooser(phone->repo, {});
        EXPECT_TRUE(phone->session.isSignedIn());
        EXPECT_EQ(phone->repo.userId(), QStringLiteral("u-luca"));
        // After the sign-in the link is no longer in the field, so a spent link is not left
        // standing on the page.
        EXPECT_TRUE(login.linkField()->text().isEmpty());
    }
}

TEST_F(PeopleDevServer, TheChipsFacePhotoBecomesTheNewPersonsPicture)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    const PeopleServices services{.repo = &office->repo, .session = &office->session, .sync = &office->sync};
    auto* card = new NewPersonCard(services);
    stack->setRoot(card);
    settle();
    QString newId;
    QObject::connect(card, &NewPersonCard::created, [&](const QString& id) { newId = id; });

    // The face is taller than it is wide on purpose, so that the crop to a square shows in the
    // size: 300 by 400 has to lose 100 rows and keep its full width to become 300 by 300.
    QImage face(300, 400, QImage::Format_RGB32);
    face.fill(QColor(180, 140, 120));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        face.save(&buffer, "JPEG");
    }
    IdCardData read;
    read.firstName = QStringLiteral("Marta");
    read.lastName = QStringLiteral("Galli");
    read.birthDate = QStringLiteral("1990-07-04");
    // The test enters where the card's data and photo are already in hand, so it needs no camera
    // and no tag reader. The birth date goes in as "1990-07-04" and the form shows it day first,
    // as "04/07/1990".
    card->review(read, jpeg);
    settle();
    auto* form = UiTest::shownTop<NewPersonDialog>(QStringLiteral("new-person-form"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("new-person-photo"))) << "the chip's photo above the form";
    EXPECT_EQ(form->field("birthDate")->text(), "04/07/1990");
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
    LoginCreatedDialog* login = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (login = UiTest::shownTop<LoginCreatedDialog>(QStringLiteral("login-created"))); }));
    login->accept();
    settle();
    const std::optional<Person> marta = Lookups::person(office->repo, newId);
    ASSERT_TRUE(marta);
    // The record holds a reference to the picture, not its bytes; cachedBlob turns that reference
    // into the stored image. The lookup works on the office device itself, before the
    // synchronisation that follows.
    const std::optional<QString> photo = marta->record().str(u"photo");
    ASSERT_TRUE(photo);
    const std::optional<QByteArray> stored = office->repo.cachedBlob(*photo);
    ASSERT_TRUE(stored);
    const QImage picture = QImage::fromData(*stored);
    EXPECT_EQ(picture.size(), QSize(300, 300)) << "the centred square";

    // The picture reaches the server with the next synchronisation.
    office->syncOnce();
    const auto onServer = server->record(newId.toStdString());
    ASSERT_TRUE(onServer);
    EXPECT_TRUE(onServer->fields.contains("photo"));
}

} // namespace

namespace {

// A photo of a card with these printed lines ("|" between them), read by the server.
QByteArray peopleCardPhoto(const QString& printed)
{
    // An empty text gives a plain card-coloured picture with nothing to read. Otherwise each part
    // between the bars is a printed line: "COGNOME|GALLI|NOME|MARTA" gives four lines, with each
    // label above its value.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(200, 210, 220));
    return CardPictures::jpeg(printed.isEmpty() ? image : CardPictures::printedLines(printed.split(u'|')));
}

} // namespace

TEST_F(PeopleDevServer, ThePictureOfAnIdentityCardFillsTheNewPersonsForm)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    auto pilot = officeDevice("pia", JsonArray{"pilot"});
    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    struct Case {
        // A case names the device that asks, the lines on the card and what the form must show
        // afterwards. The third case uses a pilot's device with a readable card, so its empty
        // fields come from the refusal and not from the picture.
        const char* name;
        Device* device;
        QString printed;
        QString firstName, birthDate, note;
    } cases[] = {
        {"a card read", office.get(),
         "REPUBBLICA ITALIANA|CA12345AB|COGNOME / SURNAME|GALLI|NOME / NAME|MARTA|"
         "LUOGO E DATA DI NASCITA / PLACE AND DATE OF BIRTH|TORINO (TO) 04.07.1990",
         "Marta", "04/07/1990", "Read from the identity card. Check it before creating the account."},
        {"no name on it", office.get(), "REPUBBLICA ITALIANA", "", "", "The name could not be read. Please type it, or try a sharper photo."},
        {"refused by the server", pilot.get(), "COGNOME|GALLI|NOME|MARTA", "", "", "only the office and people managers may read identity cards"},
    };
    for (const Case& c : cases) {
        // The services are made anew for each case because the device changes, and with it the
        // rights the server sees. The new card replaces the previous case's card as the root page.
        const PeopleServices services{.repo = &c.device->repo, .session = &c.device->session, .sync = &c.device->sync};
        auto* card = new NewPersonCard(services);
        stack->setRoot(card);
        settle();
        const QByteArray photo = peopleCardPhoto(c.printed);
        PhotoSources::setChooser(c.device->repo, [photo](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return photo; });
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("new-person-picture")), Qt::LeftButton);
        NewPersonDialog* form = nullptr;
        // The form opens in all three cases, also when nothing was read or the server refused, so
        // that the person can still be typed in by hand. The longer limit leaves time for the
        // server to read the picture.
        ASSERT_TRUE(UiTest::waitUntil([&] { return (form = UiTest::shownTop<NewPersonDialog>(QStringLiteral("new-person-form"))) != nullptr; }, 10000))
            << c.name;
        PhotoSources::setChooser(c.device->repo, {});
        EXPECT_FALSE(UiTest::shownTop<QDialog>(QStringLiteral("new-person-reading"))) << "the reading dialog is gone";
        EXPECT_EQ(form->field(QStringLiteral("firstName"))->text(), c.firstName) << c.name;
        EXPECT_EQ(form->field(QStringLiteral("birthDate"))->text(), c.birthDate) << c.name;
        // The note can stand in one of two labels, one for a successful reading and one for a
        // problem. Collecting both and comparing with a list of one text means that a form showing
        // the two together, or neither, fails.
        QStringList notes;
        for (const QLabel* l : form->findChildren<QLabel*>())
            if (l->objectName() == u"new-person-source" || l->objectName() == u"new-person-problem") notes << l->text();
        EXPECT_EQ(notes, QStringList{c.note}) << c.name;
        // One picture is enough, that of the filled form. The office device also has the case
        // without a name, hence the second condition.
        if (c.device == office.get() && !c.firstName.isEmpty()) {
            EXPECT_TRUE(form->grab().save(UiTest::screenshotDir() + QStringLiteral("/new_person_from_card_picture.png")));
        }
        form->reject();
        settle();
    }
}

namespace {

// What the camera's text recognition reads off the front of the card: the card access number.
struct PeopleChipText final : TextRecognizer {
    bool available() const override { return true; }
    // The frame is ignored, so each one reads the same and the agreement between frames that the
    // scanner waits for comes about. The number stands on a line of its own below other text and
    // has to be picked out of it.
    QString read(const QByteArray&, int, int, int, int, const QString&) override { return QStringLiteral("CARTA D'IDENTITA\n123456"); }
};

// A camera without pictures of its own. It keeps the callback it is given, and the test pushes
// frames through it by hand. An empty onFrame means that frames were not started or have been
// stopped.
struct PeopleChipCamera final : CardCamera {
    std::function<void(const CameraFrame&)> onFrame;
    QCoro::Task<> open() override { co_return; }
    QWidget* preview() override { return nullptr; }
    void startFrames(std::function<void(const CameraFrame&)> f) override { onFrame = std::move(f); }
    void stopFrames() override { onFrame = nullptr; }
    void release() override {}
    void setTorch(bool) override {}
};

// A phone's tag reader with a card on it whose chip opens with basic access control only.
class PeopleChipReader : public NfcTagDriver {
public:
    // The card number, birth date, expiry date and access number given here are the chip's keys.
    // The test types the same number and dates further down, so a change here has to be made there
    // too.
    explicit PeopleChipReader(const QByteArray& face)
        : chip(SimulatedChipFiles::standardChip(face), QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15), QStringLiteral("123456"))
    {
    }
    SimulatedSecureChip chip;
    // Counts how often a card was looked for, so the test can tell a single attempt from a silent
    // retry.
    int polls = 0;
    NfcAvailability availability() const override { return NfcAvailability::available; }
    QCoro::Task<NfcTag> poll(std::chrono::milliseconds, QString, std::chrono::milliseconds) override
    {
        ++polls;
        // A card is found at once, without waiting for the timeout. The flag marks it as one that
        // takes ISO 7816 commands, which transceive then passes to the simulated chip.
        co_return NfcTag{.isIso7816 = true};
    }
    QCoro::Task<QByteArray> transceive(QByteArray command, std::chrono::milliseconds) override { co_return chip.answer(command); }
    QCoro::Task<> finish(std::optional<QString>, std::optional<QString>) override { co_return; }
};

} // namespace

TEST_F(PeopleDevServer, TheOfficeReadsTheChipOfTheNewPersonsCardAfterTheCameraFoundItsNumber)
{
    auto office = officeDevice("sara", JsonArray{"secretary"});
    QImage faceImage(90, 120, QImage::Format_RGB32);
    faceImage.fill(QColor(230, 180, 150));
    QByteArray face;
    {
        QBuffer buffer(&face);
        buffer.open(QIODevice::WriteOnly);
        faceImage.save(&buffer, "JPEG");
    }
    PeopleChipReader reader(face);
    NfcTagDriver::setShared(&reader);
    PeopleChipCamera* camera = nullptr;
    // The scanner becomes the owner of the camera; the test keeps a plain pointer to push frames.
    // That pointer is good only while the scanner holds its camera, which is why the loop below
    // checks the scanner before each frame.
    CardScannerPlatform::cameraFactory(office->repo) = [&camera] {
        auto c = std::make_unique<PeopleChipCamera>();
        camera = c.get();
        return c;
    };
    PluginRegistry plugins;
    plugins.add(std::make_unique<PeopleChipText>());
    CardScannerPlatform::textPlugins(office->repo) = &plugins;
    // The scanner's time is this variable, so the test decides how far apart the frames are and
    // does not depend on the speed of the machine.
    qint64 now = 1'800'000'000'000;
    CardScannerPlatform::clock(office->repo) = [&now] { return now; };
    // The shared driver is a plain pointer to a local object. The guard is declared after the
    // reader and so runs before the reader is destroyed, also when an assertion leaves the test
    // early; later tests do not meet a dead driver.
    const auto restore = qScopeGuard([] { NfcTagDriver::setShared(nullptr); });

    auto window = UiTest::shownWindow(800, 900);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    const PeopleServices services{.repo = &office->repo, .session = &office->session, .sync = &office->sync};
    auto* card = new NewPersonCard(services);
    stack->setRoot(card);
    settle();
    QString newId;
    QObject::connect(card, &NewPersonCard::created, [&](const QString& id) { newId = id; });
    EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("new-person-explanation"))->text().startsWith("Scan the identity card with the phone (NFC)"));
    auto* scan = card->findChild<QPushButton*>(QStringLiteral("new-person-chip"));
    ASSERT_TRUE(scan && scan->isVisible());

    // The camera reads the card access number from three agreeing frames.
    QTest::mouseClick(scan, Qt::LeftButton);
    settle();
    // The page can be deleted when the scan ends. A QPointer turns null by itself then, so the
    // loop and the wait inside it can ask whether the scanner is still there.
    QPointer<CardScanner> scanner(qobject_cast<CardScanner*>(stack->top()));
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(camera && camera->onFrame);
    // A tiny frame is enough, as PeopleChipText does not look at its contents.
    CameraFrame frame;
    frame.width = 4;
    frame.height = 2;
    frame.planes << CameraFrame::Plane{QByteArray(32, '\x40'), 16};
    // The camera is let go when the scan ends.
    // A frame is read off the interface thread; the next one waits for it, as on a phone.
    for (int i = 0; i < 10 && scanner && !scanner->finished(); ++i) {
        // Time moves on by 300 before each frame. The check of finished() in the loop head matters
        // as well: stopFrames empties the callback, and calling an empty std::function throws. Ten
        // rounds are the upper bound if the frames do not come to an agreement.
        now += 300;
        camera->onFrame(frame);
        ASSERT_TRUE(UiTest::waitUntil([&] { return !scanner || !scanner->busy(); }));
    }
    ChipKeyDialog* ask = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = UiTest::shownTop<ChipKeyDialog>(QStringLiteral("chip-key"))) != nullptr; }));
    // The number found by the camera is offered for checking and not used at once: the dialog is
    // in the access number mode with the field filled, and the chip is read after the tap on Scan.
    EXPECT_EQ(ask->mode(), ChipKeyMode::can);
    EXPECT_EQ(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-can"))->text(), "123456");
    EXPECT_EQ(ask->message(), "Read from the card. Check it, tap Scan, then hold the card against the phone.");
    EXPECT_TRUE(ask->grab().save(UiTest::screenshotDir() + QStringLiteral("/new_person_chip_key.png")));

    // This card's chip does not open with the access number: the problem dialog offers the dates.
    QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("chip-key-scan")), Qt::LeftButton);
    ChipProblemDialog* problem = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (problem = UiTest::shownTop<ChipProblemDialog>(QStringLiteral("chip-problem"))) != nullptr; }));
    // One attempt and no more: after the failure the app asks the office how to go on instead of
    // trying again by itself.
    EXPECT_EQ(reader.polls, 1);
    EXPECT_FALSE(UiTest::shownTop<QDialog>(QStringLiteral("chip-reading"))) << "the reading dialog is gone";
    EXPECT_EQ(problem->findChild<QLabel*>(QStringLiteral("chip-problem-text"))->text(),
              "This card does not open with this kind of number. Try the card number and dates instead.");
    // 00A4 is how an ISO 7816 SELECT command begins, so the details carry the exchange with the
    // chip and not just the sentence shown to the user.
    EXPECT_TRUE(problem->technicalDetails().contains(QStringLiteral("00A4")));
    EXPECT_TRUE(problem->grab().save(UiTest::screenshotDir() + QStringLiteral("/new_person_chip_problem.png")));
    auto* dates = problem->findChild<QPushButton*>(QStringLiteral("chip-problem-dates"));
    ASSERT_TRUE(dates);
    QTest::mouseClick(dates, Qt::LeftButton);

    // The key dialog again, in the dates mode, without the first hint; the office types the card.
    ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = UiTest::shownTop<ChipKeyDialog>(QStringLiteral("chip-key"))) != nullptr; }));
    // ask now points at the newly opened dialog. Its message is empty because the earlier hint
    // spoke of a number read by the camera, while these values are typed.
    EXPECT_EQ(ask->mode(), ChipKeyMode::dates);
    EXPECT_TRUE(ask->message().isEmpty());
    QTest::keyClicks(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-number")), QStringLiteral("d23145890"));
    EXPECT_EQ(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-number"))->text(), "D23145890");
    // Typed day first, these are the dates the simulated chip was built with, 12 August 1974 and
    // 15 April 2012. Return in the last field starts the scan just as the button does.
    QTest::keyClicks(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-birth")), QStringLiteral("12/08/1974"));
    QTest::keyClicks(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-expiry")), QStringLiteral("15/04/2012"));
    QTest::keyClick(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-expiry")), Qt::Key_Return);

    // The chip's values and face fill the review; the face becomes the new person's picture.
    NewPersonDialog* form = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (form = UiTest::shownTop<NewPersonDialog>(QStringLiteral("new-person-form"))) != nullptr; }));
    // The names and the birthplace were typed nowhere in this test, so they prove that the chip's
    // files were read. The birth date was also part of the key and would prove less by itself.
    EXPECT_EQ(form->field("lastName")->text(), "Eriksson");
    EXPECT_EQ(form->field("firstName")->text(), "Anna Maria");
    EXPECT_EQ(form->field("birthDate")->text(), "12/08/1974");
    EXPECT_EQ(form->field("birthPlace")->text(), "Bolzano");
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("new-person-photo")));
    EXPECT_TRUE(form->grab().save(UiTest::screenshotDir() + QStringLiteral("/new_person_from_chip.png")));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
    LoginCreatedDialog* login = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (login = UiTest::shownTop<LoginCreatedDialog>(QStringLiteral("login-created"))); }));
    login->accept();
    settle();
    const std::optional<Person> anna = Lookups::person(office->repo, newId);
    ASSERT_TRUE(anna);
    // The date is shown day first in the form and stored year first in the record. The photo
    // reference shows that the face read from the chip was kept with the new person.
    EXPECT_EQ(anna->record().str(u"birthDate"), "1974-08-12");
    EXPECT_TRUE(anna->record().str(u"photo"));
}
