/*
 * Asks short modal questions on one shared frame, AskDialog, and hands back the answer. The
 * coroutine askers fill the body, open the dialog and suspend until it finishes or is destroyed.
 * Since the frame deletes itself once closed, they copy the input out in a handler of finished and
 * do not touch the widgets after the wait. askDayNow differs: it blocks in exec(), switches the
 * self-deletion off and deletes the dialog by hand. askDayThen returns at once and passes the day
 * to a callback.
 */
#include "ui/widgets/dialogs.h"

#include "model/number.h"
#include "ui/widgets/modal_result.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// The parent is the context's top-level window, so the dialog is modal to that whole window and
// not tied to the widget that asked. A null context gives a dialog without a parent.
AskDialog::AskDialog(QWidget* context, const QString& title, const QString& actionLabel)
    : QDialog(context ? context->window() : nullptr), layout_(new QVBoxLayout(this)),
      action_(new QPushButton(actionLabel, this)), cancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ask-dialog"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(320);
    layout_->setContentsMargins(24, 24, 24, 16);
    layout_->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialog-title"));
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    heading->setWordWrap(true);
    layout_->addWidget(heading);
    action_->setObjectName(QStringLiteral("dialog-action"));
    action_->setProperty("filled", true);
    action_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("dialog-cancel"));
    // Push buttons in a dialog start as autoDefault, which would let Cancel take over Enter on
    // gaining the focus. With it off, Enter stays with the action.
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(action_);
    layout_->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, &QDialog::accept);
}

void AskDialog::setBody(QWidget* body)
{
    // Index 1 lies between the heading at 0 and the button row. A second body would land above the
    // first, not replace it.
    layout_->insertWidget(1, body);
}

