/*
 * Lays out a tappable tile of fixed height with an add icon and a label centred between two
 * stretches, and leaves its tap action to HangarFields::setTap, at construction as on later
 * replacement.
 */
#include "ui/admin/hangar_add_tile.h"

#include "ui/admin/hangar_fields.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

HangarAddTile::HangarAddTile(const QString& label, std::function<void()> onTap, QWidget* parent) : TapArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(92);
    HangarFields::setTap(this, std::move(onTap));
    auto* l = new QHBoxLayout(this);
    l->addStretch();
    l->addWidget(new IconLabel(QStringLiteral("add"), 24));
    l->addWidget(new QLabel(label));
    l->addStretch();
}

void HangarAddTile::setOnTap(std::function<void()> onTap) { HangarFields::setTap(this, std::move(onTap)); }
