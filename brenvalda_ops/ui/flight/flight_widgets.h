#pragma once

// The display pieces the Flight tab and the flight detail share: the running block, flight
// and APU times, the event tiles with their minute and fuel steps, and the grid that lays the
// four tiles out. None of them changes data: every change goes to an action of the screen.

#include "flight/flight_log.h"
#include "services/display_mode.h"

#include <QDateTime>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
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

// A button that steps once on a tap; held, it steps at the start of the long press and then
// every 500 ms until it is let go.
class HoldStep : public QPushButton {
    Q_OBJECT
public:
    static constexpr int repeatMillis = 500;

    HoldStep(const QString& text, std::function<void()> onStep, int width, int height, QWidget* parent = nullptr);

    const QTimer& longPressTimer() const { return longPress_; }
    const QTimer& repeatTimer() const { return repeat_; }
    // What the two timers run.
    void longPressed();
    void repeated();

private:
    void stop();

    std::function<void()> onStep_;
    QTimer longPress_;
    QTimer repeat_;
    bool held_ = false;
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
    static bool anyPressed() { return pressedTiles_ > 0; }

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
    static inline int pressedTiles_ = 0;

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
    // The tiles move from the looks of the grid shown before, built in the same display look.
    void animateFrom(const EventGrid* previous);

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
    ResolvedDisplay look_;
};

