#pragma once

#include <QDialog>
#include <QString>

// The one-time login: "Username: …" and "Password: …", Copy, Send by e-mail (for an e-mail
// address only), Give roles.
class LoginCreatedDialog : public QDialog {
    Q_OBJECT
public:
    // The result code of "Give roles".
    static constexpr int giveRoles = 2;

    LoginCreatedDialog(const QString& username, const QString& password, QWidget* parent = nullptr);
    LoginCreatedDialog(const QString& username, const QString& password, const QString& email, QWidget* parent = nullptr);
    QString loginText() const { return text_; }

Q_SIGNALS:
    // "Send by e-mail" was pressed; the dialog stays open until the sender closes it.
    void sendRequested();

private:
    QString text_;
};
