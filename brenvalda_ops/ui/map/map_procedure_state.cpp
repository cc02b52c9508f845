/*
 * Keeps whether flight procedures are drawn and builds the pill that picks their phase. The
 * layers, the mode and the phase shown belong to the MapProcedureLayers of the host's widget,
 * which is looked up at each use; only the flag and a pointer to the pill are kept here. A change
 * sets its state and asks the host for a rebuild, which makes the pill anew with buildChooser()
 * and then lays it out with placeChooser().
 */
#include "ui/map/map_procedure_state.h"

#include "services/repo.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/map/procedure_layers.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/theme/map_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

MapProcedureState::MapProcedureState(Repo& repo, MapHost& host, QObject* parent) : QObject(parent), repo_(repo), host_(host)
{
    // shown_ starts true and is turned off here only when the store answers false.
    if (repo_.metaBool(QStringLiteral("map.procedures")) == false) shown_ = false;
}

void MapProcedureState::setShown(bool on)
{
    // The rebuild reads this flag and not the store, so the flag is set before the rebuild is
    // asked for.
    shown_ = on;
    host_.scheduleRebuild();
    repo_.setMeta(QStringLiteral("map.procedures"), on);
}

QList<MapLayer> MapProcedureState::layers(double zoom, const QDateTime& now)
{
    return MapProcedureLayers::of(host_.hostWidget(), repo_)->layers(zoom, now);
}

// The type comes from the helicopter's model, so aircraft whose models give the same key share the
// choice. Procedures are switched on and stored as shown even if they had been hidden, as the
// choice would otherwise have no visible effect.
void MapProcedureState::chooseTypeOf(const Craft& craft, bool select)
{
    // The store writes are done even when the map has gone; the selection and the message not.
    ProcedureHelicopter::choose(repo_, ProcedureHelicopter::typeKey(craft.helicopter.model()));
    repo_.setMeta(QStringLiteral("map.procedures"), true);
    shown_ = true;
    if (select) {
        host_.focus().set(craft.helicopter.id());
        showMessage(host_.hostWidget(), craft.helicopter.registration() + QStringLiteral(" selected: the procedures of its type show."));
    }
    host_.scheduleRebuild();
}

void MapProcedureState::buildChooser(bool offered)
{
    // The last pill can live on until the event loop deletes it. Dropping the pointer keeps
    // placeChooser() from laying out that old pill when no new one is made.
    chooser_ = nullptr;
    if (!shown_ || !offered) return;
    QWidget* screen = host_.hostWidget();
    MapProcedureLayers* procedures = MapProcedureLayers::of(screen, repo_);
    const ProcedureMode mode = procedures->mode();
    // Under 520 pixels the segments go without icons to save width.
    const bool compact = screen->width() < 520;
    auto* frame = new QFrame(screen);
    frame->setObjectName(QStringLiteral("procedure-phase"));
    frame->setStyleSheet(mapSheet(QStringLiteral(
        "#procedure-phase { background: @glass/e6; border: 1px solid @procedure/88; border-radius: 19px; }"
        " QPushButton { color: @muted; background: transparent; border: none; border-radius: 14px; padding: 0px 12px; }"
        " QPushButton:checked { color: @glass; background: @procedure; }"
        " QPushButton[chosen=\"true\"] { font-weight: 600; }")));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    // A button group is exclusive by default: checking one segment unchecks the others, and a
    // click on the checked one leaves it checked.
    auto* group = new QButtonGroup(frame);
    // In automatic mode the label also tells the phase in force, as in "Auto: arrival"; with a
    // phase fixed by hand it is plain "Auto".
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
        // Copied for the click handler, which runs long after the loop's reference has ended.
        const ProcedureMode chosen = s.mode;
        connect(button, &QPushButton::clicked, this, [this, chosen] {
            MapProcedureLayers::of(host_.hostWidget(), repo_)->setMode(chosen);
            host_.scheduleRebuild();
        });
    }
    chooser_ = frame;
    host_.addControl(chooser_);
}

void MapProcedureState::placeChooser()
{
    if (!chooser_) return;
    const QWidget* screen = host_.hostWidget();
    const bool wide = host_.wide();
    const int left = wide ? 70 : 12, right = wide ? 250 : 12, bottom = wide ? 12 : 96;
    // The pill is centred in the room between the margins, not on the screen. Wide at 1200 pixels
    // the room is 880, so a pill of 300 starts at 70 + 290 = 360. Narrow at 400 the room is 376,
    // and a pill that wants 420 is cut to 376. A screen smaller than its margins gives 0, not a
    // negative width.
    const int room = std::max(0, screen->width() - left - right);
    const QSize hint = chooser_->sizeHint();
    const int w = std::min(hint.width(), room);
    chooser_->setGeometry(left + (room - w) / 2, screen->height() - bottom - hint.height(), w, hint.height());
}
