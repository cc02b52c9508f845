/*
 * Builds the planning bar from the current state of a TaskingPlan and turns the user's clicks and
 * drags back into calls on that plan. The widgets are laid out once, in the constructor, and the
 * handlers do not update them in place: a changed plan is shown by building a new bar. The
 * handlers that open a dialog are coroutines, so the bar may be gone when they resume; they keep a
 * guarded pointer to the plan and work from locals after the wait. Saving runs from the save
 * window through applyFlightSave, which writes a preset route or turns the plan into a planned
 * flight, and ends in a message or in the send action.
 */
#include "ui/map/tasking_bar.h"
#include "ui/theme/map_look.h"

#include "duty/preset_route.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/flight/live_wx_brief.h"
#include "ui/map/route_tools.h"
#include "ui/map/save_flight.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "util/dates.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace TaskingBarText {

// An edited route decides the title whatever the count. Without one, a sector is offered from two
// points on, the same minimum that applyFlightSave asks for.
QString title(const std::optional<PresetRoute>& edited, qsizetype count)
{
    if (!edited) return count < 2 ? QStringLiteral("Planning a route") : QStringLiteral("Planning a sector or a route");
    const QString what = edited->isSector() ? QStringLiteral("Editing sector")
                         : edited->isTrip() ? QStringLiteral("Editing trip")
                                            : QStringLiteral("Editing route");
    return what + QStringLiteral(": ") + edited->name();
}

QString chip(const TaskPoint& point)
{
    // Without a LID the name stands alone, so no bare "LID" prefix or separator is left over.
    if (point.lid.isEmpty()) return point.routeName();
    return QStringLiteral("LID ") + point.lid + QStringLiteral(" · ") + point.routeName();
}

QString when(const std::optional<QDateTime>& at, bool anyTime)
{
    if (!at) return QStringLiteral("Now");
    // The stored moment is turned into local time before formatting. The date part ends in a space
    // that both endings share, giving "05/03/2031 14:20" or "05/03/2031 · any time".
    const QDateTime local = toLocal(*at);
    return local.toString(QStringLiteral("dd/MM/yyyy ")) + (anyTime ? QStringLiteral("· any time") : local.toString(QStringLiteral("HH:mm")));
}

// Each part is added only when its data is found, and the separator is put in by the join, so a
// missing sender leaves no dangling dot.
QString summaryLine(const RecordLookup& lookup, const Tasking& tasking)
{
    QStringList parts;
    if (!tasking.applied()) {
        parts << QStringLiteral("Goes into the flight plan when a duty takes this helicopter");
    } else {
        QString text = QStringLiteral("In the flight plan");
        // Both lookups must succeed to name the activity. If the duty or its activity cannot be
        // found, the line stays at "In the flight plan".
        if (const auto duty = Lookups::duty(lookup, tasking.dutyId()))
            if (const auto activity = Lookups::activity(lookup, duty->activityId()))
                text += QStringLiteral(" of ") + activity->displayName();
        parts << text;
    }
    if (!tasking.sentBy().isEmpty())
        if (const auto person = Lookups::person(lookup, tasking.sentBy())) parts << QStringLiteral("sent by ") + person->fullName();
    return parts.join(QStringLiteral(" · "));
}

} // namespace TaskingBarText

QString mapActionStyle()
{
    // The accent goes in through arg() after mapSheet has returned, so the %1 has to come through
    // that call untouched.
    return mapSheet(QStringLiteral("QPushButton { background: %1; color: @glass; font-weight: 800; border: none; border-radius: 10px;"
                                   " padding: 8px 14px; } QPushButton:disabled { background: @accent/55; }"))
        .arg(MapLook::current().accent.name());
}

