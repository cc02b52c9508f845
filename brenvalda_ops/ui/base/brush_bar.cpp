/*
 * Draws the brush card from one BrushBarValues snapshot and reports clicks through
 * BrushBarCallbacks. setValues() stores a snapshot and calls rebuild(), which drops the old
 * content widget and builds a new one: kind chips, team picker and hint first, then the controls
 * of the current kind, the modes and the stop button. Click handlers leave values_ alone, so a
 * choice takes hold when the owner answers the callback with another setValues().
 */
#include "ui/base/brush_bar.h"

#include "ui/stay/stay_picker.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString brushBarKindLabel(BrushKind kind)
{
    switch (kind) {
    case BrushKind::people: return QStringLiteral("People");
    case BrushKind::team: return QStringLiteral("Team");
    case BrushKind::helicopter: return QStringLiteral("Helicopter");
    case BrushKind::event: return QStringLiteral("Event");
    case BrushKind::flightPlan: return QStringLiteral("Flight plan");
    }
    return {};
}

// The last argument sets both whether the chip can be checked and whether it starts checked.
// Callers that need a selectable chip pass true and then call setChecked() with the real state;
// leaving it out gives a plain button, on which setChecked() has no effect.
QToolButton* brushBarChip(QWidget* parent, const QString& name, const QString& text, bool checked = false)
{
    auto* chip = new QToolButton(parent);
    chip->setObjectName(name);
    chip->setText(text);
    chip->setProperty("chip", true);
    chip->setCheckable(checked);
    chip->setChecked(checked);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return chip;
}

// A 10 by 10 square of one colour, read as 0xAARRGGBB. The alpha byte counts: 0xFFFF0000 is solid
// red, while 0x00FF0000 is fully transparent and shows nothing.
QPixmap brushBarDot(quint32 colour)
{
    QPixmap pm(10, 10);
    pm.fill(QColor::fromRgba(colour));
    return pm;
}

} // namespace

// People and team are judged by active, not by the people or team lists, so filled lists with
// nobody active still count as empty. ready() negates this, but is true in remove mode whatever is
// selected.
bool BrushBarValues::empty() const
{
    switch (kind) {
    case BrushKind::flightPlan: return !flightPlanId || !helicopterId;
    case BrushKind::helicopter: return !helicopterId;
    case BrushKind::event: return !eventKind;
    case BrushKind::people:
    case BrushKind::team: return active.isEmpty();
    }
    return true;
}

