/*
 * Answers who may change fleet records, compares names loosely and runs the two-step removal
 * question. The permission checks hand the signed-in person to FleetRules. confirmHangarRemoval is
 * a coroutine that suspends at each dialog, and its button is unlocked by nameMatches. It deletes
 * nothing itself: the caller acts on the result.
 */
#include "ui/admin/fleet_common.h"

#include "model/fleet_rules.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

bool Fleet::canEdit(const Repo& repo) { return FleetRules::canChange(repo.signedInPerson()); }

bool Fleet::canChangeCreatorFields(const Repo& repo) { return FleetRules::canChangeCreatorFields(repo.signedInPerson()); }

QString Fleet::normName(const QString& text)
{
    // Without a pattern: the hangar compares every pilot's types with every helicopter's model.
    const QString upper = text.toUpper();
    // "I-ab cd" becomes "IABCD". Letters outside A to Z are dropped, not replaced by a plain one.
    QString out;
    out.reserve(upper.size());
    for (QChar c : upper)
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) out += c;
    return out;
}

bool Fleet::nameMatches(const QString& typed, const QString& name)
{
    const QString t = normName(typed);
    // Without the empty check, a blank field would match a name that has no letters or digits.
    return !t.isEmpty() && t == normName(name);
}

QCoro::Task<bool> confirmHangarRemoval(QWidget* context, QString name, QString label, QString detail)
{
    // The texts are taken by value so that they live in the coroutine across its suspensions. The
    // widget can die meanwhile, hence the guarded pointer and the second test after the first
    // dialog.
    QPointer<QWidget> ctx(context);
    if (!ctx || !ctx->isVisible()) co_return false;
    const bool first = co_await confirm(ctx, QStringLiteral("Remove ") + label + QStringLiteral("?"),
                                        QStringLiteral("Existing documents are not changed."), QStringLiteral("Continue"));
    if (!first || !ctx || !ctx->isVisible()) co_return false;
    auto* dialog = new AskDialog(ctx, QStringLiteral("Really remove ") + label + QStringLiteral("?"), QStringLiteral("Remove ") + name);
    dialog->setObjectName(QStringLiteral("hangar-remove-dialog"));
    auto* body = new QWidget(dialog);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new IconLabel(QStringLiteral("warning"), 28, Hud::red()));
    auto* text = new QLabel(detail);
    text->setWordWrap(true);
    bl->addWidget(text);
    auto* ask = new QLabel(QStringLiteral("<b>Type ") + name.toHtmlEscaped() + QStringLiteral(" to confirm.</b>"));
    bl->addWidget(ask);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("hangar-remove-name"));
    field->setPlaceholderText(name);
    bl->addWidget(field);
    dialog->setBody(body);
    QPushButton* remove = dialog->actionButton();
    // The button starts locked and is never the default, so Enter in the name field does not
    // trigger it.
    remove->setEnabled(false);
    remove->setDefault(false);
    remove->setAutoDefault(false);
    remove->setProperty("filled", false);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::red().name()));
    QObject::connect(field, &QLineEdit::textChanged, remove, [remove, name](const QString& typed) { remove->setEnabled(Fleet::nameMatches(typed, name)); });
    // finished carries the user's answer. destroyed covers a dialog that is deleted without
    // finishing, for instance along with its parent, which would otherwise leave the coroutine
    // waiting.
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    dialog->cancelButton()->setFocus();
    co_return (co_await result).value_or(false);
}
