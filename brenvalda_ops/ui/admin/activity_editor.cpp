/*
 * Builds the page on which one activity is edited: a column of cards, where the controls made here
 * write into the repo as they are used, with no save step. The constructor hands AdminEditPage a
 * builder that looks the activity up by id and assembles the cards. Most controls share one write
 * callback that patches a single key of the record; shift times look the activity up again first,
 * and removal runs as a coroutine behind a confirmation. Handlers run after the builder has
 * returned, so they capture ids, strings and lists by value. Chips and checkboxes toggle against
 * the lists read when their card was built.
 */
#include "ui/admin/activity_editor.h"

#include "duty/activity_category.h"
#include "forms/form_catalog.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/activity_cards.h"
#include "ui/admin/duty_tasks_section.h"
#include "ui/admin/text_list_editor.h"
#include "ui/shared/alarm/alarm_text_dialog.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"
#include "util/names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

using ActivityWrite = std::function<void(const QString& key, Json value)>;

// The label comes back without a parent, so the caller has to add it to a layout or card that
// takes it over. Without a name the object name stays unset.
QLabel* activityEditorNote(const QString& text, const QString& name = {})
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// One settings row: title and optional subtitle on the left, taking the spare width, and the
// switch on the right. The switch gets the plain name and the subtitle the same name with
// "-subtitle", so "activity-hho" would give "activity-hho-subtitle".
QWidget* activityEditorSwitchRow(const QString& name, const QString& title, const QString& subtitle, bool on, std::function<void(bool)> changed)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(title, row));
    if (!subtitle.isEmpty()) {
        auto* sub = activityEditorNote(subtitle, name + QStringLiteral("-subtitle"));
        sub->setParent(row);
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setObjectName(name);
    // Set before the signal is connected, so that showing the stored state does not call changed
    // and write the same value back while the page is being built.
    toggle->setChecked(on);
    QObject::connect(toggle, &ToggleSwitch::toggled, toggle, std::move(changed));
    h->addWidget(toggle);
    return row;
}

// Callers connect to clicked, which setChecked does not emit, so the initial state triggers no
// write. Qt flips a checkable button before it emits clicked: by the time a handler runs, the chip
// already shows its new state.
QPushButton* activityEditorChip(const QString& text, const QString& name, bool selected)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setProperty("chip", true);
    b->setCheckable(true);
    b->setChecked(selected);
    return b;
}

JsonArray activityEditorKeys(const QStringList& keys)
{
    JsonArray out;
    for (const QString& k : keys) out.push_back(toJson(k));
    return out;
}

// The arguments are taken by value because the coroutine is suspended while the dialog is open,
// long after the click handler that started it has returned. References to the handler's id or
// name could dangle by then.
QCoro::Task<> activityEditorRemove(QPointer<QWidget> from, QPointer<Repo> repo, QString id, QString name)
{
    // The widget is also the parent of the dialog, so nothing is asked once it is gone or hidden,
    // for example when its page is no longer the one on show.
    if (!from || !from->isVisible()) co_return;
    const bool ok = co_await confirm(from, QStringLiteral("Remove ") + name + QStringLiteral("?"),
                                     QStringLiteral("The activity disappears from the app. Documents already generated stay in their folders."),
                                     QStringLiteral("Remove"));
    // The repo may have been destroyed while the dialog waited, so its pointer is tested again
    // after the await. Cancelling leaves the record and the page as they were.
    if (!ok || !repo) co_return;
    repo->remove(Activity::recordType, id);
    AdminEdit::closePage(from);
}

