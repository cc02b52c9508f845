/*
 * Shows the app's documents on one page: the person picks one and sees its empty template, a
 * request form's panel or a data-flow diagram, with a text on where each field's data comes from.
 * The members hold the whole state (choice, preview, held PDF, fields shown or not), and rebuild()
 * lays the content out again from them, so a handler changes the members first and calls rebuild()
 * after. Laying out a form whose preview is not begun starts it: startPreview() awaits
 * templatePdf(), stores the result and rebuilds. previewRun_ ties a result to the choice it was
 * made for. The PDF viewer and the request panel are carried over from one layout to the next.
 */
#include "ui/documents/doc_editor.h"

#include "forms/doc_template.h"
#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "pdf/embed.h"
#include "pdf/resources.h"
#include "services/pdf_resources.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "personnel/request_forms.h"
#include "ui/data_flow/doc_diagram.h"
#include "ui/data_flow/flow_model.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"
#include "ui/shared/pdf/pannable_pdf.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/documents/request_form_panel.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The page width, in pixels, from which the cards stand side by side: 760 gives the wide band, 759
// the stacked column. resizeEvent() and rebuild() must test against the same value, or the layout
// would not follow the width.
constexpr int docEditorWideFrom = 760;

// The derive function of a field when it is one of the named ones.
bool docEditorDerives(const FieldDef& field, Json (*function)(const FormContext&))
{
    // An empty derive has no target to compare, so the field counts as not derived.
    if (!field.derive) return false;
    // target() gives a pointer only when the stored callable has exactly this function pointer
    // type. A field whose derive is a lambda yields null here and so never matches, even if the
    // lambda calls the same function.
    const auto* target = field.derive.target<Json (*)(const FormContext&)>();
    return target && *target == function;
}

// The other documents: the data-flow kinds that are not a catalogued form type.
QList<DocKind> docEditorOthers()
{
    // The two lists are matched by title, compared exactly and with case. A form type whose title
    // differs from its data-flow kind by one letter would show up twice in the list: under OPS and
    // under the other documents.
    QStringList formTitles;
    for (const FormType* t : FormCatalog::all()) formTitles << t->title();
    QList<DocKind> out;
    for (const DocKind& kind : docKinds())
        if (!formTitles.contains(kind.title)) out.append(kind);
    return out;
}

// A box of the top row: a rounded card in its colour, outlined or filled.
class DocEditorBox : public TapArea {
public:
    // A filled box puts its text and icon in light colours on the fill; an outlined one uses the
    // box's own colour for the heading, icon and title. The border itself is drawn in
    // paintEvent(), which is why the labels switch off their own border and background.
    DocEditorBox(const QString& heading, const QString& icon, const QString& title, const QString& subtitle, const QColor& colour,
                 bool filled)
        : colour_(colour), filled_(filled)
    {
        setObjectName(QStringLiteral("doc-editor-box"));
        const QString border = colour.name();
        const QString strong = filled ? QStringLiteral("white") : border;
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(14, 12, 14, 12);
        auto* head = new QLabel(heading);
        head->setObjectName(QStringLiteral("doc-box-heading"));
        head->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; border: none; background: transparent;").arg(strong));
        l->addWidget(head);
        l->addStretch(1);
        auto* iconLabel = new QLabel;
        iconLabel->setPixmap(materialIconPixmap(icon, 44, filled ? ScreenColours::now().onFill : colour, devicePixelRatioF()));
        iconLabel->setAlignment(Qt::AlignHCenter);
        iconLabel->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        l->addWidget(iconLabel);
        title_ = new QLabel(title);
        title_->setObjectName(QStringLiteral("doc-box-title"));
        title_->setAlignment(Qt::AlignHCenter);
        title_->setWordWrap(true);
        title_->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600; border: none; background: transparent;").arg(strong));
        // Room for two lines and a little margin, so a long file name cannot push the subtitle out
        // of a box of fixed height. With a line spacing of 20 the limit is 20 * 2 + 8 = 48 pixels.
        title_->setMaximumHeight(title_->fontMetrics().lineSpacing() * 2 + 8);
        l->addWidget(title_);
        subtitle_ = new QLabel(subtitle);
        subtitle_->setObjectName(QStringLiteral("doc-box-subtitle"));
        subtitle_->setAlignment(Qt::AlignHCenter);
        subtitle_->setWordWrap(true);
        subtitle_->setStyleSheet(filled ? QStringLiteral("color: %1; font-size: 12px; border: none; background: transparent;")
                                              .arg(cssColour(withOpacity(ScreenColours::now().onFill, 178 / 255.0)))
                                        : QStringLiteral("font-size: 12px; border: none; background: transparent;"));
        if (!filled) subtitle_->setProperty("muted", true);
        l->addWidget(subtitle_);
        l->addStretch(1);
    }
    QLabel* title_;
    QLabel* subtitle_;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(colour_, 2));
            p.setBrush(filled_ ? QBrush(colour_) : QBrush(Qt::NoBrush));
            // The pen is 2 pixels wide and centred on the outline, so the rectangle moves in by 1
            // on each side; otherwise the outer half of the border would be cut off at the
            // widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        }
        TapArea::paintEvent(event);
    }

