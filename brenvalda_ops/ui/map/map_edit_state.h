#pragma once

// The operational map serving a request of MissionEdit: which request it serves, the focus
// serial last followed on its controller, and the map's widgets for it.

#include "model/geo_point.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MissionEdit;
class MissionMapController;
struct MissionEditRequest;

class MapEditState : public QObject {
    Q_OBJECT
public:
    explicit MapEditState(MissionEdit& edits, QObject* parent = nullptr);

    bool served() const { return request_ != nullptr; }
    const std::shared_ptr<MissionEditRequest>& request() const { return request_; }
    MissionMapController* controller() const;
    int seenFocus() const { return seenFocus_; }

    // The map's widgets of the served request; dropped when the request changes.
    struct Controls {
        QPointer<QWidget> header;
        QPointer<QWidget> menu;
        QPointer<QWidget> hint;
        QPointer<QWidget> people;
        int peopleCount = -1;
        void clear();
    };
    Controls controls;

    // Takes the pending request of MissionEdit (nothing when it is the one served); the owner
    // calls it once after connecting, and it follows MissionEdit from then on.
    void adopt();

Q_SIGNALS:
    // A new request is served: the map leaves its other modes.
    void started();
    // The new request's position, for the map to go to after the next frame.
    void startAt(GeoPoint point);
    // The controller asked for a focus not yet followed.
    void focusAt(GeoPoint point);
    void changed();

private:
    void moved();

    MissionEdit& edits_;
    std::shared_ptr<MissionEditRequest> request_;
    int seenFocus_ = 0;
    QMetaObject::Connection listening_;
};

