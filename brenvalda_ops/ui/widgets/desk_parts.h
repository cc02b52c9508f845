#pragma once

// The small helpers the check-in desk's and the booking pages share: scaled fonts, labels and
// dialogs a coroutine awaits.

#include "ui/widgets/modal_result.h"

#include <QColor>
#include <QFont>
#include <QString>

class QDialog;
class QLabel;

namespace TerminalUi {

QFont scaled(QFont font, double factor);
QLabel* text(const QString& text, const QColor& colour = {}, const QString& name = {}, bool small = false);
// Opens the dialog; completes with whether it was accepted (a destroyed dialog counts as not).
ModalResult<bool> run(QDialog* dialog);
// The same with the code the dialog finished with (0 when destroyed).
ModalResult<int> runCode(QDialog* dialog);

} // namespace TerminalUi
