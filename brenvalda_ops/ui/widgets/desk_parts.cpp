/*
 * Builds wrapped labels, scales fonts and turns a dialog's end into a value that a coroutine can
 * await. Both runners connect their handlers before open(), and each handler captures the result
 * by value, so the answer does not depend on the dialog still existing.
 */
#include "ui/widgets/desk_parts.h"

#include <QDialog>
#include <QLabel>

#include <cmath>

QLabel* TerminalUi::text(const QString& text, const QColor& colour, const QString& name, bool small)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    if (colour.isValid()) label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    if (small) {
        label->setFont(TerminalUi::scaled(label->font(), 0.85));
    }
    return label;
}

ModalResult<bool> TerminalUi::run(QDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog deleted without finishing would otherwise leave its waiter suspended. After a
    // normal finish this comes second, behind the real answer.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

ModalResult<int> TerminalUi::runCode(QDialog* dialog)
{
    ModalResult<int> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(0); });
    dialog->open();
    return result;
}

// 13 pixels at 0.85 give 11.05, set as 11. The floor of 1 is there because Qt refuses a pixel size
// of 0.
QFont TerminalUi::scaled(QFont font, double factor)
{
    // The look may size fonts in pixels or in points.
    if (font.pixelSize() > 0) font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
