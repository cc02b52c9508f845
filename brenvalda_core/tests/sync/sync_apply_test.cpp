#include "sync/sync_apply.h"

#include <gtest/gtest.h>

namespace {

const char* const applyPosted = "00000lvmtqo00-00000-a1";
const char* const applyLater = "00000lvmtqo00-00001-a1";
const char* const applyServer = "00000lvmtqn00-00000-server"; // below the posted stamp

SyncRecord applyRecord(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    SyncRecord r(QStringLiteral("b-1"), QStringLiteral("base"));
    for (const auto& [key, stamp] : fields)
        r.setField(QString::fromLatin1(key), FieldValue{Json(stamp), QString::fromLatin1(stamp), QStringLiteral("u-1")});
    return r;
}

QStringList applyKeys(const SyncRecord& r)
{
    QStringList keys;
    for (const auto& entry : r.fields()) keys << entry.key;
    return keys;
}

} // namespace

// The posted fields are "name" and "phone"; "phone" was patched again while the post ran.
TEST(SyncApply, AFieldPatchedAgainWhileThePostRanStaysQueuedAndKeepsItsValue)
{
    const SyncRecord sent = applyRecord({{"name", applyPosted}, {"phone", applyPosted}});

    SyncRecord queued = applyRecord({{"name", applyPosted}, {"phone", applyLater}, {"mail", applyLater}});
    EXPECT_EQ(SyncApply::acknowledge(queued, sent), QStringList{"name"});
    EXPECT_EQ(applyKeys(queued), (QStringList{"phone", "mail"}));

    // A queued copy posted whole and not patched since empties, and stays the same record.
    queued = applyRecord({{"phone", applyPosted}, {"name", applyPosted}});
    EXPECT_EQ(SyncApply::acknowledge(queued, sent), (QStringList{"name", "phone"}));
    EXPECT_TRUE(queued.fields().empty());
    EXPECT_EQ(queued.id, sent.id);
    EXPECT_EQ(queued.type, sent.type);

    queued = applyRecord({{"name", applyPosted}, {"phone", applyLater}});
    const SyncRecord kept = SyncApply::takeRefused(queued, sent);
    EXPECT_EQ(applyKeys(kept), QStringList{"name"});
    EXPECT_EQ(kept.field(u"name")->t, applyPosted);
    EXPECT_EQ(applyKeys(queued), QStringList{"phone"}) << "a newer change is a change of its own";

    SyncRecord fixed(sent.id, sent.type);
    for (const char* key : {"name", "phone"})
        fixed.setField(QString::fromLatin1(key), FieldValue{Json("fixed"), QString::fromLatin1(applyServer), QStringLiteral("u-1")});
    SyncRecord live = applyRecord({{"name", applyPosted}, {"phone", applyLater}});
    queued = applyRecord({{"name", applyPosted}, {"phone", applyLater}});
    const SyncApply::RestampedKeys keys = SyncApply::restamp(live, &queued, fixed, &sent);
    EXPECT_EQ(keys.live, QStringList{"name"});
    EXPECT_EQ(keys.queued, QStringList{"name"});
    EXPECT_EQ(live.field(u"name")->t, applyServer) << "taken as given, though the stamp is smaller";
    EXPECT_EQ(live.field(u"phone")->t, applyLater);
    EXPECT_EQ(queued.field(u"phone")->t, applyLater);

    // Without the posted copy (an answer given again), every listed field is taken.
    live = applyRecord({{"name", applyPosted}});
    EXPECT_EQ(SyncApply::restamp(live, nullptr, fixed, nullptr).live, (QStringList{"name", "phone"}));
}

// A record sent in part, made whole and merged, leaves what a whole copy would: the server's
// order, the sent field's new value, every unsent field the device has (its unsent changes last).
TEST(SyncApply, ARecordInPartMergesLikeTheWholeRecord)
{
    SyncRecord server = applyRecord({{"c", applyServer}, {"a", applyServer}, {"b", applyLater}, {"d", applyLater}});
    SyncRecord local = applyRecord({{"a", applyServer}, {"b", applyServer}, {"c", applyServer}, {"z", applyPosted}});
    SyncRecord partial(QStringLiteral("b-1"), QStringLiteral("base"), 9);
    partial.setField(QStringLiteral("b"), *server.field(u"b"));
    partial.setField(QStringLiteral("d"), *server.field(u"d"));

    SyncRecord viaWhole = local.copy();
    server.seq = 9;
    viaWhole.mergeFromServer(server.copy());
    SyncRecord viaPart = local.copy();
    bool reordered = false;
    const QStringList changed = viaPart.mergeFromServer(
        SyncApply::completePartial(std::move(partial), {"c", "a", "b", "d"}, &viaPart), &reordered);

    EXPECT_EQ(viaPart, viaWhole);
    EXPECT_EQ(applyKeys(viaPart), (QStringList{"c", "a", "b", "d", "z"}));
    EXPECT_EQ(changed, (QStringList{"b", "d"}));
    EXPECT_TRUE(reordered);
    EXPECT_EQ(viaPart.seq, 9);

    // Without a local copy only the sent fields remain; a sent key the order lacks goes last.
    SyncRecord lone(QStringLiteral("b-2"), QStringLiteral("base"));
    lone.setField(QStringLiteral("x"), *server.field(u"b"));
    lone.setField(QStringLiteral("b"), *server.field(u"b"));
    EXPECT_EQ(applyKeys(SyncApply::completePartial(std::move(lone), {"a", "b"}, nullptr)), (QStringList{"b", "x"}));
}
