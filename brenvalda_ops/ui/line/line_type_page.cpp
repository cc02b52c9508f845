/*
 * Edits one trip type: name, roster label, way round, pilots' route, passengers' route, landing
 * sites and leg times. The first build copies the stored values into members, the controls write
 * to those members, and nothing reaches the store until save(). Choices that alter other parts of
 * the page schedule a rebuild from the members, while typing only refreshes the preview, so the
 * field being edited is not replaced. stopsNow() and routeNow() give the type as it would be with
 * the present edits, and the preview, the mismatch check and the stop and leg fields all use them.
 * save() checks the times before its first write, then lets the planned flights follow the type.
 */
#include "ui/line/line_type_page.h"

#include "duty/preset_route.h"
#include "line/line_plan.h"
#include "line/line_route_check.h"
#include "line/line_types.h"
#include "line/website.h"
#include "flight/flight_log.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/line/line_settings_parts.h"
#include "ui/line/trip_label.h"
#include "ui/map/map_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A titled section: small capitals, a one-line explanation, then its controls.
QFrame* lineSettingsBox(const QString& title, const QString& note, QVBoxLayout** body)
{
    // The caller gets the frame to place and, through body, the layout to fill; the note is left
    // out when empty.
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(box);
    v->addWidget(BookingFormat::heading(title));
    if (!note.isEmpty()) {
        auto* n = new QLabel(note);
        n->setWordWrap(true);
        QFont f = n->font();
        f = scaledFont(f, 0.9);
        n->setFont(f);
        v->addWidget(n);
    }
    *body = v;
    return box;
}

// The key becomes the object name, by which a field can be found.
QLineEdit* lineSettingsField(const QString& key, const QString& text, const QString& placeholder)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setPlaceholderText(placeholder);
    return field;
}

// Gives for example "Trip · Valdora - Pralto · 2 sectors (default)". The default is the preset the
// type takes when no other is stored for it.
QString lineSettingsPresetItem(const PresetRoute& p, const QString& defaultId)
{
    QString out = (p.isTrip() ? QStringLiteral("Trip") : QStringLiteral("Route")) + QStringLiteral(" · ") + p.name();
    if (p.isTrip()) out += QStringLiteral(" · %1 sectors").arg(p.sectorIds().size());
    if (p.id() == defaultId) out += QStringLiteral(" (default)");
    return out;
}

// The preset routes that are not sectors, trips first, each group by name in character order.
QList<PresetRoute> lineSettingsFlyable(const Repo& repo)
{
    QList<PresetRoute> out;
    for (const PresetRoute& p : PresetRouteLookups::presetRoutes(repo))
        if (!p.isSector()) out.append(p);
    // Compares the kind first and the name only within the same kind, which keeps the trips
    // together at the top.
    std::stable_sort(out.begin(), out.end(), [](const PresetRoute& a, const PresetRoute& b) {
        if (a.isTrip() != b.isTrip()) return a.isTrip();
        return a.name() < b.name();
    });
    return out;
}

} // namespace

LineTypePage::LineTypePage(Repo& repo, const LineRoute& type, QWidget* parent)
    : PageScaffold(type.name, new QWidget, parent), repo_(repo), given_(type)
{
    setObjectName(QStringLiteral("line-type-page"));
    layout_ = new QVBoxLayout(body());
    layout_->setContentsMargins(0, 0, 0, 0);
    // The buttons sit in the title bar, outside the widget that build() makes, so a rebuild
    // neither replaces nor hides them by itself.
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("line-type-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    remove->setToolTip(QStringLiteral("Remove the trip type"));
    connect(remove, &QToolButton::clicked, this, [this] { this->remove(); });
    addAction(remove);
    auto* save = new QPushButton(materialIcon(QStringLiteral("save")), QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("line-type-save"));
    save->setProperty("filled", true);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    addAction(save);
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, body());
    layout_->addWidget(builder_);
}

void LineTypePage::scheduleRebuild() { builder_->scheduleRebuild(); }

