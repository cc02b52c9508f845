/*
 * Lists the line's trip types as tiles, with the removed ones below, and lets planners add and
 * restore them. The constructor hands build() to a RepoBuilder, and build() makes the whole list
 * from the store each time, so the page keeps no copy of the types. Adding and restoring both
 * patch the one settings record. A tap on a tile, or a successful add, pushes the page that edits
 * that type.
 */
#include "ui/line/line_settings_page.h"

#include "duty/preset_route.h"
#include "line/line_plan.h"
#include "line/line_route_check.h"
#include "line/line_types.h"
#include "line/website.h"
#include "flight/flight_log.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/line/line_settings_parts.h"
#include "ui/line/line_type_page.h"
#include "ui/line/trips.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

LineSettingsPage::LineSettingsPage(Repo& repo, QWidget* parent) : PageScaffold(QStringLiteral("Line settings"), new QWidget, parent), repo_(repo)
{
    setObjectName(QStringLiteral("line-settings-page"));
    layout_ = new QVBoxLayout(body());
    layout_->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, body());
    layout_->addWidget(builder_);
}

// Adds the leg times and one ground time for each stop between the first and the last. Three stops
// with legs of 12 and 15 minutes and 10 on the ground give 12 + 15 + 10 * (3 - 2) = 37; two stops
// have no ground time. Fewer than two stops give none, and one unknown leg does so too, since a
// partial sum would read as the full time.
std::optional<int> LineSettingsPage::minutes(const WebsiteSettings& website, const LineRoute& type)
{
    if (type.stops.size() < 2) return std::nullopt;
    int sum = 0;
    for (qsizetype i = 0; i + 1 < type.stops.size(); ++i) {
        const auto m = website.legMinutes(type.stops[i], type.stops[i + 1]);
        if (!m) return std::nullopt;
        sum += *m;
    }
    return sum + website.groundMinutes() * int(type.stops.size() - 2);
}

QWidget* LineSettingsPage::build()
{
    // The right is checked on each build, so a person who may not plan gets the hint in place of
    // the list and its buttons.
    if (!LineSettingsParts::mayPlan(repo_)) return new EmptyHint(QStringLiteral("settings"), QStringLiteral("The trip types are set by the company."));
    auto* page = new PageBody(900);
    page->addWidget(BookingFormat::heading(QStringLiteral("TRIP TYPES")));
    page->addWidget(LineSettingsParts::text(QStringLiteral("The types the Line roster paints. Each flies the route of its Map trip (sectors, reporting "
                                                    "points, LIDs); the website shows the passengers its stops only.")));
    for (const LineRoute& t : LineTypeLookups::lineTypes(repo_)) page->addWidget(tile(t));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a trip type"));
    add->setObjectName(QStringLiteral("line-type-add"));
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    page->addWidget(add);

    // The stored entries are needed next to the parsed types because the removed flag is read from
    // the entry itself.
    const QMap<QString, JsonObject> entries = LineTypes::entries(repo_);
    QList<LineRoute> removed;
    for (const LineRoute& t : LineTypeLookups::lineTypes(repo_, {.removed = true})) {
        const auto e = entries.constFind(t.id);
        const Json* flag = e != entries.cend() ? e->if_contains("removed") : nullptr;
        // Only a stored flag of exactly true puts a type under the heading; a type without an
        // entry, or with another value there, is left out.
        if (flag && *flag == Json(true)) removed.append(t);
    }
    if (!removed.isEmpty()) {
        page->addWidget(BookingFormat::heading(QStringLiteral("REMOVED")));
        page->addWidget(LineSettingsParts::text(QStringLiteral("Not offered on the roster any more; flights already planned keep flying them.")));
        for (const LineRoute& t : removed) {
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* square = new QFrame;
            square->setFixedSize(9, 9);
            square->setStyleSheet(QStringLiteral("background: %1;").arg(tripColor(t).name()));
            h->addWidget(square);
            h->addWidget(new QLabel(t.name), 1);
            auto* restore = new QPushButton(QStringLiteral("Restore"));
            restore->setObjectName(QStringLiteral("line-type-restore-") + t.id);
            restore->setFlat(true);
            // The handler runs long after this loop and its list are gone, so it keeps its own
            // copy of the id.
            const QString id = t.id;
            connect(restore, &QPushButton::clicked, this, [this, id] {
                repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), LineTypes::restore(repo_, id));
            });
            h->addWidget(restore);
            page->addWidget(row);
        }
    }
    return page;
}

