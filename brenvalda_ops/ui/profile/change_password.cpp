/*
 * Asks for a new password in a dialog, sends it to the server and reports the outcome on the page.
 * The coroutine suspends twice, first for the dialog and then for the request, and the page may
 * disappear during either, so it is checked again before each message. The session is held by
 * reference through both waits and must outlive them.
 */
#include "ui/profile/change_password.h"

#include "services/app_services.h"
#include "services/session.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/server_call.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<> changePassword(QWidget* context, Session& session)
{
    QPointer<QWidget> page(context);
    // Read once, so the form shown and the request sent later agree on whether a current password
    // belongs in them.
    const bool byCode = session.signedInByCode();
    auto* dialog = new AskDialog(context, QStringLiteral("Change password"), QStringLiteral("Change"));
    dialog->setObjectName(QStringLiteral("change-password"));
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLineEdit* current = nullptr;
    if (byCode) {
        auto* note = new QLabel(QStringLiteral("You signed in with a QR code, so no current password is needed."), body);
        note->setObjectName(QStringLiteral("password-by-code"));
        note->setWordWrap(true);
        column->addWidget(note);
    } else {
        current = new QLineEdit(body);
        current->setObjectName(QStringLiteral("password-current"));
        current->setPlaceholderText(QStringLiteral("Current password"));
        current->setEchoMode(QLineEdit::Password);
        column->addWidget(current);
    }
    auto* fresh = new QLineEdit(body);
    fresh->setObjectName(QStringLiteral("password-new"));
    fresh->setPlaceholderText(QStringLiteral("New password (6+ characters)"));
    fresh->setEchoMode(QLineEdit::Password);
    column->addWidget(fresh);
    dialog->setBody(body);

    ModalResult<bool> result;
    QString oldPassword, newPassword;
    // The texts are copied while the fields still exist, since the code after the wait must not
    // touch the dialog. The references point into this coroutine's frame, which stays alive while
    // it is suspended on the result.
    QObject::connect(dialog, &QDialog::finished, dialog, [&, result](int code) {
        if (current) oldPassword = current->text();
        newPassword = fresh->text();
        result.complete(code == QDialog::Accepted);
    });
    // If the page is deleted with the dialog open, its child dialog goes too, without a finished
    // signal. Completing with false here keeps the coroutine from waiting forever.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    const bool accepted = (co_await result).value_or(false);
    if (!accepted || !page) co_return;

    // Fetched after the dialog closes, so a connection or token lost while the user was typing is
    // noticed.
    const std::shared_ptr<ApiClient> client = session.client();
    if (!client || !session.token()) {
        if (page) showMessage(page, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    JsonObject request;
    if (!byCode) request["oldPassword"] = toJson(oldPassword);
    request["newPassword"] = toJson(newPassword);
    const CallResult<JsonObject> changed = co_await tryCall(client->postJson(QStringLiteral("/api/password"), std::move(request)));
    if (!changed) {
        if (page) showMessage(page, changed.errorOr(QStringLiteral("Needs a connection to the server")), {.error = true});
        co_return;
    }
    // Runs even when the page has gone, because the server has already accepted the change.
    session.passwordChosen();
    if (page) showMessage(page, QStringLiteral("Password changed"));
}

// Where the context has no application scope, this ends without opening a dialog.
QCoro::Task<> changePassword(QWidget* context)
{
    AppServices* services = AppScope::of(context);
    if (!services) co_return;
    co_await changePassword(context, services->session());
}
