/*
 * Keeps the hook that shows a planned flight on the map, one for each store, and builds the panel
 * that lists expected flights as tiles. The setter and the getter reach the same stored function,
 * which the tiles read when they are built and when they are clicked. The panel is filled once, in
 * its constructor.
 */
#include "ui/flight/preplanned_flights.h"

#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/flight/planned_flight_tile.h"
#include "util/dates.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// A type of its own gives the function its own place in the store's state, which is looked up by
// type.
struct PreplannedShowHook {
    PreplannedMap::ShowPlanned show;
};

PreplannedMap::ShowPlanned& preplannedShowHook(const Repo& store) { return StoreState::of<PreplannedShowHook>(store).show; }

} // namespace

void PreplannedMap::setShowPlanned(const Repo& store, ShowPlanned show) { preplannedShowHook(store) = std::move(show); }
const PreplannedMap::ShowPlanned& PreplannedMap::showPlanned(const Repo& store) { return preplannedShowHook(store); }

PreplannedFlights::PreplannedFlights(Repo& repo, FlightRecorder* recorder, std::optional<QString> helicopterId,
                                     std::optional<QList<ExpectedEntry>> entries, bool showHeader, QWidget* parent,
                                     std::optional<QDateTime> now)
    : QWidget(parent)
{
    if (!entries) {
        setObjectName(QStringLiteral("preplanned-flights"));
        // The day and the moment come from one clock reading, so they cannot fall on different
        // sides of midnight. Two hours ahead of UTC, 23:30 UTC already asks for the next day's
        // flights.
        const QDateTime moment = now.value_or(QDateTime::currentDateTimeUtc());
        entries = ExpectedFlights::of(repo, isoDate(toLocal(moment).date()), helicopterId, moment);
    }
    const auto person = repo.signedInPerson();
    // With nobody signed in this is false, and the tiles then offer neither editing nor
    // cancelling.
    const bool canTask = person && TaskingRules::canTask(*person);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (showHeader) {
        auto* heading = new QLabel(QStringLiteral("EXPECTED FLIGHTS"), this);
        heading->setObjectName(QStringLiteral("preplanned-heading"));
        QFont font = heading->font();
        font.setPointSizeF(12);
        font.setWeight(QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
        heading->setFont(font);
        column->addWidget(heading);
        // The hint belongs to the header: without one, an empty list leaves just the spacing
        // below.
        if (entries->isEmpty()) {
            auto* none = new QLabel(QStringLiteral("None. On the Map, the company plans one with \"Fly to\" and a date and time."), this);
            none->setObjectName(QStringLiteral("preplanned-none"));
            none->setWordWrap(true);
            none->setStyleSheet(QStringLiteral("font-size: 13pt;"));
            column->addWidget(none);
        }
    }
    for (const ExpectedEntry& entry : *entries) {
        column->addWidget(new PlannedFlightTile(repo, recorder, entry, canTask, this));
        ++tiles_;
    }
    column->addSpacing(8);
}