// Reads the type from the store at each call, so a change made elsewhere is seen. The type the
// page was opened with serves only when the lookup finds none.
LineRoute LineTypePage::type() const { return LineTypeLookups::lineType(repo_, given_.id).value_or(given_); }

// The id alone decides: when it parses as a route the type is built in, and the parsed route holds
// its built-in name, stops, label and way round.
std::optional<LineRoute> LineTypePage::builtIn() const { return LineRoute::tryParse(given_.id); }

// The first source that exists wins: the chosen passengers' preset, the stops of a built-in type,
// the landings of the pilots' route, else no stops. So for a built-in type, changing the pilots'
// route does not move the passengers' stops.
std::pair<QStringList, QMap<QString, QString>> LineTypePage::stopsNow() const
{
    const auto fromPreset = [this](const std::optional<QString>& id) -> std::optional<std::pair<QStringList, QMap<QString, QString>>> {
        // A preset id that no longer resolves gives nothing, and the next source is tried.
        const auto p = PresetRouteLookups::presetRoute(repo_, id);
        if (!p) return std::nullopt;
        // Only the landings become stops; the reporting points between them are left out.
        const auto stops = LineTypeLookups::lineStopsOf(repo_, TaskPoint::landings(p->points()));
        return std::pair{stops.keys, stops.names};
    };
    if (const auto pax = fromPreset(paxPreset_)) return *pax;
    if (const auto b = builtIn()) return {b->stops, {}};
    if (const auto pilots = fromPreset(preset_)) return *pilots;
    return {};
}

LineRoute LineTypePage::routeNow() const
{
    const LineRoute t = type();
    const auto [stops, names] = stopsNow();
    // An emptied name field falls back to the stored name here, so title and preview never go
    // blank while typing; save() is stricter and refuses it.
    const QString name = name_.trimmed().isEmpty() ? t.name : name_.trimmed();
    QString code = code_.trimmed();
    // An empty label means the built-in one where there is one. For other types it stays empty in
    // the route.
    if (code.isEmpty() && builtIn()) code = builtIn()->storedCode;
    return LineRoute(t.id, name, stops, dir_, code, names, t.color);
}

void LineTypePage::refreshPreview()
{
    const LineRoute r = routeNow();
    setTitle(r.name);
    // There is no preview while the hint for non-planners is shown; the title is set all the same.
    if (!preview_) return;
    // A widget holds one layout at a time, so the old one must go before the new one is set.
    // Deleting a layout does not delete the widgets in it, hence the separate loop over the
    // children.
    delete preview_->layout();
    for (QWidget* w : preview_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) BookingFormat::drop(w);
    auto* h = new QHBoxLayout(preview_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("On the roster: ")));
    // The time is only a sample that makes the label look like one on the roster.
    auto* label = new TripLabel(LineTrip{QStringLiteral("08:40"), r, QString()}, 11);
    label->setObjectName(QStringLiteral("line-type-preview"));
    h->addWidget(label);
    h->addStretch(1);
}

QWidget* LineTypePage::build()
{
    // The old preview belongs to the content being replaced. Cleared here, the pointer cannot be
    // used by refreshPreview() before addTripTypeBox() sets a new one.
    preview_ = nullptr;
    if (!LineSettingsParts::mayPlan(repo_)) {
        // Save and remove live in the title bar, so returning the hint alone would leave them on
        // view.
        for (QWidget* a : titleBar()->findChildren<QWidget*>(QStringLiteral("line-type-save"))) a->hide();
        for (QWidget* a : titleBar()->findChildren<QWidget*>(QStringLiteral("line-type-remove"))) a->hide();
        return new EmptyHint(QStringLiteral("settings"), QStringLiteral("The trip types are set by the company."));
    }
    const WebsiteSettings website = WebsiteSettings::of(repo_);
    // The stored values are read once. Reading them at each build would throw away unsaved edits
    // whenever a choice or a store change rebuilds the page. Leg times are taken over one by one
    // in addLegTimes(), and site choices are kept apart as pending ones.
    if (!loaded_) {
        const LineRoute t = type();
        name_ = t.name;
        code_ = t.storedCode;
        dir_ = t.dir;
        preset_ = LinePlanner::presetFor(repo_, t);
        paxPreset_ = LineTypeLookups::linePaxPreset(repo_, t.id);
        ground_ = QString::number(website.groundMinutes());
        loaded_ = true;
    }
    const QColor warn = displayThemeOf(this).look.warn;
    auto* page = new PageBody(900);
    addTripTypeBox(page);
    const QList<PresetRoute> flyable = lineSettingsFlyable(repo_);
    const std::optional<PresetRoute> pilots = addPilotsRouteBox(page, flyable, warn);
    QVBoxLayout* box = addPaxRouteBox(page, flyable, pilots);
    // Taken once for the stops and the legs, so both lists are built from the same route.
    const LineRoute now = routeNow();
    addPaxStops(box, now, website, warn);
    addLegTimes(box, now, website);
    return page;
}

