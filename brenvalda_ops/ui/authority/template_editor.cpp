#include "ui/authority/template_editor.h"

#include "maintenance/checklists.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/ato_forms.h"
#include "personnel/authority_fill.h"
#include "personnel/enac_forms.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/gear/gear_widgets.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

ModalResult<bool> templateEditorOpen(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// A title, one field, "Cancel" and "Save"; the trimmed text on Save.
QCoro::Task<std::optional<QString>> templateEditorText(QWidget* context, QString title, QString initial, QString hint)
{
    auto* dialog = new AskDialog(context, title, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("template-dialog"));
    auto* input = new QLineEdit(initial);
    input->setObjectName(QStringLiteral("template-text"));
    input->setPlaceholderText(hint);
    dialog->setBody(input);
    input->setFocus();
    // The dialog deletes itself on closing: the text is taken when it is accepted.
    auto typedText = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [typedText, input] { *typedText = input->text().trimmed(); });
    const std::optional<bool> answered = co_await templateEditorOpen(dialog);
    const bool saved = answered.value_or(false);
    if (!saved) co_return std::nullopt;
    const QString text = *typedText;
    co_return text;
}

QString templateEditorSetting(const Repo& repo, const char* key, const char* fallback)
{
    const SyncRecord* settings = Lookups::settingsRecord(repo);
    const QString value = settings ? settings->str(key).value_or(QString()).trimmed() : QString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QList<Person> templateEditorSamples(const Repo& repo)
{
    QList<Person> out;
    for (const Person& p : Lookups::people(repo))
        if (!p.seats(true).isEmpty()) out.append(p);
    return out;
}

} // namespace

namespace AuthorityTemplates {

QString authorityPec(const Repo& repo) { return templateEditorSetting(repo, "authority.pec", "licenze@pec.authority.example"); }
QString authorityHost(const Repo& repo) { return templateEditorSetting(repo, "authority.host", "www.authority.example"); }

QString create(Repo& repo, const QString& value)
{
    const QString id = QStringLiteral("authorityTemplate:") + newId();
    JsonObject fields;
    if (value.startsWith(u"ato:")) {
        if (const auto form = AtoForms::tryParse(value.mid(4))) fields = AtoForms::templateFrom(*form);
    } else if (const auto form = EnacForms::tryParse(value)) {
        fields = EnacForms::templateFrom(*form, authorityPec(repo), authorityHost(repo));
    }
    if (fields.empty()) fields = JsonObject{{"name", "New request"}, {"subject", "person"}};
    repo.patch(AuthorityTemplate::recordType, id, FieldChanges::fromJson(fields));
    return id;
}

double minimumOf(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.contains(u':')) {
        const QStringList parts = text.split(u':');
        bool ok = false;
        const int hours = parts.value(0).trimmed().toInt(&ok);
        const int h = ok ? hours : 0;
        const int minutes = parts.value(1).trimmed().toInt(&ok);
        return h * 60 + (ok ? minutes : 0);
    }
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok ? n : 0;
}

} // namespace AuthorityTemplates

// ---------------------------------------------------------------------------------------------

