/*
 * Builds a word-wrapping label owned by its parent; bold alters only the weight of its font.
 */
#include "ui/comms/fallback_parts.h"

#include <QLabel>

QLabel* FallbackParts::line(const QString& text, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}
