// The documentation editor as the office uses it: reached from the documents tab, the blank
// template of the chosen form with its fields and their sources, the request forms' panel, the
// data-flow diagram of the other documents, a PDF put in that picks its form type, and the
// "Fill with AI" explanation.
#include "support/screen_harness.h"
#include "today_fixture.h"

#include "forms/doc_template.h"
#include "forms/form_catalog.h"
#include "pdf/embed.h"
#include "ui/data_flow/doc_diagram.h"
#include "ui/data_flow/flow_model.h"
#include "ui/documents/doc_editor.h"
#include "ui/documents/documents_screen.h"
#include "ui/shared/pdf/pannable_pdf.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/documents/request_form_panel.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test builds one of these to sign in, open the documents screen and click through to the
// editor. The constructor can leave screen null, so a test checks it before touching anything
// else. TodayFixture comes first among the bases because bases are destroyed in reverse order: the
// harness goes while the repo that its screens point to still exists.
struct DocEditorFixture : TodayFixture, UiTest::ScreenHarness {
    DocumentationEditorScreen* screen = nullptr;
    QTemporaryDir files;

    explicit DocEditorFixture(int width = 1300)
    {
        signIn("u-cora");
        show(new DocumentsScreen(PeopleServices{.repo = &repo}), width, 1400);
        // A plain return is used because a gtest ASSERT cannot be used in a constructor; the null
        // screen carries the failure to the test's own ASSERT_TRUE.
        auto* open = maybe<QPushButton>("documentation-editor");
        if (!open) return;
        click(open);
        screen = qobject_cast<DocumentationEditorScreen*>(page());
    }

    // A missing box, a missing label and an empty label all give an empty string, so compare the
    // result with non-empty text.
    QString boxText(const QString& box, const char* part) const
    {
        auto* b = shown(box);
        auto* label = b ? b->findChild<QLabel*>(part) : nullptr;
        return label ? label->text() : QString();
    }
    // Looks the preview up afresh on each poll, for up to 15 seconds, so it may appear after the
    // call starts. A view that reports itself loaded but has no pages does not count.
    bool previewBuilt(const QString& formId)
    {
        return UiTest::waitUntil([&] {
            auto* view = shown<PannablePdf>("doc-preview-" + formId);
            return view && view->loaded() && !view->pages().isEmpty();
        }, 15000);
    }
    // Writes the bytes to a temporary file and drives the editor's PDF box as a user would. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void putPdf(const QString& name, const QByteArray& bytes)
    {
        QFile f(files.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the buffered bytes, so the editor reads a complete file after the click.
        f.close();
        const QString path = f.fileName();
        // Stands in for the file chooser, so no dialog has to be answered. The path is captured by
        // copy because the stored function can outlive this call's locals; each later call puts
        // its own path in place.
        DocumentationEditorScreen::pdfChooser(repo) = [path](QWidget*) -> QCoro::Task<QString> { co_return path; };
        click("doc-editor-pdf");
        UiTest::pump(5);
    }
};

// Lets a plain test body obtain the result of the asynchronous templatePdf: a small coroutine
// awaits it and sets done only after out has been filled.
QByteArray docEditorTemplate(const QString& formId)
{
    auto task = templatePdf(FormCatalog::byId(formId));
    QByteArray out;
    bool done = false;
    // Everything is passed as a parameter instead of captured: the closure is a temporary that
    // dies with this statement, while the task moved into a by-value parameter lives in the
    // coroutine's frame until it is awaited.
    [](QCoro::Task<QByteArray> t, QByteArray& out, bool& done) -> QCoro::Task<> {
        out = co_await std::move(t);
        done = true;
    }(std::move(task), out, done);
    UiTest::waitUntil([&] { return done; }, 15000);
    return out;
}

} // namespace

