#pragma once

// Three cards of the activity editor: the default fuel figures of the flight plan per
// helicopter (with their total and a bar of their shares), the equipment every duty of the
// activity carries as cargo, and the activity's own LID numbering and LID presets.

#include "model/activity.h"
#include "ui/theme/screen_colours.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class Repo;
class SectionCard;

// What the fuel plan card keeps while its editor is open: the helicopter chosen and, per
// helicopter and fuel key, the amount last committed in the card (none for a cleared figure).
struct FuelPlanState {
    std::optional<QString> helicopterId;
    QHash<QString, std::optional<double>> committed;
};

struct FuelFigure {
    QString key;
    QString label;
    QColor ScreenColours::* colour; // its role in the look
};

// The seven figures of the flight plan's fuel, in their order.
const QList<FuelFigure>& fuelPlanFigures();

SectionCard* makeFuelPlanCard(Repo& repo, const Activity& activity, std::shared_ptr<FuelPlanState> state);
SectionCard* makeEquipmentCard(Repo& repo, const Activity& activity);
SectionCard* makeActivityLidCard(Repo& repo, const Activity& activity);
