#include "ui/checklists/checklist_editor.h"

#include "maintenance/cockpit.h"
#include "model/access.h"
#include "model/helicopter.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/cockpit_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/owned_coroutine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const editorFlagTexts[][2] = {
    {"first", "First flight of the day"}, {"extpwr", "External power only"}, {"tcm", "TCM call-out"}, {"info", "Instruction"}};

QWidget* editorLimited(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content->setMaximumWidth(900);
    scroll->setWidget(content);
    return scroll;
}

// A row that runs its action when tapped.
class EditorTapRow : public TapArea {
public:
    // With an icon, it leads the row.
    EditorTapRow(const QString& name, const QString& title, const QString& subtitle, std::function<void()> onTap,
                 const QString& icon = {})
    {
        setObjectName(name);
        connect(this, &TapArea::tapped, this, std::move(onTap));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        if (!icon.isEmpty()) {
            auto* leading = new IconLabel(icon, 22, displayThemeOf(this).scheme.onSurfaceVariant, this);
            leading->setObjectName(QStringLiteral("row-icon"));
            row->addWidget(leading, 0, Qt::AlignVCenter);
        }
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        row->addLayout(column, 1);
        auto* t = checklistBold(title);
        t->setObjectName(QStringLiteral("row-title"));
        column->addWidget(t);
        auto* s = checklistMuted(subtitle, false, true);
        s->setObjectName(QStringLiteral("row-subtitle"));
        column->addWidget(s);
    }
};

// A dialog with "Cancel" and "OK" over a form; completes with the pressed button.
struct EditorForm {
    QDialog* dialog;
    QFormLayout* form;
    QVBoxLayout* column;
    QHBoxLayout* buttons;
    QPushButton* ok;
};

EditorForm editorForm(QWidget* context, const QString& title, const QString& name)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    column->addLayout(buttons);
    return {dialog, form, column, buttons, nullptr};
}

QLineEdit* editorLine(const QString& name, const QString& text)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    return e;
}

QString editorArrayText(const QList<ChecklistRole>& roles, const std::optional<QString>& role)
{
    for (const ChecklistRole& r : roles)
        if (role && r.id == *role) return r.name;
    return QStringLiteral("Anybody");
}

} // namespace

const CockpitMap* checklistCockpitMap(const Repo& repo, const Checklist& checklist)
{
    if (const auto heli = Lookups::helicopter(repo, checklist.helicopterId())) return CockpitMap::of(heli->model());
    const auto type = Lookups::heliType(repo, checklist.typeId());
    return type ? CockpitMap::of(type->name()) : nullptr;
}

QString ChecklistAdminScreen::makeNew(Repo& repo, ChecklistKind kind, const std::optional<QString>& helicopterId,
                                      const std::optional<QString>& typeId)
{
    const QString id = Checklist::newIdFrom(newId());
    const int order = static_cast<int>(ChecklistLookups::checklists(repo).size());
    FieldChanges fields{{"name", toJson(kind == ChecklistKind::normal ? QStringLiteral("New checklist") : QStringLiteral("QRH"))},
                        {"kind", toJson(key(kind))}};
    if (typeId) fields.set(QStringLiteral("typeId"), toJson(*typeId));
    if (helicopterId) fields.set(QStringLiteral("helicopterId"), toJson(*helicopterId));
    fields.set(QStringLiteral("roles"), Json(JsonArray{JsonObject{{"id", "pf"}, {"name", "Pilot flying"}},
                                                       JsonObject{{"id", "pm"}, {"name", "Pilot monitoring"}}}));
    fields.set(QStringLiteral("sections"), Json(JsonArray{}));
    fields.set(QStringLiteral("order"), Json(order));
    repo.patch(Checklist::recordType, id, fields);
    return id;
}

