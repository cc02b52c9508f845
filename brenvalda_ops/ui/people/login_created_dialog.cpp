#include "ui/people/login_created_dialog.h"

#include "ui/widgets/material_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoginCreatedDialog::LoginCreatedDialog(const QString& username, const QString& password, QWidget* parent)
    : LoginCreatedDialog(username, password, QString(), parent)
{
}

LoginCreatedDialog::LoginCreatedDialog(const QString& username, const QString& password, const QString& email,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("login-created"));
    setWindowTitle(QStringLiteral("Account created"));
    text_ = QStringLiteral("Username: ") + username + QLatin1Char('\n') + QStringLiteral("Password: ") + password;
    auto* layout = new QVBoxLayout(this);
    // The window's own title is not shown on every platform: the dialog carries it.
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconLabel(QStringLiteral("how_to_reg"), 28));
    auto* title = new QLabel(QStringLiteral("Account created"));
    title->setObjectName(QStringLiteral("dialog-title"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    heading->addWidget(title, 1);
    layout->addLayout(heading);
    auto* login = new QLabel(text_);
    login->setObjectName(QStringLiteral("login-text"));
    login->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = login->font();
    f.setPointSize(16);
    f.setWeight(QFont::DemiBold);
    login->setFont(f);
    layout->addWidget(login);
    auto* note = new QLabel(QStringLiteral("The password is shown only now. The person chooses their own at the first sign-in."));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("login-copy"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("login-close"));
    buttons->addWidget(copy);
    if (email.contains(QLatin1Char('@'))) {
        auto* send = new QPushButton(QStringLiteral("Send by e-mail"));
        send->setObjectName(QStringLiteral("login-send"));
        buttons->addWidget(send);
        connect(send, &QPushButton::clicked, this, &LoginCreatedDialog::sendRequested);
    }
    auto* roles = new QPushButton(QStringLiteral("Give roles"));
    roles->setObjectName(QStringLiteral("login-give-roles"));
    buttons->addWidget(roles);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(text_); });
    connect(roles, &QPushButton::clicked, this, [this] { done(giveRoles); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
