/*
 * Builds one row of an optional icon and a title over an optional subtitle, and hands its layout
 * back so that callers can append buttons.
 */
#include "ui/base/roster_day_parts.h"

#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget* RosterDayParts::line(QWidget* parent, const QString& icon, const QString& title, const QString& subtitle, QHBoxLayout** row)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    if (!icon.isEmpty()) {
        auto* i = new QLabel(w);
        i->setPixmap(materialIcon(icon).pixmap(20, 20));
        h->addWidget(i);
    }
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title, w);
    t->setObjectName(QStringLiteral("line-title"));
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle, w);
        s->setObjectName(QStringLiteral("line-subtitle"));
        s->setProperty("textStyle", QStringLiteral("bodySmall"));
        texts->addWidget(s);
    }
    // The texts take the spare width, which pushes the buttons added later to the right edge.
    // Callers must pass a row pointer, as it is written without a test.
    h->addLayout(texts, 1);
    *row = h;
    return w;
}
