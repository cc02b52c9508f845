/*
 * Builds the page that edits one person's record and runs the login and removal steps behind its
 * buttons. A RepoBuilder calls build(), which looks the person up by userId_, works out what the
 * viewer may do and stacks the cards from that. The Person drawn there lives only as long as
 * build(), so callbacks hold the record id and the repo instead, and those that change a set of
 * ticks look the person up again first. The login coroutines call the server, and after a wait
 * they check that the page still exists before they touch it.
 */
#include "ui/admin/person_admin.h"

#include "model/base.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "operations/duty_actions.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/admin_api.h"
#include "ui/admin/rights_tree.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/sign_in_mail.h"
#include "ui/profile/op_prefs.h"
#include "ui/profile/private_details.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/tick_branch.h"
#include "ui/widgets/tick_tree.h"
#include "ui/widgets/toggle_switch.h"
#include "util/counted.h"
#include "util/dates.h"

#include "services/app_services.h"
#include "model/number.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown when there is no client to call with, and handed to refusalOr as the fallback text when a
// server call fails.
const QString personAdminOffline = QStringLiteral("Needs a connection to the server");

// The name is optional because only some of these lines need to be found again by object name. The
// muted property is a hook that a Qt style sheet can select on.
QLabel* personAdminSmall(const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setProperty("muted", true);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

// Changes a copy of the label's own font, so family and size stay as they were and only the weight
// differs.
QLabel* personAdminHeading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// A switch row: title and subtitle on the left, the switch on the right.
QWidget* personAdminSwitchRow(const QString& title, const QString& subtitle, bool on, bool enabled,
                              const QString& name, std::function<void(bool)> changed)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    // The title gets a name derived from the switch's, so person-active has its title at
    // person-active-title.
    t->setObjectName(name + QStringLiteral("-title"));
    texts->addWidget(t);
    texts->addWidget(personAdminSmall(subtitle));
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(name);
    toggle->setChecked(on);
    toggle->setEnabled(enabled);
    // Connected after setChecked, because that call emits toggled when the state changes. In the
    // other order, drawing a switch that is on would already write to the record.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [changed = std::move(changed)](bool v) { changed(v); });
    layout->addWidget(toggle);
    return row;
}

// The roster colour: 16 swatches, the current one ticked; only people managers pick.
QWidget* personAdminColourField(const Person& person, bool mayChange, const RightsTree::FieldWriter& writer)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("person-colour"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(personAdminHeading(QStringLiteral("Colour in the roster")));
    column->addWidget(personAdminSmall(mayChange ? QStringLiteral("Tells the teams apart in the roster. Only the office changes it.")
                                                 : QStringLiteral("Tells the teams apart in the roster. The office picks it.")));
    auto* swatches = new QWidget;
    auto* flow = new FlowLayout(swatches, 6, 6);
    // Compared with each palette entry below. A colour that is not in the palette leaves all
    // swatches without a tick.
    const quint32 current = person.color();
    for (const quint32 argb : Person::rosterPalette()) {
        auto* swatch = new QToolButton;
        // The name carries the full ARGB value in lower-case hex: 0xFF112233 gives
        // pick-color-ff112233.
        swatch->setObjectName(QStringLiteral("pick-color-") + QString::number(argb, 16).toLower());
        swatch->setFixedSize(28, 28);
        const bool isCurrent = argb == current;
        const QColor colour = QColor::fromRgba(argb);
        // The radius of 14 is half the fixed size of 28, which turns the square button into a
        // circle. colour.name() yields #rrggbb, so the alpha part does not reach the style sheet.
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; border: %2; }")
                                  .arg(colour.name(), isCurrent ? QStringLiteral("2px solid palette(window-text)") : QStringLiteral("none")));
        if (isCurrent) swatch->setIcon(materialIcon(QStringLiteral("check"), readableOn(colour)));
        swatch->setProperty("current", isCurrent);
        swatch->setToolTip(isCurrent ? QStringLiteral("Colour of ") + person.firstName() : QStringLiteral("Pick this colour"));
        // The current swatch, and every swatch for a viewer who may not change the colour, stays
        // without a handler, so a click there writes nothing. The value goes out as 64 bits
        // because an opaque colour does not fit a signed 32-bit number: 0xFF112233 is 4279312947.
        if (!isCurrent && mayChange)
            QObject::connect(swatch, &QToolButton::clicked, swatch, [writer, argb] { writer(QStringLiteral("rosterColor"), Json(std::int64_t(argb))); });
        flow->addWidget(swatch);
    }
    column->addWidget(swatches);
    return box;
}

