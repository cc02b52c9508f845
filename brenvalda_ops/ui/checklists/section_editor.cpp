/*
 * Edits one checklist section and its lines through dialogs that are awaited as coroutines.
 * SectionEditor lists the lines of its own copy of the section; a press opens a dialog, and the
 * result is turned into a new section or line list that goes out through changed_. The copy itself
 * is not altered, so the rows keep showing the old state until the owner of the callback builds a
 * new editor. Moving or removing the whole section goes straight to the callbacks given to the
 * constructor. Code that resumes after a dialog first checks that its widget still exists.
 */
#include "ui/checklists/section_editor.h"

#include "maintenance/cockpit.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_editor_parts.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/cockpit_area_editor.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/modal_result.h"
#include "util/owned_coroutine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using ChecklistEditorParts::EditorForm;
using ChecklistEditorParts::EditorTapRow;
using ChecklistEditorParts::editorForm;
using ChecklistEditorParts::editorLine;

namespace {

// Pairs of the key stored in a line's flags and the text shown for it. The order here is the order
// of the checkboxes, and of the keys saved when a line is confirmed.
const char* const editorFlagTexts[][2] = {
    {"first", "First flight of the day"}, {"extpwr", "External power only"}, {"tcm", "TCM call-out"}, {"info", "Instruction"}};

// A role id that the checklist does not list reads as "Anybody", just like no role at all.
QString editorArrayText(const QList<ChecklistRole>& roles, const std::optional<QString>& role)
{
    for (const ChecklistRole& r : roles)
        if (role && r.id == *role) return r.name;
    return QStringLiteral("Anybody");
}

} // namespace

// A helicopter that is found settles the answer, and the type is only asked when there is none.
// The result can be nullptr, so callers have to test it before use.
const CockpitMap* checklistCockpitMap(const Repo& repo, const Checklist& checklist)
{
    if (const auto heli = Lookups::helicopter(repo, checklist.helicopterId())) return CockpitMap::of(heli->model());
    const auto type = Lookups::heliType(repo, checklist.typeId());
    return type ? CockpitMap::of(type->name()) : nullptr;
}

// Opens the dialog without blocking and waits for its result: the edited section after OK, nullopt
// after any other way out. The section is taken by value so that it lives in the coroutine frame
// for the whole wait.
QCoro::Task<std::optional<ChecklistSection>> checklistSectionDialog(QWidget* context, ChecklistSection section)
{
    EditorForm f = editorForm(context, QStringLiteral("Section"), QStringLiteral("section-dialog"));
    auto* title = editorLine(QStringLiteral("field-title"), section.title);
    auto* mode = new QComboBox;
    mode->setObjectName(QStringLiteral("field-mode"));
    for (ChecklistMode m : allChecklistModes) mode->addItem(label(m));
    // The enum value serves as the combo index, so allChecklistModes must run in enum order
    // starting at 0.
    mode->setCurrentIndex(static_cast<int>(section.mode));
    auto* note = new QPlainTextEdit(section.note);
    note->setObjectName(QStringLiteral("field-note"));
    note->setMaximumHeight(80);
    auto* chapter = editorLine(QStringLiteral("field-chapter"), section.chapter);
    auto* source = editorLine(QStringLiteral("field-source"), section.source);
    f.form->addRow(QStringLiteral("Title"), title);
    f.form->addRow(QStringLiteral("How it is done"), mode);
    f.form->addRow(QStringLiteral("Note"), note);
    f.form->addRow(QStringLiteral("Chapter (QRH)"), chapter);
    f.form->addRow(QStringLiteral("Source (e.g. QRH page 18A)"), source);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("section-ok"));
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(ok);
    ModalResult<ChecklistSection> result;
    QObject::connect(cancel, &QPushButton::clicked, f.dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, f.dialog, [=] {
        // A title of blanks only is trimmed to nothing and the old title stays; the other texts
        // may be emptied.
        const QString t = title->text().trimmed();
        result.complete(section.copyWith({.title = t.isEmpty() ? section.title : t,
                                          .mode = allChecklistModes[static_cast<size_t>(mode->currentIndex())],
                                          .note = note->toPlainText().trimmed(),
                                          .chapter = chapter->text().trimmed(),
                                          .source = source->text().trimmed()}));
        f.dialog->accept();
    });
    // Covers a dialog that is destroyed without being rejected, for instance along with its
    // parent; otherwise the coroutine would wait forever. It also fires after OK, so the code
    // counts on the first completion being the one that holds.
    QObject::connect(f.dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    QObject::connect(f.dialog, &QDialog::rejected, f.dialog, [result] { result.complete(std::nullopt); });
    f.dialog->open();
    co_return co_await result;
}

