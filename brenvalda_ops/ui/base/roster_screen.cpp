/*
 * Shows one month of a base's roster for one activity and shift, and lets permitted people paint
 * on it with a brush. refresh() replaces the frame of title, selectors and brush bar, while the
 * month grid lives beside the frame and is kept as long as month, activity and shift stay the
 * same. Store changes pass through scheduleRefresh() and a gate that waits while the frame is in
 * use; the setters refresh directly. Grid strokes come back as callbacks to paint(), which writes
 * through RosterPaint. In buildFrame(), chooseActivity() must run before the parts that read the
 * shift, the slots or the right to edit.
 */
#include "ui/base/roster_screen.h"

#include "model/base.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "roster/presentation_team.h"
#include "services/repo.h"
#include "ui/base/brush_bar.h"
#include "ui/base/extra_duties.h"
#include "ui/base/month_grid.h"
#include "ui/base/roster_day_card.h"
#include "ui/base/roster_edit.h"
#include "ui/base/unassigned_filter.h"
#include "ui/base/unassigned_filter_button.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/roster_back_lock.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A click also flips the chip by itself, but the handlers rebuild the frame, so what is shown
// follows the screen's state again.
QPushButton* rosterScreenChip(const QString& text, const QString& name, bool selected, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setChecked(selected);
    b->setProperty("chip", true);
    return b;
}

} // namespace

RosterScreen::RosterScreen(Repo& repo, Options options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options)), activityId_(options_.activityId), shift_(options_.shift)
{
    setObjectName(QStringLiteral("roster-screen"));
    // A date that cannot be parsed falls back to today; of the date only its month matters here.
    const std::optional<QDateTime> start = tryParseIsoDate(options_.date);
    const QDate day = start ? start->date() : toLocal(now()).date();
    month_ = QDate(day.year(), day.month(), 1);
    // A month that lies wholly before the back limit was asked for: its past may be browsed.
    const QDate lastOfMonth = month_.addMonths(1).addDays(-1);
    unlocked_ = lastOfMonth < toLocal(rosterBackLimit(now())).date();
    // Only a stored "yes" hides the brush. Without a stored value the member keeps its initial
    // value.
    if (const auto hidden = repo_.metaText(QStringLiteral("ui.rosterBrushHidden"))) brushHidden_ = *hidden == u"yes";
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    // A refresh waits while the person presses, or has a menu or a dialog open, in the frame it
    // replaces; the grid beside it follows the painting as it goes.
    gate_ = new RebuildGate(
        this, [this] { return frame_ && LiveSwap::holdOf(frame_) != LiveSwap::Hold::none; },
        [this] {
            // A direct refresh() may have happened while the gate was waiting; it clears the flag,
            // and the frame is not built a second time.
            if (pending_) refresh();
        });
    connect(&repo_, &Repo::changed, this, &RosterScreen::scheduleRefresh);
    connect(&UnassignedFilter::of(repo_), &UnassignedFilter::changed, this, &RosterScreen::scheduleRefresh);
    // The first frame is built directly, so the widget has content when the constructor returns.
    refresh();
}

RosterScreen::~RosterScreen() = default;

// The clock can be passed in through the options; today's mark and the back limit both follow it.
QDateTime RosterScreen::now() const { return options_.now ? options_.now() : QDateTime::currentDateTime(); }

void RosterScreen::scheduleRefresh()
{
    // Set before the request, since the gate's callback does nothing while the flag is clear.
    pending_ = true;
    gate_->request();
}

void RosterScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame differs only on either side of the narrow limit, so a resize that does not cross
    // it costs no rebuild. builtNarrow_ records the side of the last build.
    if ((width() < kNarrowBelow) != builtNarrow_) scheduleRefresh();
}

// The stored wish counts only in a narrow window, where the toggle to undo it is shown; a wide
// window ignores it.
bool RosterScreen::brushEffectivelyHidden() const { return width() < kNarrowBelow && brushHidden_; }