// The helicopter types offered: every type name and helicopter model, and the person's own.
QStringList personAdminTypeChoices(const RecordLookup& lookup, const Person& person)
{
    // A set, because the same name can come from a type, from several helicopters and from the
    // person.
    QSet<QString> set;
    for (const HeliType& t : Lookups::heliTypes(lookup))
        if (const QString n = t.name().trimmed(); !n.isEmpty()) set.insert(n);
    // Inactive helicopters count too, so a model stays on offer when its last active machine is
    // retired.
    for (const Helicopter& h : Lookups::helicopters(lookup, {.includeInactive = true}))
        if (const QString m = h.model().trimmed(); !m.isEmpty()) set.insert(m);
    // The person's own types are added even if no type or helicopter carries them any more. The
    // chips in typesCard come from this list and its handler filters by it, so a type left out
    // here could be neither seen nor kept.
    for (const QString& own : person.aircraftTypes()) set.insert(own);
    QStringList out(set.begin(), set.end());
    // QSet has no fixed order, so without the sort the chips could change places from one build to
    // the next. The comparison is by character code, which puts capitals before small letters.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

PersonAdmin::PersonAdmin(PeopleServices services, QString userId, QWidget* parent)
    : QWidget(parent), services_(services), userId_(std::move(userId))
{
    setObjectName(QStringLiteral("person-admin"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // build() reads services_ and userId_, so both have to be set before the builder exists; the
    // initialiser list takes care of that. The builder becomes a child of this widget through the
    // layout, so the captured this outlives it.
    builder_ = new RepoBuilder(*services_.repo, [this] { return build(); });
    layout->addWidget(builder_);
}

void PersonAdmin::write(const QString& key, Json value)
{
    services_.repo->patch(Person::recordType, userId_, {{key, std::move(value)}});
}

// What the signed-in person may do on this page, decided once before it is built.
struct PersonAdmin::Rights {
    // Enables the colour swatches and the terminal switch, and lets the button that resets the
    // access overrides appear.
    bool manage = false;
    bool changeActive = false;
    bool seePrivate = false;
    // Enables both login buttons, the one that sends a mail and the one that opens the password
    // dialog.
    bool setPassword = false;
    // Decides whether the sign-out button is there at all, while logoutAll decides whether it can
    // be pressed for this person. A viewer can therefore see the button greyed out.
    bool offerLogoutAll = false;
    bool logoutAll = false;
    bool remove = false;

    // The viewer is empty when nobody is signed in and is passed on like that, so each rule has to
    // cope with an empty one. Two of the rules look at the viewer alone, the others also at the
    // person shown.
    static Rights of(const std::optional<Person>& viewer, const Person& person)
    {
        return {.manage = PeopleRules::canChangeOfficeFields(viewer),
                .changeActive = PeopleRules::canSetActive(viewer, person),
                .seePrivate = person.personalVisibleTo(viewer),
                .setPassword = PeopleRules::canChangeLogin(viewer, person),
                .offerLogoutAll = PeopleRules::canManageLogins(viewer),
                .logoutAll = PeopleRules::canSignOut(viewer, person),
                .remove = PeopleRules::canRemove(viewer, person.id())};
    }
};

// Returns a new widget tree on each call. Nothing connected in here may keep a reference to person
// or rights, as both are locals that end with this call, long before a button is pressed.
QWidget* PersonAdmin::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Person> found = Lookups::person(repo, userId_);
    // Reached when the id has no record, for instance when the page is built again after the
    // person was removed.
    if (!found) return new PageScaffold(QStringLiteral("Not found"), new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Not found")));
    const Person& person = *found;
    const std::optional<Person> viewer = repo.signedInPerson();
    const Rights rights = Rights::of(viewer, person);
    auto* body = new PageBody(680);
    body->addWidget(personCard(person, viewer, rights));
    body->addWidget(accessCard(person, viewer, rights));
    // Someone who is no pilot still gets the card while types are on record, so that these can be
    // seen and unticked.
    if (person.isPilot(repo.creatorActsAsAllRoles()) || !person.aircraftTypes().isEmpty()) body->addWidget(typesCard(person));
    body->addWidget(contactsCard(person));
    // The card is left out entirely, not just disabled, for a viewer who may not see private
    // details. The lambda adapts the signatures: the card hands over a const reference, while
    // writer takes its Json by value.
    if (rights.seePrivate)
        body->addWidget(makePrivateDetailsCard(person, [writer = writer()](const QString& key, const Json& value) { writer(key, value); },
                                               QStringLiteral("Only ") + person.firstName() +
                                                   QStringLiteral(" and the company (office, management) see these. All optional.")));
    body->addWidget(prefsCard(person));
    body->addWidget(loginCard(person, rights));
    if (rights.remove) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("person_remove")), QStringLiteral("Remove person"));
        remove->setObjectName(QStringLiteral("person-remove"));
        remove->setFlat(true);
        remove->setProperty("danger", true);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle. The other login buttons work the same way.
        connect(remove, &QPushButton::clicked, this, [this] { removePerson(); });
        auto* row = new QHBoxLayout;
        row->addWidget(remove);
        row->addStretch();
        body->columnLayout()->addLayout(row);
    }
    return new PageScaffold(person.fullName(), body);
}