namespace {

// Each entry carries its role id as data, and "Anybody" carries an empty string, which the OK
// handler reads back as no role. An id that is not found gives -1, raised to 0, so such a line
// shows "Anybody" and loses the id on OK.
QComboBox* checklistItemRoleBox(const Checklist& checklist, const ChecklistItem& item)
{
    auto* role = new QComboBox;
    role->setObjectName(QStringLiteral("item-role"));
    role->addItem(QStringLiteral("Anybody"), QString());
    const QList<ChecklistRole> roles = checklist.roles();
    for (const ChecklistRole& r : roles) role->addItem(r.name, r.id);
    if (item.role) role->setCurrentIndex(std::max(0, role->findData(*item.role)));
    return role;
}

QComboBox* checklistItemTriggerBox(const ChecklistItem& item)
{
    auto* trigger = new QComboBox;
    trigger->setObjectName(QStringLiteral("item-trigger"));
    trigger->addItem(QStringLiteral("Nothing else"));
    for (ChecklistTrigger t : allChecklistTriggers) trigger->addItem((label(t) + QStringLiteral(": ") + hint(t)).toLower().replace(0, 1, label(t).left(1)));
    // Entry i stands for trigger i - 1, because entry 0 is "Nothing else". Only the hint is put in
    // lower case; the label keeps its spelling.
    for (int i = 1; i < trigger->count(); ++i)
        trigger->setItemText(i, label(allChecklistTriggers[static_cast<size_t>(i - 1)]) + QStringLiteral(": ") +
                                    hint(allChecklistTriggers[static_cast<size_t>(i - 1)]).toLower());
    // The enum value is used as a position in allChecklistTriggers, shifted by one: value 0
    // selects entry 1, and OK turns entry 1 back into element 0.
    if (item.trigger) trigger->setCurrentIndex(static_cast<int>(*item.trigger) + 1);
    return trigger;
}

// The cockpit areas the line marks, or those its name suggests, edited on the cockpit's picture.
void addChecklistItemCockpit(EditorForm& f, const CockpitMap* map, const std::shared_ptr<QList<CockpitArea>>& areas, QLineEdit* text)
{
    auto* cockpit = new QPushButton;
    cockpit->setObjectName(QStringLiteral("item-cockpit"));
    // Marked areas take precedence, and the name is only searched for suggestions when none are
    // marked. map is used without a test, so the caller must pass one that is not null.
    const auto refreshCockpit = [cockpit, areas, map, text] {
        cockpit->setText(!areas->isEmpty() ? QStringLiteral("%1 marked").arg(areas->size())
                         : !map->suggest(text->text().trimmed()).isEmpty() ? QStringLiteral("Suggested from the name of the line")
                                                                          : QStringLiteral("None yet"));
    };
    refreshCockpit();
    // A suggestion depends on the name of the line, so the button text has to follow the typing.
    QObject::connect(text, &QLineEdit::textChanged, cockpit, refreshCockpit);
    QObject::connect(cockpit, &QPushButton::clicked, cockpit, ownedSlot([cockpit, areas, map, text, refreshCockpit]() -> QCoro::Task<> {
        // The line's dialog may close while the areas are being edited, so the button is checked
        // before it is used again. A cancelled edit leaves the list as it was.
        QPointer<QPushButton> self(cockpit);
        const auto result = co_await editCockpitAreas(cockpit, map, text->text().trimmed(), *areas);
        if (!result || !self) co_return;
        *areas = *result;
        refreshCockpit();
    }));
    f.form->addRow(QStringLiteral("Cockpit area"), cockpit);
}

// Removing and moving a line that exists, before "Cancel" and "OK".
void addChecklistItemMoves(EditorForm& f, const ModalResult<ItemResult>& result)
{
    // The result carries only the action, so anything typed in the fields is dropped when one of
    // these buttons is pressed.
    const auto action = [&](const char* name, const char* label, ItemResult r) {
        auto* b = new QPushButton(QString::fromUtf8(label));
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, f.dialog, [dialog = f.dialog, result, r] {
            result.complete(r);
            dialog->accept();
        });
        f.buttons->insertWidget(0, b);
    };
    // Each button is inserted at the front, so they are added in reverse and read "Move up", "Move
    // down", "Remove line".
    action("item-remove", "Remove line", ItemDelete{});
    action("item-down", "Move down", ItemMove{1});
    action("item-up", "Move up", ItemMove{-1});
}

} // namespace

