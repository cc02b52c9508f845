// The logbook screens as a pilot uses them: a long CSV export imported with the lines already
// in left out and the unreadable ones noted, recency warnings on a fixed clock, the line
// editor's duration typing and its correction rule; screenshots of each look.
#include "logbook/logbook_entries.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/logbook/currency_overview.h"
#include "ui/logbook/log_entry_editor.h"
#include "ui/logbook/log_opening_editor.h"
#include "ui/logbook/logbook.h"
#include "ui/logbook/logbook_editor.h"
#include "ui/logbook/logbook_import_screen.h"
#include "ui/logbook/logbook_helicopter.h"
#include "ui/logbook/logbook_people_screen.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/logbook/logbook_tab.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/section_card.h"
#include "held_workers.h"
#include "ui_test_support.h"
#include "util/dates.h"
#include "service_test_support.h"
#include "util/work_threads.h"
#include "helpers/logbook_export_text.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The clock handed to the screens through their `now` option, so "today" is 1 May 2024 on whatever
// day the tests run. The text carries no offset, so Qt reads it as local time. The expected
// figures below rest on this date: a change here shifts the seven days shown at first (25 April to
// 1 May) and the 90-day recency sums.
const QDateTime kLogbookNow = QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00"), Qt::ISODate);

// Each test gets a fresh store in its own temporary folder, one signed-in pilot and one shown
// window. The usual course is to write records with `addFlight` or `repo->patch`, put a screen up
// with `show`, act on it, `settle`, and then read the widgets by object name or the records in the
// store.
class LogbookScreens : public ::testing::Test {
protected:
    // The order matters: the store needs the folder for its file, and the pilot's record is
    // written before `setUser` names her as the signed-in person. The screens are then built by
    // the tests on a store that already knows her and her role.
    void SetUp() override
    {
        dir = makeTestDir();
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("logbook.db"))});
        repo->patch("user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        repo->setUser(QStringLiteral("u-pia"));
        window = UiTest::shownWindow(1000, 900);
    }

    // Runs the event loop ten times over, since a store change may be answered by work that itself
    // posts more work. Call it after a patch or a click and before reading a widget; otherwise the
    // old content may still be there.
    void settle()
    {
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }

    // Until the import page has worked out its preview or written its rows (on a worker and
    // a slice per pass of the event loop).
    void ready(LogImportScreen* screen)
    {
        // All three states have to be over, so the same wait serves after picking a file, after
        // starting an import and after removing one. A minute without that fails the test here but
        // does not stop it, and the checks that follow then run on an unfinished page.
        EXPECT_TRUE(UiTest::waitUntil(
            [screen] { return !screen->isPreparing() && !screen->isImporting() && !screen->isRemoving(); }, 60000));
        settle();
    }

    // Puts a widget into the test window and hands the same pointer back with its own type. The
    // window becomes the parent and deletes the widget, so tests must not. A second call leaves
    // the first widget alive beside the new one, which is why later lookups start from the screen
    // meant and not from the window.
    template <typename W>
    W* show(W* widget)
    {
        // Giving a widget a parent hides it in Qt, so `show()` has to come after this. No layout
        // manages the widget here, hence the explicit size.
        widget->setParent(window.get());
        widget->resize(window->size());
        widget->show();
        settle();
        return widget;
    }

    // Saves a picture of the widget under the given name in the screenshot folder. The checks
    // cover only that there is an image and that it could be written; how it looks is not compared
    // with anything.
    void shot(QWidget* w, const QString& name)
    {
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(UiTest::screenshotDir() + u'/' + name + QStringLiteral(".png")));
    }

    // Adds one helicopter flight by hand for Pia. Every such flight lasts 60 minutes, all of it as
    // pilot in command, so the totals expected in the tests are the number of flights in hours:
    // six flights give 6:00. Night take-offs and landings are 0 unless given.
    void addFlight(const QString& date, const QString& type, int takeoffs, int landings, int nightTo = 0, int nightLdg = 0)
    {
        // Counts on through all tests of the process, so each call makes a new id. Without it a
        // second flight on the same day would patch the first one instead of adding to it.
        static int n = 0;
        repo->patch("logEntry", LogEntry::newId("u-pia", QStringLiteral("f%1").arg(++n)),
                    {{"userId", "u-pia"}, {"kind", "flight"}, {"date", toJson(date)}, {"category", "helicopter"},
                     {"aircraftType", toJson(type)}, {"registration", "I-EMSA"}, {"m.total", 60}, {"m.pic", 60},
                     {"n.takeoffsDay", takeoffs}, {"n.landingsDay", landings}, {"n.takeoffsNight", nightTo},
                     {"n.landingsNight", nightLdg}});
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    // Declared last so that it is destroyed first: the window takes its screens with it while the
    // store they refer to still exists, and the store goes before the folder that holds its file.
    // Keep this order of the three members.
    std::unique_ptr<QWidget> window;
};

// Writes the text as UTF-8 and returns the full path. The file is opened without text translation,
// so line ends stay as given, and it is closed when the function returns, so a caller can read it
// at once. An existing file of that name is replaced.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return file.fileName();
}

// Counts the entries of all people, not only Pia's. Deleted entries have to be skipped by hand,
// because a removed import is measured by this number going down.
int liveEntries(const Repo& repo)
{
    int n = 0;
    for (const SyncRecord* r : repo.ofType("logEntry"))
        if (!r->isDeleted()) ++n;
    return n;
}

} // namespace

