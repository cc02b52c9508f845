#pragma once

// Awaiting a dialog that deletes itself on close: the waiter is resumed from the event loop
// through a result that outlives the dialog, so the deferred delete cannot swallow the resume.

#include "ui/widgets/modal_result.h"

#include <QDialog>

inline ModalResult<int> dialogClosed(QDialog* dialog)
{
    ModalResult<int> closed;
    QObject::connect(dialog, &QDialog::finished, [closed](int code) { closed.complete(code); });
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(std::nullopt); });
    return closed;
}