// Captures the repo pointer and a copy of the id, not this, so a callback stays usable when the
// page is gone. The repo itself has to outlive every copy of the function.
std::function<void(const QString&, Json)> PersonAdmin::writer() const
{
    return [store = services_.repo, id = userId_](const QString& key, Json value) {
        store->patch(Person::recordType, id, {{key, std::move(value)}});
    };
}

// A missing field reads as an empty string, so callers can test isEmpty() without telling missing
// from blank.
QString PersonAdmin::text(const Person& person, const char* key)
{
    return person.record().str(QString::fromLatin1(key)).value_or(QString());
}

// A plain function that can be passed to textField as its transform; QString::trimmed is an
// overloaded member and does not convert directly.
QString PersonAdmin::trimmed(const QString& typed) { return typed.trimmed(); }

// Sets label and inputAt itself, overwriting what the caller put there, so callers fill in only
// extras such as helper text or keyboard. The transform runs on the typed text just before the
// write, not while the field is drawn. The record key also names the widget: firstName becomes
// person-firstName.
AutoField* PersonAdmin::textField(const char* key, const QString& label, const QString& value, AutoFieldOptions options,
                                  std::function<QString(const QString&)> transform)
{
    Repo* store = services_.repo;
    options.label = label;
    options.inputAt = storeInputAt(*store);
    const QString field = QString::fromLatin1(key);
    auto* f = new AutoField(value, [store, id = userId_, field, transform](const QString& typed) {
        store->patch(Person::recordType, id, {{field, toJson(transform(typed))}});
    }, options);
    f->setObjectName(QStringLiteral("person-") + field);
    return f;
}

QWidget* PersonAdmin::weightField(const Person& person)
{
    Repo* store = services_.repo;
    // Empty when no weight is on record, which leaves the field blank instead of showing 0.
    // QString::number drops trailing zeros, so 82.0 shows as 82 and 82.5 as 82.5.
    const std::optional<double> weight = person.record().real(u"weight");
    auto* f = new AutoField(weight ? QString::number(*weight) : QString(), [store, id = userId_](const QString& typed) {
        // Text that gives a number goes through DutyActions rather than a plain patch. Text that
        // gives none, such as an emptied field, writes a JSON null to weight.
        const std::optional<double> kg = Numbers::parseReal(typed);
        if (kg)
            DutyActions(*store).changeProfileWeight(id, *kg);
        else
            store->patch(Person::recordType, id, {{QStringLiteral("weight"), Json()}});
    }, {.label = QStringLiteral("Weight"), .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal,
        .inputAt = storeInputAt(*store)});
    f->setObjectName(QStringLiteral("person-weight"));
    return f;
}

