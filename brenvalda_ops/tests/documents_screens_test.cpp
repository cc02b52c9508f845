// The documents tab as the office uses it: a day's documents with their states reached from
// the tab, a form's PDF shown, printed and opened again from its own data, and the purge
// dialogs.

#include "held_workers.h"
#include "pdf_test_support.h"
#include "support/screen_harness.h"
#include "today_fixture.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "pdf/embed.h"
#include "ui/documents/day_view.h"
#include "ui/documents/hand_made.h"
#include "ui/documents/activity_days_screen.h"
#include "ui/documents/documents_screen.h"
#include "ui/documents/duties_of_day_screen.h"
#include "ui/documents/pdf_import.h"
#include "ui/shared/pdf/pdf_open.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/documents/purge_confirm_dialog.h"
#include "ui/documents/purge_day.h"
#include "ui/forms/form_editor.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/shared/forms/doc_status_chip.h"
#include "ui/widgets/zoom_pan_view.h"

#include "util/dates.h"
#include "util/work_threads.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// These tests work the documents pages from the tab down to a single day, together with the PDF
// viewer, the import, printing on a worker and the purge dialog. The fixture records one day duty
// with a commander on 2024-05-01 and signs in another person who may purge. Pages are then shown
// on a page stack, and the tests follow clicks by asking which page is on top. Tests that hold the
// work threads check that the event loop still turns and that no result appears until the holding
// block ends. Printing is directed to PDF files, which are loaded again to count their pages.
struct DocumentsFixture : TodayFixture, UiTest::ScreenHarness {
    QString dutyId;
    DocumentsFixture()
    {
        // One form is made for each duty and the other for a period, so the day counts two
        // documents: the ATL of the day duty and a start/end form that has no record yet.
        repo.patch("activity", "a-1", {{"forms", JsonArray{"atl", "start_end_duty"}}});
        // The duty has to exist before a seat in it can be taken, since the next line looks it up
        // by this id and dereferences the result.
        dutyId = actions().ensureDuty(*Lookups::activity(repo, "a-1"), "2024-05-01", Shift::day);
        actions().takeSeat(*Lookups::duty(repo, dutyId), CrewRole::commander, *Lookups::person(repo, "u-anna"));
        signIn("u-olga");
    }
    // The id is derived from the form type and the duty, so it is known before a form record
    // exists. The form made by hand later is found under this same id.
    QString atlId() const { return Ids::scopedForm("atl", dutyId); }
    // Writes only the record that describes a stored PDF, with no file behind it; that is enough
    // for the rows and their states.
    void storePdf(const QString& fileName)
    {
        repo.patch("document", Ids::document(atlId()),
                   {{"formId", toJson(atlId())}, {"activityId", "a-1"}, {"dates", JsonArray{"2024-05-01"}},
                    {"path", toJson("North/HEMS/2024-05-01/" + fileName)}, {"fileName", toJson(fileName)},
                    {"generatedAt", "2024-05-01T08:15:00.000Z"}});
    }
    QString subtitleOf(const QString& name) const
    {
        auto* e = maybe<ListEntry>(name);
        return e && e->subtitleLabel() ? e->subtitleLabel()->text() : QStringLiteral("<none>");
    }
};

// Builds the form's PDF the way the viewer gets it, waiting for the device-built preview.
PdfViewScreen* documentsPreview(DocumentsFixture& f, const QString& formId)
{
    auto running = previewLocal(f.stack->top(), f.repo, formId);
    PdfViewScreen* viewer = nullptr;
    UiTest::waitUntil([&] { return (viewer = qobject_cast<PdfViewScreen*>(f.stack->top())) != nullptr; }, 20000);
    return viewer;
}

} // namespace

