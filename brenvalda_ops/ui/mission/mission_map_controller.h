#pragma once

// The editing state of one mission drawing: the mission position, the marks, the tool the next
// tap uses, an area or arrow half drawn, and the centring requests viewers follow. The editor
// owns one over the mission it edits; the big map owns another while the drawing is edited
// there. Every change notifies once, synchronously.

#include "comms/coc_mission.h"
#include "model/geo_point.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace MissionGeodesy {
// Vincenty's direct formula on WGS-84: the point at a distance (m) and bearing (degrees).
GeoPoint destination(const GeoPoint& from, double metres, double bearingDeg);
} // namespace MissionGeodesy

class MissionMapController : public QObject {
    Q_OBJECT

public:
    MissionMapController(const QList<MapMark>& marks, std::optional<ChatPosition> position, QObject* parent = nullptr);

    const std::optional<ChatPosition>& position() const { return position_; }
    const QList<MapMark>& marks() const { return marks_; }
    // Marks are told apart by identity, not by their fields: each has a handle of its own.
    quint64 handleOf(qsizetype index) const { return handles_.value(index); }
    const QString& tool() const { return tool_; }
    const std::optional<GeoPoint>& anchor() const { return anchor_; }
    const std::optional<GeoPoint>& hover() const { return hover_; }
    const std::optional<GeoPoint>& focus() const { return focus_; }
    int focusTick() const { return focusTick_; }
    // The area or arrow being drawn; never stored.
    std::optional<MapMark> preview() const;

    void setPosition(std::optional<ChatPosition> position, bool centre = false);
    void setTool(const QString& tool);
    void setHover(const GeoPoint& point);
    void tap(const GeoPoint& point);
    // Removes the mark with that handle (nothing when it is gone); notifies either way.
    void removeMark(quint64 handle);
    void clearMarks();
    void focusOn(const GeoPoint& point);
    // Puts the marks in without a notification of its own (a confirmed big-map edit, followed
    // by setPosition which notifies once for both).
    void replaceMarks(const QList<MapMark>& marks);

    // Whole metres on WGS-84, at least 10.
    static double areaRadius(const GeoPoint& centre, const GeoPoint& point);

Q_SIGNALS:
    void changed();

private:
    void append(const MapMark& mark);

    std::optional<ChatPosition> position_;
    QList<MapMark> marks_;
    QList<quint64> handles_;
    quint64 nextHandle_ = 1;
    QString tool_ = QStringLiteral("pan");
    std::optional<GeoPoint> anchor_;
    std::optional<GeoPoint> hover_;
    std::optional<GeoPoint> focus_;
    int focusTick_ = 0;
};