// Asks for the day first and the time second. Closing the first ends the whole choice, while
// closing the second is itself an answer: any time that day. The caller passes in now, which sets
// the first day on offer and the default start.
QCoro::Task<std::optional<std::pair<bool, QDateTime>>> pickPlannedTime(QWidget* context, std::optional<QDateTime> current,
                                                                      QDateTime now)
{
    // The context widget can be destroyed while a picker is open; the guarded pointer then reads
    // as null.
    QPointer<QWidget> guard(context);
    const QDateTime localNow = toLocal(now);
    // With no time chosen yet the pickers start one hour ahead. At 23:30 that gives 00:30 and
    // tomorrow's date, so the day picker opens on tomorrow.
    const QDateTime start = current ? toLocal(*current) : localNow.addSecs(3600);
    const QDate today = localNow.date();
    // A time already passed opens on today: only today onwards is offered.
    const QDate initial = std::max(start.date(), today);
    AskDayOptions dayOptions{.initial = initial, .first = today, .last = today.addDays(366), .key = QStringLiteral("planned-day")};
    const std::optional<QDate> day =
        co_await askDay(context, QStringLiteral("Day of the flight"),
                        std::move(dayOptions));
    // Checked before the second picker opens, because that one needs a live parent. A context that
    // is merely hidden ends the choice too.
    if (!day || !guard || !guard->isVisible()) co_return std::nullopt;
    const std::optional<QTime> time =
        co_await askTimeOfDay(guard, QStringLiteral("Time of the flight (Cancel: any time that day)"), start.time());
    // The midnight here only carries the day. The true in front is what tells it from a flight
    // planned for 00:00.
    if (!time) co_return std::pair{true, QDateTime(*day, QTime(0, 0), localZone())};
    // Rebuilt from hour and minute, so seconds carried over from now do not end up in the planned
    // time.
    co_return std::pair{false, QDateTime(*day, QTime(time->hour(), time->minute()), localZone())};
}

// Returns an outcome with no message and sendNow false when the answer lacks what its kind needs;
// the repo and the plan are then left untouched.
PlanSaveOutcome applyFlightSave(Repo& repo, TaskingPlan& plan, const FlightSave& save, const std::optional<PresetRoute>& edited)
{
    PlanSaveOutcome out;
    if (save.kind == FlightSaveKind::planned) {
        // Both values are dereferenced or stored below, so a planned flight without a helicopter
        // or a time is dropped before the plan changes.
        if (!save.heliId || !save.when) return out;
        plan.setHelicopter(*save.heliId);
        // The false marks an exact time, replacing any "any time" choice made earlier on the bar.
        plan.setWhen(save.when, false);
        out.sendNow = true;
        return out;
    }
    const QList<TaskPoint> points = plan.points();
    if (points.isEmpty()) return out;
    // An edited route keeps its id, so the patch lands on the existing record. Otherwise a fresh
    // id makes a new one, even if another route has the same name.
    const QString id = edited ? edited->id() : QStringLiteral("presetRoute:") + newId();
    const QString quoted = QStringLiteral("\"") + save.name + QStringLiteral("\"");
    if (save.kind == FlightSaveKind::sector) {
        // A sector is stored by its two ends, so one point is not enough.
        if (points.size() < 2) return out;
        // First and last point are the ends and mid() takes what lies between. With 4 points
        // mid(1, 2) gives the second and third; with 2 points mid(1, 0) gives an empty list.
        repo.patch(PresetRoute::recordType, id,
                   PresetRoute::sectorFields(save.name, points.first(), points.last(), save.lid, points.mid(1, points.size() - 2)));
        out.message = QStringLiteral("Sector ") + quoted + QStringLiteral(" saved");
        if (!save.lid.isEmpty()) out.message += QStringLiteral(" (LID ") + save.lid + QStringLiteral(")");
    } else {
        const bool preset = save.kind == FlightSaveKind::preset;
        repo.patch(PresetRoute::recordType, id,
                   PresetRoute::fields(save.name, points,
                                       {.preset = preset, .time = save.presetTime, .clearTime = edited.has_value()}));
        out.message = (preset ? QStringLiteral("Preset flight ") : QStringLiteral("Route ")) + quoted + QStringLiteral(" saved");
    }
    // Reached only after a write. A plan with a helicopter goes on, so the user can save its route
    // and still send the flight.
    if (!plan.helicopterId()) plan.stop();
    return out;
}