// The first matching case wins, so the order of the tests matters. Team picking overrides the
// kind; flight plan, event and helicopter return inside the switch; people and team share the
// tests below it. Since ready() is true in remove mode, the texts that ask for a selection are not
// given while removing.
QString BrushBarValues::hint() const
{
    const bool isReady = ready();
    const bool removing = mode == BrushMode::remove;
    const auto registration = [this](const QString& fallback) {
        for (const Helicopter& h : helicopters)
            if (helicopterId && h.id() == *helicopterId) return h.registration();
        return fallback;
    };
    if (teamPicking) return QStringLiteral("Tap a shift: its people and helicopter go onto the brush.");
    switch (kind) {
    case BrushKind::flightPlan: {
        if (!isReady)
            return QStringLiteral("Pick a preset flight and a helicopter, then drag over the days: each day gets that planned "
                                  "flight (shown in the Flights tab).");
        if (removing) return QStringLiteral("Drag over the days to take the painted flight off again.");
        // An id with no preset in the list leaves "the flight" in place. With a preset named
        // "Supply run" and an unknown helicopter id the line reads "Drag over the days to plan
        // Supply run with the helicopter."
        QString name = QStringLiteral("the flight");
        for (const PresetRoute& p : presets)
            if (flightPlanId && p.id() == *flightPlanId) name = p.name();
        return QStringLiteral("Drag over the days to plan ") + name + QStringLiteral(" with ") +
               registration(QStringLiteral("the helicopter")) + u'.';
    }
    case BrushKind::event: {
        if (!isReady) return QStringLiteral("Pick a meeting, course or label, then drag over the days. Add people to it like to a shift.");
        if (removing) return QStringLiteral("Drag over the days to take the event off.");
        QString name = QStringLiteral("it");
        for (const BrushEventKind& e : eventKinds)
            if (eventKind && e.kind == *eventKind) name = e.name;
        return QStringLiteral("Drag over the days to put ") + name + QStringLiteral(" there.");
    }
    case BrushKind::helicopter:
        if (!isReady) return QStringLiteral("Pick a helicopter, then drag over the days. On Maintenance it is parked for those days.");
        if (removing) return QStringLiteral("Drag over the days to take the helicopter off.");
        return QStringLiteral("Drag over the days to put ") + registration(QStringLiteral("it")) + QStringLiteral(" there.");
    case BrushKind::people:
    case BrushKind::team: break;
    }
    if (!isReady)
        return kind == BrushKind::people
                   ? QStringLiteral("Add people, then drag over the days. Without a brush, tap a day to open it.")
                   : QStringLiteral("Fill the places of the team (any can stay empty), then drag over the days.");
    const QString them = kind == BrushKind::team ? QStringLiteral("the team") : QStringLiteral("them");
    if (mode == BrushMode::phone && !active.isEmpty()) {
        const Person& first = active.first();
        const QString name = first.firstName().trimmed().isEmpty() ? first.fullName() : first.firstName();
        return QStringLiteral("Drag over the days to give ") + name + QStringLiteral(" the base phone.");
    }
    // Has to come before the next test: with nobody active there is no "them" to take off, so the
    // text speaks of clearing the days instead.
    if (removing && active.isEmpty()) return QStringLiteral("Drag over the days to clear them.");
    if (removing) return QStringLiteral("Drag over the days to take ") + them + QStringLiteral(" off.");
    return QStringLiteral("Drag over the days to put ") + them + QStringLiteral(" there.");
}

// Draws at once from default values, so the card shows the people brush in add mode until the
// first setValues(). cb_ is set here and not replaced later, which lets rebuild() decide by a
// callback's presence whether a control exists.
BrushBar::BrushBar(BrushBarCallbacks callbacks, QWidget* parent) : CardFrame(parent), cb_(std::move(callbacks)), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("brush-bar"));
    layout_->setContentsMargins(12, 6, 12, 6);
    rebuild();
}

// Redraws even when nothing differs. The old lists are replaced here while handlers of the old
// widgets may still exist, which is why those handlers capture copies of ids and kinds and no
// references into values_.
void BrushBar::setValues(BrushBarValues values)
{
    values_ = std::move(values);
    rebuild();
}

// Unset kinds allow all of them; a set that is empty allows none. Kinds with nothing to pick are
// then left out: with one helicopter, no event kinds and no presets the result is people, team,
// helicopter. The current v.kind is not looked at, so it can be missing from the result.
QList<BrushKind> BrushBar::offeredKinds(const BrushBarValues& v)
{
    QList<BrushKind> out;
    const auto offered = [&v](BrushKind k) { return !v.kinds || v.kinds->contains(k); };
    if (offered(BrushKind::people)) out.append(BrushKind::people);
    if (offered(BrushKind::team)) out.append(BrushKind::team);
    if (offered(BrushKind::helicopter) && !v.helicopters.isEmpty()) out.append(BrushKind::helicopter);
    if (offered(BrushKind::event) && !v.eventKinds.isEmpty()) out.append(BrushKind::event);
    if (offered(BrushKind::flightPlan) && !v.presets.isEmpty() && !v.helicopters.isEmpty()) out.append(BrushKind::flightPlan);
    return out;
}

