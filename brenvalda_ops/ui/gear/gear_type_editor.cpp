/*
 * Edits one gear type in place: its name, its ordered fields and its removal. Each input writes to
 * the store by itself, so there is no save step. Field changes from the rows and the add button go
 * through one helper that reads the current list, applies a small edit function and writes the
 * whole list back. The name is patched directly, and removal runs as a coroutine that waits for a
 * confirmation. Every one of these writes checks the edit right first.
 */
#include "ui/gear/gear_type_editor.h"

#include "gear/gear_lists.h"
#include "services/repo.h"
#include "ui/gear/gear_screen.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// Writes the whole field list, read afresh so that edits of other rows are kept.
void gearEditorWrite(Repo& repo, const QString& typeId, const std::function<QList<GearField>(const QList<GearField>&)>& edit)
{
    if (!gearMayEdit(repo)) return;
    const auto type = GearLookups::gearType(repo, typeId);
    if (!type) return;
    repo.patch(GearType::recordType, typeId, GearType::fieldsJson(edit(type->fields())));
}

// The id and name are taken by value so that they live in the coroutine while the dialog is open;
// references to the caller's strings could dangle by then. The page is held by a QPointer, which
// turns null if the widget is destroyed meanwhile.
QCoro::Task<> gearEditorRemoveType(QPointer<QWidget> page, Repo& repo, QString typeId, QString name)
{
    const bool ok = co_await confirm(page, QStringLiteral("Remove ") + name + u'?', QStringLiteral("The type leaves the Gear tab."),
                                     QStringLiteral("Remove"));
    // The right to edit is checked after the wait, because it may have been lost while the dialog
    // was open.
    if (!ok || !gearMayEdit(repo)) co_return;
    repo.remove(GearType::recordType, typeId);
    // Removal does not depend on the page still existing; only the navigation does. It goes back
    // to the root of the stack, since pages below this one may also show the removed type.
    if (page)
        if (PageStack* stack = PageStack::of(page)) stack->popToRoot();
}

// Builds the row for the field at index, which must lie within fields. The field's id names the
// widgets, while the handlers address the field by its position in the stored list.
QWidget* gearEditorFieldRow(Repo& repo, const QString& typeId, const QList<GearField>& fields, int index)
{
    const GearField field = fields[index];
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("gear-field-row-") + field.id);
    box->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(box);
    auto* inputs = new QVBoxLayout;
    row->addLayout(inputs, 1);
    // Turns a change to one field into an edit of the whole list. It is captured by value in the
    // input handlers, which outlive this function.
    const auto replace = [&repo, typeId, index](std::function<GearField(const GearField&)> change) {
        gearEditorWrite(repo, typeId, [index, change](const QList<GearField>& now) {
            // The stored list may have become shorter since the row was built: index 3 in a list
            // of 3 fields would read past the end, so the list is returned as it is.
            if (index >= now.size()) return now;
            return GearLists::replaceField(now, index, change(now[index]));
        });
    };
    auto* label = new AutoField(field.label, [replace](const QString& text) {
        replace([text](const GearField& f) { return GearLists::withLabel(f, text); });
    }, {.label = QStringLiteral("Label"), .inputAt = storeInputAt(repo)});
    label->setObjectName(QStringLiteral("gear-label-") + field.id);
    inputs->addWidget(label);
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("gear-kind-") + field.id);
    // Each entry shows the kind's label but carries its key as data, so selecting and parsing do
    // not depend on the displayed wording.
    for (GearFieldKind k : GearLists::offeredKinds(fields, index)) kind->addItem(::label(k), key(k));
    kind->setCurrentIndex(kind->findData(key(field.kind)));
    // The activated signal comes only from a choice made by the user, so filling the box and
    // setting its current entry above writes nothing.
    QObject::connect(kind, &QComboBox::activated, box, [kind, replace](int i) {
        const GearFieldKind k = parseGearFieldKind(toJson(kind->itemData(i).toString()));
        replace([k](const GearField& f) { return f.copyWith({.kind = k}); });
    });
    inputs->addWidget(new QLabel(QStringLiteral("Kind")));
    inputs->addWidget(kind);
    // The options input exists only for choice fields. Options are joined one per line, so S, M
    // and L appear as three lines, and the edited text goes back through withOptions as a whole.
    if (field.kind == GearFieldKind::choice) {
        auto* options = new AutoField(field.options.join(u'\n'), [replace](const QString& text) {
            replace([text](const GearField& f) { return GearLists::withOptions(f, text); });
        }, {.label = QStringLiteral("Options (one per line)"), .lines = 6, .inputAt = storeInputAt(repo)});
        options->setObjectName(QStringLiteral("gear-options-") + field.id);
        inputs->addWidget(options);
    }
    // Only expiry fields have a warning period. The number is edited as text and withWarnDays
    // turns that text into the changed field.
    if (field.kind == GearFieldKind::expiry) {
        auto* days = new AutoField(QString::number(field.warnDays), [replace](const QString& text) {
            replace([text](const GearField& f) { return GearLists::withWarnDays(f, text); });
        }, {.label = QStringLiteral("Flag this many days before"), .keyboard = KeyboardKind::number, .inputAt = storeInputAt(repo)});
        days->setObjectName(QStringLiteral("gear-warn-") + field.id);
        inputs->addWidget(days);
    }
    auto* buttons = new QVBoxLayout;
    // Capturing by reference is fine here because this helper is called only while the row is
    // being built. The actions passed to it are stored in the connection, so they capture typeId
    // and index by value.
    const auto button = [&](const char* icon, const char* tip, const char* name, bool enabled, std::function<void()> act) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name) + field.id);
        b->setIcon(materialIcon(QString::fromLatin1(icon)));
        b->setToolTip(QString::fromLatin1(tip));
        b->setEnabled(enabled);
        QObject::connect(b, &QToolButton::clicked, box, std::move(act));
        buttons->addWidget(b);
    };
    // The ends of the list cannot move outwards: of 3 fields, index 0 has no move up, and index 2
    // has no move down because 2 + 1 is not less than 3.
    button("arrow_upward", "Move up", "gear-up-", index > 0, [&repo, typeId, index] {
        gearEditorWrite(repo, typeId, [index](const QList<GearField>& now) { return GearLists::moveField(now, index, -1); });
    });
    button("arrow_downward", "Move down", "gear-down-", index + 1 < fields.size(), [&repo, typeId, index] {
        gearEditorWrite(repo, typeId, [index](const QList<GearField>& now) { return GearLists::moveField(now, index, 1); });
    });
    button("close", "Remove field", "gear-drop-", true, [&repo, typeId, index] {
        gearEditorWrite(repo, typeId, [index](const QList<GearField>& now) { return GearLists::removeField(now, index); });
    });
    buttons->addStretch();
    row->addLayout(buttons);
    return box;
}

} // namespace

