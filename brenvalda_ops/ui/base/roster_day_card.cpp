/*
 * Shows one shift of an activity on one day as a card and writes the edits made on it to the
 * roster records in the store. build() draws everything from the repo and the card keeps no copy
 * of it: an edit goes out through patch(), the store signals a change, and the gate calls build()
 * again. The edits that ask something first are coroutines, which wait for a dialog, check that
 * the card still exists and then write. openRosterDay() puts the card in a window with the extra
 * duties of the same activity and day.
 */
#include "ui/base/roster_day_card.h"
#include "ui/widgets/dialog_closed.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "roster/roster_moves.h"
#include "services/repo.h"
#include "ui/base/extra_duties.h"
#include "ui/base/roster_day_parts.h"
#include "ui/base/roster_helicopter_row.h"
#include "ui/base/roster_route_row.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scroll_area.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

// The card keeps just the activity, date and shift and looks the records up again whenever it
// needs them. It holds the repo by reference, so the repo must outlive it. The first build() runs
// directly, the later ones through the gate.
RosterDayCard::RosterDayCard(Repo& repo, QString activityId, QString date, Shift shift, QWidget* parent)
    : CardFrame(parent), repo_(repo), activityId_(std::move(activityId)), date_(std::move(date)), shift_(shift), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("roster-day-card"));
    // One redraw per round of changes, once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { build(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    build();
}

// The id follows from activity, date and shift alone, so it is known before the shift has a
// record, and add() can tell this roster from the others of the day by it.
QString RosterDayCard::rosterId() const { return Ids::roster(activityId_, date_, key(shift_)); }

// Writes to this shift's own record. Without the activity there are no key fields to write, so the
// change is dropped without a message.
void RosterDayCard::patch(const FieldChanges& changes)
{
    const auto activity = Lookups::activity(repo_, activityId_);
    if (!activity) return;
    // The key fields go along with every write because the record may not exist yet when the first
    // person or guest is added. The changes are set after them, so a change of the same name would
    // win.
    FieldChanges all = Roster::keyFields(*activity, date_, shift_);
    for (const auto& c : changes) all.set(c.first, c.second);
    repo_.patch(Roster::recordType, rosterId(), all);
}

void RosterDayCard::build()
{
    // deleteLater() keeps the old widgets alive until control is back in the event loop, in case a
    // handler of one of them is still running. Hiding them at once keeps the old and new content
    // from showing together, as a layout gives a hidden widget no room.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);
    const auto activity = Lookups::activity(repo_, activityId_);
    // When the activity is gone the card stays empty. content_ is already in place here, so the
    // next build() can replace it as usual.
    if (!activity) return;
    addHeading(v, *activity);

    // A shift without a record has no roster; people and guests then stay empty. Since people is
    // filled from a roster alone, *roster in the loop below is never read when there is none. Ids
    // without a person record are skipped.
    const auto roster = Lookups::roster(repo_, activityId_, date_, shift_);
    QList<Person> people;
    if (roster)
        for (const QString& id : roster->people())
            if (auto p = Lookups::person(repo_, id)) people.append(*p);
    // QString's plain comparison goes by character codes, not by the rules of a language, so
    // "Zulu" sorts before "alpha".
    std::sort(people.begin(), people.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
    const std::optional<QString> phoneHolder = roster ? roster->phoneUserId() : std::nullopt;
    for (const Person& p : people) v->addWidget(personLine(*roster, p, phoneHolder));
    QList<RosterGuest> guests = roster ? roster->guests() : QList<RosterGuest>{};
    std::sort(guests.begin(), guests.end(), [](const RosterGuest& a, const RosterGuest& b) { return a.name < b.name; });
    for (const RosterGuest& g : guests) v->addWidget(guestLine(g));
    if (people.isEmpty() && guests.isEmpty()) {
        auto* nobody = new QLabel(QStringLiteral("Nobody assigned"), content_);
        nobody->setObjectName(QStringLiteral("roster-day-nobody"));
        v->addWidget(nobody);
    }
    auto* add = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("Add person"), content_);
    add->setObjectName(QStringLiteral("roster-day-add"));
    // The local button hides the method of the same name, hence this->. The call returns at the
    // first wait inside add(), and the rest runs when the picker has closed.
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    v->addWidget(add, 0, Qt::AlignLeft);
    v->addWidget(new RosterHelicopterRow(repo_, activityId_, date_, shift_, content_));
    v->addWidget(new RosterRouteRow(repo_, activityId_, date_, shift_, content_));
}

