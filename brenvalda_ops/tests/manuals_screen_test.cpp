// The company manuals screen as the office and a pilot see it: the four part columns, the tiles
// with their file and approval state, the manage menu, the checks made before any call to the
// server, and the sizes and file names it shows.
#include "comms/manuals.h"
#include "model/lookups.h"
#include "services/api_client.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/manuals/manuals_screen.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks the manuals screen without a server, over a seeded repo and a clock fixed at 1 June 2024.
// The fixture joins the repo and people of TodayFixture to the window and lookup helpers of
// ScreenHarness. A test signs someone in, calls show(), then reads texts or triggers menu entries.
// The platform hooks stay unset unless a test fills them, so a test decides whether there is a
// connection and what the file picker returns. The text tests at the start call the formatting
// helpers directly and need no window.
struct ManualsStore : TodayFixture, UiTest::ScreenHarness {
    ManualsStore() : TodayFixture(QDateTime(QDate(2024, 6, 1), QTime(9, 0)))
    {
        // HEMS has a file that needs approval, none stored yet; NVIS was removed but has versions.
        repo.patch("manual", "manual:om-a.hems",
                   {{"fileName", "hems.pdf"}, {"size", 2048}, {"version", 2}, {"revision", "Rev 3"},
                    {"uploadedAt", "2024-05-20T08:00:00Z"}, {"uploadedBy", "Olga Bianchi"}, {"needsApproval", true}});
        // An empty file name with history left behind is the shape of a removed manual.
        repo.patch("manual", "manual:om-a.nvis",
                   {{"fileName", ""}, {"version", 1},
                    {"history", JsonArray{JsonObject{{"version", 1}, {"fileName", "nvis-old.pdf"}}}}});
    }
    ~ManualsStore()
    {
        // The window is destroyed in the destructor's body, while both bases and the repo its
        // screen reads are still whole.
        window.reset();
    }
    void show(int width = 1200) { ScreenHarness::show(new ManualsScreen(repo), width, 900); }
    QStringList menuTexts(const QString& pointId) const
    {
        QStringList out;
        auto* b = maybe<QToolButton>(QStringLiteral("manage-") + pointId);
        // A missing button or menu gives a marker text instead of an empty list, so a comparison
        // fails with a readable reason.
        if (!b || !b->menu()) return {QStringLiteral("<no menu>")};
        for (QAction* a : b->menu()->actions())
            if (!a->isSeparator()) out.append(a->text());
        return out;
    }
    void choose(const QString& pointId, const QString& entry) const
    {
        auto* b = maybe<QToolButton>(QStringLiteral("manage-") + pointId);
        ASSERT_NE(b, nullptr);
        for (QAction* a : b->menu()->actions())
            if (a->text() == entry) {
                a->trigger();
                UiTest::pump();
                // Returns straight after the pump, because the action may have led to a new menu
                // and left the list being walked stale.
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }
    QString message() const
    {
        UiTest::pump();
        MessageBar* bar = MessageBar::of(stack);
        // No bar gives a null string, which compares equal to an empty text.
        return bar ? bar->text() : QString();
    }
    // Static, as it looks through the application's top-level windows and needs nothing from the
    // fixture.
    static AskDialog* dialog()
    {
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* d = qobject_cast<AskDialog*>(w)) return d;
        return nullptr;
    }
};

std::shared_ptr<ApiClient> manualsTestOfflineClient()
{
    // Nothing listens there; the tests below stop before any request.
    return ApiClient::create({.baseUrl = QStringLiteral("http://127.0.0.1:9")});
}

} // namespace

