#pragma once

// Mission focus of the operational map: only the active mission over the base map, switched on
// by itself the first time a map sees a mission and off or on again with the mission button;
// and the mission's card in the corner of the map while it is in focus.

#include "comms/comms.h"
#include "model/geo_point.h"

#include <QDateTime>
#include <QFrame>
#include <QSet>
#include <QString>

#include <optional>

class Duty;
class QScrollArea;
class RecordLookup;
class Repo;
class IconLabel;

class MapMissionFocus {
public:
    // The mission the map works for: the first active mission of the duty, without the ones
    // set aside.
    static std::optional<ChatMessage> activeMission(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                                    const QSet<QString>& setAside, const QDateTime& now);
    // Where the camera goes for a mission message: its mission's position; none without one.
    static std::optional<GeoPoint> centreOf(const ChatMessage& message);

    // One build saw this active mission (none without one). A mission seen for the first time
    // switches only-the-mission on; true then, when the camera should centre on it.
    bool seen(const std::optional<QString>& activeId);
    // The mission button: true when only-the-mission went on.
    bool toggle();

    bool missionOnly() const { return missionOnly_; }
    bool hasActive() const { return active_.has_value(); }
    const std::optional<QString>& activeId() const { return active_; }
    // Only the mission is drawn: switched on and a mission active.
    bool inFocus() const { return missionOnly_ && active_.has_value(); }
    bool fitted(const QString& id) const { return fitted_.contains(id); }

private:
    bool missionOnly_ = false;
    QSet<QString> fitted_;
    std::optional<QString> active_;
};

// The card of the mission in focus (key "map-mission-panel"): a header with the mission's
// one-line summary that folds the mission card below it in and out.
class MissionMapPanel : public QFrame {
    Q_OBJECT

public:
    // Screens this high or higher start with the card expanded while nobody has chosen.
    static constexpr int expandedFrom = 700;

    MissionMapPanel(Repo& repo, const ChatMessage& message, int screenHeight, QWidget* parent = nullptr);

    // One choice for every such card of the store; none until the first toggle.
    static std::optional<bool>& sharedExpanded(const Repo& repo);

    bool expanded() const { return expanded_; }
    // The header's line in full (drawn elided to its width).
    QString summary() const { return summary_; }
    QWidget* header() const { return header_; }
    // The height the panel wants at a width, card included while expanded.
    int preferredHeight(int width) const;
    void toggle();

Q_SIGNALS:
    void toggled();

private:
    Repo& repo_;
    QString summary_;
    bool expanded_;
    QWidget* header_;
    IconLabel* fold_;
    QScrollArea* body_;
    QWidget* card_;
};
