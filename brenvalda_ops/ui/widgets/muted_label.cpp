/*
 * The label has no parent yet, so the caller must place or own it.
 */
#include "ui/widgets/muted_label.h"

#include <QLabel>

QLabel* mutedLabel(const QString& text, const QString& objectName)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    l->setProperty("muted", true);
    l->setWordWrap(true);
    return l;
}
