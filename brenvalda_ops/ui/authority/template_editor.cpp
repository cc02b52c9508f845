/*
 * Shows one request template on an editable page and writes each change to the repo, and also
 * creates new template records. BuiltPage calls build(), which reads the template, copies its
 * fields, attachments and requirements into members and lays out one card per part. Click handlers
 * run as coroutines: they wait for a dialog, menu or sheet, then change a copy of a member list
 * and patch the whole list back. Within build() the sample card has to come before the fields
 * card, because the previews read values for the sample person it selects.
 */
#include "ui/authority/template_editor.h"

#include "model/checklists.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/ato_forms.h"
#include "personnel/authority_fill.h"
#include "personnel/enac_forms.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/widgets/built_page.h"
#include "ui/theme/hud.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QUrl>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Opens the dialog without blocking and gives the caller something to await. The handlers complete
// copies of the result, so the copies must share one state. The destroyed handler covers a dialog
// that goes away without finishing, for example along with its parent: the waiting coroutine then
// gets false instead of hanging.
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
    // QDialog emits accepted before finished, so the text is already stored when the finished
    // handler completes the result. The shared pointer keeps it readable after the input field is
    // gone.
    QObject::connect(dialog, &QDialog::accepted, dialog, [typedText, input] { *typedText = input->text().trimmed(); });
    const std::optional<bool> answered = co_await templateEditorOpen(dialog);
    const bool saved = answered.value_or(false);
    // Cancelling gives no value, while Save on a blank field gives an empty string. Callers rely
    // on the difference: an empty heading clears the heading, a cancel leaves it alone.
    if (!saved) co_return std::nullopt;
    const QString text = *typedText;
    co_return text;
}

// A missing settings record, a missing key and a value of nothing but spaces all end in the
// fallback. The fallback is read as Latin-1, so it must not hold UTF-8 text.
QString templateEditorSetting(const Repo& repo, const char* key, const char* fallback)
{
    const SyncRecord* settings = Lookups::settingsRecord(repo);
    const QString value = settings ? settings->str(key).value_or(QString()).trimmed() : QString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// People for whom seats(true) is empty are left out, so the list can be empty even when there are
// people; sampleCard() then works without a sample.
QList<Person> templateEditorSamples(const Repo& repo)
{
    QList<Person> out;
    for (const Person& p : Lookups::people(repo))
        if (!p.seats(true).isEmpty()) out.append(p);
    return out;
}

// A menu of labelled values at the anchor; the value picked, none when it closes without one.
ModalResult<QString> templateEditorMenu(QWidget* anchor, const QString& name, const QList<std::pair<QString, QString>>& entries)
{
    // The menu is a child of the anchor. If a rebuild of the page deletes the anchor button, the
    // menu goes with it, and its destroyed signal ends the wait with no value.
    auto* menu = new QMenu(anchor);
    menu->setObjectName(name);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<QString> chosen;
    for (const auto& [text, value] : entries) menu->addAction(text)->setData(value);
    // Deletion on close is deferred to the event loop, so a picked entry completes the result
    // before destroyed reports none.
    QObject::connect(menu, &QMenu::triggered, menu, [chosen](QAction* a) { chosen.complete(a->data().toString()); });
    QObject::connect(menu, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
    // popup() returns at once, unlike exec(), so the event loop keeps running while the caller
    // awaits the choice.
    menu->popup(anchor->mapToGlobal(anchor->rect().bottomLeft()));
    return chosen;
}

// A picker row, framed in the primary colour when it holds the current value.
ListEntry* templateEditorPickerRow(const QString& name, const QString& title, const QString& subtitle, const QString& icon,
                                   bool current)
{
    auto* e = new ListEntry(title, {.icon = icon, .subtitle = subtitle, .dense = true});
    e->setObjectName(name);
    if (e->subtitleLabel()) {
        // At most two lines of the value it reads.
        e->subtitleLabel()->setWordWrap(true);
        // Two text lines plus 2 pixels of slack: a line spacing of 15 gives a limit of 32. Longer
        // values are cut off there, which keeps the picker rows short.
        e->subtitleLabel()->setMaximumHeight(e->subtitleLabel()->fontMetrics().lineSpacing() * 2 + 2);
    }
    if (current) {
        const ColorScheme& s = Hud::s();
        e->setFrame(s.primary, 1, s.primaryContainer, 8);
        e->setProperty("current", true);
    }
    return e;
}

// Shows the content in a bottom sheet and returns the "value" property of the tapped row. No value
// means the sheet closed without a pick; an empty string is a real pick, used by pickSource() for
// a field typed by hand.
QCoro::Task<std::optional<QString>> templateEditorSheet(QWidget* context, QWidget* content, const QString& name, double height)
{
    auto* sheet = new BottomSheet(context, content, {.maxHeightFraction = height});
    sheet->setObjectName(name);
    // Rows are wired here once, so they must be in the content with their "value" set before this
    // call. An empty QString still makes a valid property, so such a row closes the sheet too; a
    // row without the property does nothing here.
    for (ListEntry* row : content->findChildren<ListEntry*>())
        if (row->property("value").isValid())
            QObject::connect(row, &TapArea::tapped, sheet, [sheet, row] { sheet->close(row->property("value")); });
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked) co_return std::nullopt;
    const QString value = picked->toString();
    co_return value;
}

} // namespace

