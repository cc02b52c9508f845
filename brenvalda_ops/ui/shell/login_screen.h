#pragma once

// The sign-in page: the company server's address, user name and password; a sign-in link
// pasted from an e-mail or another device, or read from a picture of its QR code; a link sent by
// e-mail on request. Nothing is kept before the server accepts the sign-in, and every failure
// is shown as a message.

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Session;
struct ServerSwitch;

namespace LoginTexts {
inline const QString title = QStringLiteral("Sign in");
inline const QString server = QStringLiteral("Server address");
inline const QString serverHint = QStringLiteral("ops.example.com");
inline const QString username = QStringLiteral("User name");
inline const QString password = QStringLiteral("Password");
inline const QString signIn = QStringLiteral("Sign in");
inline const QString busy = QStringLiteral("Signing in...");
inline const QString linkLabel = QStringLiteral("Sign-in link");
inline const QString linkHint = QStringLiteral("Paste the link from the e-mail or the other device");
inline const QString linkButton = QStringLiteral("Sign in with a link");
inline const QString scanQr = QStringLiteral("Scan QR code");
inline const QString noQrCode = QStringLiteral("No QR code found in this picture");
inline const QString emailLink = QStringLiteral("E-mail me a sign-in link");
inline const QString emailHelp =
    QStringLiteral("Enter the server address and your user name or e-mail address, then ask for a link.");
inline const QString needUser = QStringLiteral("Enter your user name");
inline const QString needPassword = QStringLiteral("Enter your password");
inline const QString needUserOrEmail = QStringLiteral("Enter your user name or e-mail address");
inline const QString needLink = QStringLiteral("Paste the sign-in link");
inline const QString forgotPassword =
    QStringLiteral("Forgot the password? Ask for a sign-in link by e-mail with \"E-mail me a sign-in link\" below.");
QString emailSent(int minutes);
inline const QString otherServerTitle = QStringLiteral("Sign in to another server?");
inline const QString startOver = QStringLiteral("Start over");
QString otherServer(const ServerSwitch& change);
} // namespace LoginTexts

struct LoginOptions {
    // A camera to scan a QR code with; without one "Scan QR code" reads a picture of the code.
    bool cameraAvailable = false;
    QString initialServer{};
    // Why a sign-in the person did not start here failed (the link the program was started with).
    QString problem{};
};

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(Session& session, LoginOptions options = {}, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    QLineEdit* serverField() const { return server_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return password_; }
    QLineEdit* linkField() const { return link_; }
    QPushButton* signInButton() const { return signIn_; }
    QPushButton* linkButton() const { return linkButton_; }
    QPushButton* emailButton() const { return email_; }
    QPushButton* qrButton() const { return qr_; }
    QLabel* notice() const { return notice_; }
    // Says, until the next sign-in is tried, why one begun elsewhere failed; fills in its server
    // when none is typed, so that a new link can be asked for at once.
    void showProblem(const QString& text, const QString& server = {});
    QLabel* problem() const { return problem_; }
    // Shown after the second refused password in a row.
    QLabel* passwordHint() const { return passwordHint_; }

public Q_SLOTS:
    void submit();
    void submitLink();
    void askForEmailLink();

Q_SIGNALS:
    void signedIn();

private:
    // The card, top down: the heading and notice, the password form, the sign-in link and QR
    // code, the e-mailed link; then the buttons' wiring.
    void addHeading(QFrame* card, QVBoxLayout* column);
    void addPasswordForm(QFrame* card, QVBoxLayout* column);
    void addLinkSection(QFrame* card, QVBoxLayout* column);
    void addEmailSection(QFrame* card, QVBoxLayout* column);
    void wireActions();
    QCoro::Task<> runSignIn();
    QCoro::Task<> runLink();
    QCoro::Task<> runEmail();
    // Reads the sign-in link from a picture of the code and signs in with it.
    QCoro::Task<> scanQrCode();
    // Asks before the store leaves its server for the one at the address: nullopt when the
    // person cancelled, else whether the sign-in may leave the other server.
    QCoro::Task<std::optional<bool>> confirmServer(QString address);
    void setBusy(bool busy);
    void showNotice();
    void fail(const QString& text);

    Session& session_;
    LoginOptions options_;
    bool busy_ = false;
    QLineEdit* server_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* link_;
    QPushButton* signIn_;
    QPushButton* linkButton_;
    QPushButton* email_;
    QPushButton* qr_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* passwordHint_ = nullptr;
    // Where the keyboard was when a request started: disabling the form moves the focus on.
    QPointer<QWidget> focusBeforeBusy_;
    int refusedPasswords_ = 0;
};