// The plan is not owned and must not be null, because build() reads it at once. The helicopter and
// the actions are moved into the bar and stay fixed for its lifetime.
TaskingBar::TaskingBar(Repo& repo, TaskingPlan* plan, std::optional<Helicopter> helicopter, TaskingBarActions actions,
                       QWidget* parent)
    : QFrame(parent), repo_(repo), plan_(plan), helicopter_(std::move(helicopter)), actions_(std::move(actions))
{
    // The sheet below selects by this name, which keeps the border and background off the child
    // frames.
    setObjectName(QStringLiteral("tasking-bar"));
    setStyleSheet(mapSheet(QStringLiteral("#tasking-bar { background: @glass/f0; border: 1.5px solid %1; border-radius: 14px; }"
                                          " QLabel { color: @text; } QToolButton { color: @text; }"))
                      .arg(MapLook::current().accent.name()));
    build();
}

// Looked up in the repo on each call, so it gives the record as it is now, or none when the plan
// edits no stored route.
std::optional<PresetRoute> TaskingBar::editedRoute() const
{
    return PresetRouteLookups::presetRoute(repo_, plan_->editingRouteId());
}

void TaskingBar::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    // One copy of the points serves the title, hint and bottom rows, which decide by it which
    // buttons to show.
    const QList<TaskPoint> points = plan_->points();
    column->addLayout(titleRow(points));
    column->addLayout(addPointButtonRow());
    addPointsRow(column, points);
    column->addLayout(bottomRow(points));
}

QHBoxLayout* TaskingBar::titleRow(const QList<TaskPoint>& points)
{
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(helicopter_ ? QStringLiteral("near_me") : QStringLiteral("add_road"), 20,
                                  MapLook::current().accent, this));
    QString title;
    // Without a helicopter the title comes from the free planning texts. With one it names the
    // machine and tells an existing planned flight from a new one.
    if (!helicopter_) title = TaskingBarText::title(editedRoute(), points.size());
    else
        title = helicopter_->registration() + QStringLiteral(": ")
                + (plan_->editingTaskingId() ? QStringLiteral("edit planned flight") : QStringLiteral("fly to"));
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("tasking-title"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    head->addWidget(titleLabel, 1);
    if (!points.isEmpty()) {
        auto* undo = iconButton(QStringLiteral("tasking-undo"), QStringLiteral("undo"), QStringLiteral("Undo last point"), this,
                                {.colour = MapLook::current().accent, .autoRaise = true});
        // The handler captures the plan and not the bar, since undoing can lead to the bar being
        // replaced. The bar is still the connection's context, so the connection ends with it.
        connect(undo, &QToolButton::clicked, this, [plan = plan_] { plan->undo(); });
        head->addWidget(undo);
    }
    auto* load = iconButton(QStringLiteral("tasking-load"), QStringLiteral("folder_open"), QStringLiteral("Load"), this,
                            {.colour = MapLook::current().accent, .autoRaise = true});
    connect(load, &QToolButton::clicked, this, [this] {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        if (actions_.load) actions_.load();
    });
    head->addWidget(load);
    // Without a helicopter the main button already opens the save window through pressMain(), so
    // this extra button would do the same thing.
    if (helicopter_ && !points.isEmpty()) {
        auto* save = iconButton(QStringLiteral("tasking-routes-save"), QStringLiteral("route"), QStringLiteral("Save as a route"), this,
                                {.colour = MapLook::current().accent, .autoRaise = true});
        connect(save, &QToolButton::clicked, this, [this] { saveChoice(); });
        head->addWidget(save);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("tasking-cancel"));
    connect(cancel, &QPushButton::clicked, this, [plan = plan_] { plan->stop(); });
    head->addWidget(cancel);
    return head;
}