void BrushBar::rebuild()
{
    // A callback may call setValues() from inside a chip's click handler, so the old widgets must
    // outlive this call; deleting them at once would destroy the sender in the middle of its
    // signal. Hiding takes them out of view and layout until the event loop deletes them.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    layout_->addWidget(content_);

    auto* first = new QWidget(content_);
    auto* firstRow = new FlowLayout(first, 8, 4);
    auto* title = new QLabel(QStringLiteral("Brush"), first);
    title->setObjectName(QStringLiteral("brush-title"));
    title->setProperty("textStyle", QStringLiteral("titleSmall"));
    firstRow->addWidget(title);
    for (BrushKind k : offeredKinds(values_)) {
        auto* seg = brushBarChip(first, QStringLiteral("brush-kind-") + key(k), brushBarKindLabel(k), true);
        // Qt toggles a checkable chip by itself on a click, and no button group ties these chips
        // together. The next rebuild is what brings the marks back in line with values_.kind.
        seg->setChecked(values_.kind == k);
        connect(seg, &QToolButton::clicked, this, [this, k] {
            if (cb_.onKind) cb_.onKind(k);
        });
        firstRow->addWidget(seg);
    }
    if (cb_.onTeamPicker) {
        auto* picker = brushBarChip(first, QStringLiteral("brush-team-picker"), QStringLiteral("Team picker"), true);
        picker->setChecked(values_.teamPicking);
        picker->setToolTip(QStringLiteral("Tap a shift to pick up its whole team and helicopter, then paint it on other days"));
        connect(picker, &QToolButton::clicked, this, [this] { cb_.onTeamPicker(); });
        firstRow->addWidget(picker);
    }
    auto* hint = new QLabel(values_.hint(), first);
    hint->setObjectName(QStringLiteral("brush-hint"));
    hint->setProperty("textStyle", QStringLiteral("bodySmall"));
    firstRow->addWidget(hint);
    rows->addWidget(first);

    auto* second = new QWidget(content_);
    auto* secondRow = new FlowLayout(second, 6, 4);
    secondRow->addWidget(kindControls(second));
    for (BrushMode m : allBrushModes) {
        // Indexed by the enum's number, so this order must match BrushMode, and a new mode in
        // allBrushModes needs a name here too.
        static const char* const names[] = {"Add", "Remove", "Phone"};
        auto* b = brushBarChip(second, QStringLiteral("brush-mode-") + key(m), QString::fromLatin1(names[static_cast<int>(m)]), true);
        b->setChecked(values_.mode == m);
        if (m == BrushMode::phone)
            b->setEnabled(values_.kind != BrushKind::helicopter && values_.kind != BrushKind::event && !values_.active.isEmpty());
        connect(b, &QToolButton::clicked, this, [this, m] {
            if (cb_.onMode) cb_.onMode(m);
        });
        secondRow->addWidget(b);
    }
    if (values_.ready()) {
        auto* stop = new QPushButton(values_.kind == BrushKind::team ? QStringLiteral("Empty the team") : QStringLiteral("Stop"), second);
        stop->setObjectName(QStringLiteral("brush-stop"));
        connect(stop, &QPushButton::clicked, this, [this] {
            if (cb_.onStop) cb_.onStop();
        });
        secondRow->addWidget(stop);
    }
    rows->addWidget(second);
}

// Returns a box in every case, so rebuild() can add it without a null test. The widgets made by
// the adders are children of the box and go with it on the next rebuild.
QWidget* BrushBar::kindControls(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 6, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    switch (values_.kind) {
    case BrushKind::people: addPeopleControls(box, flow); break;
    case BrushKind::team: addTeamControls(box, flow); break;
    case BrushKind::helicopter: addHelicopterChips(box, flow); break;
    case BrushKind::event: addEventControls(box, flow); break;
    case BrushKind::flightPlan: addFlightPlanControls(box, flow); break;
    }
    return box;
}