TEST(DocumentsScreens, ADayOfDocumentsFromTheTabToEachDocumentsState)
{
    DocumentsFixture f;
    f.storePdf("ATL_North.pdf");
    f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
    EXPECT_EQ(f.subtitleOf("documents-activity-a-1"), "North/HEMS");

    f.click("documents-activity-a-1");
    ASSERT_TRUE(qobject_cast<ActivityDaysScreen*>(f.stack->top()));
    // The form made from the duty and the period form not started count; the night shift,
    // without a duty, does not.
    EXPECT_EQ(f.subtitleOf("day-tile-2024-05-01"), "0 of 2 complete");
    EXPECT_EQ(f.find<ListEntry>("day-tile-2024-05-01")->titleLabel()->text(), "Wed 01/05/2024");
    EXPECT_FALSE(f.find<ListEntry>("day-tile-2024-05-01")->property("complete").toBool());

    f.click("day-tile-2024-05-01");
    ASSERT_TRUE(qobject_cast<DutiesOfDayScreen*>(f.stack->top()));
    EXPECT_EQ(f.subtitleOf("duty-tile-" + f.dutyId), "active · Anna Rossi · 0 of 2 complete");

    f.click("duty-tile-" + f.dutyId);
    auto* day = qobject_cast<DayView*>(f.stack->top());
    ASSERT_TRUE(day);
    // The row shows the time in the local zone, so the expected text is converted the same way:
    // 08:15 UTC reads 10:15 on a machine two hours ahead. The test thus holds in any time zone.
    EXPECT_EQ(f.subtitleOf("day-entry-" + f.atlId()), "ATL_North.pdf · " + hhmm(toLocal(QDateTime::fromString("2024-05-01T08:15:00.000Z", Qt::ISODateWithMs))));
    auto* chip = f.find<QWidget>("day-entry-" + f.atlId())->findChild<DocStatusChip*>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->status(), DocStatus::partial) << "PDF stored, items still missing";
    // Without a form record there is no id to name the row by, so it carries the document's title
    // instead.
    EXPECT_EQ(f.subtitleOf("day-entry-Start/End of Duty"), "Not started yet for this rotation");
    EXPECT_FALSE(f.find<QWidget>("day-entry-Start/End of Duty")->findChild<DocStatusChip*>());
    EXPECT_EQ(f.find<SectionCard>("day-summary")->title(), "0 of 2 documents complete");

    // The row opens: what is missing, then the form and its PDF.
    f.click("day-entry-" + f.atlId());
    // The buttons sit in the outer "day-row" widget, not in the "day-entry" line that is clicked
    // to unfold it.
    auto* open = f.find<QWidget>("day-row-" + f.atlId())->findChild<QPushButton*>("day-open");
    ASSERT_TRUE(open && open->isVisible());
    EXPECT_TRUE(f.find<QWidget>("day-row-" + f.atlId())->findChild<QPushButton*>("day-pdf"));
    QTest::mouseClick(open, Qt::LeftButton);
    UiTest::pump();
    auto* editor = qobject_cast<FormEditorScreen*>(f.stack->top());
    ASSERT_TRUE(editor) << "the existing form editor opens the document";
    EXPECT_EQ(editor->formId(), f.atlId());
    f.stack->top()->grab().save(UiTest::screenshotDir() + "/documents_form.png");
    // Back to the day view, so that the second picture shows the unfolded row rather than the
    // editor.
    f.stack->pop();
    UiTest::pump();
    f.stack->top()->grab().save(UiTest::screenshotDir() + "/documents_day_view.png");
}

TEST(DocumentsScreens, TheWholeDayListsEveryShiftAndAPlaceholderHasNoButtons)
{
    DocumentsFixture f;
    // With no duty given, the view covers the whole day and shows a card for both shifts,
    // including the night shift that has no duty.
    f.show(new DayView(PeopleServices{.repo = &f.repo}, "a-1", "2024-05-01"), 900, 1100);
    EXPECT_EQ(f.find<SectionCard>("day-shift-day")->title(), "Day shift");
    EXPECT_EQ(f.find<SectionCard>("day-shift-night")->title(), "Night shift");
    // The night shift has no duty to derive a form id from, so its placeholder goes by its title.
    EXPECT_EQ(f.subtitleOf("day-entry-ATL - Night"), "No night duty recorded");
    auto* atl = f.find<QWidget>("day-row-" + f.atlId());
    ASSERT_TRUE(atl);
    EXPECT_EQ(atl->findChild<QLabel*>("day-missing-badge") != nullptr, true) << "no PDF yet, items missing";
    EXPECT_EQ(f.subtitleOf("day-entry-" + f.atlId()), "Waiting for upload");
    auto* placeholder = f.find<QWidget>("day-row-ATL - Night");
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->findChild<QPushButton*>("day-open"));
    EXPECT_FALSE(placeholder->findChild<QPushButton*>("day-pdf"));
    // Without a configured server: no file list, no create-by-hand; the purge entry stays.
    EXPECT_FALSE(f.stack->top()->findChild<QToolButton*>("create-by-hand"));
    EXPECT_TRUE(f.stack->top()->findChild<QToolButton*>("day-menu"));
    EXPECT_FALSE(f.maybe<QWidget>("day-files"));

    // A duty's day view lists only that duty's documents.
    f.stack->push(new DayView(PeopleServices{.repo = &f.repo}, "a-1", "2024-05-01", QStringLiteral("duty:none")));
    UiTest::pump();
    EXPECT_EQ(f.find<SectionCard>("day-summary")->title(), "Nothing recorded for this day");
    EXPECT_TRUE(f.find<SectionCard>("day-docs"));
}