void LineTypePage::addTripTypeBox(PageBody* page)
{
    QVBoxLayout* box = nullptr;
    page->addWidget(lineSettingsBox(QStringLiteral("TRIP TYPE"),
                                    QStringLiteral("Its name, the label of its trips on the Line roster and, for a round trip, the way round."), &box));
    auto* name = lineSettingsField(QStringLiteral("line-type-name"), name_, QStringLiteral("Name"));
    connect(name, &QLineEdit::textChanged, this, [this](const QString& t) {
        name_ = t;
        refreshPreview();
    });
    box->addWidget(new QLabel(QStringLiteral("Name")));
    box->addWidget(name);
    // The placeholder is the label the route gives at the time of the build; it is not updated
    // while typing.
    auto* code = lineSettingsField(QStringLiteral("line-type-code"), code_, routeNow().code());
    connect(code, &QLineEdit::textChanged, this, [this, code](const QString& t) {
        // Setting the text emits the signal again, now in capitals, and that second pass stores
        // the label. Typing "ab" thus ends as "AB", and the return keeps the small letters out of
        // code_.
        if (t != t.toUpper()) {
            code->setText(t.toUpper());
            return;
        }
        code_ = t;
        refreshPreview();
    });
    box->addWidget(new QLabel(QStringLiteral("Label on the roster")));
    box->addWidget(code);
    auto* dir = new QComboBox;
    dir->setObjectName(QStringLiteral("line-type-dir"));
    dir->addItem(QStringLiteral("None"), QString());
    dir->addItem(QStringLiteral("Clockwise ↻"), QStringLiteral("cw"));
    dir->addItem(QStringLiteral("Counterclockwise ↺"), QStringLiteral("ccw"));
    // A value that is not in the list gives -1, which becomes 0 and shows "None".
    dir->setCurrentIndex(std::max(0, dir->findData(dir_)));
    connect(dir, &QComboBox::activated, this, [this, dir](int i) {
        dir_ = dir->itemData(i).toString();
        refreshPreview();
    });
    box->addWidget(new QLabel(QStringLiteral("Way round")));
    box->addWidget(dir);
    preview_ = new QWidget;
    box->addWidget(preview_);
    // The preview has to be in place first, as the refresh fills the widget that preview_ points
    // to.
    refreshPreview();
}

