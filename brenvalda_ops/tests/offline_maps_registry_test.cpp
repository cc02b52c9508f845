// The registry of offline map packs: the JSON forms of specs and installed packs, reading
// "packs.json" (paused downloads, damaged entries, damaged files), saving it whole, the folder
// and memory storages, and the one manager of the program.
#include "app_services_fixture.h"
#include "service_test_support.h"
#include "services/offline_maps/offline_maps.h"
#include "store_test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Hand-written JSON text and packs built in code go through a PackManager, and the tests compare
// what it lists, logs, signals and writes back. Two helpers supply a full spec and the text of one
// stored entry, and RegistryRig puts a manager on memory storage that can already hold such text.
// A test calls load() itself, so a signal spy can be attached first. The storages are also tested
// directly, and the last test reaches its manager through AppServices, with a registry file on
// disk.
MapPackSpec registrySpec(const char* id)
{
    MapPackSpec spec;
    spec.id = QString::fromLatin1(id);
    spec.name = QStringLiteral("Corridor ") + spec.id;
    spec.kind = PackKind::corridor;
    // A box is given as south, west, north, east: the first is written as s 40.5, w 14, n 41, e
    // 14.5. With four different values a swapped coordinate shows up in the exact text compared
    // below.
    spec.boxes = {GeoBox{40.5, 14.0, 41.0, 14.5}, GeoBox{37.0, 13.0, 38.25, 15.5}};
    spec.line = {{40.85, 14.27}, {40.62, 14.91}};
    spec.corridorKm = 12.5;
    spec.vz = 14;
    spec.tz = 11;
    return spec;
}

// The pieces are pasted together without escaping, so the arguments must be text that is valid
// inside JSON quotes. extra lands after the last key and has to bring its own leading comma, as
// the "x":1 of the load test does.
std::string registryEntry(const char* id, const char* state, const char* extra = "", const char* installed = "2024-05-01T10:00:00")
{
    return std::string(R"({"spec":{"id":")") + id +
           R"(","name":"N","kind":"region","boxes":[{"s":1,"w":2,"n":3,"e":4}],"line":[],"corridorKm":0,"vz":12,"tz":10},"state":")" + state +
           R"(","bytes":12.0,"tiles":7.9,"installed":")" + installed + R"(","used":"2024-05-02T10:00:00","error":null)" + extra + "}";
}

// Keeps a manager together with the lines it logs. The log callback holds this, so a rig must stay
// where it was built; the tests use it as a local variable and do not move it.
struct RegistryRig {
    MemoryPackBackend* storage = nullptr;
    std::unique_ptr<PackManager> manager;
    QStringList log;

    explicit RegistryRig(const std::optional<QByteArray>& file)
    {
        auto memory = std::make_unique<MemoryPackBackend>();
        // No value means that packs.json does not exist at all, which is a different case from a
        // file with damaged content.
        if (file) memory->writeAll(QStringLiteral("packs.json"), *file);
        // The raw pointer is taken before the move, because memory is null afterwards. It does not
        // own the storage; the save test uses it to read what the manager wrote.
        storage = memory.get();
        // The tile fetcher is empty, so a test on this rig must not start a download. The clock
        // stands still at 1 June 2024, 08:00, the time the save test expects from lastSave().
        manager = std::make_unique<PackManager>(std::move(memory), PackTileFetcher{}, [] { return QDateTime(QDate(2024, 6, 1), QTime(8, 0)); },
                                                [this](const QString& line) { log << line; });
    }
    // Keeps the order in which packs() lists them, so comparing this list checks the sorting by
    // install time as well as the content.
    QStringList ids() const
    {
        QStringList out;
        for (const InstalledPack& p : manager->packs()) out << p.spec.id;
        return out;
    }
};

} // namespace