// The ids the brush puts down. People keep the order in which they were added; a team is listed by
// slot, so a medic chosen before the captain still comes after him. The helicopter kind also gets
// the team's ids, which is why brushOn() and paint() treat that kind apart.
QStringList RosterScreen::active() const
{
    if (kind == BrushKind::people) return people;
    QStringList ids;
    for (TeamSlot slot : {TeamSlot::captain, TeamSlot::copilot, TeamSlot::technician, TeamSlot::medic, TeamSlot::nurse,
                          TeamSlot::alpineRescuer, TeamSlot::other})
        for (const TeamMember& m : team)
            if (m.slot == slot) ids.append(m.personId);
    return ids;
}

bool RosterScreen::brushOn() const
{
    if (!canEdit_ || brushEffectivelyHidden()) return false;
    // Removing needs nothing in the brush, so this mode is on even when nobody is chosen.
    if (mode == BrushMode::remove) return true;
    return kind == BrushKind::helicopter ? helicopterId.has_value() : !active().isEmpty();
}

bool RosterScreen::prevLocked() const
{
    if (unlocked_) return false;
    // Looks at the last day of the previous month. With a back limit of 10 March, the March view
    // is locked, because 28 February lies before it; the April view is not, because 31 March does
    // not.
    return month_.addDays(-1) < toLocal(rosterBackLimit(now())).date();
}

void RosterScreen::setMonth(QDate firstOfMonth)
{
    // Any day of a month is accepted and brought back to the first, which the month arithmetic and
    // the grid key rely on.
    month_ = QDate(firstOfMonth.year(), firstOfMonth.month(), 1);
    refresh();
}
void RosterScreen::setActivity(const QString& id)
{
    // An id the base does not have is replaced by its first activity during the refresh, in
    // chooseActivity().
    activityId_ = id;
    refresh();
}
void RosterScreen::setShift(Shift shift)
{
    shift_ = shift;
    refresh();
}
void RosterScreen::setShowUnassigned(bool on)
{
    showUnassigned_ = on;
    refresh();
}
void RosterScreen::setBrushHidden(bool hidden)
{
    brushHidden_ = hidden;
    // Kept in the repository's meta data, where the constructor reads it for the next screen.
    repo_.setMeta(QStringLiteral("ui.rosterBrushHidden"), hidden ? "yes" : "no");
    refresh();
}
void RosterScreen::unlock()
{
    // Set before setMonth(), whose refresh asks prevLocked(). The flag is not reset by changing
    // months, so further steps back need no second unlocking.
    unlocked_ = true;
    setMonth(month_.addMonths(-1));
}

void RosterScreen::paint(const QString& day)
{
    // Moving back over a day within a stroke does not paint it again. The day is noted before the
    // work, so a refused helicopter gives its message once and not at each pass.
    if (strokeDates_.contains(day)) return;
    strokeDates_.insert(day);
    const std::optional<Activity> activity = Lookups::activity(repo_, activityId_);
    if (!activity) return;
    if (kind == BrushKind::helicopter) {
        // False means that nothing could be painted because of maintenance on that day. The
        // message names the helicopter by its registration, or in general words when its record is
        // not found.
        if (!RosterPaint::paintHelicopter(repo_, *activity, day, shift_, mode, helicopterId)) {
            const std::optional<Helicopter> h = Lookups::helicopter(repo_, helicopterId);
            const QString name = h ? h->record().str("registration").value_or(QString()) : QStringLiteral("The helicopter");
            showMessage(this, name + QStringLiteral(" is in maintenance on ") + formDate(day));
        }
        return;
    }
    // The slots go along only for a team brush; for people the map is empty. The guests are passed
    // too, because their ids point to no stored person.
    RosterPaint::paintRoster(repo_, *activity, day, shift_, mode, active(), kind == BrushKind::team ? team : RosterPaint::TeamMap{}, guests);
}

void RosterScreen::refresh()
{
    pending_ = false;
    // Noted at each build, so that resizeEvent() compares with what is on screen.
    builtNarrow_ = width() < kNarrowBelow;
    if (frame_) {
        layout_->removeWidget(frame_);
        frame_->hide();
        // Deleted later and not at once: the refresh may come from a click on a button inside this
        // very frame, whose handler is still running.
        frame_->deleteLater();
    }
    // The old bar is a child of the old frame and goes with it. Without the reset, buildFrame()
    // would take it into the new frame when no brush is to be shown.
    bar_ = nullptr;
    frame_ = buildFrame();
    // Inserted at the top because keepGrid() may already have put a new grid into the layout. With
    // stretch 0 the frame takes the height it needs and the grid gets the rest.
    layout_->insertWidget(0, frame_, 0);
}