// What the crew flies; gives the pilots' route the page is set to.
std::optional<PresetRoute> LineTypePage::addPilotsRouteBox(PageBody* page, const QList<PresetRoute>& flyable, const QColor& warn)
{
    QVBoxLayout* box = nullptr;
    page->addWidget(lineSettingsBox(QStringLiteral("PILOTS' ROUTE"),
                                    QStringLiteral("What the crew flies: the Map trip, its sectors with their reporting points and LIDs."), &box));
    const QString defaultId = LinePlanner::presetId(type());
    auto* trip = new QComboBox;
    trip->setObjectName(QStringLiteral("line-type-trip"));
    trip->setPlaceholderText(QStringLiteral("None: make one on the Map"));
    for (const PresetRoute& p : flyable) trip->addItem(lineSettingsPresetItem(p, defaultId), p.id());
    // With no preset, or one that is not among the flyable routes, the index is -1 and the box
    // shows its placeholder.
    trip->setCurrentIndex(preset_ ? trip->findData(*preset_) : -1);
    connect(trip, &QComboBox::activated, this, [this, trip](int i) {
        preset_ = trip->itemData(i).toString();
        // The legs, the mismatches, the automatic passengers' route and perhaps the stops all
        // depend on this choice, so the whole page is rebuilt.
        scheduleRebuild();
    });
    box->addWidget(new QLabel(QStringLiteral("Map trip")));
    box->addWidget(trip);
    const std::optional<PresetRoute> pilots = PresetRouteLookups::presetRoute(repo_, preset_);
    const QList<FlownLeg> legs = LineRouteCheck::flownLegs(repo_, pilots);
    if (!pilots) {
        box->addWidget(LineSettingsParts::text(QStringLiteral("No route yet. The flights of this type take the LIDs of the base's counter."), warn));
    } else {
        for (int i = 0; i < legs.size(); ++i) {
            const FlownLeg& leg = legs[i];
            // The row is rich text, so the LID and the route names are escaped before they go in;
            // a name with "<" or "&" would otherwise be read as markup.
            QString text = QStringLiteral("<b>%1</b>  ").arg(i + 1);
            text += leg.lid.isEmpty() ? QStringLiteral("<span style=\"color:%1\">counter</span>").arg(cssColour(ScreenColours::now().neutral)) : QStringLiteral("LID ") + leg.lid.toHtmlEscaped();
            // A leg without a starting point shows its destination alone, with no arrow.
            text += QStringLiteral("  ") + ((leg.from ? leg.from->routeName() + QStringLiteral(" → ") : QString()) + leg.to.routeName()).toHtmlEscaped();
            if (!leg.via.isEmpty()) {
                QStringList via;
                for (const TaskPoint& p : leg.via) via.append(p.routeName());
                text += QStringLiteral("<br>via ") + via.join(QStringLiteral(", ")).toHtmlEscaped();
            }
            auto* row = new QLabel(text);
            row->setObjectName(QStringLiteral("line-type-leg-row-%1").arg(i));
            box->addWidget(row);
        }
    }
    // The check uses the edited route and the preset chosen on the page, so a mismatch shows
    // before anything is saved.
    const QStringList issues = LineRouteCheck::mismatches(repo_, routeNow(), legs);
    for (int i = 0; i < issues.size(); ++i) {
        auto* issue = LineSettingsParts::text(QStringLiteral("⚠ ") + issues[i], warn);
        issue->setObjectName(QStringLiteral("line-type-issue-%1").arg(issues.indexOf(issues[i])));
        issue->setProperty("issue", issues[i]);
        box->addWidget(issue);
    }
    if (pilots) {
        auto* onMap = new QPushButton(materialIcon(QStringLiteral("map")), QStringLiteral("On the map"));
        onMap->setObjectName(QStringLiteral("line-type-map"));
        connect(onMap, &QPushButton::clicked, this, [this, id = pilots->id()] { MapScreen::showRoute(this, repo_, id); });
        box->addWidget(onMap, 0, Qt::AlignLeft);
    }
    box->addWidget(LineSettingsParts::text(QStringLiteral("To change it on the Map: plan each leg from one stop to the next with its reporting points between, "
                                                   "Save it as a Sector with its LID; then Load > Trips builds the trip from the sectors in order.")));

    return pilots;
}

