#pragma once

// One event tile of a flight (engine on, take-off, landing, engine off): its time with the
// minute steps, the fuel on board, the planned place and the site; a tap records or opens the
// event's menu, a hold its edit sheet. None of it changes data: every change goes to an action
// of the screen.

#include "flight/flight_log.h"

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QHBoxLayout;
class QTime;
class QVBoxLayout;
class Repo;

// What the screen lets a tile do; an absent action leaves its control out or disabled.
struct EventActions {
    std::function<void(FlightEvent)> onPress;
    std::function<void(FlightEvent, int)> onAdjust;
    std::function<void(FlightEvent)> onClear;
    std::function<void(FlightEvent)> onSite;
    std::function<void(FlightEvent)> onType;
    std::function<void()> onApuMode;
    std::function<void(FlightEvent, int)> onFuelStep;
    std::function<void(FlightEvent, std::optional<double>)> onFuelSet;
};

// The frame of a tile; it moves from one look to the next over 200 ms.
struct TileLook {
    QColor border;
    double borderWidth = 1.2;
    QColor background;
    bool operator==(const TileLook&) const = default;
};

class EventTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int holdMillis = 500;
    // A press that drifts further than this (straight-line) is no hold.
    static constexpr int holdDrift = 18;
    static constexpr int lookMillis = 200;

    EventTile(Repo& repo, FlightEvent event, const std::optional<FlightLog>& log, bool highlight,
              const EventActions& actions, const QString& planned, std::optional<int> maxWidth,
              QWidget* parent = nullptr);

    ~EventTile() override;

    // A tile is being pressed: screens hold their rebuild so that the hold is not lost.
    static bool anyPressed();

    FlightEvent event() const { return event_; }
    bool recorded() const { return recorded_; }
    // Upper-case label with the APU and automatic marks.
    static QString labelOf(FlightEvent event, const std::optional<FlightLog>& log);

    // The event menu of a tap on a recorded tile, the edit sheet of a hold.
    void openMenu();
    void openEditSheet();

    // The hold: the bar fills over the hold time, the timer opens the sheet.
    QVariantAnimation* fill() const { return fill_; }
    double fillValue() const;
    const QTimer& holdTimer() const { return holdTimer_; }
    void holdFired();

    // The content is laid out at the width cap and scaled down (never up) to fit the tile.
    double scale() const { return scale_; }

    const TileLook& look() const { return to_; }
    // Starts the move from a tile shown before in this place.
    void animateFrom(const TileLook& previous);
    QVariantAnimation* lookAnimation() const { return lookAnim_; }
    TileLook shownLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();
    void cancelHold();
    void setPressed(bool on);
    struct TileStyle;
    void buildContent(double scale);
    QHBoxLayout* tileActionRow(const TileStyle& st, const QString& k);
    void addTileFuelRow(QVBoxLayout* column, const TileStyle& st, const QString& k);
    void addTilePlannedRow(QVBoxLayout* column, const TileStyle& st, const QString& k);
    void addTileSiteLine(QVBoxLayout* column, const TileStyle& st, const QString& k);
    void placeContent();

    Repo& repo_;
    FlightEvent event_;
    std::optional<FlightLog> log_;
    bool highlight_ = false;
    EventActions actions_;
    QString planned_;
    std::optional<int> maxWidth_;
    bool recorded_ = false;
    std::optional<qint64> fuelKg_;
    bool fuelComputed_ = false;
    std::optional<int> defaultFuel_;
    QWidget* content_ = nullptr;
    double scale_ = 1.0;
    int naturalHeight_ = 0;
    QTimer holdTimer_;
    QVariantAnimation* fill_ = nullptr;
    QVariantAnimation* lookAnim_ = nullptr;
    TileLook from_, to_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool held_ = false;
};

// "420,6" reads 421; an empty or unreadable entry is none.
std::optional<qint64> readFuelEntry(const QString& text);
// The fuel dialog of an event: "Set" gives the typed kg (none when it does not read), "Relink
// (auto)" none; "Cancel" gives nothing.
void askEventFuel(QWidget* parent, FlightEvent event, std::optional<qint64> prefill,
                  std::function<void(std::optional<double>)> set);

// Opens the 24-hour time picker at the event's time; a picked time shifts the event the short
// way round midnight. Nothing without a time.
void pickEventTime(QWidget* parent, const FlightLog& log, FlightEvent event, std::function<void(int)> adjust);
// The shift, in minutes, from one time of day to another, at most 12 hours either way.
int shortWayMinutes(const QTime& from, const QTime& to);