QToolButton* BrushBar::personChip(QWidget* box, const Person& p)
{
    auto* chip = brushBarChip(box, QStringLiteral("brush-person-") + p.id(), p.fullName() + QStringLiteral("  ✕"));
    chip->setToolTip(QStringLiteral("Take off the brush"));
    const QString id = p.id();
    connect(chip, &QToolButton::clicked, this, [this, id] {
        if (cb_.onRemovePerson) cb_.onRemovePerson(id);
    });
    return chip;
}

void BrushBar::addHelicopterChips(QWidget* box, FlowLayout* flow)
{
    for (const Helicopter& h : values_.helicopters) {
        const bool on = values_.helicopterId && *values_.helicopterId == h.id();
        auto* chip = brushBarChip(box, QStringLiteral("brush-heli-") + h.id(), h.registration(), true);
        chip->setIcon(materialIcon(QStringLiteral("flight")));
        chip->setChecked(on);
        const QString id = h.id();
        // A second click on the chosen chip clears the choice: with A chosen, a click on A sends
        // nullopt and a click on B sends B's id. The captured state stays right because a new
        // snapshot brings new chips.
        connect(chip, &QToolButton::clicked, this, [this, id, on] {
            if (cb_.onHelicopter) cb_.onHelicopter(on ? std::nullopt : std::optional<QString>(id));
        });
        flow->addWidget(chip);
    }
}

// The chips come from people, the condition for the stay list from active. Somebody who is not in
// active still has a chip, but with nobody active the stay list is left out.
void BrushBar::addPeopleControls(QWidget* box, FlowLayout* flow)
{
    for (const Person& p : values_.people) flow->addWidget(personChip(box, p));
    auto* add = brushBarChip(box, QStringLiteral("brush-add-person"), QStringLiteral("Add person"));
    add->setIcon(materialIcon(QStringLiteral("person_add")));
    connect(add, &QToolButton::clicked, this, [this] {
        if (cb_.onAddPerson) cb_.onAddPerson();
    });
    flow->addWidget(add);
    if (cb_.onStay && !values_.active.isEmpty()) flow->addWidget(stayList(box));
}

// The team's colour, a chip for each place (with its clear button when filled), the extras, the
// presentation team and, when the team carries one, the helicopters.
void BrushBar::addTeamControls(QWidget* box, FlowLayout* flow)
{
    // The optional is tested, not the number, so a colour of 0 still makes a dot, though a
    // transparent one. With nobody in the team the dot is left out even if a colour is set.
    if (!values_.team.isEmpty() && values_.teamColour) {
        auto* dot = new QLabel(box);
        dot->setObjectName(QStringLiteral("brush-team-colour"));
        dot->setPixmap(brushBarDot(*values_.teamColour));
        dot->setToolTip(QStringLiteral("The colour of this team on the roster"));
        flow->addWidget(dot);
    }
    for (TeamSlot slot : values_.slots) {
        // Looks the place up in team, where the last entry wins if a slot occurs twice. An entry
        // whose slot is not in slots gets no chip.
        std::optional<Person> filled;
        for (const auto& [s, p] : values_.team)
            if (s == slot) filled = p;
        auto* chip = brushBarChip(box, QStringLiteral("brush-slot-") + key(slot),
                                  filled ? label(slot) + QStringLiteral(": ") + filled->fullName() : label(slot) + QStringLiteral(" +"));
        connect(chip, &QToolButton::clicked, this, [this, slot] {
            if (cb_.onPickSlot) cb_.onPickSlot(slot);
        });
        flow->addWidget(chip);
        if (filled) {
            auto* clear = brushBarChip(box, QStringLiteral("brush-slot-clear-") + key(slot), QStringLiteral("✕"));
            clear->setToolTip(QStringLiteral("Empty this place"));
            connect(clear, &QToolButton::clicked, this, [this, slot] {
                if (cb_.onClearSlot) cb_.onClearSlot(slot);
            });
            flow->addWidget(clear);
        }
    }
    for (const Person& p : values_.teamExtras) flow->addWidget(personChip(box, p));
    auto* demo = new QPushButton(QStringLiteral("Generate presentation team"), box);
    demo->setObjectName(QStringLiteral("brush-presentation-team"));
    connect(demo, &QPushButton::clicked, this, [this] {
        if (cb_.onPresentationTeam) cb_.onPresentationTeam();
    });
    flow->addWidget(demo);
    if (values_.teamHelicopters) addHelicopterChips(box, flow);
}