// Follows one screen through a whole life of imports: 800 lines, then the 3000-line file that
// contains them, the same file again, a removal and a second import of what was removed. Each step
// depends on what the step before left in the store, so the steps cannot be reordered or dropped
// alone.
TEST_F(LogbookScreens, ALongExportIsImportedWithTheLinesAlreadyInLeftOutAndTheUnreadableOnesNoted)
{
    const QString full = LogbookExportText::rows(3000, 7);
    // An earlier export of the same logbook held its first 800 lines: the same cells, so the
    // same rows.
    const QString earlier = full.section(u'\n', 0, 800) + u'\n';
    // The two files need different names: the name tells the category here, and it is also what
    // `removeImport` later takes to find the lines of one import.
    const QString earlierPath = writeFile(*dir, QStringLiteral("heli_logbook_2023.csv"), earlier);
    const QString fullPath = writeFile(*dir, QStringLiteral("heli_logbook_2024.csv"), full);

    // The picker captures this variable by reference, so assigning it another path decides what
    // the next click on the pick button loads. It has to live as long as that button is clicked.
    QString next = earlierPath;
    auto* screen = show(new LogImportScreen(*repo, QStringLiteral("u-pia"), {.pickFile = [&](QWidget*) { return std::optional(next); }}));
    QTest::mouseClick(screen->findChild<QPushButton*>("import-pick"), Qt::LeftButton);
    ready(screen);
    EXPECT_EQ(screen->category(), LogCategory::helicopter) << "the file name says helicopter";
    auto* go = screen->findChild<QPushButton*>("import-go");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->text(), "Add 800 lines to the helicopter logbook");
    QTest::mouseClick(go, Qt::LeftButton);
    ready(screen);
    EXPECT_EQ(liveEntries(*repo), 800);

    next = fullPath;
    QTest::mouseClick(screen->findChild<QPushButton*>("import-pick"), Qt::LeftButton);
    ready(screen);
    // The preview and the button are looked up again after every load instead of keeping the
    // earlier pointers, since the page may have built them afresh.
    auto* preview = screen->findChild<SectionCard*>("import-preview");
    ASSERT_TRUE(preview);
    // 3000 readable rows less the 800 that the first import wrote. The 7 unreadable lines are in
    // neither number.
    EXPECT_EQ(preview->title(), "2200 lines to add");
    QStringList notes;
    for (auto* l : preview->findChildren<QLabel*>("import-note")) notes << l->text();
    // Seven lines are unreadable, but the list of notes stops at five; the full number stands in
    // the subtitle checked below.
    EXPECT_EQ(notes.size(), 5) << "at most five notes are shown";
    EXPECT_EQ(notes.first(), "Line 3002: no date (\"someday\").");
    QString subtitle;
    for (auto* l : preview->findChildren<QLabel*>())
        if (l->text().contains("already in")) subtitle = l->text();
    EXPECT_EQ(subtitle, "26/07/2021 - 20/04/2024 · 800 already in the logbook (left out) · 7 lines not readable")
        << "the dates of all rows, the rows left out and the unreadable lines";
    shot(screen, QStringLiteral("logbook_import_preview"));

    go = screen->findChild<QPushButton*>("import-go");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->text(), "Add 2200 lines to the helicopter logbook");
    QTest::mouseClick(go, Qt::LeftButton);
    ready(screen);
    EXPECT_EQ(liveEntries(*repo), 3000) << "the 800 rows already in are not written twice";

    // The same file again: nothing is left to add.
    QTest::mouseClick(screen->findChild<QPushButton*>("import-pick"), Qt::LeftButton);
    ready(screen);
    EXPECT_EQ(screen->findChild<SectionCard*>("import-preview")->title(), "0 lines to add");
    // The button stays on the page with nothing to add, unlike the case without a category, where
    // there is no button at all.
    EXPECT_FALSE(screen->findChild<QPushButton*>("import-go")->isEnabled());

    // Removing the earlier import takes its lines out, a slice at a time so that the window stays
    // responsive; importing that file again brings them back.
    screen->removeImport(QStringLiteral("heli_logbook_2023.csv"));
    EXPECT_TRUE(screen->isRemoving());
    EXPECT_EQ(liveEntries(*repo), 3000) << "removed from the event loop, in slices, not inside the click";
    ready(screen);
    // The 800 lines were written under the first file's name, and the second import left them out,
    // so they belong to the 2023 file alone. Removing it leaves 3000 - 800 = 2200.
    EXPECT_EQ(liveEntries(*repo), 2200);
    next = earlierPath;
    QTest::mouseClick(screen->findChild<QPushButton*>("import-pick"), Qt::LeftButton);
    ready(screen);
    EXPECT_EQ(screen->findChild<SectionCard*>("import-preview")->title(), "800 lines to add");
    // Created only now, so that the imports before do not count and exactly one signal is
    // expected. Its first argument is the number of lines written.
    QSignalSpy imported(screen, &LogImportScreen::imported);
    screen->startImport();
    ready(screen);
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported.first().first().toInt(), 800);
    EXPECT_EQ(liveEntries(*repo), 3000);
}

// With a file name that tells nothing, the person has to choose the category. The choice works on
// the file already loaded, without picking it again.
TEST_F(LogbookScreens, SwitchingTheCategoryOfALoadedFileChangesTheIdsAndTheButton)
{
    const QString path = writeFile(*dir, QStringLiteral("export.csv"), LogbookExportText::rows(4, 0));
    auto* screen = show(new LogImportScreen(*repo, QStringLiteral("u-pia"), {.pickFile = [&](QWidget*) { return std::optional(path); }}));
    QTest::mouseClick(screen->findChild<QPushButton*>("import-pick"), Qt::LeftButton);
    ready(screen);
    EXPECT_FALSE(screen->category()) << "the name names no category";
    // Without a category there is no import button, so the lines cannot be written under a guessed
    // one.
    EXPECT_FALSE(screen->findChild<QPushButton*>("import-go"));
    QTest::mouseClick(screen->findChild<QPushButton*>("import-category-aeroplane"), Qt::LeftButton);
    ready(screen);
    EXPECT_EQ(screen->findChild<QPushButton*>("import-go")->text(), "Add 4 lines to the aeroplane logbook");
    screen->startImport();
    ready(screen);
    // The category is part of every imported id. The same row loaded for another category
    // therefore gets another id and does not meet the entry written here.
    for (const SyncRecord* r : repo->ofType("logEntry")) EXPECT_TRUE(r->id.startsWith("logEntry:u-pia:imp-aeroplane-")) << r->id.toStdString();
    QTest::mouseClick(screen->findChild<QPushButton*>("import-category-aeroplane"), Qt::LeftButton);
    ready(screen);
    EXPECT_FALSE(screen->category()) << "choosing the selected category again clears it";
}