private:
    QColor colour_;
    bool filled_;
};

QLabel* docEditorArrow(bool wide)
{
    auto* arrow = new QLabel;
    arrow->setPixmap(materialIconPixmap(wide ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_downward"), 24, ScreenColours::now().quietMark));
    arrow->setAlignment(Qt::AlignCenter);
    return arrow;
}

QLabel* docEditorHeading(const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setProperty("heading", true);
    label->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 8px;"));
    return label;
}

// One line of the document list. The choice is kept both as a property and as a tinted background;
// the colour, when given, goes to the leading icon if the row has one.
ListEntry* docEditorRow(const QString& name, const QString& title, const QString& reference, const QString& icon, bool chosen,
                        std::optional<QColor> colour = std::nullopt)
{
    auto* row = new ListEntry(title, {.icon = icon, .subtitle = reference, .dense = true});
    row->setObjectName(name);
    row->setProperty("chosen", chosen);
    if (colour && row->leading()) row->leading()->setColour(*colour);
    // Without this attribute a plain QWidget subclass does not paint the background that its style
    // sheet sets, and the chosen row would look like the others.
    row->setAttribute(Qt::WA_StyledBackground);
    if (chosen)
        row->setStyleSheet(QStringLiteral("ListEntry { background: %1; border-radius: 8px; }").arg(cssColour(withOpacity(ScreenColours::now().docOutput, 40 / 255.0))));
    return row;
}

// A card that scrolls by itself in the wide band.
QWidget* docEditorScrolling(QWidget* inside, int width = 0)
{
    // The scroll area takes ownership of the widget inside. A width of 0 leaves the width to the
    // layout, as for the document in the middle; a positive one fixes it.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inside);
    if (width > 0) scroll->setFixedWidth(width);
    return scroll;
}

} // namespace

// Builds the empty document of a form type from its template context, where the fields carry their
// bracketed names. It throws when the type has no such context, so each caller awaits it inside a
// try block and shows the text of the error.
QCoro::Task<QByteArray> templatePdf(const FormType* formType)
{
    const DocTemplate::Template made = DocTemplate::context(*formType);
    if (!made.context) throw std::runtime_error("no template for " + formType->id().toStdString());
    // Stored pictures stay out: signatures and photos print empty.
    LoadBlob noImages = [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    // The context is handed over from a local of this coroutine, which stays alive in its frame
    // until the build has finished.
    const QByteArray pdf = co_await formType->buildPdf(*made.context, appPdfResources(), std::move(noImages));
    co_return pdf;
}

// Tells in words where a field's value comes from. The tests run from top to bottom and the first
// match wins, so a special case must stand above the general one that would also catch it. Keys
// are compared with case, and a key that no test knows ends at the general answers at the bottom.
QString fieldSource(const FormType& formType, const FieldDef& field)
{
    const QString& key = field.key;
    static const QStringList crewSeats{QStringLiteral("commander"), QStringLiteral("copilot"), QStringLiteral("captain"),
                                       QStringLiteral("compiler"), QStringLiteral("pic")};
    static const QStringList helicopter{QStringLiteral("acType"), QStringLiteral("regMarks"), QStringLiteral("aircraft")};
    static const QStringList cabin{QStringLiteral("bagFront"), QStringLiteral("bagRear"), QStringLiteral("floats"), QStringLiteral("liferafts")};
    // The kind goes before the key: a signature field with the key "commander" is described as a
    // signature and not as a name from the crew seat.
    if (field.kind == FieldKind::signature)
        return QStringLiteral("Signature: one tap by the person in that place; their profile signature is printed");
    if (field.kind == FieldKind::check) return QStringLiteral("Ticked in the form");
    // These two are recognised by the function that fills them, whatever key the form gives the
    // field. If a form wrapped the function in a lambda, the field would fall through to the tests
    // on the key.
    if (docEditorDerives(field, &Derives::dutyDate)) return QStringLiteral("Duty tab: date of the duty");
    if (docEditorDerives(field, &Derives::activityName)) return QStringLiteral("Activity name (Base tab › activity)");
    if (key.startsWith(u"name.") || crewSeats.contains(key))
        return QStringLiteral("Duty tab: who sits in the crew seat (names from People); can be changed in the form");
    if (key.startsWith(u"weight.") || key == u"picKg" || key == u"sicKg")
        return QStringLiteral("Weight of the day on the crew seat (the profile weight by default)");
    if (helicopter.contains(key)) return QStringLiteral("Helicopter of the duty (Hangar)");
    if (key == u"lid" || key == u"trip") return QStringLiteral("Flight log legs (OFP legs, or a Flight tab recording)");
    // The same key on another form type is not caught here and goes on to the general answers at
    // the end.
    if (key == u"fob" && formType.id() == u"loadsheet") return QStringLiteral("F.O.B. of the leg, or a Fuel tab uplift when chosen");
    // Must stay above the prefix test that follows: "fuel.total" also starts with "fuel." and
    // would otherwise be described as a row of the fuel plan.
    if (key == u"fuel.total") return QStringLiteral("Sum of the fuel rows");
    if (key.startsWith(u"fuel.")) return QStringLiteral("Fuel plan of the activity for this helicopter (Base tab › activity); can be changed");
    if (key == u"operation") return QStringLiteral("Activity \"Operation\" (Base tab › activity)");
    if (key == u"items") return QStringLiteral("Checklist items of the activity (Base tab › activity)");
    if (key == u"stations" || key == u"fetchedAt") return QStringLiteral("Weather service of the server, for the ICAO stations of the base");
    if (key == u"taxiFuel") return QStringLiteral("Mass & balance of the helicopter type (Hangar)");
    if (key.startsWith(u"st.") || cabin.contains(key)) return QStringLiteral("The previous leg's loadsheet, else typed (Mission › Mass and balance)");
    // The suffix is tested with a capital T: "blockTime" would match, "blocktime" would not. The
    // lower-case word matches only as the whole key.
    if (key == u"time" || key.endsWith(u"Time")) return QStringLiteral("Time of the signature");
    if (key == u"loadsheetNote") return QStringLiteral("Standard note of the company");
    if (key == u"dailyCheck") return QStringLiteral("Maintenance tab: the technician's daily check of the duty's helicopter that day");
    // What is left is told by how the field is filled: with a derive function it is automatic but
    // open to change, without one it is typed. Information fields and computed ones skip this and
    // get the last answer, even when they have a derive function.
    if (field.kind != FieldKind::info && !field.computed)
        return field.derive ? QStringLiteral("Filled automatically; can be changed in the form") : QStringLiteral("Typed in the form");
    return QStringLiteral("Computed by the app");
}

namespace {
// The chooser kept per store, with the system's file dialog as its default. A cancelled dialog
// gives an empty path, which putPdf() takes as "do nothing"; a replacement has to keep to that.
struct DocEditorPdfChooser {
    DocumentationEditorScreen::ChoosePdf choose = [](QWidget* from) -> QCoro::Task<QString> {
        co_return QFileDialog::getOpenFileName(from, QStringLiteral("Choose the PDF to start from"), {}, QStringLiteral("PDF (*.pdf)"));
    };
};
} // namespace

DocumentationEditorScreen::ChoosePdf& DocumentationEditorScreen::pdfChooser(const Repo& store)
{
    // Returned by reference, so a caller can assign another chooser, and later calls of putPdf()
    // on a screen with the same store will use it.
    return StoreState::of<DocEditorPdfChooser>(store).choose;
}

DocumentationEditorScreen::DocumentationEditorScreen(PeopleServices services, QWidget* parent)
    : PageScaffold(QStringLiteral("Documentation editor"), new PageBody(900), parent), services_(services)
{
    setObjectName(QStringLiteral("documentation-editor"));
    // The first form of the catalogue is open at the start. With an empty catalogue the id stays
    // empty and byId() is asked for an empty id, so the code further on checks the type for null.
    chosenId_ = FormCatalog::all().isEmpty() ? QString() : FormCatalog::all().first()->id();
    // The width may not be final yet; resizeEvent() lays the page out again if the real one falls
    // on the other side of the limit.
    rebuild();
}

DocumentationEditorScreen::~DocumentationEditorScreen() = default;

// The title for the output box and the AI dialog. For the other documents the id is the title
// itself, since pick() is given the title for them; an unknown form or request id gives an empty
// text.
QString DocumentationEditorScreen::outputTitle() const
{
    switch (chosen_) {
    case Chosen::form:
        if (const FormType* t = FormCatalog::byId(chosenId_)) return t->title();
        return {};
    case Chosen::request:
        for (const RequestForm& r : RequestForms::of())
            if (r.id == chosenId_) return r.title;
        return {};
    case Chosen::other:
        return chosenId_;
    }
    return {};
}

void DocumentationEditorScreen::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    const bool wide = width() >= docEditorWideFrom;
    // Only crossing the limit costs a rebuild. Going from 800 to 900 keeps the widgets as they
    // are, while 800 to 700 lays the cards out anew.
    if (builtWide_ != wide) rebuild();
}

// Replaces the content under the page body with one made from the current members. Child widgets
// other than the viewer and the panel are made new, so nothing may keep a pointer to a row, a box
// or a card across this call.
void DocumentationEditorScreen::rebuild()
{
    auto* body = static_cast<PageBody*>(this->body());
    const bool wide = width() >= docEditorWideFrom;
    builtWide_ = wide;
    // The kept widgets leave the old content before it goes.
    if (panel_) panel_->setParent(nullptr);
    if (pdfView_) pdfView_->setParent(nullptr);
    // Deleted later, not at once: rebuild() often runs inside a signal of a row, a box or the
    // toggle button that belongs to this very content, and the sender must outlive its own
    // handler.
    if (content_) content_->deleteLater();
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    column_->addWidget(boxes(wide));
    // The list and the fields take turns, so the wide band holds at most two cards: list and
    // document, or document and fields.
    QWidget* list = showFields_ ? nullptr : listCard();
    QWidget* document = documentCard(wide);
    QWidget* fields = showFields_ ? fieldsCard() : nullptr;
    if (wide) {
        auto* band = new QWidget;
        band->setObjectName(QStringLiteral("doc-editor-band"));
        // A fixed height makes each card scroll by itself instead of stretching the page. The
        // preview takes 660 of the 780 pixels, which leaves 120 for the title, the toggle button
        // and the margins.
        band->setFixedHeight(780);
        auto* row = new QHBoxLayout(band);
        row->setContentsMargins(0, 0, 0, 0);
        if (list) row->addWidget(docEditorScrolling(list, 300));
        row->addWidget(docEditorScrolling(document), 1);
        if (fields) row->addWidget(docEditorScrolling(fields, 320));
        column_->addWidget(band);
    } else {
        // Either side card can be null: the list while the fields are shown, and the fields when
        // they are hidden or the choice has none.
        for (QWidget* w : {list, document, fields})
            if (w) column_->addWidget(w);
    }
    body->addWidget(content_);
}

QWidget* DocumentationEditorScreen::boxes(bool wide)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("doc-editor-boxes"));
    // Both casts are needed because the two branches of the conditional must have one common type;
    // the rest of the method then works on either direction.
    QBoxLayout* l = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(row)) : static_cast<QBoxLayout*>(new QVBoxLayout(row));
    l->setContentsMargins(0, 0, 0, 0);
    auto* pdf = new DocEditorBox(QStringLiteral("1 · Your PDF"), pdfHeld_ ? QStringLiteral("picture_as_pdf") : QStringLiteral("upload_file"),
                                 pdfHeld_ ? (pdfName_.isEmpty() ? QStringLiteral("PDF") : pdfName_) : QStringLiteral("Put a PDF here"),
                                 pdfHeld_ ? QStringLiteral("Tap to change") : QStringLiteral("The document the data comes from"),
                                 ScreenColours::now().docPdf, false);
    pdf->setObjectName(QStringLiteral("doc-editor-pdf"));
    auto* ai = new DocEditorBox(QStringLiteral("2 · AI"), QStringLiteral("auto_awesome"), QStringLiteral("Fill with AI"),
                                QStringLiteral("Reads the PDF and fills the brackets"), ScreenColours::now().docAi, true);
    ai->setObjectName(QStringLiteral("doc-editor-ai"));
    const bool form = chosen_ == Chosen::form;
    auto* output = new DocEditorBox(QStringLiteral("3 · Output"), QStringLiteral("description"), outputTitle(),
                                    form ? QStringLiteral("Tap to open") : QStringLiteral("Not made from a form"), ScreenColours::now().docOutput, false);
    output->setObjectName(QStringLiteral("doc-editor-output"));
    // The task returned by putPdf() is dropped on purpose of the call: a QCoro task starts at once
    // and runs on without its handle. The same holds for openOutput().
    connect(pdf, &TapArea::tapped, this, [this] { putPdf(); });
    connect(ai, &TapArea::tapped, this, [this] { magic(); });
    // Only a form has a template to open. For the other kinds the tap is switched off, in step
    // with the subtitle of the box.
    if (form) connect(output, &TapArea::tapped, this, [this] { openOutput(); });
    else output->setTappable(false);
    const QList<DocEditorBox*> all{pdf, ai, output};
    for (int i = 0; i < all.size(); ++i) {
        if (i > 0) l->addWidget(docEditorArrow(wide));
        if (wide) {
            all[i]->setMinimumHeight(150);
            l->addWidget(all[i], 1);
        } else {
            all[i]->setFixedHeight(150);
            l->addWidget(all[i]);
        }
    }
    return row;
}

