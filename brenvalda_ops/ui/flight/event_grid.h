#pragma once

// The grid that lays the four event tiles of a flight out, two or four to a row.

#include "flight/flight_log.h"
#include "services/display_mode.h"
#include "ui/flight/event_tile.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

class Repo;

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
