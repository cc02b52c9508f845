// The offline maps page as a person uses it: what it lists, ticking and the corridor width,
// the download of ticked packs stopping at the first that pauses, continue only while the
// server is ready, and deleting packs also when their spec is no longer offered.
#include "services/offline_maps/map_pack.h"
#include "shell_test_support.h"
#include "ui/map/offline_maps_screen.h"
#include "ui/widgets/dialogs.h"
#include "support/screen_harness.h"

#include "duty/tasking.h"
#include "planning/italy_regions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Shows the page on a PackManager with memory storage and drives it by object name: widgets are
// found, clicked and read as text. A test fills the rig's store, manager and server information,
// calls open(), and after an action lets events run before it looks again. The tile fetcher fails
// on purpose, so a download started here ends paused. This fixed moment is the present for the
// packs, the manager and the page alike, which keeps ages such as "used 2 days ago" the same on
// every run.
const QDateTime offlineNow(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);

// The install date is 40 days back for every pack, while the last use is given in hours. A pack
// used an hour ago is therefore old by installation but well inside the 30 days without use that
// the page mentions.
InstalledPack offlinePack(const MapPackSpec& spec, PackState state, std::int64_t bytes, std::int64_t tiles, qint64 usedHoursAgo,
                          std::optional<QString> error = std::nullopt)
{
    InstalledPack p;
    p.spec = spec;
    p.state = state;
    p.bytes = bytes;
    p.tiles = tiles;
    p.installed = offlineNow.addDays(-40);
    // The age is subtracted in seconds: 49 hours are 176,400 s, which gives 8 June, 11:00.
    p.used = offlineNow.addSecs(-usedHoursAgo * 3600);
    p.error = std::move(error);
    return p;
}

struct OfflineScreenRig : UiTest::ScreenHarness {
    ShellTest::Store store;
    std::unique_ptr<PackManager> manager;
    // The default stands for a server that is ready: the vector entry gives 4.0e9 / 1.0e6 = 4000
    // bytes per tile for the estimates.
    std::optional<JsonObject> info = JsonObject{{"vector", JsonObject{{"bytes", 4.0e9}, {"tiles", 1.0e6}}}};
    // When set, the request for server information throws this text, whatever info holds.
    std::optional<QString> infoError;
    int fetches = 0;
    OfflineMapsScreen* screen = nullptr;