// Lists what can be picked, in sections. The object names are built from the id, or from the title
// where there is no id, and each handler copies that text because it runs long after the loop has
// ended.
QWidget* DocumentationEditorScreen::listCard()
{
    auto* card = new SectionCard(QStringLiteral("Documents of the app"), {.subtitle = QStringLiteral("Pick a document: it opens beside the list")});
    card->setObjectName(QStringLiteral("doc-list"));
    card->addWidget(docEditorHeading(QStringLiteral("OPS"), QStringLiteral("doc-section-ops")));
    for (const FormType* t : FormCatalog::all()) {
        const QString id = t->id();
        ListEntry* row = docEditorRow(QStringLiteral("doc-template-") + id, t->title(), t->reference(), QStringLiteral("picture_as_pdf"),
                                      chosen_ == Chosen::form && chosenId_ == id, ScreenColours::now().docPdf);
        connect(row, &ListEntry::tapped, this, [this, id] { pick(Chosen::form, id); });
        card->addWidget(row);
    }
    card->addWidget(docEditorHeading(QStringLiteral("ATO"), QStringLiteral("doc-section-ato")));
    auto* none = new QLabel(QStringLiteral("No documents yet."));
    none->setProperty("muted", true);
    card->addWidget(none);
    card->addWidget(docEditorHeading(QStringLiteral("Other documents"), QStringLiteral("doc-section-other")));
    for (const RequestForm& r : RequestForms::of()) {
        const QString id = r.id;
        ListEntry* row = docEditorRow(QStringLiteral("doc-request-") + id, r.title, r.reference, QStringLiteral("badge"),
                                      chosen_ == Chosen::request && chosenId_ == id);
        connect(row, &ListEntry::tapped, this, [this, id] { pick(Chosen::request, id); });
        card->addWidget(row);
    }
    // These kinds are identified by their title, which therefore serves as the id in pick(), in
    // outputTitle() and in the lookup by docKind().
    for (const DocKind& kind : docEditorOthers()) {
        const QString title = kind.title;
        ListEntry* row = docEditorRow(QStringLiteral("doc-other-") + title, title, kind.subtitle, kind.icon,
                                      chosen_ == Chosen::other && chosenId_ == title);
        connect(row, &ListEntry::tapped, this, [this, title] { pick(Chosen::other, title); });
        card->addWidget(row);
    }
    return card;
}