// A chip for each event kind but the courses, which share one menu chip, then the new label.
void BrushBar::addEventControls(QWidget* box, FlowLayout* flow)
{
    // Set aside during the loop so that the rest keep their order. Meeting, course A, course B,
    // label gives chips for meeting and label, followed by one course chip.
    QList<BrushEventKind> courses;
    for (const BrushEventKind& e : values_.eventKinds) {
        if (RosterEventKind::courseId(e.kind)) {
            courses.append(e);
            continue;
        }
        flow->addWidget(eventKindChip(box, e));
    }
    if (!courses.isEmpty()) flow->addWidget(courseChip(box, courses));
    if (cb_.onAddLabel) {
        auto* add = brushBarChip(box, QStringLiteral("brush-add-label"), QStringLiteral("Label +"));
        connect(add, &QToolButton::clicked, this, [this] { cb_.onAddLabel(); });
        flow->addWidget(add);
    }
}

// A label's chip is renamed or removed by pressing and holding it.
QToolButton* BrushBar::eventKindChip(QWidget* box, const BrushEventKind& e)
{
    const bool on = values_.eventKind && *values_.eventKind == e.kind;
    auto* chip = brushBarChip(box, QStringLiteral("brush-event-") + e.kind, e.name, true);
    chip->setIcon(QIcon(brushBarDot(e.colour)));
    chip->setChecked(on);
    const QString kind = e.kind;
    connect(chip, &QToolButton::clicked, this, [this, kind, on] {
        if (cb_.onEventKind) cb_.onEventKind(on ? std::nullopt : std::optional<QString>(kind));
    });
    if (const auto labelId = RosterEventKind::labelId(e.kind); labelId && cb_.onEditLabel) {
        chip->setToolTip(QStringLiteral("Press and hold to rename or remove"));
        // A child of the chip, so deleting the chip also ends a running hold.
        auto* hold = new QTimer(chip);
        hold->setSingleShot(true);
        hold->setInterval(500);
        const QString id = *labelId;
        // A press starts the 500 ms and a release stops them. Let go after 200 ms, the timer does
        // not fire and the press is a plain click. qOverload picks the start() without an
        // argument, which keeps the interval set above.
        connect(chip, &QToolButton::pressed, hold, qOverload<>(&QTimer::start));
        connect(chip, &QToolButton::released, hold, &QTimer::stop);
        connect(hold, &QTimer::timeout, this, [this, id] { cb_.onEditLabel(id); });
    }
    return chip;
}

QToolButton* BrushBar::courseChip(QWidget* box, const QList<BrushEventKind>& courses)
{
    std::optional<QString> chosen;
    for (const BrushEventKind& c : courses)
        if (values_.eventKind && *values_.eventKind == c.kind) chosen = c.name;
    // The chosen kind can be a course that is not in the list. The chip then reads "Course" and is
    // checked; a listed one shows its name, and with no course chosen it reads "Course ▾" and is
    // unchecked.
    const bool courseChosen = values_.eventKind && RosterEventKind::courseId(*values_.eventKind);
    auto* chip = brushBarChip(box, QStringLiteral("brush-courses"),
                              courseChosen ? chosen.value_or(QStringLiteral("Course")) : QStringLiteral("Course ▾"), true);
    chip->setChecked(courseChosen);
    chip->setIcon(materialIcon(QStringLiteral("school")));
    chip->setToolTip(QStringLiteral("Courses"));
    // A press opens the menu at once, so the chip has no click handler of its own and choices come
    // from the menu's actions.
    chip->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(chip);
    for (const BrushEventKind& c : courses) {
        const QString kind = c.kind;
        QAction* a = menu->addAction(c.name);
        a->setObjectName(QStringLiteral("brush-course-") + kind);
        // Picking the course that is already chosen sends its kind again; unlike the event chips,
        // the menu does not clear the choice.
        connect(a, &QAction::triggered, this, [this, kind] {
            if (cb_.onEventKind) cb_.onEventKind(kind);
        });
    }
    chip->setMenu(menu);
    return chip;
}