QWidget* PersonAdmin::homeBaseChoice(const Person& person)
{
    auto* home = new QComboBox;
    home->setObjectName(QStringLiteral("person-home-base"));
    home->setPlaceholderText(QStringLiteral("Home base"));
    const QString homeId = text(person, "homeBaseId");
    for (const Base& base : Lookups::bases(*services_.repo)) {
        // The id travels as item data, since the handler below stores ids and two bases could
        // share a name.
        home->addItem(base.name(), base.id());
        if (base.id() == homeId) home->setCurrentIndex(home->count() - 1);
    }
    // Adding the first item to a combo box can select it. Without this line a person with no home
    // base, or with one that is not listed, could appear to have the first base; index -1 shows
    // the placeholder instead.
    if (home->findData(homeId) < 0) home->setCurrentIndex(-1);
    // activated fires only when the user picks an entry. currentIndexChanged would also fire for
    // the selection made above and write the field while the page is being drawn.
    connect(home, &QComboBox::activated, home, [home, writer = writer()](int index) {
        writer(QStringLiteral("homeBaseId"), toJson(home->itemData(index).toString()));
    });
    return home;
}

// The roles and, but for operations centres, the roster categories, as trees of ticks.
void PersonAdmin::addRoleTrees(SectionCard* card, const Person& person, const std::optional<Person>& viewer)
{
    Repo* store = services_.repo;
    const QString id = userId_;
    const auto writer = this->writer();
    card->addWidget(personAdminHeading(QStringLiteral("Roles")));
    // Looks the person up at the moment of the tick, so the new roles are worked out from the
    // current record and not from the one the tree was drawn with. If the person is gone by then,
    // nothing is written.
    auto* roles = new TickTree(RightsTree::roleNodes(viewer, person), [store, id, writer](const QList<TickNode>& leaves, bool ticked) {
        if (const std::optional<Person> p = Lookups::person(*store, id)) RightsTree::setRoles(writer, *p, leaves, ticked);
    });
    roles->setObjectName(QStringLiteral("person-roles-tree"));
    card->addWidget(roles);
    // Tests the record as drawn, so ticking or unticking that role shows its effect on the roster
    // tree with the next build.
    if (person.hasRole(UserRole::coc)) return;
    card->addWidget(personAdminHeading(QStringLiteral("Roster")));
    // Works like the role tree but goes through setRosterRoles, again with a person looked up at
    // the time of the tick.
    auto* roster = new TickTree(RightsTree::rosterNodes(viewer, person), [store, id, writer](const QList<TickNode>& leaves, bool ticked) {
        if (const std::optional<Person> p = Lookups::person(*store, id)) RightsTree::setRosterRoles(writer, *p, leaves, ticked);
    });
    roster->setObjectName(QStringLiteral("person-roster-tree"));
    card->addWidget(roster);
}

