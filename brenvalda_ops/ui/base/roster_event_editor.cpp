/*
 * Runs two dialogs, one for the roster event of a kind and day, one for a roster label, and writes
 * the outcome to the Repo. Each editor is a coroutine that builds its dialog, waits for it to
 * close and only then writes. The buttons put a word into a shared result string and accept the
 * dialog; an empty result means that nothing is written. In the event dialog the helpers work on
 * the coroutine's own groups list by reference, so chips, menu and attendance line show the same
 * unsaved choice.
 */
#include "ui/base/roster_event_editor.h"
#include "ui/widgets/dialog_closed.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "skills/skills.h"
#include "ui/widgets/material_icon.h"
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "services/repo.h"
#include "ui/widgets/person_picker.h"
#include "util/dates.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <functional>

namespace roster_event_editor {
namespace {

// Two people give "2 attending: " and both full names with a comma between them.
QString attendanceText(const QList<Person>& people)
{
    if (people.isEmpty()) return QStringLiteral("Nobody attending yet");
    QStringList names;
    for (const Person& p : people) names.append(p.fullName());
    return QString::number(people.size()) + QStringLiteral(" attending: ") + names.join(QStringLiteral(", "));
}

// The whole-group chips every event offers: everyone and each category.
void addFixedGroupChips(QDialog* dialog, QHBoxLayout* chips, Repo& repo, QStringList& groups, const std::function<void()>& refresh)
{
    // These are the strings kept in the event's groups: "all", or "cat:" with the key of a
    // category. Bases, roles and skills use prefixes of their own and get their chips elsewhere.
    QStringList fixed{QStringLiteral("all")};
    for (RosterCategory c : {RosterCategory::flightCrew, RosterCategory::medical, RosterCategory::office, RosterCategory::maintenance})
        fixed.append(QStringLiteral("cat:") + key(c));
    for (const QString& g : fixed) {
        auto* chip = new QToolButton(dialog);
        chip->setObjectName(QStringLiteral("event-group-") + g);
        chip->setCheckable(true);
        // Set before toggled is connected, so showing the stored choice does not run the handler
        // that edits groups.
        chip->setChecked(groups.contains(g));
        chip->setText(RosterEventLookups::eventGroupName(repo, g));
        // groups is the caller's list and has to outlive the chips. Removing before appending
        // keeps a group in the list at most once, even if it was stored twice.
        QObject::connect(chip, &QToolButton::toggled, dialog, [&groups, g, refresh](bool on) {
            groups.removeAll(g);
            if (on) groups.append(g);
            refresh();
        });
        chips->addWidget(chip);
    }
}

// The removable chips of bases, roles and skills, rebuilt by refreshPicked whenever the list changes.
QWidget* pickedGroupChips(QDialog* dialog, Repo& repo, QStringList& groups, const std::function<void()>& refresh,
                          std::function<void()>& refreshPicked)
{
    // Comes back without chips: the caller has to run refreshPicked once to show the groups
    // already stored.
    auto* picked = new QWidget(dialog);
    picked->setObjectName(QStringLiteral("event-picked-groups"));
    auto* pickedLayout = new QHBoxLayout(picked);
    pickedLayout->setContentsMargins(0, 0, 0, 0);
    // The function is stored in the caller's variable and also captures that variable by
    // reference, so that a chip can start the rebuild that replaces it. The variable must
    // therefore stay in place as long as the chips can be clicked.
    refreshPicked = [&repo, &groups, picked, pickedLayout, refresh, &refreshPicked] {
        while (QLayoutItem* item = pickedLayout->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        for (const QString& g : groups) {
            // "all" and "cat:" groups have fixed chips, so they are passed over here but stay in
            // the list. With "all" and "base:b7" in groups, one chip appears, for the base.
            if (!g.startsWith(u"base:") && !g.startsWith(u"role:") && !g.startsWith(u"skill:")) continue;
            auto* chip = new QToolButton(picked);
            chip->setObjectName(QStringLiteral("event-group-") + g);
            chip->setText(RosterEventLookups::eventGroupName(repo, g) + QStringLiteral("  ✕"));
            chip->setToolTip(QStringLiteral("Remove"));
            // g is copied into the handler, because the rebuild walks a list from which this entry
            // has just gone.
            QObject::connect(chip, &QToolButton::clicked, picked, [&groups, g, refresh, &refreshPicked] {
                groups.removeAll(g);
                refresh();
                // The chips go by deleteLater, so the clicked one may be replaced here.
                refreshPicked();
            });
            pickedLayout->addWidget(chip);
        }
    };
    return picked;
}

// The button whose menu adds or takes off a base, a role or a skill.
QToolButton* moreGroupsButton(QDialog* dialog, Repo& repo, QStringList& groups, const std::function<void()>& refresh,
                              std::function<void()>& refreshPicked)
{
    auto* more = new QToolButton(dialog);
    more->setObjectName(QStringLiteral("event-group-add"));
    more->setText(QStringLiteral("Base, role, skill"));
    more->setIcon(materialIcon(QStringLiteral("add")));
    more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    more->setToolTip(QStringLiteral("A base, a role or a skill"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("event-group-menu"));
    // The visible text is for the reader only; the action's data carries the group string, such as
    // "base:b7" for a base with the id b7.
    for (const Base& base : Lookups::bases(repo))
        menu->addAction(QStringLiteral("Base ") + base.name())->setData(QStringLiteral("base:") + base.id());
    menu->addSeparator();
    // Three roles are not offered. A stored group that names one of them would still get a
    // removable chip, since the chips go by the prefix alone.
    for (UserRole role : allUserRoles)
        if (role != UserRole::creator && role != UserRole::softwareSpecialist && role != UserRole::coc)
            menu->addAction(label(role))->setData(QStringLiteral("role:") + key(role));
    menu->addSeparator();
    for (const SkillNode& course : SkillLookups::skillTree(repo).courses())
        menu->addAction(QStringLiteral("Holds ") + course.name)->setData(QStringLiteral("skill:") + course.id);
    // Choosing an entry a second time takes the group off again. Both refreshes are needed: one
    // recounts the attendance, the other redraws the chips.
    QObject::connect(menu, &QMenu::triggered, dialog, [&groups, refresh, &refreshPicked](QAction* action) {
        const QString value = action->data().toString();
        if (groups.contains(value)) groups.removeAll(value);
        else groups.append(value);
        refresh();
        refreshPicked();
    });
    // The point (0, height) puts the menu under the button's lower left corner. popup returns at
    // once, without an event loop of its own.
    QObject::connect(more, &QToolButton::clicked, dialog, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    return more;
}

// "Remove the day" (for an event that exists), "Add person" and "Save"; each names the result.
QHBoxLayout* eventDialogButtons(QDialog* dialog, bool exists, QString& result)
{
    // Each handler sets result before accept(), because accept() closes the dialog and the waiting
    // coroutine then acts on the word. Closing by other means leaves result empty.
    auto* buttons = new QHBoxLayout;
    if (exists) {
        auto* remove = new QPushButton(QStringLiteral("Remove the day"), dialog);
        remove->setObjectName(QStringLiteral("event-remove"));
        QObject::connect(remove, &QPushButton::clicked, dialog, [&result, dialog] { result = QStringLiteral("delete"); dialog->accept(); });
        buttons->addWidget(remove);
    }
    buttons->addStretch();
    auto* add = new QPushButton(QStringLiteral("Add person"), dialog);
    add->setObjectName(QStringLiteral("event-add-person"));
    QObject::connect(add, &QPushButton::clicked, dialog, [&result, dialog] { result = QStringLiteral("add"); dialog->accept(); });
    buttons->addWidget(add);
    auto* save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName(QStringLiteral("event-save"));
    save->setProperty("filled", true);
    QObject::connect(save, &QPushButton::clicked, dialog, [&result, dialog] { result = QStringLiteral("save"); dialog->accept(); });
    buttons->addWidget(save);
    return buttons;
}

// Writes time, note and groups in one patch. An emptied field is set to an empty Json() instead of
// being left out, so that the old value does not stay behind. The people named one by one are not
// part of this patch.
void saveEventFields(Repo& repo, const QString& kind, const QString& day, const QString& timeText, const QString& noteText,
                     const QStringList& groups)
{
    FieldChanges patch = RosterEvent::keyFields(kind, day);
    patch.set(QStringLiteral("time"), timeText.isEmpty() ? Json() : toJson(timeText));
    patch.set(QStringLiteral("note"), noteText.isEmpty() ? Json() : toJson(noteText));
    JsonArray list;
    for (const QString& g : groups) list.push_back(toJson(g));
    patch.set(QStringLiteral("groups"), groups.isEmpty() ? Json() : Json(list));
    repo.patch(RosterEvent::recordType, RosterEvent::id(kind, day), patch);
}

} // namespace
} // namespace roster_event_editor

// kind and day are taken by value because they are used again after the waits. A missing event
// opens an empty form without "Remove the day", and saving writes under the id made from the same
// kind and day.
QCoro::Task<> RosterEventEditor::editEvent(QWidget* context, Repo& repo, QString kind, QString day)
{
    using namespace roster_event_editor;
    QPointer<QWidget> guard(context);
    const auto event = RosterEventLookups::rosterEvent(repo, kind, day);
    // A working copy that chips and menu change at once; the record gets it only through "Save" or
    // "Add person".
    QStringList groups = event ? event->groups() : QStringList();
    const QStringList named = event ? event->people() : QStringList();
    const QString title = RosterEventLookups::eventName(repo, kind) + QStringLiteral(", ") + formDate(day);

    // The parent is the window and not context itself, so the dialog can outlive context; guard
    // tells after each wait whether context is still there.
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roster-event-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* time = new QLineEdit(event ? event->record().str("time").value_or(QString()) : QString(), dialog);
    time->setObjectName(QStringLiteral("event-time"));
    time->setPlaceholderText(QStringLiteral("09:00"));
    time->setToolTip(QStringLiteral("Time (optional)"));
    layout->addWidget(new QLabel(QStringLiteral("Time (optional)"), dialog));
    layout->addWidget(time);
    layout->addWidget(new QLabel(QStringLiteral("Note (optional)"), dialog));
    auto* note = new QPlainTextEdit(event ? event->note() : QString(), dialog);
    note->setObjectName(QStringLiteral("event-note"));
    note->setFixedHeight(52);
    layout->addWidget(note);
    layout->addWidget(new QLabel(QStringLiteral("For whole groups"), dialog));
    auto* chips = new QHBoxLayout;
    auto* attendance = new QLabel(dialog);
    attendance->setObjectName(QStringLiteral("event-attendance"));
    attendance->setWordWrap(true);
    // groups is captured by reference to count the choice as it stands now, while named and day
    // are copies that do not change during the dialog.
    const std::function<void()> refresh = [&repo, &groups, named, day, attendance] {
        attendance->setText(attendanceText(RosterEventLookups::attendeesWith(repo, groups, named, day)));
    };
    addFixedGroupChips(dialog, chips, repo, groups, refresh);
    // Declared here and filled by pickedGroupChips, then shared with the menu button. It can be
    // called only after pickedGroupChips has run.
    std::function<void()> refreshPicked;
    chips->addWidget(pickedGroupChips(dialog, repo, groups, refresh, refreshPicked));
    chips->addWidget(moreGroupsButton(dialog, repo, groups, refresh, refreshPicked));
    chips->addStretch();
    layout->addLayout(chips);
    layout->addWidget(attendance);
    refresh();
    refreshPicked();

    QString result;
    layout->addLayout(eventDialogButtons(dialog, event.has_value(), result));
    QString timeText;
    QString noteText;
    // The dialog deletes itself on closing, so the texts are copied out while the input fields
    // still exist.
    QObject::connect(dialog, &QDialog::finished, dialog, [&, time, note] {
        timeText = time->text().trimmed();
        noteText = note->toPlainText().trimmed();
    });
    // Set up before open(), so that the closing cannot come before anyone waits for it.
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (result.isEmpty() || !guard) co_return;
    const QString id = RosterEvent::id(kind, day);
    // Removing the day ignores whatever was typed or chosen in the dialog.
    if (result == QLatin1String("delete")) {
        repo.remove(RosterEvent::recordType, id);
        co_return;
    }
    // "Add person" comes through here as well: the form is saved first, so dismissing the person
    // picker afterwards does not lose it.
    saveEventFields(repo, kind, day, timeText, noteText, groups);
    if (result != QLatin1String("add") || !guard) co_return;
    const auto person = co_await pickPerson(guard, repo, title, std::nullopt, true);
    if (!person || !guard) co_return;
    // Each person has a field of their own, so adding someone with the id u12 sets only "p.u12" to
    // true next to the key fields, and no list of people is rewritten.
    FieldChanges attend = RosterEvent::keyFields(kind, day);
    attend.set(QStringLiteral("p.") + person->id(), Json(true));
    repo.patch(RosterEvent::recordType, id, attend);
}

// Gives the label's id only after a save. Cancelling, removing and saving without a name all give
// none, so a caller cannot tell these apart by the result.
QCoro::Task<std::optional<QString>> RosterEventEditor::editRosterLabel(QWidget* context, Repo& repo, std::optional<QString> labelId)
{
    const auto label = labelId ? RosterEventLookups::rosterLabel(repo, *labelId) : std::nullopt;
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roster-label-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(340);
    const QString title = label ? QStringLiteral("Label") : QStringLiteral("New label");
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* name = new QLineEdit(label ? label->name() : QString(), dialog);
    name->setObjectName(QStringLiteral("label-name"));
    name->setPlaceholderText(QStringLiteral("Simulator, Medical check..."));
    layout->addWidget(new QLabel(QStringLiteral("Name"), dialog));
    layout->addWidget(name);
    // Starts from the label's present colour. If that is not among the swatches, none is checked
    // and the colour is kept until one is clicked.
    quint32 colour = label ? label->color() : RosterLabel::defaultColor;
    auto* colours = new QHBoxLayout;
    for (quint32 c : kLabelColours) {
        auto* b = new QToolButton(dialog);
        b->setObjectName(QStringLiteral("label-colour-%1").arg(c, 8, 16, QChar(u'0')));
        // Eight hex digits with leading zeros: 0xFF00AA11 gives "label-colour-ff00aa11". The
        // swatch property below drops the alpha part and becomes "#00aa11".
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setChecked(c == colour);
        b->setFixedSize(28, 28);
        b->setProperty("swatch", QColor::fromRgba(c).name());
        QObject::connect(b, &QToolButton::clicked, dialog, [&colour, c] { colour = c; });
        colours->addWidget(b);
    }
    layout->addLayout(colours);
    QString result;
    auto* buttons = new QHBoxLayout;
    if (label) {
        auto* remove = new QPushButton(QStringLiteral("Remove"), dialog);
        remove->setObjectName(QStringLiteral("label-remove"));
        QObject::connect(remove, &QPushButton::clicked, dialog, [&result, dialog] { result = QStringLiteral("remove"); dialog->accept(); });
        buttons->addWidget(remove);
    }
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName(QStringLiteral("label-save"));
    save->setProperty("filled", true);
    QObject::connect(save, &QPushButton::clicked, dialog, [&result, dialog] { result = QStringLiteral("save"); dialog->accept(); });
    QObject::connect(name, &QLineEdit::returnPressed, save, &QPushButton::click);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QString typed;
    // The name field goes with the dialog, so its text is taken while the dialog is finishing.
    QObject::connect(dialog, &QDialog::finished, dialog, [&typed, name] { typed = name->text().trimmed(); });
    name->setFocus();
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (result.isEmpty()) co_return std::nullopt;
    // A given id is kept even when no label was found for it; the dialog then reads "New label"
    // but saves under that id.
    const QString id = labelId.value_or(newId());
    if (result == QLatin1String("remove")) {
        // The record stays and is only marked as removed, unlike an event, which is taken out with
        // repo.remove.
        repo.patch(RosterLabel::recordType, RosterLabel::recordId(id), FieldChanges{{QStringLiteral("removed"), Json(true)}});
        co_return std::nullopt;
    }
    // A name of spaces only is empty after trimming, and nothing is written, not even a changed
    // colour.
    if (typed.isEmpty()) co_return std::nullopt;
    // Setting removed to an empty Json() takes back an earlier removal mark under the same id. The
    // colour is widened to 64 bits because a value such as 0xFF00AA11, 4278233617, does not fit a
    // signed 32-bit number.
    repo.patch(RosterLabel::recordType, RosterLabel::recordId(id),
                FieldChanges{{QStringLiteral("name"), toJson(typed)},
                             {QStringLiteral("color"), Json(static_cast<std::int64_t>(colour))},
                             {QStringLiteral("removed"), Json()}});
    co_return id;
}