GearTypeEditor::GearTypeEditor(Repo& repo, const QString& typeId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gear-type-editor"));
    // The page starts with an empty title because the name is known only once the builder has read
    // the type.
    page_ = new BuiltPage(repo, QString(), [&repo, typeId](BuiltPage* self) -> QWidget* {
        const auto type = GearLookups::gearType(repo, typeId);
        if (!type) {
            // Clears the title as well, so that a name set by an earlier run of the builder does
            // not stay above the hint.
            self->scaffold()->setTitle(QString());
            return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Gear type not found"));
        }
        self->scaffold()->setTitle(type->name());
        const QList<GearField> fields = type->fields();
        const int items = int(GearLookups::gearItems(repo, typeId).size());
        auto* body = new PageBody(760);
        auto* card = new SectionCard(QStringLiteral("Gear type"), {.icon = QStringLiteral("inventory_2")});
        // The box is filled from the record's own name value and is empty when there is none.
        // Surrounding spaces are dropped on writing, so " Ropes " is stored as "Ropes".
        auto* name = new AutoField(type->record().str("name").value_or(QString()), [&repo, typeId](const QString& text) {
            if (gearMayEdit(repo)) repo.patch(GearType::recordType, typeId, {{QStringLiteral("name"), toJson(text.trimmed())}});
        }, {.label = QStringLiteral("Name"), .hint = QStringLiteral("Night vision goggles"), .inputAt = storeInputAt(repo)});
        name->setObjectName(QStringLiteral("gear-type-name"));
        card->addWidget(name);
        body->addWidget(card);
        auto* list = new SectionCard(QStringLiteral("Fields"),
                                     {.subtitle = QStringLiteral("What every item of this type has. An expiration date flags items "
                                                                 "when it is past or close."),
                                      .icon = QStringLiteral("list")});
        for (int i = 0; i < fields.size(); ++i) list->addWidget(gearEditorFieldRow(repo, typeId, fields, i));
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add field"));
        add->setObjectName(QStringLiteral("gear-add-field"));
        add->setFlat(true);
        QObject::connect(add, &QPushButton::clicked, self, [&repo, typeId] { gearEditorWrite(repo, typeId, GearLists::addField); });
        list->addWidget(add);
        body->addWidget(list);
        // While items remain, the button is disabled and its text says why: with 3 items it reads
        // "Remove type (remove its 3 items first)".
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")),
                                       items >= 1 ? QStringLiteral("Remove type (remove its ") + QString::number(items) +
                                                        QStringLiteral(" items first)")
                                                  : QStringLiteral("Remove type"));
        remove->setObjectName(QStringLiteral("gear-remove-type"));
        remove->setEnabled(items == 0);
        // Copied because the type read above is local to the builder and gone when the click
        // arrives.
        const QString typeName = type->name();
        QObject::connect(remove, &QPushButton::clicked, self, [self, &repo, typeId, typeName] {
            gearEditorRemoveType(self, repo, typeId, typeName);
        });
        body->addWidget(remove);
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