TEST(DocumentationEditor, OnlyPeopleManagersAndCreatorsReachIt)
{
    TodayFixture f;
    for (const auto& [user, shown] : std::initializer_list<std::pair<const char*, bool>>{{"u-anna", false}, {"u-cora", true}}) {
        f.signIn(user);
        // A new harness for each user, so the button lookup cannot find the screen of the user
        // before.
        UiTest::ScreenHarness h;
        h.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 900);
        // Comparing with the expected flag checks both directions: the button must be absent for
        // u-anna and present for u-cora.
        EXPECT_EQ(h.maybe<QPushButton>("documentation-editor") != nullptr, shown) << user;
    }
}

TEST(DocumentationEditor, TheFirstFormShowsItsBlankTemplateAndItsFieldsWithTheirSources)
{
    DocEditorFixture f;
    ASSERT_TRUE(f.screen);
    const FormType* first = FormCatalog::all().first();
    // Nothing has been clicked in the editor yet, so this pins the default choice to the first
    // catalog entry.
    EXPECT_EQ(f.screen->chosenId(), first->id());
    EXPECT_EQ(f.boxText("doc-editor-output", "doc-box-title"), first->title());
    EXPECT_EQ(f.boxText("doc-editor-output", "doc-box-subtitle"), "Tap to open");
    EXPECT_EQ(f.boxText("doc-editor-pdf", "doc-box-title"), "Put a PDF here");
    // The template is built asynchronously; waiting here keeps the screenshot below from being
    // taken before the pages exist.
    ASSERT_TRUE(f.previewBuilt(first->id()));
    EXPECT_TRUE(f.shown("doc-template-" + first->id())->property("chosen").toBool());
    EXPECT_TRUE(f.shown("doc-section-ato"));
    EXPECT_TRUE(f.window->grab().save(UiTest::screenshotDir() + "/doc_editor_template.png"));

    // The fields take the list's place, each a [label] with its source.
    QTest::mouseClick(f.shown<QPushButton>("doc-show-fields"), Qt::LeftButton);
    EXPECT_FALSE(f.shown("doc-list"));
    auto* fields = f.shown("doc-fields-list");
    ASSERT_TRUE(fields);
    const QList<FieldDef> filled = DocTemplate::filledFields(*first);
    // With no filled fields the loop would check nothing and the count below would pass as 0
    // against 0.
    ASSERT_FALSE(filled.isEmpty());
    int rows = 0;
    for (const FieldDef& field : filled) {
        auto* row = fields->findChild<ListEntry*>("doc-field-" + field.key);
        ASSERT_TRUE(row) << field.key.toStdString();
        EXPECT_EQ(row->titleLabel()->text(), "[" + field.label + "]");
        ++rows;
    }
    // The loop proves that no expected row is missing, and this count proves that none is extra:
    // 12 fields with 13 list entries would pass the loop but fail here.
    EXPECT_EQ(fields->findChildren<ListEntry*>().size(), rows);
    EXPECT_EQ(f.shown<QPushButton>("doc-show-fields")->text(), "Hide fields");
    EXPECT_TRUE(f.screen->grab().save(UiTest::screenshotDir() + "/doc_editor_fields.png"));

    // The output opens the template full screen.
    f.click("doc-editor-output");
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(f.stack->top()) != nullptr; }, 15000));
}