void RosterScreen::dropGrid()
{
    if (!grid_) return;
    layout_->removeWidget(grid_);
    grid_->hide();
    grid_->deleteLater();
    grid_ = nullptr;
    // The key must go with the grid; otherwise keepGrid() would find the same key, build nothing
    // and use a null pointer.
    gridKey_.clear();
}

QWidget* RosterScreen::buildFrame()
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("roster-screen-frame"));
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);

    const std::optional<Base> base = Lookups::base(repo_, options_.baseId);
    if (!base) {
        // The grid is not part of the frame, so it has to be taken away separately or it would
        // stay under the hint.
        dropGrid();
        col->addWidget(new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Base not found")), 1);
        return frame;
    }
    const QList<Activity> activities = Lookups::activities(repo_, {.baseId = base->id()});
    QHBoxLayout* titleRow = buildTitleBar(frame, *base, activities);
    col->addWidget(titleRow->parentWidget());

    if (activities.isEmpty()) {
        dropGrid();
        col->addWidget(new EmptyHint(QStringLiteral("info_outline"), QStringLiteral("This base has no activity yet (Admin > Bases & activities)")), 1);
        return frame;
    }
    // Needs the list not to be empty, which the return above ensures, and sets the members that
    // the steps below read.
    const Activity activity = chooseActivity(activities);
    addTitleActions(titleRow);
    col->addLayout(buildMonthRow(frame));
    col->addWidget(buildSelectors(frame, activities, activity));

    if (canEdit_ && !brushEffectivelyHidden()) refreshBrushBar(activity, slots_);
    if (bar_) {
        // The bar is made as a child of the screen; moving it into the frame makes it end with the
        // frame.
        bar_->setParent(frame);
        col->addWidget(bar_);
    }
    col->addLayout(buildWeekdayHeader(frame));
    keepGrid(activity);
    return frame;
}

