/*
 * Checks that PatchId::of names a record by its content and that isValid accepts the ids made
 * here. Most checks start from the record of samplePatch and compare ids after one change: another
 * field order must give the same id, any other edit tried must give a new one.
 */
#include "sync/patch_id.h"

#include <gtest/gtest.h>

namespace {

SyncRecord samplePatch()
{
    SyncRecord r(QStringLiteral("d1"), QStringLiteral("duty"));
    r.setField(QStringLiteral("status"), FieldValue{Json("open"), QStringLiteral("00000lvmtqo00-00000-a1"), QStringLiteral("u-1")});
    r.setField(QStringLiteral("note"), FieldValue{Json("x"), QStringLiteral("00000lvmtqo00-00001-a1"), QStringLiteral("u-1")});
    return r;
}

} // namespace

TEST(PatchIdOf, NamesOneContentWhateverTheFieldOrder)
{
    const SyncRecord base = samplePatch();
    const QString id = PatchId::of(base);
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(PatchId::isValid(id));

    SyncRecord reordered(base.id, base.type);
    reordered.setField(QStringLiteral("note"), *base.field(u"note"));
    reordered.setField(QStringLiteral("status"), *base.field(u"status"));
    EXPECT_EQ(PatchId::of(reordered), id) << "a store reloaded in another field order posts the same patch";

    // Edits a copy, so each check starts from the untouched base and differs from it in one
    // respect.
    const auto changed = [&](auto&& edit) {
        SyncRecord r = base;
        edit(r);
        return PatchId::of(r);
    };
    FieldValue status = *base.field(u"status");
    EXPECT_NE(changed([&](SyncRecord& r) { r.id = QStringLiteral("d2"); }), id);
    EXPECT_NE(changed([&](SyncRecord& r) { r.type = QStringLiteral("leg"); }), id);
    // The field is rebuilt with two parts copied from status and one changed, here and in the next
    // two checks, so each of the three parts is shown to count towards the id.
    EXPECT_NE(changed([&](SyncRecord& r) { r.setField(QStringLiteral("status"), FieldValue{Json("closed"), status.t, status.b}); }), id);
    EXPECT_NE(changed([&](SyncRecord& r) { r.setField(QStringLiteral("status"), FieldValue{status.v, QStringLiteral("00000lvmtqo00-00002-a1"), status.b}); }), id);
    EXPECT_NE(changed([&](SyncRecord& r) { r.setField(QStringLiteral("status"), FieldValue{status.v, status.t, std::nullopt}); }), id);
    EXPECT_NE(changed([&](SyncRecord& r) { r.removeField(u"note"); }), id);
    // Key and value boundaries cannot shift into each other.
    SyncRecord a(QStringLiteral("ab"), QStringLiteral("c"));
    // Joined without a boundary, ab + c and a + bc would both read abc and get one id.
    SyncRecord b(QStringLiteral("a"), QStringLiteral("bc"));
    EXPECT_NE(PatchId::of(a), PatchId::of(b));
}

TEST(PatchIdIsValid, TakesShortPlainWordsOnly)
{
    // 64 characters is the longest id taken.
    for (const char* good : {"a", "0-9_zZ", "0123456789012345678901234567890123456789012345678901234567890123"})
        EXPECT_TRUE(PatchId::isValid(QString::fromLatin1(good))) << good;
    // The long case has 65 characters, one too many. The trailing newline is listed because a
    // pattern ending in $ would let it through.
    for (const char* bad : {"", "a b", "a/b", "ä", "a\n", "01234567890123456789012345678901234567890123456789012345678901234"})
        EXPECT_FALSE(PatchId::isValid(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(PatchId::isValid(PatchId::newDeviceId()));
    EXPECT_NE(PatchId::newDeviceId(), PatchId::newDeviceId());
}