TEST(DocumentsScreens, WhatIsMissingWrapsInsideANarrowPage)
{
    DocumentsFixture f;
    f.show(new DayView(PeopleServices{.repo = &f.repo}, "a-1", "2024-05-01"), 360, 1100);
    f.click("day-entry-" + f.atlId());
    QWidget* row = f.find<QWidget>("day-row-" + f.atlId());
    const QList<QLabel*> items = row->findChildren<QLabel*>("day-missing-item");
    ASSERT_FALSE(items.isEmpty());
    // Guards the test itself: if every text fitted on one line, the check below would pass even
    // without wrapping.
    const bool anyLong = std::any_of(items.begin(), items.end(), [row](QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) > row->width(); });
    ASSERT_TRUE(anyLong) << "the fixture holds an item longer than the page is wide";
    for (QLabel* item : items)
        EXPECT_LE(item->mapTo(row, QPoint(item->width(), 0)).x(), row->width()) << item->text().toStdString();
    EXPECT_LE(row->width(), 360) << "the row stays inside the window";
}

TEST(DocumentsScreens, ACrewMemberSeesNoPurge)
{
    DocumentsFixture f;
    // Replaces the person signed in by the fixture before the view is built. For that other person
    // the same view does show the menu, as the whole-day test checks.
    f.signIn("u-anna");
    f.show(new DayView(PeopleServices{.repo = &f.repo}, "a-1", "2024-05-01"), 900, 1100);
    EXPECT_FALSE(f.stack->top()->findChild<QToolButton*>("day-menu"));
}

TEST(DocumentsScreens, APdfShownPrintedToAFileAndOpenedAgainFromItsData)
{
    DocumentsFixture f;
    f.repo.patch("form", f.atlId(), {{"formType", "atl"}, {"dutyId", toJson(f.dutyId)}, {"f.remarks", "Hoist checked"}});
    f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
    PdfViewScreen* viewer = documentsPreview(f, f.atlId());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->fileName().endsWith(".pdf"));
    // A PDF counts as loaded once the attempt is over, even when it failed, so the error is
    // checked separately.
    ASSERT_TRUE(UiTest::waitUntil([&] { return viewer->pdf()->loaded(); }));
    ASSERT_FALSE(viewer->pdf()->error()) << viewer->pdf()->error()->toStdString();
    ASSERT_FALSE(viewer->pdf()->pages().isEmpty());
    auto* zoom = viewer->findChild<ZoomPanView*>("pdf-zoom");
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(zoom->child()->findChild<QWidget*>("pdf-page-0"));
    EXPECT_TRUE(viewer->findChild<QWidget*>("pdf-notice")) << "not complete: the preview says so";
    // Printing puts every page on the chosen printer: here a PDF file.
    QTemporaryDir out;
    const QString printed = out.path() + "/printed.pdf";
    QString job;
    // The printer is only a file, so the pages sent to it can be counted afterwards; the job is
    // expected to carry the viewer's file name.
    viewer->choosePrinter = [&](QWidget*, const QString& name) {
        job = name;
        return PdfTest::filePrinter(printed);
    };
    QTest::mouseClick(viewer->findChild<QToolButton*>("pdf-print"), Qt::LeftButton);
    // The file is complete only when the busy bar has gone, and loading it earlier could find it
    // half written.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !viewer->findChild<QWidget*>("work-busy"); }, 30000));
    EXPECT_EQ(job, viewer->fileName());
    QPdfDocument back;
    ASSERT_EQ(back.load(printed), QPdfDocument::Error::None);
    // Compared with the pages the viewer shows rather than a fixed number, so the check does not
    // depend on how long the form is.
    EXPECT_EQ(back.pageCount(), viewer->pdf()->pages().size());
    viewer->grab().save(UiTest::screenshotDir() + "/documents_pdf_viewer.png");
    // "Close" in the notice closes the whole viewer.
    QTest::mouseClick(viewer->findChild<QPushButton*>("pdf-notice-close"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(qobject_cast<DocumentsScreen*>(f.stack->top()));
}

// A form's preview is painted on a worker: while the work threads are held the window turns and
// says the PDF is being made, and once they go on every preview opens.
TEST(DocumentsScreens, AFormsPreviewLeavesTheWindowLive)
{
    DocumentsFixture f;
    f.repo.patch("form", f.atlId(), {{"formType", "atl"}, {"dutyId", toJson(f.dutyId)}, {"f.remarks", "Hoist checked"}});
    f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
    constexpr int kPreviews = 6;
    // Keeps the six tasks alive together while they are waiting, so none is dropped before its
    // viewer opens.
    std::vector<QCoro::Task<>> running;
    {
        UiTest::HeldWorkers held;
        UiTest::LoopPasses loop;
        for (int i = 0; i < kPreviews; ++i) running.push_back(previewLocal(f.stack->top(), f.repo, f.atlId()));
        UiTest::pump(10);
        EXPECT_GT(loop.passes(), 1) << "the event loop turns meanwhile";
        // The documents page is the only one on the stack as long as the workers are held; the six
        // viewers bring the depth to 7 afterwards.
        EXPECT_EQ(f.stack->depth(), 1) << "no preview is made on the interface thread";
        EXPECT_TRUE(f.stack->top()->findChild<QWidget*>("work-busy")) << "the window says the PDF is being made";
    }
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.stack->depth() == 1 + kPreviews; }, 30000));
    auto* viewer = qobject_cast<PdfViewScreen*>(f.stack->top());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(UiTest::waitUntil([&] { return viewer->pdf()->loaded(); }, 30000));
    EXPECT_FALSE(viewer->pdf()->error());
}