ChecklistAdminScreen::ChecklistAdminScreen(Repo& repo, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checklist-admin"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new RepoBuilder(repo, [this, &repo, helicopterId]() -> QWidget* {
        const auto heli = Lookups::helicopter(repo, helicopterId);
        const QString reg = heli ? heli->registration() : QString();
        auto* body = new QWidget;
        auto* scaffold = new PageScaffold(QStringLiteral("Checklists of ") + reg, editorLimited(body));
        auto* c = new QVBoxLayout(body);
        auto* company = new SectionCard(QStringLiteral("For the whole company"));
        auto* showWho = new QCheckBox(QStringLiteral("Show who ticked and when"));
        showWho->setObjectName(QStringLiteral("show-who"));
        showWho->setChecked(Checklists::showWho(repo));
        const SyncRecord* me = repo.me();
        showWho->setEnabled(me && PersonAccess::can(*me, Access::managePeople));
        connect(showWho, &QCheckBox::toggled, showWho, [&repo](bool on) {
            repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{"checklistsShowWho", on ? Json() : Json(false)}});
        });
        company->addWidget(showWho);
        company->addWidget(checklistMuted(QStringLiteral("Off: ticked lines show only the tick, on every checklist"), false, true));
        c->addWidget(company);
        const auto rowOf = [this, &repo](const Checklist& cl) {
            QStringList parts{label(cl.kind()), QStringLiteral("%1 sections").arg(cl.sections().size())};
            if (!cl.edition().isEmpty()) parts << cl.edition();
            const QString id = cl.id();
            return new EditorTapRow(QStringLiteral("admin-") + id, checklistName(cl), parts.join(QStringLiteral("  ·  ")),
                                    [this, &repo, id] { pushPage(this, new ChecklistEditorScreen(repo, id)); },
                                    cl.kind() == ChecklistKind::abnormal ? QStringLiteral("warning_amber") : QStringLiteral("checklist"));
        };
        const auto newButton = [this, &repo](const QString& name, const QString& text, ChecklistKind kind,
                                            std::optional<QString> heliId, std::optional<QString> typeId) {
            auto* b = new QPushButton(text);
            b->setObjectName(name);
            connect(b, &QPushButton::clicked, this, [this, &repo, kind, heliId, typeId] {
                const QString id = makeNew(repo, kind, heliId, typeId);
                pushPage(this, new ChecklistEditorScreen(repo, id));
            });
            return b;
        };
        const auto type = heli ? Lookups::heliType(repo, heli->typeId()) : std::nullopt;
        if (type) {
            auto* card = new SectionCard(QStringLiteral("Every ") + type->name());
            const QList<Checklist> ofType = ChecklistLookups::checklistsOfType(repo, type->id());
            if (ofType.isEmpty()) card->addWidget(checklistMuted(QStringLiteral("None yet.")));
            for (const Checklist& cl : ofType) card->addWidget(rowOf(cl));
            card->addWidget(newButton(QStringLiteral("new-type-normal"), QStringLiteral("Normal checklist for every ") + type->name(),
                                      ChecklistKind::normal, std::nullopt, type->id()));
            card->addWidget(newButton(QStringLiteral("new-type-abnormal"), QStringLiteral("Abnormal checklist for every ") + type->name(),
                                      ChecklistKind::abnormal, std::nullopt, type->id()));
            c->addWidget(card);
        }
        auto* own = new SectionCard(QStringLiteral("Only ") + (heli ? reg : QStringLiteral("this helicopter")));
        QList<Checklist> mine;
        for (const Checklist& cl : ChecklistLookups::checklists(repo))
            if (cl.helicopterId() == helicopterId) mine.append(cl);
        if (mine.isEmpty()) own->addWidget(checklistMuted(QStringLiteral("None yet.")));
        for (const Checklist& cl : mine) own->addWidget(rowOf(cl));
        own->addWidget(newButton(QStringLiteral("new-heli-normal"), QStringLiteral("Normal checklist for ") + reg, ChecklistKind::normal,
                                 helicopterId, std::nullopt));
        own->addWidget(newButton(QStringLiteral("new-heli-abnormal"), QStringLiteral("Abnormal checklist for ") + reg,
                                 ChecklistKind::abnormal, helicopterId, std::nullopt));
        c->addWidget(own);
        if (!type) c->addWidget(checklistMuted(QStringLiteral("This helicopter has no type yet, so it only has its own checklists.")));
        c->addStretch();
        return scaffold;
    }));
}