QWidget* PersonAdmin::personCard(const Person& person, const std::optional<Person>& viewer, const Rights& rights)
{
    const auto writer = this->writer();
    auto* card = new SectionCard(QStringLiteral("Person"), {.icon = QStringLiteral("badge")});
    auto* names = new QWidget;
    auto* namesRow = new QHBoxLayout(names);
    namesRow->setContentsMargins(0, 0, 0, 0);
    namesRow->addWidget(textField("firstName", QStringLiteral("First name"), text(person, "firstName"), {}, trimmed));
    namesRow->addWidget(textField("lastName", QStringLiteral("Last name"), text(person, "lastName"), {}, trimmed));
    card->addWidget(names);
    // Only adapts the signature, as for the private details: the field passes a const reference
    // and the copy is made in the call to writer.
    card->addWidget(makeGenderField(person, [writer](const QString& key, const Json& value) { writer(key, value); }));
    card->addWidget(personAdminColourField(person, rights.manage, writer));
    // The code is trimmed and put in capitals when it is saved, so " lumo " is stored as LUMO.
    card->addWidget(textField("shortCode", QStringLiteral("Short code"), person.shortCode(),
                              {.helperText = QStringLiteral("Shown in the roster when zoomed out, e.g. LUMO")},
                              [](const QString& t) { return t.trimmed().toUpper(); }));
    card->addWidget(weightField(person));
    card->addWidget(personAdminHeading(QStringLiteral("Home base")));
    card->addWidget(homeBaseChoice(person));
    // Takes the viewer and not the rights, because RightsTree builds the nodes from viewer and
    // person itself.
    addRoleTrees(card, person, viewer);
    // Off is written as null, not as false. The account switch below differs: it stores a real
    // true or false.
    card->addWidget(personAdminSwitchRow(QStringLiteral("Terminal staff"),
                                         QStringLiteral("Checks in passengers and cargo of line flights in the Terminal tab"),
                                         person.record().flag(u"terminalStaff"), rights.manage, QStringLiteral("person-terminal"),
                                         [writer](bool on) { writer(QStringLiteral("terminalStaff"), on ? Json(true) : Json()); }));
    const bool active = person.active();
    // The title states the present condition, not what the switch would do, and changes only when
    // the page is built again.
    card->addWidget(personAdminSwitchRow(
        active ? QStringLiteral("Account active") : QStringLiteral("Account inactive"),
        QStringLiteral("An inactive person stays in the app (roster, flights, history) but cannot sign in, and is signed out of every device at once"),
        active, rights.changeActive, QStringLiteral("person-active"), [writer](bool on) { writer(QStringLiteral("active"), on); }));
    return card;
}

QWidget* PersonAdmin::accessCard(const Person& person, const std::optional<Person>& viewer, const Rights& rights)
{
    auto* access = new SectionCard(QStringLiteral("Access"), {.icon = QStringLiteral("lock_open")});
    access->setObjectName(QStringLiteral("person-access"));
    // Ends the card early: a creator gets neither the tree nor the reset button, so no overrides
    // can be set from here.
    if (person.hasRole(UserRole::creator)) {
        access->addWidget(personAdminSmall(QStringLiteral("A creator has every page and function. This cannot be taken away."),
                                           QStringLiteral("person-access-creator")));
        return access;
    }
    Repo* store = services_.repo;
    const auto writer = this->writer();
    access->addWidget(personAdminSmall(QStringLiteral("Ticking a role above gives that role's pages and functions; "
                                                      "single items can be added or taken away here.")));
    // Same pattern as the role trees: the person is read again on each tick and setRights works
    // out what to write.
    auto* tree = new TickTree(RightsTree::accessNodes(viewer, person), [store, id = userId_, writer](const QList<TickNode>& leaves, bool ticked) {
        if (const std::optional<Person> p = Lookups::person(*store, id)) RightsTree::setRights(writer, *p, leaves, ticked);
    });
    tree->setObjectName(QStringLiteral("person-access-tree"));
    access->addWidget(tree);
    // Either list alone counts as an override: a person with nothing added but one page taken away
    // still gets the reset button.
    const bool overridden = !person.record().strings(u"accessAdd").isEmpty() || !person.record().strings(u"accessRemove").isEmpty();
    if (overridden && rights.manage) {
        auto* back = new QPushButton(materialIcon(QStringLiteral("restart_alt")), QStringLiteral("Back to what the roles give"));
        back->setObjectName(QStringLiteral("person-access-reset"));
        back->setFlat(true);
        // Both lists have to be emptied. Clearing only accessAdd would leave the pages named in
        // accessRemove taken away. They go out as two separate patches.
        connect(back, &QPushButton::clicked, back, [writer] {
            writer(QStringLiteral("accessAdd"), JsonArray());
            writer(QStringLiteral("accessRemove"), JsonArray());
        });
        access->addWidget(back);
    }
    return access;
}