QVBoxLayout* LineTypePage::addPaxRouteBox(PageBody* page, const QList<PresetRoute>& flyable, const std::optional<PresetRoute>& pilots)
{
    QVBoxLayout* box = nullptr;
    page->addWidget(lineSettingsBox(QStringLiteral("PASSENGERS' ROUTE"),
                                    QStringLiteral("What the website shows: from stop to stop, without the reporting points. Pick it from the Map "
                                                   "presets, or leave it automatic."),
                                    &box));
    auto* pax = new QComboBox;
    pax->setObjectName(QStringLiteral("line-type-pax"));
    QString automatic = QStringLiteral("Automatic: ");
    // This follows the order in stopsNow(): the stops of a built-in type come before the landings
    // of the pilots' route.
    if (const auto b = builtIn()) automatic += b->stopsLine();
    else if (!pilots) automatic += QStringLiteral("the landings of the pilots' route");
    else automatic += QStringLiteral("the landings of the pilots' route (%1 stops)").arg(TaskPoint::landings(pilots->points()).size());
    // Empty data stands for automatic; the handler below turns it back into no preset.
    pax->addItem(automatic, QString());
    // Passengers may also be shown a single sector, which the pilots' list leaves out, so the
    // sectors are added after the trips and routes.
    QList<PresetRoute> offered = flyable;
    QList<PresetRoute> sectors = PresetRouteLookups::sectorRoutes(repo_);
    std::stable_sort(sectors.begin(), sectors.end(), [](const PresetRoute& a, const PresetRoute& b) { return a.name().toLower() < b.name().toLower(); });
    offered.append(sectors);
    for (const PresetRoute& p : offered) {
        const auto stops = LineTypeLookups::lineStopsOf(repo_, TaskPoint::landings(p.points()));
        QStringList names;
        // A name that comes with the preset goes before the general name of the stop.
        for (const QString& k : stops.keys) names.append(stops.names.value(k, LineStops::name(k)));
        pax->addItem(p.name() + QStringLiteral(": ") + names.join(QStringLiteral(" → ")), p.id());
    }
    pax->setCurrentIndex(paxPreset_ ? std::max(0, pax->findData(*paxPreset_)) : 0);
    connect(pax, &QComboBox::activated, this, [this, pax](int i) {
        const QString id = pax->itemData(i).toString();
        paxPreset_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        scheduleRebuild();
    });
    box->addWidget(new QLabel(QStringLiteral("Passengers' route")));
    auto* paxRow = new QHBoxLayout;
    paxRow->addWidget(pax, 1);
    // Without a preset of its own the route follows another value, and the bolt names which one.
    // With one, the button takes its place and clears the choice, so the route follows again.
    if (!paxPreset_) {
        QWidget* bolt = LinkedLook::bolt(builtIn() ? QStringLiteral("the stops of the type") : QStringLiteral("the pilots' route"));
        bolt->setObjectName(QStringLiteral("line-type-pax-bolt"));
        paxRow->addWidget(bolt);
    } else {
        QToolButton* relink = LinkedLook::relink([this] {
            paxPreset_.reset();
            scheduleRebuild();
        });
        relink->setObjectName(QStringLiteral("line-type-pax-relink"));
        paxRow->addWidget(relink);
    }
    box->addLayout(paxRow);
    if (paxPreset_) {
        auto* typed = LineSettingsParts::text(LinkedLook::helper(false, true));
        typed->setObjectName(QStringLiteral("line-type-pax-note"));
        box->addWidget(typed);
    }
    return box;
}

void LineTypePage::addPaxStops(QVBoxLayout* box, const LineRoute& now, const WebsiteSettings& website, const QColor& warn)
{
    // A single stop makes no route, so it gets the same warning as none.
    auto* stopsLine = now.stops.size() > 1 ? LineSettingsParts::text(now.stopsLine())
                                            : LineSettingsParts::text(QStringLiteral("No stops yet: choose a Map preset or the pilots' route"), warn);
    stopsLine->setObjectName(QStringLiteral("line-type-stops"));
    box->addWidget(stopsLine);
    // A stop that is itself a landing site needs no choice.
    QStringList siteStops;
    // A stop that comes up twice, such as the base at both ends of a round trip, gets one row,
    // because the site is stored per stop.
    for (const QString& key : now.stops)
        if (!siteStops.contains(key) && !key.startsWith(u"landingSite:")) siteStops.append(key);
    for (const QString& key : siteStops) box->addWidget(stopSiteRow(key, now.stopName(key), website));
}

