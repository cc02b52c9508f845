#pragma once

// How a form document's status looks wherever it is shown (chips, banners).

#include "forms/doc_status.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

struct StatusLook {
    QColor colour;
    QString label;
    QString icon; // Material icon name
};

// No status: "Not started" in the outline colour; otherwise the status colours of the look in
// force where the widget lives.
StatusLook statusLook(const QWidget* context, std::optional<DocStatus> status);
