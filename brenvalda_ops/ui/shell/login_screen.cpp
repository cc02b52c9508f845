/*
 * Lets a person sign in with a password, with a pasted link or with a link read from a picture of
 * a QR code, and asks the server to send such a link by e-mail. Buttons and the Enter key lead to
 * submit(), submitLink() or askForEmailLink(), which check the input and then start a coroutine
 * that calls the session. busy_ keeps a second attempt out while one runs. Both ways of signing in
 * pass through confirmServer() first and end with signedIn(). The page can be destroyed during any
 * wait, so each coroutine tests a QPointer to it before touching members again.
 */
#include "ui/shell/login_screen.h"

#include "services/qr_reader.h"
#include "services/session.h"
#include "services/store/store_file.h"
#include "ui/widgets/brand_wordmark.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/server_call.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString LoginTexts::emailSent(int minutes)
{
    return QStringLiteral("A sign-in link is on its way by e-mail. It works for %1 minutes: open it here or paste it below.")
        .arg(minutes);
}

QString LoginTexts::otherServer(const ServerSwitch& change)
{
    // The first arg() call fills %1 and both places of %2 in one pass and leaves %3 for the
    // number.
    return QStringLiteral("This device holds the data of %1. Signing in to %2 starts from an empty store: "
                          "%3 unsent change(s) stay in the old store on this device and are never sent to %2.")
        .arg(change.from, change.to)
        .arg(change.unsent);
}

namespace {

// The text of a failure for the message bar; nothing unexpected escapes a sign-in.
// A sign-in also opens the person's store, whose failure tells what to do with the file.
QString failureText(const ServerCallDetail::Outcome& outcome)
{
    // Rethrowing is how the stored exception's type is found. The outcome has to be a failed one,
    // as the callers check first: there must be an exception to rethrow.
    try {
        std::rethrow_exception(outcome.failure());
    } catch (const StoreError& e) {
        // The store's own message goes before the general text of the outcome.
        return e.message();
    } catch (...) {
    }
    return outcome.error();
}

QLineEdit* field(QWidget* parent, const QString& name, const QString& hint = {})
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setClearButtonEnabled(true);
    return edit;
}

} // namespace

// wireActions() comes last because it connects the fields and buttons that the add methods create.
LoginScreen::LoginScreen(Session& session, LoginOptions options, QWidget* parent)
    : QWidget(parent), session_(session), options_(std::move(options))
{
    setObjectName(QStringLiteral("login-screen"));
    auto* outer = new QVBoxLayout(this);
    // One part of stretch above and two below put the card a third of the way down the free
    // height.
    outer->addStretch(1);
    auto* card = new CardFrame(this);
    card->setMaximumWidth(440);
    // The wordmark's width with the card's margins.
    card->setMinimumWidth(368);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    addHeading(card, column);
    addPasswordForm(card, column);
    addLinkSection(card, column);
    addEmailSection(card, column);

    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);
    wireActions();
}

