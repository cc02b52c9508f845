#pragma once

// The Duty tab's choice between a base flight and the missions tied to no base (free,
// training, ferry and maintenance flights): a row of segments where there is room for them,
// else a drop-down.

#include "duty/generic_mission.h"
#include "roster/mission_on_roster.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;

class MissionKinds : public QWidget {
    Q_OBJECT
public:
    struct Kind {
        QString key;
        QString label;
        std::optional<GenericMission> kind;
    };
    // Free flight, base flight, then the other kinds in their declared order.
    static QList<Kind> kinds();
    // The room a segment needs; below it for every kind the drop-down stands in.
    static constexpr int segmentWidth = 150;

    using Choose = std::function<void(std::optional<GenericMission>)>;
    MissionKinds(std::optional<GenericMission> shown, const std::optional<MissionOnRoster>& rostered, Choose choose,
                 QWidget* parent = nullptr);

    // Whether the drop-down stands in for the segments.
    bool dropDown() const;
    // The icon of a kind's entry: the roster tick for what the person is rostered for.
    static QString iconOf(const Kind& kind, const std::optional<MissionOnRoster>& rostered);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QWidget* segments_ = nullptr;
    QComboBox* list_ = nullptr;
};