// Six thousand lines come in while the window stays live: the file is read and compared with
// the logbook on a worker, the rows are written a slice per pass of the event loop with their
// progress shown, and a cancel keeps what was written, which the next preview counts as in.
TEST_F(LogbookScreens, ALargeImportKeepsTheWindowLiveShowsItsProgressAndCanBeCancelled)
{
    constexpr int kRows = 6000;
    const QString path = writeFile(*dir, QStringLiteral("heli_logbook_big.csv"), LogbookExportText::rows(kRows, 0));
    auto* screen = show(new LogImportScreen(*repo, QStringLiteral("u-pia"), {.pickFile = [&](QWidget*) { return std::optional(path); }}));
    QSignalSpy imported(screen, &LogImportScreen::imported);
    UiTest::LoopPasses loop;

    {
        // Holds the workers back for the length of this block, so the preview cannot be finished
        // before the checks look at it. The block has to end before `ready` is called, as the
        // preview can only be completed once the workers run again.
        UiTest::HeldWorkers held;
        QTest::mouseClick(screen->findChild<QPushButton*>("import-pick"), Qt::LeftButton);
        UiTest::pump(10);
        EXPECT_TRUE(screen->isPreparing()) << "the file is read on a worker";
        EXPECT_FALSE(screen->findChild<QPushButton*>("import-go")) << "nothing is read on the interface thread";
    }
    ready(screen);
    auto* go = screen->findChild<QPushButton*>("import-go");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->text(), QStringLiteral("Add %1 lines to the helicopter logbook").arg(kRows));
    QTest::mouseClick(go, Qt::LeftButton);
    // Checked straight after the click, with no turn of the event loop between: the import counts
    // as running from the click on, before its first slice is written.
    ASSERT_TRUE(screen->isImporting());
    EXPECT_FALSE(screen->findChild<QPushButton*>("import-pick")->isEnabled()) << "nothing else is chosen meanwhile";
    auto* bar = screen->findChild<QProgressBar*>(QStringLiteral("import-progress"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), kRows);
    // The pass of the event loop each slice moved the bar in: never two slices in one pass.
    QList<int> slicePasses;
    // Notes the number of the event loop's pass each time the bar moves. Two slices written in one
    // pass would give the same number twice, which the strict comparison at the end of the test
    // catches.
    const auto watchSlices = [&](QProgressBar* moving) {
        QObject::connect(moving, &QProgressBar::valueChanged, screen, [&] { slicePasses.append(loop.passes()); });
    };
    watchSlices(bar);
    // Becomes null when the bar is destroyed. A plain pointer could later equal a new bar that
    // happens to be made at the same address, and the second import would then go unwatched.
    const QPointer<QProgressBar> firstBar(bar);
    // Stopped once the first slice is in the store, told by the store's signal: a look at the
    // bar may come only after the last slice on a fast machine.
    int slices = 0;
    // Clicks cancel once, at the first store change that finds the bar above 0. The test for 0
    // skips changes before the first slice is counted. `slices++` is reached only when the other
    // conditions let it through, so it is 0 exactly once; during the second import it is already
    // above 0 and nothing is cancelled.
    QObject::connect(repo.get(), &Repo::changed, screen, [&slices, screen] {
        const auto* shown = screen->findChild<QProgressBar*>(QStringLiteral("import-progress"));
        if (!screen->isImporting() || !shown || shown->value() == 0 || slices++ > 0) return;
        QTest::mouseClick(screen->findChild<QPushButton*>("import-cancel"), Qt::LeftButton);
    });
    ready(screen);
    // A cancelled import also reports itself, with the number of lines it had written by then.
    ASSERT_EQ(imported.size(), 1);
    const int written = imported.first().first().toInt();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kRows) << "stopped before the end";
    EXPECT_EQ(liveEntries(*repo), written);
    // What a cancelled import wrote stays, and the preview is worked out anew against it. If 500
    // of the 6000 were written, it offers 5500.
    EXPECT_EQ(screen->findChild<SectionCard*>("import-preview")->title(), QStringLiteral("%1 lines to add").arg(kRows - written));

    QTest::mouseClick(screen->findChild<QPushButton*>("import-go"), Qt::LeftButton);
    // Watches the second import's bar only if it is another one. Connecting the same bar twice
    // would note each move twice and make the order check fail.
    if (auto* again = screen->findChild<QProgressBar*>(QStringLiteral("import-progress")); again && again != firstBar.data()) watchSlices(again);
    ready(screen);
    ASSERT_EQ(imported.size(), 2);
    EXPECT_EQ(imported.last().first().toInt(), kRows - written);
    EXPECT_EQ(liveEntries(*repo), kRows);
    ASSERT_GE(slicePasses.size(), 2) << "written in slices";
    // The passes of both imports stand in one list, in the order they happened, so each must be
    // later than the one before, across the cancel too.
    for (qsizetype i = 1; i < slicePasses.size(); ++i) EXPECT_LT(slicePasses[i - 1], slicePasses[i]) << "slice " << i;
}

// Flights added to the logbook (an import's thousands, or one by hand) join the lines worked out
// before; an edit of a generated line, or another person's entry, is not such a line.
TEST_F(LogbookScreens, NewEntriesJoinTheLinesWithoutWorkingOutTheLogbookAgain)
{
    // Ten flights, one a day from 21 to 30 April. The screen opens on the last seven days, 25
    // April to 1 May, so six of them are in view.
    for (int i = 0; i < 10; ++i) addFlight(isoDate(QDate(2024, 4, 30).addDays(-i)), "AW139", 1, 1);
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true, {.now = [] { return kLogbookNow; }}));
    // Finds the summary by the words "flights on", so it suits two flights or more: a single one
    // reads "1 flight on" and would give an empty text.
    const auto summary = [&] {
        for (auto* l : screen->findChild<QWidget*>("logbook-summary")->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("flights on"))) return l->text();
        return QString();
    };
    EXPECT_EQ(summary(), "6 flights on 6 days · total 6:00");
    // How often the screen has worked out its lines from the store so far. The checks compare
    // against this starting number, not against a fixed one.
    const int worked = screen->workings();
    // A notice beside the records (the server's acknowledgements, a sign-in) changes no line.
    repo->setUser(QStringLiteral("u-pia"));
    settle();

    // Three more flights on a day that already has one: 6 + 3 = 9 flights, still on 6 days, and
    // three hours more.
    for (int i = 0; i < 3; ++i) addFlight("2024-04-28", "AW139", 1, 1);
    repo->patch("logEntry", LogEntry::newId("u-ugo", "x1"),
                {{"userId", "u-ugo"}, {"kind", "flight"}, {"date", "2024-04-29"}, {"category", "helicopter"}, {"m.total", 60}});
    settle();
    EXPECT_EQ(screen->workings(), worked) << "the new lines joined those worked out";
    EXPECT_EQ(summary(), "9 flights on 6 days · total 9:00") << "in the day they belong to; another's entry is not hers";
    EXPECT_EQ(screen->findChild<QWidget*>("logbook-category"), nullptr);
    // A flight of another category joins the lines as well, without a new working out, although it
    // changes which controls the page shows.
    repo->patch("logEntry", LogEntry::newId("u-pia", "plane1"),
                {{"userId", "u-pia"}, {"kind", "flight"}, {"date", "2024-04-27"}, {"category", "aeroplane"}, {"m.total", 60}});
    settle();
    EXPECT_NE(screen->findChild<QWidget*>("logbook-category"), nullptr) << "her first aeroplane flight brings the switch";
    EXPECT_EQ(screen->workings(), worked);

    // An edit of a generated line changes a line worked out: worked out again.
    repo->patch("logEntry", LogEntry::newId("u-pia", "edit1"),
                {{"userId", "u-pia"}, {"kind", "edit"}, {"rowKey", "leg:none"}, {"date", "2024-04-29"}});
    settle();
    // The edit names a row that no line has, so the summary stays the same. It still costs one
    // working out, because any edit may change a line already worked out.
    EXPECT_EQ(screen->workings(), worked + 1);
    EXPECT_EQ(summary(), "9 flights on 6 days · total 9:00");
}