TEST(DocumentationEditor, ARequestFormShowsItsPanelAndAnotherDocumentItsDiagram)
{
    DocEditorFixture f;
    ASSERT_TRUE(f.screen);
    QTest::mouseClick(f.shown<QPushButton>("doc-show-fields"), Qt::LeftButton);
    ASSERT_TRUE(f.shown("doc-fields-list"));
    // The request forms are reached from the list: choosing one from the fields view means
    // closing it first, and the choice keeps the fields off.
    QTest::mouseClick(f.shown<QPushButton>("doc-show-fields"), Qt::LeftButton);
    const RequestForm request = RequestForms::of().first();
    f.click("doc-request-" + request.id);
    EXPECT_FALSE(f.screen->showsFields());
    EXPECT_TRUE(f.shown("doc-list"));
    EXPECT_FALSE(f.shown("doc-fields-list"));
    auto* panel = f.shown<RequestFormPanel>(QString());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->form().id, request.id);
    EXPECT_EQ(f.boxText("doc-editor-output", "doc-box-title"), request.title);
    EXPECT_EQ(f.boxText("doc-editor-output", "doc-box-subtitle"), "Not made from a form");
    QWidget* before = f.stack->top();
    f.click("doc-editor-output");
    // There is no event to wait for when nothing should open, so the events are pumped to give a
    // wrongly opened screen the chance to appear before the stack is compared.
    UiTest::pump(5);
    EXPECT_EQ(f.stack->top(), before) << "nothing to open";
    // Typed values live while the same request form stays chosen, across a redraw.
    f.window->resize(700, 1400);
    UiTest::pump(5);
    // Compares pointers, not form ids: a rebuilt panel for the same form would have the same id
    // but would be a different widget from the one typed into.
    EXPECT_EQ(f.shown<RequestFormPanel>(QString()), panel);

    f.window->resize(1300, 1400);
    UiTest::pump(5);
    // Keeps the document kinds whose title equals no form type's title. With kinds A, B and C and
    // a form type titled B, the result is A and C.
    const auto others = [] {
        QStringList titles;
        for (const FormType* t : FormCatalog::all()) titles << t->title();
        QList<DocKind> out;
        for (const DocKind& k : docKinds())
            if (!titles.contains(k.title)) out << k;
        return out;
    }();
    ASSERT_FALSE(others.isEmpty());
    f.click("doc-other-" + others.first().title);
    EXPECT_FALSE(f.shown<RequestFormPanel>(QString())) << "another choice ends the panel";
    // A kind titled as a form type is listed once, as that form type.
    ASSERT_TRUE(f.shown("doc-list"));
    for (const FormType* t : FormCatalog::all()) {
        EXPECT_FALSE(f.shown("doc-other-" + t->title())) << t->title().toStdString();
        EXPECT_TRUE(f.shown("doc-template-" + t->id())) << t->id().toStdString();
    }
    // The strict comparison proves that at least one title overlaps; without an overlap, the
    // absence checks in the loop above would prove nothing about double listing.
    EXPECT_LT(others.size(), docKinds().size()) << "some kinds are form types";
    QTest::mouseClick(f.shown<QPushButton>("doc-show-fields"), Qt::LeftButton);
    EXPECT_FALSE(f.shown("doc-list"));
    // The diagram carries the same object name as the field list of a form, so the widget type is
    // what tells the two apart.
    EXPECT_TRUE(f.shown<DocDiagramCard>("doc-fields-list"));
    EXPECT_TRUE(f.screen->grab().save(UiTest::screenshotDir() + "/doc_editor_diagram.png"));
}

TEST(DocumentationEditor, APutPdfPicksItsFormTypeAndFillWithAiOnlyExplains)
{
    DocEditorFixture f;
    ASSERT_TRUE(f.screen);
    f.click("doc-editor-ai");
    EXPECT_EQ(MessageBar::of(f.screen)->text(), "Put a PDF in the first box first.");

    // From a request form, a PDF made by the program picks its form type.
    f.click("doc-request-" + RequestForms::of().first().id);
    const FormType* atl = FormCatalog::byId("atl");
    ASSERT_TRUE(atl);
    const QByteArray made = docEditorTemplate("atl");
    // Checked before the file is handed over, so a template without embedded data fails here and
    // not as a wrong choice by the editor.
    ASSERT_TRUE(PdfData::extract(made));
    f.putPdf("day.pdf", made);
    // Both parts matter: the choice must change from a request form to a form type, and then to
    // the right one.
    EXPECT_EQ(f.screen->chosen(), DocumentationEditorScreen::Chosen::form);
    EXPECT_EQ(f.screen->chosenId(), "atl");
    EXPECT_EQ(f.boxText("doc-editor-pdf", "doc-box-title"), "day.pdf");
    EXPECT_EQ(f.boxText("doc-editor-pdf", "doc-box-subtitle"), "Tap to change");

    // One without the program's data is held and named; the choice stays.
    f.putPdf("scan.pdf", "%PDF-1.4\n%%EOF\n");
    // The id is still the one picked through day.pdf, so an unrecognised PDF neither clears nor
    // replaces the choice.
    EXPECT_EQ(f.screen->chosenId(), "atl");
    EXPECT_EQ(f.boxText("doc-editor-pdf", "doc-box-title"), "scan.pdf");
    f.click("doc-editor-ai");
    // Declared outside the lambda so that the dialog found by the last poll can be used
    // afterwards; the ASSERT guarantees it is not null by then.
    QDialog* dialog = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        dialog = f.screen->findChild<QDialog*>("doc-editor-ai-dialog");
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->findChild<QLabel*>("doc-editor-ai-text")->text(),
              "The AI step is not connected yet. It will read \"scan.pdf\" and write its data into the [brackets] of the " + atl->title() +
                  ", so a new document starts from the PDF one already has.");
    dialog->accept();
}