// Lists inactive bases too, so an activity that belongs to one still shows it instead of an empty
// choice.
QWidget* activityEditorBaseChoice(Repo& repo, const Activity& activity, const ActivityWrite& write)
{
    auto* base = new QComboBox;
    base->setObjectName(QStringLiteral("activity-base"));
    int baseIndex = -1;
    for (const Base& b : Lookups::bases(repo, {.includeInactive = true})) {
        // Read before the item is added, count() is the index that item is about to get: with two
        // bases already listed the matching third one gets index 2.
        if (activity.base() && activity.base()->id() == b.id()) baseIndex = base->count();
        base->addItem(b.name(), b.id());
    }
    // A combo box selects its first item by itself when it is filled. Setting -1 for an activity
    // without a matching base clears that, so the user does not see a base that was never stored.
    base->setCurrentIndex(baseIndex);
    // activated fires for a choice made by the user and not for setCurrentIndex, so filling the
    // box writes nothing.
    QObject::connect(base, &QComboBox::activated, base, [base, write] { write(QStringLiteral("baseId"), toJson(base->currentData().toString())); });
    return base;
}

// The label is what the user sees, while the key is kept as item data and is what gets written.
QWidget* activityEditorCategoryChoice(const Activity& activity, const ActivityWrite& write)
{
    auto* category = new QComboBox;
    category->setObjectName(QStringLiteral("activity-category"));
    for (ActivityCategory c : allActivityCategories) category->addItem(label(c), key(c));
    const std::optional<ActivityCategory> shownCategory = activity.category();
    // findData gives -1 for a key that is not in the list, which leaves the box blank just as a
    // missing category does.
    category->setCurrentIndex(shownCategory ? category->findData(key(*shownCategory)) : -1);
    // activated also fires when the entry already shown is picked again. That matters here,
    // because the box can show a guessed category while the record has none: picking the same
    // entry then stores it.
    QObject::connect(category, &QComboBox::activated, category, [category, write] { write(QStringLiteral("category"), toJson(category->currentData().toString())); });
    return category;
}

// Name, folder, file prefix and the operation printed on the OFP.
void activityEditorNames(SectionCard* main, const Activity& activity, const ActivityWrite& write)
{
    const SyncRecord& rec = activity.record();
    const QString name = rec.str("name").value_or(QString());
    // Shared by the four fields below. The value passed in is what the field starts with, while
    // the hint and helper text in the options show what applies when nothing is stored.
    const auto textField = [main](const QString& objectName, const QString& value, AutoFieldOptions options, std::function<void(const QString&)> changed) {
        auto* f = new AutoField(value, std::move(changed), std::move(options));
        f->setObjectName(objectName);
        main->addWidget(f);
    };
    // Unlike the three fields after it, an emptied name is written as an empty string and not as
    // null.
    textField(QStringLiteral("activity-name"), name, {.label = QStringLiteral("Name"), .hint = QStringLiteral("HEMS, Passenger transport, Offshore ...")},
              [write](const QString& t) { write(QStringLiteral("name"), toJson(t.trimmed())); });
    // The question mark stands in for the base part of the server path while no base is set. With
    // base folder "north" and activity folder "hems" the helper text reads "Server folder:
    // north/hems/<date>".
    const QString baseFolder = activity.base() ? activity.base()->folder() : QStringLiteral("?");
    textField(QStringLiteral("activity-folder"), rec.str("folder").value_or(QString()),
              {.label = QStringLiteral("Folder name"), .hint = name,
               .helperText = QStringLiteral("Server folder: ") + baseFolder + u'/' + activity.folder() + QStringLiteral("/<date>")},
              [write](const QString& t) {
                  // The folder is one part of a path on the server: it may not climb or branch.
                  const QString v = AdminEdit::folderName(t);
                  // Null, not an empty string, marks the folder as not set. The test is made on
                  // the cleaned name, so input of which folderName leaves nothing also clears the
                  // field.
                  write(QStringLiteral("folder"), v.isEmpty() ? Json(nullptr) : toJson(v));
              });
    textField(QStringLiteral("activity-file-prefix"), rec.str("filePrefix").value_or(QString()),
              {.label = QStringLiteral("File name prefix"), .hint = activity.filePrefix(),
               .helperText = QStringLiteral("e.g. hems-north -> hems-north_2026-10-11_185516_PassengerBriefing.pdf")},
              [write](const QString& t) {
                  // Blank input stores null. Other text is trimmed and passed through slugify, so
                  // what is stored can differ from what was typed.
                  write(QStringLiteral("filePrefix"), t.trimmed().isEmpty() ? Json(nullptr) : toJson(slugify(t.trimmed())));
              });
    textField(QStringLiteral("activity-operation"), rec.str("operation").value_or(QString()),
              {.label = QStringLiteral("Operation (printed on the OFP)"), .hint = name}, [write](const QString& t) {
                  const QString v = t.trimmed();
                  write(QStringLiteral("operation"), v.isEmpty() ? Json(nullptr) : toJson(v));
              });
}

