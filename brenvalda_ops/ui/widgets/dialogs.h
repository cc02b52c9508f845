#pragma once

// The small asking dialogs every screen uses. Each completes once: a result on its action
// button, none (or false) when cancelled or dismissed.

#include "ui/widgets/field_check.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QDialog>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

struct AskTextOptions {
    QString initial = {};
    // Without a hint the label stands in the empty field; with one it stands above it.
    QString label = {};
    QString hint = {};
    QString action = QStringLiteral("OK");
    // Object names of the field and of the confirming button, when not the defaults.
    QString fieldKey = {};
    QString actionKey = {};
};

struct AskNumberOptions {
    std::optional<double> initial;
    // With a rule, a text it does not take keeps the dialog open with the reason under the field.
    std::optional<NumberRule> rule = {};
};

struct AskDayOptions {
    QDate initial;
    QDate first;
    QDate last;
    QString key = QStringLiteral("ask-day-calendar"); // the calendar's object name
    QString dialogName = {};                          // the dialog's object name; "ask-dialog" when empty
};

struct ConfirmDeleteOptions {
    QString detail = {}; // "This cannot be undone here." when empty
};

// "Cancel" and a filled button with the action label; true only when the action was pressed.
QCoro::Task<bool> confirm(QWidget* context, const QString& title, const QString& message, const QString& actionLabel);

// confirm titled "Remove <what>?" with the button "Remove"; false at once when the context is
// no longer shown.
QCoro::Task<bool> confirmDelete(QWidget* context, const QString& what, ConfirmDeleteOptions options = {});

// One focused text field; "OK" or Enter gives the trimmed text, "Cancel" none.
QCoro::Task<std::optional<QString>> askText(QWidget* context, const QString& title, AskTextOptions options = {});

// One decimal field with the suffix "kg"; gives the number ("," read as "."), none when cancelled
// or (without a rule) unreadable.
QCoro::Task<std::optional<double>> askNumber(QWidget* context, const QString& title, AskNumberOptions options = {});

// A calendar from first to last opening on the initial day; "OK" gives the day picked.
QCoro::Task<std::optional<QDate>> askDay(QWidget* context, const QString& title, AskDayOptions options);
// A time of day picked in a small dialog (key "ask-time"); none when cancelled.
QCoro::Task<std::optional<QTime>> askTimeOfDay(QWidget* context, QString help, QTime initial);
// The same calendar, waited for in place (for callers that cannot wait as a coroutine).
std::optional<QDate> askDayNow(QWidget* context, const QString& title, AskDayOptions options);
// The same calendar, the picked day handed on; nothing happens when dismissed.
void askDayThen(QWidget* context, const QString& title, AskDayOptions options, std::function<void(const QDate&)> onPicked);


// The frame all of them share: a title, a body and a button row ("Cancel", then the action).
class AskDialog : public QDialog {
    Q_OBJECT
public:
    AskDialog(QWidget* context, const QString& title, const QString& actionLabel);

    void setBody(QWidget* body);
    class QPushButton* actionButton() const { return action_; }
    class QPushButton* cancelButton() const { return cancel_; }

private:
    class QVBoxLayout* layout_;
    class QPushButton* action_;
    class QPushButton* cancel_;
};