    OfflineScreenRig()
    {
        manager = std::make_unique<PackManager>(
            std::make_unique<MemoryPackBackend>(),
            [this](QString, QList<PackTileKey>) -> QCoro::Task<QByteArray> {
                ++fetches;
                // The co_return after the throw is not reached, but it makes the lambda a
                // coroutine. Without it the exception would leave the call itself instead of being
                // stored in the task and thrown where the task is awaited.
                throw std::runtime_error("No connection to the server (refused)");
                co_return QByteArray();
            },
            [] { return offlineNow; });
        // The wait between attempts ends at once, so a failing download gives up without real
        // delays.
        manager->setRetryWait([](int) -> QCoro::Task<void> { co_return; });
    }
    // window belongs to the base class, and a base is destroyed after the members of the derived
    // struct. Left to the default order, the page would outlive manager and store, so it is taken
    // down by hand here.
    ~OfflineScreenRig()
    {
        // The page goes before the packs and the store it reads.
        window.reset();
        // Lets events that are still pending run while manager and store exist; both are destroyed
        // after this body.
        pump();
    }
    // Packs, records, info and infoError are set before this call, so that the page has them from
    // its first display.
    void open()
    {
        OfflineMapsScreenOptions o;
        o.manager = [this]() -> QCoro::Task<PackManager*> {
            PackManager* m = manager.get();
            co_return m;
        };
        o.serverInfo = [this]() -> QCoro::Task<std::optional<JsonObject>> {
            // info and infoError are read through this at the time of the request, not when the
            // options are built. The throw happens inside the coroutine, so the page meets it
            // while awaiting, as it would a failed request.
            if (infoError) throw std::runtime_error(infoError->toStdString());
            std::optional<JsonObject> copy = info;
            co_return copy;
        };
        o.now = [] { return offlineNow; };
        screen = show(new OfflineMapsScreen(*store.repo, o), 760, 900);
    }
    // Counts up from 0 and stops at the first number without a label, so the page must number its
    // headings without gaps. The result is in that numbering.
    QStringList headings() const
    {
        QStringList out;
        for (int i = 0; auto* l = maybe<QLabel>(QStringLiteral("offline-heading-%1").arg(i)); ++i) out << l->text();
        return out;
    }
    // click() toggles, so a second call with the same id would untick the pack. A failed ASSERT
    // leaves this helper but not the calling test, which goes on with its next line.
    void tick(const QString& id)
    {
        auto* box = find<QCheckBox>(QStringLiteral("offline-check-") + id);
        ASSERT_NE(box, nullptr) << id.toStdString();
        ASSERT_TRUE(box->isEnabled()) << id.toStdString();
        box->click();
        pump();
    }
    // Events are run first so that a dialog just asked for can appear. It may be a child of the
    // window or a window of its own, so both places are searched; the result is null when no
    // dialog is found.
    AskDialog* dialog() const
    {
        pump();
        if (auto* d = window->findChild<AskDialog*>()) return d;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

} // namespace

TEST(OfflineMapsTexts, SizesAgesAndBytesPerTile)
{
    using namespace OfflineMapsTexts;
    // Units are decimal and chosen before rounding: 999,999,999 bytes are still below 1 GB and
    // print as "1000 MB", one byte more prints as "1.0 GB".
    for (const auto& [bytes, text] : std::vector<std::pair<std::int64_t, const char*>>{
             {0, "0 MB"}, {12'400'000, "12 MB"}, {999'999'999, "1000 MB"}, {1'000'000'000, "1.0 GB"}, {1'560'000'000, "1.6 GB"}})
        EXPECT_EQ(sizeText(bytes), QString::fromLatin1(text)) << bytes;
    // Full 24-hour spans count, not calendar days. 23 hours before noon is 13:00 on the day before
    // and still reads "today"; 47 hours is one full span, 49 is two.
    for (const auto& [hours, text] : std::vector<std::pair<int, const char*>>{{23, "today"}, {24, "yesterday"}, {47, "yesterday"}, {49, "2 days ago"}})
        EXPECT_EQ(ageText(offlineNow.addSecs(-hours * 3600), offlineNow), QString::fromLatin1(text)) << hours;

    struct Case {
        std::optional<JsonObject> info;
        std::int64_t expected;
    };
    // The result is bytes / tiles, held between 200 and 20,000: 100 / 1 is raised to 200, 1e9 / 10
    // is cut to 20,000, and 7000 / 2 stays 3500. Without a usable tile count, zero included, the
    // answer is 2000.
    const std::vector<Case> cases{
        {JsonObject{{"vector", JsonObject{{"bytes", 100}, {"tiles", 1}}}}, 200},
        {JsonObject{{"vector", JsonObject{{"bytes", 1e9}, {"tiles", 10}}}}, 20'000},
        {JsonObject{{"vector", JsonObject{{"bytes", 7000}, {"tiles", 2}}}}, 3500},
        {JsonObject{{"vector", JsonObject{{"bytes", 7000}}}}, 2000},
        {JsonObject{{"vector", JsonObject{{"bytes", 7000}, {"tiles", 0}}}}, 2000},
        {JsonObject{}, 2000},
        {std::nullopt, 2000},
    };
    for (const Case& c : cases) EXPECT_EQ(bytesPerVectorTile(c.info), c.expected);
}

TEST(OfflineMapsScreen, ListsInstalledAndOfferedPacksInTheirSections)
{
    OfflineScreenRig rig;
    Repo& r = *rig.store.repo;
    // The base lies in Rome, which is what brings region 12 to the top of the list of regions
    // below.
    r.patch(QStringLiteral("base"), QStringLiteral("b-rom"), {{QStringLiteral("name"), toJson(QStringLiteral("Roma"))},
                                                             {QStringLiteral("lat"), Json(41.9)}, {QStringLiteral("lon"), Json(12.5)}});
    // Pack ids count from 1 while the table counts from 0, so index 14 is region-15.
    const ItalyRegion& campania = ItalyRegions::table()[14];
    const MapPackSpec campaniaSpec = MapPacks::region(campania);
    rig.manager->put(offlinePack(campaniaSpec, PackState::ready, 1'560'000'000, 10, 49));
    // No tasking for this corridor is in the store, so the page does not offer it. It is known
    // from the manager alone and has to appear under "OTHER DOWNLOADS".
    MapPackSpec gone;
    gone.id = QStringLiteral("corridor-t-old");
    gone.name = QStringLiteral("Flight plan: Napoli → Bari");
    gone.kind = PackKind::corridor;
    gone.line = {{40.85, 14.27}, {41.12, 16.87}};
    gone.corridorKm = 25;
    gone.vz = 6;
    gone.tz = 4;
    // Half of the tile count makes the row read "Paused at 50%", and the error text follows after
    // the dot.
    rig.manager->put(offlinePack(gone, PackState::paused, 3'000'000, gone.tileCount() / 2, 1, QStringLiteral("Stopped")));
    rig.open();

    // 1,560,000,000 bytes for the region round to 1.6 GB, and adding the 3,000,000 of the corridor
    // does not change the text.
    EXPECT_EQ(rig.text(QStringLiteral("offline-storage-title")), QStringLiteral("On this device: 1.6 GB"));
    EXPECT_EQ(rig.text(QStringLiteral("offline-storage-note")),
              QStringLiteral("A map not used for 30 days is deleted by itself. Maps used on the way stay."));
    EXPECT_EQ(rig.headings(), (QStringList{"ALL ITALY", "FLIGHT PLAN", "REGIONS", "OTHER DOWNLOADS"}));
    EXPECT_EQ(rig.text(QStringLiteral("offline-italy-overview-title")), QStringLiteral("All Italy, overview"));
    EXPECT_TRUE(rig.text(QStringLiteral("offline-about-italy-detail")).startsWith(QStringLiteral("About ")));
    EXPECT_EQ(rig.text(QStringLiteral("offline-no-plan-title")), QStringLiteral("No active flight plan"));
    EXPECT_FALSE(rig.maybe(QStringLiteral("offline-warning")));

    // Regions: the base's region first, then the others by name.
    QStringList regionRows;
    // The pattern is anchored at both ends so that it matches the rows themselves and not their
    // parts, such as "offline-region-12-title".
    for (QWidget* w : rig.screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^offline-region-\\d+$")))) regionRows << w->objectName();
    ASSERT_EQ(regionRows.size(), 20);
    EXPECT_EQ(regionRows.first(), QStringLiteral("offline-region-12"));
    QStringList names;
    // Starts at 1 because the first row is there for the base and stands outside the alphabet.
    for (qsizetype i = 1; i < regionRows.size(); ++i) names << rig.text(regionRows[i] + QStringLiteral("-title"));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);

    // A ready pack, and a paused one whose tasking ended.
    EXPECT_EQ(rig.find<QLabel>(QStringLiteral("offline-icon-region-15"))->property("icon").toString(), QStringLiteral("offline_pin"));
    EXPECT_EQ(rig.text(QStringLiteral("offline-status-region-15")), QStringLiteral("On this device · 1.6 GB · used 2 days ago"));
    // A pack that is ready has nothing left to download, so its row has no box to tick.
    EXPECT_FALSE(rig.maybe(QStringLiteral("offline-check-region-15")));
    EXPECT_EQ(rig.find<QLabel>(QStringLiteral("offline-icon-corridor-t-old"))->property("icon").toString(), QStringLiteral("downloading"));
    EXPECT_EQ(rig.text(QStringLiteral("offline-status-corridor-t-old")), QStringLiteral("Paused at 50% · Stopped"));
    EXPECT_TRUE(rig.find(QStringLiteral("offline-continue-corridor-t-old")));

    QImage shot = rig.window->grab().toImage();
    shot.save(UiTest::screenshotDir() + QStringLiteral("/offline_maps.png"));

    // Deleting asks first; cancel keeps the pack, delete removes it.
    for (bool really : {false, true}) {
        // The dialog is looked up after the click has returned, so the page must show it without
        // blocking. The button is found anew each time; the second round also needs the row to
        // have survived the cancel.
        QTest::mouseClick(rig.find<QToolButton>(QStringLiteral("offline-delete-corridor-t-old")), Qt::LeftButton);
        AskDialog* ask = rig.dialog();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Delete Flight plan: Napoli → Bari?"));
        EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(), QStringLiteral("Frees 3 MB. You can download it again."));
        QTest::mouseClick(really ? ask->actionButton() : ask->cancelButton(), Qt::LeftButton);
        pump();
        // After cancel the pack must still be there, after delete it must be gone.
        EXPECT_EQ(rig.manager->pack(gone.id) != nullptr, !really);
    }
    // The section goes away together with the one pack it held.
    EXPECT_EQ(rig.headings(), (QStringList{"ALL ITALY", "FLIGHT PLAN", "REGIONS"}));
}

TEST(OfflineMapsScreen, TickingWidthAndTheDownloadStoppingAtTheFirstPause)
{
    OfflineScreenRig rig;
    const TaskPoint naples{.lat = 40.85, .lon = 14.27, .name = QStringLiteral("Napoli")};
    const TaskPoint bari{.lat = 41.12, .lon = 16.87, .name = QStringLiteral("Bari")};
    JsonObject fields = Tasking::fields(QStringLiteral("h1"), {naples, bari}, true, std::nullopt);
    FieldChanges changes;
    // The tasking comes as a JSON object while patch() takes FieldChanges, so the fields are
    // copied one by one with their keys turned into QString.
    for (const auto& [k, v] : fields) changes.set(QString::fromStdString(std::string(k)), v);
    // The record id becomes part of the pack id: t-1 is offered as corridor-t-1.
    rig.store.repo->patch(Tasking::recordType, QStringLiteral("t-1"), changes);
    rig.open();

    EXPECT_EQ(rig.text(QStringLiteral("offline-corridor-t-1-title")), QStringLiteral("Flight plan: Napoli → Bari"));
    EXPECT_TRUE(rig.find<QPushButton>(QStringLiteral("offline-width-25"))->isChecked());
    // The button stays hidden until something is ticked.
    EXPECT_FALSE(rig.find<QPushButton>(QStringLiteral("offline-download"))->isVisible());
    rig.tick(QStringLiteral("corridor-t-1"));
    rig.tick(QStringLiteral("region-15"));
    EXPECT_EQ(rig.screen->ticked().size(), 2);
    // This pointer is used again after the width change and two more ticks, so the page has to
    // keep the same button and change its text instead of making a new one.
    auto* download = rig.find<QPushButton>(QStringLiteral("offline-download"));
    EXPECT_TRUE(download->isVisible());
    EXPECT_TRUE(download->text().startsWith(QStringLiteral("Download 2 (")));

    // Another width changes the corridor's estimate: it is unticked, the region stays.
    const QString before = rig.text(QStringLiteral("offline-about-corridor-t-1"));
    QTest::mouseClick(rig.find<QPushButton>(QStringLiteral("offline-width-50")), Qt::LeftButton);
    pump();
    EXPECT_EQ(rig.screen->corridorKm(), 50);
    EXPECT_EQ(rig.screen->ticked(), (QSet<QString>{QStringLiteral("region-15")}));
    EXPECT_NE(rig.text(QStringLiteral("offline-about-corridor-t-1")), before);

    rig.tick(QStringLiteral("italy-overview"));
    rig.tick(QStringLiteral("region-1"));
    QStringList tickedNames;
    // The names are collected in the order of offered(), not in the order of ticking. The overview
    // was ticked after region-15 but is offered before it, so it leads the message and is
    // downloaded first.
    for (const MapPackSpec& s : rig.screen->offered())
        if (rig.screen->ticked().contains(s.id)) tickedNames << s.name;
    QTest::mouseClick(download, Qt::LeftButton);
    AskDialog* ask = rig.dialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Download offline maps?"));
    const QString message = ask->findChild<QLabel*>(QStringLiteral("dialog-message"))->text();
    EXPECT_EQ(tickedNames.first(), QStringLiteral("All Italy, overview"));
    EXPECT_TRUE(message.startsWith(tickedNames.join(QStringLiteral(", ")) + QStringLiteral("\n\nAbout ")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(". Use Wi-Fi if you can. It carries on where it stopped if the connection drops.")));
    QTest::mouseClick(ask->actionButton(), Qt::LeftButton);
    // The download runs on after the dialog closes, so events are run until the page says that it
    // has stopped.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !rig.screen->downloading(); }));
    pump();
    // The first install failed: the others were never started.
    ASSERT_TRUE(rig.manager->pack(QStringLiteral("italy-overview")));
    // The failed pack stays registered as paused, which is what lets its row offer to continue.
    // The two regions ticked with it have no entry in the manager at all.
    EXPECT_EQ(rig.manager->pack(QStringLiteral("italy-overview"))->state, PackState::paused);
    EXPECT_FALSE(rig.manager->pack(QStringLiteral("region-1")));
    EXPECT_FALSE(rig.manager->pack(QStringLiteral("region-15")));
    // The ticks are cleared for the packs that were not started too; to download them they have to
    // be ticked again.
    EXPECT_TRUE(rig.screen->ticked().isEmpty());
    EXPECT_TRUE(rig.text(QStringLiteral("offline-status-italy-overview")).startsWith(QStringLiteral("Paused at 0% · ")));
    EXPECT_TRUE(rig.find(QStringLiteral("offline-continue-italy-overview")));
}

TEST(OfflineMapsScreen, WithoutAReadyServerNothingCanBeTickedOrContinued)
{
    struct Case {
        const char* name;
        std::optional<JsonObject> info;
        std::optional<QString> error;
        const char* warning; // the row shown, nullptr for none
    };
    // The three cases differ in what the request gives: information without a vector entry shows
    // the warning, an exception shows the error row, and no information without an exception shows
    // neither.
    const std::vector<Case> cases{
        {"no offline map", JsonObject{{"tiles", true}}, std::nullopt, "offline-warning-title"},
        {"unreachable", std::nullopt, QStringLiteral("timeout"), "offline-error-title"},
        {"signed out", std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineScreenRig rig;
        rig.info = c.info;
        rig.infoError = c.error;
        // Index 2 of the table is region-3, the id used in the checks below.
        MapPackSpec spec = MapPacks::region(ItalyRegions::table()[2]);
        rig.manager->put(offlinePack(spec, PackState::paused, 1000, 0, 1));
        rig.open();
        EXPECT_FALSE(rig.screen->serverReady());
        // The box is still shown but cannot be ticked, whereas the button to continue is left out
        // altogether.
        EXPECT_FALSE(rig.find<QCheckBox>(QStringLiteral("offline-check-region-15"))->isEnabled());
        EXPECT_FALSE(rig.maybe(QStringLiteral("offline-continue-region-3")));
        // Deleting needs no server, so it stays possible in all three cases.
        EXPECT_TRUE(rig.find(QStringLiteral("offline-delete-region-3")));
        if (c.warning) {
            EXPECT_TRUE(rig.find(QString::fromLatin1(c.warning)));
        } else {
            EXPECT_FALSE(rig.maybe(QStringLiteral("offline-warning")));
            EXPECT_FALSE(rig.maybe(QStringLiteral("offline-error")));
        }
        if (c.error) {
            // The text of the exception, here "timeout", ends up in the brackets of the message.
            EXPECT_EQ(rig.text(QStringLiteral("offline-error-title")), QStringLiteral("The server cannot be reached (timeout)"));
        }
        if (c.info) {
            EXPECT_EQ(rig.text(QStringLiteral("offline-warning-note")),
                      QStringLiteral("The administrator makes it once with tools/make_italy_pmtiles.ps1"));
        }
    }
}