// The checklist and the line are taken by value and live in the coroutine frame; the repo is a
// reference and must outlive the call. A new line gets no move or remove buttons, so it can only
// end in an ItemEdit or nullopt.
QCoro::Task<std::optional<ItemResult>> checklistItemDialog(QWidget* context, Repo& repo, Checklist checklist,
                                                           ChecklistItem item, bool isNew)
{
    EditorForm f = editorForm(context, isNew ? QStringLiteral("New line") : QStringLiteral("Line"), QStringLiteral("item-dialog"));
    auto* text = editorLine(QStringLiteral("item-text"), item.text);
    auto* value = editorLine(QStringLiteral("item-value"), item.value);
    QComboBox* role = checklistItemRoleBox(checklist, item);
    auto* group = editorLine(QStringLiteral("item-group"), item.group);
    auto* note = editorLine(QStringLiteral("item-note"), item.note);
    QComboBox* trigger = checklistItemTriggerBox(item);
    f.form->addRow(QStringLiteral("Check (e.g. FUEL PUMPS)"), text);
    f.form->addRow(QStringLiteral("Answer (e.g. ON)"), value);
    f.form->addRow(QStringLiteral("Role"), role);
    f.form->addRow(QStringLiteral("Heading above it (optional)"), group);
    f.form->addRow(QStringLiteral("Note (optional)"), note);
    f.form->addRow(QStringLiteral("When ticked"), trigger);
    // Shared between the cockpit button, which replaces the content, and the OK handler, which
    // reads it. Without a cockpit map there is no button, and the areas pass through unchanged.
    auto areas = std::make_shared<QList<CockpitArea>>(item.areas);
    if (const CockpitMap* map = checklistCockpitMap(repo, checklist)) addChecklistItemCockpit(f, map, areas, text);
    QList<QCheckBox*> flags;
    for (const auto& [flagKey, flagText] : editorFlagTexts) {
        auto* box = new QCheckBox(QString::fromUtf8(flagText));
        box->setObjectName(QStringLiteral("item-flag-") + QString::fromLatin1(flagKey));
        box->setChecked(item.has(QString::fromLatin1(flagKey)));
        flags.append(box);
        f.form->addRow(QString(), box);
    }
    ModalResult<ItemResult> result;
    if (!isNew) addChecklistItemMoves(f, result);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("item-ok"));
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, f.dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, f.dialog, [=] {
        // Starts from the original line, so its id and whatever else the dialog does not offer are
        // preserved.
        ChecklistItem edited = item;
        edited.text = text->text().trimmed();
        edited.value = value->text().trimmed();
        const QString roleId = role->currentData().toString();
        edited.role = roleId.isEmpty() ? std::nullopt : std::optional(roleId);
        edited.note = note->text().trimmed();
        edited.group = group->text().trimmed();
        // Rebuilt from the ticked boxes, so a key that editorFlagTexts does not know is not
        // carried over. The key comes from the object name by cutting off the 10 characters of
        // "item-flag-": "item-flag-tcm" gives "tcm". Changing that prefix means changing the 10.
        edited.flags.clear();
        for (QCheckBox* box : flags)
            if (box->isChecked()) edited.flags.append(box->objectName().mid(10));
        edited.trigger = trigger->currentIndex() == 0 ? std::nullopt
                                                      : std::optional(allChecklistTriggers[static_cast<size_t>(trigger->currentIndex() - 1)]);
        edited.areas = *areas;
        result.complete(ItemResult(ItemEdit{edited}));
        f.dialog->accept();
    });
    QObject::connect(f.dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    QObject::connect(f.dialog, &QDialog::rejected, f.dialog, [result] { result.complete(std::nullopt); });
    f.dialog->open();
    if (isNew) text->setFocus();
    co_return co_await result;
}

