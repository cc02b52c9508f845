/*
 * Shows a one-time sign-in link as a QR code with a running countdown. makeCode asks the server
 * and stores either an answer or an error; rebuild turns that stored state into widgets and is the
 * one place that fills the content area. A timer calls rebuild each second, which moves the
 * countdown and fades the code once it has expired. Whoever changes busy_, error_ or answer_ has
 * to call rebuild afterwards for the screen to follow.
 */
#include "ui/widgets/sign_in_qr.h"
#include "ui/theme/display_theme.h"

#include "model/json_members.h"
#include "model/people_rules.h"
#include "services/api_client.h"
#include "services/session.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/qr_code_view.h"
#include "ui/widgets/server_call.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Whole seconds until the expiry, negative as soon as it has passed. Division cuts towards zero,
// so 500 ms past would read as 0; the extra 1 makes it -1, while 500 ms before stays 0. Callers
// can therefore test for expired with < 0. An empty or unreadable time gives no value.
std::optional<qint64> secondsLeft(const QString& expires, const QDateTime& now)
{
    const QDateTime at = QDateTime::fromString(expires, Qt::ISODateWithMs);
    if (expires.isEmpty() || !at.isValid()) return std::nullopt;
    return now.msecsTo(at) / 1000 - (now.msecsTo(at) < 0 ? 1 : 0);
}

} // namespace

bool canShowSignInQr(const std::optional<Person>& viewer, const Person& person)
{
    return PeopleRules::canSignIn(viewer, person);
}

QString signInCountdown(const QString& expires, const QDateTime& now)
{
    const std::optional<qint64> left = secondsLeft(expires, now);
    if (left && *left < 0) return QStringLiteral("This code has expired. Make a new one.");
    const qint64 s = left.value_or(0);
    // 125 seconds read as 2:05: the minutes are not padded, the seconds are filled to two digits
    // with a zero.
    return QStringLiteral("Works once, for %1:%2 more.").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Builds the lasting frame once: the content holder, the buttons and the timer. now_, content_,
// copy_ and renew_ must be set before the rebuild at the end, which uses all four.
SignInQrDialog::SignInQrDialog(Session* session, const Person& person, bool isMe, std::function<QDateTime()> now,
                               QWidget* parent)
    : QDialog(parent), session_(session), personId_(person.id()), firstName_(person.firstName().trimmed()), isMe_(isMe),
      now_(std::move(now))
{
    setObjectName(QStringLiteral("sign-in-qr"));
    if (!now_) {
        // The app's service clock, as the client keeps it.
        const ServiceClock* clock = session && session->client() ? session->client()->config().clock : nullptr;
        // The lambda keeps the bare clock pointer, so the clock has to outlive the dialog. The
        // time is read anew at each call, as the countdown needs.
        now_ = [clock] { return clock ? QDateTime::fromMSecsSinceEpoch(clock->nowMillis()) : QDateTime::currentDateTime(); };
    }
    setWindowTitle(isMe ? QStringLiteral("Sign in another device") : QStringLiteral("Sign in ") + person.fullName());
    auto* layout = new QVBoxLayout(this);
    // The dialog follows its content: the code arrives after the dialog is shown, and a dialog
    // kept at its first size would draw the texts over the code.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* holder = new QWidget;
    // A fixed width gives the wrapped texts a line length, so the dialog changes only in height
    // when the content is replaced.
    holder->setFixedWidth(320);
    content_ = new QVBoxLayout(holder);
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder);
    auto* buttons = new QHBoxLayout;
    copy_ = new QPushButton(materialIcon(QStringLiteral("content_copy")), QStringLiteral("Copy link"));
    copy_->setObjectName(QStringLiteral("sign-in-copy"));
    renew_ = new QPushButton(QStringLiteral("New code"));
    renew_->setObjectName(QStringLiteral("sign-in-renew"));
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("sign-in-done"));
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    buttons->addWidget(renew_);
    buttons->addWidget(done);
    layout->addLayout(buttons);
    connect(copy_, &QPushButton::clicked, this, [this] {
        if (!answer_) return;
        QGuiApplication::clipboard()->setText(JsonMembers::stringOr(*answer_, "link"));
        showMessage(this, QStringLiteral("Sign-in link copied. It works once."));
    });
    connect(renew_, &QPushButton::clicked, this, [this] { makeCode(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    tick_ = new QTimer(this);
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &SignInQrDialog::rebuild);
    tick_->start();
    rebuild();
    // The coroutine runs at once up to its first co_await. Without a client there is none, so it
    // ends within the constructor with the error already shown.
    makeCode();
}

// The former answer is kept while a new one is awaited, so the old code stays on screen until it
// is replaced; the spinner appears only before the first answer.
QCoro::Task<> SignInQrDialog::makeCode()
{
    QPointer<SignInQrDialog> self(this);
    // Through rebuild this disables the "New code" button, so a second click cannot start another
    // request while one is waiting.
    busy_ = true;
    error_.reset();
    rebuild();
    std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) {
        error_ = QStringLiteral("Not connected to a server");
    } else {
        const CallResult<JsonObject> answer = co_await tryCall(client->postJson(
            QStringLiteral("/api/admin/users/") + QString::fromLatin1(QUrl::toPercentEncoding(personId_)) + QStringLiteral("/login-code"),
            JsonObject{}));
        // The dialog may have been closed and deleted during the call; after that no member may be
        // touched.
        if (!self) co_return;
        if (answer) answer_ = *answer;
        else error_ = answer.errorOr(QStringLiteral("Needs a connection to the server"));
    }
    // Cleared before rebuild, which reads it to enable the button again. The signal comes last, so
    // a listener finds the finished state.
    busy_ = false;
    rebuild();
    Q_EMIT codeMade();
}

