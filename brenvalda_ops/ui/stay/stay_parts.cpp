/*
 * Builds a muted, wrapping label that has no parent until a layout adopts it.
 */
#include "ui/stay/stay_parts.h"

#include <QLabel>

QLabel* StayParts::muted(const QString& text, const QString& key)
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setProperty("muted", true);
    l->setWordWrap(true);
    return l;
}