// The activity, shift, its hours and the day, and the base's phone.
void RosterDayCard::addHeading(QVBoxLayout* v, const Activity& activity)
{
    QString title = activity.displayName() + QStringLiteral(" · ") + label(shift_);
    if (const auto window = activity.shiftWindowLabel(shift_)) title += QStringLiteral(" (") + *window + u')';
    title += QStringLiteral(" · ") + formDate(date_);
    auto* heading = new QLabel(title, content_);
    heading->setObjectName(QStringLiteral("roster-day-title"));
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    v->addWidget(heading);
    // An activity without a base and a base without a phone both give an empty string here and end
    // in the same text.
    const QString phone = activity.base() ? activity.base()->phone() : QString();
    auto* sub = new QLabel(phone.isEmpty() ? QStringLiteral("No base phone number") : QStringLiteral("Base phone ") + phone, content_);
    sub->setProperty("textStyle", QStringLiteral("bodySmall"));
    v->addWidget(sub);
}

// A person on the shift: the slot or roles, the phone and own hours, with buttons for the
// hours, the base phone and taking the person off.
QWidget* RosterDayCard::personLine(const Roster& roster, const Person& p, const std::optional<QString>& phoneHolder)
{
    QStringList parts;
    // A slot on this shift takes the place of the person's general roles, which are listed just
    // when there is no slot. The creator and softwareSpecialist roles are left out, so somebody
    // with no others gets no role text.
    if (const auto slot = roster.slotOf(p.id())) {
        parts.append(label(*slot));
    } else {
        QStringList roles;
        for (UserRole r : p.roles())
            if (r != UserRole::creator && r != UserRole::softwareSpecialist) roles.append(label(r));
        if (!roles.isEmpty()) parts.append(roles.join(QStringLiteral(", ")));
    }
    const bool holds = phoneHolder && *phoneHolder == p.id();
    if (holds) parts.append(QStringLiteral("has the base phone"));
    const auto own = RosterPersonTimes::timeOf(roster, p.id());
    if (own) parts.append(own->label());
    QHBoxLayout* row = nullptr;
    auto* line = RosterDayParts::line(content_, QStringLiteral("person"), p.fullName(), parts.join(QStringLiteral(" · ")), &row);
    line->setObjectName(QStringLiteral("roster-day-person-") + p.id());
    // The handlers run long after build() has returned, when p and roster no longer refer to
    // anything, so they capture a copy of the id.
    const QString id = p.id();
    auto* time = iconButton(QStringLiteral("roster-time-") + id, own ? QStringLiteral("more_time") : QStringLiteral("schedule"),
                            QStringLiteral("Start and end time"), line, {.autoRaise = true});
    connect(time, &QToolButton::clicked, this, [this, id] { editTime(id); });
    row->addWidget(time);
    auto* ph =
        iconButton(QStringLiteral("roster-phone-") + id, holds ? QStringLiteral("phone_in_talk") : QStringLiteral("phone"),
                   holds ? QStringLiteral("Has the base phone") : QStringLiteral("Give the base phone"), line, {.autoRaise = true});
    // The button is a switch. For the holder it writes null, which leaves the shift without a
    // holder; for anybody else it writes the person's id, which also takes the phone from the
    // present holder, as the record has one phoneUserId. holds is the state at drawing time, and a
    // redraw brings a new handler.
    connect(ph, &QToolButton::clicked, this, [this, id, holds] {
        patch(FieldChanges{{QStringLiteral("phoneUserId"), holds ? Json() : Json(toJson(id))}});
    });
    row->addWidget(ph);
    auto* remove = iconButton(QStringLiteral("roster-remove-") + id, QStringLiteral("remove_circle_outline"),
                              QStringLiteral("Remove from this day"), line, {.autoRaise = true});
    connect(remove, &QToolButton::clicked, this, [this, id] { removePerson(id); });
    row->addWidget(remove);
    return line;
}

// A guest of the shift: what kind and the mass, and the button that takes the guest off.
QWidget* RosterDayCard::guestLine(const RosterGuest& g)
{
    // The kinds male and female share one text, and a kind that is neither of these nor passenger
    // falls through to the last. A male guest with weight 82.5 reads "Standard mass · 82.5 kg";
    // without a weight the second part is left out.
    QString what = g.kind == QLatin1String("male") || g.kind == QLatin1String("female") ? QStringLiteral("Standard mass")
                   : g.kind == QLatin1String("passenger")                              ? QStringLiteral("Passenger")
                                                                                       : QStringLiteral("Without the app");
    if (g.weight) what += QStringLiteral(" · ") + QString::number(g.weight->toDouble()) + QStringLiteral(" kg");
    QHBoxLayout* row = nullptr;
    auto* line = RosterDayParts::line(content_, QStringLiteral("person_outline"), g.name, what, &row);
    line->setObjectName(QStringLiteral("roster-day-guest-") + g.id);
    auto* remove = iconButton(QStringLiteral("roster-remove-guest-") + g.id, QStringLiteral("remove_circle_outline"),
                              QStringLiteral("Remove from this day"), line, {.autoRaise = true});
    const QString id = g.id, name = g.name;
    connect(remove, &QToolButton::clicked, this, [this, id, name] { removeGuest(id, name); });
    row->addWidget(remove);
    return line;
}

