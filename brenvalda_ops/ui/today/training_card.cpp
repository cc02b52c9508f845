/*
 * Builds the training card of a duty: the kind of training, a role for each person on board, and
 * the picked checklists with their lines to grade. trainingCard() reads the viewer, the flight and
 * the right to grade once and hands them to the helpers as TrainingCardFacts. Each control then
 * writes a small field change to the duty record through trainingCardPatch(), and nothing here
 * refreshes the card itself. Handlers run long after the build, so they keep the store and the
 * duty's id, and those that build on existing values read the record again.
 */
#include "ui/today/training_card.h"

#include "model/checklists.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "skills/training.h"
#include "skills/training_rights.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/row_parts.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Suggestions only: the field stores whatever is typed, whether it is in this list or not.
const QStringList trainingCardKinds{
    QStringLiteral("Operator proficiency check (OPC)"), QStringLiteral("Licence proficiency check (LPC)"),
    QStringLiteral("Line check"), QStringLiteral("Type rating training"), QStringLiteral("Recurrent training"),
    QStringLiteral("Line training")};

// An empty set of changes is dropped, so callers can pass on a computed change without checking it
// and no needless write reaches the store.
void trainingCardPatch(Repo& repo, const QString& dutyId, const FieldChanges& changes)
{
    if (!changes.empty()) repo.patch(Duty::recordType, dutyId, changes);
}

QString trainingCardIcon(ChecklistAudience audience)
{
    return audience == ChecklistAudience::examiner ? QStringLiteral("verified") : QStringLiteral("school");
}

QLabel* trainingCardHeading(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    return l;
}

// Lets the viewer pick one checklist in a bottom sheet and adds it to the flight. It is a
// coroutine that waits while the sheet is open; the anchor is a QPointer and the duty is passed by
// id because the card or the record may be gone when it resumes.
QCoro::Task<> trainingCardPick(QPointer<QWidget> anchor, Repo& repo, QString dutyId)
{
    const SyncRecord* record = repo.get(dutyId);
    if (!anchor || !record) co_return;
    const QStringList picked = TrainingFlight(Duty(*record)).checklistIds();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("training-pick-sheet"));
    auto* l = new QVBoxLayout(content);
    BottomSheet* sheet = nullptr;
    QList<QPushButton*> entries;
    int candidates = 0;
    for (const Checklist& c : ChecklistLookups::checklists(repo)) {
        // Crew checklists are not for training. The count below includes entries already picked
        // and disabled, so the hint about missing checklists appears only when there are no
        // instructor or examiner checklists at all.
        if (c.audience() == ChecklistAudience::crew) continue;
        ++candidates;
        auto* entry = new QPushButton(materialIcon(trainingCardIcon(c.audience())), c.name() + "  ·  " + label(c.audience()));
        entry->setObjectName("training-pick-" + c.id());
        entry->setFlat(true);
        entry->setEnabled(!picked.contains(c.id()));
        entry->setProperty("checklistId", c.id());
        l->addWidget(entry);
        entries.append(entry);
    }
    if (candidates == 0)
        l->addWidget(TodayParts::text(QStringLiteral("No instructor or examiner checklists yet. The office makes them in the Checklists tab."), true));
    sheet = new BottomSheet(anchor, content, {});
    // Connected only now because the handler copies the sheet pointer, which was still null while
    // the entries were being made.
    for (QPushButton* entry : entries)
        QObject::connect(entry, &QPushButton::clicked, sheet, [sheet, entry] { sheet->close(entry->property("checklistId")); });
    const std::optional<QVariant> chosen = co_await sheet->open();
    // No value means the sheet was left without a choice.
    if (!chosen || !anchor) co_return;
    // The record pointer from before the wait is not used again. Adding to the duty as it is now
    // keeps checklists that were picked elsewhere while the sheet was open.
    if (const SyncRecord* now = repo.get(dutyId))
        trainingCardPatch(repo, dutyId, TrainingFlight(Duty(*now)).withChecklist(chosen->toString()));
}