// The title, or the menu of the bases when the roster tab lets the person switch.
QHBoxLayout* RosterScreen::buildTitleBar(QWidget* frame, const Base& base, const QList<Activity>& activities)
{
    const QString baseName = base.name();
    auto* titleBar = new QWidget(frame);
    titleBar->setObjectName(QStringLiteral("title-bar"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(12, 6, 12, 0);
    const QList<Base> bases = Lookups::bases(repo_);
    // The menu needs a handler for switching, a second base to switch to and at least one activity
    // here; otherwise a plain title is shown.
    if (options_.onBase && bases.size() >= 2 && !activities.isEmpty()) {
        auto* menuButton = new QToolButton(titleBar);
        menuButton->setObjectName(QStringLiteral("roster-screen-base-menu"));
        menuButton->setText(QStringLiteral("Roster ") + baseName);
        menuButton->setToolTip(QStringLiteral("Another base"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setProperty("textStyle", QStringLiteral("titleLarge"));
        auto* menu = new QMenu(menuButton);
        for (const Base& b : bases) {
            QAction* a = menu->addAction(b.name());
            a->setCheckable(true);
            a->setChecked(b.id() == base.id());
            a->setObjectName(QStringLiteral("base-") + b.id());
            const QString id = b.id();
            // The screen does not change its own base; it hands the id to its owner through the
            // option.
            connect(a, &QAction::triggered, this, [this, id] { options_.onBase(id); });
        }
        menuButton->setMenu(menu);
        titleRow->addWidget(menuButton);
    } else {
        auto* title = new QLabel(QStringLiteral("Roster ") + baseName, titleBar);
        title->setObjectName(QStringLiteral("roster-screen-title"));
        title->setProperty("textStyle", QStringLiteral("titleLarge"));
        titleRow->addWidget(title);
    }
    titleRow->addStretch();
    return titleRow;
}

// The activity shown (the chosen one, else the first), its shift and team slots, and whether the
// person may paint.
Activity RosterScreen::chooseActivity(const QList<Activity>& activities)
{
    // Starts from the first activity, which stays when no id was chosen or the chosen one is not
    // in this base.
    Activity activity = activities.first();
    for (const Activity& a : activities)
        if (activityId_ && a.id() == *activityId_) activity = a;
    // Written back so that paint() and openDay() work on the activity that is shown.
    activityId_ = activity.id();
    const QList<Shift> shifts = activity.shifts();
    // A night shift carried over from another activity falls back to the first shift this one has.
    // The list of shifts must not be empty.
    if (!shifts.contains(shift_)) shift_ = shifts.first();
    slots_ = teamSlotsOf(activity.crewRoles());
    // Members in slots this activity lacks leave the team brush for good; switching back does not
    // bring them in again.
    team.removeIf([this](const TeamMember& m) { return !slots_.contains(m.slot); });
    // Both are needed: a person who may manage bases, and a repository that is staging. Read at
    // each refresh, so a change of either shows with the next frame.
    canEdit_ = BaseRules::canManage(repo_.signedInPerson()) && repo_.isStaging();
    return activity;
}

// The edit buttons, the brush toggle on a narrow window and the way back to the other views.
void RosterScreen::addTitleActions(QHBoxLayout* titleRow)
{
    QWidget* titleBar = titleRow->parentWidget();
    const bool narrow = width() < kNarrowBelow;
    titleRow->addWidget(new RosterEditButtons(repo_, titleBar));
    // Reads canEdit_, so it is right only after chooseActivity(). Readers get no toggle, as they
    // have no brush.
    if (narrow && canEdit_) {
        auto* toggle = new QToolButton(titleBar);
        toggle->setObjectName(QStringLiteral("roster-screen-brush-toggle"));
        const bool hidden = brushEffectivelyHidden();
        toggle->setCheckable(true);
        toggle->setChecked(!hidden);
        toggle->setToolTip(hidden ? QStringLiteral("Show the brush") : QStringLiteral("Hide the brush"));
        toggle->setIcon(materialIcon(hidden ? QStringLiteral("brush_outlined") : QStringLiteral("brush")));
        connect(toggle, &QToolButton::clicked, this, [this] { setBrushHidden(!brushEffectivelyHidden()); });
        titleRow->addWidget(toggle);
    }
    // A host that handles the base switch gets no way back here; elsewhere the button leaves this
    // page.
    if (!options_.onBase) {
        auto* back = new QPushButton(materialIcon(QStringLiteral("timeline")), QStringLiteral("Change view"), titleBar);
        back->setObjectName(QStringLiteral("roster-screen-change-view"));
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] { popPage(this); });
        titleRow->addWidget(back);
    }
}

QHBoxLayout* RosterScreen::buildMonthRow(QWidget* frame)
{
    auto* monthRow = new QHBoxLayout;
    monthRow->addStretch();
    // At the back limit the lock takes the place of the arrow, and its callback unlocks and goes
    // one month back in one step.
    if (prevLocked()) {
        monthRow->addWidget(new RosterBackLock([this] { unlock(); }, false, frame));
    } else {
        auto* prev = new QToolButton(frame);
        prev->setObjectName(QStringLiteral("roster-screen-prev"));
        prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
        prev->setToolTip(QStringLiteral("Previous month"));
        connect(prev, &QToolButton::clicked, this, [this] { setMonth(month_.addMonths(-1)); });
        monthRow->addWidget(prev);
    }
    auto* monthLabel = new QLabel(monthName(month_.month()) + u' ' + QString::number(month_.year()), frame);
    monthLabel->setObjectName(QStringLiteral("roster-screen-month"));
    monthLabel->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the arrows in place when a longer month name comes up.
    monthLabel->setFixedWidth(170);
    monthLabel->setProperty("textStyle", QStringLiteral("titleMedium"));
    monthRow->addWidget(monthLabel);
    auto* next = new QToolButton(frame);
    next->setObjectName(QStringLiteral("roster-screen-next"));
    next->setIcon(materialIcon(QStringLiteral("chevron_right")));
    next->setToolTip(QStringLiteral("Next month"));
    connect(next, &QToolButton::clicked, this, [this] { setMonth(month_.addMonths(1)); });
    monthRow->addWidget(next);
    monthRow->addStretch();
    return monthRow;
}

// The activity chips, Day/Night and who is still free.
QWidget* RosterScreen::buildSelectors(QWidget* frame, const QList<Activity>& activities, const Activity& activity)
{
    const QList<Shift> shifts = activity.shifts();
    auto* selectors = new QWidget(frame);
    auto* flow = new FlowLayout(selectors, 8, 6);
    // Activities and shifts get chips only when there is a choice between at least two.
    if (activities.size() > 1)
        for (const Activity& a : activities) {
            auto* chip = rosterScreenChip(a.name(), QStringLiteral("activity-") + a.id(), a.id() == activity.id(), selectors);
            const QString id = a.id();
            connect(chip, &QPushButton::clicked, this, [this, id] { setActivity(id); });
            flow->addWidget(chip);
        }
    if (shifts.size() > 1) {
        auto* seg = new QWidget(selectors);
        auto* segRow = new QHBoxLayout(seg);
        segRow->setContentsMargins(0, 0, 0, 0);
        segRow->setSpacing(0);
        for (Shift s : {Shift::day, Shift::night}) {
            auto* b = rosterScreenChip(label(s), QStringLiteral("shift-") + key(s), s == shift_, seg);
            b->setIcon(materialIcon(s == Shift::day ? QStringLiteral("light_mode") : QStringLiteral("dark_mode")));
            connect(b, &QPushButton::clicked, this, [this, s] { setShift(s); });
            segRow->addWidget(b);
        }
        flow->addWidget(seg);
    }
    auto* unassigned = rosterScreenChip(QStringLiteral("Unassigned"), QStringLiteral("roster-screen-unassigned"), showUnassigned_, selectors);
    unassigned->setIcon(materialIcon(QStringLiteral("person_search")));
    unassigned->setToolTip(QStringLiteral("Show who is still free on each day (") + label(shift_).toLower() + QStringLiteral(" shift)"));
    // The handler reads the flag at the click and flips it, without looking at the chip's own
    // checked state.
    connect(unassigned, &QPushButton::clicked, this, [this] { setShowUnassigned(!showUnassigned_); });
    flow->addWidget(unassigned);
    // The filter belongs to the repository, not to this frame, and its changes schedule a refresh
    // through the constructor's connection.
    if (showUnassigned_) flow->addWidget(new UnassignedFilterButton(UnassignedFilter::of(repo_), 22, selectors));
    return selectors;
}

QHBoxLayout* RosterScreen::buildWeekdayHeader(QWidget* frame)
{
    auto* heads = new QHBoxLayout;
    const ColorScheme& scheme = displayThemeOf(this).scheme;
    for (int d = 1; d <= 7; ++d) {
        auto* l = new QLabel(shortWeekdayName(d), frame);
        l->setAlignment(Qt::AlignCenter);
        l->setProperty("textStyle", QStringLiteral("labelSmall"));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outline.name()));
        // Equal stretch gives seven columns of the same width.
        heads->addWidget(l, 1);
    }
    return heads;
}

