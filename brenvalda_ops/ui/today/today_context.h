#pragma once

// What the Duty tab's cards share: the store, the tab's choices and the clock.

#include "operations/duty_actions.h"
#include "ui/widgets/row_parts.h"

#include <QDateTime>

class Repo;
class UiPrefs;

struct TodayContext {
    Repo* repo = nullptr;
    UiPrefs* prefs = nullptr;
    DutyActions::Clock clock;

    DutyActions actions() const;
    QDateTime now() const;
};