QWidget* activityEditorMainCard(Repo& repo, const Activity& activity, const ActivityWrite& write)
{
    auto* main = new SectionCard(QStringLiteral("Activity"), {.icon = QStringLiteral("work_outline")});
    main->setObjectName(QStringLiteral("activity-section"));
    main->addWidget(new QLabel(QStringLiteral("Base")));
    main->addWidget(activityEditorBaseChoice(repo, activity, write));
    main->addWidget(new QLabel(QStringLiteral("Category")));
    main->addWidget(activityEditorCategoryChoice(activity, write));
    // Tests the record itself and not activity.category(), because the latter can return a
    // category although none is stored.
    main->addWidget(activityEditorNote(activity.record().has(u"category")
                                           ? QStringLiteral("The company settings of this category apply.")
                                           : QStringLiteral("Guessed from the name; pick one to set the company settings of its category."),
                                       QStringLiteral("activity-category-help")));
    activityEditorNames(main, activity, write);
    main->addWidget(activityEditorSwitchRow(QStringLiteral("activity-active"), QStringLiteral("Active"), QString(), activity.active(),
                                            [write](bool on) { write(QStringLiteral("active"), on); }));
    return main;
}

// The start and end of one shift, each written into the activity as it is then.
QWidget* activityEditorShiftRow(QPointer<Repo> store, const Activity& activity, Shift s)
{
    // The handlers below keep this copy of the id, since the activity is a reference that need not
    // live as long as the fields.
    const QString id = activity.id();
    const ShiftTimes t = activity.shiftTimes(s);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(label(s) + QStringLiteral(" shift"), row), 1);
    const bool day = s == Shift::day;
    for (const bool isStart : {true, false}) {
        // Day and start are either both true or both false for 07:00. Day start: true == true,
        // 07:00. Day end: true == false, 19:00. Night start: false == true, 19:00. Night end:
        // false == false, 07:00. These are hints in the empty field and are not stored.
        const QString hint = (day == isStart) ? QStringLiteral("07:00") : QStringLiteral("19:00");
        auto* f = new AutoField((isStart ? t.start : t.end).value_or(QString()),
                                [store, id, s, isStart](const QString& typed) {
                                    if (!store) return;
                                    // All shift times live under one key and are replaced
                                    // together. Building the new value from the activity captured
                                    // at page build would undo an edit made since in another of
                                    // these fields, so the current one is fetched at commit. If
                                    // the activity has been removed meanwhile, the edit is
                                    // dropped.
                                    const auto a = Lookups::activity(*store, id);
                                    if (!a) return;
                                    // Carries just the end that was edited. An emptied field hands
                                    // withShiftTime an empty string.
                                    ShiftTimeChange change;
                                    (isStart ? change.start : change.end) = typed.trimmed();
                                    store->patch(Activity::recordType, id, {{QStringLiteral("shiftTimes"), Json(a->withShiftTime(s, change))}});
                                },
                                {.label = isStart ? QStringLiteral("Starts") : QStringLiteral("Ends"), .hint = hint}, row);
        // Gives names such as "shift-" plus the shift's key plus "-start", so each field can be
        // told apart from its sibling and from the other shift's.
        f->setObjectName(QStringLiteral("shift-") + key(s) + (isStart ? QStringLiteral("-start") : QStringLiteral("-end")));
        h->addWidget(f, 1);
    }
    return row;
}