void BrushBar::addFlightPlanControls(QWidget* box, FlowLayout* flow)
{
    // Checks the shape, not the range: "08:30" and "99:99" match, "8:30" does not. Being static,
    // the pattern is built once.
    static const QRegularExpression hhmm(QStringLiteral("^\\d\\d:\\d\\d$"));
    auto* plan = new QComboBox(box);
    plan->setObjectName(QStringLiteral("brush-flight-plan"));
    plan->setFixedWidth(280);
    // Index 0 carries an empty id, which the handler below turns into nullopt, so picking this
    // line clears the choice. It is also what stays shown when flightPlanId matches no preset.
    plan->addItem(QStringLiteral("Pick a flight"), QString());
    for (const PresetRoute& p : values_.presets) {
        const QString time = p.time();
        plan->addItem(hhmm.match(time).hasMatch() ? p.name() + QStringLiteral(" · ") + time : p.name(), p.id());
        if (values_.flightPlanId && *values_.flightPlanId == p.id()) plan->setCurrentIndex(plan->count() - 1);
    }
    // The activated signal comes from the user's choice, not from setCurrentIndex(), so filling
    // the box during a rebuild does not call back.
    connect(plan, &QComboBox::activated, this, [this, plan](int index) {
        const QString id = plan->itemData(index).toString();
        if (cb_.onFlightPlan) cb_.onFlightPlan(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    flow->addWidget(plan);
    auto* heli = new QComboBox(box);
    heli->setObjectName(QStringLiteral("brush-flight-heli"));
    heli->setFixedWidth(180);
    heli->addItem(QStringLiteral("Pick a helicopter"), QString());
    for (const Helicopter& h : values_.helicopters) {
        heli->addItem(h.registration(), h.id());
        if (values_.helicopterId && *values_.helicopterId == h.id()) heli->setCurrentIndex(heli->count() - 1);
    }
    connect(heli, &QComboBox::activated, this, [this, heli](int index) {
        const QString id = heli->itemData(index).toString();
        if (cb_.onHelicopter) cb_.onHelicopter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    flow->addWidget(heli);
}

// The buttons are not checkable, so the list does not show which stay is set now.
QWidget* BrushBar::stayList(QWidget* parent)
{
    auto* list = new QFrame(parent);
    list->setObjectName(QStringLiteral("brush-stays"));
    list->setFixedWidth(200);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("Stay"), list);
    heading->setProperty("textStyle", QStringLiteral("labelMedium"));
    column->addWidget(heading);
    const auto row = [this, list, column](const QString& key, const QString& icon, const QString& name, std::optional<QString> placeId) {
        auto* b = new QToolButton(list);
        b->setObjectName(QStringLiteral("brush-stay-") + key);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setIcon(materialIcon(icon));
        // Cut to 160 pixels, taken from the list's fixed width of 200; a change to that width has
        // to be carried over here. The tooltip keeps the full name.
        b->setText(b->fontMetrics().elidedText(name, Qt::ElideRight, 200 - 40));
        b->setToolTip(name);
        connect(b, &QToolButton::clicked, this, [this, placeId = std::move(placeId)] {
            if (cb_.onStay) cb_.onStay(placeId);
        });
        column->addWidget(b);
    };
    for (const StayPlace& p : values_.stayPlaces) row(p.id, stayKindIcon(int(p.kind)), p.name, p.id);
    row(QStringLiteral("none"), QStringLiteral("close"), QStringLiteral("No stay set"), std::nullopt);
    return list;
}
