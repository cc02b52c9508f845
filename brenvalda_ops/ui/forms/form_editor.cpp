/*
 * Shows one document as a page of foldable sections with a status banner, and runs its actions:
 * preview, publish, sample data, regenerating the PDF and deletion. The constructor makes the
 * lasting parts, the title bar, buttons and scroll area, while build() makes the content anew from
 * the repo whenever the RepoBuilder asks. What must survive a rebuild, such as open cards, the
 * unfolded missing list and the state of section editors, is therefore kept in members under the
 * card's key. Edits go through the form writers or repo patches, not into the widgets. Actions
 * that wait are coroutines holding a QPointer to the page, which they test before touching it
 * again.
 */
#include "ui/forms/form_editor.h"
#include "ui/theme/display_theme.h"
#include "services/app_services.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/paint_kit.h"
#include "ui/shared/pdf/pdf_open.h"
#include "ui/widgets/material_icon.h"

#include "forms/defs/alpine_report_form.h"
#include "forms/duty_lists.h"
#include "forms/form_catalog.h"
#include "forms/form_samples.h"
#include "model/sample_data.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/forms_api.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/sample_data_button.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/forms/field_widget.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/forms/section_editors.h"
#include "ui/theme/status_look.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/turning_arrow.h"
#include "util/dates.h"
#include "util/json.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* feLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// Decides what may share a row. Ticks are grouped on their own, and multiline text and signatures
// need the full width; the remaining kinds, info included, go into columns.
bool feShortKind(FieldKind k) { return k != FieldKind::check && k != FieldKind::multiline && k != FieldKind::signature; }