QHBoxLayout* TaskingBar::addPointButtonRow()
{
    const bool pickingPoint = plan_->picking() == u"point";
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("plan-add-point"));
    add->setToolTip(QStringLiteral("Add a point to the route"));
    add->setText(QStringLiteral("Add point"));
    add->setIcon(materialIcon(QStringLiteral("add_location_alt"), MapLook::current().accent));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu directly; the button has no action of its own.
    add->setPopupMode(QToolButton::InstantPopup);
    add->setStyleSheet(mapSheet(QStringLiteral("QToolButton { border: %1px solid %2; border-radius: 8px; padding: 4px 8px; color: @text; }"))
                           .arg(pickingPoint ? QStringLiteral("1.6") : QStringLiteral("1"),
                                (pickingPoint ? MapLook::current().amber : MapLook::current().quiet).name()));
    // QToolButton::setMenu() does not take ownership, so the button is made the menu's parent to
    // have it deleted along.
    auto* menu = new QMenu(add);
    QAction* search = menu->addAction(QStringLiteral("Search a place"));
    search->setObjectName(QStringLiteral("plan-point-search"));
    search->setData(QStringLiteral("search"));
    connect(search, &QAction::triggered, this, [this] { addFromSearch(); });
    QAction* onMap = menu->addAction(QStringLiteral("Pick it on the map"));
    onMap->setObjectName(QStringLiteral("plan-point-map"));
    onMap->setData(QStringLiteral("map"));
    // This only switches the plan into picking. The point itself comes from a later tap on the
    // map, and addPointsRow() shows the hint for it.
    connect(onMap, &QAction::triggered, this, [plan = plan_] { plan->pick(QStringLiteral("point")); });
    add->setMenu(menu);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    return addRow;
}

// While a point is picked, a hint with its cancel; with no points yet, how to start; else the chips.
void TaskingBar::addPointsRow(QVBoxLayout* column, const QList<TaskPoint>& points)
{
    // Picking is tested before the empty list, so the hint with its cancel also replaces the chips
    // of a route that already has points.
    if (plan_->picking()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new IconLabel(QStringLiteral("touch_app"), 18, MapLook::current().amber, this));
        auto* hint = new QLabel(QStringLiteral("Tap the map where the next point is."), this);
        hint->setObjectName(QStringLiteral("plan-pick-hint"));
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(MapLook::current().amber.name()));
        row->addWidget(hint, 1);
        auto* stop = new QPushButton(QStringLiteral("Cancel"), this);
        stop->setObjectName(QStringLiteral("plan-pick-cancel"));
        // Leaves picking without touching the points, unlike the title row's Cancel, which stops
        // the whole plan.
        connect(stop, &QPushButton::clicked, this, [plan = plan_] { plan->pick(std::nullopt); });
        row->addWidget(stop);
        column->addLayout(row);
    } else if (points.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new IconLabel(QStringLiteral("touch_app"), 18, MapLook::current().accent, this));
        auto* hint = new QLabel(QStringLiteral("Tap the map, a landing site or a base. Tap more places for a route."), this);
        hint->setObjectName(QStringLiteral("plan-empty-hint"));
        hint->setWordWrap(true);
        row->addWidget(hint, 1);
        column->addLayout(row);
    } else {
        column->addWidget(chipRow());
    }
}