void LoginScreen::addHeading(QFrame* card, QVBoxLayout* column)
{
    column->addWidget(new BrandWordmark(64, card));
    column->addSpacing(6);
    auto* title = new QLabel(LoginTexts::title, card);
    title->setObjectName(QStringLiteral("login-title"));
    title->setProperty("textStyle", QStringLiteral("headlineSmall"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // Why the sign-in will be asked for again after a restart, when that is so.
    notice_ = new QLabel(card);
    notice_->setObjectName(QStringLiteral("login-notice"));
    notice_->setWordWrap(true);
    notice_->setProperty("muted", true);
    column->addWidget(notice_);
    // Session::changed reports later changes only, so the present notice is fetched once here.
    showNotice();
    connect(&session_, &Session::changed, this, &LoginScreen::showNotice);
    problem_ = new QLabel(card);
    problem_->setObjectName(QStringLiteral("login-problem"));
    problem_->setWordWrap(true);
    problem_->setProperty("error", true);
    problem_->hide();
    column->addWidget(problem_);
    if (!options_.problem.isEmpty()) showProblem(options_.problem);
}

void LoginScreen::showProblem(const QString& text, const QString& server)
{
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
    if (server_->text().trimmed().isEmpty() && !server.isEmpty()) server_->setText(server);
}

void LoginScreen::addPasswordForm(QFrame* card, QVBoxLayout* column)
{
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    server_ = field(card, QStringLiteral("server"), LoginTexts::serverHint);
    server_->setText(options_.initialServer);
    user_ = field(card, QStringLiteral("username"));
    password_ = field(card, QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    // field() turns the clear button on for every input; the password goes without.
    password_->setClearButtonEnabled(false);
    form->addRow(LoginTexts::server, server_);
    form->addRow(LoginTexts::username, user_);
    form->addRow(LoginTexts::password, password_);
    column->addLayout(form);

    signIn_ = new QPushButton(LoginTexts::signIn, card);
    signIn_->setObjectName(QStringLiteral("sign-in"));
    signIn_->setProperty("filled", true);
    signIn_->setDefault(true);
    column->addWidget(signIn_);
    passwordHint_ = new QLabel(LoginTexts::forgotPassword, card);
    passwordHint_->setObjectName(QStringLiteral("login-password-hint"));
    passwordHint_->setWordWrap(true);
    passwordHint_->setProperty("muted", true);
    // Stays hidden until runSignIn() has counted two refused passwords.
    passwordHint_->hide();
    column->addWidget(passwordHint_);
}

void LoginScreen::addLinkSection(QFrame* card, QVBoxLayout* column)
{
    column->addSpacing(8);
    link_ = field(card, QStringLiteral("signin-link"), LoginTexts::linkHint);
    column->addWidget(new QLabel(LoginTexts::linkLabel, card));
    column->addWidget(link_);
    linkButton_ = new QPushButton(LoginTexts::linkButton, card);
    linkButton_->setObjectName(QStringLiteral("sign-in-link"));
    linkButton_->setProperty("outlined", true);
    column->addWidget(linkButton_);
    // Without a camera the code is read from a picture of it (a photo or a screenshot).
    qr_ = new QPushButton(LoginTexts::scanQr, card);
    qr_->setObjectName(QStringLiteral("scan-qr"));
    qr_->setProperty("outlined", true);
    column->addWidget(qr_);
}

void LoginScreen::addEmailSection(QFrame* card, QVBoxLayout* column)
{
    column->addSpacing(8);
    auto* help = new QLabel(LoginTexts::emailHelp, card);
    help->setWordWrap(true);
    help->setProperty("muted", true);
    column->addWidget(help);
    email_ = new QPushButton(LoginTexts::emailLink, card);
    email_->setObjectName(QStringLiteral("email-link"));
    email_->setProperty("outlined", true);
    column->addWidget(email_);
}

void LoginScreen::wireActions()
{
    connect(signIn_, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(linkButton_, &QPushButton::clicked, this, &LoginScreen::submitLink);
    connect(link_, &QLineEdit::returnPressed, this, &LoginScreen::submitLink);
    connect(email_, &QPushButton::clicked, this, &LoginScreen::askForEmailLink);
    // The other slots return void; this one returns a task, which the lambda drops. The coroutine
    // runs on by itself.
    connect(qr_, &QPushButton::clicked, this, [this] { scanQrCode(); });
}

// Reads a sign-in link from a chosen picture, puts it into the link field and goes on as if it had
// been typed.
QCoro::Task<> LoginScreen::scanQrCode()
{
    if (busy_) co_return;
    QPointer<LoginScreen> self(this);
    // Declared outside the try block because it is used after it.
    std::optional<QByteArray> picture;
    try {
        picture = co_await PhotoSources::choose(this, session_.repo());
    } catch (const std::exception& e) {
        if (self) fail(QString::fromUtf8(e.what()));
        co_return;
    }
    // No picture means nothing was chosen, which isn't reported as a failure. The page may also
    // have gone while the choice was open.
    if (!picture || !self) co_return;
    const std::optional<QString> link = QrReader::readBytes(*picture);
    if (!link) {
        fail(LoginTexts::noQrCode);
        co_return;
    }
    // submitLink() reads the field, so the link has to be there first. It also tests busy_ again,
    // as another attempt may have begun during the choice.
    link_->setText(link->trimmed());
    submitLink();
}

void LoginScreen::showNotice()
{
    notice_->setText(session_.storageNotice());
    notice_->setVisible(!notice_->text().isEmpty());
}

void LoginScreen::setBusy(bool busy)
{
    // A new attempt makes the earlier problem out of date.
    if (busy) problem_->hide();
    if (busy && !busy_) {
        // Has to be read before the loop below, since disabling the focused widget takes its focus
        // away. Focus outside this page isn't recorded, and a repeated setBusy(true) leaves the
        // first record alone.
        QWidget* focused = QApplication::focusWidget();
        focusBeforeBusy_ = focused && isAncestorOf(focused) ? focused : nullptr;
    }
    busy_ = busy;
    signIn_->setText(busy ? LoginTexts::busy : LoginTexts::signIn);
    for (QWidget* w : {static_cast<QWidget*>(signIn_), static_cast<QWidget*>(linkButton_),
                       static_cast<QWidget*>(email_), static_cast<QWidget*>(server_), static_cast<QWidget*>(user_),
                       static_cast<QWidget*>(password_), static_cast<QWidget*>(link_), static_cast<QWidget*>(qr_)})
        w->setEnabled(!busy);
    // Back where the person was, so that the next Enter tries again.
    if (!busy && focusBeforeBusy_) focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::fail(const QString& text)
{
    showMessage(this, text, {.error = true});
}

// Reports the first missing input and stops there. The password isn't trimmed, as spaces can be
// part of it.
void LoginScreen::submit()
{
    if (busy_) return;
    if (server_->text().trimmed().isEmpty()) return fail(SessionTexts::enterServer);
    if (user_->text().trimmed().isEmpty()) return fail(LoginTexts::needUser);
    if (password_->text().isEmpty()) return fail(LoginTexts::needPassword);
    runSignIn();
}

void LoginScreen::submitLink()
{
    if (busy_) return;
    if (link_->text().trimmed().isEmpty()) return fail(LoginTexts::needLink);
    // A malformed link is refused here, before any dialog or server call.
    if (!Session::parseSignInLink(link_->text().trimmed())) return fail(SessionTexts::badLink);
    runLink();
}

// Needs no password. It doesn't ask about a change of server either, since nobody is signed in
// yet; runLink() asks when the link is used.
void LoginScreen::askForEmailLink()
{
    if (busy_) return;
    if (server_->text().trimmed().isEmpty()) return fail(SessionTexts::enterServer);
    if (user_->text().trimmed().isEmpty()) return fail(LoginTexts::needUserOrEmail);
    runEmail();
}

// Gives three answers: false when no change of server is involved, true when the person agreed to
// one, and nothing when they declined or the page has gone. The address is taken by value because
// a reference could dangle once the coroutine is suspended.
QCoro::Task<std::optional<bool>> LoginScreen::confirmServer(QString address)
{
    const std::optional<ServerSwitch> change = session_.switchFor(address);
    if (!change) co_return false;
    QPointer<LoginScreen> self(this);
    // Locks the form while the question is open, so that no other attempt starts behind it.
    setBusy(true);
    const bool confirmed = co_await confirm(this, LoginTexts::otherServerTitle, LoginTexts::otherServer(*change),
                                            LoginTexts::startOver);
    if (!self) co_return std::nullopt;
    // Unlocks in either case and returns the focus; the caller sets busy again for its own call,
    // which then records the same widget.
    setBusy(false);
    if (!confirmed) co_return std::nullopt;
    co_return true;
}

QCoro::Task<> LoginScreen::runSignIn()
{
    QPointer<LoginScreen> self(this);
    const std::optional<bool> leave = co_await confirmServer(server_->text().trimmed());
    // Tests whether there is an answer, not its value: false inside the optional means no change
    // of server and goes on to sign in.
    if (!self || !leave) co_return;
    setBusy(true);
    const CallResult<void> done =
        co_await tryCall(session_.signIn(server_->text().trimmed(), user_->text().trimmed(), password_->text(), *leave));
    if (!self) co_return; // signed in: the root application has replaced this page
    setBusy(false);
    if (!done) {
        // Any failure empties the password; the server and the user name stay for the next try.
        password_->clear();
        // Wrong user name or password, or too many of them.
        if (done.status() == 401 || done.status() == 429) {
            // A forgotten password is better served by a link than by guessing on.
            if (++refusedPasswords_ >= 2) passwordHint_->show();
            // setBusy(false) has just put the focus back where it was, perhaps on the button; this
            // moves it to the emptied field.
            password_->setFocus(Qt::OtherFocusReason);
        }
        fail(failureText(done));
        co_return;
    }
    // The first 401 or 429 raises the count to 1 and the second to 2, which shows the hint. Other
    // failures neither raise nor reset it; a success does reset it.
    refusedPasswords_ = 0;
    passwordHint_->hide();
    password_->clear();
    // Comes last, as a receiver may remove this page.
    Q_EMIT signedIn();
}

QCoro::Task<> LoginScreen::runLink()
{
    QPointer<LoginScreen> self(this);
    // Copied before the first wait, so the link that is checked is also the one that is sent.
    const QString text = link_->text().trimmed();
    // Parsed again because the server's address is needed for confirmServer(); submitLink() has
    // already refused text that doesn't parse.
    const std::optional<SignInLink> link = Session::parseSignInLink(text);
    // Named first: GCC 12 destroys the temporary of a conditional expression inside a
    // co_await operand twice.
    QString address;
    if (link) address = link->server;
    const std::optional<bool> leave = co_await confirmServer(address);
    if (!self || !leave) co_return;
    setBusy(true);
    const CallResult<void> done = co_await tryCall(session_.signInWithLink(text, *leave));
    if (!self) co_return;
    setBusy(false);
    if (!done) {
        fail(failureText(done));
        // The link stays in its field after a failure and is cleared only after a success.
        co_return;
    }
    link_->clear();
    Q_EMIT signedIn();
}

QCoro::Task<> LoginScreen::runEmail()
{
    QPointer<LoginScreen> self(this);
    setBusy(true);
    // The result is the number of minutes the link works, which goes into the message below.
    const CallResult<int> minutes = co_await tryCall(session_.requestEmailLink(server_->text().trimmed(), user_->text().trimmed()));
    if (!self) co_return;
    setBusy(false);
    if (!minutes) {
        fail(failureText(minutes));
        co_return;
    }
    showMessage(this, LoginTexts::emailSent(*minutes), {.duration = std::chrono::milliseconds(8000)});
    // Overrides the focus that setBusy(false) restored, so that the link from the e-mail can be
    // pasted at once.
    link_->setFocus();
}
