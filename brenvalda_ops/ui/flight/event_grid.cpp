/*
 * Lays out one tile for each of the four engine and flight events, in one row or in two rows of
 * two depending on the width. EventGridLayout::of() does the arithmetic, and build() makes the
 * tiles from it, again on a resize that changes the result. Tiles are thrown away on a rebuild, so
 * their current looks are handed to the new ones, within a grid or from a previous grid through
 * animateFrom().
 */
#include "ui/flight/event_grid.h"

#include "ui/theme/display_theme.h"

#include <QGridLayout>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<FlightEvent, 4> flightTileEvents{FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing,
                                                FlightEvent::engineOff};

} // namespace

EventGridLayout EventGridLayout::of(int width, bool bounded)
{
    EventGridLayout l;
    l.columns = width >= 1000 ? 4 : 2;
    l.gridWidth = l.columns == 2 ? std::min(width, 760) : width;
    // The 12 pixel gaps come off first. A width of 1000 gives four tiles of (1000 - 36) / 4 = 241;
    // a width of 900 gives two columns on 760, so (760 - 12) / 2 = 374, which the bound below cuts
    // to 340.
    l.tileWidth = (l.gridWidth - (l.columns - 1) * 12) / l.columns;
    if (bounded) l.maxWidth = std::min(l.tileWidth, 340);
    return l;
}

EventGrid::EventGrid(Repo& repo, const std::optional<FlightLog>& log, std::optional<FlightEvent> next,
                     EventActions actions, QMap<FlightEvent, QString> planned, QWidget* parent)
    : QWidget(parent), repo_(repo), log_(log), next_(next), actions_(std::move(actions)), planned_(std::move(planned)),
      look_(displayThemeOf(parent).resolved)
{
    setObjectName(QStringLiteral("flight-event-grid"));
    build();
}

EventTile* EventGrid::tile(FlightEvent event) const
{
    for (EventTile* t : tiles_)
        if (t->event() == event) return t;
    return nullptr;
}

void EventGrid::animateFrom(const EventGrid* previous)
{
    // A grid of another look goes at once: its colours are not the start of this one's.
    if (!previous || previous->look_ != look_) return;
    for (EventTile* t : tiles_)
        if (const EventTile* before = previous->tile(t->event())) t->animateFrom(before->shownLook());
}

void EventGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const EventGridLayout l = EventGridLayout::of(width(), true);
    // Most tiles can simply stretch with the grid, so they are rebuilt only when the column count
    // or the width limit differs from what was built.
    if (l.columns != builtColumns_ || l.maxWidth != builtMax_) build();
}

void EventGrid::build()
{
    const EventGridLayout l = EventGridLayout::of(std::max(width(), 1), true);
    builtColumns_ = l.columns;
    builtMax_ = l.maxWidth;
    // A new layout keeps the looks moving where they were.
    QMap<FlightEvent, TileLook> shown;
    // The looks must be read before the tiles are deleted.
    for (const EventTile* t : tiles_) shown.insert(t->event(), t->shownLook());
    qDeleteAll(tiles_);
    tiles_.clear();
    // Deleting a layout does not delete its widgets, hence the separate step for the tiles. The
    // old layout must go first, because a widget accepts no second one.
    delete layout();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    outer->addStretch();
    outer->addLayout(grid, 1);
    outer->addStretch();
    int i = 0;
    for (FlightEvent e : flightTileEvents) {
        EventActions a = actions_;
        // Only the engine-off tile keeps the APU action.
        if (e != FlightEvent::engineOff) a.onApuMode = {};
        // The next event stands out only if pressing it is possible.
        const bool highlight = next_ == e && static_cast<bool>(actions_.onPress);
        auto* t = new EventTile(repo_, e, log_, highlight, a, planned_.value(e), l.maxWidth, this);
        if (const auto it = shown.constFind(e); it != shown.constEnd()) t->animateFrom(*it);
        // Fills row by row: with two columns, landing at index 2 goes to row 1, column 0.
        grid->addWidget(t, i / l.columns, i % l.columns);
        tiles_.push_back(t);
        ++i;
    }
    for (int r = 0; r < 4 / l.columns; ++r) grid->setRowStretch(r, 1);
}