namespace {

// Opens the dialog and completes with whether it was accepted; a dialog destroyed some other
// way counts as dismissed.
ModalResult<bool> openDialog(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // After a normal close this runs too, but later than finished, which has already given the
    // real answer.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// Runs a dialog of one field: Enter acts as "OK"; gives the typed text, none when cancelled.
// With a check, "OK" and Enter answer only a text it finds nothing wrong with; otherwise its
// message shows under the field and the dialog stays.
QCoro::Task<std::optional<QString>> runFieldDialog(AskDialog* dialog, QLineEdit* field,
                                                   std::function<std::optional<QString>(const QString&)> check = {},
                                                   FieldMessage* message = nullptr)
{
    if (check) {
        // The frame's constructor wired the button straight to accept. Left in place, that would
        // close the dialog even on a text the check refuses.
        QObject::disconnect(dialog->actionButton(), &QPushButton::clicked, dialog, &QDialog::accept);
        auto answer = [dialog, field, check, message] {
            const std::optional<QString> problem = check(field->text());
            if (message) message->showProblem(problem);
            if (!problem) dialog->accept();
            else field->setFocus();
        };
        QObject::connect(dialog->actionButton(), &QPushButton::clicked, dialog, answer);
        QObject::connect(field, &QLineEdit::returnPressed, dialog, answer);
        // textEdited follows the user's typing, not setText. The first change takes the old
        // message away, and the text is judged again only at the next answer.
        QObject::connect(field, &QLineEdit::textEdited, dialog, [message] {
            if (message) message->showProblem(std::nullopt);
        });
    } else {
        QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    }
    QString typed;
    // Connected before openDialog adds its own handler: Qt calls slots in the order of connection,
    // so typed is filled before the result completes. The reference stays good during the wait
    // because typed lives in the suspended coroutine's frame.
    QObject::connect(dialog, &QDialog::finished, field, [field, &typed] { typed = field->text(); });
    field->setFocus();
    const bool accepted = (co_await openDialog(dialog)).value_or(false);
    if (!accepted) co_return std::nullopt;
    co_return typed;
}

} // namespace

QCoro::Task<bool> confirm(QWidget* context, const QString& title, const QString& message, const QString& actionLabel)
{
    auto* dialog = new AskDialog(context, title, actionLabel);
    auto* text = new QLabel(message, dialog);
    text->setObjectName(QStringLiteral("dialog-message"));
    text->setWordWrap(true);
    text->setProperty("muted", true);
    dialog->setBody(text);
    const std::optional<bool> accepted = co_await openDialog(dialog);
    co_return accepted.value_or(false);
}

QCoro::Task<bool> confirmDelete(QWidget* context, const QString& what, ConfirmDeleteOptions options)
{
    // isVisible is also false while a parent is hidden, so a widget on a page that is no longer
    // shown asks nothing and the answer is no.
    if (!context || !context->isVisible()) co_return false;
    const QString detail = options.detail.isEmpty() ? QStringLiteral("This cannot be undone here.") : options.detail;
    co_return co_await confirm(context, QStringLiteral("Remove ") + what + QStringLiteral("?"), detail, QStringLiteral("Remove"));
}

QCoro::Task<std::optional<QString>> askText(QWidget* context, const QString& title, AskTextOptions options)
{
    auto* dialog = new AskDialog(context, title, options.action);
    if (!options.actionKey.isEmpty()) dialog->actionButton()->setObjectName(options.actionKey);
    auto* field = new QLineEdit(options.initial, dialog);
    field->setObjectName(options.fieldKey.isEmpty() ? QStringLiteral("ask-text-field") : options.fieldKey);
    if (options.hint.isEmpty()) {
        // The label would be lost if both texts were wanted in the placeholder, so it gets a line
        // of its own only in the branch with a hint.
        if (!options.label.isEmpty()) field->setPlaceholderText(options.label);
        dialog->setBody(field);
    } else {
        field->setPlaceholderText(options.hint);
        auto* body = new QWidget(dialog);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(options.label, body);
        label->setProperty("fieldLabel", true);
        column->addWidget(label);
        column->addWidget(field);
        dialog->setBody(body);
    }
    field->setFocus();
    const std::optional<QString> typed = co_await runFieldDialog(dialog, field);
    // None means cancelled. "OK" on an empty or blank field gives an empty string instead, so a
    // caller can tell the two apart.
    if (!typed) co_return std::nullopt;
    co_return typed->trimmed();
}

QCoro::Task<std::optional<double>> askNumber(QWidget* context, const QString& title, AskNumberOptions options)
{
    auto* dialog = new AskDialog(context, title, QStringLiteral("OK"));
    auto* row = new QWidget(dialog);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("ask-number-field"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The C locale writes a dot whatever the system's language. Twelve significant digits hide
    // binary rounding: 0.1 + 0.2 shows as 0.3.
    if (options.initial) field->setText(QLocale::c().toString(*options.initial, 'g', 12));
    auto* suffix = new QLabel(QStringLiteral("kg"), row);
    suffix->setProperty("muted", true);
    rowLayout->addWidget(field, 1);
    rowLayout->addWidget(suffix);
    if (!options.rule) {
        dialog->setBody(row);
        const std::optional<QString> typed = co_await runFieldDialog(dialog, field);
        if (!typed) co_return std::nullopt;
        // No check ran here, so the dialog has closed on whatever was typed, and an unreadable
        // text comes back as none, just like a cancel.
        co_return Numbers::parseReal(*typed);
    }
    auto* body = new QWidget(dialog);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(row);
    auto* message = new FieldMessage(field, body);
    column->addWidget(message);
    dialog->setBody(body);
    // Copied so that the check can capture it by value; the check is stored in the dialog's
    // connections.
    const NumberRule rule = *options.rule;
    // An empty field is no answer here: the dialog asks for a number.
    auto check = [rule](const QString& text) -> std::optional<QString> {
        // numberProblem finds nothing wrong with a blank text, so a "?" stands in to draw out its
        // message. With a rule from 0 to 50 and the unit "kg" that reads "Not a number: use digits
        // (from 0 to 50 kg)".
        if (text.trimmed().isEmpty()) return FieldCheck::numberProblem(QStringLiteral("?"), rule);
        return FieldCheck::numberProblem(text, rule);
    };
    const std::optional<QString> typed = co_await runFieldDialog(dialog, field, check, message);
    if (!typed) co_return std::nullopt;
    // The same rule as in the check, so a text that closed the dialog with "OK" is read here by
    // the test it has already passed.
    co_return FieldCheck::readNumber(*typed, rule);
}

namespace {

// The calendar in its frame; "OK" or a double-click on a day picks it.
AskDialog* dialogsDayDialog(QWidget* context, const QString& title, const AskDayOptions& options, QCalendarWidget*& calendar)
{
    auto* dialog = new AskDialog(context, title, QStringLiteral("OK"));
    if (!options.dialogName.isEmpty()) dialog->setObjectName(options.dialogName);
    calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(options.key);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(options.first, options.last);
    // The calendar keeps its selection inside the range: with 1 to 10 March, an initial 20 March
    // opens on the 10th.
    calendar->setSelectedDate(options.initial);
    dialog->setBody(calendar);
    // activated also comes from Enter on the selected day, not just from a double-click.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QDate>> askDay(QWidget* context, const QString& title, AskDayOptions options)
{
    QCalendarWidget* calendar = nullptr;
    AskDialog* dialog = dialogsDayDialog(context, title, options, calendar);
    QDate picked;
    // Copies the day while the calendar still exists. As in runFieldDialog, this must be connected
    // before openDialog so that picked is set before the wait ends.
    QObject::connect(dialog, &QDialog::finished, calendar, [calendar, &picked] { picked = calendar->selectedDate(); });
    const bool accepted = (co_await openDialog(dialog)).value_or(false);
    if (!accepted || !picked.isValid()) co_return std::nullopt;
    co_return picked;
}

std::optional<QDate> askDayNow(QWidget* context, const QString& title, AskDayOptions options)
{
    QCalendarWidget* calendar = nullptr;
    // exec() runs an event loop of its own, in which the parent window can be destroyed and take
    // the dialog with it. The QPointer then turns null, and neither dialog nor calendar may be
    // touched.
    QPointer<AskDialog> dialog = dialogsDayDialog(context, title, options, calendar);
    // The calendar is read after exec() returns, so closing must not delete the dialog first.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog) return std::nullopt; // its window closed under it
    // Has to come before the delete, which destroys the calendar as well.
    const QDate picked = calendar->selectedDate();
    delete dialog.data();
    if (!accepted || !picked.isValid()) return std::nullopt;
    return picked;
}

void askDayThen(QWidget* context, const QString& title, AskDayOptions options, std::function<void(const QDate&)> onPicked)
{
    QCalendarWidget* calendar = nullptr;
    AskDialog* dialog = dialogsDayDialog(context, title, options, calendar);
    // Runs while the dialog is closing, with the calendar still alive. The callback is owned by
    // this connection and goes away with the dialog.
    QObject::connect(dialog, &QDialog::accepted, dialog, [calendar, onPicked = std::move(onPicked)] {
        if (calendar->selectedDate().isValid()) onPicked(calendar->selectedDate());
    });
    dialog->open();
}

QCoro::Task<std::optional<QTime>> askTimeOfDay(QWidget* context, QString help, QTime initial)
{
    QPointer<AskDialog> dialog = new AskDialog(context, help, QStringLiteral("OK"));
    dialog->setObjectName(QStringLiteral("ask-time"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* edit = new QTimeEdit(initial);
    edit->setObjectName(QStringLiteral("ask-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // The edit was made without a parent; adding it to the layout makes it the dialog's child,
    // which settles its ownership.
    dialog->setBody(edit);
    ModalResult<QTime> result;
    // Reads the time inside the handler and carries it in the result, so nothing needs the edit
    // once the coroutine resumes.
    QObject::connect(dialog, &QDialog::finished, [edit, result](int code) {
        if (code == QDialog::Accepted) result.complete(edit->time());
        else result.complete(std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}