TEST(DocumentsScreens, AnExportedPdfOpensTheFormOnAnotherDevice)
{
    // Only the bytes and the form's id leave the inner block. The first repository is destroyed
    // with it, so whatever the second one learns has to come out of the PDF.
    QByteArray pdf;
    QString formId;
    {
        DocumentsFixture f;
        formId = f.atlId();
        f.repo.patch("form", formId, {{"formType", "atl"}, {"dutyId", toJson(f.dutyId)}, {"f.remarks", "Hoist checked"}});
        f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
        PdfViewScreen* viewer = documentsPreview(f, formId);
        ASSERT_TRUE(viewer);
        pdf = viewer->bytes();
    }
    ASSERT_TRUE(PdfData::extract(pdf));
    TodayFixture other;
    other.signIn("u-olga");
    // Makes sure the form is unknown here beforehand, otherwise finding it after the import would
    // prove nothing.
    EXPECT_FALSE(other.repo.get(formId));
    auto window = UiTest::shownWindow(900, 1100);
    auto* l = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* screen = new DocumentsScreen(PeopleServices{.repo = &other.repo});
    QTemporaryDir dir;
    QFile file(dir.path() + "/atl.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out the buffered bytes before the import opens the file by its path.
    file.close();
    // The path is captured by value in a lambda that is stored in the screen. A coroutine lambda
    // reads its captures from the lambda object, so that object has to exist for as long as the
    // coroutine runs.
    screen->choosePdf = [path = file.fileName()](QWidget*) -> QCoro::Task<QString> { co_return path; };
    stack->setRoot(screen);
    l->addWidget(stack);
    UiTest::pump();
    QTest::mouseClick(screen->findChild<QToolButton*>("documents-import"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<FormEditorScreen*>(stack->top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<FormEditorScreen*>(stack->top())->formId(), formId);
    const SyncRecord* form = other.repo.get(formId);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->str("f.remarks"), "Hoist checked");
    // Written as the importing person's own change, so the server checks that person's rights.
    EXPECT_EQ(form->field(u"f.remarks")->b, QStringLiteral("u-olga"));
}

TEST(DocumentsScreens, APdfOfAnotherProgramChangesNothing)
{
    DocumentsFixture f;
    f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
    QPrinter printer(QPrinter::HighResolution);
    QTemporaryDir dir;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/plain.pdf");
    {
        // The painter ends with this block, which finishes the PDF; reading the file before that
        // would give an incomplete one.
        QPainter p(&printer);
        p.drawText(100, 100, "Not ours");
    }
    QFile file(dir.path() + "/plain.pdf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The revision is taken once the page is shown, just before the import, so an equal number
    // afterwards means that the import wrote nothing to the repository.
    const std::uint64_t before = f.repo.revision();
    EXPECT_EQ(importPdfBytes(f.stack->top(), f.repo, file.readAll()), PdfImportOutcome::notOurs);
    EXPECT_EQ(f.repo.revision(), before);
    ASSERT_TRUE(MessageBar::of(f.stack->top()));
    EXPECT_EQ(MessageBar::of(f.stack->top())->text(), "This PDF was not created by Brenvalda Ops - it has no data to edit.");
}

TEST(DocumentsScreens, OlderDaysAddSixtyAndGoToDateStaysInItsRange)
{
    DocumentsFixture f;
    // With the fixture's own day: 100 days.
    for (int i = 0; i < 99; ++i)
        f.repo.patch("duty", QStringLiteral("old-%1").arg(i),
                     {{"activityId", "a-1"}, {"date", toJson(QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate))}, {"shift", "day"}});
    auto* days = new ActivityDaysScreen(PeopleServices{.repo = &f.repo}, "a-1");
    // A fixed today makes the offered range the same on whatever day the test runs; it is set
    // before the page is shown.
    days->today = [] { return QDate(2024, 5, 1); };
    std::optional<std::tuple<QDate, QDate, QDate>> offered;
    // Records the range it is offered, then answers with 15 June, a date past the last one
    // allowed, to see that the page checks the answer itself.
    days->pickDate = [&](QWidget*, QDate first, QDate initial, QDate last) -> std::optional<QDate> {
        offered = std::tuple{first, initial, last};
        return QDate(2024, 6, 15);
    };
    f.show(days, 900, 1100);
    const auto tiles = [&] { return f.stack->top()->findChildren<ListEntry*>(QRegularExpression("^day-tile-")).size(); };
    EXPECT_EQ(tiles(), 40);
    auto* older = f.find<QPushButton>("days-older");
    ASSERT_NE(older, nullptr) << "more than 40 days offer the older ones";
    QTest::mouseClick(older, Qt::LeftButton);
    UiTest::pump();
    // The first 40 and the 60 added make all 100, so there is nothing older left and the button
    // goes.
    EXPECT_EQ(tiles(), 100);
    EXPECT_FALSE(f.maybe<QPushButton>("days-older"));
    auto* goTo = f.find<QToolButton>("days-go-to-date");
    ASSERT_NE(goTo, nullptr);
    QTest::mouseClick(goTo, Qt::LeftButton);
    UiTest::pump();
    ASSERT_TRUE(offered);
    // The order is first, initial, last: the picker starts on today and ends on 31 May, so the 15
    // June returned above lies outside.
    EXPECT_EQ(*offered, std::tuple(QDate(2020, 1, 1), QDate(2024, 5, 1), QDate(2024, 5, 31)));
    EXPECT_TRUE(qobject_cast<ActivityDaysScreen*>(f.stack->top())) << "a date past the range opens nothing";
}

TEST(DocumentsScreens, TheConfirmationUnlocksOnlyWithItsTick)
{
    DocumentsFixture f;
    f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
    const PurgeSummary empty;
    // The last argument is true for this dialog and false for the next. With it set and an empty
    // summary, the text speaks of closing the day instead of listing deletions.
    auto* closing = new PurgeConfirmDialog(f.stack->top(), "HEMS North", "2024-05-01", empty, true);
    EXPECT_EQ(closing->findChild<QLabel*>("purge-lines")->text(), "Nothing else to remove: the day is only marked as closed.");
    closing->deleteLater();
    PurgeSummary s;
    s.files = {"a.pdf"};
    s.kept = {"1 duty with its crew"};
    auto* dialog = new PurgeConfirmDialog(f.stack->top(), "all activities", "2024-05-01", s, false);
    EXPECT_EQ(dialog->windowTitle(), "Delete all data of 01/05/2024?");
    // A single file is counted in the singular, and the scope passed to the dialog, "all
    // activities", appears in the sentence.
    EXPECT_EQ(dialog->findChild<QLabel*>("purge-lines")->text(), "For all activities this permanently deletes:\n• 1 PDF file in the day folder");
    // What is kept has a label of its own, so it cannot be mistaken for part of the list of
    // deletions.
    EXPECT_EQ(dialog->findChild<QLabel*>("purge-kept")->text(), "• 1 duty with its crew");
    EXPECT_FALSE(dialog->actionButton()->isEnabled());
    dialog->understood()->setChecked(true);
    EXPECT_TRUE(dialog->actionButton()->isEnabled());
    EXPECT_EQ(dialog->actionButton()->text(), "Delete permanently");
    dialog->deleteLater();
}

TEST(DocumentsScreens, TheShellsDocumentsSectionOpensTheTab)
{
    DocumentsFixture f;
    const Shell::ShellContext office{.repo = &f.repo, .person = f.repo.me()};
    const QList<Shell::Section> sections = Shell::buildSections(Shell::navigationTable(), office);
    const auto it = std::find_if(sections.begin(), sections.end(), [](const Shell::Section& s) { return s.id == "documents"; });
    ASSERT_NE(it, sections.end());
    EXPECT_EQ(it->group, Shell::Group::docs);
    // The page is created without a parent, so the test owns it and deletes it through this
    // pointer.
    std::unique_ptr<QWidget> page(it->page());
    EXPECT_TRUE(qobject_cast<DocumentsScreen*>(page.get()));
}

TEST(DocumentsScreens, AFormMadeByHandIsADraftWithItsScope)
{
    DocumentsFixture f;
    f.show(new DocumentsScreen(PeopleServices{.repo = &f.repo}), 900, 1100);
    // The call waits for the person's choice, so the task is kept while the test looks for the
    // rows and clicks one.
    auto made = (createByHand(f.stack->top(), f.repo, "a-1", "2024-05-01"));
    ListEntry* row = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (row = f.window->findChild<ListEntry*>("by-hand-ATL - Day")) != nullptr; }));
    EXPECT_TRUE(f.window->findChild<ListEntry*>("by-hand-Start/End of Duty")) << "a period form not started on a day with a duty";
    EXPECT_FALSE(f.window->findChild<ListEntry*>("by-hand-ATL - Night")) << "a shift without a duty offers nothing";
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<FormEditorScreen*>(f.stack->top()) != nullptr; }));
    // The record is found under the id derived from the type and the duty, so a form made by hand
    // is the very one the day view lists for that duty.
    const SyncRecord* form = f.repo.get(f.atlId());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->flag(u"draft"));
    EXPECT_EQ(form->str(u"formType"), "atl");
    EXPECT_EQ(form->str(u"dutyId"), f.dutyId);

    // Once every document has its PDF, nothing is left to make by hand.
    f.storePdf("ATL.pdf");
    // The start/end form would still be offered, since it has neither a record nor a PDF; leaving
    // only the ATL, which now has its PDF, empties the list.
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"atl"}}});
    // Leaves the editor, so that the message is looked for on the page underneath.
    f.stack->pop();
    auto none = (createByHand(f.stack->top(), f.repo, "a-1", "2024-05-01"));
    UiTest::pump();
    ASSERT_TRUE(MessageBar::of(f.stack->top()));
    EXPECT_EQ(MessageBar::of(f.stack->top())->text(), handMadeNothingLeft);
}