// Two inputs side by side from 560 pixels of width on, else one per row: its children in their
// order, so a field being typed in can take the place of its newer build (LiveSwap).
class FeColumns : public QWidget {
public:
    explicit FeColumns(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("form-columns"));
        setProperty("placesChildrenInOrder", true);
    }
    // Setting the parent is all it takes: Qt appends to the child list, and that order is the
    // order on screen.
    void add(QWidget* w) { w->setParent(this); }
    bool twoColumns() const { return width() >= 560; }
    // The hints work out the height for a fixed width; the true height comes from heightForWidth
    // once the layout knows the width.
    QSize sizeHint() const override { return {560, heightFor(560)}; }
    QSize minimumSizeHint() const override { return {200, heightFor(200)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return heightFor(w); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void showEvent(QShowEvent*) override { place(); }
    // Children come and go without a layout to notice it, so the size has to be announced as
    // changed here.
    void childEvent(QChildEvent* event) override
    {
        QWidget::childEvent(event);
        if (event->removed() || event->added()) updateGeometry();
    }

private:
    // Reads the child list afresh each time, so no second list can fall out of step when a child
    // is replaced. Hidden widgets are included and keep their place.
    QList<QWidget*> items() const
    {
        QList<QWidget*> out;
        for (QObject* child : children())
            if (child->isWidgetType()) out.append(static_cast<QWidget*>(child));
        return out;
    }
    static int heightOf(const QWidget* w, int width) { return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height(); }
    // At width 600 a column is (600 - 12) / 2 = 294 wide. Three items of height 40, 60 and 30 give
    // rows of 60 and 30, each plus 8, so 106, less the last gap: 98. At 400 they stack to 40 + 60
    // + 30 plus two gaps, 146. With no items the sum would be -8, hence the lower bound of 0.
    int heightFor(int w) const
    {
        const QList<QWidget*> items = this->items();
        const bool two = w >= 560;
        const int cw = two ? (w - 12) / 2 : w;
        int h = 0;
        for (qsizetype i = 0; i < items.size(); i += two ? 2 : 1) {
            int rh = heightOf(items[i], cw);
            if (two && i + 1 < items.size()) rh = std::max(rh, heightOf(items[i + 1], cw));
            h += rh + 8;
        }
        return std::max(0, h - 8);
    }
    // Must use the same column width, gaps and row heights as heightFor, or the reserved height
    // will not match what is drawn.
    void place()
    {
        const QList<QWidget*> items = this->items();
        const bool two = twoColumns();
        const int cw = two ? (width() - 12) / 2 : width();
        int y = 0;
        for (qsizetype i = 0; i < items.size(); i += two ? 2 : 1) {
            int rh = 0;
            for (qsizetype j = i; j < std::min(items.size(), i + (two ? 2 : 1)); ++j) rh = std::max(rh, heightOf(items[j], cw));
            for (qsizetype j = i; j < std::min(items.size(), i + (two ? 2 : 1)); ++j)
                items[j]->setGeometry((j - i) * (cw + 12), y, cw, rh);
            y += rh + 8;
        }
        // If the rows need another height than the widget was given, the parent is asked to lay
        // out again. Once the two agree nothing is requested, so this settles instead of looping.
        if (std::max(0, y - 8) != height()) updateGeometry();
    }
};

QWidget* feCheckChips(Repo& repo, const FormContext& ctx, const QList<FieldDef>& fields, const QSet<QString>& needs, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("check-chips"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const QColor orange = ScreenColours::now().orange;
    for (const FieldDef& f : fields) {
        // The mark sits on a frame round the box, so the box keeps its own look.
        auto* row = new QFrame(w);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(2, 2, 2, 2);
        auto* box = new QCheckBox(f.label, row);
        // The "/tick" suffix sets these boxes apart from a lone tick, which fwCheckInput names
        // without one.
        box->setObjectName(ctx.formId() + QLatin1Char('/') + f.key + QStringLiteral("/tick"));
        box->setChecked(ctx.checked(f.key));
        if (needs.contains(f.key)) {
            box->setProperty("needsInput", true);
            row->setProperty("needsInput", true);
            row->setStyleSheet(QStringLiteral("QFrame[needsInput=\"true\"]{background:%1;border:1px solid %2;border-radius:6px;}")
                                   .arg(cssColour(withOpacity(orange, 26 / 255.0)), cssColour(withOpacity(orange, 153 / 255.0))));
        }
        // Connected after setChecked, so setting the first state does not write to the record.
        // Only the record key is captured from the field.
        QObject::connect(box, &QCheckBox::toggled, box, [&repo, ctx, key = f.recordKey()](bool on) { writeFields(repo, ctx, {{key, on}}); });
        rl->addWidget(box, 1);
        l->addWidget(row);
    }
    return w;
}

QWidget* feSectionFields(Repo& repo, const FormContext& ctx, const QList<FieldDef>& fields, const QSet<QString>& needs, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // The loop head does not advance i; each branch moves it past the fields it has used. For
    // text, date, tick, tick, multiline the result is one column block with two inputs, one box
    // with two ticks, then the multiline field alone.
    for (qsizetype i = 0; i < fields.size();) {
        const FieldDef& f = fields[i];
        if (f.kind == FieldKind::check) {
            QList<FieldDef> run;
            while (i < fields.size() && fields[i].kind == FieldKind::check) run << fields[i++];
            // A single tick goes through fieldWidget and gets the normal input with its frame; two
            // or more in a row share one box.
            if (run.size() == 1) l->addWidget(fieldWidget(repo, ctx, run.first(), needs.contains(run.first().key), w));
            else l->addWidget(feCheckChips(repo, ctx, run, needs, w));
        } else if (!feShortKind(f.kind)) {
            l->addWidget(fieldWidget(repo, ctx, f, needs.contains(f.key), w));
            ++i;
        } else {
            auto* cols = new FeColumns(w);
            // Takes in neighbours up to the first field of another kind, so the order of the form
            // is kept and short fields apart from each other form separate blocks.
            while (i < fields.size() && feShortKind(fields[i].kind)) {
                cols->add(fieldWidget(repo, ctx, fields[i], needs.contains(fields[i].key), cols));
                ++i;
            }
            l->addWidget(cols);
        }
    }
    return w;
}

} // namespace

bool fieldNeedsInput(const FormContext& ctx, const SectionDef& section, const FieldDef& field)
{
    // Hidden fields never ask for input, whatever their kind, so what the user cannot see cannot
    // hold a section open.
    if (!field.isVisible(ctx)) return false;
    switch (field.kind) {
    case FieldKind::info: return false;
    // An open tick counts as missing just in a checklist section; elsewhere leaving it blank is a
    // valid answer.
    case FieldKind::check: return section.checklist && !ctx.checked(field.key);
    // Asks for a signature that stands, so one the context no longer accepts counts as missing
    // again.
    case FieldKind::signature: return field.isRequired(ctx) && !ctx.signature(field.key);
    // Text made up of spaces counts as empty.
    default: return field.isRequired(ctx) && ctx.text(field.key).trimmed().isEmpty();
    }
}

DocStatus docStatusOf(const FormStatus& status)
{
    // Readiness is tested first, so a form that is not ready is pending whatever its complete flag
    // says. Ready with open points gives partial.
    if (!status.ready) return DocStatus::pending;
    if (!status.complete) return DocStatus::partial;
    return DocStatus::complete;
}

FormEditorScreen::FormEditorScreen(Repo& repo, QString formId, QWidget* parent) : QWidget(parent), repo_(repo), formId_(std::move(formId))
{
    setObjectName(QStringLiteral("form-editor"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scaffold_ = new PageScaffold(QStringLiteral("Document"), scroll, this);
    auto* preview =
        iconButton(QStringLiteral("form-preview"), QStringLiteral("preview"), QStringLiteral("Preview PDF (works offline)"), scaffold_);
    connect(preview, &QToolButton::clicked, this, [this] { previewLocal(this, repo_, formId_); });
    scaffold_->addAction(preview);
    serverPdf_ = iconButton(QStringLiteral("form-server-pdf"), QStringLiteral("picture_as_pdf"),
                            QStringLiteral("Open the PDF on the server"), scaffold_);
    connect(serverPdf_, &QToolButton::clicked, this, [this] {
        // Looked up at the click, because the document may have gained or lost its file since the
        // page was opened.
        const auto doc = Lookups::documentFor(repo_, formId_);
        if (!doc || !doc->hasFile()) return;
        // The services may be out of reach from this widget, in which case the PDF is opened
        // without a session.
        AppServices* app = AppScope::of(this);
        openServerPdf(this, repo_, app ? &app->session() : nullptr, *doc);
    });
    scaffold_->addAction(serverPdf_);
    more_ = new QToolButton(scaffold_);
    more_->setObjectName(QStringLiteral("form-more"));
    more_->setText(QStringLiteral("⋮"));
    more_->setPopupMode(QToolButton::InstantPopup);
    scaffold_->addAction(more_);
    // Comes after the title bar, the PDF button and the menu button, since build() sets the state
    // of all three.
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    scroll->setWidget(builder_);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scaffold_);
}

QWidget* FormEditorScreen::build()
{
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    auto* column = new QWidget(content);
    column->setMaximumWidth(900);
    outer->addWidget(column);
    auto* l = new QVBoxLayout(column);
    const auto ctx = formContext(repo_, formId_);
    // The form can vanish while the page is open, for instance when it is deleted elsewhere. The
    // page then shows a hint and hides the menu and the PDF button, which would act on nothing.
    if (!ctx) {
        scaffold_->setTitle(QStringLiteral("Document"));
        more_->setVisible(false);
        serverPdf_->setVisible(false);
        l->addWidget(new EmptyHint(QStringLiteral("inventory"), QStringLiteral("This document does not exist (anymore)."), nullptr, column));
        l->addStretch();
        return content;
    }
    // Lives until build() returns, so the banner and all sections are worked out inside the same
    // scope.
    FormContext::EvaluationScope scope(*ctx);
    scaffold_->setTitle(docTitle(*ctx));
    const auto docRec = Lookups::documentFor(repo_, formId_);
    serverPdf_->setVisible(docRec && docRec->hasFile());
    auto* menu = new QMenu(more_);
    menu->setObjectName(QStringLiteral("form-more-menu"));
    QAction* regen = menu->addAction(QStringLiteral("Regenerate PDF now"));
    regen->setObjectName(QStringLiteral("regen"));
    connect(regen, &QAction::triggered, this, [this] { regenerate(); });
    // Forms of the other scopes get no Delete entry.
    if (ctx->formType().scope() == FormScope::flight || ctx->formType().scope() == FormScope::period) {
        QAction* del = menu->addAction(QStringLiteral("Delete"));
        del->setObjectName(QStringLiteral("delete"));
        connect(del, &QAction::triggered, this, [this] { deleteForm(); });
    }
    // A rebuild can be set off by an entry of the old menu while its signal is still being
    // delivered, so the old menu is deleted later rather than at once.
    if (QMenu* old = more_->menu()) old->deleteLater();
    more_->setMenu(menu);
    more_->setVisible(!menu->isEmpty());
    if (const auto form = ctx->form(); form && form->record().flag("draft")) l->addWidget(draftCard(*ctx));
    l->addWidget(statusBanner(*ctx));
    for (const SectionDef& s : ctx->sections())
        if (s.isVisible(*ctx)) l->addWidget(section(*ctx, s));
    // Cleared after the sections have read it, so the next build draws the arrows at rest.
    // Clearing it earlier would lose the turn.
    turning_.clear();
    l->addStretch();
    return content;
}

// Sorts the visible fields in one pass into all, ticks and those still missing, then draws the
// header and, when open, the body. The view carries these results to sectionToggle and
// addSectionBody, so they need not work them out again.
QWidget* FormEditorScreen::section(const FormContext& ctx, const SectionDef& s)
{
    SectionView view;
    for (const FieldDef& f : s.fields)
        if (f.isVisible(ctx)) {
            view.visible << f;
            if (f.kind == FieldKind::check) view.checks << f;
            if (fieldNeedsInput(ctx, s, f)) view.needs.insert(f.key);
        }
    if (!view.checks.isEmpty()) {
        view.allTicked = true;
        for (const FieldDef& f : view.checks) view.allTicked = view.allTicked && ctx.checked(f.key);
    }
    view.cardKey = ctx.formId() + QLatin1Char('/') + s.id;
    // Decides once per card whether it starts open: when something is missing or it has an editor
    // key. Later builds find the entry and leave it, so a card does not fold by itself when its
    // last field is filled, and the user's own fold is kept.
    if (!open_.contains(view.cardKey)) open_.insert(view.cardKey, !view.needs.isEmpty() || s.editorKey.has_value());
    view.open = open_.value(view.cardKey);

    auto* card = new QFrame;
    card->setObjectName(view.cardKey);
    card->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(card);
    auto* header = new QWidget(card);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(sectionToggle(s, view, header), 1);
    // The button appears in an open checklist with at least two ticks; for one tick it would save
    // nothing.
    if (view.open && s.checklist && view.checks.size() >= 2) {
        auto* tick = new QPushButton(materialIcon(view.allTicked ? QStringLiteral("remove_done") : QStringLiteral("done_all")),
                                     view.allTicked ? QStringLiteral("Untick all") : QStringLiteral("Tick all"), header);
        tick->setObjectName(view.cardKey + QStringLiteral("/tick-all"));
        Repo& repo = repo_;
        // The view is a local of this method, so the ticks and their state are copied for the
        // later click.
        connect(tick, &QPushButton::clicked, this, [&repo, ctx, checks = view.checks, allTicked = view.allTicked] {
            FieldChanges changes;
            // With three of five ticked allTicked is false, so all five are set to true; with all
            // five ticked they are set to false. The changes go out in one write.
            for (const FieldDef& f : checks) changes.set(f.recordKey(), !allTicked);
            writeFields(repo, ctx, changes);
        });
        hl->addWidget(tick);
    }
    l->addWidget(header);
    // A folded card has no body at all, so its inputs do not exist until it is opened.
    if (view.open) addSectionBody(l, ctx, s, view, card);
    return card;
}

// The section's header button: done or open, its title, the arrow and what is left to fill in;
// a tap folds or unfolds the card.
QPushButton* FormEditorScreen::sectionToggle(const SectionDef& s, const SectionView& view, QWidget* header)
{
    const QString& cardKey = view.cardKey;
    const QSet<QString>& needs = view.needs;
    auto* toggle = new QPushButton(header);
    toggle->setObjectName(QStringLiteral("section-toggle/") + s.title);
    toggle->setFlat(true);
    toggle->setStyleSheet(QStringLiteral("text-align:left;"));
    auto* tl = new QVBoxLayout(toggle);
    auto* state = new IconLabel(needs.isEmpty() ? QStringLiteral("check_circle") : QStringLiteral("error_outline"), 20,
                                needs.isEmpty() ? ScreenColours::now().green : ScreenColours::now().orange, toggle);
    state->setObjectName((needs.isEmpty() ? QStringLiteral("section-complete/") : QStringLiteral("section-open/")) + s.title);
    auto* title = new QLabel(s.title, toggle);
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(state);
    titleRow->addWidget(title, 1);
    // Only the build right after a tap on this header turns the arrow; others draw it at rest.
    auto* arrow = new TurningArrow(view.open, turning_.contains(cardKey) ? !view.open : view.open, 24, toggle);
    arrow->setObjectName(cardKey + QStringLiteral("/arrow"));
    titleRow->addWidget(arrow);
    tl->addLayout(titleRow);
    QStringList sub;
    // Two missing fields and a note "Before flight" give "2 to fill in · Before flight". Without
    // either part there is no second line.
    if (!needs.isEmpty()) sub << QStringLiteral("%1 to fill in").arg(needs.size());
    if (s.note) sub << *s.note;
    if (!sub.isEmpty()) {
        auto* second = new QLabel(sub.join(QStringLiteral(" · ")), toggle);
        second->setObjectName(cardKey + QStringLiteral("/subtitle"));
        second->setWordWrap(true);
        if (!needs.isEmpty()) second->setStyleSheet(QStringLiteral("color:%1;").arg(cssColour(ScreenColours::now().orange)));
        else second->setProperty("muted", true);
        tl->addWidget(second);
    }
    // A QPushButton takes its size from its own text and icon, both empty here, and would cut off
    // the labels laid out inside it.
    toggle->setMinimumHeight(tl->sizeHint().height());
    // Flips the stored state and marks the arrow before asking for the rebuild, because the new
    // header is drawn from those two. Nothing changes in the present widgets.
    connect(toggle, &QPushButton::clicked, this, [this, cardKey] {
        open_[cardKey] = !open_.value(cardKey);
        turning_.insert(cardKey);
        builder_->scheduleRebuild();
    });
    return toggle;
}

// An open section: its editor and inputs, and the sample data button.
void FormEditorScreen::addSectionBody(QVBoxLayout* l, const FormContext& ctx, const SectionDef& s, const SectionView& view, QWidget* card)
{
    const QList<FieldDef>& visible = view.visible;
    // A key without an editor of its own shows its inputs, so that nothing of the form is out
    // of reach.
    const auto editor = s.editorKey ? formSectionEditor(*s.editorKey) : std::nullopt;
    QList<FieldDef> ordinary;
    // The plain inputs appear when the section has no editor, or when its editor asks for them
    // beside its own.
    if (!editor || editor->ordinaryInputs)
        for (const FieldDef& f : visible)
            if (!s.editorKey || f.kind != FieldKind::info) ordinary << f;
    // The editor's state is kept in a member under the card key, so it is still there when a
    // rebuild makes a new editor.
    if (editor) l->addWidget(editor->make({.repo = repo_, .context = &ctx, .visibleFields = visible, .state = &sectionState_[view.cardKey]}));
    // An editor without plain inputs stands alone; without an editor the block is added even when
    // it is empty.
    if (!ordinary.isEmpty() || !editor) l->addWidget(feSectionFields(repo_, ctx, ordinary, view.needs, card));
    const QString key = s.editorKey.value_or(QString());
    // These two sections hand no fields to fillSamples, so their button does not write plain
    // sample values over the fields. For the patients the key itself makes fillSamples add an
    // entry.
    const bool noFields = key == QLatin1String("alpine_patients") || key == QLatin1String("alpine_hoists");
    auto* sample = new SampleDataButton(repo_, [this, fields = noFields ? QList<FieldDef>() : visible, key] {
        fillSamples(fields, key);
    });
    // There may be no button to dress, so it is checked before use.
    if (QPushButton* b = sample->button()) {
        b->setObjectName(QStringLiteral("generate-test-data"));
        b->setIcon(materialIcon(QStringLiteral("auto_fix_high")));
    }
    l->addWidget(sample);
}

QWidget* FormEditorScreen::statusBanner(const FormContext& ctx)
{
    const FormStatus status = ctx.formType().status(ctx);
    const DocStatus doc = docStatusOf(status);
    const StatusLook look = statusLook(this, doc);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("form-status"));
    QColor tint = look.colour;
    tint.setAlphaF(0.07);
    card->setStyleSheet(QStringLiteral("QFrame#form-status{background:%1;border-radius:8px;}").arg(tint.name(QColor::HexArgb)));
    auto* l = new QVBoxLayout(card);
    // Before the form is ready the list names what blocks the PDF; after that it names what may
    // still follow. An empty list makes the panel read "Complete".
    const QStringList items = status.ready ? status.optionalMissing : status.missing;
    const QString title = status.ready ? QStringLiteral("PDF will be created - still open later") : QStringLiteral("Still needed before the PDF is created");
    auto* row = new QHBoxLayout;
    auto* panel = new QPushButton(items.isEmpty() ? QStringLiteral("Complete") : QStringLiteral("%1 (%2)").arg(title).arg(items.size()), card);
    panel->setObjectName(QStringLiteral("missing-panel"));
    panel->setFlat(true);
    panel->setStyleSheet(QStringLiteral("text-align:left;"));
    row->addWidget(panel, 1);
    auto* chip = new QLabel(look.label, card);
    chip->setObjectName(QStringLiteral("form-status-chip"));
    chip->setStyleSheet(QStringLiteral("color:%1;border:1px solid %1;border-radius:10px;padding:2px 8px;").arg(look.colour.name()));
    row->addWidget(chip);
    l->addLayout(row);
    QStringList bullets;
    for (const QString& i : items) bullets << QStringLiteral("• ") + i;
    auto* list = feLabel(bullets.join(QLatin1Char('\n')), card, QStringLiteral("missing-list"));
    // Unfolded stays unfolded while the page shows it, through every write and sync.
    list->setVisible(missingOpen_ && !items.isEmpty());
    l->addWidget(list);
    if (!items.isEmpty())
        connect(panel, &QPushButton::clicked, list, [this, list] {
            // The choice is kept in the page, from where the next build restores it; the label
            // itself is changed directly, without a rebuild.
            missingOpen_ = !list->isVisible();
            list->setVisible(missingOpen_);
        });
    const auto docRec = Lookups::documentFor(repo_, ctx.formId());
    QString fileLine;
    if (!docRec || !docRec->hasFile()) {
        fileLine = status.ready ? QStringLiteral("The server creates the PDF as soon as this is uploaded.")
                                : QStringLiteral("No PDF yet. ") + ctx.formType().reference();
    } else {
        const QDateTime at = toLocal(QDateTime::fromString(docRec->record().str("generatedAt").value_or(QString()), Qt::ISODateWithMs));
        // A missing or unreadable version shows as 0.
        const int version = Numbers::whole<int>(docRec->record()["version"]).value_or(0);
        // Without a readable time the file line names only the file and its version.
        const QString when = at.isValid() ? formDate(isoDate(at.date())) + QLatin1Char(' ') + at.toString(QStringLiteral("HH:mm")) + QStringLiteral(", ")
                                          : QString();
        // The time text brings its own comma, so the bracket reads "(<date> 14:05, version 3)"
        // with a time and "(version 3)" without.
        fileLine = QStringLiteral("PDF on the server: %1 (%2version %3)").arg(docRec->record().str("fileName").value_or(QString()), when).arg(version);
        if (docRec->record().flag("outdated")) fileLine += QStringLiteral("\nThe data changed since - the PDF will be replaced when complete again.");
    }
    auto* file = feLabel(fileLine, card, QStringLiteral("form-file-line"));
    QFont small = file->font();
    small = scaledFont(small, 0.9);
    file->setFont(small);
    l->addWidget(file);
    // Shown with or without a file, as an older PDF may still be there when a later attempt has
    // failed.
    if (docRec && !docRec->record().str("error").value_or(QString()).isEmpty()) {
        auto* err = feLabel(QStringLiteral("Server error: ") + docRec->record().str("error").value_or(QString()), card, QStringLiteral("form-server-error"));
        err->setStyleSheet(QStringLiteral("color:%1;").arg(cssColour(ScreenColours::now().red)));
        l->addWidget(err);
    }
    return card;
}

QWidget* FormEditorScreen::draftCard(const FormContext& ctx)
{
    const bool ready = ctx.formType().status(ctx).ready;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("draft-card"));
    card->setStyleSheet(QStringLiteral("QFrame#draft-card{background:%1;border-radius:8px;}").arg(cssColour(withOpacity(ScreenColours::now().draftBlue, 30 / 255.0))));
    auto* l = new QVBoxLayout(card);
    auto* title = feLabel(QStringLiteral("Draft - made by hand"), card);
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    l->addWidget(title);
    l->addWidget(feLabel(ready ? QStringLiteral("Look at the preview, then publish: only then the PDF is written to the day folder.")
                               : QStringLiteral("Fill in what is needed (see below), look at the preview, then publish."),
                         card));
    auto* preview = new QPushButton(materialIcon(QStringLiteral("preview")), QStringLiteral("Preview"), card);
    preview->setObjectName(QStringLiteral("draft-preview"));
    connect(preview, &QPushButton::clicked, this, [this] { previewLocal(this, repo_, formId_); });
    l->addWidget(preview);
    auto* publish = new QPushButton(materialIcon(QStringLiteral("publish")), QStringLiteral("Publish"), card);
    publish->setObjectName(QStringLiteral("draft-publish"));
    // Publishing is held back until the form is ready, by the same status the banner uses.
    publish->setEnabled(ready);
    const QString docName = docTitle(ctx);
    QPointer<FormEditorScreen> self(this);
    connect(publish, &QPushButton::clicked, this, [self, docName] {
        // Page and name are parameters, so they live in the coroutine frame; captures would be
        // gone once this temporary lambda is destroyed.
        [](QPointer<FormEditorScreen> page, QString name) -> QCoro::Task<> {
            const bool yes = co_await confirm(page, QStringLiteral("Publish ") + name + QStringLiteral("?"),
                                              QStringLiteral("The PDF is written to the day folder and the draft mark is removed."),
                                              QStringLiteral("Publish"));
            // The page may have been closed while the question was open, so the pointer is tested
            // along with the answer.
            if (!yes || !page) co_return;
            // Publishing just clears the draft mark. build() reads the same mark, so the card is
            // left out of the next build.
            page->repo_.patch(QStringLiteral("form"), page->formId_, {{"draft", false}});
            showMessage(page, QStringLiteral("Published - the PDF follows in a moment"));
        }(self, docName);
    });
    l->addWidget(publish);
    return card;
}