TemplatesScreen::TemplatesScreen(Repo* repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("templates-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Request templates"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* TemplatesScreen::build(BuiltPage* page)
{
    page->setFab(QStringLiteral("add"), QStringLiteral("Add"), QStringLiteral("template-add"), [this] { add(); });
    if (page->fab()) page->fab()->setToolTip(QStringLiteral("Add a template"));
    auto* body = new PageBody(900);
    const QList<AuthorityTemplate> templates = AuthorityLookups::authorityTemplates(*repo_);
    if (templates.isEmpty())
        body->addWidget(new EmptyHint(QStringLiteral("description"), QStringLiteral("No templates yet. Add one from the ENAC forms.")));
    for (const AuthorityTemplate& t : templates) {
        QStringList parts{label(t.subject()), QStringLiteral("%1 fields").arg(t.fields().size()),
                          QStringLiteral("%1 attachments").arg(t.attachments().size())};
        if (!t.pecTo().isEmpty()) parts.append(t.pecTo());
        auto* e = new ListEntry(t.name(), {.icon = QStringLiteral("description"), .subtitle = parts.join(QStringLiteral(" · "))});
        e->setObjectName(QStringLiteral("template-") + t.id());
        const QString id = t.id();
        connect(e, &TapArea::tapped, this, [this, id] { pushPage(this, new TemplateEditor(repo_, id)); });
        body->addWidget(e);
    }
    body->columnLayout()->addStretch();
    body->columnLayout()->addSpacing(88);
    return body;
}

QCoro::Task<> TemplatesScreen::add()
{
    QPointer<TemplatesScreen> self(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("template-add-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<QString> chosen;
    for (EnacForm form : allEnacForms)
        menu->addAction(QStringLiteral("From ENAC: ") + EnacForms::title(form))->setData(EnacForms::key(form));
    menu->addAction(QStringLiteral("From ATO: ") + AtoForms::title(AtoForm::applicant))
        ->setData(QStringLiteral("ato:") + AtoForms::key(AtoForm::applicant));
    menu->addAction(QStringLiteral("Empty template"))->setData(QString());
    connect(menu, &QMenu::triggered, menu, [chosen](QAction* a) { chosen.complete(a->data().toString()); });
    connect(menu, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
    menu->popup(mapToGlobal(rect().center()));
    const std::optional<QString> value = co_await chosen;
    if (!value || !self) co_return;
    const QString id = AuthorityTemplates::create(*repo_, *value);
    pushPage(this, new TemplateEditor(repo_, id));
}

// ---------------------------------------------------------------------------------------------

TemplateEditor::TemplateEditor(Repo* repo, QString templateId, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(std::move(templateId))
{
    setObjectName(QStringLiteral("template-editor"));
    page_ = new BuiltPage(repo, QString(), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

void TemplateEditor::set(const QString& key, const Json& value)
{
    repo_->patch(AuthorityTemplate::recordType, id_, {{key, value}});
}

QWidget* TemplateEditor::build(BuiltPage* page)
{
    const auto tpl = AuthorityLookups::authorityTemplate(*repo_, id_);
    if (!tpl) {
        page->scaffold()->setTitle(QString());
        page->setActions({});
        return new EmptyHint(QStringLiteral("description"), QStringLiteral("This template was deleted."));
    }
    page->scaffold()->setTitle(tpl->name());
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("template-delete"));
    remove->setToolTip(QStringLiteral("Delete the template"));
    remove->setText(QStringLiteral("Delete"));
    connect(remove, &QToolButton::clicked, this, [this] { deleteTemplate(); });
    page->setActions({remove});
    const SkillTree tree = SkillLookups::skillTree(*repo_);
    const ColorScheme& s = Hud::s();

    auto* body = new PageBody(900);
    auto* request = new SectionCard(QStringLiteral("Request"));
    auto textRow = [this, request](const QString& key, const QString& title, const QString& shown, const QString& empty,
                                   const QString& initial, const QString& hint) {
        auto* e = new ListEntry(title, {.subtitle = shown.isEmpty() ? empty : shown, .dense = true});
        e->setObjectName(QStringLiteral("template-") + key);
        connect(e, &TapArea::tapped, this, [this, key, title, initial, hint] { editText(key, title, initial, hint); });
        request->addWidget(e);
    };
    textRow(QStringLiteral("name"), QStringLiteral("Name"), tpl->name(), QString(), tpl->name(), QString());
    textRow(QStringLiteral("recipient"), QStringLiteral("To"), tpl->recipient(), QStringLiteral("Who receives it"), tpl->recipient(), QString());
    textRow(QStringLiteral("pecTo"), QStringLiteral("PEC address"), tpl->pecTo(), QStringLiteral("Where it is sent"), tpl->pecTo(),
            AuthorityTemplates::authorityPec(*repo_));
    if (auto* pec = request->findChild<ListEntry*>(QStringLiteral("template-pecTo"))) pec->setObjectName(QStringLiteral("template-pec"));

    auto* subjects = new QWidget;
    auto* sl = new QHBoxLayout(subjects);
    sl->setContentsMargins(12, 0, 12, 0);
    for (AuthoritySubject subject : {AuthoritySubject::person, AuthoritySubject::training}) {
        auto* b = new QPushButton(subject == AuthoritySubject::person ? QStringLiteral("About a person")
                                                                     : QStringLiteral("About a training flight"));
        b->setObjectName(QStringLiteral("template-subject-") + key(subject));
        b->setCheckable(true);
        b->setChecked(tpl->subject() == subject);
        connect(b, &QPushButton::clicked, this, [this, subject] { set(QStringLiteral("subject"), toJson(key(subject))); });
        sl->addWidget(b);
    }
    sl->addStretch();
    request->addWidget(subjects);

    auto* form = new QComboBox;
    form->setObjectName(QStringLiteral("template-form"));
    form->addItem(QStringLiteral("None: the fields are printed as a list"), QString());
    for (EnacForm f : allEnacForms)
        form->addItem(EnacForms::title(f) + QStringLiteral(" (") + EnacForms::fileName(f) + u')', EnacForms::key(f));
    form->setCurrentIndex(std::max(0, form->findData(tpl->enacFormKey())));
    connect(form, &QComboBox::activated, this, [this, form](int i) {
        const QString value = form->itemData(i).toString();
        set(QStringLiteral("enacForm"), value.isEmpty() ? Json(nullptr) : toJson(value));
    });
    request->addWidget(new QLabel(QStringLiteral("ENAC form printed first")));
    request->addWidget(form);

    auto* returns = new QComboBox;
    returns->setObjectName(QStringLiteral("template-returns"));
    returns->addItem(QStringLiteral("Nothing picked (pick the licence or rating it renews)"), QString());
    for (const SkillNode& node : tree.nodes()) returns->addItem(node.name, node.id);
    const QString currentReturns = tpl->record().str("returns").value_or(QString());
    if (!currentReturns.isEmpty() && returns->findData(currentReturns) < 0) returns->addItem(currentReturns, currentReturns);
    returns->setCurrentIndex(std::max(0, returns->findData(currentReturns)));
    connect(returns, &QComboBox::activated, this, [this, returns](int i) {
        const QString value = returns->itemData(i).toString();
        if (!value.isEmpty()) set(QStringLiteral("returns"), toJson(value));
    });
    request->addWidget(new QLabel(QStringLiteral("The answer renews in Skills")));
    request->addWidget(returns);

    auto* checklists = new QCheckBox(QStringLiteral("Print the checklists of the check flight"));
    checklists->setObjectName(QStringLiteral("template-checklists"));
    checklists->setChecked(tpl->withChecklists());
    connect(checklists, &QCheckBox::toggled, this, [this](bool on) { set(QStringLiteral("withChecklists"), on); });
    request->addWidget(checklists);
    if (!tpl->notes().isEmpty()) {
        auto* notes = new QLabel(tpl->notes());
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("font-size:11px;"));
        request->addWidget(notes);
    }
    body->addWidget(request);

    // The sample person whose values the fields preview.
    const QList<Person> samples = templateEditorSamples(*repo_);
    std::optional<Person> sample = Lookups::person(*repo_, sampleId_);
    if (!sample && !samples.isEmpty()) sample = samples.first();
    auto* sampleCard = new SectionCard(QStringLiteral("Sample person"), {.subtitle = QStringLiteral("The values below are shown for them")});
    auto* sampleMenu = new QComboBox;
    sampleMenu->setObjectName(QStringLiteral("template-sample"));
    for (const Person& p : samples) sampleMenu->addItem(p.fullName(), p.id());
    if (sample) sampleMenu->setCurrentIndex(std::max(0, sampleMenu->findData(sample->id())));
    connect(sampleMenu, &QComboBox::activated, this, [this, sampleMenu](int i) {
        sampleId_ = sampleMenu->itemData(i).toString();
        page_->builder()->scheduleRebuild();
    });
    sampleCard->addWidget(sampleMenu);
    body->addWidget(sampleCard);
    const AuthorityContext context(*repo_, sample, std::nullopt);

    auto* addField = new QToolButton;
    addField->setObjectName(QStringLiteral("template-add-field"));
    addField->setToolTip(QStringLiteral("Add a field"));
    addField->setText(QStringLiteral("+"));
    connect(addField, &QToolButton::clicked, this, [this] { this->addField(); });
    auto* fieldsCard = new SectionCard(QStringLiteral("Fields"),
                                       {.subtitle = QStringLiteral("Each field takes its value from the app, or is typed in the request."),
                                        .trailing = addField});
    const QList<AuthorityField> fields = tpl->fields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const AuthorityField& f = fields[i];
        const AuthoritySource* source = f.source.isEmpty() ? nullptr : AuthoritySource::byKey(f.source);
        const QString preview = !f.source.isEmpty() ? (source ? source->read(context) : QString()) : tpl->defaultValue(f.id);
        const QString binding = source ? source->group + QStringLiteral(" · ") + source->label : QStringLiteral("Typed in the request");
        const QString shown = !preview.isEmpty() ? preview
                              : !f.source.isEmpty() ? QStringLiteral("(empty for the sample)")
                                                    : QStringLiteral("(no default)");
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("template-field-") + f.id);
        auto* rl = new QVBoxLayout(row);
        rl->setContentsMargins(12, 4, 12, 4);
        auto* title = new QLabel(f.label + (f.section.isEmpty() ? QString() : QStringLiteral("  ·  ") + f.section));
        title->setStyleSheet(QStringLiteral("font-weight:600;"));
        rl->addWidget(title);
        auto* line = new QHBoxLayout;
        auto* sourceMenu = new QComboBox;
        sourceMenu->setObjectName(QStringLiteral("template-source-") + f.id);
        sourceMenu->addItem(QStringLiteral("Typed in each request"), QString());
        for (const AuthoritySource& src : AuthoritySource::all()) sourceMenu->addItem(src.group + QStringLiteral(" · ") + src.label, src.key);
        sourceMenu->setCurrentIndex(std::max(0, sourceMenu->findData(source ? source->key : QString())));
        sourceMenu->setToolTip(binding);
        auto* value = new QLabel(QStringLiteral("→ ") + shown);
        value->setObjectName(QStringLiteral("template-preview-") + f.id);
        value->setStyleSheet(QStringLiteral("color:%1;").arg((preview.isEmpty() ? s.outline : s.primary).name()));
        auto* required = new QCheckBox(QStringLiteral("Required"));
        required->setChecked(f.required);
        auto* drop = new QToolButton;
        drop->setText(QStringLiteral("Remove"));
        line->addWidget(sourceMenu);
        line->addWidget(value, 1);
        if (!source) {
            auto* def = new QToolButton;
            def->setObjectName(QStringLiteral("template-default-") + f.id);
            def->setText(QStringLiteral("Default"));
            const QString fid = f.id, initial = tpl->defaultValue(f.id);
            connect(def, &QToolButton::clicked, this,
                    [this, fid, initial] { editText(AuthorityTemplate::defaultKey(fid), QStringLiteral("Default value"), initial,
                                                    QStringLiteral("Typed into every new request")); });
            line->addWidget(def);
        }
        line->addWidget(required);
        line->addWidget(drop);
        rl->addLayout(line);
        const int index = int(i);
        auto writeFields = [this, fields](std::function<void(QList<AuthorityField>&)> change) {
            QList<AuthorityField> list = fields;
            change(list);
            set(QStringLiteral("fields"), AuthorityTemplate::fieldsJson(list));
        };
        connect(sourceMenu, &QComboBox::activated, this, [writeFields, sourceMenu, index](int k) {
            const QString key = sourceMenu->itemData(k).toString();
            writeFields([&](QList<AuthorityField>& list) { list[index].source = key; });
        });
        connect(required, &QCheckBox::toggled, this,
                [writeFields, index](bool on) { writeFields([&](QList<AuthorityField>& list) { list[index].required = on; }); });
        connect(drop, &QToolButton::clicked, this, [this, writeFields, index, label = f.label] {
            [](TemplateEditor* self, auto write, int at, QString what) -> QCoro::Task<> {
                QPointer<TemplateEditor> guard(self);
                const bool yes = co_await confirmDelete(self, QStringLiteral("the field ") + what);
                if (!yes || !guard) co_return;
                write([at](QList<AuthorityField>& list) { list.removeAt(at); });
            }(this, writeFields, index, label);
        });
        fieldsCard->addWidget(row);
    }
    body->addWidget(fieldsCard);

    auto* addAttachment = new QToolButton;
    addAttachment->setObjectName(QStringLiteral("template-add-attachment"));
    addAttachment->setToolTip(QStringLiteral("Add an attachment"));
    addAttachment->setText(QStringLiteral("+"));
    connect(addAttachment, &QToolButton::clicked, this, [this] { this->addAttachment(); });
    auto* attachmentsCard = new SectionCard(QStringLiteral("Attachments"),
                                            {.subtitle = QStringLiteral("In this order after the form, in the one PDF"), .trailing = addAttachment});
    const QList<AuthorityAttachmentDef> attachments = tpl->attachments();
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const AuthorityAttachmentDef& a = attachments[i];
        QStringList parts;
        if (a.kind == AttachmentKind::skill) {
            const auto node = a.node.isEmpty() ? std::nullopt : tree.node(a.node);
            parts.append(QStringLiteral("Skills: ") + (node ? node->name : a.node.isEmpty() ? QStringLiteral("pick the item") : a.node));
        } else {
            parts.append(label(a.kind));
        }
        if (!a.note.isEmpty()) parts.append(a.note);
        parts.append(a.required ? QStringLiteral("required") : QStringLiteral("optional"));
        auto* e = new ListEntry(a.label, {.subtitle = parts.join(QStringLiteral(" · ")), .dense = true, .tappable = false});
        e->setObjectName(QStringLiteral("template-attachment-") + a.id);
        attachmentsCard->addWidget(e);
    }
    body->addWidget(attachmentsCard);

    auto* requiredCard = new SectionCard(QStringLiteral("Required before sending"),
                                     {.subtitle = QStringLiteral("Skills items valid on the day, or logbook figures")});
    const QList<AuthorityRequirement> reqs = tpl->requires_();
    if (reqs.isEmpty()) requiredCard->addWidget(new QLabel(QStringLiteral("Nothing yet.")));
    for (const AuthorityRequirement& r : reqs) {
        auto* e = new ListEntry(r.label, {.icon = r.node.isEmpty() ? QStringLiteral("menu_book") : QStringLiteral("account_tree"),
                                          .dense = true, .tappable = false});
        requiredCard->addWidget(e);
    }
    body->addWidget(requiredCard);
    body->columnLayout()->addStretch();
    return body;
}

QCoro::Task<> TemplateEditor::editText(QString key, QString title, QString initial, QString hint)
{
    QPointer<TemplateEditor> self(this);
    const std::optional<QString> text = co_await templateEditorText(this, title, initial, hint);
    if (!text || !self) co_return;
    if (key.startsWith(u"d.") && text->isEmpty())
        set(key, Json(nullptr));
    else
        set(key, toJson(*text));
}

QCoro::Task<> TemplateEditor::addField()
{
    QPointer<TemplateEditor> self(this);
    const std::optional<QString> label =
        co_await templateEditorText(this, QStringLiteral("New field"), QString(), QStringLiteral("Label as printed"));
    if (!label || label->isEmpty() || !self) co_return;
    const auto tpl = AuthorityLookups::authorityTemplate(*repo_, id_);
    if (!tpl) co_return;
    QList<AuthorityField> fields = tpl->fields();
    fields.append(AuthorityField{Checklists::newPartId(), *label, QString(), true, fields.isEmpty() ? QString() : fields.last().section});
    set(QStringLiteral("fields"), AuthorityTemplate::fieldsJson(fields));
}

QCoro::Task<> TemplateEditor::addAttachment()
{
    QPointer<TemplateEditor> self(this);
    const std::optional<QString> label =
        co_await templateEditorText(this, QStringLiteral("New attachment"), QString(), QStringLiteral("Copia del ..."));
    if (!label || label->isEmpty() || !self) co_return;
    const auto tpl = AuthorityLookups::authorityTemplate(*repo_, id_);
    if (!tpl) co_return;
    JsonArray list;
    for (const AuthorityAttachmentDef& a : tpl->attachments()) list.push_back(a.toJson());
    list.push_back(AuthorityAttachmentDef{Checklists::newPartId(), *label, AttachmentKind::upload, QString(), true, QString()}.toJson());
    set(QStringLiteral("attachments"), list);
}

QCoro::Task<> TemplateEditor::deleteTemplate()
{
    QPointer<TemplateEditor> self(this);
    if (!AuthorityLookups::authorityDocs(*repo_, id_).isEmpty()) {
        showMessage(this, QStringLiteral("Requests use it: delete them first."), {.error = true});
        co_return;
    }
    const auto tpl = AuthorityLookups::authorityTemplate(*repo_, id_);
    const bool yes = co_await confirm(this, QStringLiteral("Delete the template?"), tpl ? tpl->name() : QString(), QStringLiteral("Delete"));
    if (!yes || !self) co_return;
    repo_->remove(AuthorityTemplate::recordType, id_);
    popPage(this);
}