// position counts from 0 and is shown from 1, so position 0 gives "1. " before the title. The rows
// are built once, here.
SectionEditor::SectionEditor(Repo& repo, const Checklist& checklist, const ChecklistSection& section, int position,
                             std::function<void(ChecklistSection)> changed, std::function<void(int)> move,
                             std::function<void()> remove, QWidget* parent)
    : QFrame(parent), repo_(repo), checklist_(checklist), section_(section), changed_(std::move(changed))
{
    setObjectName(QStringLiteral("edit-") + section.id);
    auto* column = new QVBoxLayout(this);
    QStringList parts{label(section.mode), QStringLiteral("%1 lines").arg(section.items.size())};
    if (!section.chapter.isEmpty()) parts << section.chapter;
    auto* card = new CollapsibleSection(QStringLiteral("checklist-section-") + checklist.id() + u'-' + section.id,
                                        QStringLiteral("%1. ").arg(position + 1) + section.title,
                                        CollapsibleSectionOptions{.summary = parts.join(QStringLiteral("  ·  "))});
    column->addWidget(card);
    auto* buttons = new QWidget;
    auto* row = new FlowLayout(buttons, 6, 6);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char* name, const char* text, std::function<void()> fn) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, std::move(fn));
        row->addWidget(b);
    };
    button("section-edit", "Title, kind, note", [this] {
        // This lambda is a coroutine and captures nothing on purpose: the lambda object is gone
        // when the statement ends, while parameters are copied into the coroutine frame and
        // survive the wait.
        [](SectionEditor* self, ChecklistSection s) -> QCoro::Task<> {
            QPointer<SectionEditor> guard(self);
            const auto result = co_await checklistSectionDialog(self, s);
            if (result && guard) guard->changed_(*result);
        }(this, section_);
    });
    button("section-up", "Move up", [move] { move(-1); });
    button("section-down", "Move down", [move] { move(1); });
    button("section-remove", "Remove section", [remove] { remove(); });
    card->addWidget(buttons);
    const QList<ChecklistRole> roles = checklist.roles();
    for (int i = 0; i < section.items.size(); ++i) {
        // A line "FUEL PUMPS" with the answer "ON" is titled "FUEL PUMPS .... ON". Below it come
        // the role, heading, flags, trigger hint and cockpit mark, as far as they are set.
        const ChecklistItem& item = section.items[i];
        QString title = item.text;
        if (!item.value.isEmpty()) title += QStringLiteral(" .... ") + item.value;
        QStringList sub{editorArrayText(roles, item.role)};
        if (!item.group.isEmpty()) sub << item.group;
        for (const QString& flag : item.flags)
            for (const auto& [flagKey, flagText] : editorFlagTexts)
                if (flag == QLatin1String(flagKey)) sub << QString::fromUtf8(flagText);
        if (item.trigger) sub << hint(*item.trigger);
        if (!item.areas.isEmpty()) sub << QStringLiteral("Cockpit area");
        // The row passes its index, which stays valid because section_ is not changed after
        // construction.
        card->addWidget(new EditorTapRow(QStringLiteral("item-row-") + item.id, title, sub.join(QStringLiteral("  ·  ")),
                                         [this, i] { editLine(i); }));
    }
    auto* add = new QPushButton(QStringLiteral("Add line"));
    add->setObjectName(QStringLiteral("item-add-") + section.id);
    connect(add, &QPushButton::clicked, this, [this] { addLine(); });
    card->addWidget(add);
}

// Sends out a copy of the section with the new lines; section_ keeps the old ones.
void SectionEditor::items(const QList<ChecklistItem>& list) { changed_(section_.copyWith({.items = list})); }

QCoro::Task<> SectionEditor::addLine()
{
    QPointer<SectionEditor> self(this);
    ChecklistItem item;
    item.id = Checklists::newPartId();
    // A new line starts with the role and heading of the last one, so a run of similar lines needs
    // them entered once.
    if (!section_.items.isEmpty()) {
        item.role = section_.items.last().role;
        item.group = section_.items.last().group;
    }
    const auto result = co_await checklistItemDialog(this, repo_, checklist_, item, true);
    if (!self || !result) co_return;
    const auto* edit = std::get_if<ItemEdit>(&*result);
    // A line confirmed without a text is discarded and nothing is reported as changed.
    if (!edit || edit->item.text.isEmpty()) co_return;
    QList<ChecklistItem> list = section_.items;
    list.append(edit->item);
    items(list);
}

// position must be a valid index into section_.items. A result that is neither an edit nor a move
// is a removal, which is confirmed first.
QCoro::Task<> SectionEditor::editLine(int position)
{
    QPointer<SectionEditor> self(this);
    const auto result = co_await checklistItemDialog(this, repo_, checklist_, section_.items[position]);
    if (!self || !result) co_return;
    QList<ChecklistItem> list = section_.items;
    if (const auto* edit = std::get_if<ItemEdit>(&*result)) {
        list[position] = edit->item;
    } else if (const auto* move = std::get_if<ItemMove>(&*result)) {
        const ChecklistItem moved = list.takeAt(position);
        // takeAt has already shortened the list, so the highest allowed index equals its present
        // length and means appending. With three lines, moving the last one down gives 2 + 1 = 3,
        // clamped to 2, and the order stays the same; moving the first one up gives -1, clamped to
        // 0.
        list.insert(std::clamp(position + move->step, 0, static_cast<int>(section_.items.size()) - 1), moved);
    } else {
        ConfirmDeleteOptions deleteOptions{.detail = section_.items[position].text};
        const bool ok = co_await confirmDelete(this, QStringLiteral("this line"), std::move(deleteOptions));
        // The confirmation is a second wait, so the editor has to be checked again.
        if (!self || !ok) co_return;
        list.removeAt(position);
    }
    items(list);
}