// The server numbers the entries it took and sends them back in pages: nothing the logbook shows
// changed, so each notice lays the page out from the lines worked out before instead of reading
// every entry again; a page that does change an entry works them out again.
TEST_F(LogbookScreens, EntriesTheServerOnlyNumberedAreNotWorkedOutAgain)
{
    // The division drops the remainder, so the flights fall two to a day, from 30 April back to 11
    // April. Six of those days lie within the seven shown, which gives 12 flights.
    for (int i = 0; i < 40; ++i) addFlight(isoDate(QDate(2024, 4, 30).addDays(-i / 2)), "AW139", 1, 1);
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true, {.now = [] { return kLogbookNow; }}));
    const auto summary = [&] {
        for (auto* l : screen->findChild<QWidget*>("logbook-summary")->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("flights on"))) return l->text();
        return QString();
    };
    EXPECT_EQ(summary(), "12 flights on 6 days · total 12:00");
    const int worked = screen->workings();
    const int builds = screen->builder()->builds();

    std::int64_t seq = 100;
    // Two pages of 20 cover all 40 entries. The list is read from the store again for each page,
    // as the page before has just been applied to it.
    for (int page = 0; page < 2; ++page) {
        SyncApplication answer;
        const QList<const SyncRecord*> entries = repo->ofType("logEntry");
        for (qsizetype i = page * 20; i < std::min<qsizetype>(entries.size(), (page + 1) * 20); ++i) {
            // The store hands out its records as const, so a copy is changed. Only the sequence
            // number differs; every field the logbook reads stays as it was.
            SyncRecord numbered = entries.at(i)->copy();
            numbered.seq = ++seq;
            answer.records.push_back(std::move(numbered));
        }
        repo->applySync(std::move(answer));
        settle();
    }
    // The two counters together make the point: the page was built again, so the notices did
    // arrive, and yet the lines were not worked out again.
    EXPECT_GT(screen->builder()->builds(), builds) << "each notice is still laid out";
    EXPECT_EQ(screen->workings(), worked) << "no entry changed";
    EXPECT_EQ(summary(), "12 flights on 6 days · total 12:00");

    // The latest flight is lengthened.
    QString latest;
    // Two flights have this date and the loop keeps the last one found. Either serves, since both
    // last an hour.
    for (const SyncRecord* r : repo->ofType("logEntry"))
        if (r->str("date") == u"2024-04-30") latest = r->id;
    ASSERT_FALSE(latest.isEmpty());
    // From 60 to 120 minutes, so the total goes from 12:00 to 13:00 while the number of flights
    // stays.
    repo->patch("logEntry", latest, {{"m.total", 120}});
    settle();
    EXPECT_EQ(screen->workings(), worked + 1);
    EXPECT_EQ(summary(), "12 flights on 6 days · total 13:00");
}

// Sets up one type for each outcome of the recency rules and reads the rings by object name,
// `currency-<type>-day` or `-night`. The type stands in the name as it was typed, so "EC 135"
// keeps its space.
TEST_F(LogbookScreens, RecencyRingsWarnOnAFixedClock)
{
    // 1 May 2024: AW139 current for passengers until 90 days after the third landing, EC135 with
    // three take-offs but two landings, and one night take-off without a night landing.
    addFlight("2024-04-10", "AW139", 3, 3);
    addFlight("2024-03-01", "EC 135", 3, 2, 1, 0);
    addFlight("2023-03-01", "A109", 5, 5); // more than a year ago: no type
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true, {.now = [] { return kLogbookNow; }}));
    auto ring = [&](const char* key) { return screen->findChild<QWidget*>(QString::fromLatin1(key)); };
    auto status = [&](const char* key) {
        return screen->findChild<QLabel*>(QString::fromLatin1(key) + QStringLiteral("-status"))->text();
    };
    ASSERT_TRUE(ring("currency-AW139-day"));
    // 10 April counts as day 1 and 8 July as day 90.
    EXPECT_EQ(status("currency-AW139-day"), "until 08/07/2024") << "90 days, the day of the landings included";
    // The figure in the ring is for what is still missing, so it is empty while the rule is met.
    EXPECT_EQ(ring("currency-AW139-day")->property("figure").toString(), "");
    EXPECT_EQ(CurrencyTexts::ringColour({.rule = RecencyRules::passengers(), .type = "x", .takeoffs = 3, .landings = 3,
                                         .validUntil = "2024-07-08"}),
              QColor::fromRgb(0x00E676));
    EXPECT_EQ(ring("currency-AW139-night")->property("figure").toString(), "0/1");
    EXPECT_EQ(status("currency-AW139-night"), "not current");
    // Take-offs and landings must both reach three, and the figure gives the smaller of them:
    // three take-offs and two landings read 2/3.
    EXPECT_EQ(ring("currency-EC 135-day")->property("figure").toString(), "2/3");
    EXPECT_EQ(status("currency-EC 135-day"), "not current");
    EXPECT_TRUE(ring("currency-EC 135-night")->toolTip().contains(
        "1 of 1 night take-offs, 0 of 1 night landings in 90 days"));
    EXPECT_FALSE(ring("currency-A109-day")) << "a type flown more than a year ago has no rings";
    shot(screen, QStringLiteral("logbook_currency"));

    // Once its 90 days are over the AW139 passengers' rule has lapsed.
    auto* later = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true,
                                         {.now = [] { return QDateTime::fromString("2024-07-09T10:00:00", Qt::ISODate); }}));
    // On 9 July the 90 days reach back to 11 April, so the flights of 10 April have just dropped
    // out and the count falls from 3 to 0 at once. The lookups start from `later` because the
    // first screen, with the same object names, is still in the window.
    EXPECT_EQ(later->findChild<QLabel*>("currency-AW139-day-status")->text(), "not current");
    EXPECT_EQ(later->findChild<QWidget*>("currency-AW139-day")->property("figure").toString(), "0/3");
    EXPECT_EQ(CurrencyTexts::ringColour({.rule = RecencyRules::passengers(), .type = "x"}), QColor::fromRgb(0xFF5252));
}

// Checks the period and summary texts directly, without a screen, at the places where they are
// easily off by one: the turn of the year, a leap year and the singular.
TEST_F(LogbookScreens, PeriodsAndSummaries)
{
    const QDate jan15(2024, 1, 15);
    EXPECT_EQ(LogPeriod::lastMonth(jan15), (LogPeriod{"2023-12-01", "2023-12-31"}));
    // A year runs from the day after the same date a year before: 31 December 2023 plus one day is
    // 1 January 2024, with both ends counted. The next case gives 16 January 2023 in the same way.
    EXPECT_EQ(LogPeriod::lastYear(QDate(2024, 12, 31)), (LogPeriod{"2024-01-01", "2024-12-31"}));
    EXPECT_EQ(LogPeriod::lastYear(jan15).from, "2023-01-16");
    // Seven days with today included, so the first day is six days back: 15 - 6 = 9 January.
    EXPECT_EQ(LogPeriod::lastDays(jan15).label(), "09/01/2024 - 15/01/2024");
    EXPECT_EQ(LogbookTexts::summary({}), "0 flights on 0 days · total 0:00");
    LogbookLine one("2024-01-01", "k", "manual");
    one.minutes[LogColumn::total] = 65;
    one.counts[LogCount::landingsDay] = 1;
    // 65 minutes read 1:05, with the minutes padded to two digits, and both "flight" and "day" go
    // into the singular.
    EXPECT_EQ(LogbookTexts::summary({one}), "1 flight on 1 day · total 1:05");
    // Counts that are 0 are not named: the line has a landing but no take-off, and only the
    // landing is shown.
    EXPECT_EQ(LogbookTexts::periodSubtitle(LogTotals::of({one}), 0), "1 landing");
}

