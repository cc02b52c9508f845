#pragma once

#include <QDateTime>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

// The earliest moment whose roster may still be changed: local midnight seven calendar days
// before the local day of now; earlier days are locked until the user lifts the lock.
QDateTime rosterBackLimit(const std::optional<QDateTime>& now = std::nullopt);

// The lock button of the roster's past.
class RosterBackLock : public QToolButton {
    Q_OBJECT
public:
    RosterBackLock(std::function<void()> onPressed, bool dense = false, QWidget* parent = nullptr);
};