void FormEditorScreen::fillSamples(const QList<FieldDef>& fields, const QString& editorKey)
{
    // Reads the form afresh, because the button can be pressed long after the section was built.
    const auto ctx = formContext(repo_, formId_);
    if (!ctx) return;
    FieldChanges values = FormSamples::formFields(*ctx, fields);
    // One sample patient is added only when the list is empty, so patients already entered are not
    // replaced. The field must exist in this form too.
    if (editorKey == u"alpine_patients" && AlpineReportForm::patients(*ctx).isEmpty())
        if (const auto patients = ctx->field(QStringLiteral("patients")))
            values.set(patients->recordKey(), JsonArray{JsonObject{{"sex", "Female"}, {"age", 54}, {"weight", 68}, {"note", toJson(SampleData::label(QStringLiteral("Patient")))}}});
    if (values.empty()) {
        showMessage(this, QStringLiteral("Nothing empty to fill here"));
        return;
    }
    writeFields(repo_, *ctx, values);
}

void FormEditorScreen::regenerate()
{
    AppServices* app = AppScope::of(this);
    std::shared_ptr<ApiClient> client = app ? app->session().client() : nullptr;
    // Without a client there is no server to ask, and the method ends without a message.
    if (!client) return;
    [](QPointer<FormEditorScreen> page, std::shared_ptr<ApiClient> client, AppServices* app, QString formId) -> QCoro::Task<> {
        // steps captures by reference and must stay a named local: it lives in the outer
        // coroutine's frame for as long as tryCall is awaited.
        const auto steps = [&]() -> QCoro::Task<> {
            co_await FormsApi::regenerate(client, formId);
            // Syncs after the server has made the PDF, and inside the same call, so a failure of
            // either step ends up in made.
            co_await app->sync().syncNow();
        };
        const CallResult<void> made = co_await tryCall(steps);
        if (!page) co_return;
        // Shows the server's refusal if there is one, else the text about the missing connection.
        if (!made) showMessage(page, made.refusalOr(QStringLiteral("Needs a connection to the server")), {.error = true});
        else showMessage(page, QStringLiteral("PDF regenerated"));
    }(QPointer<FormEditorScreen>(this), client, app, formId_);
}

