#include "ui/maintenance/mx_pill.h"

#include "ui/theme/display_theme.h"

MxPill::MxPill(const QColor& colour, const QString& text, QWidget* parent) : QLabel(text, parent), colour_(colour)
{
    setObjectName(QStringLiteral("mx-pill"));
    // Filled with the colour itself: a tint of it under text of it does not read in every look.
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %1; color: %2; border-radius: 9px;"
                                 " padding: 1px 8px; font-size: 11px; font-weight: 700; }")
                      .arg(colour.name(), readableOn(colour).name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
