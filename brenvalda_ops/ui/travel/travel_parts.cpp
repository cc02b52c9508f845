/*
 * Stacks a caption over a field; adding the field to the layout makes the returned widget its
 * parent, so the field is deleted with it.
 */
#include "ui/travel/travel_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget* TravelParts::labelled(const QString& label, QWidget* field, const QString& prefix)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* caption = new QLabel(label);
    caption->setProperty("muted", true);
    l->addWidget(caption);
    if (prefix.isEmpty()) {
        l->addWidget(field);
    } else {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(prefix));
        // The stretch gives the field the width that the prefix leaves.
        row->addWidget(field, 1);
        l->addLayout(row);
    }
    return w;
}
