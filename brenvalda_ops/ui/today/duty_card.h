#pragma once

// The card "Crew and helicopter" of an open duty: who sits in which seat, the others on
// board and the helicopter, with the actions that change them.

#include "model/activity.h"
#include "model/duty.h"
#include "ui/today/today_context.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <optional>

QWidget* dutyCard(const TodayContext& ctx, const Duty& duty, const Activity& activity);

// Asks in which crew role the person (a user id, or a guest's name) acts on the duty and writes
// the answer; the last row goes back to the seat's own role, or to acting as nobody.
QCoro::Task<> pickActing(QPointer<QWidget> context, Repo& repo, QString dutyId, QString personKey,
                         std::optional<CrewRole> slotRole);