namespace AuthorityTemplates {

// The target index counts positions after the field has been taken out. With A, B, C, D, moving 0
// to 2 first leaves B, C, D and then gives B, C, A, D. A bad source index returns the list
// unchanged, and a target past the end is clamped, so the field lands last.
QList<AuthorityField> moveField(QList<AuthorityField> fields, int from, int to)
{
    if (from < 0 || from >= fields.size()) return fields;
    AuthorityField moved = fields.takeAt(from);
    fields.insert(std::clamp<qsizetype>(to, 0, fields.size()), std::move(moved));
    return fields;
}

QString authorityPec(const Repo& repo) { return templateEditorSetting(repo, "authority.pec", "licenze@pec.authority.example"); }
QString authorityHost(const Repo& repo) { return templateEditorSetting(repo, "authority.host", "www.authority.example"); }

// Writes a new template record and returns its id. The value chooses the starting content: "ato:"
// followed by a form key takes an AtoForms template, anything else is tried as an EnacForms key.
// The authority's address and host are read from the settings at this moment and passed to the
// EnacForms template.
QString create(Repo& repo, const QString& value)
{
    const QString id = QStringLiteral("authorityTemplate:") + newId();
    JsonObject fields;
    if (value.startsWith(u"ato:")) {
        if (const auto form = AtoForms::tryParse(value.mid(4))) fields = AtoForms::templateFrom(*form);
    } else if (const auto form = EnacForms::tryParse(value)) {
        fields = EnacForms::templateFrom(*form, authorityPec(repo), authorityHost(repo));
    }
    // Reached with no fields when neither parser knew the value, including an "ato:" prefix with
    // an unknown key. The record then starts as a plain request about a person, so the caller gets
    // a usable id in each case.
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

TemplateEditor::TemplateEditor(Repo& repo, QString templateId, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(std::move(templateId))
{
    setObjectName(QStringLiteral("template-editor"));
    // The page content comes from build() and is replaced when it runs again. Anything that must
    // outlast a rebuild belongs in a member of the editor, as sampleId_ does, and not in the
    // widgets.
    page_ = new BuiltPage(repo, QString(), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

// Apart from deletion, the editor's writes all go through here, with one key per patch. Lists such
// as "fields" are a single key, so a write replaces the whole list.
void TemplateEditor::set(const QString& key, const Json& value)
{
    repo_.patch(AuthorityTemplate::recordType, id_, {{key, value}});
}

// Reads the template afresh on each run, so the page follows the record and not what the widgets
// last showed.
QWidget* TemplateEditor::build(BuiltPage* page)
{
    const auto tpl = AuthorityLookups::authorityTemplate(repo_, id_);
    // The record can disappear while the page is open. Title and actions belong to the page around
    // the body, so they are cleared here; otherwise the old name and the Delete button would stay
    // above the hint.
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
    const SkillTree tree = SkillLookups::skillTree(repo_);

    auto* body = new PageBody(900);
    body->addWidget(requestCard(*tpl, tree));
    body->addWidget(sampleCard());
    // sampleCard() has just set sample_, so this line must stay below it; built earlier, the
    // context would preview the values of the previously selected person.
    const AuthorityContext context(repo_, sample_, std::nullopt);
    // These copies are what the cards below draw from and what the click handlers later edit by
    // index. They have to be refreshed before the cards are built, so that row numbers and lists
    // agree.
    fields_ = tpl->fields();
    attachments_ = tpl->attachments();
    requirements_ = tpl->requires_();
    body->addWidget(fieldsCard(*tpl, context));
    body->addWidget(attachmentsCard(tree));
    body->addWidget(requirementsCard());
    body->columnLayout()->addStretch();
    return body;
}

// Name, recipient, address, subject, the form printed first, what the answer renews.
QWidget* TemplateEditor::requestCard(const AuthorityTemplate& tpl, const SkillTree& tree)
{
    auto* request = new SectionCard(QStringLiteral("Request"));
    // Builds a row that opens editText() for one record key. The strings are captured by value
    // because the handler runs long after requestCard() has returned.
    auto textRow = [this, request](const QString& key, const QString& title, const QString& shown, const QString& empty,
                                   const QString& initial, const QString& hint) {
        auto* e = new ListEntry(title, {.subtitle = shown.isEmpty() ? empty : shown, .dense = true});
        e->setObjectName(QStringLiteral("template-") + key);
        connect(e, &TapArea::tapped, this, [this, key, title, initial, hint] { editText(key, title, initial, hint); });
        request->addWidget(e);
    };
    textRow(QStringLiteral("name"), QStringLiteral("Name"), tpl.name(), QString(), tpl.name(), QString());
    textRow(QStringLiteral("recipient"), QStringLiteral("To"), tpl.recipient(), QStringLiteral("Who receives it"), tpl.recipient(), QString());
    textRow(QStringLiteral("pecTo"), QStringLiteral("PEC address"), tpl.pecTo(), QStringLiteral("Where it is sent"), tpl.pecTo(),
            AuthorityTemplates::authorityPec(repo_));
    // textRow names a row after its record key, which gives "template-pecTo" here. The object name
    // is changed to "template-pec" while the row goes on writing the "pecTo" key.
    if (auto* pec = request->findChild<ListEntry*>(QStringLiteral("template-pecTo"))) pec->setObjectName(QStringLiteral("template-pec"));
    request->addWidget(subjectButtons(tpl));
    request->addWidget(new QLabel(QStringLiteral("ENAC form printed first")));
    request->addWidget(formLine(tpl));
    request->addWidget(returnsEntry(tpl, tree));
    auto* checklists = new QCheckBox(QStringLiteral("Print the checklists of the check flight"));
    checklists->setObjectName(QStringLiteral("template-checklists"));
    // The state is set before toggled is connected. In the other order, drawing a ticked box would
    // itself write to the record.
    checklists->setChecked(tpl.withChecklists());
    connect(checklists, &QCheckBox::toggled, this, [this](bool on) { set(QStringLiteral("withChecklists"), on); });
    request->addWidget(checklists);
    if (!tpl.notes().isEmpty()) {
        auto* notes = new QLabel(tpl.notes());
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("font-size:11px;"));
        request->addWidget(notes);
    }
    return request;
}

QWidget* TemplateEditor::subjectButtons(const AuthorityTemplate& tpl)
{
    auto* subjects = new QWidget;
    auto* sl = new QHBoxLayout(subjects);
    sl->setContentsMargins(12, 0, 12, 0);
    for (AuthoritySubject subject : {AuthoritySubject::person, AuthoritySubject::training}) {
        auto* b = new QPushButton(subject == AuthoritySubject::person ? QStringLiteral("About a person")
                                                                     : QStringLiteral("About a training flight"));
        b->setObjectName(QStringLiteral("template-subject-") + key(subject));
        b->setCheckable(true);
        b->setChecked(tpl.subject() == subject);
        // clicked comes from the user and not from setChecked(), so restoring the stored subject
        // above writes nothing.
        connect(b, &QPushButton::clicked, this, [this, subject] { set(QStringLiteral("subject"), toJson(key(subject))); });
        sl->addWidget(b);
    }
    sl->addStretch();
    return subjects;
}

// The authority's form printed first, with the way to its web page.
QWidget* TemplateEditor::formLine(const AuthorityTemplate& tpl)
{
    auto* form = new QComboBox;
    form->setObjectName(QStringLiteral("template-form"));
    form->addItem(QStringLiteral("None: the fields are printed as a list"), QString());
    for (EnacForm f : allEnacForms)
        form->addItem(EnacForms::title(f) + QStringLiteral(" (") + EnacForms::fileName(f) + u')', EnacForms::key(f));
    // findData() returns -1 when the template has no form or one that is not in the list; max()
    // turns that into 0, the "None" entry.
    form->setCurrentIndex(std::max(0, form->findData(tpl.enacFormKey())));
    // activated fires for a choice by the user and not for setCurrentIndex(), so showing the
    // stored form does not write it back.
    connect(form, &QComboBox::activated, this, [this, form](int i) {
        // The "None" entry carries an empty string, which is stored as JSON null and not as an
        // empty text.
        const QString value = form->itemData(i).toString();
        set(QStringLiteral("enacForm"), value.isEmpty() ? Json(nullptr) : toJson(value));
    });
    auto* formRow = new QHBoxLayout;
    formRow->setContentsMargins(12, 0, 12, 0);
    formRow->addWidget(form, 1);
    // The button exists just for a form key that parses, since the page link is worked out from
    // the form. The host setting is read while building, so the link is fixed until the next
    // rebuild.
    if (const auto enac = EnacForms::tryParse(tpl.enacFormKey())) {
        auto* page = new QPushButton(QStringLiteral("Open the ENAC page"));
        page->setObjectName(QStringLiteral("template-enac-page"));
        page->setFlat(true);
        const QUrl url(EnacForms::pageUrl(*enac, AuthorityTemplates::authorityHost(repo_)));
        connect(page, &QPushButton::clicked, this, [this, url] { LinkOpener::open(repo_, url); });
        formRow->addWidget(page);
    }
    auto* line = new QWidget;
    line->setLayout(formRow);
    return line;
}

QWidget* TemplateEditor::returnsEntry(const AuthorityTemplate& tpl, const SkillTree& tree)
{
    // Three cases for the subtitle: the item's name when the tree has it, the raw id when it is
    // stored but no longer in the tree, and a prompt when nothing is stored. Showing the raw id
    // keeps a lost link visible.
    const QString currentReturns = tpl.record().str("returns").value_or(QString());
    const auto returnsNode = currentReturns.isEmpty() ? std::nullopt : tree.node(currentReturns);
    auto* returns = new ListEntry(QStringLiteral("The answer renews in Skills"),
                                  {.subtitle = returnsNode            ? returnsNode->name
                                               : !currentReturns.isEmpty() ? currentReturns
                                                                         : QStringLiteral("Nothing picked (pick the licence or rating it renews)"),
                                   .dense = true});
    returns->setObjectName(QStringLiteral("template-returns"));
    connect(returns, &TapArea::tapped, this, [this] { pickReturns(); });
    return returns;
}

// The sample person whose values the fields preview.
QWidget* TemplateEditor::sampleCard()
{
    const QList<Person> samples = templateEditorSamples(repo_);
    std::optional<Person> sample = Lookups::person(repo_, sampleId_);
    // With no choice yet, or when the chosen person can no longer be found, the first sample
    // stands in. sampleId_ is left as it was, so a person who comes back is selected again.
    if (!sample && !samples.isEmpty()) sample = samples.first();
    auto* card = new SectionCard(QStringLiteral("Sample person"), {.subtitle = QStringLiteral("The values below are shown for them")});
    auto* sampleMenu = new QComboBox;
    sampleMenu->setObjectName(QStringLiteral("template-sample"));
    for (const Person& p : samples) sampleMenu->addItem(p.fullName(), p.id());
    if (sample) sampleMenu->setCurrentIndex(std::max(0, sampleMenu->findData(sample->id())));
    connect(sampleMenu, &QComboBox::activated, this, [this, sampleMenu](int i) {
        // The choice lives in the editor and is not written to the repo, so no record changes and
        // the rebuild that refreshes the previews has to be requested here.
        sampleId_ = sampleMenu->itemData(i).toString();
        page_->builder()->scheduleRebuild();
    });
    card->addWidget(sampleMenu);
    // Kept beyond this card: build() makes the preview context from it, and pickSource() uses it
    // later to show values beside the sources. It is empty when there is nobody to show.
    sample_ = sample;
    return card;
}

QWidget* TemplateEditor::fieldsCard(const AuthorityTemplate& tpl, const AuthorityContext& context)
{
    auto* addField = new QToolButton;
    addField->setObjectName(QStringLiteral("template-add-field"));
    addField->setToolTip(QStringLiteral("Add a field"));
    addField->setIcon(materialIcon(QStringLiteral("add")));
    connect(addField, &QToolButton::clicked, this, [this] { this->addField(); });
    auto* card = new SectionCard(
        QStringLiteral("Fields"),
        {.subtitle = QStringLiteral("Drag to reorder. Each field takes its value from the app, or is typed in the request."),
         .trailing = addField});
    fieldList_ = new QWidget;
    fieldList_->setObjectName(QStringLiteral("template-fields"));
    auto* fieldColumn = new QVBoxLayout(fieldList_);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(2);
    // The old pointers belong to rows of the previous build, so they are dropped before new rows
    // are added. Resetting dragFrom_ abandons a drag in progress, whose index may no longer mean
    // the same field.
    fieldTiles_.clear();
    dragFrom_ = -1;
    // Rows are added in list order, so fieldTiles_[i] is the row of fields_[i]. eventFilter()
    // depends on that match when it turns a drop position into an index.
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        QWidget* row = fieldRow(tpl, context, int(i));
        fieldColumn->addWidget(row);
        fieldTiles_.append(row);
    }
    card->addWidget(fieldList_);
    return card;
}

QWidget* TemplateEditor::fieldRow(const AuthorityTemplate& tpl, const AuthorityContext& context, int index)
{
    const AuthorityField& f = fields_[index];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("template-field-") + f.id);
    auto* rl = new QVBoxLayout(row);
    rl->setContentsMargins(4, 4, 12, 4);
    rl->addLayout(fieldTopLine(f, index));
    rl->addLayout(fieldValueLine(tpl, context, index));
    return row;
}

// The drag handle, the label and heading, and removing the field.
QHBoxLayout* TemplateEditor::fieldTopLine(const AuthorityField& f, int index)
{
    auto* top = new QHBoxLayout;
    auto* handle = new QToolButton;
    handle->setObjectName(QStringLiteral("template-drag-") + f.id);
    handle->setIcon(materialIcon(QStringLiteral("drag_indicator")));
    handle->setAutoRaise(true);
    handle->setCursor(Qt::OpenHandCursor);
    // This property does two jobs in eventFilter(): its presence marks the widget as a drag
    // handle, and its value tells which field is being dragged.
    handle->setProperty("fieldIndex", index);
    handle->installEventFilter(this);
    top->addWidget(handle);
    auto* title = new QPushButton(f.label);
    title->setObjectName(QStringLiteral("template-label-") + f.id);
    title->setFlat(true);
    title->setStyleSheet(QStringLiteral("font-weight:600; text-align:left;"));
    // The index is captured and not the field, because f refers into fields_, which the next build
    // replaces.
    connect(title, &QPushButton::clicked, this, [this, index] { editFieldLabel(index); });
    top->addWidget(title);
    if (!f.section.isEmpty()) {
        auto* section = new QLabel(f.section);
        section->setObjectName(QStringLiteral("template-section-") + f.id);
        section->setStyleSheet(QStringLiteral("font-size:11px;"));
        top->addWidget(section);
    }
    top->addStretch(1);
    auto* heading = new QToolButton;
    heading->setObjectName(QStringLiteral("template-heading-") + f.id);
    heading->setText(QStringLiteral("Heading"));
    connect(heading, &QToolButton::clicked, this, [this, index] { editFieldHeading(index); });
    top->addWidget(heading);
    auto* drop = new QToolButton;
    drop->setObjectName(QStringLiteral("template-remove-") + f.id);
    drop->setText(QStringLiteral("Remove"));
    connect(drop, &QToolButton::clicked, this, [this, index] { removeField(index); });
    top->addWidget(drop);
    return top;
}

// Where the value comes from, its preview for the sample person, the default and "Required".
QHBoxLayout* TemplateEditor::fieldValueLine(const AuthorityTemplate& tpl, const AuthorityContext& context, int index)
{
    const AuthorityField& f = fields_[index];
    const ColorScheme& s = Hud::s();
    // A source key can be stored without a matching source, so the pointer may be null even for a
    // bound field and is checked before use.
    const AuthoritySource* source = f.source.isEmpty() ? nullptr : AuthoritySource::byKey(f.source);
    // A bound field previews what its source reads for the sample person; an unbound one previews
    // the template's default. An unknown source reads as empty and is shown as "(empty for the
    // sample)".
    const QString preview = !f.source.isEmpty() ? (source ? source->read(context) : QString()) : tpl.defaultValue(f.id);
    const QString shown = !preview.isEmpty()    ? preview
                          : !f.source.isEmpty() ? QStringLiteral("(empty for the sample)")
                                                : QStringLiteral("(no default)");
    auto* line = new QHBoxLayout;
    line->setContentsMargins(32, 0, 0, 0);
    auto* binding = new QPushButton(materialIcon(source ? QStringLiteral("link") : QStringLiteral("keyboard")),
                                    source ? source->group + QStringLiteral(" · ") + source->label
                                           : QStringLiteral("Typed in the request"));
    binding->setObjectName(QStringLiteral("template-binding-") + f.id);
    connect(binding, &QPushButton::clicked, this, [this, index] { pickFieldSource(index); });
    line->addWidget(binding);
    auto* value = new QLabel(QStringLiteral("→ ") + shown);
    value->setObjectName(QStringLiteral("template-preview-") + f.id);
    value->setStyleSheet(QStringLiteral("color:%1;").arg((preview.isEmpty() ? s.outline : s.primary).name()));
    line->addWidget(value, 1);
    // A default makes sense just for a field typed by hand; a bound one takes its value from the
    // source, so the button is left out.
    if (f.source.isEmpty()) {
        auto* def = new QToolButton;
        def->setObjectName(QStringLiteral("template-default-") + f.id);
        def->setText(QStringLiteral("Default"));
        // Copied out of the field because the handler runs later, when the reference f may no
        // longer be valid.
        const QString fid = f.id, initial = tpl.defaultValue(f.id);
        connect(def, &QToolButton::clicked, this,
                [this, fid, initial] { editText(AuthorityTemplate::defaultKey(fid), QStringLiteral("Default value"), initial,
                                                QStringLiteral("Typed into every new request")); });
        line->addWidget(def);
    }
    auto* required = new QPushButton(QStringLiteral("Required"));
    required->setObjectName(QStringLiteral("template-required-") + f.id);
    required->setCheckable(true);
    // Set before toggled is connected, so drawing a required field does not write the list.
    required->setChecked(f.required);
    connect(required, &QPushButton::toggled, this, [this, index](bool on) {
        QList<AuthorityField> list = fields_;
        // The check guards against a list that has become shorter than the captured index; the
        // list is then written back as it is.
        if (index < list.size()) list[index].required = on;
        writeFields(list);
    });
    line->addWidget(required);
    return line;
}

QWidget* TemplateEditor::attachmentsCard(const SkillTree& tree)
{
    auto* addAttachment = new QToolButton;
    addAttachment->setObjectName(QStringLiteral("template-add-attachment"));
    addAttachment->setToolTip(QStringLiteral("Add an attachment"));
    addAttachment->setIcon(materialIcon(QStringLiteral("add")));
    connect(addAttachment, &QToolButton::clicked, this, [this] { this->addAttachment(); });
    auto* card = new SectionCard(QStringLiteral("Attachments"),
                                 {.subtitle = QStringLiteral("In this order after the form, in the one PDF"), .trailing = addAttachment});
    for (qsizetype i = 0; i < attachments_.size(); ++i) {
        const AuthorityAttachmentDef& a = attachments_[i];
        QStringList parts;
        // An attachment from Skills names its item, asks for one while none is picked, or shows
        // the raw id when the tree no longer has it. The parts are then joined, for example
        // "Skills: pick the item · required".
        if (a.kind == AttachmentKind::skill) {
            const auto node = a.node.isEmpty() ? std::nullopt : tree.node(a.node);
            parts.append(QStringLiteral("Skills: ") + (node ? node->name : a.node.isEmpty() ? QStringLiteral("pick the item") : a.node));
        } else {
            parts.append(label(a.kind));
        }
        if (!a.note.isEmpty()) parts.append(a.note);
        parts.append(a.required ? QStringLiteral("required") : QStringLiteral("optional"));
        auto* menu = new QToolButton;
        menu->setObjectName(QStringLiteral("template-attachment-menu-") + a.id);
        menu->setIcon(materialIcon(QStringLiteral("more_vert")));
        menu->setAutoRaise(true);
        const int index = int(i);
        connect(menu, &QToolButton::clicked, this, [this, index, menu] { attachmentMenu(index, menu); });
        // The row itself does not react to a tap; changes go through the menu button at its end.
        auto* e = new ListEntry(a.label, {.subtitle = parts.join(QStringLiteral(" · ")), .trailing = menu, .dense = true, .tappable = false});
        e->setObjectName(QStringLiteral("template-attachment-") + a.id);
        card->addWidget(e);
    }
    return card;
}

QWidget* TemplateEditor::requirementsCard()
{
    auto* addRequirement = new QToolButton;
    addRequirement->setObjectName(QStringLiteral("template-add-requirement"));
    addRequirement->setIcon(materialIcon(QStringLiteral("add")));
    connect(addRequirement, &QToolButton::clicked, this, [this] { this->addRequirement(); });
    auto* card = new SectionCard(QStringLiteral("Required before sending"),
                                 {.subtitle = QStringLiteral("Skills items valid on the day, or logbook figures"), .trailing = addRequirement});
    if (requirements_.isEmpty()) card->addWidget(new QLabel(QStringLiteral("Nothing yet.")));
    for (const AuthorityRequirement& r : requirements_) {
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("template-requirement-remove-") + r.id);
        close->setIcon(materialIcon(QStringLiteral("close")));
        close->setAutoRaise(true);
        // The id is captured and not the position, so the right requirement is removed even if the
        // list has changed since the row was drawn. If it is already gone, nothing is removed.
        connect(close, &QToolButton::clicked, this, [this, id = r.id] {
            QList<AuthorityRequirement> list = requirements_;
            list.removeIf([&](const AuthorityRequirement& x) { return x.id == id; });
            writeRequirements(list);
        });
        // A requirement with a node is a Skills item and one without is a logbook figure, which is
        // how addRequirement() fills them; the icon follows from that.
        auto* e = new ListEntry(r.label, {.icon = r.node.isEmpty() ? QStringLiteral("menu_book") : QStringLiteral("account_tree"),
                                          .trailing = close, .dense = true, .tappable = false});
        e->setObjectName(QStringLiteral("template-requirement-") + r.id);
        card->addWidget(e);
    }
    return card;
}

// Replaces the stored list as a whole, so callers start from the full current list and change
// that. A partial list would drop the other fields.
void TemplateEditor::writeFields(const QList<AuthorityField>& fields)
{
    set(QStringLiteral("fields"), AuthorityTemplate::fieldsJson(fields));
}

// The array order is the order in which the attachments are listed and printed, so entries are
// written exactly as they stand in the list.
void TemplateEditor::writeAttachments(const QList<AuthorityAttachmentDef>& attachments)
{
    JsonArray list;
    for (const AuthorityAttachmentDef& a : attachments) list.push_back(a.toJson());
    set(QStringLiteral("attachments"), list);
}

// The record key is "requires"; the accessor in build() has a trailing underscore because requires
// is a keyword in C++20.
void TemplateEditor::writeRequirements(const QList<AuthorityRequirement>& requirements)
{
    JsonArray list;
    for (const AuthorityRequirement& r : requirements) list.push_back(r.toJson());
    set(QStringLiteral("requires"), list);
}

bool TemplateEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A field tile's handle: pressed, dragged over the list and let go where the field goes.
    auto* handle = qobject_cast<QWidget*>(watched);
    // The filter is meant for the drag handles; other watched objects have no "fieldIndex" and
    // fall through to the base class. fieldList_ is needed below to map the drop position.
    if (handle && handle->property("fieldIndex").isValid() && fieldList_) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragFrom_ = handle->property("fieldIndex").toInt();
            handle->setCursor(Qt::ClosedHandCursor);
            // Returning true keeps the press from the button itself, so the handle starts a drag
            // and does not act as a click.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragFrom_ >= 0) {
            // Reading and clearing in one step ends the drag whatever happens below, including a
            // drop that changes nothing.
            const int from = std::exchange(dragFrom_, -1);
            handle->setCursor(Qt::OpenHandCursor);
            // While the button is held, Qt sends the mouse events to the handle that was pressed,
            // even when the pointer is over another row. The position is therefore relative to the
            // handle and has to be mapped to the list before it is compared with the tiles.
            const double y = handle->mapTo(fieldList_, static_cast<QMouseEvent*>(event)->position().toPoint()).y();
            // The new place counts the tiles above the drop point, the dragged one left out.
            int to = 0;
            // With tile centres at 20, 60, 100 and 140, dragging the first tile to y = 110 passes
            // the centres 60 and 100, so the new place is 2. moveField() expects exactly this
            // count without the dragged tile, and puts A behind C. A drop at y = 30 gives 0, the
            // old place, and nothing is written.
            for (int j = 0; j < fieldTiles_.size(); ++j)
                if (j != from && fieldTiles_[j]->geometry().center().y() < y) ++to;
            if (to != from && from < fields_.size()) writeFields(AuthorityTemplates::moveField(fields_, from, to));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The editor can be destroyed while the dialog is open, because the coroutine outlives the click.
// The QPointer notices this, and self must be tested before any member is touched after the wait.
QCoro::Task<> TemplateEditor::editFieldLabel(int index)
{
    QPointer<TemplateEditor> self(this);
    if (index >= fields_.size()) co_return;
    const std::optional<QString> text = co_await templateEditorText(this, QStringLiteral("Label"), fields_[index].label, QString());
    // The index is tested again because a rebuild during the dialog may have replaced fields_ with
    // a shorter list. An empty label counts as a cancel, so a label cannot be blanked here.
    if (!text || text->isEmpty() || !self || index >= fields_.size()) co_return;
    QList<AuthorityField> list = fields_;
    list[index].label = *text;
    writeFields(list);
}

QCoro::Task<> TemplateEditor::editFieldHeading(int index)
{
    QPointer<TemplateEditor> self(this);
    if (index >= fields_.size()) co_return;
    const std::optional<QString> text =
        co_await templateEditorText(this, QStringLiteral("Printed under"), fields_[index].section, QStringLiteral("Heading, empty for none"));
    // Unlike a label, an empty text is accepted here: it removes the heading, and fieldTopLine()
    // then shows no section label.
    if (!text || !self || index >= fields_.size()) co_return;
    QList<AuthorityField> list = fields_;
    list[index].section = *text;
    writeFields(list);
}

QCoro::Task<> TemplateEditor::removeField(int index)
{
    QPointer<TemplateEditor> self(this);
    if (index >= fields_.size()) co_return;
    // The id is taken before the wait and used afterwards. If the list changes while the question
    // is open, the field that was asked about is the one removed and not whichever has moved to
    // that index.
    const QString id = fields_[index].id;
    const bool yes = co_await confirmDelete(this, QStringLiteral("the field ") + fields_[index].label);
    if (!yes || !self) co_return;
    QList<AuthorityField> list = fields_;
    list.removeIf([&](const AuthorityField& f) { return f.id == id; });
    writeFields(list);
}

QCoro::Task<> TemplateEditor::pickFieldSource(int index)
{
    QPointer<TemplateEditor> self(this);
    if (index >= fields_.size()) co_return;
    const QString id = fields_[index].id;
    const std::optional<QString> key = co_await pickSource(fields_[index].source);
    // Only a missing value means cancel. An empty key is the "Typed in each request" row and
    // unbinds the field, so it must not be filtered out here.
    if (!key || !self) co_return;
    QList<AuthorityField> list = fields_;
    for (AuthorityField& f : list)
        if (f.id == id) f.source = *key;
    writeFields(list);
}

QCoro::Task<> TemplateEditor::pickReturns()
{
    QPointer<TemplateEditor> self(this);
    // The current item is read from the record at click time, so the picker highlights what is
    // stored now and not what was stored when the row was built.
    const auto tpl = AuthorityLookups::authorityTemplate(repo_, id_);
    if (!tpl) co_return;
    const std::optional<QString> node = co_await pickNode(tpl->record().str("returns").value_or(QString()));
    if (!node || !self) co_return;
    set(QStringLiteral("returns"), toJson(*node));
}

QCoro::Task<> TemplateEditor::attachmentMenu(int index, QWidget* anchor)
{
    QPointer<TemplateEditor> self(this);
    if (index >= attachments_.size()) co_return;
    // A copy and not a reference: attachments_ is replaced by a rebuild, which can happen during
    // the waits below.
    const AuthorityAttachmentDef current = attachments_[index];
    QList<std::pair<QString, QString>> entries{{QStringLiteral("From a Skills item..."), QStringLiteral("node")}};
    for (AttachmentKind k : {AttachmentKind::licence, AttachmentKind::trainingReport, AttachmentKind::logbook, AttachmentKind::upload})
        entries.append({label(k), key(k)});
    // The entry names the state it switches to, so a required attachment offers "Make optional".
    entries.append({current.required ? QStringLiteral("Make optional") : QStringLiteral("Make required"), QStringLiteral("required")});
    entries.append({QStringLiteral("Remove"), QStringLiteral("delete")});
    const std::optional<QString> choice = co_await templateEditorMenu(anchor, QStringLiteral("template-attachment-actions"), entries);
    if (!choice || !self) co_return;
    // Applies an edit to the attachment with this id in the current list, not in the copy taken
    // before the menu opened, so other changes made meanwhile are kept. If the attachment has
    // gone, the list is written back unchanged.
    const auto change = [this, id = current.id](const std::function<void(AuthorityAttachmentDef&)>& edit) {
        QList<AuthorityAttachmentDef> list = attachments_;
        for (AuthorityAttachmentDef& a : list)
            if (a.id == id) edit(a);
        writeAttachments(list);
    };
    if (*choice == QLatin1String("node")) {
        // A second wait, so the editor has to be checked again before it is used. Kind and item
        // are then set in one write, and a cancelled picker leaves the old kind in place.
        const std::optional<QString> node = co_await pickNode(current.node);
        if (!node || !self) co_return;
        change([&](AuthorityAttachmentDef& a) {
            a.kind = AttachmentKind::skill;
            a.node = *node;
        });
    } else if (*choice == QLatin1String("required")) {
        // Flips the value found in the current list, not the one in the earlier copy.
        change([](AuthorityAttachmentDef& a) { a.required = !a.required; });
    } else if (*choice == QLatin1String("delete")) {
        const bool yes = co_await confirmDelete(this, QStringLiteral("the attachment ") + current.label);
        if (!yes || !self) co_return;
        QList<AuthorityAttachmentDef> list = attachments_;
        list.removeIf([&](const AuthorityAttachmentDef& a) { return a.id == current.id; });
        writeAttachments(list);
    } else {
        // The remaining choices are kind keys, so this list has to match the kinds offered in the
        // menu above. Only the kind changes: a node picked earlier stays in the record, and
        // pickNode() highlights it if the user returns to a Skills item.
        for (AttachmentKind k : {AttachmentKind::licence, AttachmentKind::trainingReport, AttachmentKind::logbook, AttachmentKind::upload})
            if (*choice == key(k)) change([k](AuthorityAttachmentDef& a) { a.kind = k; });
    }
}

QCoro::Task<> TemplateEditor::addRequirement()
{
    QPointer<TemplateEditor> self(this);
    // The button is looked up by name because the member function is not given an anchor; the name
    // must match the one set in requirementsCard(). The editor itself serves as the anchor if the
    // button is not found.
    QWidget* anchor = findChild<QWidget*>(QStringLiteral("template-add-requirement"));
    if (!anchor) anchor = this;
    QList<std::pair<QString, QString>> entries;
    entries.append({QStringLiteral("A Skills item valid"), QStringLiteral("skill")});
    entries.append({QStringLiteral("A logbook figure at least..."), QStringLiteral("source")});
    const std::optional<QString> choice = co_await templateEditorMenu(anchor, QStringLiteral("template-requirement-menu"), entries);
    if (!choice || !self) co_return;
    if (*choice == QLatin1String("skill")) {
        const std::optional<QString> node = co_await pickNode(QString());
        if (!node || !self) co_return;
        // The tree is read after the pick, so the label gets the item's present name, or its id if
        // the item has disappeared meanwhile. The name is copied into the label, which does not
        // follow a later renaming.
        const auto n = SkillLookups::skillTree(repo_).node(*node);
        QList<AuthorityRequirement> list = requirements_;
        list.append(AuthorityRequirement{Checklists::newPartId(), (n ? n->name : *node) + QStringLiteral(" valid"), *node, QString(), Number(0)});
        writeRequirements(list);
        co_return;
    }
    const std::optional<QString> source = co_await pickSource(QString());
    // An empty key is the row for a value typed by hand. It has no figure to compare with a
    // minimum, so it ends here like a cancel.
    if (!source || source->isEmpty() || !self) co_return;
    const std::optional<QString> typed =
        co_await templateEditorText(this, QStringLiteral("At least"), QString(), QStringLiteral("A number, or h:mm for times"));
    if (!typed || !self) co_return;
    // The number is stored as the minimum while the label keeps the text as typed: "1:30" is
    // stored as 90 but still reads "at least 1:30".
    const double min = AuthorityTemplates::minimumOf(*typed);
    // May be null for an unknown key; the label then falls back to the key itself.
    const AuthoritySource* src = AuthoritySource::byKey(*source);
    // Whole minimums are kept whole, as typed figures are.
    const Number minimum = min == std::floor(min) && std::abs(min) < 1e15 ? Number(qint64(min)) : Number(min);
    const QString what = src ? src->label : *source;
    QList<AuthorityRequirement> list = requirements_;
    list.append(AuthorityRequirement{Checklists::newPartId(), what + QStringLiteral(" at least ") + *typed, QString(), *source, minimum});
    writeRequirements(list);
}

// Lists the Skills items in the order the tree gives them and returns the id of the tapped one, or
// no value when the sheet is closed without a pick. Pass an empty string when no row should be
// highlighted.
QCoro::Task<std::optional<QString>> TemplateEditor::pickNode(QString current)
{
    const SkillTree tree = SkillLookups::skillTree(repo_);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* header = new QLabel(QStringLiteral("Skills items"));
    header->setStyleSheet(QStringLiteral("font-weight:700; font-size:16px;"));
    l->addWidget(header);
    l->addWidget(new QLabel(QStringLiteral("Add new items (medical certificate, type ratings...) in the Skills tab.")));
    for (const SkillNode& n : tree.nodes()) {
        QString parent;
        // The parent's name is the subtitle that tells apart items with the same name. A parent id
        // that the tree does not have gives an empty subtitle.
        if (n.parent) {
            const auto p = tree.node(*n.parent);
            parent = p ? p->name : QString();
        }
        ListEntry* row = templateEditorPickerRow(QStringLiteral("node-") + n.id, n.name, n.parent ? parent : QString(), QString(),
                                                 n.id == current);
        row->setProperty("value", n.id);
        l->addWidget(row);
    }
    l->addStretch(1);
    const std::optional<QString> picked = co_await templateEditorSheet(this, content, QStringLiteral("template-node-picker"), 0.7);
    co_return picked;
}

// Returns the key of the tapped source, an empty string for "Typed in each request", or no value
// when the sheet is closed. Each source is shown with what it reads for the sample person, so the
// user can judge it before binding.
QCoro::Task<std::optional<QString>> TemplateEditor::pickSource(QString current)
{
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    {
        // The block ends the context's life before the wait below. Without it, the context would
        // stay in the coroutine frame for as long as the sheet is open, although it is needed just
        // while the rows are built.
        const AuthorityContext context(repo_, sample_, std::nullopt);
        ListEntry* typed = templateEditorPickerRow(QStringLiteral("source-"), QStringLiteral("Typed in each request"), QString(),
                                                   QStringLiteral("keyboard"), current.isEmpty());
        // The empty string is set on purpose: templateEditorSheet() skips rows without a "value",
        // and callers read an empty key as unbound.
        typed->setProperty("value", QString());
        l->addWidget(typed);
        QString group;
        for (const AuthoritySource& src : AuthoritySource::all()) {
            // A heading is added whenever the group differs from the previous row's, so sources of
            // one group must stand together in all(); otherwise their heading would appear twice.
            if (src.group != group) {
                group = src.group;
                auto* heading = new QLabel(group);
                heading->setObjectName(QStringLiteral("source-group"));
                heading->setStyleSheet(QStringLiteral("font-weight:700; margin-top:8px;"));
                l->addWidget(heading);
            }
            const QString value = src.read(context);
            ListEntry* row = templateEditorPickerRow(QStringLiteral("source-") + src.key, src.label,
                                                     value.isEmpty() ? QStringLiteral("(empty for the sample)") : value, QString(),
                                                     src.key == current);
            row->setProperty("value", src.key);
            l->addWidget(row);
        }
    }
    l->addStretch(1);
    const std::optional<QString> picked = co_await templateEditorSheet(this, content, QStringLiteral("template-source-picker"), 0.8);
    co_return picked;
}

// The parameters are taken by value because the coroutine reads key after its wait, when the row
// and the handler that started it may have been replaced.
QCoro::Task<> TemplateEditor::editText(QString key, QString title, QString initial, QString hint)
{
    QPointer<TemplateEditor> self(this);
    const std::optional<QString> text = co_await templateEditorText(this, title, initial, hint);
    if (!text || !self) co_return;
    // Clearing a key with the "d." prefix stores null in place of an empty text. Other keys, such
    // as the recipient, store the empty string.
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
    // Read again after the dialog, so the new field is added to what is stored now; if the
    // template was deleted meanwhile, nothing is written.
    const auto tpl = AuthorityLookups::authorityTemplate(repo_, id_);
    if (!tpl) co_return;
    QList<AuthorityField> fields = tpl->fields();
    // A new field starts as required, with no source, and under the heading of the last field, so
    // a run of fields in one section needs its heading typed once. The first field of a template
    // gets none.
    fields.append(AuthorityField{Checklists::newPartId(), *label, QString(), true, fields.isEmpty() ? QString() : fields.last().section});
    set(QStringLiteral("fields"), AuthorityTemplate::fieldsJson(fields));
}

QCoro::Task<> TemplateEditor::addAttachment()
{
    QPointer<TemplateEditor> self(this);
    const std::optional<QString> label =
        co_await templateEditorText(this, QStringLiteral("New attachment"), QString(), QStringLiteral("Copia del ..."));
    if (!label || label->isEmpty() || !self) co_return;
    // As in addField(), the stored list is read after the dialog and the new entry is put at its
    // end, which is also last in print order.
    const auto tpl = AuthorityLookups::authorityTemplate(repo_, id_);
    if (!tpl) co_return;
    JsonArray list;
    for (const AuthorityAttachmentDef& a : tpl->attachments()) list.push_back(a.toJson());
    // Starts as a required upload with no item and no note; attachmentMenu() is where the kind and
    // the requirement are changed afterwards.
    list.push_back(AuthorityAttachmentDef{Checklists::newPartId(), *label, AttachmentKind::upload, QString(), true, QString()}.toJson());
    set(QStringLiteral("attachments"), list);
}

QCoro::Task<> TemplateEditor::deleteTemplate()
{
    QPointer<TemplateEditor> self(this);
    // Requests refer to their template, so deletion is refused while authorityDocs() still returns
    // any for this id. The check comes before the question, so the user is not asked to confirm
    // something that will be refused.
    if (!AuthorityLookups::authorityDocs(repo_, id_).isEmpty()) {
        showMessage(this, QStringLiteral("Requests use it: delete them first."), {.error = true});
        co_return;
    }
    const auto tpl = AuthorityLookups::authorityTemplate(repo_, id_);
    const QString name = tpl ? tpl->name() : QString();
    const bool yes = co_await confirm(this, QStringLiteral("Delete the template?"), name, QStringLiteral("Delete"));
    if (!yes || !self) co_return;
    // The record goes first and the page is closed after it. Should a rebuild run in between,
    // build() finds no template and shows its hint.
    repo_.remove(AuthorityTemplate::recordType, id_);
    popPage(this);
}