TEST(DocumentsPdfLayout, OnePageShowsWholeAndManyPagesFillTheWidth)
{
    const QSize a4(1191, 1684);
    const QSize landscape(1684, 1191);
    // One portrait page in a wide view: scaled to the height.
    PdfPagesLayout one = layoutPdfPages({a4}, 1600, 800);
    EXPECT_NEAR(one.pages[0].height(), 800, 0.01);
    EXPECT_NEAR(one.pages[0].center().x(), 800, 0.01) << "centred across";
    // Ten pages fill the width and run past the view's height.
    PdfPagesLayout ten = layoutPdfPages(QList<QSize>(10, a4), 600, 800);
    EXPECT_NEAR(ten.pages[0].width(), 600, 0.01);
    EXPECT_GT(ten.size.height(), 800);
    EXPECT_NEAR(ten.pages[1].top() - ten.pages[0].bottom(), 8, 0.01);
    // Mixed pages take the width of the widest.
    PdfPagesLayout mixed = layoutPdfPages({a4, landscape}, 842, 400);
    EXPECT_NEAR(mixed.scale, 842.0 / 1684, 1e-9);
    EXPECT_NEAR(mixed.pages[0].width(), 842, 0.01);
    EXPECT_NEAR(mixed.pages[1].width(), 842, 0.01);
    EXPECT_NEAR(mixed.pages[0].height(), 842.0 * 1684 / 1191, 0.01);
}