// Makes the middle card for the current choice and does not return null, so rebuild() can add it
// without a check. For a form it also starts the preview when none has begun.
QWidget* DocumentationEditorScreen::documentCard(bool wide)
{
    if (chosen_ == Chosen::request) {
        // The panel is made once per choice and put back into each new layout, so a resize does
        // not throw away the state it holds. pick() deletes it when the choice moves on.
        if (!panel_) {
            for (const RequestForm& r : RequestForms::of())
                if (r.id == chosenId_) panel_ = new RequestFormPanel(services_, r);
        }
        if (panel_) return panel_;
        return new QWidget;
    }
    const QString toggleText = showFields_ ? QStringLiteral("Hide fields") : QStringLiteral("Show fields");
    auto* toggle = new QPushButton(toggleText);
    toggle->setObjectName(QStringLiteral("doc-show-fields"));
    // The button sits in the content that rebuild() replaces, so its next version gets the other
    // text from showFields_.
    connect(toggle, &QPushButton::clicked, this, [this] {
        showFields_ = !showFields_;
        rebuild();
    });
    if (chosen_ == Chosen::other) {
        const std::optional<DocKind> kind = docKind(chosenId_);
        auto* card = new SectionCard(chosenId_, {.icon = kind ? kind->icon : QString()});
        card->setObjectName(QStringLiteral("doc-editor-other"));
        card->addWidget(toggle);
        card->bodyLayout()->setAlignment(toggle, Qt::AlignRight);
        return card;
    }
    const FormType* type = FormCatalog::byId(chosenId_);
    auto* card = new SectionCard(QStringLiteral("Where the data goes: ") + (type ? type->title() : chosenId_), {});
    card->setObjectName(QStringLiteral("doc-editor-brackets"));
    card->addWidget(toggle);
    card->bodyLayout()->setAlignment(toggle, Qt::AlignRight);
    // Runs before the state is read below. startPreview() sets the state to building before it
    // waits, so a rebuild in the meantime shows the bar and does not start a second build.
    if (preview_ == Preview::none) startPreview();
    const int height = wide ? 660 : 520;
    if (preview_ == Preview::built) {
        // The viewer outlives a rebuild and is made from the bytes once per preview. pick() has to
        // delete it, or the next document would show the old pages.
        if (!pdfView_) pdfView_ = new PannablePdf(previewBytes_);
        pdfView_->setObjectName(QStringLiteral("doc-preview-") + chosenId_);
        pdfView_->setFixedHeight(height);
        card->addWidget(pdfView_);
    } else if (preview_ == Preview::failed) {
        auto* error = new QLabel(QStringLiteral("Could not show the PDF: ") + previewError_);
        error->setObjectName(QStringLiteral("doc-preview-error"));
        error->setWordWrap(true);
        card->addWidget(error);
    } else {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("doc-preview-building"));
        // A range from 0 to 0 makes Qt show a busy bar without a percentage, as the build reports
        // no progress.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        card->addWidget(bar);
        auto* gap = new QWidget;
        // Fills up to the height of the finished preview, so the card hardly moves when the PDF
        // arrives: in the wide band 4 for the bar and 656 here make 660.
        gap->setFixedHeight(height - 4);
        card->addWidget(gap);
    }
    return card;
}