// Empties the content area and fills it with one of three views, in this order: the error, the
// spinner while there is no answer, or the code with its texts. An error hides an older answer
// without deleting it.
void SignInQrDialog::rebuild()
{
    // takeAt hands over the layout item, which does not own its widget, so both are deleted. Only
    // widgets are added below; a nested layout would need its own clearing.
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    renew_->setEnabled(!busy_);
    const QDateTime now = now_();
    const QString expires = answer_ ? JsonMembers::stringOr(*answer_, "expires") : QString();
    const std::optional<qint64> left = secondsLeft(expires, now);
    // An expiry that cannot be read gives no value and so never counts as expired.
    const bool expired = left && *left < 0;
    copy_->setVisible(answer_ && !error_ && !expired && !JsonMembers::stringOr(*answer_, "link").isEmpty());
    if (error_) {
        auto* e = new QLabel(*error_);
        e->setObjectName(QStringLiteral("sign-in-error"));
        e->setWordWrap(true);
        e->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(e).scheme.error.name()));
        content_->addWidget(e);
        return;
    }
    if (!answer_) {
        auto* spinner = new QProgressBar;
        // A range of 0 to 0 makes the bar show endless activity instead of a share done.
        spinner->setRange(0, 0);
        content_->addWidget(spinner);
        return;
    }
    auto* qr = new QrCodeView(JsonMembers::stringOr(*answer_, "link"), 260);
    qr->setObjectName(QStringLiteral("sign-in-code"));
    if (expired) {
        // The effect belongs to the code view and goes with it at the next rebuild, so a renewed
        // code is drawn at full strength.
        auto* faded = new QGraphicsOpacityEffect(qr);
        faded->setOpacity(0.15);
        qr->setGraphicsEffect(faded);
    }
    content_->addWidget(qr, 0, Qt::AlignHCenter);
    auto* countdown = new QLabel(signInCountdown(expires, now));
    countdown->setObjectName(QStringLiteral("sign-in-countdown"));
    countdown->setAlignment(Qt::AlignCenter);
    QFont f = countdown->font();
    f = scaledFont(f, 1.2);
    countdown->setFont(f);
    content_->addWidget(countdown);
    // The verb is part of the value because it differs: "you are signed in as" but "Ana is signed
    // in as".
    const QString who = isMe_ ? QStringLiteral("you are")
                        : !firstName_.isEmpty() ? firstName_ + QStringLiteral(" is")
                                                : QStringLiteral("the person is");
    // Both values go into one arg call, so a %2 inside a name is kept as text and not replaced by
    // the username.
    auto* how = new QLabel(QStringLiteral("On the phone: open the Brenvalda app, tap \"Scan QR code\" on the sign-in screen and point it "
                                          "here. The server address is filled in and %1 signed in as @%2. Without the app, the phone "
                                          "camera opens the web app signed in.")
                               .arg(who, JsonMembers::stringOr(*answer_, "username")));
    how->setObjectName(QStringLiteral("sign-in-how"));
    how->setWordWrap(true);
    how->setProperty("small", true);
    content_->addWidget(how);
    auto* server = new QLabel(QStringLiteral("Server: ") + JsonMembers::stringOr(*answer_, "server"));
    server->setProperty("small", true);
    content_->addWidget(server);
}

void showSignInQr(QWidget* from, Session* session, const Person& person, bool isMe)
{
    // The empty function makes the constructor choose the clock. No one keeps the pointer and
    // open() returns at once, so the dialog deletes itself on closing.
    auto* dialog = new SignInQrDialog(session, person, isMe, {}, from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