void LineTypePage::addLegTimes(QVBoxLayout* box, const LineRoute& now, const WebsiteSettings& website)
{
    box->addWidget(new QLabel(QStringLiteral("Flight time of each leg (minutes)")));
    QList<std::pair<QString, QString>> pairs;
    // A leg and its reverse share one field. The stops A, B, A need a single time, while A, B, C,
    // A need three: A to B, B to C and C to A.
    for (qsizetype i = 0; i + 1 < now.stops.size(); ++i) {
        const std::pair<QString, QString> p{now.stops[i], now.stops[i + 1]};
        if (!pairs.contains(p) && !pairs.contains(std::pair{p.second, p.first})) pairs.append(p);
    }
    for (const auto& [a, b] : pairs) {
        const QString key = WebsiteSettings::legKey(a, b);
        // Only a leg not met before takes the stored time, so typed values survive a rebuild, even
        // when another route is picked and the first one chosen again. A leg with no stored time
        // starts blank.
        if (!legs_.contains(key)) {
            const auto m = website.legMinutes(a, b);
            legs_.insert(key, m ? QString::number(*m) : QString());
        }
        auto* field = lineSettingsField(QStringLiteral("line-type-leg-") + key, legs_.value(key), {});
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(field, &QLineEdit::textChanged, this, [this, key](const QString& t) { legs_[key] = t; });
        box->addWidget(new QLabel(now.stopName(a) + QStringLiteral(" – ") + now.stopName(b)));
        box->addWidget(field);
    }
    // Time on the ground matters only between legs, so a route of two stops has no field for it;
    // ground_ still holds the stored value and is saved with the rest.
    if (now.stops.size() > 2) {
        auto* ground = lineSettingsField(QStringLiteral("line-type-ground"), ground_, {});
        connect(ground, &QLineEdit::textChanged, this, [this](const QString& t) { ground_ = t; });
        box->addWidget(new QLabel(QStringLiteral("On the ground at a stop")));
        box->addWidget(ground);
    }
    box->addWidget(LineSettingsParts::text(QStringLiteral("Landing sites and flight times are shared by the trip types and the Website settings. With "
                                                   "every leg time set, the website shows the time at each stop.")));
}

QWidget* LineTypePage::stopSiteRow(const QString& key, const QString& name, const WebsiteSettings& website)
{
    auto* row = new QWidget;
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(1);
    v->addWidget(new QLabel(name + QStringLiteral(": landing site")));
    // The automatic site is what the core finds for the stop when no choice is stored for it.
    WebsiteSettings unchosen = website;
    // The choice is erased from a copy, so the settings passed in stay whole. The row can then
    // name the site that "Automatic" would give even while another one is chosen.
    if (Json* stops = unchosen.website.if_contains("stops"); stops && stops->is_object()) stops->as_object().erase(key.toStdString());
    const std::optional<LandingSite> automatic = LineRouteLookups::lineStopSite(repo_, key, unchosen);
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("line-type-stop-") + key);
    combo->addItem(automatic ? QStringLiteral("Automatic: ") + automatic->name() : QStringLiteral("Automatic"), QString());
    for (const LandingSite& site : LandingSiteLookups::landingSites(repo_)) combo->addItem(site.name(), site.id());
    // A pending entry goes before the stored one even when it is empty. An empty entry means the
    // choice was cleared on this page, while no entry means it was not touched, so contains() is
    // needed to tell them apart.
    const std::optional<QString> chosen = pendingSites_.contains(key) ? pendingSites_.value(key) : website.stopSite(key);
    combo->setCurrentIndex(chosen ? std::max(0, combo->findData(*chosen)) : 0);
    connect(combo, &QComboBox::activated, this, [this, key, combo](int i) {
        const QString id = combo->itemData(i).toString();
        // Held back until save(); the rebuild brings the note and the button beside the box in
        // line with the choice.
        pendingSites_[key] = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        scheduleRebuild();
    });
    auto* h = new QHBoxLayout;
    h->addWidget(combo, 1);
    QString note;
    if (chosen) {
        note = LinkedLook::helper(false, true);
        QToolButton* relink = LinkedLook::relink([this, key] {
            pendingSites_[key] = std::nullopt;
            scheduleRebuild();
        });
        relink->setObjectName(QStringLiteral("line-type-stop-relink-") + key);
        h->addWidget(relink);
    } else if (automatic) {
        QWidget* bolt = LinkedLook::bolt(QStringLiteral("the line stop on the Map"));
        bolt->setObjectName(QStringLiteral("line-type-stop-bolt-") + key);
        h->addWidget(bolt);
    } else {
        // A stop with this prefix has the place of its preset to go by, so the note does not ask
        // for a site on the Map.
        note = key.startsWith(u"pt:") ? QStringLiteral("No landing site: the place of the preset")
                                      : QStringLiteral("Automatic: none found, add it on the Map");
    }
    v->addLayout(h);
    if (!note.isEmpty()) {
        auto* n = LineSettingsParts::text(note);
        n->setObjectName(QStringLiteral("line-type-stop-note-") + key);
        v->addWidget(n);
    }
    return row;
}