TEST(OfflineMapsRegistry, SpecRoundTripsThroughItsJson)
{
    const MapPackSpec spec = registrySpec("naples-salerno");
    // The text is compared whole, so the order of the keys is part of the check. Coordinates and
    // the width are written with an exponent (40.5 as 4.05E1), vz and tz as plain integers.
    const JsonObject json = spec.toJson();
    EXPECT_EQ(JsonText::serializeStd(json),
              R"({"id":"naples-salerno","name":"Corridor naples-salerno","kind":"corridor",)"
              R"("boxes":[{"s":4.05E1,"w":1.4E1,"n":4.1E1,"e":1.45E1},{"s":3.7E1,"w":1.3E1,"n":3.825E1,"e":1.55E1}],)"
              R"("line":[[4.085E1,1.427E1],[4.062E1,1.491E1]],"corridorKm":1.25E1,"vz":14,"tz":11})");
    EXPECT_EQ(MapPackSpec::fromJson(json), spec);

    struct Case {
        const char* kind; // nullptr: no "kind"
        PackKind expected;
    };
    // An unknown or absent kind reads as area and does not throw, so a spec whose kind is not
    // known here can still be loaded.
    for (const Case& c : std::vector<Case>{{"region", PackKind::region}, {"italy", PackKind::italy}, {"bogus", PackKind::area}, {nullptr, PackKind::area}}) {
        JsonObject j = json;
        if (c.kind)
            j["kind"] = c.kind;
        else
            j.erase("kind");
        EXPECT_EQ(MapPackSpec::fromJson(j).kind, c.expected) << (c.kind ? c.kind : "(none)");
    }
    // Every other key is required with its type; ids must be able to name a file.
    for (const char* broken : {R"({"name":"x"})", R"({"boxes":[1]})", R"({"line":[[1]]})", R"({"line":[[1,"a"]]})", R"({"vz":1.5})",
                               R"({"id":"../up"})", R"({"id":".hidden"})", R"({"id":"a/b"})", R"({"corridorKm":"3"})"}) {
        // Each case starts from a valid copy and overwrites the keys named in the broken text, so
        // the exception can be traced to that one change.
        JsonObject j = json;
        const Json change = JsonText::parse(std::string_view(broken));
        for (const auto& [k, v] : change.as_object()) j[k] = v;
        // The new name is harmless in itself; this text marks the case in which tz is taken away,
        // to test an absent key rather than a wrong value.
        if (std::string_view(broken) == R"({"name":"x"})") j.erase("tz");
        EXPECT_THROW(MapPackSpec::fromJson(j), std::runtime_error) << broken;
    }
}

TEST(OfflineMapsRegistry, LoadReadsStatesNumbersAndSkipsDamagedEntries)
{
    // Five elements: b was downloading, a carries an unknown key, c has no used time, the fourth
    // is a bare number, d is paused. c has no kind either, but that alone would be accepted.
    const std::string file = "[" + registryEntry("b", "downloading", "", "2024-05-01T08:00:00") + "," + registryEntry("a", "ready", R"(,"x":1)") + "," +
                             // the third lacks "used"
                             R"({"spec":{"id":"c","name":"N","boxes":[],"line":[],"corridorKm":0,"vz":1,"tz":1},"state":"ready","bytes":1,"tiles":1,"installed":"2024-05-01T09:00:00","error":"x"},)" +
                             "7," + registryEntry("d", "paused") + "]";
    RegistryRig rig(QByteArray::fromStdString(file));
    QSignalSpy told(rig.manager.get(), &PackManager::changed);
    rig.manager->load();
    // Listeners are told once for the whole load, not once per entry.
    EXPECT_EQ(told.count(), 1);
    // b comes first because it was installed at 08:00, the other two at 10:00.
    EXPECT_EQ(rig.ids(), (QStringList{"b", "a", "d"}));
    // No download is running right after a load, so a stored "downloading" is turned into paused.
    EXPECT_EQ(rig.manager->pack(QStringLiteral("b"))->state, PackState::paused);
    EXPECT_EQ(rig.manager->pack(QStringLiteral("a"))->state, PackState::ready);
    EXPECT_EQ(rig.manager->pack(QStringLiteral("a"))->bytes, 12);
    // The stored 7.9 is cut to 7, not rounded to 8, and a fraction does not make the entry
    // damaged.
    EXPECT_EQ(rig.manager->pack(QStringLiteral("a"))->tiles, 7);
    // Messages count entries from 1 and include the skipped ones: c is entry 3, the bare 7 is
    // entry 4. The size is asserted first because the next lines index into the log.
    ASSERT_EQ(rig.log.size(), 2);
    EXPECT_TRUE(rig.log[0].startsWith(QStringLiteral("Offline maps registry unreadable: entry 3: ")));
    EXPECT_TRUE(rig.log[1].startsWith(QStringLiteral("Offline maps registry unreadable: entry 4: ")));
}