TEST(DocumentationEditor, FieldSourcesFollowTheirRulesInOrder)
{
    const FormType* loadsheet = FormCatalog::byId("loadsheet");
    const FormType* atl = FormCatalog::byId("atl");
    ASSERT_TRUE(loadsheet && atl);
    // Builds a field with just the properties the cases vary. The derive function returns an empty
    // Json because the case using it alone is about its being set, not about its value.
    const auto def = [](const char* key, FieldKind kind = FieldKind::text, bool derived = false, bool computed = false) {
        FieldDef f;
        f.key = QString::fromLatin1(key);
        f.kind = kind;
        f.computed = computed;
        if (derived) f.derive = [](const FormContext&) { return Json(); };
        return f;
    };
    // Several cases differ in one respect to pin precedence. The key fob gives three answers: its
    // own text on the loadsheet, typed on atl, and filled automatically on atl once derive is set.
    // The key total has both derive and computed, and computed wins. Keys are case-sensitive:
    // blockTime is the signature time, blocktime is merely typed.
    struct Case {
        const FormType* form;
        FieldDef field;
        QString source;
    } cases[] = {
        {atl, def("commander", FieldKind::signature), "Signature: one tap by the person in that place; their profile signature is printed"},
        {atl, def("weight.x", FieldKind::check), "Ticked in the form"},
        {atl, def("name.pic"), "Duty tab: who sits in the crew seat (names from People); can be changed in the form"},
        {atl, def("sicKg"), "Weight of the day on the crew seat (the profile weight by default)"},
        {loadsheet, def("fob"), "F.O.B. of the leg, or a Fuel tab uplift when chosen"},
        {atl, def("fob"), "Typed in the form"},
        {atl, def("fob", FieldKind::number, true), "Filled automatically; can be changed in the form"},
        {atl, def("fuel.total"), "Sum of the fuel rows"},
        {atl, def("fuel.main"), "Fuel plan of the activity for this helicopter (Base tab › activity); can be changed"},
        {atl, def("operation"), "Activity \"Operation\" (Base tab › activity)"},
        {atl, def("blockTime"), "Time of the signature"},
        {atl, def("blocktime"), "Typed in the form"},
        {atl, def("st.1"), "The previous leg's loadsheet, else typed (Mission › Mass and balance)"},
        {atl, def("total", FieldKind::number, true, true), "Computed by the app"},
        {atl, def("note", FieldKind::info), "Computed by the app"},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldSource(*c.form, c.field), c.source) << c.form->id().toStdString() << " " << c.field.key.toStdString();
    // The date and activity fields are told by their derive function.
    bool sawDate = false;
    // Real catalog fields are needed here, since the stub derive function made above is not the
    // one the date rule recognises. One matching date field in any form is enough.
    for (const FormType* t : FormCatalog::all())
        for (const FieldDef& field : DocTemplate::filledFields(*t))
            if (field.key == u"date" && fieldSource(*t, field) == u"Duty tab: date of the duty") sawDate = true;
    EXPECT_TRUE(sawDate);
}
