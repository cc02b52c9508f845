#pragma once

// What a "Done" on the operational map hands back to the editor that asked (mission_edit.h).

#include "comms/coc_mission.h"

#include <QList>
#include <QObject>

#include <optional>

struct MissionEditResult {
    std::optional<ChatPosition> position;
    QList<MapMark> marks;
};

// The last outcome of a "Done", or none; the asker sets it back to none once taken.
class MissionEditResultValue : public QObject {
    Q_OBJECT
public:
    const std::optional<MissionEditResult>& value() const { return value_; }
    void set(std::optional<MissionEditResult> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<MissionEditResult> value_;
};
