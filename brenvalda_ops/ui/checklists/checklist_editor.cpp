/*
 * Shows one checklist as a page of cards and writes edits to the repo under its id. build() reads
 * the record and gives the cards copies of its roles and sections; a handler changes its copy and
 * writes the whole list back through saveRoles or saveSections, which both end in save(). Dialogs
 * are awaited in coroutines, and the screen can be destroyed while one is open. Handlers that wait
 * therefore hold a QPointer to the screen and test it before they touch a member.
 */
#include "ui/checklists/checklist_editor.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_editor_parts.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/section_editor.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/owned_coroutine.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using ChecklistEditorParts::EditorForm;
using ChecklistEditorParts::EditorTapRow;
using ChecklistEditorParts::editorForm;
using ChecklistEditorParts::editorLimited;
using ChecklistEditorParts::editorLine;

// Only the id is kept, not the checklist, so build() has to look the record up and allow for its
// absence.
ChecklistEditorScreen::ChecklistEditorScreen(Repo& repo, const QString& checklistId, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(checklistId)
{
    setObjectName(QStringLiteral("checklist-editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new RepoBuilder(repo, [this] { return build(); }));
}

void ChecklistEditorScreen::save(const FieldChanges& fields) { repo_.patch(Checklist::recordType, id_, fields); }

// Replaces the stored list as a whole: the order given is the order stored, and a section left out
// is removed. An empty list is written as an empty array.
void ChecklistEditorScreen::saveSections(const QList<ChecklistSection>& sections)
{
    JsonArray list;
    for (const ChecklistSection& s : sections) list.push_back(s.toJson());
    save({{"sections", Json(list)}});
}

QWidget* ChecklistEditorScreen::build()
{
    // The record can be gone by the time this runs, for instance after removeButton() has removed
    // it, so a hint stands in for the cards.
    const auto checklist = ChecklistLookups::checklist(repo_, id_);
    if (!checklist) return new PageScaffold(QString(), new EmptyHint(QStringLiteral("checklist"), QStringLiteral("This checklist was removed.")));
    auto* body = new QWidget;
    auto* scaffold = new PageScaffold(checklistName(*checklist), editorLimited(body));
    const QString name = checklistName(*checklist);
    scaffold->addAction(removeButton(name));
    auto* c = new QVBoxLayout(body);
    c->addWidget(headCard(*checklist));
    c->addWidget(rolesCard(*checklist));

    const QList<ChecklistSection> sections = checklist->sections();
    for (int i = 0; i < sections.size(); ++i) c->addWidget(sectionEditor(*checklist, sections, i));
    auto* addSection = new QPushButton(QStringLiteral("Add section"));
    addSection->setObjectName(QStringLiteral("section-add"));
    // The sections are captured by value, as the local list in build() is gone when the button is
    // clicked.
    connect(addSection, &QPushButton::clicked, this, ownedSlot([this, sections]() -> QCoro::Task<> {
        QPointer<ChecklistEditorScreen> self(this);
        const auto text = co_await askText(this, QStringLiteral("New section"));
        // The screen is tested first, because saveSections() below runs on it. A cancelled or
        // empty answer adds nothing.
        if (!self || !text || text->isEmpty()) co_return;
        QList<ChecklistSection> list = sections;
        ChecklistSection s;
        // The id is what later changes and removals match on, so two sections may share a title.
        s.id = Checklists::newPartId();
        // Typed "Before start" is stored as "BEFORE START".
        s.title = text->toUpper();
        list.append(s);
        saveSections(list);
    }));
    c->addWidget(addSection);
    c->addStretch();
    return scaffold;
}

QToolButton* ChecklistEditorScreen::removeButton(const QString& name)
{
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("checklist-delete"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    remove->setToolTip(QStringLiteral("Remove this checklist"));
    connect(remove, &QToolButton::clicked, this, ownedSlot([this, name]() -> QCoro::Task<> {
        QPointer<ChecklistEditorScreen> self(this);
        const bool ok = co_await confirm(this, QStringLiteral("Remove ") + name + u'?', QStringLiteral("Crews no longer see it."),
                                         QStringLiteral("Remove"));
        // After the wait both must hold: the user agreed, and the screen whose repo_ and id_ are
        // used next still exists.
        if (!ok || !self) co_return;
        repo_.remove(Checklist::recordType, id_);
        popPage(this);
    }));
    return remove;
}

// The name, the kind, what it is for and the edition, opening the header dialog.
QWidget* ChecklistEditorScreen::headCard(const Checklist& checklist)
{
    // The helicopter id decides: without one the checklist counts as its type's. If the lookup
    // finds nothing, a general phrase is used, so the line still reads whole, as in "for one
    // helicopter".
    QString target;
    if (!checklist.helicopterId()) {
        const auto type = Lookups::heliType(repo_, checklist.typeId());
        target = type ? QStringLiteral("every ") + type->name() : QStringLiteral("every helicopter of the type");
    } else {
        const auto heli = Lookups::helicopter(repo_, checklist.helicopterId());
        target = heli ? heli->registration() : QStringLiteral("one helicopter");
    }
    QString line = label(checklist.kind()) + QStringLiteral(" · for ") + target;
    if (!checklist.edition().isEmpty()) line += QStringLiteral(" · ") + checklist.edition();
    auto* head = new SectionCard(QStringLiteral("Checklist"));
    // The argument refers to a local of build(), which is gone when the row is tapped, so the
    // handler keeps its own copy.
    const Checklist copy = checklist;
    head->addWidget(new EditorTapRow(QStringLiteral("edit-name"), checklistName(checklist), line, [this, copy]() {
        // The coroutine lambda captures nothing and takes the screen and checklist as parameters.
        // Parameters are copied into the coroutine's frame and last through the wait, while
        // captures would live in this temporary lambda object, which is gone once the statement
        // ends.
        [](ChecklistEditorScreen* self, Checklist cl) -> QCoro::Task<> {
            QPointer<ChecklistEditorScreen> guard(self);
            const auto fields = co_await headerDialog(self, cl);
            // No fields means the dialog was cancelled, and nothing is written.
            if (fields && guard) guard->save(*fields);
        }(this, copy);
    }));
    return head;
}

// Replaces the stored roles as a whole, like saveSections(), so callers must pass the full list
// and not just the role that changed.
void ChecklistEditorScreen::saveRoles(const QList<ChecklistRole>& roles)
{
    JsonArray out;
    for (const ChecklistRole& r : roles) out.push_back(r.toJson());
    save({{"roles", Json(out)}});
}

// A chip for each role, renamed on a tap and removed while another remains, and "Add role".
QWidget* ChecklistEditorScreen::rolesCard(const Checklist& checklist)
{
    auto* rolesCard = new SectionCard(QStringLiteral("Roles"));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<ChecklistRole> roles = checklist.roles();
    for (const ChecklistRole& role : roles) flow->addWidget(roleChip(roles, role));
    auto* addRole = new QPushButton(QStringLiteral("Add role"));
    addRole->setObjectName(QStringLiteral("role-add"));
    connect(addRole, &QPushButton::clicked, this, ownedSlot([this, roles]() -> QCoro::Task<> {
        QPointer<ChecklistEditorScreen> self(this);
        const auto text = co_await askText(this, QStringLiteral("New role"));
        if (!self || !text || text->isEmpty()) co_return;
        QList<ChecklistRole> list = roles;
        // The role gets its own id apart from its name, so it can be renamed later and still be
        // found.
        list.append(ChecklistRole{Checklists::newPartId(), *text});
        saveRoles(list);
    }));
    flow->addWidget(addRole);
    rolesCard->addWidget(chips);
    return rolesCard;
}

// Takes the full list besides its own role, because a rename or removal writes every role back.
// The handlers hold both by value, as they run long after build() has returned.
QWidget* ChecklistEditorScreen::roleChip(const QList<ChecklistRole>& roles, const ChecklistRole& role)
{
    auto* chipBox = new QWidget;
    auto* chipRow = new QHBoxLayout(chipBox);
    chipRow->setContentsMargins(0, 0, 0, 0);
    auto* chip = new QPushButton(role.name);
    chip->setObjectName(QStringLiteral("role-") + role.id);
    connect(chip, &QPushButton::clicked, this, ownedSlot([this, roles, role]() -> QCoro::Task<> {
        QPointer<ChecklistEditorScreen> self(this);
        AskTextOptions textOptions{.initial = role.name};
        const auto text = co_await askText(this, QStringLiteral("Role name"), std::move(textOptions));
        if (!self || !text || text->isEmpty()) co_return;
        // Changes the name in place, so the role keeps its id and its position in the list.
        QList<ChecklistRole> list = roles;
        for (ChecklistRole& r : list)
            if (r.id == role.id) r.name = *text;
        saveRoles(list);
    }));
    chipRow->addWidget(chip);
    // The last role gets no remove button, which keeps at least one in the list. With two roles
    // both chips have the button; with one, it is absent.
    if (roles.size() > 1) {
        auto* del = new QToolButton;
        del->setObjectName(QStringLiteral("role-remove-") + role.id);
        del->setIcon(materialIcon(QStringLiteral("close")));
        connect(del, &QToolButton::clicked, this, ownedSlot([this, roles, role]() -> QCoro::Task<> {
            QPointer<ChecklistEditorScreen> self(this);
            const bool ok = co_await confirmDelete(this, QStringLiteral("the role ") + role.name);
            if (!self || !ok) co_return;
            // Keeps the roles with another id in their order: removing "pm" from "pf" and "pm"
            // writes "pf" alone.
            QList<ChecklistRole> list;
            for (const ChecklistRole& r : roles)
                if (r.id != role.id) list.append(r);
            saveRoles(list);
        }));
        chipRow->addWidget(del);
    }
    return chipBox;
}

// The i-th section, changed, moved and removed within the whole list of sections.
QWidget* ChecklistEditorScreen::sectionEditor(const Checklist& checklist, const QList<ChecklistSection>& sections, int i)
{
    // Copied for the removal handler: the title is for the question, the id picks the section to
    // drop.
    const QString sid = sections[i].id;
    const QString title = sections[i].title;
    return new SectionEditor(
        repo_, checklist, sections[i], i,
        [this, sections](ChecklistSection changed) {
            // The changed section replaces the one with the same id and stays in its place. If no
            // id matches, the list is written back as it was.
            QList<ChecklistSection> list = sections;
            for (ChecklistSection& s : list)
                if (s.id == changed.id) s = changed;
            saveSections(list);
        },
        [this, sections, i](int step) {
            QList<ChecklistSection> list = sections;
            // Taking the section out first shortens the list by one, so the highest valid insert
            // position is the old size minus one, which appends. With four sections, moving the
            // last (3) by +1 gives 4, clamped to 3, and it stays last; moving section 1 by -1
            // inserts it at 0. A step past either end thus leaves the order unchanged.
            const ChecklistSection moved = list.takeAt(i);
            list.insert(std::clamp(i + step, 0, static_cast<int>(sections.size()) - 1), moved);
            saveSections(list);
        },
        [this, sections, sid, title]() {
            // The values go in as parameters for the same reason as in headCard(): they must last
            // while the question is open.
            [](ChecklistEditorScreen* self, QList<ChecklistSection> list, QString id, QString name) -> QCoro::Task<> {
                QPointer<ChecklistEditorScreen> guard(self);
                const bool ok = co_await confirm(self, QStringLiteral("Remove ") + name + u'?',
                                                 QStringLiteral("The section and its lines are removed."), QStringLiteral("Remove"));
                if (!ok || !guard) co_return;
                // Matched by id and not by index, so sections with equal titles aren't removed
                // along with it.
                list.erase(std::remove_if(list.begin(), list.end(), [&](const ChecklistSection& s) { return s.id == id; }), list.end());
                guard->saveSections(list);
            }(this, sections, sid, title);
        });
}

// Shows the dialog and suspends until its result is completed by OK, by a rejection or by the
// dialog's destruction. It writes nothing itself; the caller patches the returned fields. The
// checklist is taken by value so that it lasts as long as the coroutine.
QCoro::Task<std::optional<FieldChanges>> ChecklistEditorScreen::headerDialog(QWidget* context, Checklist checklist)
{
    EditorForm f = editorForm(context, QStringLiteral("Checklist"), QStringLiteral("header-dialog"));
    auto* name = editorLine(QStringLiteral("field-name"), checklistName(checklist));
    auto* edition = editorLine(QStringLiteral("field-edition"), checklist.edition());
    auto* caution = new QPlainTextEdit(checklist.caution());
    caution->setObjectName(QStringLiteral("field-caution"));
    caution->setMaximumHeight(80);
    // The entry selected at first is the enum's numeric value, and OK reads the chosen index back
    // through the matching allChecklist array. The labels below, the enum and the array must
    // therefore keep one order: the second kind is index 1, shown as abnormal and read from
    // allChecklistKinds[1]. A value added to one has to go into the others at the same position.
    const auto combo = [](const QString& objectName, const QStringList& labels, int current) {
        auto* box = new QComboBox;
        box->setObjectName(objectName);
        box->addItems(labels);
        box->setCurrentIndex(current);
        return box;
    };
    auto* kind = combo(QStringLiteral("field-kind"), {label(ChecklistKind::normal), label(ChecklistKind::abnormal)},
                       static_cast<int>(checklist.kind()));
    auto* crew = combo(QStringLiteral("field-crew"), {label(ChecklistCrew::any), label(ChecklistCrew::multi), label(ChecklistCrew::single)},
                       static_cast<int>(checklist.crew()));
    auto* audience = combo(QStringLiteral("field-audience"),
                           {label(ChecklistAudience::crew), label(ChecklistAudience::instructor), label(ChecklistAudience::examiner)},
                           static_cast<int>(checklist.audience()));
    auto* discipline = combo(QStringLiteral("field-discipline"),
                             {label(ChecklistDiscipline::pilot), label(ChecklistDiscipline::maintenance)},
                             static_cast<int>(checklist.discipline()));
    f.form->addRow(QStringLiteral("Name"), name);
    f.form->addRow(QStringLiteral("Edition / revision"), edition);
    f.form->addRow(QStringLiteral("Caution (shown and confirmed before use; empty: none)"), caution);
    f.form->addRow(QString(), kind);
    f.form->addRow(QString(), crew);
    f.form->addRow(QString(), audience);
    f.form->addRow(QStringLiteral("For"), discipline);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("header-ok"));
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(ok);
    ModalResult<FieldChanges> result;
    // Stands in when the name field is left blank, so OK can't store an empty name.
    const QString storedName = checklistName(checklist);
    QObject::connect(cancel, &QPushButton::clicked, f.dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, f.dialog, [=] {
        const QString n = name->text().trimmed();
        const QString cautionText = caution->toPlainText().trimmed();
        const auto crewValue = allChecklistCrews[static_cast<size_t>(crew->currentIndex())];
        const auto audienceValue = allChecklistAudiences[static_cast<size_t>(audience->currentIndex())];
        const auto disciplineValue = allChecklistDisciplines[static_cast<size_t>(discipline->currentIndex())];
        // The choices any, crew and pilot are stored as an empty value instead of their key, and
        // so is a blank caution; another choice stores its key. The kind is written as a key in
        // both cases. Fields the user left alone are included too.
        result.complete(FieldChanges{
            {"name", toJson(n.isEmpty() ? storedName : n)},
            {"edition", toJson(edition->text().trimmed())},
            {"kind", toJson(key(allChecklistKinds[static_cast<size_t>(kind->currentIndex())]))},
            {"crew", crewValue == ChecklistCrew::any ? Json() : toJson(key(crewValue))},
            {"audience", audienceValue == ChecklistAudience::crew ? Json() : toJson(key(audienceValue))},
            {"discipline", disciplineValue == ChecklistDiscipline::pilot ? Json() : toJson(key(disciplineValue))},
            {"caution", cautionText.isEmpty() ? Json() : toJson(cautionText)},
        });
        // Comes after the result is completed: accepting closes the dialog, which then deletes
        // itself and triggers the destroyed handler below with an empty result. The fields have to
        // get there first.
        f.dialog->accept();
    });
    // Covers a dialog that goes away without being accepted or rejected, as when its parent window
    // is destroyed. Without it the awaiting coroutine would not be resumed.
    QObject::connect(f.dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    // Reached by Cancel and also by Escape or closing the window, which QDialog treats as a
    // rejection.
    QObject::connect(f.dialog, &QDialog::rejected, f.dialog, [result] { result.complete(std::nullopt); });
    // Returns at once and leaves the event loop running, so the waiting is done by the co_await
    // that follows.
    f.dialog->open();
    co_return co_await result;
}
