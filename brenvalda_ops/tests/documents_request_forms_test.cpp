// The request forms as a person fills one: reached from the documents tab, fields that follow
// the profile until typed over, the preview of the PDF, switching forms, printing and the
// hand-over to the mail program.
#include "pdf_test_support.h"
#include "today_fixture.h"
#include "held_workers.h"

#include "ui/documents/documents_screen.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/documents/request_form_panel.h"
#include "ui/documents/request_forms_screen.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"

#include <QApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// These tests drive the request form panel through real clicks and key presses, reading the
// results back from widgets, object names and the text of the generated PDFs. The fixture signs in
// a person with two cars and walks from the documents tab to the forms page, so the page stack is
// two deep when a test begins. Tests then swap the panel's callbacks for choosing a printer,
// asking an address, opening mail and sharing, which record what they are given. PDFs arrive
// asynchronously, so checks on them wait for a condition instead of reading straight after the
// click.
struct RequestFormsFixture : TodayFixture {
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    RequestFormsScreen* screen = nullptr;

    RequestFormsFixture()
    {
        // The car stored first has the higher plate. When the pass form later shows AB123CD as car
        // 1 and the Panda as car 2, that order can only come from the plates, not from the keys v1
        // and v2.
        repo.patch("user", "u-anna",
                   {{"vehicle.v1", JsonObject{{"plate", "ZZ999ZZ"}, {"type", "Car"}, {"model", "Panda"}}},
                    {"vehicle.v2", JsonObject{{"plate", "AB123CD"}, {"type", "Car"}, {"model", "Golf"}}}});
        signIn("u-anna");
        window = UiTest::shownWindow(1100, 1200);
        auto* l = new QVBoxLayout(window.get());
        stack = new PageStack;
        l->addWidget(stack);
        // Only the repository is set in the services, so the screens run without a server; the
        // empty ID card number checked in the first test depends on this.
        stack->setRoot(new DocumentsScreen(PeopleServices{.repo = &repo}));
        UiTest::pump();
        QTest::mouseClick(stack->top()->findChild<QPushButton*>("request-forms"), Qt::LeftButton);
        UiTest::pump();
        // The cast gives null when the click led to some other page, which is why the first test
        // asserts the screen before it uses it.
        screen = qobject_cast<RequestFormsScreen*>(stack->top());
    }
    // One panel serves both forms: the test of the held workers keeps this pointer across a form
    // switch and reads the new form's preview through it.
    RequestFormPanel* panel() const { return screen->panel(); }
    // Looks the input up anew on each call, after a pump, because switching forms takes the old
    // form's inputs away. The name joins form and field, so the name field of the first form is
    // "request-request_tessera_a1-name".
    QLineEdit* input(const QString& form, const QString& field) const
    {
        UiTest::pump();
        return screen->findChild<QLineEdit*>("request-" + form + "-" + field);
    }
    // A missing label and an empty one both give an empty string, so a comparison with "" means
    // that no hint is shown. Unlike input() it does not pump; callers have done so through input()
    // or typeInto().
    QString helper(const QString& form, const QString& field) const
    {
        auto* l = screen->findChild<QLabel*>("request-" + form + "-" + field + "/helper");
        return l ? l->text() : QString();
    }
    // Sends key events rather than calling setText, because QLineEdit emits textEdited only for a
    // user's edits. Selecting all and pressing Backspace first makes the text replace the old
    // value; with an empty text no further key follows and the field is left empty.
    void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        UiTest::pump();
    }
};

// Returns the text of all pages, or an empty string when the bytes cannot be stored or loaded. A
// check that some text is absent therefore also passes on a broken PDF, and needs a second check
// for text that must be present.
QString requestPdfText(const QByteArray& pdf)
{
    QTemporaryFile file;
    if (!file.open()) return {};
    file.write(pdf);
    // Closing flushes the bytes so that the document can read them by name. The file stays on disk
    // until the QTemporaryFile is destroyed, which happens after the document, declared later, is
    // gone.
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None) return {};
    QString text;
    for (int i = 0; i < doc.pageCount(); ++i) text += doc.getAllText(i).text() + u'\n';
    return text;
}

const QString a1 = QStringLiteral("request_tessera_a1");
const QString passD = QStringLiteral("request_pass_auto_d");

} // namespace