// The grid is kept across store changes so that a stroke runs on; a new month, activity or
// shift makes a new one.
void RosterScreen::keepGrid(const Activity& activity)
{
    // The first of the month, the activity id and the shift, joined by bars. A change in one of
    // them gives another key and so a new grid. The global key() needs its qualifier because the
    // local variable hides it.
    const QString key = isoDate(month_) + u'|' + activity.id() + u'|' + ::key(shift_);
    if (key != gridKey_) {
        dropGrid();
        MonthGrid::Callbacks cb;
        cb.onStrokeStart = [this] { strokeStart(); };
        cb.onPaint = [this](const QString& day) { paint(day); };
        // Asked at the click and not when the grid is made, because the grid can outlive a change
        // of the right to edit.
        cb.onOpenDay = [this](const QString& day) {
            if (canEdit_) openDay(day);
        };
        grid_ = new MonthGrid(repo_, activity, shift_, month_, std::move(cb), this);
        gridKey_ = key;
        layout_->addWidget(grid_, 1);
    }
    // Set on a kept grid as well, since the day, the brush and the filter chip can change without
    // a new key.
    grid_->setToday(isoDate(toLocal(now()).date()));
    grid_->setBrushOn(brushOn());
    grid_->setUnassigned(showUnassigned_);
    grid_->update();
}