// Gives true once the type is stored. Name, leg times and ground time are all checked before the
// first patch, so a refused value leaves the store as it was and the page open with its edits.
bool LineTypePage::save()
{
    const LineRoute t = type();
    if (name_.trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("The trip type needs a name"), {.error = true});
        return false;
    }
    // The settings are changed in a copy and written back whole, so entries this page does not
    // show are kept. The same goes for the legs below: times of pairs outside this route stay, as
    // other types may fly them.
    JsonObject website = WebsiteSettings::of(repo_).website;
    const Json* storedLegs = website.if_contains("legs");
    JsonObject legs = storedLegs && storedLegs->is_object() ? storedLegs->as_object() : JsonObject{};
    const auto [stops, names] = stopsNow();
    QList<std::pair<QString, QString>> pairs;
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
        const std::pair<QString, QString> p{stops[i], stops[i + 1]};
        if (!pairs.contains(p) && !pairs.contains(std::pair{p.second, p.first})) pairs.append(p);
    }
    const WebsiteSettings stored = WebsiteSettings::of(repo_);
    for (const auto& [a, b] : pairs) {
        const QString key = WebsiteSettings::legKey(a, b);
        // A leg can lack an entry here when its field has not been built yet; its stored time then
        // stands.
        QString text = legs_.contains(key) ? legs_.value(key) : (stored.legMinutes(a, b) ? QString::number(*stored.legMinutes(a, b)) : QString());
        text = text.trimmed();
        bool ok = false;
        const int minutes = text.toInt(&ok);
        // Blank is allowed and means no time for the leg. Otherwise 1 and 599 pass, while 0, 600
        // and anything that is not a whole number are refused.
        if (!text.isEmpty() && (!ok || minutes < 1 || minutes > 599)) {
            showMessage(this, QStringLiteral("Flight times in minutes, 1 to 599"), {.error = true});
            return false;
        }
        // Drops a time kept for the opposite direction, so the pair has one value. It has to come
        // before the new time is set, which then holds whatever the two keys are.
        legs.erase(WebsiteSettings::legKey(b, a).toStdString());
        if (text.isEmpty()) legs.erase(key.toStdString());
        else legs[key.toStdString()] = minutes;
    }
    bool groundOk = false;
    const int ground = ground_.trimmed().toInt(&groundOk);
    // Unlike a leg time this may be 0 but not blank, since empty text does not convert to a
    // number.
    if (!groundOk || ground < 0 || ground > 239) {
        showMessage(this, QStringLiteral("Time on the ground in minutes, 0 to 239"), {.error = true});
        return false;
    }
    website["legs"] = std::move(legs);
    const Json* storedStops = website.if_contains("stops");
    JsonObject stopSites = storedStops && storedStops->is_object() ? storedStops->as_object() : JsonObject{};
    // Only stops touched on this page are in here. A chosen site is written, and a cleared one has
    // its entry erased, which makes the stop automatic again.
    for (auto it = pendingSites_.cbegin(); it != pendingSites_.cend(); ++it) {
        if (it.value()) stopSites[it.key().toStdString()] = ::toJson(*it.value());
        else stopSites.erase(it.key().toStdString());
    }
    website["stops"] = std::move(stopSites);
    website["groundMinutes"] = ground;

    // Built-in values are not stored while they equal the built-in ones.
    const std::optional<LineRoute> b = builtIn();
    const QString name = name_.trimmed();
    const QString code = code_.trimmed();
    JsonObject values;
    values["name"] = b && name == b->name ? Json() : ::toJson(name);
    values["code"] = code.isEmpty() || (b && code == b->storedCode) ? Json() : ::toJson(code);
    // For a built-in type an empty direction can be a real change: if it is built in as "cw" and
    // "None" is picked, the empty text is stored to override it. For other types empty is simply
    // no value.
    if (b) values["dir"] = dir_ == b->dir ? Json() : ::toJson(dir_);
    else values["dir"] = dir_.isEmpty() ? Json() : ::toJson(dir_);
    values["paxPreset"] = paxPreset_ ? ::toJson(*paxPreset_) : Json();
    // The default preset is left unstored in the same way, so only a different choice is recorded
    // for the type.
    values["preset"] = !preset_ || *preset_ == LinePlanner::presetId(t) ? Json() : ::toJson(*preset_);
    FieldChanges patch = LineTypes::patch(repo_, t.id, values);
    // The type and the website settings go into one patch on the same record, so neither is stored
    // without the other.
    patch.set(QStringLiteral("website"), Json(std::move(website)));
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), patch);

    // Read again after the patch, because the flights must follow the type as now stored; t still
    // holds the old values.
    const auto updated = LineTypeLookups::lineType(repo_, t.id);
    const QList<RecordWrite> writes =
        updated ? LinePlanner::followType(repo_, *updated, {.now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())}) : QList<RecordWrite>{};
    int flights = 0;
    for (const RecordWrite& w : writes) {
        repo_.patch(w.type, w.id, w.values);
        // The writes may include records of other types, so only the line flights are counted for
        // the message.
        if (w.type == LineFlight::recordType) ++flights;
    }
    showMessage(this, flights == 0 ? QStringLiteral("Saved")
                                   : QStringLiteral("Saved: ") + counted(flights, QStringLiteral("coming flight follows"), QStringLiteral("coming flights follow")) + QStringLiteral(" the change"));
    return true;
}