// Shows which ways of typing a time are taken and which give no value. With a colon the parts are
// hours and minutes; without one the number is hours, which may have decimals.
TEST_F(LogbookScreens, TypedDurations)
{
    // "1:5" is one hour and five minutes, 65, not 1:50. "1.5" and "1,5" are both an hour and a
    // half, so the comma works as a decimal sign. Minutes after the colon must stay below 60,
    // spaces around the number do not matter, and an empty text is no value instead of 0.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"1:30", 90}, {":30", 30}, {"1.5", 90}, {"1,5", 90}, {"1:5", 65}, {"1:60", std::nullopt}, {"1:75", std::nullopt},
        {"-1", std::nullopt}, {"", std::nullopt}, {"1:2:3", std::nullopt}, {"abc", std::nullopt}, {" 2 ", 120},
        // No wrapped minute counts from numbers too large for them.
        {"1e300", std::nullopt}, {"99999999999999999999", std::nullopt}, {"999999999999999999:00", std::nullopt},
        {"nan", std::nullopt}, {"1.5:30", std::nullopt}, {"2h", std::nullopt},
    };
    for (const auto& [text, minutes] : cases) EXPECT_EQ(parseHm(QString::fromLatin1(text)), minutes) << text;
}

// Takes the editor through its two uses: a new entry, saved with what was typed, and the
// correction of a generated line, which stores only the columns that differ from that line.
TEST_F(LogbookScreens, TheEntryEditorSavesBlockTimesAndACorrectionOnlyWhatDiffers)
{
    auto* editor = show(new LogEntryEditor(*repo, "u-pia", {.today = QDate(2024, 5, 1)}));
    EXPECT_EQ(editor->countOf(LogCount::takeoffsDay), 1);
    // The two times are typed in different forms on purpose. "0040" is read as 00:40, and as that
    // is earlier than 23:30 it is taken as the next day: 30 minutes up to midnight and 40 after it
    // make 70.
    editor->textField("blockOff")->setText("23:30");
    editor->textField("blockOn")->setText("0040");
    editor->minutesField(LogColumn::night)->setText("1:75");
    // One unreadable time refuses the whole save, and `check()` then gives the reason with the
    // name of the column.
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(editor->check(), "Night: type the time as h:mm.");
    editor->minutesField(LogColumn::night)->setText("1,5");
    ASSERT_TRUE(editor->save());
    const SyncRecord* saved = nullptr;
    // The refused save wrote nothing, so the store holds a single entry and the loop ends on it.
    for (const SyncRecord* r : repo->ofType("logEntry")) saved = r;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->whole("m.total"), 70) << "over midnight from the block times";
    EXPECT_EQ(saved->whole("m.night"), 90);
    EXPECT_EQ(saved->str("blockOn"), "00:40");
    EXPECT_EQ(saved->str("date"), "2024-05-01");

    // Stands for a line the logbook derives from a flight leg. Its row key, "leg.l1", is what ties
    // the correction to it.
    LogbookLine generated("2024-04-30", "leg.l1", "ofp");
    generated.registration = "I-EMSA";
    generated.minutes[LogColumn::total] = 50;
    generated.counts[LogCount::landingsDay] = 2;
    auto* correction = show(new LogEntryEditor(*repo, "u-pia", {.line = generated, .today = QDate(2024, 5, 1)}));
    ASSERT_TRUE(correction->isCorrection());
    correction->minutesField(LogColumn::pic)->setText("0:50");
    ASSERT_TRUE(correction->save());
    // The id of a correction is made from the person and the row key, so each person has one for a
    // line, and correcting again changes the same record.
    const SyncRecord* edit = repo->get(LogEntry::editId("u-pia", "leg.l1"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->str("kind"), "edit");
    EXPECT_EQ(edit->whole("m.pic"), 50);
    // A column counts as not corrected both when its field is absent and when it is there with a
    // null value, so the two cases are accepted alike.
    EXPECT_FALSE(edit->field("m.total") && !edit->field("m.total")->v.is_null()) << "unchanged columns follow the flight";
    EXPECT_FALSE(edit->field("registration") && !edit->field("registration")->v.is_null());
    EXPECT_FALSE(edit->field("date")) << "a correction writes no date";
}

// Two flights on two days bring up the dashboard, a block for each day and the summary; the
// screenshot is taken of this state.
TEST_F(LogbookScreens, ScreenshotOfTheLogbookWithLinesAndTheDashboard)
{
    addFlight("2024-04-29", "AW139", 2, 2);
    addFlight("2024-04-30", "AW139", 1, 1, 1, 1);
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true, {.now = [] { return kLogbookNow; }}));
    EXPECT_TRUE(screen->findChild<QWidget*>("logbook-dashboard"));
    EXPECT_TRUE(screen->findChild<QWidget*>("logbook-day-2024-04-30"));
    EXPECT_FALSE(screen->findChild<QWidget*>("logbook-category")) << "no aeroplane lines: no category switch";
    auto* summary = screen->findChild<QWidget*>("logbook-summary");
    ASSERT_TRUE(summary);
    bool seen = false;
    for (auto* l : summary->findChildren<QLabel*>())
        if (l->text() == "2 flights on 2 days · total 2:00") seen = true;
    EXPECT_TRUE(seen);
    shot(screen, QStringLiteral("logbook_screen"));
}

// Builds the pages through the shell's navigation table as the application does, so a section
// whose page is missing or is another one shows up here.
TEST_F(LogbookScreens, TheShellOpensTheLogbookAndTheProfile)
{
    const SyncRecord* me = repo->get("u-pia");
    const Shell::ShellContext context{.repo = repo.get(), .person = me};
    for (const auto& [id, name] : {std::pair{"logbook", "logbook-tab"}, std::pair{"me", "profile-screen"}}) {
        const auto& table = Shell::navigationTable();
        const auto spec = std::find_if(table.begin(), table.end(), [&](const Shell::SectionSpec& s) { return s.id == id; });
        ASSERT_NE(spec, table.end());
        ASSERT_TRUE(spec->page) << id;
        // The page comes without a parent, so the test owns it and deletes it before the next one
        // is made.
        std::unique_ptr<QWidget> page(spec->page(context));
        EXPECT_EQ(page->objectName(), name);
    }
    // Comes after the loop, since the pages above need the signed-in person.
    repo->setUser(std::nullopt);
    LogbookTab nobody(*repo);
    EXPECT_TRUE(nobody.findChild<QWidget*>()) << "a hint while nobody is signed in";
    EXPECT_FALSE(nobody.findChild<LogbookScreen*>());
}

// Exports the chosen period only, which is what `false` asks for, and checks the suggested name,
// the message and the file.
TEST_F(LogbookScreens, ThePeriodIsExportedAsAnFcl050PdfUnderItsName)
{
    addFlight("2024-04-29", "AW139", 1, 1);
    QString savedAs;
    const QString path = dir->filePath("out.pdf");
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true,
                                          {.now = [] { return kLogbookNow; },
                                           .savePath = [&](QWidget*, const QString& name) {
                                               // The screen passes in the name it suggests, and the
                                               // picker returns the path to write to. Both are kept
                                               // apart here: the file goes to out.pdf, while the
                                               // message has to show the suggested name.
                                               savedAs = name;
                                               return std::optional(path);
                                           }}));
    screen->setPeriod({"2024-04-01", "2024-06-30"});
    settle();
    screen->exportPdf(false);
    // Written away from the window; the person is told once it is on the disk.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !savedAs.isEmpty() && MessageBar::of(screen) && MessageBar::of(screen)->text() == savedAs; }));
    EXPECT_EQ(savedAs, "Logbook_FCL050_Helicopter_Pia-Rossi.pdf");
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