void RosterScreen::refreshBrushBar(const Activity& activity, const QList<TeamSlot>& slots)
{
    Q_UNUSED(activity);
    BrushBarCallbacks cb;
    // The bar's handlers schedule instead of refreshing directly, so the bar is not replaced while
    // it is still being pressed.
    cb.onKind = [this](BrushKind k) {
        kind = k;
        scheduleRefresh();
    };
    cb.onMode = [this](BrushMode m) {
        mode = m;
        scheduleRefresh();
    };
    cb.onAddPerson = [this] { addToBrush(); };
    cb.onRemovePerson = [this](const QString& id) {
        people.removeAll(id);
        scheduleRefresh();
    };
    cb.onPickSlot = [this](TeamSlot slot) { pickForSlot(slot); };
    cb.onClearSlot = [this](TeamSlot slot) {
        team.removeIf([slot](const TeamMember& m) { return m.slot == slot; });
        scheduleRefresh();
    };
    // A refusal is shown as text and leaves the brush as it was. Otherwise the made team replaces
    // the current one, and a removing brush turns back to adding so that the next stroke puts the
    // team down.
    cb.onPresentationTeam = [this] {
        const auto made = PresentationTeam::make(repo_, slots_, repo_.signedInPerson());
        if (!made.refusal.isEmpty()) {
            showMessage(this, made.refusal);
            return;
        }
        team = made.team;
        if (mode == BrushMode::remove) mode = BrushMode::add;
        scheduleRefresh();
    };
    // Choosing a helicopter returns to adding; clearing the choice leaves the mode alone.
    cb.onHelicopter = [this](const std::optional<QString>& id) {
        helicopterId = id;
        if (id) mode = BrushMode::add;
        scheduleRefresh();
    };
    // These two do nothing because the kinds offered below are people, team and helicopter.
    cb.onEventKind = [](const std::optional<QString>&) {};
    cb.onFlightPlan = [](const std::optional<QString>&) {};
    cb.onStay = [this](const std::optional<QString>& placeId) { stayForBrush(this, repo_, active(), month_, placeId); };
    // Empties the brush of the current kind only, so the choices for the other kinds are still
    // there on switching back. The mode returns to adding, since removing would keep an empty
    // brush on.
    cb.onStop = [this] {
        if (kind == BrushKind::people) people.clear();
        else if (kind == BrushKind::team) team.clear();
        else helicopterId.reset();
        mode = BrushMode::add;
        scheduleRefresh();
    };
    bar_ = new BrushBar(std::move(cb), this);
    bar_->setObjectName(QStringLiteral("roster-screen-brush"));

    // Holds the person records made for guests, filled anew with each bar. Unique pointers keep
    // each record at its address while the list grows.
    guestPeople_.clear();
    const auto personOf = [this](const QString& id) -> std::optional<Person> {
        if (RosterGuest::isGuestId(id)) {
            // Cuts off the prefix "guest:", which has six characters: "guest:ab12" is looked up as
            // "ab12".
            const auto g = guests.constFind(id.mid(6));
            if (g == guests.constEnd()) return std::nullopt;
            guestPeople_.push_back(std::make_unique<SyncRecord>(g->personRecord()));
            return Person(*guestPeople_.back());
        }
        return Lookups::person(repo_, id);
    };
    BrushBarValues v;
    v.kind = kind;
    v.mode = mode;
    v.kinds = QSet<BrushKind>{BrushKind::people, BrushKind::team, BrushKind::helicopter};
    v.slots = slots;
    // An id whose person is not found is left out of the bar but stays in the brush.
    for (const QString& id : people)
        if (auto p = personOf(id)) v.people.append(*p);
    for (const QString& id : active())
        if (auto p = personOf(id)) v.active.append(*p);
    for (const TeamMember& m : team)
        if (auto p = personOf(m.personId)) v.team.append({m.slot, *p});
    v.helicopters = Lookups::helicopters(repo_);
    v.helicopterId = helicopterId;
    v.stayPlaces = StayLookups::stayPlaces(repo_);
    bar_->setValues(v);
}

// Turns a choice from the picker into an id for the brush. A stored person brings his own; someone
// entered by name is kept in guests under a new id, so entering the same name twice makes two
// guests.
std::optional<QString> RosterScreen::brushId(const PersonChoice& choice)
{
    if (choice.person) return choice.person->id();
    const QString guestId = newId();
    guests.insert(guestId, RosterGuest{guestId, choice.name.value_or(QString()),
                                       choice.weight ? std::optional<Number>(*choice.weight) : std::nullopt, choice.kind});
    return QStringLiteral("guest:") + guestId;
}

