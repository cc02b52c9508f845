/*
 * Builds a tappable row with a title and a wrapped explanation on the left and an icon on the
 * right; a tap runs the callback given.
 */
#include "ui/map/windy_tile.h"

#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WindyTile::WindyTile(std::function<void()> onTap, QWidget* parent) : TapArea(parent)
{
    setObjectName(QStringLiteral("map-windy"));
    // An empty std::function would throw when called, so without a callback the tap is left
    // unconnected.
    if (onTap) connect(this, &TapArea::tapped, this, std::move(onTap));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 6, 12, 6);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Windy weather here"));
    title->setObjectName(QStringLiteral("map-windy-title"));
    auto* second = new QLabel(QStringLiteral("Opens the Windy web site at this map view: wind, rain, clouds and more"));
    second->setProperty("muted", true);
    second->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(second);
    // The texts take all spare width, which keeps the icon at the right edge.
    h->addLayout(texts, 1);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("open_in_new")).pixmap(20, 20));
    h->addWidget(icon);
}