// A logbook of years is painted into its pages on a worker while the window keeps turning.
TEST_F(LogbookScreens, TheWholeLogbooksPdfIsMadeWhileTheWindowStaysLive)
{
    // Two flights a day over 300 days, enough pages to make the work a long one. `exportPdf(true)`
    // takes them all, not only the seven days shown.
    for (int i = 0; i < 600; ++i) addFlight(isoDate(QDate(2024, 4, 29).addDays(-i / 2)), "AW139", 1, 1);
    QByteArray saved;
    const QString path = dir->filePath("whole.pdf");
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true,
                                          {.now = [] { return kLogbookNow; },
                                           .savePath = [&](QWidget*, const QString&) { return std::optional(path); }}));
    settle();
    {
        // With the workers held back, any page that did get painted would have been painted on the
        // interface thread. The file must therefore not exist until this block is left.
        UiTest::HeldWorkers held;
        UiTest::LoopPasses loop;
        screen->exportPdf(true);
        UiTest::pump(10);
        EXPECT_GT(loop.passes(), 1) << "the event loop turns meanwhile";
        EXPECT_TRUE(screen->findChild<QWidget*>("work-busy")) << "the window says the PDF is being made";
        EXPECT_FALSE(QFile::exists(path)) << "no page is painted on the interface thread";
    }
    // The wait ends with the first reading that is not empty, and that reading is kept. For this
    // reason only the start of the file is checked afterwards.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        QFile pdf(path);
        return pdf.open(QIODevice::ReadOnly) && !(saved = pdf.readAll()).isEmpty();
    }, 60000));
    EXPECT_TRUE(saved.startsWith("%PDF"));
}

// Making the logbook's PDF can be cancelled: nothing is asked and no file is written.
TEST_F(LogbookScreens, ACancelledLogbookPdfWritesNoFile)
{
    for (int i = 0; i < 300; ++i) addFlight(isoDate(QDate(2024, 4, 29).addDays(-i / 2)), "AW139", 1, 1);
    bool asked = false;
    const QString path = dir->filePath("whole.pdf");
    auto* screen = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true,
                                          {.now = [] { return kLogbookNow; },
                                           .savePath = [&](QWidget*, const QString&) {
                                               asked = true;
                                               return std::optional(path);
                                           }}));
    settle();
    // The busy state has to be there as soon as this call returns: its cancel button is looked up
    // on the next line without a turn of the event loop.
    screen->exportPdf(true);
    auto* cancel = screen->findChild<QPushButton*>("work-busy-cancel");
    ASSERT_TRUE(cancel) << "the busy state offers to cancel";
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !screen->findChild<QWidget*>("work-busy"); }, 2000));
    // The busy sign goes away as soon as the person cancels, while a worker may still be at its
    // job. Only when the pool is idle, and the event loop has then run for results still queued,
    // does it mean something that nobody was asked and no file is there.
    ASSERT_TRUE(UiTest::waitUntil([&] { return WorkThreads::pool()->activeThreadCount() == 0; }, 30000));
    UiTest::pump(3);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(MessageBar::of(screen) && MessageBar::of(screen)->isVisible()) << "a cancel is no error";
}

// A flight recorded in the store, with no entry by hand, gives a logbook line whose details lead
// back to that recording.
TEST_F(LogbookScreens, ARecordedLineOpensItsFlight)
{
    repo->patch("helicopter", "h-1", {{"registration", "I-EMSA"}, {"model", "AW139"}});
    repo->patch("flightLog", "flightLog:r1",
                {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-04-29T08:00:00.000Z"},
                 {"t.takeoff", "2024-04-29T08:05:00.000Z"}, {"t.landing", "2024-04-29T08:50:00.000Z"}, {"t.engineOff", "2024-04-29T08:55:00.000Z"}});
    // The details open as a page of their own on this stack, so they are looked up from the window
    // and not from the logbook screen.
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    auto* screen = new LogbookScreen(*repo, "u-pia", "Pia Rossi", false, {.now = [] { return kLogbookNow; }});
    stack->setRoot(screen);
    settle();
    const QList<LogbookLine> lines = PersonLogbook(*repo, "u-pia").lines("2024-04-29", "2024-04-29");
    ASSERT_EQ(lines.size(), 1);
    ASSERT_EQ(lines.first().flightLogId, "flightLog:r1");
    QStringList opened;
    // The openers are shared by the whole process. The one for recorded flights is kept here and
    // replaced by one that only notes the id, so no real page opens.
    const auto before = pageOpeners().recordedFlight;
    pageOpeners().recordedFlight = [&](QWidget*, Repo&, const QString& id) { opened << id; };
    screen->openLine(lines.first().rowKey);
    settle();
    auto* details = window->findChild<QWidget*>("logbook-line-details");
    ASSERT_TRUE(details);
    auto* open = details->findChild<QPushButton*>("logbook-line-flight");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), "Open the recorded flight");
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    // Put back once the click has been handled, because the replacement writes to a list that ends
    // with this test.
    pageOpeners().recordedFlight = before;
    EXPECT_EQ(opened, QStringList{"flightLog:r1"});
}

// Adds up APU time over lines that may point to the same recorded flight by different ways. Each
// flight counts once, and hidden lines do not count.
TEST_F(LogbookScreens, ApuTimeCountsEachRecordedFlightOnce)
{
    // Both ends are cut to the minute before subtracting: 08:00 and 08:12 give 12, although 11 and
    // a half minutes passed.
    repo->patch("flightLog", "fl-1", {{"apuFrom", "2024-04-29T08:00:40Z"}, {"apuTo", "2024-04-29T08:12:10Z"}});
    repo->patch("flightLog", "fl-2", {{"apuFrom", "2024-04-29T09:00:00Z"}, {"apuTo", "2024-04-29T08:50:00Z"}});
    repo->patch("leg", "l-1", {{"flightLogId", "fl-1"}});
    LogbookLine a("2024-04-29", "log.fl-1", "recorded");
    a.flightLogId = "fl-1";
    // This line has no flight id of its own. Its row key leads to leg l-1, and that record names
    // fl-1, so it is the flight of line `a` again and adds nothing beside it.
    LogbookLine b("2024-04-29", "leg.l-1", "ofp"); // the same flight through its leg
    LogbookLine c("2024-04-29", "log.fl-2", "recorded");
    c.flightLogId = "fl-2"; // APU end before its start
    LogbookLine hidden("2024-04-29", "log.fl-3", "recorded");
    hidden.flightLogId = "fl-1";
    hidden.hidden = true;
    // `a` gives 12, `b` is the same flight, `c` ends before it starts and gives 0, and `hidden` is
    // left out.
    EXPECT_EQ(LogbookTexts::apuMinutes({a, b, c, hidden}, *repo), 12) << "08:00 to 08:12, seconds dropped";
    EXPECT_EQ(LogbookTexts::apuMinutes({b}, *repo), 12);
    EXPECT_EQ(LogbookTexts::apuMinutes({hidden}, *repo), 0);
}

