#pragma once

// Signing a person in on another device with a one-time code: the server makes a link, shown
// here as a QR code the other device reads on its sign-in screen.

#include "model/person.h"
#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class Session;

// Viewer and person known, the person active; the person themself, or a people manager (a
// creator only for a viewer who is a creator too).
bool canShowSignInQr(const std::optional<Person>& viewer, const Person& person);
// "Works once, for <M>:<SS> more." or, once past, "This code has expired. Make a new one.";
// an unreadable expiry never expires and reads 0:00.
QString signInCountdown(const QString& expires, const QDateTime& now);

class SignInQrDialog : public QDialog {
    Q_OBJECT
public:
    SignInQrDialog(Session* session, const Person& person, bool isMe, std::function<QDateTime()> now = {},
                   QWidget* parent = nullptr);

    // The last answer of the server, when there is one.
    const std::optional<JsonObject>& answer() const { return answer_; }
    bool busy() const { return busy_; }

Q_SIGNALS:
    void codeMade();

private:
    QCoro::Task<> makeCode();
    void rebuild();

    Session* session_;
    QString personId_;
    QString firstName_;
    bool isMe_;
    std::function<QDateTime()> now_;
    std::optional<JsonObject> answer_;
    std::optional<QString> error_;
    bool busy_ = false;
    QVBoxLayout* content_;
    QPushButton* copy_;
    QPushButton* renew_;
    QTimer* tick_;
};

// Opens the dialog over the page (not waited for).
void showSignInQr(QWidget* from, Session* session, const Person& person, bool isMe);
