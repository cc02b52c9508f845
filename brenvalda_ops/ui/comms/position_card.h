#pragma once

// Positions of chats and missions: asking the user for one (GPS, the map, a landing site,
// typed coordinates) and showing one (a compact card, a sheet with every notation to copy).

#include "comms/coc_mission.h"
#include "model/landing_site.h"

#include <QFrame>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class Repo;

namespace PositionHooks {

// One device fix: the point, or the failure in words ("location is switched off", "no
// permission for the position", a time limit). Qt Positioning when empty; kept with the store.
using DeviceFix = std::function<QCoro::Task<std::pair<std::optional<GeoPoint>, QString>>()>;
DeviceFix& deviceFix(const Repo& store);

} // namespace PositionHooks

// The sheet "Send a position" and the method chosen; none when dismissed.
QCoro::Task<std::optional<ChatPosition>> pickPosition(QWidget* context, Repo& repo);
// "gps", "map", "site" or "type"; unknown names give none.
QCoro::Task<std::optional<ChatPosition>> positionVia(QWidget* context, Repo& repo, QString method);
// The label prompt: "Skip" gives "", "OK" the text, dismissing none.
QCoro::Task<std::optional<QString>> askPlaceText(QWidget* context, QString prompt);
QCoro::Task<std::optional<LandingSite>> pickRegisteredPlace(QWidget* context, Repo& repo, bool hospitalsOnly);
// The sheet with every notation of the position; completes when it closes.
QCoro::Task<> showPosition(QWidget* context, ChatPosition position);

class PositionCard : public QFrame {
    Q_OBJECT
public:
    // The store is not read: a position shows without one.
    PositionCard(Repo* repo, const ChatPosition& position, bool compact, QWidget* parent = nullptr);
    const QStringList& texts() const { return texts_; }
    const ChatPosition& position() const { return position_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ChatPosition position_;
    QStringList texts_;
};