QWidget* PersonAdmin::typesCard(const Person& person)
{
    Repo* store = services_.repo;
    auto* types = new SectionCard(QStringLiteral("Helicopter types"), {.icon = QStringLiteral("flight")});
    types->setObjectName(QStringLiteral("person-types"));
    types->addWidget(personAdminSmall(QStringLiteral("Types this pilot can fly. Everybody sees them on the People page.")));
    const QStringList choices = personAdminTypeChoices(*store, person);
    // Happens only when there is no named type, no helicopter with a model and no type on the
    // person either.
    if (choices.isEmpty()) {
        types->addWidget(personAdminSmall(QStringLiteral("No helicopter types yet: a creator adds helicopters in Admin > Helicopters."),
                                          QStringLiteral("person-types-none")));
        return types;
    }
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    const QStringList had = person.aircraftTypes();
    for (const QString& choice : choices) {
        auto* chip = new QPushButton(choice);
        chip->setObjectName(QStringLiteral("person-type-") + choice);
        chip->setCheckable(true);
        // Set before the handler is connected, as with the switches. Otherwise each type the
        // person already has would cause a write while the card is drawn.
        chip->setChecked(had.contains(choice));
        connect(chip, &QPushButton::toggled, chip, [store, id = userId_, writer = writer(), choice](bool on) {
            const std::optional<Person> p = Lookups::person(*store, id);
            if (!p) return;
            QSet<QString> set(p->aircraftTypes().begin(), p->aircraftTypes().end());
            if (on) set.insert(choice);
            else set.remove(choice);
            JsonArray list;
            // Walks the sorted choices instead of the set, so the stored list does not depend on
            // the order in which chips were clicked.
            for (const QString& c : personAdminTypeChoices(*store, *p))
                if (set.contains(c)) list.push_back(toJson(c));
            writer(QStringLiteral("aircraftTypes"), std::move(list));
        });
        flow->addWidget(chip);
    }
    types->addWidget(chips);
    return types;
}

QWidget* PersonAdmin::contactsCard(const Person& person)
{
    auto* contacts = new SectionCard(QStringLiteral("Contacts"), {.icon = QStringLiteral("contact_phone")});
    contacts->addWidget(textField("email", QStringLiteral("Company e-mail"), text(person, "email"), {.keyboard = KeyboardKind::email}, trimmed));
    // loginCard reads this same field: without an @ in it the mail button stays disabled and a
    // hint is shown.
    contacts->addWidget(textField("privateEmail", QStringLiteral("Private e-mail"), text(person, "privateEmail"),
                                  {.helperText = QStringLiteral("The login can be sent here"), .keyboard = KeyboardKind::email}, trimmed));
    contacts->addWidget(textField("phone", QStringLiteral("Phone"), text(person, "phone"), {.keyboard = KeyboardKind::phone}, trimmed));
    // The two flags are only displayed here; no control on this page writes them.
    contacts->addWidget(personAdminSmall(
        QStringLiteral("Phone ") + (person.record().flag(u"phonePublic") ? QStringLiteral("public") : QStringLiteral("not public")) +
        QStringLiteral(" · private e-mail ") +
        (person.record().flag(u"privateEmailPublic") ? QStringLiteral("public") : QStringLiteral("not public")) +
        QStringLiteral(". Each person decides this in their profile.")));
    return contacts;
}

