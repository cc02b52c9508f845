// The 3D view's touchpad gestures as page calls, a followed id that cannot break its script,
// and the helicopter meshes handed to the page in pieces.
#include "ui/map/terrain3d_bridge.h"
#include "ui/map/terrain3d_view.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

TEST(Terrain3dGestures, PinchStepsAndSlidesOnlyWhenSomethingChanged)
{
    QStringList scripts;
    Terrain3dGestures g([&](const QString& s) { scripts << s; });
    g.reset();
    // The scale counts from the start of the gesture, and reset() sets that start to 1, so a first
    // update at 1.0 is no change.
    g.update({.pan = {}, .position = {100, 50}, .scale = 1.0});
    EXPECT_TRUE(scripts.isEmpty()); // no scale change, no slide
    g.update({.pan = {}, .position = {100, 50}, .scale = 2.0});
    g.update({.pan = {}, .position = {100, 50}, .scale = 2.0});
    // A scale of 0 has no logarithm and is skipped. It isn't remembered either: the updates at
    // scale 2.0 further down send no new zoom.
    g.update({.pan = {}, .position = {100, 50}, .scale = 0.0});
    // The page is sent zoom levels, the base-2 logarithm of the new scale over the last one:
    // log2(2 / 1) = 1. The repeated 2.0 gives 0 and sends nothing.
    EXPECT_EQ(scripts, (QStringList{QStringLiteral("window.pinchZoom(1,100,50);")}));
    scripts.clear();
    g.update({.pan = {10, -4}, .position = {100, 50}, .scale = 2.0});
    g.update({.pan = {10, -4}, .position = {100, 50}, .scale = 2.0});
    g.update({.pan = {12, -4}, .position = {100, 50}, .scale = 2.0});
    // The slide is also a running total, and only the difference is sent: from (10,-4) to (12,-4)
    // is (2,0).
    EXPECT_EQ(scripts, (QStringList{QStringLiteral("window.touchpadPan(10,-4);"), QStringLiteral("window.touchpadPan(2,0);")}));
    // A new gesture counts from scale 1 and no slide again.
    scripts.clear();
    g.reset();
    g.update({.pan = {1, 0}, .position = {0, 0}, .scale = 4.0});
    // Without the reset the zoom would be log2(4 / 2) = 1 and the slide (1 - 12, 0 + 4) = (-11,4).
    // When one update holds both, the pinch is sent before the slide.
    EXPECT_EQ(scripts, (QStringList{QStringLiteral("window.pinchZoom(2,0,0);"), QStringLiteral("window.touchpadPan(1,0);")}));
}

TEST(Terrain3dGestures, FollowedIdStaysInsideItsString)
{
    QStringList scripts;
    Terrain3dBridge bridge({}, {}, [&](const QString& s) { scripts << s; });
    // follow() is tested on a page that is already ready, and the replay is cleared so that only
    // the two follow scripts are counted.
    bridge.onMessage(QStringLiteral(R"({"type":"ready"})"));
    scripts.clear();
    bridge.follow(QStringLiteral("h'1"));
    bridge.follow(QStringLiteral("a\\');alert(1);//\u2028x"));
    ASSERT_EQ(scripts.size(), 2);
    EXPECT_EQ(scripts[0], QStringLiteral("window.followHeli(\"h1\");"));
    // The apostrophe is removed, the backslash doubled and the line separator written as an
    // escape. What is left, parentheses and slashes included, remains plain text between the
    // double quotes.
    EXPECT_EQ(scripts[1], QStringLiteral("window.followHeli(\"a\\\\);alert(1);//\\u2028x\");"));
}