QWidget* LineSettingsPage::tile(const LineRoute& type)
{
    const QColor colour = tripColor(type);
    const QColor warn = displayThemeOf(this).look.warn;
    // presetFor gives the Map trip this type flies. The legs and the mismatches below are both
    // derived from it, so the tile judges the same route that it names.
    const std::optional<PresetRoute> pilots = PresetRouteLookups::presetRoute(repo_, LinePlanner::presetFor(repo_, type));
    const QList<FlownLeg> legs = LineRouteCheck::flownLegs(repo_, pilots);
    const QStringList issues = LineRouteCheck::mismatches(repo_, type, legs);
    // Empty unless the time of every leg is known; the passengers' line then shows the stops
    // without minutes.
    const std::optional<int> mins = minutes(WebsiteSettings::of(repo_), type);

    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("line-type-") + type.id);
    tile->setHighlight(true);
    auto* h = new QHBoxLayout(tile);
    auto* bar = new QFrame;
    bar->setFixedWidth(5);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    h->addWidget(bar);
    auto* v = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(LineSettingsParts::text(type.name, {}, true));
    if (!type.dir.isEmpty()) top->addWidget(LineSettingsParts::text(type.dir == u"cw" ? QStringLiteral("↻") : QStringLiteral("↺"), colour));
    top->addWidget(LineSettingsParts::text(type.code(), colour, true));
    top->addStretch(1);
    v->addLayout(top);

    // The pilots' line warns in two cases: there is no Map trip, or there is one but it disagrees
    // with the type's stops. In the second case the line still names the trip, and the tooltip
    // lists the mismatches one per line.
    const bool pilotsWarn = !pilots || !issues.isEmpty();
    const QString pilotsText = !pilots ? QStringLiteral("no Map trip yet")
                                       : pilots->name() + QStringLiteral(" · ") + counted(legs.size(), QStringLiteral("leg"));
    auto* pilotsLine = LineSettingsParts::text(QStringLiteral("✈ Pilots: ") + pilotsText, pilotsWarn ? warn : QColor());
    pilotsLine->setObjectName(QStringLiteral("line-type-pilots"));
    // The warning is also set as a property, so the state can be read from the widget without
    // looking at its colour.
    pilotsLine->setProperty("warning", pilotsWarn);
    if (!issues.isEmpty()) pilotsLine->setToolTip(issues.join(u'\n'));
    v->addWidget(pilotsLine);
    // A route needs two stops to have a leg, so a type with none or one asks for a choice.
    const bool paxWarn = type.stops.size() < 2;
    QString paxText = paxWarn ? QStringLiteral("no route yet: choose it") : type.stopsLine();
    if (!paxWarn && mins) paxText += QStringLiteral(" · %1 min").arg(*mins);
    auto* paxLine = LineSettingsParts::text(QStringLiteral("🌐 Passengers: ") + paxText, paxWarn ? warn : QColor());
    paxLine->setObjectName(QStringLiteral("line-type-passengers"));
    paxLine->setProperty("warning", paxWarn);
    v->addWidget(paxLine);
    h->addLayout(v, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(materialIcon(QStringLiteral("chevron_right")).pixmap(18, 18));
    h->addWidget(chevron);
    // The tap handler outlives the reference passed in, so it holds a copy of the type as it was
    // when the tile was built.
    const LineRoute copy = type;
    connect(tile, &TapArea::tapped, this, [this, copy] { pushPage(this, new LineTypePage(repo_, copy)); });
    return tile;
}

QCoro::Task<> LineSettingsPage::add()
{
    // The page may be closed while the dialog is open. The pointer turns null then, and it is
    // checked before anything is written or pushed.
    QPointer<LineSettingsPage> self(this);
    Repo& repo = repo_;
    AskTextOptions textOptions{.label = QStringLiteral("Name"),
                               .hint = QStringLiteral("Valdora - Pralto"),
                               .action = QStringLiteral("Add"),
                               .fieldKey = QStringLiteral("line-type-new-name"),
                               .actionKey = QStringLiteral("line-type-new-ok")};
    const std::optional<QString> name = co_await askText(this, QStringLiteral("New trip type"), std::move(textOptions));
    // A cancelled dialog and a name of blanks both end here without adding a type.
    if (!self || !name || name->trimmed().isEmpty()) co_return;
    // LineTypes::add only works out the new id and the change to the settings; nothing is stored
    // until the patch below. The lookup after it needs the stored type, so the order matters.
    const auto [id, patch] = LineTypes::add(repo, name->trimmed(), QDateTime::fromMSecsSinceEpoch(repo.wallMillis()));
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), patch);
    if (const auto type = LineTypeLookups::lineType(repo, id)) pushPage(self, new LineTypePage(repo, *type));
}