TEST(DocumentsPdfLayout, BrokenBytesShowTheirErrorAndSharingStays)
{
    auto window = UiTest::shownWindow(600, 600);
    auto* l = new QVBoxLayout(window.get());
    auto* viewer = new PdfViewScreen("not a pdf", "broken.pdf");
    l->addWidget(viewer);
    // Loading also ends for bytes that are no PDF; waiting for success instead would run into the
    // timeout.
    ASSERT_TRUE(UiTest::waitUntil([&] { return viewer->pdf()->loaded(); }));
    auto* message = viewer->findChild<QLabel*>("pdf-message");
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().startsWith("Could not show the PDF: ")) << message->text().toStdString();
    // Sharing and printing stay enabled because they do not depend on the pages having been drawn.
    EXPECT_TRUE(viewer->findChild<QToolButton*>("pdf-share")->isEnabled());
    EXPECT_TRUE(viewer->findChild<QToolButton*>("pdf-print")->isEnabled());
    EXPECT_EQ(viewer->fileName(), "broken.pdf");
}

// A long PDF is drawn on a worker: the viewer shows its progress at once and the window keeps
// turning while the pages wait to be rasterised.
TEST(DocumentsPdfLayout, ALongPdfIsDrawnWhileTheWindowStaysLive)
{
    const QByteArray bytes = PdfTest::pages(12);
    auto window = UiTest::shownWindow(700, 800);
    auto* l = new QVBoxLayout(window.get());
    PdfViewScreen* viewer = nullptr;
    {
        UiTest::HeldWorkers held;
        UiTest::LoopPasses loop;
        // The viewer is created while the workers are held, so its pages cannot be drawn before
        // the checks in this block have run.
        viewer = new PdfViewScreen(bytes, "long.pdf");
        l->addWidget(viewer);
        UiTest::pump(10);
        EXPECT_GT(loop.passes(), 1) << "the event loop turns meanwhile";
        EXPECT_FALSE(viewer->pdf()->loaded()) << "no page is drawn on the interface thread";
        EXPECT_TRUE(viewer->findChild<QProgressBar*>("pdf-progress")) << "the progress shows while the pages are drawn";
    }
    ASSERT_TRUE(UiTest::waitUntil([&] { return viewer->pdf()->loaded(); }, 60000));
    UiTest::pump(3);
    EXPECT_EQ(viewer->pdf()->pages().size(), 12);
    EXPECT_FALSE(viewer->pdf()->error());
}