// The time chip, the route's weather and the main button.
QHBoxLayout* TaskingBar::bottomRow(const QList<TaskPoint>& points)
{
    auto* bottom = new QHBoxLayout;
    auto* when = new QToolButton(this);
    when->setObjectName(QStringLiteral("tasking-when"));
    when->setToolTip(QStringLiteral("Date and time: a flight planned for later"));
    when->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    when->setText(TaskingBarText::when(plan_->when(), plan_->anyTime()));
    when->setIcon(materialIcon(plan_->when() ? QStringLiteral("event") : QStringLiteral("bolt"),
                                     MapLook::current().accent));
    when->setStyleSheet(mapSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px 8px; color: @text; }"))
                            .arg((plan_->when() ? MapLook::current().accent : MapLook::current().quiet).name()));
    connect(when, &QToolButton::clicked, this, [this] { chooseTime(); });
    bottom->addWidget(when);
    // Without a time the chip already reads "Now", so there is nothing to clear.
    if (plan_->when()) {
        auto* clear = iconButton(QStringLiteral("tasking-when-clear"), QStringLiteral("close"), QStringLiteral("No time"), this,
                                 {.colour = MapLook::current().accent, .autoRaise = true});
        connect(clear, &QToolButton::clicked, this, [plan = plan_] { plan->setWhen(std::nullopt); });
        bottom->addWidget(clear);
    }
    if (!points.isEmpty()) {
        QList<GeoPoint> route;
        for (const TaskPoint& p : points) route << p.point();
        // The any-time flag is passed on only together with a time, so a flag left set beside an
        // empty time does not reach the weather.
        auto* wx = new LiveWxBrief(route, plan_->when(), plan_->when() && plan_->anyTime(), this);
        wx->setObjectName(QStringLiteral("tasking-wx"));
        // The weather takes the spare width. Without points a stretch takes it instead, so the
        // main button stays at the right edge in both cases.
        bottom->addWidget(wx, 1);
    } else {
        bottom->addStretch(1);
    }
    const bool hasTime = plan_->when().has_value();
    auto* main = new QPushButton(taskingSendLabel(helicopter_.has_value(), plan_->editingTaskingId().has_value(), hasTime, points.size()),
                                 this);
    main->setObjectName(QStringLiteral("tasking-send"));
    main->setStyleSheet(mapActionStyle());
    // The icon follows what pressMain() will do: save without a helicopter, otherwise send, with
    // the calendar icon when the flight has a time.
    main->setIcon(materialIcon(!helicopter_ ? QStringLiteral("save") : hasTime ? QStringLiteral("event_available")
                                                                                     : QStringLiteral("send"),
                                     MapLook::current().glass));
    connect(main, &QPushButton::clicked, this, [this] { pressMain(); });
    bottom->addWidget(main);
    return bottom;
}

// Gives every chip its index in three places that must agree: the object name that chipIndexAt()
// searches for, the selector in its sheet, and the chipIndex property that eventFilter() reads.
QWidget* TaskingBar::chipRow()
{
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("tasking-chips"));
    scroll_->setFixedHeight(52);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it. The layout has to be in place before that call.
    chips_ = new QWidget;
    auto* row = new QHBoxLayout(chips_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QList<TaskPoint> points = plan_->points();
    for (qsizetype i = 0; i < points.size(); ++i) {
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("tasking-chip-%1").arg(i));
        // A fixed width makes a long route wider than the view, which scrolls it instead of
        // squeezing the chips.
        chip->setFixedWidth(210);
        // This property is how eventFilter() recognises a chip among the objects it watches.
        chip->setProperty("chipIndex", int(i));
        chip->setStyleSheet(mapSheet(QStringLiteral("#tasking-chip-%1 { background: @accent/1a; border: 1px solid @accent/66; border-radius: 8px; }"))
                                .arg(i));
        chip->setCursor(Qt::OpenHandCursor);
        auto* h = new QHBoxLayout(chip);
        h->setContentsMargins(6, 2, 2, 2);
        auto* number = new QLabel(QString::number(i + 1), chip);
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(20, 20);
        number->setStyleSheet(mapSheet(QStringLiteral("background: %1; color: @glass; border-radius: 10px; font-weight: bold;"))
                                  .arg(MapLook::current().accent.name()));
        h->addWidget(number);
        auto* text = new QLabel(chip);
        text->setObjectName(QStringLiteral("tasking-chip-text"));
        // The text is cut to 140 pixels to leave room for the number and the remove button; the
        // tooltip keeps it whole.
        text->setText(text->fontMetrics().elidedText(TaskingBarText::chip(points[i]), Qt::ElideRight, 140));
        text->setToolTip(TaskingBarText::chip(points[i]));
        h->addWidget(text, 1);
        auto* remove =
            iconButton(QStringLiteral("tasking-chip-remove-%1").arg(i), QStringLiteral("close"), QStringLiteral("Remove this point"), chip,
                       {.colour = MapLook::current().accent, .autoRaise = true});
        // The index is captured by value, as the loop variable is gone by the time of the click.
        connect(remove, &QToolButton::clicked, this, [plan = plan_, i] { plan->removeAt(i); });
        h->addWidget(remove);
        // The chip and its labels report presses here: a click picks the LID, a drag moves it.
        chip->installEventFilter(this);
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chip);
    }
    row->addStretch(1);
    scroll_->setWidget(chips_);
    // Wheel and middle button events are caught on the viewport, where eventFilter() turns them
    // into sideways scrolling.
    scroll_->viewport()->installEventFilter(this);
    return scroll_;
}

