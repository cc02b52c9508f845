#pragma once

#include <QDateTime>
#include <QFrame>

#include <functional>
#include <optional>

class Repo;
class Tasking;

// The card of the selected planned flight: its line, who planned it, its weather, the flight
// plan, editing and cancelling.
class PlannedCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onEdit{};
        std::function<void()> onClose{};
        bool mayTask = false;
    };
    PlannedCard(Repo& repo, const Tasking& tasking, Options options, QWidget* parent = nullptr);
};
