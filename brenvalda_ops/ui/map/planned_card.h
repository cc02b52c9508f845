#pragma once

#include <QDateTime>
#include <QFrame>

#include <functional>
#include <optional>

class FlowLayout;
class QHBoxLayout;
class QLabel;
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

private:
    // The card's parts, top down: the title row, the status line, the weather badge (none
    // without a briefing) and the buttons.
    QHBoxLayout* buildHead(const Tasking& tasking, const QString& registration, const std::function<void()>& onClose);
    QLabel* buildStatus(Repo& repo, const Tasking& tasking, const std::optional<QDateTime>& aro);
    QWidget* buildWxBadge(Repo& repo, const Tasking& tasking, const QString& registration, const Options& options);
    FlowLayout* buildButtons(Repo& repo, const Tasking& tasking, const Options& options, bool aroSent);
};