void FormEditorScreen::deleteForm()
{
    const auto ctx = formContext(repo_, formId_);
    if (!ctx) return;
    const QString name = docTitle(*ctx);
    // Worked out before the question, so the coroutine carries a name and a flag instead of the
    // whole context.
    const bool ofp = ctx->formType().id() == QStringLiteral("ofp");
    [](QPointer<FormEditorScreen> page, QString name, bool ofp) -> QCoro::Task<> {
        const bool yes = co_await confirm(page, QStringLiteral("Delete ") + name + QStringLiteral("?"),
                                          QStringLiteral("The record is removed for everybody and its PDF is deleted from the server folder."),
                                          QStringLiteral("Delete"));
        if (!yes || !page) co_return;
        Repo& repo = page->repo_;
        // The legs of an "ofp" form are separate records found through its id, so they are marked
        // too and do not stay behind without their form.
        if (ofp)
            for (const Leg& leg : Lookups::legsOf(repo, page->formId_)) repo.patch(QStringLiteral("leg"), leg.id(), {{"_deleted", true}});
        // Deleting is a patch that sets a mark on the record, like any other change to it.
        repo.patch(QStringLiteral("form"), page->formId_, {{"_deleted", true}});
        // Comes last: leaving the page may destroy it, and the repo is reached through it.
        popPage(page);
    }(QPointer<FormEditorScreen>(this), name, ofp);
}
