/*
 * Builds the "Crew and helicopter" section of a duty: the helicopter row, the crew buttons, one
 * row per needed seat, the others on board and the crew's last alarm. The widgets are filled once
 * from the Duty passed in. Their handlers do not keep that copy: they hold the duty's id, look the
 * duty up again when they run, and write through DutyActions or a patch to the Repo. Questions run
 * as coroutines that stop when the widget they belong to has gone. The handlers hold the Repo by
 * reference, so it must outlive the card, and they do not update the rows themselves.
 */
#include "ui/today/duty_card.h"
#include "ui/shared/alarm/crew_alarm_panel.h"

#include "duty/duty_crew.h"
#include "duty/duty_helicopter.h"
#include "duty/duty_start.h"
#include "flight/crew_weight.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "duty/seating.h"
#include "line/boarding.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/shared/fleet/configuration_window.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/shared/fleet/helicopter_picture_viewer.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/refusal_line.h"
#include "duty/duty_rules.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QPushButton>

namespace {

// Whole weights print without decimals, so 80.0 gives "80" and 82.5 gives "82.5".
QString dutyCardKg(double kg) { return kg == std::round(kg) ? QString::number(static_cast<qint64>(kg)) : QString::number(kg); }

// Asks for a seat's weight and stores it on the duty, then offers to carry it over to the profile.
// The caller passes ownUser only when the seat is the signed-in person's own, so nobody is asked
// to change another person's profile.
QCoro::Task<> dutyCardAskWeight(QPointer<QWidget> card, Repo& repo, QString dutyId, CrewRole role, std::optional<double> kg,
                                std::optional<QString> ownUser, DutyActions::Clock clock)
{
    // A crew member's weight as the loadsheet can use it: what no adult weighs is asked again.
    const AskNumberOptions options{.initial = kg, .rule = NumberRule{.min = 30, .max = 300, .unit = QStringLiteral("kg")}};
    // A cancelled question gives no number and ends here with nothing written.
    const std::optional<double> typed = co_await askNumber(card, QStringLiteral("Weight of the day"), options);
    if (!typed || !card) co_return;
    // Read again after the wait: the duty may have changed or gone while the question was open.
    const auto duty = Lookups::duty(repo, dutyId);
    if (!duty) co_return;
    DutyActions(repo, clock).setSeatWeight(*duty, role, typed);
    if (!ownUser) co_return;
    const auto me = Lookups::person(repo, ownUser);
    // With 80 in the profile, typing 80 ends here, while typing 82 leads to the question. The seat
    // has its weight by now, so a "no" leaves only the profile unchanged.
    if (!me || me->weight() == typed) co_return;
    const bool update = co_await confirm(card, QStringLiteral("Update your profile?"),
                                         "Use " + dutyCardKg(*typed) + " kg as your weight from now on?", QStringLiteral("Update"));
    if (update) DutyActions(repo, clock).changeProfileWeight(*ownUser, *typed);
}

// Lets the user fill a seat with a registered person or a guest. The choice decides the write: a
// person goes through takeSeat(), a name through setGuest() together with the weight, if one was
// given.
QCoro::Task<> dutyCardAssign(QPointer<QWidget> card, Repo& repo, QString dutyId, CrewRole role, DutyActions::Clock clock)
{
    // Offers only people whose user role may occupy this seat, by collecting each role whose
    // seats() include it.
    QList<UserRole> roles;
    for (UserRole r : allUserRoles)
        if (seats(r).contains(role)) roles.append(r);
    PersonPickOptions pickOptions{.roles = roles};
    const auto choice = co_await pickPersonOrGuest(card, repo, "Who is " + ::title(role).toLower() + "?", std::move(pickOptions));
    if (!choice || !card) co_return;
    const auto duty = Lookups::duty(repo, dutyId);
    if (!duty) co_return;
    DutyActions actions(repo, clock);
    if (choice->person) actions.takeSeat(*duty, role, *choice->person);
    else if (choice->name) actions.setGuest(*duty, role, *choice->name, choice->weight);
}

// Adds somebody without a crew seat in two questions, first who, then the function on board.
// Cancelling either one leaves the duty as it was, because the only write comes at the very end.
QCoro::Task<> dutyCardAddOther(QPointer<QWidget> card, Repo& repo, QString dutyId, DutyActions::Clock clock)
{
    const auto choice = co_await pickPersonOrGuest(card, repo, QStringLiteral("Add a person"));
    if (!choice || !card || (!choice->person && !choice->name)) co_return;
    // A named options object: a temporary in the awaited call is destroyed twice by GCC 12.
    const AskTextOptions functionOptions{.initial = QStringLiteral("Passenger"), .label = QStringLiteral("Function")};
    const auto function = co_await askText(card, QStringLiteral("Function on board"), functionOptions);
    if (!function || !card) co_return;
    const auto duty = Lookups::duty(repo, dutyId);
    if (!duty) co_return;
    // The slot identifies its occupant either by user id or by name, never both. Only a guest's
    // slot gets a weight here, and only if one was entered.
    CrewSlot slot;
    if (choice->person) {
        slot.userId = choice->person->id();
    } else {
        slot.name = choice->name;
        if (choice->weight) slot.weight = Number(*choice->weight);
    }
    // An emptied field counts as "Passenger", the same word othersBlock() shows for an entry
    // without a function.
    slot.function = function->isEmpty() ? QStringLiteral("Passenger") : *function;
    DutyActions(repo, clock).addOther(*duty, slot);
}

// The key names the entry in the duty's list of others. Clearing the text stores "Passenger"
// rather than an empty function.
QCoro::Task<> dutyCardEditFunction(QPointer<QWidget> card, Repo& repo, QString dutyId, QString key, QString current,
                                   DutyActions::Clock clock)
{
    const AskTextOptions functionOptions{.initial = current, .label = QStringLiteral("Function")};
    const auto function = co_await askText(card, QStringLiteral("Function on board"), functionOptions);
    if (!function || !card) co_return;
    if (const auto duty = Lookups::duty(repo, dutyId))
        DutyActions(repo, clock).setOtherFunction(*duty, key, function->isEmpty() ? QStringLiteral("Passenger") : *function);
}

// Takes the current id and the helicopter by value, since the window may stay open long after the
// card that started it was built.
QCoro::Task<> dutyCardChooseConfiguration(QPointer<QWidget> from, Repo& repo, QString dutyId, std::optional<QString> current, Helicopter helicopter)
{
    const std::optional<QString> chosen = co_await showConfigurationWindow(from, current, helicopter);
    // Looking the duty up once more keeps the patch from going to a record that vanished while the
    // window was open.
    if (!chosen || !from || !Lookups::duty(repo, dutyId)) co_return;
    repo.patch(Duty::recordType, dutyId, {{"heliConfig", toJson(*chosen)}});
}

// The mark of the helicopter of the signed-in person's duty, as a drop-down entry's icon.
QIcon dutyCardOnDutyIcon()
{
    DutyHeliMark mark(16);
    // The mark is never shown or placed in a layout, so it needs its size set by hand before
    // grab() draws it.
    mark.resize(mark.sizeHint());
    return QIcon(mark.grab());
}

// A row's title (line 0) or subtitle (line 1) followed at once by the bolt that says where its
// value comes from, instead of at the row's far end beside the buttons.
void dutyCardBoltAfter(QWidget* row, int line, QWidget* bolt, const QString& key)
{
    // This function takes charge of the bolt, which must not be null: it ends up in the row or is
    // deleted when the line cannot be found.
    bolt->setObjectName(key);
    QVBoxLayout* texts = nullptr;
    // Relies on how the row is built: the first vertical layout nested in the row's own layout has
    // to hold the title at index 0 and the subtitle at index 1.
    for (int i = 0; row->layout() && i < row->layout()->count() && !texts; ++i)
        texts = qobject_cast<QVBoxLayout*>(row->layout()->itemAt(i)->layout());
    QWidget* label = texts && line < texts->count() ? texts->itemAt(line)->widget() : nullptr;
    if (!label) {
        delete bolt;
        return;
    }
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // The holder takes the label's place at the same index, so the other line can still be found
    // by its number afterwards. replaceWidget() hands back the old layout item, which the caller
    // has to delete; the label itself lives on and moves into the holder.
    delete texts->replaceWidget(label, holder);
    h->addWidget(label);
    h->addWidget(bolt);
    // Takes up the spare width, so that the bolt stays right beside the text.
    h->addStretch();
}

// Who sits in a seat and what the signed-in person may do with it, read once before building its row.
struct DutyCardSeatFacts {
    Repo& repo;
    CrewRole role;
    QString dutyId;
    DutyActions::Clock clock;
    // Empty when nobody is signed in.
    std::optional<Person> me;
    // Empty for a free seat.
    std::optional<CrewSlot> seat;
    // Empty for a guest, and for a user id that the lookup does not find.
    std::optional<Person> person;
    // True only when the seat holds the signed-in person's user id, so never for a guest.
    bool own = false;
    bool mayTake = false;
};

// The seat's title and subtitle, and the bolt when its weight follows the profile.
struct DutyCardSeatTexts {
    QString title;
    QString subtitle;
    // Created without a parent; whoever receives it has to place it, as seatRow() does through
    // dutyCardBoltAfter().
    QWidget* profileBolt = nullptr;
    // Whether the occupant's user id is on the roster; a guest has no id and never counts.
    bool rostered = false;
};

// Works out what a seat's row says. A person whose profile supplies 80 kg gives the role and "80
// kg" with a bolt; a guest with a typed weight of 80 gives "80 kg · Typed in · guest" after the
// role and no bolt. A free seat returns early with the role as its title.
DutyCardSeatTexts dutyCardSeatTexts(const DutyCardSeatFacts& f, const QSet<QString>& rostered)
{
    DutyCardSeatTexts t{.title = ::title(f.role), .subtitle = QStringLiteral("Free seat")};
    if (!f.seat) return t;
    const CrewSlot& seat = *f.seat;
    t.title = f.person ? f.person->fullName() : seat.name.value_or(QString());
    t.rostered = seat.userId && rostered.contains(*seat.userId);
    const auto kg = CrewWeight::kg(f.repo, seat);
    t.subtitle = ::title(f.role) + " · " + (kg ? dutyCardKg(*kg) + " kg" : QStringLiteral("weight missing"));
    const Linked<double> weight = CrewWeight::of(f.repo, seat);
    // A typed weight wins over the link: with both present the row says "Typed in" and shows no
    // bolt. With neither, no mark is added.
    if (!weight.override && weight.linked) t.profileBolt = LinkedLook::bolt(weight.source);
    else if (weight.override) t.subtitle += QStringLiteral(" · Typed in");
    if (!seat.userId) t.subtitle += QStringLiteral(" · guest");
    return t;
}

// The seat's menu: its weight, who the person acts as, taking, assigning and freeing it.
QToolButton* dutyCardSeatMenu(const DutyCardSeatFacts& f)
{
    // The handlers below run long after f has gone, so what they need is copied into locals and
    // captured by value, except for the Repo. The seat stays a reference and is used only while
    // the menu is built, so do not capture it.
    Repo& repo = f.repo;
    const CrewRole role = f.role;
    const QString dutyId = f.dutyId;
    const DutyActions::Clock clock = f.clock;
    const auto& seat = f.seat;
    const bool own = f.own;
    auto* menuButton = new QToolButton;
    menuButton->setObjectName("seat-menu-" + key(role));
    menuButton->setToolTip(QStringLiteral("Seat options"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    const std::optional<QString> myId = f.me ? std::optional(f.me->id()) : std::nullopt;
    // Adds an entry and ties its handler to the button, so that the connection ends with the
    // button.
    auto act = [&](const QString& text, std::function<void()> run) {
        QAction* a = menu->addAction(text);
        QObject::connect(a, &QAction::triggered, menuButton, std::move(run));
    };
    if (seat) {
        const std::optional<double> kg = CrewWeight::kg(repo, *seat);
        act(QStringLiteral("Weight of the day"), [menuButton, &repo, dutyId, role, kg, own, myId, clock] {
            // The person's id goes along only for their own seat, which is what makes the later
            // question about the profile appear.
            dutyCardAskWeight(menuButton, repo, dutyId, role, kg, own ? myId : std::nullopt, clock);
        });
        const auto linked = CrewWeight::of(repo, *seat);
        // Offered only where the weight can follow its source again; an empty weight passed to
        // setSeatWeight() asks for that.
        if (linked.canRelink())
            act(QStringLiteral("Follow the profile weight"), [&repo, dutyId, role, clock] {
                if (const auto d = Lookups::duty(repo, dutyId)) DutyActions(repo, clock).setSeatWeight(*d, role, std::nullopt);
            });
    }
    if (seat) {
        // The user id, or the name for a guest. othersBlock() builds its key the same way, so both
        // lead pickActing() to the same field for the same person.
        const QString personKey = seat->userId.value_or(seat->name.value_or(QString()));
        act(QStringLiteral("Acts as..."), [menuButton, &repo, dutyId, personKey, role] { pickActing(menuButton, repo, dutyId, personKey, role); });
    }
    // Does not depend on the seat being free: where the rules allow it, an occupied seat offers
    // this too.
    if (f.mayTake)
        act(QStringLiteral("Take this seat"), [&repo, dutyId, role, myId, clock] {
            const auto d = Lookups::duty(repo, dutyId);
            const auto p = Lookups::person(repo, myId);
            if (d && p) DutyActions(repo, clock).takeSeat(*d, role, *p);
        });
    act(seat ? QStringLiteral("Assign someone else") : QStringLiteral("Assign someone"),
        [menuButton, &repo, dutyId, role, clock] { dutyCardAssign(menuButton, repo, dutyId, role, clock); });
    // The two wordings do the same thing; only the label depends on whose seat it is.
    if (seat)
        act(own ? QStringLiteral("Leave this seat") : QStringLiteral("Free this seat"), [&repo, dutyId, role, clock] {
            if (const auto d = Lookups::duty(repo, dutyId)) DutyActions(repo, clock).clearSeat(*d, role);
        });
    menuButton->setMenu(menu);
    return menuButton;
}

// Gathers the facts about one seat, turns them into texts, and puts the row together with its
// menu, the "Take seat" button where allowed, and the bolts.
QWidget* seatRow(const TodayContext& ctx, const Duty& duty, CrewRole role, const QSet<QString>& rostered)
{
    Repo& repo = *ctx.repo;
    DutyCardSeatFacts f{.repo = repo, .role = role, .dutyId = duty.id(), .clock = ctx.clock};
    f.me = repo.signedInPerson();
    f.seat = duty.slot(role);
    f.person = f.seat ? Lookups::person(repo, f.seat->userId) : std::nullopt;
    f.own = f.me && f.seat && f.seat->userId == f.me->id();
    // Without stored preferences, a creator counts as acting in all roles.
    f.mayTake = DutyCrew::mayTake(duty, role, f.me, ctx.prefs ? ctx.prefs->creatorActsAsAllRoles() : true);
    const QString dutyId = f.dutyId;
    const DutyActions::Clock clock = f.clock;

    const DutyCardSeatTexts texts = dutyCardSeatTexts(f, rostered);
    QPushButton* take = nullptr;
    // The button appears only on a free seat. f.me is read below without a test, so this relies on
    // mayTake being false when nobody is signed in.
    if (!f.seat && f.mayTake) {
        const QString myId = f.me->id();
        take = TodayParts::button("take-seat-" + key(role), {}, QStringLiteral("Take seat"), [&repo, dutyId, role, myId, clock] {
            const auto d = Lookups::duty(repo, dutyId);
            const auto p = Lookups::person(repo, myId);
            if (d && p) DutyActions(repo, clock).takeSeat(*d, role, *p);
        });
    }
    QWidget* free = dutyCardSeatMenu(f);
    // For a seat that is taken, or that the person may not take, the first of the two trailing
    // widgets is null.
    QWidget* row = TodayParts::listRow("seat-" + key(role), f.seat ? QStringLiteral("person") : QStringLiteral("event_seat"), texts.title,
                                       texts.subtitle, {take, free});
    // The bolts go in after the row is complete, since dutyCardBoltAfter() searches its finished
    // layout.
    if (texts.rostered) dutyCardBoltAfter(row, 0, LinkedLook::bolt(QStringLiteral("roster")), "seat-roster-bolt-" + key(role));
    if (texts.profileBolt) dutyCardBoltAfter(row, 1, texts.profileBolt, "seat-weight-bolt-" + key(role));
    return row;
}

// Lists the people on board without a crew seat, each with buttons for the acting role and for
// removal, and a tap on the row to edit the function. With no entries it says "Nobody" and still
// offers "Add".
QWidget* othersBlock(const TodayContext& ctx, const Duty& duty, const QSet<QString>& rostered)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    Repo& repo = *ctx.repo;
    const QString dutyId = duty.id();
    const DutyActions::Clock addClock = ctx.clock;
    auto* add = TodayParts::button(QStringLiteral("add-other"), QStringLiteral("add"), QStringLiteral("Add"), {});
    add->setFlat(true);
    // Connected separately instead of passing a handler to button(), because the handler needs the
    // finished button as the widget its questions belong to.
    QObject::connect(add, &QPushButton::clicked, add, [add, &repo, dutyId, addClock] { dutyCardAddOther(add, repo, dutyId, addClock); });
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(TodayParts::text(QStringLiteral("Others on board"), false, true), 1);
    hl->addWidget(add);
    l->addWidget(header);
    const QList<OtherEntry> entries = duty.otherEntries();
    // Fetched once for the duty and searched for every entry in the loop.
    const QList<BoardingSet> boardingSets = Boarding::sets(duty);
    if (entries.isEmpty()) l->addWidget(TodayParts::text(QStringLiteral("Nobody"), true));
    for (const OtherEntry& e : entries) {
        const auto person = Lookups::person(repo, e.slot.userId);
        QString name = person ? person->formName() : e.slot.name.value_or(QString());
        const QString function = e.slot.function.value_or(QStringLiteral("Passenger"));
        // The subtitle is collected in pieces and joined at the end. A passenger whose 80 kg come
        // from the profile reads "Passenger · 80 kg · linked"; an acting role goes before the
        // weight and the boarding text after it.
        QStringList parts{function};
        const QString personKey = e.slot.userId.value_or(e.slot.name.value_or(QString()));
        // A stored role that cannot be parsed is ignored, and the entry shows only its function.
        if (const auto acting = duty.record().str(CrewSeating::actingKey(personKey)))
            if (const auto role = tryParseCrewRole(*acting)) parts.append("acts as " + ::title(*role));
        const auto kg = CrewWeight::kg(repo, e.slot);
        const Linked<double> weight = CrewWeight::of(repo, e.slot);
        parts.append(kg ? dutyCardKg(*kg) + " kg" + (!weight.override && weight.linked ? QStringLiteral(" · linked") : QString())
                        : QStringLiteral("weight missing"));
        // Boarding is mentioned only for entries that belong to a set, matched by entry key and
        // not by person.
        if (std::ranges::any_of(boardingSets, [&e](const BoardingSet& s) { return s.members.contains(e.key); }))
            parts.append(Boarding::describe(repo, duty, e.key));
        // Two different keys are in play: this one addresses the entry for removal and for its
        // function, while personKey addresses the acting role. Inside the loop this name also
        // hides the function key().
        const QString key = e.key;
        const DutyActions::Clock clock = ctx.clock;
        auto* acts = TodayParts::button("acting-" + key, QStringLiteral("swap_horiz"), {}, {});
        acts->setToolTip(QStringLiteral("Acts as..."));
        // No seat role is passed, because these people have no seat to fall back to.
        QObject::connect(acts, &QPushButton::clicked, acts, [acts, &repo, dutyId, personKey] { pickActing(acts, repo, dutyId, personKey, std::nullopt); });
        auto* remove = TodayParts::button("remove-other-" + key, QStringLiteral("close"), {}, [&repo, dutyId, key, clock] {
            if (const auto d = Lookups::duty(repo, dutyId)) DutyActions(repo, clock).removeOther(*d, key);
        });
        remove->setToolTip(QStringLiteral("Remove"));
        // The tap handler is needed to create the row, yet it wants the row itself. It therefore
        // captures a shared holder that is filled just after creation; the QPointer inside does
        // not own the row and turns null when the row goes.
        auto row = std::make_shared<QPointer<QWidget>>();
        QWidget* w = TodayParts::tapRow("other-" + key, QStringLiteral("person_outline"), name, parts.join(QStringLiteral(" · ")), {acts, remove},
                                        [row, &repo, dutyId, key, function, clock] {
                                            if (*row) dutyCardEditFunction(*row, repo, dutyId, key, function, clock);
                                        });
        *row = w;
        if (e.slot.userId && rostered.contains(*e.slot.userId))
            dutyCardBoltAfter(w, 0, LinkedLook::bolt(QStringLiteral("roster")), "other-roster-bolt-" + key);
        l->addWidget(w);
    }
    return box;
}

} // namespace

// Lets the user choose the role in which a person acts and stores it in a field of the duty that
// belongs to that person. slotRole is the role of their seat, or empty for somebody without one.
// An empty personKey ends it at once, since there would be no field to write to.
QCoro::Task<> pickActing(QPointer<QWidget> context, Repo& repo, QString dutyId, QString personKey, std::optional<CrewRole> slotRole)
{
    if (personKey.isEmpty() || !context) co_return;
    const QString field = CrewSeating::actingKey(personKey);
    // Starts from the seat's own role, which a valid stored role replaces. Somebody without either
    // sees no row marked.
    std::optional<CrewRole> current = slotRole;
    if (const auto duty = Lookups::duty(repo, dutyId))
        if (const auto stored = duty->record().str(field))
            if (const auto parsed = tryParseCrewRole(*stored)) current = parsed;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("acts-as-sheet"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(TodayParts::text(QStringLiteral("Acts as"), false, true));
    auto* sheet = new BottomSheet(context, content, {.maxHeightFraction = 0.8});
    for (CrewRole role : allCrewRoles) {
        auto* row = new QPushButton((current == role ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + ::title(role));
        row->setObjectName("acts-as-" + key(role));
        row->setCheckable(true);
        row->setChecked(current == role);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        const QString roleKey = key(role);
        // Each row closes the sheet with its role key as the answer, and the reset button closes
        // it with "none"; the code after the wait tells them apart.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, roleKey] { sheet->close(roleKey); });
        column->addWidget(row);
    }
    auto* reset = new QPushButton(slotRole ? "Back to the seat (" + ::title(*slotRole) + ")" : QStringLiteral("Not acting as anybody (a passenger)"));
    reset->setObjectName(QStringLiteral("acts-as-none"));
    reset->setIcon(materialIcon(QStringLiteral("restart_alt")));
    reset->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
    QObject::connect(reset, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("none")); });
    column->addWidget(reset);
    const std::optional<QVariant> answer = co_await sheet->open();
    // Dismissing the sheet is not the same as choosing "none": without an answer nothing is
    // written, while "none" clears the role.
    if (!answer || !answer->isValid()) co_return;
    const QString chosen = answer->toString();
    if (!Lookups::duty(repo, dutyId)) co_return;
    // "none" is written as JSON null; a role is written as its key, the text that
    // tryParseCrewRole() reads when the sheet opens again.
    repo.patch(Duty::recordType, dutyId, {{field, chosen == u"none" ? Json(nullptr) : toJson(chosen)}});
}

namespace {

// The helicopter to choose: those at the activity's base first, the duty's own one last when it
// is no longer in the fleet.
QComboBox* dutyCardHelicopterPick(const TodayContext& ctx, const Duty& duty, const Activity& activity, const std::optional<Helicopter>& heli)
{
    Repo& repo = *ctx.repo;
    auto* pick = new QComboBox;
    pick->setObjectName(QStringLiteral("duty-helicopter"));
    QList<Helicopter> fleet = Lookups::helicopters(repo);
    if (const QString baseId = activity.record().str("baseId").value_or(QString()); !baseId.isEmpty()) {
        // Those at the duty's base (or at none) first; where each is, from one walk of the rosters.
        const QHash<QString, QString> at = HelicopterLocation::heliBaseIds(repo, fleet);
        // A stable partition keeps the existing order within both groups. With base B1 and a fleet
        // of X at B1, Y at B2 and Z at no base, the list becomes X, Z, Y. An activity without a
        // base skips this and keeps the order of the lookup.
        std::stable_partition(fleet.begin(), fleet.end(), [&](const Helicopter& h) {
            const QString now = at.value(h.id());
            return now.isEmpty() || now == baseId;
        });
    }
    // Without this, a helicopter that has left the fleet would have no entry, and the box would
    // show a different one as chosen.
    if (heli && std::none_of(fleet.begin(), fleet.end(), [&](const Helicopter& h) { return h.id() == heli->id(); })) fleet.append(*heli);
    // Offered only while the duty has no known helicopter, so the box can set or change a
    // helicopter but not take it away. Its empty id marks it for the handler below.
    if (!heli) pick->addItem(QStringLiteral("No helicopter"), QString());
    // The signed-in user's own duty helicopter at this time, which may differ from the one on this
    // card. When there is none, no entry gets the mark.
    const std::optional<QString> onDuty = DutyHelicopter::idFor(repo.userId(), repo, ctx.now());
    for (const Helicopter& h : fleet) {
        pick->addItem(h.registration() + " - " + h.model(), h.id());
        if (h.id() == onDuty) {
            pick->setItemIcon(pick->count() - 1, dutyCardOnDutyIcon());
            pick->setItemData(pick->count() - 1, QStringLiteral("On duty"), Qt::ToolTipRole);
        }
    }
    // findData() gives -1 for an id that is not in the list, and max() turns that into entry 0.
    // That is "No helicopter" when the duty's helicopter is unknown, because it was added first.
    pick->setCurrentIndex(std::max(0, pick->findData(duty.helicopterId().value_or(QString()))));
    // Shown to all, chosen by those who may change the duty.
    const std::optional<Person> me = repo.signedInPerson();
    pick->setEnabled(me && DutyRules::canChange(*me, duty, repo));
    const QString dutyId = duty.id();
    // activated fires only when the user picks an entry, so setting the current index in code
    // never writes to the duty.
    QObject::connect(pick, &QComboBox::activated, pick, [&repo, dutyId, pick](int index) {
        const QString id = pick->itemData(index).toString();
        // Picking "No helicopter" changes nothing.
        if (id.isEmpty()) return;
        const auto h = Lookups::helicopter(repo, id);
        const auto config = h ? h->config() : std::nullopt;
        // Both fields change in one patch, because the stored configuration id belongs to the
        // previous helicopter. A helicopter without a configuration gets null there.
        repo.patch(Duty::recordType, dutyId, {{"helicopterId", toJson(id)}, {"heliConfig", config ? toJson(config->id) : Json()}});
    });
    return pick;
}

// Where the helicopter came from, or the way back to the one the roster or the base suggests.
QWidget* dutyCardHelicopterSource(Repo& repo, const Duty& duty, const Activity& activity)
{
    // Gives a bolt when the helicopter matches its source, a reset button when another one is
    // suggested, and null when there is neither; the caller passes that null on to its row.
    const QString dutyId = duty.id();
    const DutyCrew::HelicopterOrigin origin = DutyCrew::helicopterOrigin(repo, duty, activity);
    QWidget* source = nullptr;
    if (origin.kind == DutyCrew::HelicopterOrigin::Kind::roster) {
        source = LinkedLook::bolt(QStringLiteral("roster"));
        source->setObjectName(QStringLiteral("duty-helicopter-linked"));
    } else if (origin.kind == DutyCrew::HelicopterOrigin::Kind::baseFleet) {
        source = LinkedLook::bolt(QStringLiteral("the fleet of the base"));
        source->setObjectName(QStringLiteral("duty-helicopter-linked"));
    } else if (origin.suggestion) {
        // Copied out, since origin is gone by the time the button is pressed.
        const QString to = *origin.suggestion;
        source = TodayParts::button(QStringLiteral("helicopter-reset"), QStringLiteral("restart_alt"), {}, [&repo, dutyId, to] {
            const auto h = Lookups::helicopter(repo, to);
            const auto config = h ? h->config() : std::nullopt;
            // As in the drop-down box, the configuration is replaced together with the helicopter
            // it belongs to.
            repo.patch(Duty::recordType, dutyId, {{"helicopterId", toJson(to)}, {"heliConfig", config ? toJson(config->id) : Json()}});
        });
        source->setToolTip(origin.suggestionFromRoster ? QStringLiteral("Back to the roster's helicopter") : QStringLiteral("Back to the fleet of the base"));
    }
    return source;
}

// A small picture that opens the viewer when tapped. The tap area is fixed to the 72 by 50 of the
// picture, so change both sizes together. The handler keeps only the helicopter's id.
QWidget* dutyCardHelicopterPicture(Repo& repo, const Helicopter& heli)
{
    auto* tap = new TapArea;
    tap->setObjectName(QStringLiteral("duty-helicopter-picture"));
    tap->setToolTip(QStringLiteral("Show the picture"));
    auto* pl = new QVBoxLayout(tap);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new HelicopterPicture(repo, heli, {.width = 72, .height = 50, .cornerRadius = 8}));
    tap->setFixedSize(72, 50);
    const QString heliId = heli.id();
    QObject::connect(tap, &TapArea::tapped, tap, [tap, &repo, heliId] { HelicopterPictureViewer::open(tap, repo, heliId); });
    return tap;
}

// The cabin configuration in use, and the window to choose another.
QWidget* dutyCardConfiguration(Repo& repo, const Duty& duty, const Helicopter& heli)
{
    const QString dutyId = duty.id();
    const std::optional<QString> current = duty.record().str("heliConfig");
    // Empty when the helicopter gives no configuration for the stored id; the symbols then get an
    // empty name, for which the text "Basic" is supplied.
    const std::optional<HeliConfig> inUse = heli.config(current);
    auto* configure = new QPushButton;
    configure->setObjectName(QStringLiteral("duty-configuration"));
    auto* cl = new QHBoxLayout(configure);
    cl->setContentsMargins(12, 4, 12, 4);
    for (QWidget* part : std::initializer_list<QWidget*>{new IconLabel(QStringLiteral("tune"), 18), new QLabel(QStringLiteral("Configuration")),
                                                        new ConfigSymbols(inUse ? inUse->name : QString(),
                                                                          {.size = 22, .emptyText = QStringLiteral("Basic")})}) {
        // The parts lie on top of the button and would otherwise catch the clicks meant for it.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        cl->addWidget(part);
    }
    // A push button sizes itself by its own text and icon, not by a layout placed inside it.
    // Without this minimum it could be too small for its parts.
    configure->setMinimumSize(cl->sizeHint());
    // A copy for the handler, as the reference passed in may no longer be valid when the button is
    // clicked.
    const Helicopter shown = heli;
    QObject::connect(configure, &QPushButton::clicked, configure, [configure, &repo, dutyId, current, shown] {
        dutyCardChooseConfiguration(configure, repo, dutyId, current, shown);
    });
    return TodayParts::row({configure});
}

// "Fill from roster" while roster people are missing, "Remove all crew" (with an undo) while anyone sits;
// both only for those who may change the duty's crew, and a refusal said below them.
QWidget* dutyCardCrewButtons(const TodayContext& ctx, const Duty& duty, const Activity& activity, QWidget* section)
{
    Repo& repo = *ctx.repo;
    const std::optional<Person> me = repo.signedInPerson();
    // Null means no buttons at all, and dutyCard() then adds nothing to the section.
    if (!me || !DutyRules::canChange(*me, duty, repo)) return nullptr;
    const QString dutyId = duty.id();
    const DutyActions actions = ctx.actions();
    const int missing = static_cast<int>(actions.rosterMissing(duty).size());
    const DutyActions::Clock clock = ctx.clock;
    auto* refused = new RefusalLine(repo, {dutyId}, QStringLiteral("duty-crew"));
    // A guarded pointer for the handlers, because the line can be deleted separately from them.
    const QPointer<RefusalLine> told = refused;
    QPushButton* fill = nullptr;
    if (missing > 0) {
        const QString activityId = activity.id();
        fill = TodayParts::button(QStringLiteral("fill-from-roster"), QStringLiteral("event"),
                                  "Fill from roster (" + QString::number(missing) + ")", [&repo, dutyId, activityId, clock, section, told] {
                                      // Both records are looked up at the time of the click, and
                                      // if either is gone the button does nothing.
                                      const auto d = Lookups::duty(repo, dutyId);
                                      const auto a = Lookups::activity(repo, activityId);
                                      if (!d || !a) return;
                                      if (told) told->acted();
                                      // The message reports how many were added now; the number on
                                      // the button dates from when the card was built and can
                                      // differ.
                                      const int n = DutyActions(repo, clock).fillFromRoster(*d, *a);
                                      showMessage(section, counted(n, QStringLiteral("person"), QStringLiteral("people")) + QStringLiteral(" added from the roster"));
                                  });
    }
    QPushButton* clear = nullptr;
    // Others on board count as well, so the button also appears when every crew seat is free.
    if (!duty.crew().isEmpty() || !duty.otherEntries().isEmpty()) {
        clear = TodayParts::button(QStringLiteral("remove-all-crew"), QStringLiteral("group_remove"), QStringLiteral("Remove all crew"),
                                   [&repo, dutyId, clock, section, told] {
                                       const auto d = Lookups::duty(repo, dutyId);
                                       if (!d) return;
                                       if (told) told->acted();
                                       // The snapshot is the only thing the undo works from. It
                                       // travels by value inside the message's action, so it does
                                       // not depend on the card still being there.
                                       const DutyActions::CrewSnapshot snapshot = DutyActions(repo, clock).clearCrew(*d);
                                       // The message and the refusal listener are given the window
                                       // and not the section, so that they do not hang on a card
                                       // that may be replaced. A message already showing is hidden
                                       // first.
                                       QWidget* window = section->window();
                                       hideMessage(window);
                                       showMessage(window, QStringLiteral("All crew removed from the duty"),
                                                   {.persistent = true, .action = QStringLiteral("Undo"),
                                                    .onAction = [&repo, dutyId, snapshot, clock] {
                                                        DutyActions(repo, clock).restoreCrew(dutyId, snapshot);
                                                    }});
                                       // Once the server refuses it, the removal and its undo are no longer true.
                                       auto once = std::make_shared<QMetaObject::Connection>();
                                       *once = QObject::connect(&repo, &Repo::changeRefused, window, [once, dutyId, window](const QString& id) {
                                           // Refusals for other duties leave the listener in
                                           // place; the first one for this duty ends it. The
                                           // connection sits in a shared pointer because the
                                           // handler is created before connect() returns it.
                                           if (id != dutyId) return;
                                           QObject::disconnect(*once);
                                           hideMessage(window);
                                       });
                                   });
    }
    // Even without buttons the box is kept while the line has a refusal to tell. Otherwise the
    // line, which has no parent yet, has to be deleted here by hand.
    if (!fill && !clear && refused->text().isEmpty()) {
        delete refused;
        return nullptr;
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("duty-crew-buttons"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Either button may be null in this row, but not both.
    if (fill || clear) column->addWidget(TodayParts::row({fill, clear}));
    column->addWidget(refused);
    return box;
}

} // namespace

// Puts the section together from the helpers above, from the helicopter down to the last alarm.
// The caller receives a widget without a parent and has to place it.
QWidget* dutyCard(const TodayContext& ctx, const Duty& duty, const Activity& activity)
{
    Repo& repo = *ctx.repo;
    // Empty both when no helicopter is set and when its id is not found; the card says "No
    // helicopter" in either case.
    const auto heli = Lookups::helicopter(repo, duty.helicopterId());
    const QList<CrewRole> needed = activity.crewRoles();
    QStringList empty;
    for (CrewRole r : DutyCrew::emptySeats(duty, activity)) empty.append(label(r).toLower());
    // Three needed roles with one of them empty read "2 of 3 seats taken". This counts on
    // emptySeats() reporting only roles the activity needs.
    const int taken = static_cast<int>(needed.size() - empty.size());
    const QString summary = (heli ? heli->registration() : QStringLiteral("No helicopter")) + " · " + QString::number(taken) + " of " +
                            QString::number(needed.size()) + " seats taken";
    // Both warnings can apply at once and are then joined by a dot; with neither, the section gets
    // an empty warning text.
    QStringList warnings;
    if (!heli) warnings.append(QStringLiteral("No helicopter chosen"));
    if (!empty.isEmpty()) warnings.append("Nobody as " + empty.join(QStringLiteral(", ")));
    auto* section = new CollapsibleSection(QStringLiteral("mission.crew"), QStringLiteral("Crew and helicopter"),
                                           {.icon = QStringLiteral("groups"), .summary = summary,
                                            .warning = warnings.join(QStringLiteral(" · "))});
    section->setObjectName(QStringLiteral("duty-card"));

    QComboBox* pick = dutyCardHelicopterPick(ctx, duty, activity, heli);
    QWidget* source = dutyCardHelicopterSource(repo, duty, activity);
    QWidget* picture = heli ? dutyCardHelicopterPicture(repo, *heli) : nullptr;
    const QString callsign = activity.base() ? activity.base()->callsign() : QString();
    auto* heliLabel = new QLabel(callsign.trimmed().isEmpty() ? QStringLiteral("Helicopter") : "Helicopter · " + callsign);
    heliLabel->setObjectName(QStringLiteral("duty-helicopter-label"));
    // The picture and the source can be null here, when there is no helicopter or nothing to say
    // about where it came from.
    section->addWidget(TodayParts::row({picture, new IconLabel(QStringLiteral("flight"), 18), heliLabel, pick, source}));

    // A helicopter without configurations leaves nothing to choose, so the button is left out.
    if (heli && !heli->configs().isEmpty()) section->addWidget(dutyCardConfiguration(repo, duty, *heli));
    if (QWidget* buttons = dutyCardCrewButtons(ctx, duty, activity, section)) section->addWidget(buttons);

    // Worked out once for the whole card, then used for the roster bolts of both the seats and the
    // others on board.
    const QSet<QString> rostered = DutyCrew::rostered(DutyStart::rosterOf(repo, duty));
    // Seats appear in the order of the activity's crew roles, and only for roles it needs.
    for (CrewRole role : needed) section->addWidget(seatRow(ctx, duty, role, rostered));
    section->addWidget(othersBlock(ctx, duty, rostered));
    // The crew's last alarm and its answers; sending stays at the top of the tab.
    auto* lastAlarm = new CrewAlarmPanel(repo, duty.id(), duty.activityId(), false, true);
    lastAlarm->setObjectName(QStringLiteral("crew-alarm-last-panel"));
    section->addWidget(lastAlarm);
    return section;
}