TEST(DocumentsRequestForms, FieldsFollowTheProfileUntilTypedOverAndThePreviewFollowsTheValues)
{
    RequestFormsFixture f;
    ASSERT_TRUE(f.screen);
    EXPECT_TRUE(f.screen->findChild<QPushButton*>("request-pick-" + a1)->isChecked()) << "the first form at first";
    QLineEdit* name = f.input(a1, "name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Rossi Anna");
    EXPECT_TRUE(name->property("linked").toBool());
    EXPECT_EQ(f.helper(a1, "name"), "");
    QLineEdit* idNumber = f.input(a1, "idNumber");
    EXPECT_EQ(idNumber->text(), "") << "no server, no ID card number";
    EXPECT_FALSE(idNumber->property("linked").toBool());
    // An empty field with no profile value behind it does not count as linked, just like the ID
    // card number above.
    EXPECT_FALSE(f.input(a1, "rank")->property("linked").toBool());
    ASSERT_TRUE(UiTest::waitUntil([&] { return !f.panel()->previewBytes().isEmpty(); }));
    EXPECT_TRUE(requestPdfText(f.panel()->previewBytes()).contains("Rossi Anna"));

    // Typed over, then typed back to the profile's value: linked again.
    f.typeInto(name, "Rossi A.");
    EXPECT_FALSE(f.input(a1, "name")->property("linked").toBool());
    EXPECT_EQ(f.helper(a1, "name"), "Typed in");
    // Compares the widget itself, not its text: an input rebuilt while typing would lose the focus
    // and the cursor, and the pointer held here is typed into again below.
    EXPECT_EQ(f.input(a1, "name"), name) << "typing keeps the input";
    f.typeInto(name, "Rossi Anna");
    EXPECT_TRUE(f.input(a1, "name")->property("linked").toBool());
    EXPECT_EQ(f.helper(a1, "name"), "");

    // Emptied: typed over with nothing, printed empty; the link button brings the name back.
    f.typeInto(f.input(a1, "rank"), "Cap.");
    f.typeInto(name, "");
    EXPECT_EQ(f.helper(a1, "name"), "Typed in");
    // The preview is drawn again once typing pauses; on a busy machine that pause may already
    // have passed while typing, so wait for what it shows rather than for a change.
    QByteArray seen;
    QString printed;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        // The PDF is parsed again only when its bytes differ from the last ones seen, so the
        // repeated polls stay cheap.
        if (f.panel()->previewBytes() != seen) {
            seen = f.panel()->previewBytes();
            printed = requestPdfText(seen);
        }
        return printed.contains("Cap.") && !printed.contains("Rossi Anna");
    }, 3000)) << "rebuilt after the pause: " << printed.toStdString();
    UiTest::pump(); // the marks drawn with it are shown in the next pass
    // The button is found by its tooltip and visibility, and the last match wins; the two checks
    // after the click prove that it belonged to the name.
    QToolButton* relink = nullptr;
    for (QToolButton* b : f.screen->findChildren<QToolButton*>())
        if (b->toolTip() == "Back to automatic value" && b->isVisible()) relink = b;
    ASSERT_TRUE(relink);
    QTest::mouseClick(relink, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(f.input(a1, "name")->text(), "Rossi Anna");
    EXPECT_TRUE(f.input(a1, "name")->property("linked").toBool());

    // The other form: the cars by plate; back again, what was typed is gone.
    QTest::mouseClick(f.screen->findChild<QPushButton*>("request-pick-" + passD), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(f.input(passD, "car1Plate")->text(), "AB123CD");
    EXPECT_EQ(f.input(passD, "car2Model")->text(), "Panda");
    EXPECT_EQ(f.input(passD, "motoPlate")->text(), "");
    EXPECT_FALSE(f.input(passD, "motoPlate")->property("linked").toBool());
    // The lookup gives null because the first form's inputs are gone, not merely hidden.
    EXPECT_FALSE(f.input(a1, "rank"));
    QTest::mouseClick(f.screen->findChild<QPushButton*>("request-pick-" + a1), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(f.input(a1, "rank")->text(), "");
    f.screen->grab().save(UiTest::screenshotDir() + "/documents_request_forms.png");
}

TEST(DocumentsRequestForms, PrintingAndMailingHandOverAFreshPdfWithTheNameInTheText)
{
    RequestFormsFixture f;
    RequestFormPanel* panel = f.panel();
    QString job;
    QTemporaryDir out;
    const QString printed = out.filePath("printed.pdf");
    // Stands in for the printer dialog: it notes the job name and returns a printer that writes to
    // a file, so the printed result can be loaded again.
    panel->choosePrinter = [&](QWidget*, const QString& name) {
        job = name;
        return PdfTest::filePrinter(printed);
    };
    QTest::mouseClick(f.screen->findChild<QPushButton*>("request-print"), Qt::LeftButton);
    // The job name is set when the printer is asked for, before the pages are written, so the wait
    // also needs the busy bar gone before the file is loaded.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !job.isEmpty() && !panel->findChild<QWidget*>("work-busy"); }));
    EXPECT_EQ(job, "Richiesta_Tessera_Mod_A1_Rossi_Anna.pdf");
    QPdfDocument back;
    ASSERT_EQ(back.load(printed), QPdfDocument::Error::None);
    EXPECT_GT(back.pageCount(), 0);

    // Cancelling the address builds and hands over nothing.
    QList<QUrl> links;
    QStringList shared;
    // An empty optional stands for a cancelled dialog.
    panel->askAddress = [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    panel->openMail = [&](const QUrl& url) {
        links << url;
        // Returning false reports that no mail program took the link, which leads to the message
        // checked at the end.
        return false;
    };
    panel->share = [&](QWidget*, const QByteArray&, const QString& name) {
        shared << name;
        return QString();
    };
    QTest::mouseClick(f.screen->findChild<QPushButton*>("request-send"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(links.isEmpty());
    EXPECT_TRUE(shared.isEmpty());

    // No mail program: said, and the PDF is still offered.
    panel->askAddress = [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("office@airport.example"); };
    QTest::mouseClick(f.screen->findChild<QPushButton*>("request-send"), Qt::LeftButton);
    // Sharing comes after the attempt to open the mail link, so once a name has been shared the
    // link is already recorded.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !shared.isEmpty(); }));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().scheme(), "mailto");
    EXPECT_EQ(links.first().path(), "office@airport.example");
    const QUrlQuery query(links.first());
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Richiesta tessera Mod. A1 - Rossi Anna");
    EXPECT_TRUE(query.queryItemValue("body", QUrl::FullyDecoded).endsWith("Cordiali saluti\nRossi Anna"));
    EXPECT_EQ(shared, QStringList{"Richiesta_Tessera_Mod_A1_Rossi_Anna.pdf"});
    ASSERT_TRUE(MessageBar::of(panel));
    EXPECT_EQ(MessageBar::of(panel)->text(), "No e-mail app found on this device. Save the PDF and send it yourself.");
}

TEST(DocumentsRequestForms, TheAddressDialogKeepsAskingUntilTheAddressIsOne)
{
    auto window = UiTest::shownWindow(600, 400);
    // The outer optional tells whether the dialog has been answered, the inner one holds the
    // address or nothing after a cancel. With a single optional a cancel would look the same as
    // still waiting.
    std::optional<std::optional<QString>> answered;
    // The coroutine reaches its captures through this lambda object, so the lambda is a named
    // local that outlives the wait.
    const auto ask = [&]() -> QCoro::Task<> { answered = co_await askRequestAddress(window.get(), QStringLiteral("Tessera Mod. A1")); };
    auto running = ask();
    UiTest::pump();
    QDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "request-mail-dialog") dialog = qobject_cast<QDialog*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Send Tessera Mod. A1 by e-mail");
    auto* to = dialog->findChild<QLineEdit*>("request-mail-to");
    // Each entry breaks one rule: no @ at all, no dot in the domain, a space inside the address,
    // and two @ signs.
    for (const char* bad : {"office", "a@b", "a b@c.it", "x@@y.it"}) {
        to->setText(QString::fromLatin1(bad));
        QTest::mouseClick(dialog->findChild<QPushButton*>("request-mail-open"), Qt::LeftButton);
        UiTest::pump();
        EXPECT_TRUE(dialog->isVisible()) << bad;
        EXPECT_EQ(dialog->findChild<QLabel*>("request-mail-problem")->text(), "Type a valid e-mail address");
    }
    to->setText("  office@airport.example ");
    QTest::mouseClick(dialog->findChild<QPushButton*>("request-mail-open"), Qt::LeftButton);
    UiTest::pump();
    ASSERT_TRUE(UiTest::waitUntil([&] { return answered.has_value(); }, 2000));
    EXPECT_EQ(*answered, std::optional<QString>("office@airport.example"));
}

// The PDFs are built on a worker: a burst of presses on the three buttons and a form switch
// while the work threads are held leave the window turning with nothing handed over yet, the
// preview shows its progress until it is there, and each press then hands over its own PDF.
TEST(DocumentsRequestForms, BuildingThePdfsLeavesTheWindowLive)
{
    RequestFormsFixture f;
    RequestFormPanel* panel = f.panel();
    // Waits for the first form's preview before the workers are held, so that the progress seen
    // later belongs to the form switched to.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !panel->previewBytes().isEmpty(); }));
    QTemporaryDir out;
    int printed = 0;
    int shared = 0;
    // The counter also names the files, 0.pdf to 3.pdf. It goes up when a printer is chosen, not
    // when printing ends, so the final wait looks at the busy bar too.
    panel->choosePrinter = [&](QWidget*, const QString&) { return PdfTest::filePrinter(out.filePath(QStringLiteral("%1.pdf").arg(printed++))); };
    panel->askAddress = [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("office@airport.example"); };
    panel->openMail = [](const QUrl&) { return true; };
    panel->share = [&](QWidget*, const QByteArray& bytes, const QString&) {
        // Adds one only for bytes with a PDF header; anything else handed over would leave the
        // count short and fail the wait.
        shared += bytes.startsWith("%PDF");
        return QString();
    };
    constexpr int kPresses = 4;
    {
        // The workers are held until this block ends, so everything checked inside it happens
        // before a PDF can be made.
        UiTest::HeldWorkers held;
        UiTest::LoopPasses loop;
        for (int i = 0; i < kPresses; ++i)
            for (const char* button : {"request-create", "request-print", "request-send"})
                QTest::mouseClick(f.screen->findChild<QPushButton*>(button), Qt::LeftButton);
        QTest::mouseClick(f.screen->findChild<QPushButton*>("request-pick-" + passD), Qt::LeftButton);
        EXPECT_TRUE(f.screen->findChild<QProgressBar*>("request-preview-progress")->isVisible()) << "the new form's preview is on its way";
        UiTest::pump(10);
        EXPECT_GT(loop.passes(), 1) << "the event loop turns meanwhile";
        EXPECT_EQ(printed + shared, 0) << "no PDF is made on the interface thread";
        EXPECT_EQ(f.stack->depth(), 2) << "no PDF is shown before it is made";
        EXPECT_TRUE(f.screen->findChild<QProgressBar*>("request-preview-progress")->isVisible());
    }
    ASSERT_TRUE(UiTest::waitUntil([&] {
        // Four presses on each button mean 4 printers, 4 shared PDFs and 4 viewers on top of the 2
        // starting pages, a depth of 6. Sharing is expected here although the mail program opened.
        return printed == kPresses && shared == kPresses && f.stack->depth() == 2 + kPresses && !panel->findChild<QWidget*>("work-busy");
    }, 30000)) << printed << " printed, " << shared << " shared, " << f.stack->depth() << " pages";
    for (int i = 0; i < kPresses; ++i) {
        QPdfDocument back;
        EXPECT_EQ(back.load(out.filePath(QStringLiteral("%1.pdf").arg(i))), QPdfDocument::Error::None) << "print " << i;
    }
    // The pages pushed over the panel hide it; the progress itself goes once the preview is there.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.screen->findChild<QProgressBar*>("request-preview-progress")->isHidden(); }));
    EXPECT_TRUE(requestPdfText(panel->previewBytes()).contains("AB123CD")) << "the preview of the form switched to";
}

// A PDF being made can be cancelled: the busy bar goes, nothing is shown or handed over, and the
// next press makes it.
TEST(DocumentsRequestForms, MakingThePdfCanBeCancelled)
{
    RequestFormsFixture f;
    RequestFormPanel* panel = f.panel();
    const int depth = f.stack->depth();
    bool chosen = false;
    panel->choosePrinter = [&](QWidget*, const QString&) {
        chosen = true;
        return std::shared_ptr<QPrinter>();
    };
    for (const char* button : {"request-create", "request-print"}) {
        QTest::mouseClick(f.screen->findChild<QPushButton*>(button), Qt::LeftButton);
        // Looked up without a pump in between, so the busy bar has to appear within the click
        // itself.
        auto* cancel = panel->findChild<QPushButton*>("work-busy-cancel");
        ASSERT_TRUE(cancel) << button;
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(UiTest::waitUntil([&] { return !panel->findChild<QWidget*>("work-busy"); }, 2000)) << button;
    }
    // Gives a late result the chance to arrive before the test checks that nothing came of the
    // cancelled work.
    UiTest::pump(3);
    EXPECT_EQ(f.stack->depth(), depth);
    EXPECT_FALSE(chosen) << "no printer is asked for a cancelled PDF";
    EXPECT_FALSE(MessageBar::of(panel) && MessageBar::of(panel)->isVisible()) << "a cancel is no error";
    QTest::mouseClick(f.screen->findChild<QPushButton*>("request-create"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.stack->depth() == depth + 1; }));
    EXPECT_TRUE(qobject_cast<PdfViewScreen*>(f.stack->top()));
}