QWidget* PersonAdmin::prefsCard(const Person& person)
{
    auto* prefsCard = new SectionCard(QString(), {});
    auto* prefs = new ListEntry(QStringLiteral("Operational preferences"),
                                {.icon = QStringLiteral("tune"), .subtitle = QStringLiteral("Bases, shifts and days off for the roster"),
                                 .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
    prefs->setObjectName(QStringLiteral("person-op-prefs"));
    // The name is copied into the lambda because person no longer exists when the row is tapped.
    // The title therefore shows the name as it was when the card was built.
    connect(prefs, &TapArea::tapped, this, [this, store = services_.repo, id = userId_, fullName = person.fullName()] {
        auto* prefsBody = new PageBody(720);
        prefsBody->addWidget(new OperationalPrefsSection(*store, id));
        pushPage(this, new PageScaffold(QStringLiteral("Preferences of ") + fullName, prefsBody));
    });
    prefsCard->addWidget(prefs);
    return prefsCard;
}

QWidget* PersonAdmin::loginCard(const Person& person, const Rights& rights)
{
    auto* login = new SectionCard(QStringLiteral("Login"), {.icon = QStringLiteral("key")});
    // A blank username counts as having no login. That changes this line and the captions of both
    // buttons in loginButtons.
    const QString username = text(person, "username").trimmed();
    auto* userLine = new QLabel(username.isEmpty() ? QStringLiteral("No login yet") : QStringLiteral("Username: ") + username);
    userLine->setObjectName(QStringLiteral("person-username"));
    login->addWidget(userLine);
    if (person.record().flag(u"mustChangePassword"))
        login->addWidget(personAdminSmall(QStringLiteral("Has not chosen their own password yet"), QStringLiteral("person-must-change")));
    // The types are checked first because as_string() throws on a value of another type. A record
    // without a text under "to" simply shows no line.
    if (const JsonObject& sent = person.record().map(u"loginSent"); sent.contains("to") && sent.at("to").is_string()) {
        const QString to = QString::fromStdString(std::string(sent.at("to").as_string()));
        const QString at = sent.contains("at") && sent.at("at").is_string() ? QString::fromStdString(std::string(sent.at("at").as_string())) : QString();
        // Keeps what stands before the first T, so YYYY-MM-DDThh:mm becomes YYYY-MM-DD. Text
        // without a T passes whole, and a missing time gives an empty string.
        login->addWidget(personAdminSmall(QStringLiteral("Login e-mailed to ") + to + QStringLiteral(" on ") + formDate(at.section(u'T', 0, 0)),
                                          QStringLiteral("person-login-sent")));
    }
    const QString privateEmail = text(person, "privateEmail").trimmed();
    login->addWidget(loginButtons(username, privateEmail, rights));
    // The same test that disables the mail button in loginButtons, so the hint names the cause.
    // The two conditions should be changed together.
    if (!privateEmail.contains(u'@'))
        login->addWidget(personAdminSmall(QStringLiteral("Add a private e-mail above to send the login by e-mail."), QStringLiteral("person-mail-hint")));
    return login;
}

// Sending the login, setting a password and signing out everywhere.
QWidget* PersonAdmin::loginButtons(const QString& username, const QString& privateEmail, const Rights& rights)
{
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 8, 8);
    auto* mail = new QPushButton(materialIcon(QStringLiteral("forward_to_inbox")),
                                 username.isEmpty() ? QStringLiteral("Create login and send by e-mail") : QStringLiteral("Send a new login by e-mail"));
    mail->setObjectName(QStringLiteral("person-send-login"));
    mail->setProperty("filled", true);
    // Needs both the right and an address. The address test only asks for an @ and does not check
    // the rest.
    mail->setEnabled(rights.setPassword && privateEmail.contains(u'@'));
    // Sends to the address as it was when the card was built, held by value in the lambda.
    connect(mail, &QPushButton::clicked, this, [this, privateEmail] { sendLoginByMail(this, services_, userId_, privateEmail); });
    flow->addWidget(mail);
    auto* password = new QPushButton(materialIcon(QStringLiteral("lock_reset")),
                                     username.isEmpty() ? QStringLiteral("Create login") : QStringLiteral("Set a new password"));
    password->setObjectName(QStringLiteral("person-set-password"));
    password->setEnabled(rights.setPassword);
    connect(password, &QPushButton::clicked, this, [this] { setPassword(); });
    flow->addWidget(password);
    if (rights.offerLogoutAll) {
        auto* out = new QPushButton(materialIcon(QStringLiteral("devices")), QStringLiteral("Log out on all devices"));
        out->setObjectName(QStringLiteral("person-logout-all"));
        out->setEnabled(rights.logoutAll);
        connect(out, &QPushButton::clicked, this, [this] { logoutAll(); });
        flow->addWidget(out);
    }
    return buttons;
}

QCoro::Task<> PersonAdmin::setPassword()
{
    // The page can be deleted while the dialog is open or a call is running. The pointer then
    // becomes null, so it is tested after each co_await before a member is used.
    QPointer<PersonAdmin> self(this);
    const std::optional<Person> person = Lookups::person(*services_.repo, userId_);
    if (!person) co_return;
    auto* dialog = new AskDialog(this, QStringLiteral("Login of ") + person->fullName(), QStringLiteral("Apply"));
    dialog->setObjectName(QStringLiteral("person-password-dialog"));
    auto* fields = new QWidget(dialog);
    auto* column = new QVBoxLayout(fields);
    auto* user = new QLineEdit(person->record().str(u"username").value_or(QString()));
    user->setObjectName(QStringLiteral("person-password-username"));
    user->setPlaceholderText(QStringLiteral("Username"));
    // Filled with a generated password, so the dialog can be applied without typing one.
    auto* secret = new QLineEdit(generatePassword());
    secret->setObjectName(QStringLiteral("person-password-new"));
    secret->setPlaceholderText(QStringLiteral("New password (8+)"));
    column->addWidget(user);
    column->addWidget(secret);
    dialog->setBody(fields);
    ModalResult<std::pair<QString, QString>> result;
    // The texts are read while the dialog is closing, as the line edits are deleted along with it.
    // Any code other than Accepted ends as an empty result.
    connect(dialog, &QDialog::finished, dialog, [result, user, secret](int code) {
        if (code == QDialog::Accepted)
            result.complete(std::pair{user->text(), secret->text()});
        else
            result.complete(std::nullopt);
    });
    // Covers a dialog that is destroyed without finishing, for example together with its parent
    // page; otherwise the coroutine would wait forever. After a normal close this runs as well, so
    // the code relies on the first completion being the one that counts.
    connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const std::optional<std::pair<QString, QString>> typed = co_await result;
    if (!self || !typed) co_return;
    // The shared pointer keeps the client alive during the call even if the session lets go of it.
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) {
        showMessage(this, personAdminOffline, {.error = true});
        co_return;
    }
    // The username is trimmed, but the password goes out exactly as typed, spaces included.
    const CallResult<JsonObject> set = co_await tryCall(AdminApi::setUserPassword(client, userId_, typed->second, typed->first.trimmed()));
    if (!self) co_return;
    if (!set) {
        showMessage(this, set.refusalOr(personAdminOffline), {.error = true});
        co_return;
    }
    // Waits for the sync so that the success message comes after it. This can take time, hence
    // another test of self afterwards.
    if (services_.sync) co_await services_.sync->syncNow();
    if (!self) co_return;
    showMessage(this, QStringLiteral("Login updated. Other devices of this person must sign in again."));
}