// Rows appear just for the shifts the activity has, in the order activity.shifts() gives them.
QWidget* activityEditorShiftTimes(QPointer<Repo> store, const Activity& activity)
{
    auto* times = new SectionCard(QStringLiteral("Shift times"), {.icon = QStringLiteral("schedule")});
    times->setObjectName(QStringLiteral("activity-shift-times"));
    times->addWidget(activityEditorNote(QStringLiteral("The roster shows these times for each shift and gives them to its people; a person can "
                                                       "still get their own start and end on a day.")));
    bool missingStart = false;
    for (Shift s : activity.shifts()) {
        // One shift without a start is enough to bring up the note below. A missing end does not
        // count, since the note is about where the duty's start comes from.
        if (!activity.shiftTimes(s).start) missingStart = true;
        times->addWidget(activityEditorShiftRow(store, activity, s));
    }
    if (missingStart)
        times->addWidget(activityEditorNote(QStringLiteral("Without a start the duty starts at the hour of the app settings. Defaults are "
                                                           "07:00-19:00 and 19:00-07:00, change them to the real shift times. Times as HH:MM; a "
                                                           "night ending earlier than it starts ends the next morning."),
                                            QStringLiteral("shift-times-default-note")));
    return times;
}

QWidget* activityEditorShiftChips(const Activity& activity, const ActivityWrite& write)
{
    // An empty stored list is treated as the day shift, both for what the chips show and as the
    // list a click starts from. Clicking night then writes day and night, not night alone.
    QStringList storedShifts = activity.record().strings("shifts");
    if (storedShifts.isEmpty()) storedShifts = {QStringLiteral("day")};
    auto* shiftChips = new QWidget;
    auto* shiftFlow = new FlowLayout(shiftChips, 6, 6);
    for (Shift s : allShifts) {
        const QString k = key(s);
        auto* chip = activityEditorChip(label(s), QStringLiteral("shift-chip-") + k, storedShifts.contains(k));
        QObject::connect(chip, &QPushButton::clicked, chip, [chip, write, storedShifts, k] {
            QStringList next = storedShifts;
            // removeAll also clears a key stored twice; a single removal would leave the shift on.
            // An added shift goes to the end, so the stored order is that of the clicks: night
            // stored, then day clicked, gives night, day.
            if (next.contains(k)) next.removeAll(k);
            else next.append(k);
            // The last shift stays.
            if (next.isEmpty()) {
                // The click has already unchecked the chip, so it is checked again to match the
                // record, which is left untouched. setChecked does not emit clicked, so this
                // handler is not entered a second time.
                chip->setChecked(true);
                return;
            }
            write(QStringLiteral("shifts"), activityEditorKeys(next));
        });
        shiftFlow->addWidget(chip);
    }
    return shiftChips;
}

QWidget* activityEditorRoleChips(const Activity& activity, const ActivityWrite& write)
{
    QStringList storedRoles = activity.record().strings("roles");
    // The commander and copilot default is put in before a click is applied. Without it, adding a
    // third role to an activity with an empty list would store that role alone and drop the two
    // pilots.
    if (storedRoles.isEmpty()) storedRoles = {QStringLiteral("commander"), QStringLiteral("copilot")};
    const QList<CrewRole> crewRoles = activity.crewRoles();
    auto* roleChips = new QWidget;
    auto* roleFlow = new FlowLayout(roleChips, 6, 6);
    for (CrewRole r : allCrewRoles) {
        const QString k = key(r);
        auto* chip = activityEditorChip(activityCrewLabel(r), QStringLiteral("crew-chip-") + k, crewRoles.contains(r));
        QObject::connect(chip, &QPushButton::clicked, chip, [write, storedRoles, k] {
            QSet<QString> set(storedRoles.begin(), storedRoles.end());
            if (set.contains(k)) set.remove(k);
            else set.insert(k);
            // Rebuilt by walking allCrewRoles, so the stored order does not depend on the order of
            // clicks. Duplicates, and keys that match no known role, fall out on the way.
            QStringList next;
            for (CrewRole each : allCrewRoles)
                if (set.contains(key(each))) next << key(each);
            write(QStringLiteral("roles"), activityEditorKeys(next));
        });
        roleFlow->addWidget(chip);
    }
    return roleChips;
}