TEST(HeliMeshScripts, PiecesOfSixtyThousandCharactersWithTheMetaFirst)
{
    // The lengths are picked for their remainders: 1,729,760 characters make 28 full pieces of
    // 60,000 and one of 49,760, while 1,230,268 make 20 full ones and one of 30,268.
    const std::vector<HeliMesh> table{{QStringLiteral("aw169"), QStringLiteral("{n: 63110, i: 270000, wide: false, rgb: true}"),
                                       QString(1'729'760, u'A')},
                                      {QStringLiteral("aw139"), QStringLiteral("{n: 48896}"), QString(1'230'268, u'B')}};
    const QStringList all = heliMeshScripts({QStringLiteral("aw139"), QStringLiteral("aw169")}, table);
    // Each type's pieces, 29 and 21, are followed by one closing heliMeshDone call, 52 scripts in
    // all.
    ASSERT_EQ(all.size(), 29 + 1 + 21 + 1);
    // Table order, whatever the order asked for.
    EXPECT_TRUE(all[0].startsWith(QStringLiteral("window.heliMeshPart('aw169', {n: 63110, i: 270000, wide: false, rgb: true}, 'AAA")));
    EXPECT_TRUE(all[0].endsWith(QStringLiteral("A', 0, 29);")));
    // Only piece 0 carries the meta; later pieces pass null in its place. The last two arguments
    // are the piece's index, from 0, and the number of pieces.
    EXPECT_TRUE(all[1].startsWith(QStringLiteral("window.heliMeshPart('aw169', null, 'A")));
    EXPECT_TRUE(all[28].endsWith(QStringLiteral("', 28, 29);")));
    const QString prefix = QStringLiteral("window.heliMeshPart('aw169', null, '");
    // Taking the fixed text off both ends leaves the length of the data alone.
    EXPECT_EQ(all[28].size() - prefix.size() - QStringLiteral("', 28, 29);").size(), 49'760);
    EXPECT_EQ(all[29], QStringLiteral("window.heliMeshDone('aw169');"));

    // A type that the table lacks is skipped without a script, not even a closing call, so 21 + 1
    // remain.
    const QStringList one = heliMeshScripts({QStringLiteral("aw139"), QStringLiteral("ec135")}, table);
    ASSERT_EQ(one.size(), 22);
    EXPECT_TRUE(one[20].endsWith(QStringLiteral("', 20, 21);")));
    EXPECT_EQ(one.last(), QStringLiteral("window.heliMeshDone('aw139');"));
    EXPECT_TRUE(heliMeshScripts({QStringLiteral("ec135")}, table).isEmpty());
}

TEST(HeliMeshScripts, BuiltInMeshesMatchTheirMeta)
{
    const std::vector<HeliMesh>& meshes = HeliMeshes::builtIn();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].type, QStringLiteral("aw169"));
    EXPECT_EQ(meshes[1].type, QStringLiteral("aw139"));
    for (const HeliMesh& m : meshes) {
        SCOPED_TRACE(m.type.toStdString());
        // The pattern insists on "wide: false", which the checks below rely on when they read the
        // indices as 16-bit numbers.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(R"(^\{n: (\d+), i: (\d+), wide: false, )")).match(m.meta);
        ASSERT_TRUE(match.hasMatch());
        const qsizetype n = match.captured(1).toLongLong(), i = match.captured(2).toLongLong();
        const bool rgb = m.meta.contains(QStringLiteral("rgb: true"));
        EXPECT_EQ(rgb, m.type == QStringLiteral("aw169"));
        const QByteArray bytes = QByteArray::fromBase64(m.base64.toLatin1());
        // The data lies in blocks: 6 bytes of position per point, then 3 of normal, then 3 of
        // colour or 1 of palette index. That is 12 or 10 bytes per point, rounded up to a multiple
        // of 4 before the indices start. One palette point takes 10 bytes, so its indices would
        // start at 12.
        const qsizetype indexAt = ((rgb ? 12 : 10) * n + 3) / 4 * 4;
        // This has to stop the test on a mismatch, because the loops below read through a raw
        // pointer with no bounds check.
        ASSERT_EQ(bytes.size(), indexAt + 2 * i);
        // Three indices make a triangle.
        EXPECT_EQ(i % 3, 0);
        for (qsizetype k = 0; k < i; ++k) ASSERT_LT(qFromLittleEndian<quint16>(bytes.constData() + indexAt + 2 * k), n);
        if (!rgb) {
            for (qsizetype v = 0; v < n; ++v) ASSERT_LT(quint8(bytes[9 * n + v]), 11); // a palette index
        }
        // A body of the aircraft's size and shape: from the nose to past the tail rotor, the
        // mast up to the rotor hub, wheels on the ground, and enough points for its curves.
        EXPECT_GT(n, 4000);
        double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9, maxY = 0;
        for (qsizetype v = 0; v < n; ++v) {
            // Positions are 16-bit millimetres, which limits a coordinate to about 32.7 metres
            // either way. x grows towards the nose and z upwards.
            const double x = qFromLittleEndian<qint16>(bytes.constData() + 6 * v) / 1000.0;
            const double y = qFromLittleEndian<qint16>(bytes.constData() + 6 * v + 2) / 1000.0;
            const double z = qFromLittleEndian<qint16>(bytes.constData() + 6 * v + 4) / 1000.0;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
            // Width is measured from the centre line using the absolute value, so maxY can start
            // at 0.
            maxY = std::max(maxY, std::abs(y));
        }
        const double tailHub = m.type == u"aw169" ? -7.34 : -8.4, mainHub = m.type == u"aw169" ? 3.94 : 3.45;
        EXPECT_GT(maxX, 4.5);
        EXPECT_LT(minX, tailHub);
        EXPECT_NEAR(minZ, 0, 0.05);
        EXPECT_GT(maxZ, mainHub);
        // The top must clear the hub by less than a metre: for aw169 maxZ lies between 3.94 and
        // 4.94.
        EXPECT_LT(maxZ, mainHub + 1.0);
        EXPECT_GT(maxY, 1.0);
        EXPECT_LT(maxY, 2.0);
    }
    // Positions in millimetres, normals scaled to 127.
    const QByteArray box = HeliMeshes::encode({{1.5, -0.25, 2.0, 0, 0, 1, 10, 20, 30}}, {0, 0, 0}, true);
    ASSERT_EQ(box.size(), 12 + 6);
    EXPECT_EQ(qFromLittleEndian<qint16>(box.constData()), 1500);
    EXPECT_EQ(qFromLittleEndian<qint16>(box.constData() + 2), -250);
    EXPECT_EQ(qint8(box[8]), 127);
    EXPECT_EQ(quint8(box[11]), 30);
}
