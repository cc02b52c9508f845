/*
 * Shows the route that applies to one duty, with its points, a map button and, for a duty with a
 * helicopter, a button that adds the route to the flight plan. Only the duty id is kept; each
 * build looks up the duty and its route afresh and replaces the whole content widget. Repo changes
 * ask the RebuildGate for such a build. A card without a route hides but stays connected, so it
 * can return once a route is found.
 */
#include "ui/base/route_of_day_card.h"

#include "model/lookups.h"
#include "roster/roster_route.h"
#include "services/repo.h"
#include "ui/base/roster_route.h"
#include "ui/map/map_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/rebuild_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

RouteOfDayCard::RouteOfDayCard(Repo& repo, QString dutyId, QWidget* parent)
    : CardFrame(parent), repo_(repo), dutyId_(std::move(dutyId)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(12, 8, 12, 8);
    // One redraw per round of changes, once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { build(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    build();
}

void RouteOfDayCard::build()
{
    if (content_) {
        // deleteLater leaves the old content alive until the event loop runs, so it is hidden
        // first to keep it from showing beside the new one.
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    const auto duty = Lookups::duty(repo_, dutyId_);
    // An extra duty passes no shift to the lookup; other duties pass their own, so a day duty asks
    // with Shift::day.
    const auto route = duty ? PresetRouteLookups::rosterRoute(repo_, duty->activityId(), duty->date(),
                                                              duty->isExtra() ? std::nullopt : std::optional<Shift>(duty->shift()))
                            : std::nullopt;
    setVisible(route.has_value());
    // A route is found only through an existing duty, so past this line duty can be dereferenced
    // as well.
    if (!route) return;
    setObjectName(QStringLiteral("route-of-day-") + route->id());
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(QStringLiteral("route"), 18, displayThemeOf(this).scheme.primary, content_);
    icon->setObjectName(QStringLiteral("route-of-day-icon"));
    headingRow->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("Route of the day: ") + route->name(), content_);
    heading->setObjectName(QStringLiteral("route-of-day-title"));
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    headingRow->addWidget(heading, 1);
    v->addLayout(headingRow);
    for (const QString& line : RosterRouteText::pointLines(*route)) {
        auto* l = new QLabel(line, content_);
        l->setObjectName(QStringLiteral("route-of-day-point"));
        if (line.startsWith(u' ')) l->setProperty("textStyle", QStringLiteral("bodySmall"));
        v->addWidget(l);
    }
    auto* onMap = new QPushButton(materialIcon(QStringLiteral("map_outlined")), QStringLiteral("On the map"), content_);
    onMap->setObjectName(QStringLiteral("route-of-day-map"));
    // The id is copied into the handler because route ends with this method while the button lives
    // on.
    connect(onMap, &QPushButton::clicked, this, [this, id = route->id()] { MapScreen::showRoute(this, repo_, id); });
    v->addWidget(onMap, 0, Qt::AlignLeft);
    if (duty->record().has(u"helicopterId")) {
        auto* put = new QPushButton(materialIcon(QStringLiteral("playlist_add")), QStringLiteral("Put in the flight plan"), content_);
        put->setObjectName(QStringLiteral("route-of-day-add"));
        put->setProperty("filled", true);
        connect(put, &QPushButton::clicked, this, &RouteOfDayCard::addToFlightPlan);
        v->addWidget(put, 0, Qt::AlignLeft);
    }
}

void RouteOfDayCard::addToFlightPlan()
{
    // Duty and route are read again at the click, since either may have changed after the button
    // was made; if one is gone, nothing is added and no message appears.
    const auto duty = Lookups::duty(repo_, dutyId_);
    if (!duty) return;
    const auto route = PresetRouteLookups::rosterRoute(repo_, duty->activityId(), duty->date(),
                                                       duty->isExtra() ? std::nullopt : std::optional<Shift>(duty->shift()));
    if (!route) return;
    const int n = RosterRoute::addRouteToFlightPlan(repo_, *duty, *route);
    showMessage(this, QString::number(n) + QStringLiteral(" legs added to the flight plan"));
}
