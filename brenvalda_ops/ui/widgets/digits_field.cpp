/*
 * Wraps a line edit whose text is left as typed, while the callback gets just the digits in it.
 * Reports go out on the user's edits and not on setValue, so a value set by the owner does not
 * echo back.
 */
#include "ui/widgets/digits_field.h"

#include "ui/widgets/field_column.h"

#include <QLineEdit>

DigitsField::DigitsField(const QString& value, std::function<void(const QString&)> onChanged, const QString& hint,
                         const QString& helper, bool enabled, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    edit_ = new QLineEdit(value, this);
    edit_->setObjectName(QStringLiteral("digits"));
    edit_->setFont(monospaceFont(font()));
    edit_->setPlaceholderText(hint);
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    edit_->setEnabled(enabled);
    fieldColumn(this, QString(), edit_, helper);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString digits;
        // Typing "12a-3" reports "123". The range test takes ASCII digits alone, where
        // QChar::isDigit would let other scripts' digits through.
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
        if (onChanged_) onChanged_(digits);
    });
}

void DigitsField::setValue(const QString& value)
{
    if (value != edit_->text()) edit_->setText(value);
}
