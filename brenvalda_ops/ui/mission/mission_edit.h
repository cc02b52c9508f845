#pragma once

// Having a mission's position and marks drawn on the operational map. The asking editor opens
// a request over a copy of its marks; the map edits that copy and, on "Done", leaves the
// outcome in the result notifier for the editor to take. One request is pending at a time.

#include "comms/coc_mission.h"
#include "ui/mission/mission_edit_result_value.h"
#include "ui/widgets/modal_result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class MissionMapController;
class Repo;

// One edit handed to the map: the map changes the controller, never the asker's own lists.
struct MissionEditRequest {
    std::unique_ptr<MissionMapController> controller;
    // The number of patients the asker holds now (the people still to place).
    std::function<int()> patients;
    // True for "Done"; false when cancelled, replaced or not hosted.
    ModalResult<bool> answer;

    MissionEditRequest(std::unique_ptr<MissionMapController> controller, std::function<int()> patients);
    ~MissionEditRequest();
    int patientCount() const { return patients ? patients() : 0; }
};

class MissionEdit : public QObject {
    Q_OBJECT
public:
    // The edits of the store's windows.
    static MissionEdit& of(const Repo& store);

    // Hosts that can bring the map forward.
    int hosts() const { return hosts_; }
    bool hosted() const { return hosts_ > 0; }
    void addHost() { ++hosts_; }
    void removeHost() { hosts_ = std::max(0, hosts_ - 1); }

    const std::shared_ptr<MissionEditRequest>& request() const { return request_; }
    MissionEditResultValue& result() { return result_; }

    // Not hosted: false, from the event loop, and nothing else. Hosted: a pending request is
    // answered false, the result is cleared and the new request waits for the map.
    static QCoro::Task<bool> open(const Repo& store, QList<MapMark> marks, std::function<int()> patients,
                                  std::optional<ChatPosition> position);
    // Ends the pending request (nothing when none is): with ok the result is published before
    // the asker is answered.
    void finish(bool ok);

Q_SIGNALS:
    void changed();

private:
    int hosts_ = 0;
    std::shared_ptr<MissionEditRequest> request_;
    MissionEditResultValue result_;
};