// The card with the sources of the fields, or null for a request form and for a title that
// docKind() does not know. Another document shows its data-flow diagram in place of a list.
QWidget* DocumentationEditorScreen::fieldsCard()
{
    if (chosen_ == Chosen::request) return nullptr;
    if (chosen_ == Chosen::other) {
        const std::optional<DocKind> kind = docKind(chosenId_);
        if (!kind) return nullptr;
        auto* diagram = new DocDiagramCard(*kind);
        diagram->setObjectName(QStringLiteral("doc-fields-list"));
        return diagram;
    }
    const FormType* type = FormCatalog::byId(chosenId_);
    auto* card = new SectionCard(QStringLiteral("Fields"), {});
    card->setObjectName(QStringLiteral("doc-fields-list"));
    if (!type) return card;
    for (const FieldDef& field : DocTemplate::filledFields(*type)) {
        // The label stands in brackets as it does in the template, so a field labelled Date reads
        // "[Date]" in both places. The rows give information only and take no tap.
        auto* row = new ListEntry(u'[' + field.label + u']', {.subtitle = fieldSource(*type, field), .dense = true, .tappable = false});
        row->setObjectName(QStringLiteral("doc-field-") + field.key);
        card->addWidget(row);
    }
    return card;
}

void DocumentationEditorScreen::pick(Chosen kind, const QString& id)
{
    // Compared before the members are overwritten; afterwards it would be true every time and a
    // panel of another request form would be kept.
    const bool same = chosen_ == kind && chosenId_ == id;
    chosen_ = kind;
    chosenId_ = id;
    // A request form has neither a fields card nor the toggle button. If the fields stayed
    // switched on, the list would be hidden with no button to bring it back.
    if (kind == Chosen::request) showFields_ = false;
    // Every choice drops the preview; another request form ends the panel.
    preview_ = Preview::none;
    previewBytes_.clear();
    // Makes a build still under way out of date. If run 4 is building, this sets 5 and the next
    // preview takes 6, so the result of run 4 is dropped when it arrives.
    ++previewRun_;
    // Neither lies in the call stack of the tap that chose.
    delete pdfView_;
    if (panel_ && !(same && kind == Chosen::request)) delete panel_;
    rebuild();
}

