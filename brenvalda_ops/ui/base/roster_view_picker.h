#pragma once

// The "Show only…" sheet of the roster board and its choice dialogs.

#include "ui/base/roster_view.h"

#include <QCoroTask>

#include <optional>

class QWidget;
class Repo;

// The new view, or none when cancelled at any step (the caller keeps its view).
QCoro::Task<std::optional<RosterView>> pickRosterView(QWidget* context, Repo& repo, RosterView view);
