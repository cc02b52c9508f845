/*
 * Builds the bar that asks where something is, from the pick state as it stands at that moment.
 * Title, line and buttons are set once here and nothing in the class updates them, so a new point
 * shows only in a banner built anew. The buttons hold no logic of their own and hand the click to
 * the state.
 */
#include "ui/map/map_pick_banner.h"
#include "ui/theme/map_look.h"

#include "ui/map/map_overlays.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/pick_on_map.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MapPickBanner::MapPickBanner(MapPickState& state, QWidget* parent) : QFrame(parent)
{
    const MapOverlays::Banner banner =
        MapOverlays::banner(this, QStringLiteral("map-pick-banner"), QStringLiteral("@accent/88"), QStringLiteral("place"),
                            MapLook::current().red, state.request() ? state.request()->title : QString(),
                            MapPickState::line(state.point(), state.place(), state.busy()));
    banner.title->setObjectName(QStringLiteral("map-pick-title"));
    banner.line->setObjectName(QStringLiteral("map-pick-line"));
    QHBoxLayout* row = banner.row;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("map-pick-cancel"));
    auto* use = new QPushButton(QStringLiteral("Use"), this);
    use->setObjectName(QStringLiteral("map-pick-use"));
    // Without a point use() would do nothing, so the button stays disabled until one is picked.
    use->setEnabled(state.point().has_value());
    row->addWidget(cancel);
    row->addWidget(use);
    // The state outlives the banner, which is built again with every change.
    MapPickState* s = &state;
    connect(cancel, &QPushButton::clicked, s, [s] { s->cancel(); });
    connect(use, &QPushButton::clicked, s, [s] { s->use(); });
}