// Printing a long PDF renders its pages on a worker: the window keeps turning and every page
// reaches the printer.
TEST(DocumentsPdfLayout, PrintingALongPdfLeavesTheWindowLive)
{
    constexpr int kPages = 20;
    auto window = UiTest::shownWindow(700, 800);
    auto* l = new QVBoxLayout(window.get());
    auto* viewer = new PdfViewScreen(PdfTest::pages(kPages), "long.pdf");
    l->addWidget(viewer);
    // The pages have to be drawn before the workers are held, so that the busy bar seen below can
    // only belong to the printing.
    ASSERT_TRUE(UiTest::waitUntil([&] { return viewer->pdf()->loaded(); }, 60000));
    QTemporaryDir out;
    const QString printed = out.path() + "/printed.pdf";
    viewer->choosePrinter = [&](QWidget*, const QString&) { return PdfTest::filePrinter(printed); };
    {
        UiTest::HeldWorkers held;
        UiTest::LoopPasses loop;
        QTest::mouseClick(viewer->findChild<QToolButton*>("pdf-print"), Qt::LeftButton);
        // Checked straight after the click, without a pump, so the bar must appear before any work
        // is handed over.
        ASSERT_TRUE(viewer->findChild<QWidget*>("work-busy")) << "the busy state shows at once";
        UiTest::pump(10);
        EXPECT_GT(loop.passes(), 1) << "the event loop turns meanwhile";
        EXPECT_TRUE(viewer->findChild<QWidget*>("work-busy")) << "no page is printed on the interface thread";
    }
    ASSERT_TRUE(UiTest::waitUntil([&] { return !viewer->findChild<QWidget*>("work-busy"); }, 60000));
    QPdfDocument back;
    ASSERT_EQ(back.load(printed), QPdfDocument::Error::None);
    EXPECT_EQ(back.pageCount(), kPages);
    // The message bar may not exist at all, so the pointer is tested before its visibility.
    EXPECT_FALSE(MessageBar::of(viewer) && MessageBar::of(viewer)->isVisible()) << "no error";
}

// "Cancel" ends the busy state at once and the print run stops at its next page: no file is left,
// and printing again works.
TEST(DocumentsPdfLayout, ACancelledPrintLeavesNoFile)
{
    auto window = UiTest::shownWindow(700, 800);
    QTemporaryDir out;
    const QString printed = out.path() + "/printed.pdf";
    // Empty until the print call returns, then its message, where an empty string means that there
    // is no error. The wait below needs that difference.
    std::optional<QString> answer;
    const auto print = [&]() -> QCoro::Task<> {
        answer = co_await printPdfOnWorker(window.get(), PdfTest::filePrinter(printed, QPrinter::HighResolution), PdfTest::pages(40), "long");
    };
    // The coroutine runs at once up to its first wait, so the busy bar and its button are there on
    // the next line without a pump.
    auto running = print();
    auto* cancel = window->findChild<QPushButton*>("work-busy-cancel");
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return answer.has_value(); }, 2000)) << "the caller goes on at once";
    EXPECT_EQ(*answer, "") << "a cancel is no error";
    EXPECT_FALSE(window->findChild<QWidget*>("work-busy"));
    // The worker stops at its next page and takes the file away.
    ASSERT_TRUE(UiTest::waitUntil([&] { return WorkThreads::pool()->activeThreadCount() == 0; }, 30000));
    EXPECT_FALSE(QFile::exists(printed));
}

// The print run on its own: each page steps it, and a step that throws aborts the run, taking
// the half-written file away.
TEST(DocumentsPdfLayout, APrintRunStepsEveryPageAndAStopLeavesNoFile)
{
    QTemporaryDir out;
    const QByteArray pdf = PdfTest::pages(5);
    QList<std::pair<int, int>> steps;
    {
        const auto printer = PdfTest::filePrinter(out.path() + "/whole.pdf", QPrinter::HighResolution);
        printPdfTo(*printer, pdf, "whole", [&](int done, int total) { steps.append({done, total}); });
    }
    // Five pages give six steps: one before the first page with 0 done, then one after each page
    // up to 5 of 5.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    QPdfDocument back;
    ASSERT_EQ(back.load(out.path() + "/whole.pdf"), QPdfDocument::Error::None);
    EXPECT_EQ(back.pageCount(), 5);
    {
        const auto printer = PdfTest::filePrinter(out.path() + "/stopped.pdf");
        // The throw comes once three of the five pages are done, so there is a partly written file
        // for the run to remove.
        EXPECT_THROW(printPdfTo(*printer, pdf, "stopped", [](int done, int) { if (done == 3) throw WorkCancelled(); }), WorkCancelled);
    }
    EXPECT_FALSE(QFile::exists(out.path() + "/stopped.pdf"));
    const auto printer = PdfTest::filePrinter(out.path() + "/broken.pdf");
    // Bytes that cannot be loaded raise an error of another kind than a cancel, and the check
    // after it shows that they leave no file behind either.
    EXPECT_THROW(printPdfTo(*printer, "not a pdf", "broken"), std::runtime_error);
    EXPECT_FALSE(QFile::exists(out.path() + "/broken.pdf"));
}