// One line of a checklist with its result, if any. A viewer who may not grade gets the result as
// plain text; the others get a button whose menu sets or clears it.
QWidget* trainingCardResultLine(Repo& repo, const Duty& duty, const Checklist& checklist, const ChecklistSection& section,
                                const ChecklistItem& item, bool mayGrade)
{
    const TrainingFlight flight(duty);
    auto* row = new QWidget;
    row->setObjectName("training-line-" + section.id + "-" + item.id);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(8, 2, 4, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A line with text "Flaps" and value "UP" reads "Flaps ... UP"; without a value only the text
    // is shown.
    texts->addWidget(new QLabel(item.value.isEmpty() ? item.text : item.text + " ... " + item.value));
    const std::optional<TrainingResult> result = flight.result(checklist.id(), section.id, item.id);
    if (result) {
        QString sub = TrainingResult::label(result->result);
        // If the person who graded is not in the store, the result stands without a name.
        if (const std::optional<Person> by = Lookups::person(repo, result->by)) sub += " · " + by->fullName();
        auto* s = TodayParts::text(sub, true);
        s->setObjectName(QStringLiteral("training-result"));
        texts->addWidget(s);
    }
    l->addLayout(texts, 1);
    if (!mayGrade) {
        if (result) l->addWidget(new QLabel(TrainingResult::label(result->result)));
        return row;
    }
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("training-grade"));
    button->setToolTip(QStringLiteral("Result"));
    button->setPopupMode(QToolButton::InstantPopup);
    // Three looks: an open circle without a result, a cross for "unsat", and a tick for every
    // other result.
    const QString icon = !result ? QStringLiteral("radio_button_unchecked") : result->result == u"unsat" ? QStringLiteral("cancel")
                                                                                                        : QStringLiteral("check_circle");
    button->setIcon(materialIcon(icon, !result ? QColor() : result->result == u"unsat" ? ScreenColours::now().emphasis : ScreenColours::now().green));
    auto* menu = new QMenu(button);
    // Setting and clearing use the same key, made from checklist, section and item, so a grade
    // changes this one line and the change carries no other result.
    const QString key = TrainingFlight::resultKey(checklist.id(), section.id, item.id);
    const QString dutyId = duty.id();
    for (const QString& code : TrainingResult::keys()) {
        QAction* a = menu->addAction(TrainingResult::label(code));
        a->setObjectName("training-grade-" + code);
        QObject::connect(a, &QAction::triggered, button, [&repo, dutyId, key, code] {
            // Who and when are read at the click, not when the menu was built. The time comes from
            // the store's clock in UTC; with nobody signed in the grader is stored as an empty
            // text.
            const std::optional<QString>& me = repo.userId();
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
            trainingCardPatch(repo, dutyId, FieldChanges{{key, Json(TrainingResult{code, me.value_or(QString()), now}.toJson())}});
        });
    }
    QAction* clear = menu->addAction(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("training-grade-clear"));
    QObject::connect(clear, &QAction::triggered, button, [&repo, dutyId, key] {
        // Clearing writes a null under the line's key instead of leaving the key out of the
        // change, which would change nothing.
        trainingCardPatch(repo, dutyId, FieldChanges{{key, Json()}});
    });
    button->setMenu(menu);
    l->addWidget(button);
    return row;
}

} // namespace

// Matches anywhere in the text and ignores case, as the completer in the kind field does. "line"
// gives "Line check" and "Line training"; an empty text gives the whole list, since every text
// contains it.
QStringList TrainingCardTexts::suggestions(const QString& typed)
{
    QStringList out;
    for (const QString& kind : trainingCardKinds)
        if (kind.toLower().contains(typed.toLower())) out.append(kind);
    return out;
}

