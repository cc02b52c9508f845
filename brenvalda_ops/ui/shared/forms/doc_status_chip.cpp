/*
 * Turns an optional document status into the chip's colour, label and icon, at construction and
 * again after each palette or style change, because the look is worked out from the widget itself.
 */
#include "ui/shared/forms/doc_status_chip.h"

#include "ui/theme/status_look.h"

#include <QEvent>

DocStatusChip::DocStatusChip(std::optional<DocStatus> status, QWidget* parent)
    : StatusChip({}, {}, {}, parent), status_(status)
{
    setObjectName(QStringLiteral("doc-status-chip"));
    refresh();
}

void DocStatusChip::refresh()
{
    const StatusLook look = statusLook(this, status_);
    setLook(look.colour, look.label, look.icon);
}

void DocStatusChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
    StatusChip::changeEvent(event);
}
