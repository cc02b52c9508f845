/*
 * Builds the fleet board's tiles: a common layout of icon, text lines and service state, and two
 * makers that fill it from an aircraft or a simulator. The makers turn the record into finished
 * strings, so a tile shows the state at the time it was made. A tap opens the editor by the
 * record's id.
 */
#include "ui/admin/hangar_tile.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/aircraft_editor.h"
#include "ui/admin/hangar_fields.h"
#include "ui/admin/simulator_editor.h"
#include "ui/theme/hud.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HangarTile::HangarTile(const QString& icon, const QString& title, const QStringList& lines, bool active, std::function<void()> onTap,
                       QWidget* parent)
    : TapArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    HangarFields::setTap(this, std::move(onTap));
    auto* l = new QHBoxLayout(this);
    // The service state colours the icon as well as the state line below.
    l->addWidget(new IconLabel(icon, 30, active ? Hud::cyan() : palette().color(QPalette::PlaceholderText)));
    auto* text = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("hangar-tile-title"));
    t->setStyleSheet(QStringLiteral("font-weight: 800;"));
    text->addWidget(t);
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) {
            auto* ll = new QLabel(line);
            ll->setProperty("muted", true);
            text->addWidget(ll);
        }
    auto* state = new QLabel(active ? QStringLiteral("● IN SERVICE") : QStringLiteral("● INACTIVE"));
    state->setStyleSheet(QStringLiteral("color: %1;").arg((active ? Hud::green() : Hud::amber()).name()));
    text->addWidget(state);
    l->addLayout(text, 1);
    l->addWidget(new IconLabel(QStringLiteral("chevron_right"), 20));
}

void HangarTile::setOnTap(std::function<void()> onTap) { HangarFields::setTap(this, std::move(onTap)); }

// Blank parts are left out before joining, so an aircraft without a manufacturer shows its model
// with no leading space. An unknown base gives an empty line, which the tile skips.
HangarTile* HangarTiles::aircraft(Repo& repo, const Aircraft& a)
{
    QStringList first;
    for (const QString& part : {a.record().str("manufacturer").value_or(QString()), a.model()})
        if (!part.trimmed().isEmpty()) first << part;
    const auto base = Lookups::base(repo, a.record().str("baseId"));
    const QString id = a.id();
    auto* tile = new HangarTile(QStringLiteral("flight"), a.registration().isEmpty() ? QStringLiteral("New aircraft") : a.registration(),
                                {first.join(QLatin1Char(' ')), base ? base->name() : QString()}, a.active(), {});
    tile->setObjectName(QStringLiteral("aircraft-") + id);
    // Set after construction because the action needs the tile itself as the widget to push the
    // page from. The id is copied, as the aircraft passed in may be gone by the time of the tap;
    // the store is held by reference and must outlive the tile.
    tile->setOnTap([tile, &repo, id] { pushPage(tile, new AircraftEditor(repo, id)); });
    return tile;
}

// Model and level form the first line, place and ICAO code the second, each joined by a dot only
// when both are there. The third line is never blank: without a position it says so.
HangarTile* HangarTiles::simulator(Repo& repo, const Simulator& s)
{
    QStringList first;
    for (const QString& part : {s.model(), s.level()})
        if (!part.trimmed().isEmpty()) first << part;
    QStringList second;
    for (const QString& part : {s.place(), s.icao()})
        if (!part.trimmed().isEmpty()) second << part;
    const auto position = s.position();
    const QString id = s.id();
    auto* tile = new HangarTile(QStringLiteral("view_in_ar"), s.label(),
                                {first.join(QStringLiteral(" · ")), second.join(QStringLiteral(" · ")),
                                 position ? formatPosition(*position) : QStringLiteral("Position not set")},
                                s.active(), {});
    tile->setObjectName(QStringLiteral("simulator-") + id);
    tile->setOnTap([tile, &repo, id] { pushPage(tile, new SimulatorEditor(repo, id)); });
    return tile;
}