// Puts a picked person or guest on the shift. A person is first taken off the same shift of other
// activities on that day, then added here. The rosters are read after the wait, as the store may
// have changed while the picker was open.
QCoro::Task<> RosterDayCard::add()
{
    QPointer<RosterDayCard> self(this);
    const auto activity = Lookups::activity(repo_, activityId_);
    if (!activity) co_return;
    const QString title = QStringLiteral("Who is on ") + activity->displayName() + QStringLiteral(", ") + label(shift_).toLower() +
                          QStringLiteral(" shift ") + formDate(date_) + u'?';
    const auto choice = co_await pickRosterPerson(this, repo_, title);
    // The window can be closed during the wait, which leaves self null, so no member may be
    // touched before this test.
    if (!self || !choice) co_return;
    if (!choice->person) {
        // A guest has no person record: everything known is stored as JSON in one field, "g." plus
        // a new id. The same name entered twice therefore gives two guests, and other activities
        // are not searched for it.
        const RosterGuest guest{newId(), choice->name.value_or(QString()),
                                choice->weight ? std::optional<Number>(*choice->weight) : std::nullopt, choice->kind};
        patch(FieldChanges{{QStringLiteral("g.") + guest.id, Json(guest.toJson())}});
        co_return;
    }
    const Person& person = *choice->person;
    const QString id = person.id();
    const QString self_id = rosterId();
    // The lookup asks for this shift alone, so somebody rostered for another shift of the day
    // stays there.
    for (const Roster& other : Lookups::rostersOn(repo_, date_, {.shift = shift_})) {
        if (other.id() == self_id || !other.includes(id)) continue;
        // The person is taken out field by field, with null for each. Own hours, slot and phone
        // must go too, or that roster would still name somebody who is no longer on it.
        FieldChanges off{{Roster::personKey(id), Json()}, {RosterPersonTimes::timeKey(id), Json()}};
        if (const auto slot = other.slotOf(id)) off.set(QStringLiteral("team.") + key(*slot), Json());
        if (other.phoneUserId() == id) off.set(QStringLiteral("phoneUserId"), Json());
        // patch() writes to this card's record, so the other roster is changed through the repo.
        // It exists already and needs no key fields.
        repo_.patch(Roster::recordType, other.id(), off);
        const auto from = Lookups::activity(repo_, other.activityId());
        showMessage(this, person.fullName() + QStringLiteral(" moved from ") + (from ? from->displayName() : QStringLiteral("another base")) +
                              QStringLiteral(" to ") + activity->displayName());
    }
    const auto roster = Lookups::roster(repo_, activityId_, date_, shift_);
    FieldChanges on{{Roster::personKey(id), true}};
    // The phone goes to the new person when nobody holds it: the first person on an empty shift
    // gets it, and the second leaves it where it is.
    if (!roster || !roster->phoneUserId()) on.set(QStringLiteral("phoneUserId"), id);
    patch(on);
}

