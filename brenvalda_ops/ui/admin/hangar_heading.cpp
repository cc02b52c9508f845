/*
 * Lays out an icon in the palette's highlight colour, the capitalised title and the count in one
 * row, kept to the left by a trailing stretch. The count is fixed at construction; another number
 * needs a new heading.
 */
#include "ui/admin/hangar_heading.h"

#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

HangarHeading::HangarHeading(const QString& title, int count, const QString& icon, QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(icon, 20, palette().color(QPalette::Highlight)));
    auto* t = new QLabel(title.toUpper());
    t->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 2px;"));
    l->addWidget(t);
    auto* n = new QLabel(QString::number(count));
    n->setObjectName(QStringLiteral("hangar-count"));
    n->setProperty("muted", true);
    l->addWidget(n);
    l->addStretch();
}
