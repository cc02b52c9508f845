/*
 * Fills a leg from two other sources: a planned block of the duty, picked in a bottom sheet, or a
 * place picked on a map. Taking a planned block patches the leg first, with its departure and
 * first destination, and then the duty, through PlannedLinks. The map path turns the typed place
 * into a starting point and the picked place back into a route name. Both paths check the editor
 * again after the wait and write nothing when the user backs out.
 */
#include "ui/flight/leg_from_planned.h"

#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "forms/form_context.h"
#include "line/planned_links.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/list_entry.h"
#include "util/dates.h"

#include <QPointer>
#include <QVBoxLayout>

namespace LegFromPlanned {

// Tries names in a fixed order: the known site, the picked name of a site whose record isn't
// found, the nearest site in range, any other picked name, and at last the position as text.
QString routeNameForPlace(const RecordLookup& lookup, const PickedPlace& place)
{
    if (const auto site = LandingSiteLookups::landingSite(lookup, place.siteId)) return site->routeName();
    const QString name = place.name.trimmed();
    if (place.siteId && !name.isEmpty()) return name;
    std::optional<LandingSite> nearest;
    // Starting at the limit means a site has to be closer than nearSiteMetres to count at all.
    // With sites at 80 m and then 50 m, both inside it, best goes to 80 and then to 50.
    double best = nearSiteMetres;
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup)) {
        const double d = distanceMetres(place.point, *site.point());
        // Of equal distances the first in name order stays.
        if (d < best) {
            best = d;
            nearest = site;
        }
    }
    if (nearest) return nearest->routeName();
    if (!name.isEmpty()) return name;
    return TaskPoint::shortPosition(place.point);
}

std::optional<GeoPoint> mapStart(const RecordLookup& lookup, const QString& typedText)
{
    const QString typed = typedText.trimmed().toUpper();
    std::optional<GeoPoint> start;
    // Blank text must stop here, or it would match a site whose code is empty.
    if (typed.isEmpty()) return start;
    // The last match in name order wins.
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
        if (site.name().toUpper() == typed || site.code().trimmed().toUpper() == typed) start = site.point();
    return start;
}

QCoro::Task<> takePlannedFlight(QWidget* context, Repo& repo, QString legId, const FormContext& form)
{
    QPointer<QWidget> editor(context);
    const std::optional<Duty> formDuty = form.duty();
    if (!formDuty || !editor) co_return;
    const QList<PlannedBlock> all = PlannedLinks::blocks(repo, *formDuty);
    QList<PlannedBlock> offered;
    QHash<QString, bool> taken;
    for (const PlannedBlock& block : all) {
        const QStringList legs = PlannedLinks::legsOf(repo, *formDuty, block);
        // Blocks already on this leg are left out; those on another leg stay on offer with a note.
        if (legs.contains(legId)) continue;
        taken.insert(block.id, !legs.isEmpty());
        offered.append(block);
    }

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("take-planned-sheet"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(new ListEntry(QStringLiteral("From a planned flight"),
                                    {.subtitle = QStringLiteral("Takes the route of a planned flight or the accepted mission into this flight and "
                                                                "shows the plan above it."),
                                     .tappable = false},
                                    content));
    auto* sheet = new BottomSheet(editor, content, {.maxHeightFraction = 0.8});
    sheet->setObjectName(QStringLiteral("take-planned"));
    if (offered.isEmpty()) {
        auto* none = new ListEntry(QStringLiteral("Nothing planned for this helicopter."), {.tappable = false}, content);
        none->setObjectName(QStringLiteral("planned-none"));
        column->addWidget(none);
    }
    for (const PlannedBlock& block : offered) {
        QStringList parts;
        if (block.time)
            parts << formDate(isoDate(*block.time)) + QStringLiteral(" ") + (block.anyTime ? QStringLiteral("any time") : hhmm(*block.time));
        if (taken.value(block.id)) parts << QStringLiteral("already has a flight");
        auto* entry = new ListEntry(block.title, {.icon = block.isMission ? QStringLiteral("emergency") : QStringLiteral("edit_note"),
                                                  .subtitle = parts.join(QStringLiteral(" · "))},
                                    content);
        entry->setObjectName(QStringLiteral("take-planned-") + block.id);
        QObject::connect(entry, &ListEntry::tapped, sheet, [sheet, id = block.id] { sheet->close(id); });
        column->addWidget(entry);
    }
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked || !editor) co_return;
    std::optional<PlannedBlock> block;
    for (const PlannedBlock& b : offered)
        if (b.id == picked->toString()) block = b;
    // Read after the sheet has closed, so that a departure filled in meanwhile is seen below.
    const std::optional<Leg> leg = Lookups::leg(repo, legId);
    if (!block || !leg) co_return;

    const QList<TaskPoint> route = block->tasking ? block->tasking->points() : QList<TaskPoint>{};
    QString departure;
    const QList<Leg> legs = Lookups::legsOfDuty(repo, leg->dutyId());
    qsizetype at = -1;
    for (qsizetype i = 0; i < legs.size(); ++i)
        if (legs[i].id() == legId) at = i;
    // The first leg leaves from the duty's start, and so does a leg not found in the list (-1).
    // The third, at index 2, leaves from where legs[1] goes.
    departure = at <= 0 ? TaskingRules::startName(*formDuty, repo) : legs[at - 1].to();

    FieldChanges changes;
    // A departure already filled in is kept, while the destination below is replaced by the first
    // point of the route.
    if (leg->from().isEmpty() && !departure.isEmpty()) changes.set(QStringLiteral("from"), departure);
    if (!route.isEmpty()) {
        changes.set(QStringLiteral("to"), route.front().routeName());
        if (!route.front().lid.isEmpty()) changes.set(QStringLiteral("lid"), route.front().lid);
    }
    if (!changes.empty()) repo.patch(Leg::recordType, legId, changes);
    // Read again because the duty may have changed while the sheet was open; the earlier copy is
    // only a fallback.
    const std::optional<Duty> duty = Lookups::duty(repo, formDuty->id());
    const Duty& current = duty ? *duty : *formDuty;
    // Runs even when the leg needed no patch, as can happen for a block with no route.
    repo.patch(Duty::recordType, current.id(), PlannedLinks::move(repo, current, legId, block));
}

QCoro::Task<> pickLegPlaceOnMap(QWidget* context, Repo& repo, QString legId, bool landing)
{
    QPointer<QWidget> editor(context);
    const std::optional<Leg> leg = Lookups::leg(repo, legId);
    if (!leg || !editor) co_return;
    // A blank or unmatched place gives no start point, and the map is then opened with nullopt.
    const std::optional<GeoPoint> start = mapStart(repo, landing ? leg->to() : leg->from());
    const QString title = landing ? QStringLiteral("Choose the place of landing") : QStringLiteral("Choose the place of departure");
    const std::optional<PickedPlace> place = co_await pickPlaceOnMap(editor, repo, title, start);
    if (!place || !editor) co_return;
    repo.patch(Leg::recordType, legId, FieldChanges{}.set(landing ? QStringLiteral("to") : QStringLiteral("from"), routeNameForPlace(repo, *place)));
}

} // namespace LegFromPlanned