// Offers a chip for the activity's current crew roles and not for all roles, since a position that
// is not on board cannot be asked for here.
QWidget* activityEditorRequiredChips(const Activity& activity, const ActivityWrite& write)
{
    const QList<CrewRole> required = activity.requiredRoles();
    auto* requiredChips = new QWidget;
    auto* requiredFlow = new FlowLayout(requiredChips, 6, 6);
    for (CrewRole r : activity.crewRoles()) {
        const bool on = required.contains(r);
        auto* chip = activityEditorChip(activityCrewLabel(r), QStringLiteral("required-chip-") + key(r), on);
        // A closed lock marks a role that must be covered, an open one a role that may stay empty.
        // The icon follows the state read at build, while a click flips just the checked state of
        // the button.
        chip->setIcon(materialIcon(on ? QStringLiteral("lock") : QStringLiteral("lock_open")));
        chip->setProperty("noTick", true);
        QObject::connect(chip, &QPushButton::clicked, chip, [write, required, r] {
            QList<CrewRole> set = required;
            if (set.contains(r)) set.removeAll(r);
            else set.append(r);
            // Written in the order of allCrewRoles, like the crew list, whichever chip was clicked
            // last.
            QStringList next;
            for (CrewRole each : allCrewRoles)
                if (set.contains(each)) next << key(each);
            write(QStringLiteral("requiredRoles"), activityEditorKeys(next));
        });
        requiredFlow->addWidget(chip);
    }
    return requiredChips;
}

QLabel* activityEditorHeading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return l;
}

QWidget* activityEditorCrewCard(const Activity& activity, const ActivityWrite& write)
{
    auto* crew = new SectionCard(QStringLiteral("Shifts and crew"), {.icon = QStringLiteral("groups")});
    crew->setObjectName(QStringLiteral("activity-crew"));
    crew->addWidget(activityEditorShiftChips(activity, write));
    crew->addWidget(activityEditorHeading(QStringLiteral("Crew on board")));
    crew->addWidget(activityEditorNote(QStringLiteral("The crew usually on board. The Mission crew and the roster team follow it; other people "
                                                      "(function typed in, \"Passenger\" by default) can always be added.")));
    crew->addWidget(activityEditorRoleChips(activity, write));
    crew->addWidget(activityEditorHeading(QStringLiteral("Must be covered on every shift")));
    crew->addWidget(activityEditorNote(QStringLiteral("The positions the auto roster always fills. The others of the crew stay optional.")));
    crew->addWidget(activityEditorRequiredChips(activity, write));
    return crew;
}

QWidget* activityEditorDocuments(const Activity& activity, const ActivityWrite& write)
{
    auto* docs = new SectionCard(QStringLiteral("Required documents"),
                                 {.subtitle = QStringLiteral("The day check shows these as required; PDFs are generated for them."),
                                  .icon = QStringLiteral("description")});
    docs->setObjectName(QStringLiteral("activity-documents"));
    // Read once and captured by each box: a click applies its one change to this list and writes
    // the whole list, not a difference.
    const QStringList storedForms = activity.record().strings("forms");
    for (const FormType* form : FormCatalog::all()) {
        auto* box = new QCheckBox(form->title() + u'\n' + form->reference() + QStringLiteral(" · ") + form->description());
        const QString formId = form->id();
        box->setObjectName(QStringLiteral("form-") + formId);
        box->setChecked(storedForms.contains(formId));
        // clicked passes the new state of the box, so the form is put in or taken out to match it
        // instead of being flipped. Ids that the catalog does not list are dropped from the
        // result, which follows the catalog's order.
        QObject::connect(box, &QCheckBox::clicked, box, [write, storedForms, formId](bool on) {
            QSet<QString> set(storedForms.begin(), storedForms.end());
            if (on) set.insert(formId);
            else set.remove(formId);
            QStringList next;
            for (const FormType* f : FormCatalog::all())
                if (set.contains(f->id())) next << f->id();
            write(QStringLiteral("forms"), activityEditorKeys(next));
        });
        docs->addWidget(box);
    }
    // The switches below belong to one form each and appear when that form was stored at the time
    // the card was built.
    if (storedForms.contains(QStringLiteral("ofp"))) {
        // An activity without a base is handled like a base without an address: the subtitle then
        // asks for the e-mail to be set. The switch can be used either way.
        const QString mail = activity.base() ? activity.base()->ocEmail() : QString();
        docs->addWidget(activityEditorSwitchRow(
            QStringLiteral("activity-oc-report"), QStringLiteral("Flight data to the operations centre"),
            mail.isEmpty() ? QStringLiteral("After each flight the commander confirms sending it. Set the e-mail on the base.")
                           : QStringLiteral("After each flight the commander confirms sending it to ") + mail + u'.',
            activity.ocReport(), [write](bool on) { write(QStringLiteral("ocReport"), on); }));
    }
    if (storedForms.contains(QStringLiteral("passenger_briefing")))
        docs->addWidget(activityEditorSwitchRow(QStringLiteral("activity-hho"), QStringLiteral("HHO part of the passenger briefing"), QString(),
                                                activity.hho(), [write](bool on) { write(QStringLiteral("hho"), on); }));
    return docs;
}