TEST(OfflineMapsRegistry, MissingAndUnreadableFiles)
{
    RegistryRig missing(std::nullopt);
    QSignalSpy quiet(missing.manager.get(), &PackManager::changed);
    missing.manager->load();
    EXPECT_EQ(quiet.count(), 0); // nothing to tell
    EXPECT_TRUE(missing.log.isEmpty());

    // Three ways for the file to fail as a whole: valid JSON that is not a list, a list cut off
    // after a comma, and bytes that are not UTF-8 in front of an empty list.
    for (const QByteArray& bad : {QByteArray("{\"not\":\"a list\"}"), QByteArray("[1,"), QByteArray("\xff\xfe[]")}) {
        RegistryRig rig(bad);
        QSignalSpy told(rig.manager.get(), &PackManager::changed);
        rig.manager->load();
        // Unlike an absent file, a damaged one does send the signal, although the list stays
        // empty.
        EXPECT_EQ(told.count(), 1) << bad.toStdString();
        ASSERT_EQ(rig.log.size(), 1) << bad.toStdString();
        EXPECT_TRUE(rig.log[0].startsWith(QStringLiteral("Offline maps registry unreadable: ")));
        EXPECT_TRUE(rig.ids().isEmpty());
    }
}

TEST(OfflineMapsRegistry, SaveWritesEveryPackOldestFirstAndReadsBack)
{
    RegistryRig rig(std::nullopt);
    InstalledPack newer{registrySpec("newer"), PackState::ready, 2048, 10, QDateTime(QDate(2024, 5, 3), QTime(9, 0)),
                        QDateTime(QDate(2024, 5, 4), QTime(9, 0)), std::nullopt};
    // The copy keeps sizes and the used time equal, so the two packs differ in install date: 1 May
    // here, 3 May for the other.
    InstalledPack older = newer;
    older.spec = registrySpec("older");
    older.state = PackState::downloading;
    older.installed = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    older.error = QStringLiteral("Offline map: server error 503");
    // The newer pack goes in first, so the order found in the file cannot come from the order of
    // insertion.
    rig.manager->put(newer);
    rig.manager->put(older);
    ASSERT_TRUE(rig.manager->save());
    EXPECT_EQ(rig.manager->lastSave(), QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    const QByteArray file = *rig.storage->readAll(QStringLiteral("packs.json"));
    // The quotes matter in this search: the name reads "Corridor older", so the word with a quote
    // on both sides matches the id and not the name.
    EXPECT_LT(file.indexOf("\"older\""), file.indexOf("\"newer\""));
    // save() writes the state as it is; the change to paused happens on reading, as the second rig
    // shows.
    EXPECT_NE(file.indexOf(R"("state":"downloading")"), -1);

    RegistryRig again(file);
    again.manager->load();
    EXPECT_EQ(again.ids(), (QStringList{"older", "newer"}));
    const InstalledPack* back = again.manager->pack(QStringLiteral("older"));
    EXPECT_EQ(back->spec, older.spec);
    EXPECT_EQ(back->state, PackState::paused); // a download cut short waits
    EXPECT_EQ(back->error, older.error);
    EXPECT_EQ(back->installed, older.installed);
}

TEST(OfflineMapsRegistry, FolderStorageWritesWholeFilesAndRefusesUnsafeNames)
{
    const auto dir = makeTestDir();
    std::unique_ptr<PackBackend> storage = openPackBackend(dir->path());
    auto* folder = dynamic_cast<FolderPackBackend*>(storage.get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->folder(), dir->path() + QStringLiteral("/offline_maps"));
    EXPECT_FALSE(storage->readAll(QStringLiteral("packs.json")));
    ASSERT_TRUE(storage->writeAll(QStringLiteral("packs.json"), "[1]"));
    // The second write has to replace the first completely, and the .tmp file checked below must
    // not stay behind.
    ASSERT_TRUE(storage->writeAll(QStringLiteral("packs.json"), "[2]"));
    EXPECT_EQ(storage->readAll(QStringLiteral("packs.json")), QByteArray("[2]"));
    EXPECT_FALSE(QFile::exists(folder->folder() + QStringLiteral("/packs.json.tmp")));

    ASSERT_TRUE(storage->append(QStringLiteral("p.vector.pak"), "abc"));
    // The numbers are offset and length: 1 and 2 on "abc" give "bc", and 2 and 4 on "abcdef" give
    // "cdef".
    EXPECT_EQ(storage->read(QStringLiteral("p.vector.pak"), 1, 2), QByteArray("bc"));
    ASSERT_TRUE(storage->append(QStringLiteral("p.vector.pak"), "def")); // closes the kept handle first
    EXPECT_EQ(storage->read(QStringLiteral("p.vector.pak"), 2, 4), QByteArray("cdef"));
    // From offset 4 two bytes are left, so asking for 5 gives no value instead of a short one.
    EXPECT_FALSE(storage->read(QStringLiteral("p.vector.pak"), 4, 5)); // fewer bytes than asked
    EXPECT_EQ(storage->length(QStringLiteral("p.vector.pak")), 6);
    storage->remove(QStringLiteral("p.vector.pak"));
    EXPECT_EQ(storage->length(QStringLiteral("p.vector.pak")), 0);

    // This file lies one level above offline_maps, where two of the names below would lead if ".."
    // were followed. Reading it again after the loop shows that the refused writes left it alone.
    writeFileBytes(dir->filePath(QStringLiteral("outside.json")), "secret");
    for (const char* name : {"../outside.json", "/etc/passwd", "a/../../outside.json", "..", ".hidden"}) {
        EXPECT_FALSE(storage->readAll(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(storage->writeAll(QString::fromLatin1(name), "x")) << name;
    }
    EXPECT_EQ(fileBytes(dir->filePath(QStringLiteral("outside.json"))), QByteArray("secret"));

    // No usable folder: memory, silently.
    const QString file = dir->filePath(QStringLiteral("plain-file"));
    // A regular file cannot hold a subfolder, so offline_maps cannot be created under this path.
    writeFileBytes(file, "x");
    EXPECT_NE(dynamic_cast<MemoryPackBackend*>(openPackBackend(file).get()), nullptr);
}

TEST(OfflineMapsRegistry, MemoryStorageSlices)
{
    MemoryPackBackend m;
    EXPECT_FALSE(m.readAll(QStringLiteral("a")));
    m.append(QStringLiteral("a"), "hello");
    // Offset 1 plus 4 bytes ends exactly at the end of "hello", so this read succeeds; one byte
    // more gives no value, the same rule as in the folder storage.
    EXPECT_EQ(m.read(QStringLiteral("a"), 1, 4), QByteArray("ello"));
    EXPECT_FALSE(m.read(QStringLiteral("a"), 1, 5));
    EXPECT_EQ(m.length(QStringLiteral("a")), 5);
    m.writeAll(QStringLiteral("a"), "x");
    EXPECT_EQ(m.readAll(QStringLiteral("a")), QByteArray("x"));
    m.remove(QStringLiteral("a"));
    EXPECT_EQ(m.length(QStringLiteral("a")), 0);
}

class OfflineMapsServicesTest : public ServiceTest::AppServicesOnServerTest {};

TEST_F(OfflineMapsServicesTest, OneManagerForEveryCallerAndTheServerInformation)
{
    const auto support = makeTestDir();
    QDir().mkpath(support->filePath(QStringLiteral("offline_maps")));
    // The registry is put on disk before of() is first called, because that call opens the
    // manager. The folder has to be set before it for the same reason.
    writeFileBytes(support->filePath(QStringLiteral("offline_maps/packs.json")),
                   QByteArray::fromStdString("[" + registryEntry("campania", "ready") + "]"));
    std::unique_ptr<AppServices> services = build();
    OfflineMaps::setSupportDirForTest(*services, support->path());
    auto first = ServiceTest::finish(OfflineMaps::of(*services));
    auto second = ServiceTest::finish(OfflineMaps::of(*services));
    ASSERT_TRUE(first->done && second->done);
    PackManager* manager = first->get();
    EXPECT_EQ(manager, second->get());
    // The store's manager is opened here, on the folder given.
    ASSERT_TRUE(manager->pack(QStringLiteral("campania")));
    EXPECT_EQ(manager->pack(QStringLiteral("campania"))->state, PackState::ready);

    // Signed out: no information and a fetcher that refuses.
    auto none = ServiceTest::finish(OfflineMaps::serverInfo(*services));
    EXPECT_FALSE(none->get());
    server->addUser("anna", "pw-anna-1");
    auto signedIn = ServiceTest::finish(services->session().signIn(server->address(), "anna", "pw-anna-1"));
    // get() throws again what the sign-in threw, so a failed sign-in stops the test here and not
    // at the server information further down.
    ASSERT_NO_THROW(signedIn->get());
    auto info = ServiceTest::finish(OfflineMaps::serverInfo(*services));
    // The task has to be done before get() is asked for its result, so events are run until then.
    ASSERT_TRUE(ServiceTest::spinUntil([&] { return info->done; }));
    ASSERT_TRUE(info->get());
    EXPECT_TRUE(info->get()->at("vector").is_object());
    EXPECT_EQ(OfflineMaps::unreachableText(QStringLiteral("timeout")), QStringLiteral("The server cannot be reached (timeout)"));
}