QCoro::Task<> PersonAdmin::logoutAll()
{
    QPointer<PersonAdmin> self(this);
    const std::optional<Person> person = Lookups::person(*services_.repo, userId_);
    if (!person) co_return;
    // Looked up before the question because its text needs the name; the call further down uses
    // only the id.
    const bool yes = co_await confirm(this, QStringLiteral("Log ") + person->fullName() + QStringLiteral(" out of all devices?"),
                                      QStringLiteral("Every device of ") + person->firstName() +
                                          QStringLiteral(" is signed out now. The password stays valid, so they can sign in again."),
                                      QStringLiteral("Log out all devices"));
    if (!yes || !self) co_return;
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    const CallResult<int> out = co_await tryCall(AdminApi::logoutUserEverywhere(client, userId_));
    if (!self) co_return;
    if (!out) {
        showMessage(this, out.refusalOr(personAdminOffline), {.error = true});
        co_return;
    }
    // The server answers with the number of sessions ended. Zero is a success too and gets its own
    // wording.
    const int ended = *out;
    showMessage(this, ended == 0 ? QStringLiteral("No device was signed in")
                                 : counted(ended, QStringLiteral("device")) +
                                       QStringLiteral(" signed out"));
}

QCoro::Task<> PersonAdmin::removePerson()
{
    QPointer<PersonAdmin> self(this);
    const std::optional<Person> person = Lookups::person(*services_.repo, userId_);
    if (!person) co_return;
    const bool yes = co_await confirm(this, QStringLiteral("Remove ") + person->fullName() + QStringLiteral("?"),
                                      QStringLiteral("The person disappears from the app and can no longer sign in. Their past flights and documents stay."),
                                      QStringLiteral("Remove"));
    if (!yes || !self) co_return;
    // Goes through the store and not through AdminApi, so unlike the two login flows it needs no
    // client.
    services_.repo->remove(Person::recordType, userId_);
    // Comes last because leaving the page may delete this widget, so no member may be used after
    // it. Without a page stack around it the page stays open and build() shows "Not found".
    if (PageStack* stack = PageStack::of(this)) stack->popToRoot();
}