void DocumentationEditorScreen::startPreview()
{
    const FormType* type = FormCatalog::byId(chosenId_);
    if (!type) return;
    preview_ = Preview::building;
    const int run = ++previewRun_;
    // The values come in as parameters, not captures: the parameters are copied into the
    // coroutine's frame, while the lambda object itself is gone at the end of this statement and
    // its captures with it.
    [](QPointer<DocumentationEditorScreen> self, const FormType* type, int run) -> QCoro::Task<> {
        QByteArray bytes;
        QString error;
        try {
            bytes = co_await templatePdf(type);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // A later choice replaces this one; a closed screen takes nothing.
        if (!self || self->previewRun_ != run) co_return;
        self->preview_ = error.isEmpty() ? Preview::built : Preview::failed;
        self->previewBytes_ = bytes;
        self->previewError_ = error;
        // Lays the page out again with the new state, which puts the viewer or the error text
        // where the bar was.
        self->rebuild();
    }(QPointer<DocumentationEditorScreen>(this), type, run);
}

QCoro::Task<> DocumentationEditorScreen::putPdf()
{
    QPointer<DocumentationEditorScreen> self(this);
    const QString path = co_await pdfChooser(*services_.repo)(this);
    // An empty path means that the person cancelled. The screen can also have been closed while
    // the chooser was open, so it is checked before any member is touched.
    if (path.isEmpty() || !self) co_return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(this, QStringLiteral("Could not read the file: ") + file.errorString(), {.error = true});
        co_return;
    }
    const QByteArray bytes = file.readAll();
    // Stored only after the file could be opened; when that fails, the PDF held before stays in
    // place with its name.
    pdf_ = bytes;
    pdfName_ = QFileInfo(path).fileName();
    pdfHeld_ = true;
    // A PDF that carries embedded data of a known form type also selects that form. pick()
    // rebuilds the page itself, hence the early return; in the other cases the choice stays and
    // the rebuild only updates the first box.
    if (const std::optional<PdfPayload> payload = PdfData::extract(bytes))
        if (FormCatalog::byId(payload->formType)) {
            pick(Chosen::form, payload->formType);
            co_return;
        }
    rebuild();
}