QCoro::Task<> RosterScreen::addToBrush()
{
    QPointer<RosterScreen> self(this);
    const auto choice = co_await pickRosterPerson(this, repo_, QStringLiteral("Add to the brush"));
    if (!self || !choice) co_return;
    const std::optional<QString> id = brushId(*choice);
    if (!id) co_return;
    // Adding a person twice has no effect on the list, but a removing brush still turns to adding.
    if (!people.contains(*id)) people.append(*id);
    if (mode == BrushMode::remove) mode = BrushMode::add;
    refresh();
}

QCoro::Task<> RosterScreen::pickForSlot(TeamSlot slot)
{
    QPointer<RosterScreen> self(this);
    const QList<UserRole> roles = userRoles(slot);
    // A slot without roles leaves this unset, so the picker is given no restriction instead of an
    // empty list of roles.
    std::optional<QList<UserRole>> allowed;
    if (!roles.isEmpty()) allowed = roles;
    const QString title = label(slot) + QStringLiteral(" of the team");
    const auto choice = co_await pickRosterPerson(this, repo_, title, allowed);
    if (!self || !choice) co_return;
    const std::optional<QString> id = brushId(*choice);
    if (!id) co_return;
    // Keeps one person to a slot and one slot to a person. With A as captain and B as copilot,
    // choosing A as copilot removes both entries and adds A there, which leaves the captain's slot
    // open.
    team.removeIf([&](const TeamMember& m) { return m.personId == *id || m.slot == slot; });
    team.append(TeamMember{slot, *id});
    if (mode == BrushMode::remove) mode = BrushMode::add;
    refresh();
}

// The day is taken by value because the sheet stays open beyond the grid's callback. After the
// wait no member is used, so no guarded pointer is needed.
QCoro::Task<> RosterScreen::openDay(QString day)
{
    if (!activityId_) co_return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("roster-screen-day-sheet"));
    auto* col = new QVBoxLayout(content);
    // Both cards are given the activity and the day, but only the roster card depends on the
    // shift.
    col->addWidget(new RosterDayCard(repo_, *activityId_, day, shift_, content));
    col->addWidget(new ExtraDutiesCard(repo_, *activityId_, day, content));
    auto* sheet = new BottomSheet(this, content, BottomSheet::Options{.fullHeight = true});
    co_await sheet->open();
}

QCoro::Task<> openRosterOfBase(QWidget* contextWidget, Repo& repo, QString date, std::function<QDateTime()> now)
{
    QPointer<QWidget> context(contextWidget);
    const QList<Base> bases = Lookups::bases(repo);
    if (bases.isEmpty()) co_return;
    // With a single base there is nothing to ask and its roster opens directly.
    QString chosen = bases.first().id();
    if (bases.size() > 1) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("roster-base-sheet"));
        auto* col = new QVBoxLayout(content);
        auto* heading = new QLabel(QStringLiteral("Roster of which base?"), content);
        heading->setProperty("textStyle", QStringLiteral("titleMedium"));
        col->addWidget(heading);
        auto* sheet = new BottomSheet(context, content, BottomSheet::Options{});
        for (const Base& b : bases) {
            auto* entry = new QPushButton(materialIcon(QStringLiteral("location_city")), b.name(), content);
            entry->setObjectName(QStringLiteral("roster-base-") + b.id());
            entry->setFlat(true);
            const QString id = b.id();
            // Closing with the id makes it the result of the wait below; dismissing the sheet
            // gives none.
            QObject::connect(entry, &QPushButton::clicked, sheet, [sheet, id] { sheet->close(id); });
            col->addWidget(entry);
        }
        const std::optional<QVariant> picked = co_await sheet->open();
        // The calling widget may be gone by the time a base is picked, and then there is no place
        // to push the page from.
        if (!picked || !context) co_return;
        chosen = picked->toString();
    }
    if (!context) co_return;
    // No base handler is passed, so this screen has a plain title and the button back to the other
    // views. It starts on the day shift; chooseActivity() changes that if the activity has none.
    pushPage(context, new RosterScreen(repo, RosterScreen::Options{.baseId = chosen, .date = date, .shift = Shift::day, .now = std::move(now)}));
}
