#include "ui/map/map_pick_banner.h"
#include "ui/theme/map_look.h"

#include "ui/map/map_pick_state.h"
#include "ui/map/pick_on_map.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MapPickBanner::MapPickBanner(MapPickState& state, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("map-pick-banner"));
    setMaximumWidth(520);
    setStyleSheet(mapSheet(QStringLiteral("#map-pick-banner { background: @glass/f0; border: 1px solid @accent/88; border-radius: 12px; }"
                                          " QLabel { color: @text; }")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->addWidget(new IconLabel(QStringLiteral("place"), 22, MapLook::current().red, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(state.request() ? state.request()->title : QString(), this);
    title->setObjectName(QStringLiteral("map-pick-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* line = new QLabel(MapPickState::line(state.point(), state.place(), state.busy()), this);
    line->setObjectName(QStringLiteral("map-pick-line"));
    line->setWordWrap(true);
    line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("map-pick-cancel"));
    auto* use = new QPushButton(QStringLiteral("Use"), this);
    use->setObjectName(QStringLiteral("map-pick-use"));
    use->setEnabled(state.point().has_value());
    row->addWidget(cancel);
    row->addWidget(use);
    // The state outlives the banner, which is built again with every change.
    MapPickState* s = &state;
    connect(cancel, &QPushButton::clicked, s, [s] { s->cancel(); });
    connect(use, &QPushButton::clicked, s, [s] { s->use(); });
}

