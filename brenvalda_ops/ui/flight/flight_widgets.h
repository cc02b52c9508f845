#pragma once

// The display pieces the Flight tab and the flight detail share: the running block, flight
// and APU times, the event tiles with their minute and fuel steps, and the grid that lays the
// four tiles out. None of them changes data: every change goes to an action of the screen.

#include "flight/flight_log.h"

#include <QDateTime>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <optional>

class QLabel;
class Repo;

// "--:--" without a time, else the local hours and minutes.
QString flightTime(const std::optional<QDateTime>& time);

// One cell of the times strip.
struct FlightSpan {
    QString label;
    QString value;
    bool running = false;
};

namespace FlightSpans {
// BLOCK and FLIGHT always, APU when the recording has an APU start.
QList<FlightSpan> of(const FlightLog& log, const QDateTime& now);
} // namespace FlightSpans

class FlightTimes : public QFrame {
    Q_OBJECT
public:
    FlightTimes(const FlightLog& log, const QDateTime& now, QWidget* parent = nullptr);
};

// A button that steps once on press and repeats while held.
class HoldStep : public QPushButton {
    Q_OBJECT
public:
    HoldStep(const QString& text, std::function<void()> onStep, int width, int height, QWidget* parent = nullptr);
};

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

class EventTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int holdMillis = 500;
    // A press that drifts further than this is no hold.
    static constexpr int holdDrift = 18;

    EventTile(Repo& repo, FlightEvent event, const std::optional<FlightLog>& log, bool highlight,
              const EventActions& actions, const QString& planned, std::optional<int> maxWidth,
              QWidget* parent = nullptr);

    ~EventTile() override;

    // A tile is being pressed: screens hold their rebuild so that the hold is not lost.
    static bool anyPressed() { return pressedTiles_ > 0; }

    FlightEvent event() const { return event_; }
    bool recorded() const { return recorded_; }
    // Upper-case label with the APU and automatic marks.
    static QString labelOf(FlightEvent event, const std::optional<FlightLog>& log);

    // The event menu of a tap on a recorded tile, the edit sheet of a hold.
    void openMenu();
    void openEditSheet();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tap();
    void setPressed(bool on);
    static inline int pressedTiles_ = 0;

    FlightEvent event_;
    std::optional<FlightLog> log_;
    EventActions actions_;
    bool recorded_ = false;
    QTimer holdTimer_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool held_ = false;
};

// Opens the 24-hour time picker at the event's time; a picked time shifts the event the short
// way round midnight. Nothing without a time.
void pickEventTime(QWidget* parent, const FlightLog& log, FlightEvent event, std::function<void(int)> adjust);
// The shift, in minutes, from one time of day to another, at most 12 hours either way.
int shortWayMinutes(const QTime& from, const QTime& to);

// Columns, tile width and the width cap of the grid for the space it is given.
struct EventGridLayout {
    int columns = 2;
    int gridWidth = 0;
    int tileWidth = 0;
    std::optional<int> maxWidth;

    static EventGridLayout of(int width, bool bounded);
};

class EventGrid : public QWidget {
    Q_OBJECT
public:
    EventGrid(Repo& repo, const std::optional<FlightLog>& log, std::optional<FlightEvent> next,
              EventActions actions, QMap<FlightEvent, QString> planned = {}, QWidget* parent = nullptr);

    EventTile* tile(FlightEvent event) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    Repo& repo_;
    std::optional<FlightLog> log_;
    std::optional<FlightEvent> next_;
    EventActions actions_;
    QMap<FlightEvent, QString> planned_;
    int builtColumns_ = 0;
    std::optional<int> builtMax_;
    QList<EventTile*> tiles_;
};

