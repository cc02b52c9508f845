#pragma once

// "Sign and tick all": one button for the signed-in person's open signatures and checklist
// items of a duty, on the Duty tab and on the For-you page alike.

#include "forms/duty_lists.h"
#include "operations/duty_actions.h"

class QWidget;
class Repo;

// Nothing when DutyDocs::signTickAll finds too little to do for it.
QWidget* signTickAllButton(Repo& repo, DutyActions::Clock clock, const QList<DocTask>& tasks);