QWidget* activityEditorAlarms(const Activity& activity, const ActivityWrite& write)
{
    auto* alarms = new SectionCard(QStringLiteral("Crew alarm texts"),
                                   {.subtitle = QStringLiteral("Offered to the commander under \"Alert crew\" in Duty; a text can always be typed by hand."),
                                    .icon = QStringLiteral("campaign")});
    alarms->setObjectName(QStringLiteral("activity-alarms"));
    const QStringList ownAlarms = CrewAlarmRules::presets(activity);
    // The suggestions are shown as plain labels and stay out of the editor below, which starts
    // empty in this case. They become the activity's own, editable texts when the button writes
    // them into the record.
    if (ownAlarms.isEmpty()) {
        const QStringList suggested = CrewAlarmRules::defaultPresets(activity);
        alarms->addWidget(activityEditorNote(QStringLiteral("None set: the commander sees the suggested texts:"), QStringLiteral("alarm-suggested-note")));
        for (const QString& t : suggested) alarms->addWidget(new QLabel(QStringLiteral("• ") + t));
        auto* start = new QPushButton(QStringLiteral("Start from the suggested texts"));
        start->setObjectName(QStringLiteral("alarm-start-suggested"));
        QObject::connect(start, &QPushButton::clicked, start, [write, suggested] { write(QStringLiteral("alarmPresets"), activityEditorKeys(suggested)); });
        alarms->addWidget(start);
    }
    // Each change writes the complete list under the same key as the button above, so the two
    // never have to be merged.
    auto* alarmList = new TextListEditor({.items = ownAlarms,
                                          .onChanged = [write](const QStringList& list) { write(QStringLiteral("alarmPresets"), activityEditorKeys(list)); },
                                          .addLabel = QStringLiteral("Add alarm text"),
                                          .itemLabel = QStringLiteral("Alarm text")});
    alarmList->setObjectName(QStringLiteral("alarm-texts"));
    alarms->addWidget(alarmList);
    return alarms;
}

// The equipment the flight crew checklist asks about.
QWidget* activityEditorChecklist(const Activity& activity, const ActivityWrite& write)
{
    auto* check = new SectionCard(QStringLiteral("Flight Crew Checklist - equipment to check"), {.icon = QStringLiteral("fact_check")});
    check->setObjectName(QStringLiteral("activity-checklist"));
    QStringList items;
    // The items are stored as one text with a line per item. Blank lines are dropped, but trim is
    // used just for the test, so leading spaces survive: "A", an empty line and "  B" become the
    // two items "A" and "  B", and are joined again with line breaks on the next change.
    for (const QString& line : activity.brogliaccioItems().split(u'\n'))
        if (!line.trimmed().isEmpty()) items << line;
    auto* list = new TextListEditor({.items = items,
                                     .onChanged = [write](const QStringList& l) { write(QStringLiteral("brogliaccioItems"), toJson(l.join(u'\n'))); },
                                     .addLabel = QStringLiteral("Add item"),
                                     .itemLabel = QStringLiteral("Item"),
                                     .subItems = true,
                                     .quantities = true});
    list->setObjectName(QStringLiteral("checklist-items"));
    check->addWidget(list);
    return check;
}