QCoro::Task<> LineTypePage::remove()
{
    // The confirmation can outlast the page. The repo reference and the copy of the type are taken
    // before the wait, and the pointer is checked after it.
    QPointer<LineTypePage> self(this);
    Repo& repo = repo_;
    const LineRoute t = type();
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(repo.wallMillis())).date();
    int coming = 0;
    // Counts from local midnight, converted to UTC for the lookup, so flights from earlier today
    // are included. Cancelled flights and those of other types are not. The number only words the
    // message; the flights themselves are not changed.
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo, {.from = QDateTime(today, QTime(0, 0), localZone()).toUTC()}))
        if (const auto r = f.route(); r && r->id == t.id && f.status() != LineFlightStatus::cancelled) ++coming;
    QString message = QStringLiteral("It is no longer offered on the Line roster.");
    if (coming > 0) message += QStringLiteral(" Its ") + counted(coming, QStringLiteral("coming flight keeps"), QStringLiteral("coming flights keep")) + QStringLiteral(" flying it.");
    message += QStringLiteral(" It can be restored in the Line settings.");
    const bool yes = co_await confirm(this, QStringLiteral("Remove the trip type \"") + t.name + QStringLiteral("\"?"), message, QStringLiteral("Remove"));
    if (!yes || !self) co_return;
    // Stored before the page is popped, so the list behind it can already show the type as
    // removed.
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), LineTypes::remove(repo, t.id));
    popPage(self);
}