void DocumentationEditorScreen::magic()
{
    if (!pdfHeld_) {
        showMessage(this, QStringLiteral("Put a PDF in the first box first."));
        return;
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("doc-editor-ai-dialog"));
    // open() returns at once and nobody keeps the pointer, so the dialog frees itself when it is
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Fill with AI"));
    auto* l = new QVBoxLayout(dialog);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(QStringLiteral("auto_awesome"), 28, ScreenColours::now().docAi));
    head->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Fill with AI"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    head->addWidget(title, 1);
    l->addLayout(head);
    auto* text = new QLabel(QStringLiteral("The AI step is not connected yet. It will read \"") + pdfName_ +
                            QStringLiteral("\" and write its data into the [brackets] of the ") + outputTitle() +
                            QStringLiteral(", so a new document starts from the PDF one already has."));
    text->setObjectName(QStringLiteral("doc-editor-ai-text"));
    text->setWordWrap(true);
    l->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    l->addWidget(buttons);
    dialog->open();
}

QCoro::Task<> DocumentationEditorScreen::openOutput()
{
    // Taken before the wait and used after it for the file name too, so name and pages belong
    // together even if another document is picked meanwhile.
    const FormType* type = FormCatalog::byId(chosenId_);
    if (chosen_ != Chosen::form || !type) co_return;
    QPointer<DocumentationEditorScreen> self(this);
    QByteArray bytes;
    QString error;
    try {
        bytes = co_await templatePdf(type);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // If the person has closed or left the page during the build, neither an error nor a new page
    // should appear over what they are looking at now.
    if (!self || !isVisible()) co_return;
    if (!error.isEmpty()) {
        showMessage(this, QStringLiteral("Template not possible: ") + error, {.error = true});
        co_return;
    }
    pushPage(this, new PdfViewScreen(bytes, QStringLiteral("Template ") + type->title() + QStringLiteral(".pdf"),
                                     QStringLiteral("Empty template: every [bracket] is where the app writes that data.")));
}