int TaskingBar::chipIndexAt(int x) const
{
    // x in the chips' coordinates: the final index is the number of other chips whose centre
    // lies before the drop.
    int to = 0;
    for (int i = 0; i < int(plan_->count()); ++i) {
        // Leaving out the dragged chip keeps the result between 0 and count - 1. With chips 210
        // wide and gaps of 6, the centres lie near 104, 320 and 536: dragging the first chip to x
        // = 400 passes only the second, which gives 1. Dragging the second to x = 350 passes only
        // the first and gives 1 again, so nothing moves.
        if (i == dragFrom_) continue;
        const QWidget* chip = chips_->findChild<QWidget*>(QStringLiteral("tasking-chip-%1").arg(i));
        if (chip && x > chip->geometry().center().x()) ++to;
    }
    return to;
}

// Serves two kinds of object: the viewport, for scrolling, and the chips, for click and drag.
// Returning true consumes the event; whatever is not handled goes to the base class.
bool TaskingBar::eventFilter(QObject* watched, QEvent* event)
{
    // scroll_ stays null in a bar built without chips, hence the test before it is used.
    if (scroll_ && watched == scroll_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Devices that report no pixel distance use the angle instead: a usual wheel notch of
            // 120 becomes 30 pixels.
            const QPoint d = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
            // A sideways movement wins. Otherwise the vertical one is used, so an ordinary wheel
            // scrolls the row too.
            const int amount = d.x() != 0 ? d.x() : d.y();
            QScrollBar* bar = scroll_->horizontalScrollBar();
            bar->setValue(std::clamp(bar->value() - amount, bar->minimum(), bar->maximum()));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            middle_ = true;
            middleAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && middle_) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            QScrollBar* bar = scroll_->horizontalScrollBar();
            bar->setValue(std::clamp(bar->value() - (at.x() - middleAt_.x()), bar->minimum(), bar->maximum()));
            // Moving the reference along makes each event add just its own step. A pointer going
            // from 100 to 115 lowers the bar's value by 15, so the chips follow the hand.
            middleAt_ = at;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && middle_) {
            middle_ = false;
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
    auto* chip = qobject_cast<QWidget*>(watched);
    // Objects without the property are not chips and get the default handling.
    if (!chip || !chip->property("chipIndex").isValid()) return QFrame::eventFilter(watched, event);
    const int index = chip->property("chipIndex").toInt();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        // Remembers a possible drag. Whether it is a click or a drag is settled by the moves that
        // follow and read at the release.
        dragFrom_ = index;
        pressAt_ = e->globalPosition().toPoint();
        dragging_ = false;
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // On the desktop a drag starts as soon as the pointer moves; no long press.
        if (dragFrom_ >= 0 && (e->globalPosition().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance())
            dragging_ = true;
        // Once set, dragging_ stays set even if the pointer returns to its start, so a drag that
        // was taken back does not open the LID picker.
        return dragFrom_ >= 0;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (dragFrom_ < 0) break;
        const int from = dragFrom_;
        const bool moved = dragging_;
        // Has to run before dragFrom_ is reset, because chipIndexAt() skips the chip it names.
        // Mapping from global to the chips' own coordinates takes in how far the row is scrolled.
        const int to = moved ? chipIndexAt(chips_->mapFromGlobal(e->globalPosition().toPoint()).x()) : from;
        dragFrom_ = -1;
        dragging_ = false;
        if (moved) {
            // Queued: the move rebuilds the bar, and with it this chip.
            if (to != from) QMetaObject::invokeMethod(this, [plan = plan_, from, to] { plan->move(from, to); }, Qt::QueuedConnection);
        } else {
            // Queued as well, so the picker opens after this mouse event is finished. With the bar
            // as context, the call is dropped if the bar is deleted first.
            QMetaObject::invokeMethod(this, [this, from] { chooseLid(from); }, Qt::QueuedConnection);
        }
        return true;
    }
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

QCoro::Task<> TaskingBar::addFromSearch()
{
    if (!actions_.choosePlace) co_return;
    // The plan pointer is copied to a local because the bar, and plan_ with it, may be gone when
    // the place chooser answers.
    QPointer<TaskingPlan> plan(plan_);
    const std::optional<TaskPoint> point = co_await actions_.choosePlace();
    if (plan && point) plan->add(*point);
}

QCoro::Task<> TaskingBar::chooseLid(qsizetype index)
{
    const QList<TaskPoint> points = plan_->points();
    // The call arrives through the event queue, so the index is checked against the points as they
    // are now.
    if (index < 0 || index >= points.size()) co_return;
    QPointer<TaskingPlan> plan(plan_);
    const TaskPoint point = points[index];
    const std::optional<QString> lid = co_await pickLid(this, repo_, point.lid, point.routeName());
    if (plan && lid) plan->setLid(index, *lid);
}

QCoro::Task<> TaskingBar::chooseTime()
{
    QPointer<TaskingPlan> plan(plan_);
    // The clock can be supplied through the actions; without one the system time in UTC is used.
    const QDateTime now = actions_.now ? actions_.now() : QDateTime::currentDateTimeUtc();
    const auto picked = co_await pickPlannedTime(this, plan_->when(), now);
    // The picker answers (anyTime, when) while setWhen() takes the time first, hence the swapped
    // order.
    if (plan && picked) plan->setWhen(picked->second, picked->first);
}

void TaskingBar::pressMain()
{
    // An empty plan can be neither saved nor sent, so this check comes before the choice between
    // the two.
    if (plan_->points().isEmpty()) {
        showMessage(this, QStringLiteral("Tap a place on the map first"));
        return;
    }
    if (!helicopter_) {
        saveChoice();
        return;
    }
    if (actions_.send) actions_.send();
}

QCoro::Task<> TaskingBar::saveChoice()
{
    QPointer<TaskingPlan> plan(plan_);
    // The repo reference, the edited route and the send action are taken out of the bar before the
    // wait, since its members may not exist afterwards.
    Repo& repo = repo_;
    const std::optional<PresetRoute> edited = editedRoute();
    const std::function<void()> send = actions_.send;
    // The message is shown on the parent, which can outlast a rebuilt bar. A bar without a parent
    // shows it itself.
    QWidget* messages = parentWidget() ? parentWidget() : this;
    QPointer<QWidget> messageHost(messages);
    const std::optional<FlightSave> save =
        co_await showSaveFlightWindow(this, repo, edited, plan_->helicopterId(), plan_->points(), plan_->when());
    // The map may have built this bar again while the window was open: what was chosen there is
    // saved all the same, through the plan that outlives the bar.
    if (!plan || !save) co_return;
    // This may stop the plan, so the lines after it use locals and no members.
    const PlanSaveOutcome outcome = applyFlightSave(repo, *plan, *save, edited);
    if (outcome.sendNow) {
        // A planned flight gets no message here; its outcome carries only the request to send.
        if (send) send();
        co_return;
    }
    if (messageHost && !outcome.message.isEmpty()) showMessage(messageHost, outcome.message);
}

