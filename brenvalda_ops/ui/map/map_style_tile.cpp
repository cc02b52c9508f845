/*
 * Builds the map style row and the text labels shared by the rows of the settings sheet. The row
 * is drawn once from the mode and day flag it is given and keeps neither; a click goes out through
 * the changed callback.
 */
#include "ui/map/map_style_tile.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel* mapSettingsText(const QString& text, bool title, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(title ? QStringLiteral("font-size: 14px; font-weight: bold;") : QStringLiteral("font-size: 11px;"));
    if (!title) label->setProperty("muted", true);
    return label;
}

// day matters only in automatic mode, where false gives "Auto: the night map now, by the sun at
// the map". A fixed mode names itself and ignores it.
QString MapStyleTile::subtitle(MapStyleMode mode, bool day)
{
    if (mode == MapStyleMode::automatic)
        return QStringLiteral("Auto: the ") + (day ? QStringLiteral("day") : QStringLiteral("night"))
             + QStringLiteral(" map now, by the sun at the map");
    return MapStyle::label(mode) + QStringLiteral(" map, whatever the time");
}

MapStyleTile::MapStyleTile(MapStyleMode mode, bool day, std::function<void(MapStyleMode)> changed, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("map-style"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    auto* head = new QHBoxLayout;
    auto* icon = new IconLabel(day ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"), 22, {}, this);
    followLook(icon, [icon](const DisplayTheme& theme) { icon->setColour(theme.scheme.primary); });
    head->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(mapSettingsText(QStringLiteral("Map style"), true, this));
    texts->addWidget(mapSettingsText(subtitle(mode, day), false, this));
    head->addLayout(texts, 1);
    column->addLayout(head);
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("map-style-switch"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (MapStyleMode m : MapStyle::all()) {
        auto* b = new QPushButton(MapStyle::label(m), segments);
        b->setObjectName(QStringLiteral("map-style-") + MapStyle::key(m));
        b->setCheckable(true);
        // The buttons form no exclusive group, so a click does not release the one checked before.
        // The changed callback must lead to a new tile, as the settings sheet does through
        // refill().
        b->setChecked(m == mode);
        b->setProperty("outlined", true);
        // setChecked() does not emit clicked, so building the row reports nothing. A click on the
        // mode already in use is reported too.
        connect(b, &QPushButton::clicked, this, [changed, m] { changed(m); });
        row->addWidget(b);
    }
    column->addWidget(segments);
}

