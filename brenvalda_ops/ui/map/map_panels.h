#pragma once

// The panels of the operational map: the glass card with the aircraft and base cards, the fleet
// header and toggle, and the fleet list over the map.

#include "ui/shared/map/map_aircraft.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class Repo;

// A framed dark card: header with title, subtitle in the accent colour and a close button;
// the body items below.
class GlassCard : public QFrame {
    Q_OBJECT

public:
    GlassCard(const QColor& accent, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    // An image before the title, with a gap after it.
    void setLeading(QWidget* image);

Q_SIGNALS:
    void closeRequested();

private:
    QVBoxLayout* body_;
    class QHBoxLayout* header_;
};

namespace MapPanels {

// The card of a selected aircraft (key "craft-card").
GlassCard* craftCard(Repo& repo, const Craft& craft, const QDateTime& now, QWidget* parent);

struct BaseCardInputs {
    // For the base's logo before its name; none without.
    Repo* repo = nullptr;
    // "Enter the building"; no button without.
    std::function<void()> enter{};
    QString activities; // names joined by " · "
    QList<const Craft*> aircraft; // whose base now is this base, in list order
    bool mayManage = false;
    std::optional<QString> dutyHelicopterId{};
    QDateTime now{};
};
// The card of a selected base (key "base-card").
GlassCard* baseCard(const Base& base, const BaseCardInputs& inputs, QWidget* parent);

// The fleet header of wide layouts and the pill of narrow ones (key "fleet-toggle").
QWidget* fleetToggle(bool wide, int count, bool open, const std::optional<QString>& dutyRegistration,
                     std::function<void()> toggle, QWidget* parent);

// The fleet list over the whole map (barrier "fleet-dropdown-barrier", panel "fleet-dropdown"):
// a row's tap selects its aircraft, its press-and-hold or right click picks its type.
QWidget* fleetDropdown(const QList<Craft>& crafts, const QDateTime& now, std::function<void()> close,
                       std::function<void(const Craft&)> select, std::function<void(const Craft&)> pick, QWidget* parent);

// "Following <registration>  ·  tap to stop" (key "follow-chip").
QWidget* followChip(const QString& registration, std::function<void()> stop, QWidget* parent);

} // namespace MapPanels