void activityEditorAddRemove(PageBody* body, QPointer<Repo> store, const Activity& activity)
{
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove activity"));
    remove->setObjectName(QStringLiteral("activity-remove"));
    // The id and name are copied out of the activity, which the button can outlive. The button
    // itself is passed as the widget the coroutine watches, and through which it finds the page to
    // close.
    QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, id = activity.id(), shownName = activity.displayName()] {
        // The task returned is not awaited: QCoro starts the coroutine at once and lets it finish
        // on its own, so the click handler returns while the dialog is still open.
        activityEditorRemove(QPointer<QWidget>(remove), store, id, shownName);
    });
    auto* removeRow = new QHBoxLayout;
    removeRow->addWidget(remove);
    removeRow->addStretch();
    body->columnLayout()->addLayout(removeRow);
}

// Creates the write callback that the cards here share, then adds the cards in the order in which
// they appear on the page.
QWidget* activityEditorBody(Repo& repo, const Activity& activity, const std::shared_ptr<FuelPlanState>& fuelState)
{
    QPointer<Repo> store(&repo);
    // Patches one key and leaves the other fields of the record to whoever edits them. Handlers
    // copy this callback, so it holds the repo weakly and does nothing once the repo is gone.
    const ActivityWrite write = [store, id = activity.id()](const QString& key, Json value) {
        if (store) store->patch(Activity::recordType, id, {{key, std::move(value)}});
    };
    auto* body = new PageBody(760);
    markCollapsedSections(body, QStringLiteral("activity-editor"));
    body->addWidget(activityEditorMainCard(repo, activity, write));
    body->addWidget(activityEditorShiftTimes(store, activity));
    body->addWidget(activityEditorCrewCard(activity, write));
    body->addWidget(new DutyTasksSection(repo, activity.id()));
    body->addWidget(activityEditorDocuments(activity, write));
    body->addWidget(makeFuelPlanCard(repo, activity, fuelState));
    body->addWidget(makeEquipmentCard(repo, activity));
    body->addWidget(makeActivityLidCard(repo, activity));
    body->addWidget(activityEditorAlarms(activity, write));
    // Shown just when its form is among the stored ones, as with the extra switches of the
    // documents card.
    if (activity.record().strings("forms").contains(QStringLiteral("brogliaccio"))) body->addWidget(activityEditorChecklist(activity, write));
    activityEditorAddRemove(body, store, activity);
    // Takes up the height left over, so the cards keep to the top when the page is taller than
    // they are.
    body->columnLayout()->addStretch();
    return body;
}

} // namespace

// The fuel state is created once, in the capture, and so is shared by every run of the builder;
// created inside the body, it would lose the chosen helicopter and committed amounts each time.
// The activity is looked up by id on each run instead, to show its current record. The repo is
// captured by reference and must outlive the page.
ActivityEditor::ActivityEditor(Repo& repo, const QString& activityId, QWidget* parent)
    : AdminEditPage(
          repo, QStringLiteral("activity-editor"),
          [&repo, activityId, fuel = std::make_shared<FuelPlanState>()](PageScaffold* scaffold) -> QWidget* {
              const std::optional<Activity> activity = Lookups::activity(repo, activityId);
              if (!activity) {
                  // An id without a record leaves nothing to edit, so the title bar goes and a
                  // hint takes the place of the cards.
                  scaffold->setTitle(QString());
                  scaffold->titleBar()->hide();
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Activity not found"));
              }
              // Undoes the hide() of an earlier run that did not find the activity, as the
              // scaffold is handed in from outside and not made anew here.
              scaffold->titleBar()->show();
              scaffold->setTitle(activity->displayName());
              return activityEditorBody(repo, *activity, fuel);
          },
          AdminEdit::managesBases, parent)
{
}
