/*
 * Keeps a combo box and the map controller's tool in step: a pick by the user sets the tool, and
 * each change of the controller runs follow, which moves the selection.
 */
#include "ui/mission/mission_tool_menu.h"

#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QSignalBlocker>

#include <algorithm>

QStringList MissionToolMenu::values()
{
    QStringList out{QStringLiteral("pan"), QStringLiteral("position")};
    out.append(MapMark::kinds());
    return out;
}

MissionToolMenu::MissionToolMenu(MissionMapController& controller, QWidget* parent) : QComboBox(parent), controller_(&controller)
{
    setObjectName(QStringLiteral("mission-map-tool"));
    setIconSize({18, 18});
    const ScreenColours& colours = ScreenColours::now();
    addItem(materialIcon(QStringLiteral("pan_tool_alt_outlined"), colours.cyan), QStringLiteral("Move the map"), QStringLiteral("pan"));
    addItem(materialIcon(QStringLiteral("place"), colours.missionPosition), QStringLiteral("Mission position"), QStringLiteral("position"));
    for (const QString& kind : MapMark::kinds()) addItem(materialIcon(markIcon(kind), markColor(kind)), MapMark::nameOf(kind), kind);
    follow();
    // QComboBox sends activated for a choice of the user and not for setCurrentIndex, so follow
    // does not feed the tool back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!controller_) return;
        const QString value = itemData(index).toString();
        controller_->setTool(value.isEmpty() ? QStringLiteral("pan") : value);
    });
    connect(&controller, &MissionMapController::changed, this, &MissionToolMenu::follow);
}

void MissionToolMenu::follow()
{
    if (!controller_) return;
    const QSignalBlocker block(this);
    // findData gives -1 for a tool that has no item; max turns that into 0, the "Move the map"
    // item.
    setCurrentIndex(std::max(0, findData(controller_->tool())));
}