// The "+" stands at the window's right edge: its menu opens leftwards, every entry inside the window.
TEST_F(LogbookScreens, TheAddMenuOpensInsideTheWindow)
{
    auto* own = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true, {.now = [] { return kLogbookNow; }}));
    auto* add = own->findChild<QToolButton*>("logbook-add");
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    auto* menu = own->findChild<QMenu*>("logbook-add-menu");
    ASSERT_TRUE(menu && menu->isVisible());
    // The menu is a window of its own with its position in screen coordinates, so the test
    // window's rectangle is put into screen coordinates too before the edges are compared.
    const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
    EXPECT_LE(menu->geometry().right(), inWindow.right()) << "the menu runs past the window's right edge";
    EXPECT_GE(menu->geometry().left(), inWindow.left());
    EXPECT_EQ(menu->actions().size(), 4);
    // Closed here so that the open popup does not hold mouse and keyboard into the next test.
    menu->close();
}

// The role of the signed-in person decides whether the way to everyone's logbooks is offered, and
// the role of each person listed decides whether they appear there.
TEST_F(LogbookScreens, EveryoneIsListedForThoseWhoSeeAllLogbooks)
{
    repo->patch("user", "u-otto", {{"firstName", "Otto"}, {"lastName", "Neri"}, {"roles", JsonArray{"pilot"}}});
    repo->patch("user", "u-olga", {{"firstName", "Olga"}, {"lastName", "Bruni"}, {"roles", JsonArray{"secretary"}}});
    auto* own = show(new LogbookScreen(*repo, "u-pia", "Pia Rossi", true, {.now = [] { return kLogbookNow; }}));
    EXPECT_FALSE(own->findChild<QWidget*>("logbook-everyone")) << "a pilot sees their own logbook only";
    EXPECT_TRUE(own->findChild<QWidget*>("logbook-add"));
    // The signed-in person is changed before the office screen is made, as that screen is meant to
    // be opened by her. The first screen has already been checked.
    repo->setUser(QStringLiteral("u-olga"));
    auto* office = show(new LogbookScreen(*repo, "u-olga", "Olga Bruni", true, {.now = [] { return kLogbookNow; }}));
    EXPECT_TRUE(office->findChild<QWidget*>("logbook-everyone"));
    auto* everyone = show(new LogbookPeopleScreen(*repo, {.now = [] { return kLogbookNow; }}));
    EXPECT_TRUE(everyone->findChild<QWidget*>("logbook-person-u-otto"));
    EXPECT_TRUE(everyone->findChild<QWidget*>("logbook-person-u-pia"));
    EXPECT_FALSE(everyone->findChild<QWidget*>("logbook-person-u-olga")) << "only people who take a crew seat";
    // Typed in capitals to show that the search ignores case: "OTT" finds Otto.
    QTest::keyClicks(everyone->findChild<QLineEdit*>("logbook-people-search"), "OTT");
    settle();
    EXPECT_TRUE(everyone->findChild<QWidget*>("logbook-person-u-otto"));
    EXPECT_FALSE(everyone->findChild<QWidget*>("logbook-person-u-pia"));
}

// Saves the totals from before the logbook began, first untouched and then filled in, and
// afterwards a simulator session made with the entry editor.
TEST_F(LogbookScreens, PreviousExperienceIsSavedWholeAndASimulatorSessionWithoutCounts)
{
    auto* opening = show(new LogOpeningEditor(*repo, "u-pia", QDate(2024, 5, 1)));
    EXPECT_EQ(opening->shownCategory(), LogCategory::helicopter);
    ASSERT_TRUE(opening->save());
    const SyncRecord* saved = repo->get(LogOpening::idOf("u-pia"));
    ASSERT_TRUE(saved);
    // The record is written complete even when nothing was typed, so readers find a 0 and not a
    // missing field.
    EXPECT_EQ(saved->fields().size(), 38u) << "every field, each number 0";
    EXPECT_EQ(saved->str("asOf"), "");
    EXPECT_EQ(saved->whole("aeroplane.m.night"), 0);

    opening->field(LogCategory::aeroplane, "night")->setText("1:75");
    // Times and counts are treated differently: a time that cannot be read stops the save, while a
    // count that cannot be read is stored as 0, as the next save shows. 12:30 becomes 750 minutes.
    EXPECT_FALSE(opening->save());
    opening->field(LogCategory::aeroplane, "night")->setText("12:30");
    opening->field(LogCategory::aeroplane, "flights")->setText("many");
    ASSERT_TRUE(opening->save());
    EXPECT_EQ(repo->get(LogOpening::idOf("u-pia"))->whole("aeroplane.m.night"), 750);
    EXPECT_EQ(repo->get(LogOpening::idOf("u-pia"))->whole("aeroplane.flights"), 0) << "unreadable counts are 0";

    auto* again = show(new LogOpeningEditor(*repo, "u-pia", QDate(2024, 5, 1)));
    EXPECT_EQ(again->shownCategory(), LogCategory::aeroplane) << "only aeroplane totals: the aeroplane page first";

    // A simulator session starts with 0 take-offs, while a flight entry starts with 1.
    auto* sim = show(new LogEntryEditor(*repo, "u-pia", {.simulator = true, .today = QDate(2024, 5, 1)}));
    EXPECT_EQ(sim->countOf(LogCount::takeoffsDay), 0);
    sim->minutesField(LogColumn::sim)->setText("2:00");
    ASSERT_TRUE(sim->save());
    // The session is the only `logEntry` in this store; the previous experience is kept under its
    // own id and is not met by this loop.
    for (const SyncRecord* r : repo->ofType("logEntry")) {
        EXPECT_EQ(r->str("kind"), "simulator");
        EXPECT_EQ(r->whole("m.sim"), 120);
        EXPECT_EQ(r->whole("m.total"), 0) << "no block times on a simulator";
        EXPECT_EQ(r->whole("n.landingsDay"), 0);
    }
}

