#pragma once

#include <QDateTime>
#include <QFrame>

#include <functional>
#include <optional>

class Repo;
class Tasking;

// The flights planned for later that still wait, with the planning toggle; a row selects its
// flight.
class PlannedList : public QFrame {
    Q_OBJECT
public:
    struct Options {
        // The planning toggle; none shows no toggle.
        std::function<void()> toggle{};
        bool freePlanning = false;
        std::optional<QString> selected{};
        std::function<void(const Tasking&)> onSelect{};
        QDateTime now{};
    };
    PlannedList(const Repo& repo, Options options, QWidget* parent = nullptr);
};
