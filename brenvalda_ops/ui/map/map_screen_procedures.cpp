// The map screen's procedure phase chooser: automatic (arrivals in the air, departures on the
// ground), departures or arrivals, in a green-bordered pill above the foot of the map.
#include "ui/map/map_screen.h"
#include "ui/theme/map_look.h"

#include "ui/map/procedure_layers.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

// Builds the pill that chooses which procedure phase the map shows, and places it at the foot of
// the map. It is made only when procedures are on, the map is ready and no pick, mission focus or
// active plan claims the screen; otherwise procChooser_ stays null and placing does nothing. The
// chosen mode is held by MapProcedureLayers and not by the screen: a click writes it there and
// asks for a rebuild.
void MapScreen::buildProcedureChooser()
{
    procChooser_ = nullptr;
    if (!proceduresOn_ || pickServed() || missionFocus_.inFocus() || !mapReady_ || plan_->active()) return;
    MapProcedureLayers* procedures = MapProcedureLayers::of(this, repo_);
    const ProcedureMode mode = procedures->mode();
    // Below 520 the segments go without icons, to leave room for the labels; at 520 the icons are
    // shown.
    const bool compact = width() < 520;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("procedure-phase"));
    frame->setStyleSheet(mapSheet(QStringLiteral(
        "#procedure-phase { background: @glass/e6; border: 1px solid @procedure/88; border-radius: 19px; }"
        " QPushButton { color: @muted; background: transparent; border: none; border-radius: 14px; padding: 0px 12px; }"
        " QPushButton:checked { color: @glass; background: @procedure; }"
        " QPushButton[chosen=\"true\"] { font-weight: 600; }")));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    auto* group = new QButtonGroup(frame);
    // In automatic mode the label also tells the outcome, such as "Auto: arrival"; a shown phase
    // other than arrival reads as departure. When a phase was chosen by hand it is plain "Auto".
    const QString autoLabel = mode == ProcedureMode::automatic
                                  ? QStringLiteral("Auto: ") + (procedures->shown() == ProcedureShow::arrival ? QStringLiteral("arrival")
                                                                                                             : QStringLiteral("departure"))
                                  : QStringLiteral("Auto");
    struct Segment {
        ProcedureMode mode;
        QString key, label, icon;
    };
    const QList<Segment> segments{{ProcedureMode::automatic, QStringLiteral("auto"), autoLabel, QStringLiteral("hdr_auto")},
                                  {ProcedureMode::departure, QStringLiteral("departure"), QStringLiteral("Departure"),
                                   QStringLiteral("flight_takeoff")},
                                  {ProcedureMode::arrival, QStringLiteral("arrival"), QStringLiteral("Arrival"), QStringLiteral("flight_land")}};
    for (const Segment& s : segments) {
        auto* button = new QPushButton(s.label, frame);
        button->setObjectName(QStringLiteral("procedure-phase-") + s.key);
        button->setCheckable(true);
        button->setChecked(s.mode == mode);
        const bool selected = s.mode == mode;
        // The weight follows a property, not the checked state, so that the size counts it.
        button->setProperty("chosen", selected);
        // A rounded corner is drawn only while its radius is at most half the height: the
        // segments stand 28 high under a radius of 14, the frame 38 under 19.
        button->setFixedHeight(28);
        if (!compact) button->setIcon(materialIcon(s.icon, selected ? MapLook::current().glass : MapLook::current().muted));
        group->addButton(button);
        row->addWidget(button);
        // Copied for the click handler, because s refers to an element of a list that ends with
        // this method.
        const ProcedureMode chosen = s.mode;
        connect(button, &QPushButton::clicked, this, [this, chosen] {
            MapProcedureLayers::of(this, repo_)->setMode(chosen);
            scheduleRebuild();
        });
    }
    procChooser_ = frame;
    controls_.append(procChooser_);
}

// Centres the pill in the room between the side margins and narrows it if needed. On a wide map
// 1000 across the room is 1000 - 70 - 250 = 680, so a pill of 300 starts at 70 + 190 = 260. On a
// narrow one 390 across the room is 366, and a pill that wants 400 is cut to 366 and starts at 12.
void MapScreen::placeProcedureChooser()
{
    if (!procChooser_) return;
    // A narrow map keeps 96 free below the pill, a wide one 12. The larger right margin of a wide
    // map moves the pill left of the true middle.
    const int left = wide_ ? 70 : 12, right = wide_ ? 250 : 12, bottom = wide_ ? 12 : 96;
    const int room = std::max(0, width() - left - right);
    const QSize hint = procChooser_->sizeHint();
    const int w = std::min(hint.width(), room);
    procChooser_->setGeometry(left + (room - w) / 2, height() - bottom - hint.height(), w, hint.height());
}