// Asks for the person's own start and end and stores both in one field. Without a roster or
// activity there is nothing to show or change, and no dialog opens.
QCoro::Task<> RosterDayCard::editTime(QString personId)
{
    QPointer<RosterDayCard> self(this);
    const auto roster = Lookups::roster(repo_, activityId_, date_, shift_);
    const auto activity = Lookups::activity(repo_, activityId_);
    if (!roster || !activity) co_return;
    const auto current = RosterPersonTimes::timeOf(*roster, personId);
    const ShiftTimes times = activity->shiftTimes(shift_);
    auto* dialog = new AskDialog(this, QStringLiteral("Start and end time"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("roster-time-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("roster-time-save"));
    auto* body = new QWidget(dialog);
    auto* grid = new QHBoxLayout(body);
    QLineEdit* fields[2];
    QLabel* errors[2];
    // The activity's times, or 08:30 and 14:00 where it has none, are mere placeholders. A field
    // left blank is read as blank, not as the time shown in grey.
    const QString hints[2] = {times.start.value_or(QStringLiteral("08:30")), times.end.value_or(QStringLiteral("14:00"))};
    const QString names[2] = {QStringLiteral("roster-time-start"), QStringLiteral("roster-time-end")};
    const QString values[2] = {current ? current->from : QString(), current ? current->until : QString()};
    for (int i = 0; i < 2; ++i) {
        auto* col = new QVBoxLayout;
        col->addWidget(new QLabel(i == 0 ? QStringLiteral("From") : QStringLiteral("Until"), body));
        fields[i] = new QLineEdit(values[i], body);
        fields[i]->setObjectName(names[i]);
        fields[i]->setPlaceholderText(hints[i]);
        fields[i]->setInputMethodHints(Qt::ImhPreferNumbers);
        col->addWidget(fields[i]);
        errors[i] = new QLabel(body);
        errors[i]->setObjectName(names[i] + QStringLiteral("-error"));
        col->addWidget(errors[i]);
        grid->addLayout(col);
    }
    dialog->setBody(body);
    // Blank is accepted; other text must pass RosterTime::valid(), and one bad field switches Save
    // off. The loop runs on after a bad field so that each gets its own message.
    const auto check = [fields, errors, dialog] {
        bool ok = true;
        for (int i = 0; i < 2; ++i) {
            const QString t = fields[i]->text().trimmed();
            const bool bad = !t.isEmpty() && !RosterTime::valid(t);
            errors[i]->setText(bad ? QStringLiteral("hh:mm") : QString());
            ok &= !bad;
        }
        dialog->actionButton()->setEnabled(ok);
    };
    for (QLineEdit* f : fields) connect(f, &QLineEdit::textChanged, dialog, check);
    // Run once by hand, as the values set before the connection send no textChanged.
    check();
    // "No time" and Save both end in accept(), and this flag tells them apart. With it set the
    // typed texts are ignored, so "No time" works even while a bad time keeps Save off.
    auto cleared = std::make_shared<bool>(false);
    if (current) {
        auto* none = new QPushButton(QStringLiteral("No time"), dialog);
        none->setObjectName(QStringLiteral("roster-time-none"));
        dialog->layout()->addWidget(none);
        connect(none, &QPushButton::clicked, dialog, [dialog, cleared] {
            *cleared = true;
            dialog->accept();
        });
    }
    const ModalResult<int> closed = dialogClosed(dialog);
    auto texts = std::make_shared<std::pair<QString, QString>>();
    // The texts are copied at the moment of accepting, while the fields exist. After the wait the
    // coroutine reads this pair and leaves the dialog's widgets alone.
    connect(dialog, &QDialog::accepted, dialog, [texts, fields] { *texts = {fields[0]->text().trimmed(), fields[1]->text().trimmed()}; });
    dialog->open();
    const std::optional<int> code = co_await closed;
    if (!self || !code || *code != QDialog::Accepted) co_return;
    const RosterTime time = *cleared ? RosterTime{} : RosterTime{texts->first, texts->second};
    const std::optional<QString> stored = time.stored();
    patch(FieldChanges{{RosterPersonTimes::timeKey(personId), stored ? Json(toJson(*stored)) : Json()}});
}

QCoro::Task<> RosterDayCard::removePerson(QString personId)
{
    QPointer<RosterDayCard> self(this);
    const auto person = Lookups::person(repo_, personId);
    if (!person) co_return;
    const bool sure = co_await confirmDelete(this, person->fullName() + QStringLiteral(" from this day"));
    if (!self || !sure) co_return;
    // Read after the answer, because the slot and the phone may have changed while the question
    // was open, and they decide which fields are cleared.
    const auto roster = Lookups::roster(repo_, activityId_, date_, shift_);
    if (!roster) co_return;
    FieldChanges off{{Roster::personKey(personId), Json()}, {RosterPersonTimes::timeKey(personId), Json()}};
    if (const auto slot = roster->slotOf(personId)) off.set(QStringLiteral("team.") + key(*slot), Json());
    // Cleared just when this person is the holder, so taking somebody else off leaves the phone
    // alone. Nobody inherits it; the next person added does.
    if (roster->phoneUserId() == personId) off.set(QStringLiteral("phoneUserId"), Json());
    patch(off);
}

QCoro::Task<> RosterDayCard::removeGuest(QString guestId, QString name)
{
    QPointer<RosterDayCard> self(this);
    const bool sure = co_await confirmDelete(this, name + QStringLiteral(" from this day"));
    if (!self || !sure) co_return;
    // The guest is one field, so a single null removes it and no roster has to be read first.
    patch(FieldChanges{{QStringLiteral("g.") + guestId, Json()}});
}

// Returns at once with the window open. It deletes itself on closing, so the pointer is good until
// then. Edits are written as they are made, and Close has nothing to save.
QWidget* openRosterDay(QWidget* from, Repo& repo, const QString& activityId, const QString& date, Shift shift)
{
    auto* dialog = new QDialog(from->window());
    dialog->setObjectName(QStringLiteral("roster-day-sheet"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(formDate(date));
    dialog->resize(520, 640);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new RosterDayCard(repo, activityId, date, shift, dialog));
    layout->addWidget(new ExtraDutiesCard(repo, activityId, date, dialog));
    layout->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("roster-day-close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
    return dialog;
}