namespace {

// The duty's training and who looks at it, read once before building the card.
struct TrainingCardFacts {
    Repo* store;
    QString dutyId;
    // These two refer to objects of the caller, so the facts are good only while the card is being
    // built. Signal handlers must not capture them; they copy store and dutyId instead.
    const Duty& duty;
    const TrainingFlight& flight;
    std::optional<Person> viewer;
    bool mayGrade = false;
};

// The kind of training or check, with the usual kinds offered while typing.
void addTrainingCardKind(SectionCard* card, const TrainingCardFacts& f)
{
    Repo* store = f.store;
    const QString dutyId = f.dutyId;
    auto* kind = new QLineEdit(f.flight.kind());
    kind->setObjectName(QStringLiteral("training-kind"));
    kind->setPlaceholderText(QStringLiteral("Kind of training or check"));
    auto* completer = new QCompleter(trainingCardKinds, kind);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    kind->setCompleter(completer);
    // Compares with the record as it is now and writes only a real difference: " Line check " over
    // a stored "Line check" writes nothing.
    const auto storeKind = [store, dutyId](const QString& text) {
        const SyncRecord* r = store->get(dutyId);
        if (r && TrainingFlight(Duty(*r)).kind() != text.trimmed()) trainingCardPatch(*store, dutyId, TrainingFlight::kindChange(text));
    };
    // Choosing a suggestion stores it at once, without waiting for the field to lose focus. The
    // editingFinished that follows finds the same text and writes nothing more.
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), kind, storeKind);
    QObject::connect(kind, &QLineEdit::editingFinished, kind, [kind, storeKind] { storeKind(kind->text()); });
    card->addWidget(new QLabel(QStringLiteral("Kind of training or check")));
    card->addWidget(kind);
}

// One person on board and the training role they fly in; instructor and examiner come from the office.
QWidget* trainingCardRoleRow(const TrainingCardFacts& f, const CrewSeat& seat, const QString& userId)
{
    Repo* store = f.store;
    const QString dutyId = f.dutyId;
    const std::optional<Person>& viewer = f.viewer;
    const std::optional<Person> person = Lookups::person(*store, userId);
    auto* row = new QWidget;
    row->setObjectName("training-role-" + userId);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(new PersonAvatar(*store, person ? &person->record() : nullptr, 28));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(person ? person->fullName() : QStringLiteral("Someone")));
    texts->addWidget(TodayParts::text(title(seat.role), true));
    l->addLayout(texts, 1);
    auto* roles = new QComboBox;
    roles->setObjectName(QStringLiteral("training-role"));
    // The first entry carries an empty text as its data, which the handler below turns into "no
    // role".
    roles->addItem(QStringLiteral("No role"), QString());
    for (const QString& role : TrainingFlight::roles()) {
        roles->addItem(TrainingFlight::roleLabel(role), role);
        // Roles the viewer may not give stay in the list but are disabled, so a role someone else
        // gave can still be shown. count() - 1 is the entry added just above.
        if (!TrainingRights::canOffer(viewer, role))
            if (auto* model = qobject_cast<QStandardItemModel*>(roles->model()))
                model->item(roles->count() - 1)->setEnabled(false);
    }
    const std::optional<QString> current = f.flight.roleOf(userId);
    roles->setCurrentIndex(current ? roles->findData(*current) : 0);
    // Any role other than trainee counts as leading. Such a box is locked unless the viewer may
    // take that role away; a trainee's box, or one without a role, stays usable within the entries
    // offered.
    const bool leads = current && *current != u"trainee";
    roles->setEnabled(!leads || TrainingRights::canSetRole(viewer, current, std::nullopt));
    // activated comes only from the person's own choice, so the setCurrentIndex() above does not
    // write the role back to the store.
    QObject::connect(roles, qOverload<int>(&QComboBox::activated), roles, [store, dutyId, userId, roles](int index) {
        const QString role = roles->itemData(index).toString();
        trainingCardPatch(*store, dutyId, TrainingFlight::roleChange(userId, role.isEmpty() ? std::nullopt : std::optional(role)));
    });
    l->addWidget(roles);
    return row;
}