// A line entered by hand is the record itself. Its details therefore open the plain editor on it,
// and offer neither leaving the flight nor hiding, which are for generated lines.
TEST_F(LogbookScreens, TheDetailsOfAHandLineOfferItsEditor)
{
    repo->patch("helicopter", "h-1", {{"registration", "I-EMSA"}, {"model", "AW139"}});
    addFlight("2024-04-30", "AW139", 1, 1);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    auto* screen = new LogbookScreen(*repo, "u-pia", "Pia Rossi", false, {.now = [] { return kLogbookNow; }});
    stack->setRoot(screen);
    settle();
    const QList<LogbookLine> lines = PersonLogbook(*repo, "u-pia").lines("2024-04-30", "2024-04-30");
    ASSERT_EQ(lines.size(), 1);
    screen->openLine(lines.first().rowKey);
    settle();
    auto* details = window->findChild<QWidget*>("logbook-line-details");
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->findChild<QPushButton*>("logbook-line-heli-h-1")) << "the registration finds the fleet helicopter";
    EXPECT_FALSE(details->findChild<QPushButton*>("logbook-line-detach")) << "a hand line has no flight to leave";
    EXPECT_FALSE(details->findChild<QPushButton*>("logbook-line-hide"));
    auto* edit = details->findChild<QPushButton*>("logbook-line-edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "Edit");
    QTest::mouseClick(edit, Qt::LeftButton);
    settle();
    // The editor is expected on top of the stack, opened over the details; a null result means
    // that another page is there.
    auto* editor = qobject_cast<LogEntryEditor*>(stack->top());
    ASSERT_TRUE(editor);
    // An entry by hand is changed directly. Only a generated line gets a correction record beside
    // it.
    EXPECT_FALSE(editor->isCorrection());
    EXPECT_EQ(editor->textField("registration")->text(), "I-EMSA");

    LogbookLine sim("2024-04-30", "k", "simulator");
    sim.registration = "I-EMSA";
    EXPECT_FALSE(helicopterOfLine(*repo, sim)) << "simulator lines never name a helicopter";
    LogbookLine typed("2024-04-30", "k", "manual");
    // The registration is compared without regard to case and to the sign between its parts, so "i
    // emsa" finds I-EMSA.
    typed.registration = "i emsa";
    EXPECT_TRUE(helicopterOfLine(*repo, typed));
}

// The page shows what one pilot flew in one helicopter, up to the day of the clock it is given.
TEST_F(LogbookScreens, TheHelicopterPageCountsThePilotsLinesInIt)
{
    repo->patch("helicopter", "h-1", {{"registration", "I-EMSA"}, {"model", "AW139"}, {"engines", 2}});
    addFlight("2024-04-28", "AW139", 1, 1);
    addFlight("2024-04-30", "AW139", 1, 1);
    // This flight matches the helicopter and the pilot and is left out only for its date. If it
    // were counted, the range below would end on 30/06/2024.
    addFlight("2024-06-30", "AW139", 1, 1); // after today
    auto* page = show(new LogbookHelicopterScreen(*repo, "h-1", "u-pia", {.now = [] { return kLogbookNow; }}));
    auto* flown = page->findChild<SectionCard*>("logbook-helicopter-flown");
    ASSERT_TRUE(flown);
    bool range = false;
    for (auto* l : flown->findChildren<QLabel*>())
        if (l->text() == "28/04/2024 - 30/04/2024") range = true;
    EXPECT_TRUE(range) << "lines after today are not counted";
    bool twin = false;
    for (auto* l : page->findChildren<QLabel*>())
        if (l->text() == "2 engines") twin = true;
    EXPECT_TRUE(twin);
    shot(page, QStringLiteral("logbook_helicopter"));

    // No record has this id, which is what an old link to a removed helicopter leads to: the page
    // shows a hint instead of failing.
    auto* gone = show(new LogbookHelicopterScreen(*repo, "h-gone", "u-pia"));
    EXPECT_TRUE(gone->findChild<EmptyHint*>());
}

// Hides a generated line and brings it back, and follows the effect on the row, the totals and the
// stored record at each step.
TEST_F(LogbookScreens, AGeneratedLineIsLeftOutAndPutBack)
{
    repo->patch("helicopter", "h-1", {{"registration", "I-EMSA"}, {"model", "AW139"}});
    // The line comes from four records together: the duty names the commander and the helicopter,
    // the form belongs to the duty, and the leg points to both and has the times. Pia gets the
    // line because she is the duty's commander.
    repo->patch("duty", "d-1", {{"date", "2024-04-30"}, {"helicopterId", "h-1"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
    repo->patch("form", "f-1", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-04-30T08:00:00.000Z"}});
    repo->patch("leg", "l-1", {{"flightId", "f-1"}, {"dutyId", "d-1"}, {"index", 1}, {"from", "LIME"}, {"to", "LIMC"},
                               {"blockOff", "10:00"}, {"takeoff", "10:05"}, {"landing", "10:45"}, {"blockOn", "10:50"}});
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    auto* screen = new LogbookScreen(*repo, "u-pia", "Pia Rossi", false, {.now = [] { return kLogbookNow; }});
    stack->setRoot(screen);
    settle();
    auto* row = screen->findChild<QWidget*>("logbook-row-leg.l-1");
    ASSERT_TRUE(row) << "the leg gives a line of the logbook";
    // Looks the label up anew at every call, because a label found earlier may be gone once the
    // page has been built again after a change.
    auto dashboardTotal = [&] {
        return screen->findChild<QWidget*>("logbook-dashboard")->findChild<QWidget*>("figure-FLIGHTS")->findChild<QLabel*>("value");
    };
    EXPECT_EQ(dashboardTotal()->text(), "1");

    screen->openLine("leg.l-1");
    settle();
    auto* details = window->findChild<QWidget*>("logbook-line-details");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->findChild<QPushButton*>("logbook-line-edit")->text(), "Correct the columns");
    EXPECT_TRUE(details->findChild<QPushButton*>("logbook-line-detach"));
    auto* hide = details->findChild<QPushButton*>("logbook-line-hide");
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->text(), "Leave out of the logbook");
    QTest::mouseClick(hide, Qt::LeftButton);
    settle();
    // Leaving a line out is stored as an edit under the person and the row key. The leg itself is
    // not touched, so the flight stays as it is for everyone else.
    const SyncRecord* edit = repo->get(LogEntry::editId("u-pia", "leg.l-1"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->str("kind"), "edit");
    EXPECT_TRUE(edit->flag("hidden"));
    EXPECT_EQ(dashboardTotal()->text(), "0") << "a line left out counts in no total";
    ASSERT_TRUE(screen->findChild<QWidget*>("logbook-row-leg.l-1")) << "it stays in its day, dimmed";
    EXPECT_TRUE(screen->findChild<QWidget*>("logbook-row-leg.l-1")->graphicsEffect());
    EXPECT_FALSE(screen->findChild<EmptyHint*>()) << "a hidden line keeps the empty hint away";

    screen->openLine("leg.l-1");
    settle();
    // The details opened before may still be among the window's children, so the visible one is
    // taken. A plain lookup by name could return the old page with the old button.
    details = nullptr;
    for (auto* d : window->findChildren<QWidget*>("logbook-line-details"))
        if (d->isVisible()) details = d;
    ASSERT_TRUE(details);
    hide = details->findChild<QPushButton*>("logbook-line-hide");
    EXPECT_EQ(hide->text(), "Put back in the logbook");
    EXPECT_FALSE(details->findChild<QPushButton*>("logbook-line-detach")) << "a line left out is not disconnected";
    QTest::mouseClick(hide, Qt::LeftButton);
    settle();
    // Putting the line back clears the flag with a null value and keeps the edit record, so
    // corrections of other columns stored in it would not be lost.
    EXPECT_TRUE(repo->get(LogEntry::editId("u-pia", "leg.l-1"))->field("hidden")->v.is_null());
    EXPECT_EQ(dashboardTotal()->text(), "1");
}