ChecklistEditorScreen::ChecklistEditorScreen(Repo& repo, const QString& checklistId, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(checklistId)
{
    setObjectName(QStringLiteral("checklist-editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new RepoBuilder(repo, [this] { return build(); }));
}

void ChecklistEditorScreen::save(const FieldChanges& fields) { repo_.patch(Checklist::recordType, id_, fields); }

void ChecklistEditorScreen::saveSections(const QList<ChecklistSection>& sections)
{
    JsonArray list;
    for (const ChecklistSection& s : sections) list.push_back(s.toJson());
    save({{"sections", Json(list)}});
}

QWidget* ChecklistEditorScreen::build()
{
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
    connect(addSection, &QPushButton::clicked, this, ownedSlot([this, sections]() -> QCoro::Task<> {
        QPointer<ChecklistEditorScreen> self(this);
        const auto text = co_await askText(this, QStringLiteral("New section"));
        if (!self || !text || text->isEmpty()) co_return;
        QList<ChecklistSection> list = sections;
        ChecklistSection s;
        s.id = Checklists::newPartId();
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
        if (!ok || !self) co_return;
        repo_.remove(Checklist::recordType, id_);
        popPage(this);
    }));
    return remove;
}

// The name, the kind, what it is for and the edition, opening the header dialog.
QWidget* ChecklistEditorScreen::headCard(const Checklist& checklist)
{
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
    const Checklist copy = checklist;
    head->addWidget(new EditorTapRow(QStringLiteral("edit-name"), checklistName(checklist), line, [this, copy]() {
        [](ChecklistEditorScreen* self, Checklist cl) -> QCoro::Task<> {
            QPointer<ChecklistEditorScreen> guard(self);
            const auto fields = co_await headerDialog(self, cl);
            if (fields && guard) guard->save(*fields);
        }(this, copy);
    }));
    return head;
}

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
        list.append(ChecklistRole{Checklists::newPartId(), *text});
        saveRoles(list);
    }));
    flow->addWidget(addRole);
    rolesCard->addWidget(chips);
    return rolesCard;
}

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
        QList<ChecklistRole> list = roles;
        for (ChecklistRole& r : list)
            if (r.id == role.id) r.name = *text;
        saveRoles(list);
    }));
    chipRow->addWidget(chip);
    if (roles.size() > 1) {
        auto* del = new QToolButton;
        del->setObjectName(QStringLiteral("role-remove-") + role.id);
        del->setIcon(materialIcon(QStringLiteral("close")));
        connect(del, &QToolButton::clicked, this, ownedSlot([this, roles, role]() -> QCoro::Task<> {
            QPointer<ChecklistEditorScreen> self(this);
            const bool ok = co_await confirmDelete(this, QStringLiteral("the role ") + role.name);
            if (!self || !ok) co_return;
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
    const QString sid = sections[i].id;
    const QString title = sections[i].title;
    return new SectionEditor(
        repo_, checklist, sections[i], i,
        [this, sections](ChecklistSection changed) {
            QList<ChecklistSection> list = sections;
            for (ChecklistSection& s : list)
                if (s.id == changed.id) s = changed;
            saveSections(list);
        },
        [this, sections, i](int step) {
            QList<ChecklistSection> list = sections;
            const ChecklistSection moved = list.takeAt(i);
            list.insert(std::clamp(i + step, 0, static_cast<int>(sections.size()) - 1), moved);
            saveSections(list);
        },
        [this, sections, sid, title]() {
            [](ChecklistEditorScreen* self, QList<ChecklistSection> list, QString id, QString name) -> QCoro::Task<> {
                QPointer<ChecklistEditorScreen> guard(self);
                const bool ok = co_await confirm(self, QStringLiteral("Remove ") + name + u'?',
                                                 QStringLiteral("The section and its lines are removed."), QStringLiteral("Remove"));
                if (!ok || !guard) co_return;
                list.erase(std::remove_if(list.begin(), list.end(), [&](const ChecklistSection& s) { return s.id == id; }), list.end());
                guard->saveSections(list);
            }(this, sections, sid, title);
        });
}

QCoro::Task<std::optional<FieldChanges>> ChecklistEditorScreen::headerDialog(QWidget* context, Checklist checklist)
{
    EditorForm f = editorForm(context, QStringLiteral("Checklist"), QStringLiteral("header-dialog"));
    auto* name = editorLine(QStringLiteral("field-name"), checklistName(checklist));
    auto* edition = editorLine(QStringLiteral("field-edition"), checklist.edition());
    auto* caution = new QPlainTextEdit(checklist.caution());
    caution->setObjectName(QStringLiteral("field-caution"));
    caution->setMaximumHeight(80);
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
    const QString storedName = checklistName(checklist);
    QObject::connect(cancel, &QPushButton::clicked, f.dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, f.dialog, [=] {
        const QString n = name->text().trimmed();
        const QString cautionText = caution->toPlainText().trimmed();
        const auto crewValue = allChecklistCrews[static_cast<size_t>(crew->currentIndex())];
        const auto audienceValue = allChecklistAudiences[static_cast<size_t>(audience->currentIndex())];
        const auto disciplineValue = allChecklistDisciplines[static_cast<size_t>(discipline->currentIndex())];
        result.complete(FieldChanges{
            {"name", toJson(n.isEmpty() ? storedName : n)},
            {"edition", toJson(edition->text().trimmed())},
            {"kind", toJson(key(allChecklistKinds[static_cast<size_t>(kind->currentIndex())]))},
            {"crew", crewValue == ChecklistCrew::any ? Json() : toJson(key(crewValue))},
            {"audience", audienceValue == ChecklistAudience::crew ? Json() : toJson(key(audienceValue))},
            {"discipline", disciplineValue == ChecklistDiscipline::pilot ? Json() : toJson(key(disciplineValue))},
            {"caution", cautionText.isEmpty() ? Json() : toJson(cautionText)},
        });
        f.dialog->accept();
    });
    QObject::connect(f.dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    QObject::connect(f.dialog, &QDialog::rejected, f.dialog, [result] { result.complete(std::nullopt); });
    f.dialog->open();
    co_return co_await result;
}

QCoro::Task<std::optional<ChecklistSection>> checklistSectionDialog(QWidget* context, ChecklistSection section)
{
    EditorForm f = editorForm(context, QStringLiteral("Section"), QStringLiteral("section-dialog"));
    auto* title = editorLine(QStringLiteral("field-title"), section.title);
    auto* mode = new QComboBox;
    mode->setObjectName(QStringLiteral("field-mode"));
    for (ChecklistMode m : allChecklistModes) mode->addItem(label(m));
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
        const QString t = title->text().trimmed();
        result.complete(section.copyWith({.title = t.isEmpty() ? section.title : t,
                                          .mode = allChecklistModes[static_cast<size_t>(mode->currentIndex())],
                                          .note = note->toPlainText().trimmed(),
                                          .chapter = chapter->text().trimmed(),
                                          .source = source->text().trimmed()}));
        f.dialog->accept();
    });
    QObject::connect(f.dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    QObject::connect(f.dialog, &QDialog::rejected, f.dialog, [result] { result.complete(std::nullopt); });
    f.dialog->open();
    co_return co_await result;
}

namespace {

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
    for (int i = 1; i < trigger->count(); ++i)
        trigger->setItemText(i, label(allChecklistTriggers[static_cast<size_t>(i - 1)]) + QStringLiteral(": ") +
                                    hint(allChecklistTriggers[static_cast<size_t>(i - 1)]).toLower());
    if (item.trigger) trigger->setCurrentIndex(static_cast<int>(*item.trigger) + 1);
    return trigger;
}

// The cockpit areas the line marks, or those its name suggests, edited on the cockpit's picture.
void addChecklistItemCockpit(EditorForm& f, const CockpitMap* map, const std::shared_ptr<QList<CockpitArea>>& areas, QLineEdit* text)
{
    auto* cockpit = new QPushButton;
    cockpit->setObjectName(QStringLiteral("item-cockpit"));
    const auto refreshCockpit = [cockpit, areas, map, text] {
        cockpit->setText(!areas->isEmpty() ? QStringLiteral("%1 marked").arg(areas->size())
                         : !map->suggest(text->text().trimmed()).isEmpty() ? QStringLiteral("Suggested from the name of the line")
                                                                          : QStringLiteral("None yet"));
    };
    refreshCockpit();
    QObject::connect(text, &QLineEdit::textChanged, cockpit, refreshCockpit);
    QObject::connect(cockpit, &QPushButton::clicked, cockpit, ownedSlot([cockpit, areas, map, text, refreshCockpit]() -> QCoro::Task<> {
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
    const auto action = [&](const char* name, const char* label, ItemResult r) {
        auto* b = new QPushButton(QString::fromUtf8(label));
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, f.dialog, [dialog = f.dialog, result, r] {
            result.complete(r);
            dialog->accept();
        });
        f.buttons->insertWidget(0, b);
    };
    action("item-remove", "Remove line", ItemDelete{});
    action("item-down", "Move down", ItemMove{1});
    action("item-up", "Move up", ItemMove{-1});
}

} // namespace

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
        ChecklistItem edited = item;
        edited.text = text->text().trimmed();
        edited.value = value->text().trimmed();
        const QString roleId = role->currentData().toString();
        edited.role = roleId.isEmpty() ? std::nullopt : std::optional(roleId);
        edited.note = note->text().trimmed();
        edited.group = group->text().trimmed();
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
        card->addWidget(new EditorTapRow(QStringLiteral("item-row-") + item.id, title, sub.join(QStringLiteral("  ·  ")),
                                         [this, i] { editLine(i); }));
    }
    auto* add = new QPushButton(QStringLiteral("Add line"));
    add->setObjectName(QStringLiteral("item-add-") + section.id);
    connect(add, &QPushButton::clicked, this, [this] { addLine(); });
    card->addWidget(add);
}

void SectionEditor::items(const QList<ChecklistItem>& list) { changed_(section_.copyWith({.items = list})); }

QCoro::Task<> SectionEditor::addLine()
{
    QPointer<SectionEditor> self(this);
    ChecklistItem item;
    item.id = Checklists::newPartId();
    if (!section_.items.isEmpty()) {
        item.role = section_.items.last().role;
        item.group = section_.items.last().group;
    }
    const auto result = co_await checklistItemDialog(this, repo_, checklist_, item, true);
    if (!self || !result) co_return;
    const auto* edit = std::get_if<ItemEdit>(&*result);
    if (!edit || edit->item.text.isEmpty()) co_return;
    QList<ChecklistItem> list = section_.items;
    list.append(edit->item);
    items(list);
}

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
        list.insert(std::clamp(position + move->step, 0, static_cast<int>(section_.items.size()) - 1), moved);
    } else {
        ConfirmDeleteOptions deleteOptions{.detail = section_.items[position].text};
        const bool ok = co_await confirmDelete(this, QStringLiteral("this line"), std::move(deleteOptions));
        if (!self || !ok) co_return;
        list.removeAt(position);
    }
    items(list);
}