// A checklist picked for the flight, with its lines to grade and the way to remove it.
QWidget* trainingCardChecklist(const TrainingCardFacts& f, const Checklist& checklist, const QString& id)
{
    Repo* store = f.store;
    const QString dutyId = f.dutyId;
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("training-remove-checklist"));
    remove->setIcon(materialIcon(QStringLiteral("close")));
    remove->setToolTip(QStringLiteral("Remove from this flight"));
    // The list is taken from the record at the time of the click, so removing this checklist does
    // not bring back or drop others changed since the card was built.
    QObject::connect(remove, &QToolButton::clicked, remove, [store, dutyId, id] {
        if (const SyncRecord* r = store->get(dutyId)) trainingCardPatch(*store, dutyId, TrainingFlight(Duty(*r)).withoutChecklist(id));
    });
    // The subtitle counts graded lines against all lines of the checklist, for example "3 of 12
    // lines".
    auto* entry = new SectionCard(checklist.name(),
                                  {.subtitle = QStringLiteral("%1 · %2 of %3 lines")
                                                   .arg(label(checklist.audience()))
                                                   .arg(f.flight.done(checklist))
                                                   .arg(TrainingFlight::lines(checklist)),
                                   .icon = trainingCardIcon(checklist.audience()),
                                   .trailing = remove,
                                   .collapsible = true});
    entry->setObjectName("training-checklist-" + id);
    for (const ChecklistSection& section : checklist.sections()) {
        entry->addWidget(trainingCardHeading(section.title));
        for (const ChecklistItem& item : section.items)
            entry->addWidget(trainingCardResultLine(*store, f.duty, checklist, section, item, f.mayGrade));
    }
    return entry;
}

} // namespace

QWidget* trainingCard(Repo& repo, const Duty& duty)
{
    Repo* store = &repo;
    const QString dutyId = duty.id();
    const TrainingFlight flight(duty);
    const std::optional<Person> viewer = repo.signedInPerson();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
    // Worked out once for the whole card, with today's date as an input, so every line shares the
    // same answer until the card is built again.
    const bool mayGrade = TrainingRights::canGrade(viewer, flight, TrainingRights::dayOf(flight, todayIso(now)));
    const TrainingCardFacts f{.store = store, .dutyId = dutyId, .duty = duty, .flight = flight, .viewer = viewer, .mayGrade = mayGrade};

    auto* card = new SectionCard(QStringLiteral("Training"),
                                 {.subtitle = QStringLiteral("Roles go into the logbooks; checklists and results into the authority documents."),
                                  .icon = QStringLiteral("school")});
    card->setObjectName(QStringLiteral("training-card"));
    addTrainingCardKind(card, f);

    card->addWidget(trainingCardHeading(QStringLiteral("Roles on board")));
    const QList<CrewSeat> crew = duty.crew();
    int listed = 0;
    for (const CrewSeat& seat : crew) {
        // A seat can lack a person or hold an empty id; both count as empty. If that leaves
        // nobody, the hint below asks for the crew first.
        if (!seat.slot.userId || seat.slot.userId->isEmpty()) continue;
        ++listed;
        card->addWidget(trainingCardRoleRow(f, seat, *seat.slot.userId));
    }
    if (listed == 0) card->addWidget(TodayParts::text(QStringLiteral("Put the crew on the mission first."), true));

    // The pick goes on after the click has returned, and the card may be replaced while the sheet
    // is open; the QPointer then turns null and the pick stops.
    QPointer<QWidget> anchor(card);
    QPushButton* pick = TodayParts::button(QStringLiteral("training-add-checklist"), QStringLiteral("add"), QStringLiteral("Pick"),
                                           [anchor, store, dutyId] { trainingCardPick(anchor, *store, dutyId); });
    auto* heading = new QWidget;
    auto* hl = new QHBoxLayout(heading);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(trainingCardHeading(QStringLiteral("Instructor and examiner checklists")), 1);
    hl->addWidget(pick);
    card->addWidget(heading);
    int shown = 0;
    for (const QString& id : flight.checklistIds()) {
        const std::optional<Checklist> checklist = ChecklistLookups::checklist(repo, id);
        // A picked id whose checklist is not in the store gets no entry and is not counted as
        // shown.
        if (!checklist) continue;
        ++shown;
        card->addWidget(trainingCardChecklist(f, *checklist, id));
    }
    if (shown == 0) card->addWidget(TodayParts::text(QStringLiteral("None picked yet."), true));
    return card;
}