// The busy bar counts the steps the worker reports, and its "Cancel" cancels the work and lets
// the waiting caller go on.
TEST(DocumentsPdfLayout, TheBusyBarCountsTheStepsAndCancels)
{
    auto window = UiTest::shownWindow(600, 400);
    bool resumed = false;
    {
        WorkBusy busy(window.get(), QStringLiteral("Making the PDF"));
        auto* text = window->findChild<QLabel*>("work-busy-text");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "Making the PDF");
        busy.control()->step(3, 7);
        // The step reaches the label in a later pass of the event loop, so the text is waited for;
        // the progress value is read once the text has changed.
        EXPECT_TRUE(UiTest::waitUntil([&] { return text->text() == "Making the PDF (3 of 7)"; }, 2000)) << text->text().toStdString();
        EXPECT_EQ(window->findChild<QProgressBar*>("work-busy-progress")->value(), 3);
        busy.control()->onCancel = [&] { resumed = true; };
        QTest::mouseClick(window->findChild<QPushButton*>("work-busy-cancel"), Qt::LeftButton);
        // Checked without a pump: the callback runs within the click, which is how a waiting
        // caller can go on at once.
        EXPECT_TRUE(resumed);
        EXPECT_TRUE(busy.cancelled());
        // After a cancel the next step throws. A worker that reports its steps is stopped this
        // way, at its next report rather than in the middle of a page.
        EXPECT_THROW(busy.control()->step(4, 7), WorkCancelled);
    }
    EXPECT_FALSE(window->findChild<QWidget*>("work-busy")) << "the bar goes with the work";
}

// A row the person unfolded stays unfolded while records arrive, and the chip says what the form
// lacks: a complete form waiting for its PDF is not "Missing data".
TEST(DocumentsScreens, AnUnfoldedRowStaysOpenAndTheChipFollowsTheForm)
{
    DocumentsFixture f;
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"atl", "meteo"}}});
    // The base, the weather record and the duty are tied together through the station LIBF and the
    // record's id. This gives the meteo form everything it requires, so that only its PDF is
    // lacking.
    f.repo.patch("base", "b-1", {{"icaos", JsonArray{"LIBF"}}});
    f.repo.patch("meteo", "meteo-1", {{"fetchedAt", "2024-05-01T06:30:00.000Z"}, {"stations", JsonArray{"LIBF"}}});
    f.repo.patch("duty", f.dutyId, {{"meteoId", "meteo-1"}});
    const QString meteoId = Ids::scopedForm("meteo", f.dutyId);
    f.repo.patch("form", meteoId, {{"formType", "meteo"}, {"dutyId", toJson(f.dutyId)}});
    f.show(new DayView(PeopleServices{.repo = &f.repo}, "a-1", "2024-05-01", f.dutyId), 900, 1100);

    auto* meteoChip = f.find<QWidget>("day-entry-" + meteoId)->findChild<DocStatusChip*>();
    ASSERT_TRUE(meteoChip);
    // Compares against a single status, so the test asserts just that the form is not shown as
    // lacking data and leaves open which other status it has.
    EXPECT_NE(meteoChip->status(), DocStatus::pending) << "nothing required is missing, only the PDF";
    EXPECT_EQ(f.subtitleOf("day-entry-" + meteoId), "Waiting for upload");
    auto* atlChip = f.find<QWidget>("day-entry-" + f.atlId())->findChild<DocStatusChip*>();
    ASSERT_TRUE(atlChip);
    // The ATL lacks both its items and its PDF and is therefore pending, whereas in the first test
    // the same form with a stored PDF is partial.
    EXPECT_EQ(atlChip->status(), DocStatus::pending);

    f.click("day-entry-" + f.atlId());
    ASSERT_TRUE(f.find<QWidget>("day-row-" + f.atlId())->findChild<QPushButton*>("day-open")->isVisible());
    // Changes the record while the view is on screen, which is what sets off the refresh this test
    // is about.
    f.repo.patch("form", f.atlId(), {{"f.notes", "Rotor brake checked"}});
    UiTest::pump(5);
    // The button is looked up again, because a refresh may have replaced the row and left the
    // earlier pointer dangling.
    auto* open = f.find<QWidget>("day-row-" + f.atlId())->findChild<QPushButton*>("day-open");
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isVisible()) << "the store's change left the row unfolded";
}