TEST(ManualsScreenText, SizesRoundUpToKilobytesBelowOneMegabyte)
{
    // The values sit on both sides of each step: 1025 bytes is just over one kilobyte and becomes
    // 2 KB, 1048575 is one byte short of a megabyte and still reads 1024 KB, and 1572864 / 1048576
    // gives 1.5 MB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 KB"},           {1, "1 KB"},           {1024, "1 KB"},         {1025, "2 KB"},
        {1048575, "1024 KB"},  {1048576, "1.0 MB"},   {1572864, "1.5 MB"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(ManualsScreens::sizeText(bytes), expected) << bytes;
}

TEST(ManualsScreenText, FileNamesFromRecordsCannotLeaveTheirFolder)
{
    // Only the part after the last slash or backslash is kept, blanks become dashes, and a name
    // with nothing usable left becomes manual.pdf. Accented letters and the case of the extension
    // stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"hems.pdf", "hems.pdf"},
        {"OM A Rev 3.PDF", "OM-A-Rev-3.PDF"},
        {"../../etc/passwd.pdf", "passwd.pdf"},
        {"..\\..\\boot.pdf", "boot.pdf"},
        {"..", "manual.pdf"},
        {"", "manual.pdf"},
        {"Manuale operativo è.pdf", "Manuale-operativo-è.pdf"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ManualsScreens::safeFileName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    // The slash and the blank inside the id are encoded, so the id stays one segment of the path.
    EXPECT_EQ(ManualsScreens::manualPath("om-c.a/b c"), "/api/manuals/om-c.a%2Fb%20c");
}

TEST(ManualsScreenText, FullNamesPutThePartBeforeThePoint)
{
    ManualsStore s;
    // The points are dereferenced unchecked, so the ids must exist. A part named by itself is not
    // repeated, and om-c.a-1 takes its name from the activity in the fixture's data.
    EXPECT_EQ(ManualsScreens::fullName(*Manuals::point("om-a.hems", s.repo), s.repo), "OM-A HEMS");
    EXPECT_EQ(ManualsScreens::fullName(*Manuals::point("om-a", s.repo), s.repo), "OM-A");
    EXPECT_EQ(ManualsScreens::fullName(*Manuals::point("om-c.a-1", s.repo), s.repo), "OM-C North HEMS");
}

TEST(ManualsScreen, TheOfficeSeesStatesCountsAndTheManageMenu)
{
    ManualsStore s;
    s.signIn("u-olga");
    // The expectations below hold only for someone who may manage manuals, so the test stops here
    // if the seeded person lacks that right.
    ASSERT_TRUE(ManualsOfPerson::canManageManuals(*Lookups::person(s.repo, "u-olga")));
    s.show();

    // 4 parts, 11 + 5 fixed points and the one activity: only HEMS has a file.
    EXPECT_EQ(s.text("manuals-uploaded"), "1/21 uploaded");
    EXPECT_EQ(s.text("manuals-to-send"), "1 to send to the authority");
    // The column's count covers the points under the part and leaves out the part's own tile.
    EXPECT_EQ(s.text("manuals-count-om-a"), "1/11");
    EXPECT_EQ(s.maybe<QLabel>("manuals-count-om-d"), nullptr) << "OM-D has no points to count";
    auto* emptyD = s.maybe<EmptyHint>("manuals-empty-om-d");
    ASSERT_NE(emptyD, nullptr);
    EXPECT_EQ(emptyD->text(), "No points under OM-D.");
    EXPECT_EQ(s.maybe<EmptyHint>("manuals-empty-om-c"), nullptr);

    // The date is built with the same formDate() the app has, so this checks the parts and their
    // order, not the date format.
    EXPECT_EQ(s.text("manual-subtitle-om-a.hems"), "hems.pdf · Rev 3 · " + formDate(QStringLiteral("2024-05-20T08:00:00Z")));
    EXPECT_EQ(s.text("approval-om-a.hems"), "Approval: to send");
    // The colour text starts with the alpha, so this is an opaque #ff8a3d.
    EXPECT_EQ(s.find<QLabel>("approval-om-a.hems")->property("approvalColor").toString(), "#ffff8a3d");
    // The lists are compared whole, so order counts too. "Mark as still to send" is absent because
    // that is the state already in force.
    EXPECT_EQ(s.menuTexts("om-a.hems"),
              (QStringList{"Replace with a new version", "Change revision", "Needs authority approval",
                           "Mark as sent to the authority", "Mark as approved", "Mark as rejected", "Versions", "Remove"}));

    // Removed, with an earlier version: the texts of an empty point, but its versions stay.
    EXPECT_EQ(s.text("manual-subtitle-om-a.nvis"), "No manual - tap to upload");
    EXPECT_EQ(s.menuTexts("om-a.nvis"), (QStringList{"Upload PDF", "Needs authority approval", "Versions"}));
    EXPECT_EQ(s.menuTexts("om-d"), (QStringList{"Upload PDF", "Needs authority approval"}));

    // Approved: the state leaves the menu and the count.
    s.repo.patch("manual", "manual:om-a.hems", {{"approval", "approved"}});
    EXPECT_EQ(s.text("approval-om-a.hems"), "Approved");
    EXPECT_EQ(s.maybe<QLabel>("manuals-to-send"), nullptr);
    EXPECT_TRUE(s.menuTexts("om-a.hems").contains("Mark as still to send"));
    EXPECT_FALSE(s.menuTexts("om-a.hems").contains("Mark as approved"));
}

TEST(ManualsScreen, APilotSeesNoMenusAndEmptyTilesDoNothing)
{
    ManualsStore s;
    s.signIn("u-anna");
    s.show();
    EXPECT_EQ(s.maybe<QToolButton>("manage-om-a.hems"), nullptr);
    EXPECT_EQ(s.maybe<QLabel>("approval-om-a.hems"), nullptr);
    EXPECT_EQ(s.maybe<QLabel>("manuals-to-send"), nullptr);
    // The pilot's line gives neither file name nor revision, only the date.
    EXPECT_EQ(s.text("manual-subtitle-om-a.hems"), "Latest version · " + formDate(QStringLiteral("2024-05-20T08:00:00Z")));
    EXPECT_EQ(s.text("manual-subtitle-om-a.efb"), "No manual yet");

    int asked = 0;
    // Counts the calls and returns an empty choice, as when no file is picked.
    ManualsPlatform::pickFile(s.repo) = [&asked](QWidget*, const QString&) {
        ++asked;
        return std::optional<ManualsPlatform::PickedFile>();
    };
    // A client is supplied so that the silence of the empty tile can't be put down to a missing
    // connection.
    ManualsPlatform::clientOf(s.repo) = [](QWidget*) { return manualsTestOfflineClient(); };
    s.find<QPushButton>("manual-om-a.efb")->click();
    UiTest::pump();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ManualsStore::dialog(), nullptr);
}

TEST(ManualsScreen, ServerActionsNeedTheServerAndUploadsOnlyPdfs)
{
    ManualsStore s;
    s.signIn("u-olga");
    s.show();
    // No client hook is set yet, so the action ends at the connection check.
    s.choose("om-a.hems", "Mark as approved");
    EXPECT_EQ(s.message(), "Not connected to the server.");

    QStringList titles;
    // The picker captures this by reference, so assigning it later changes what the next pick
    // returns.
    QString picked = QStringLiteral("notes.docx");
    ManualsPlatform::clientOf(s.repo) = [](QWidget*) { return manualsTestOfflineClient(); };
    ManualsPlatform::pickFile(s.repo) = [&](QWidget*, const QString& title) {
        titles.append(title);
        // The content starts like a PDF in both picks, which leaves the file name as the only
        // difference between them.
        return std::optional<ManualsPlatform::PickedFile>({picked, QByteArray("%PDF-1.4")});
    };
    s.find<QPushButton>("manual-om-a.efb")->click();
    EXPECT_EQ(titles, QStringList{"Choose the PDF for EFB"});
    EXPECT_EQ(s.message(), "Only PDF files can be uploaded.");
    EXPECT_EQ(ManualsStore::dialog(), nullptr) << "refused before any question";

    // Capitals are a PDF too: the revision is asked next.
    picked = QStringLiteral("EFB.PDF");
    // Goes through the menu this time, where the refused file came from a click on the tile.
    s.choose("om-a.efb", "Upload PDF");
    AskDialog* ask = ManualsStore::dialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->actionButton()->text(), "Upload");
    EXPECT_NE(ask->findChild<QLineEdit*>("manual-revision"), nullptr);
    // Cancelling ends the upload before any request to the address where nothing listens.
    ask->cancelButton()->click();
    UiTest::pump();
    EXPECT_EQ(ManualsStore::dialog(), nullptr);
}

TEST(ManualsScreen, TheNavigationOpensTheManuals)
{
    ManualsStore s;
    s.signIn("u-anna");
    const auto& table = Shell::navigationTable();
    const auto spec = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& x) { return x.id == "manuals"; });
    ASSERT_NE(spec, table.end());
    // An entry may carry an empty page function, and calling that would throw.
    ASSERT_TRUE(spec->page);
    Shell::ShellContext c;
    c.repo = &s.repo;
    // The test owns the page. It is declared after the fixture and the context, so it is destroyed
    // before them.
    std::unique_ptr<QWidget> page(spec->page(c));
    EXPECT_NE(qobject_cast<ManualsScreen*>(page.get()), nullptr);
}
