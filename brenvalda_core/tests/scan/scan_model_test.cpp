// Reading the scan builder's binary glTF: the container, the one primitive and its checks.

#include "scan/scan_model.h"
#include "support/glb_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using glb_fixture::Mesh;

// Only ScanModelError is caught, so an exception of another type escapes and fails the test.
// "read" stands for success, which means a check for "not read" asks for a ScanModelError but
// leaves its wording open.
std::string scanModelErrorOf(const QByteArray& bytes)
{
    try {
        ScanModel::fromGlb(bytes);
    } catch (const ScanModelError& e) {
        return e.what();
    }
    return "read";
}

Mesh scanModelTriangle()
{
    // Three vertices with a negative z on the last one, so the lowest and highest corners differ
    // on each axis. Colours take four bytes per vertex, 12 in all.
    Mesh m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 2, -3};
    m.colors = QByteArray("\x0a\x14\x1e\xff\x01\x02\x03\x04\x05\x06\x07\x08", 12);
    m.indices = QList<quint32>{0, 1, 2};
    return m;
}

} // namespace

TEST(ScanModel, ReadsATriangleWithItsColoursAndBounds)
{
    const ScanModel model = ScanModel::fromGlb(glb_fixture::glb(scanModelTriangle()));
    EXPECT_EQ(model.positions, (QList<float>{0, 0, 0, 1, 0, 0, 0, 2, -3}));
    EXPECT_EQ(model.colors, QByteArray("\x0a\x14\x1e\xff\x01\x02\x03\x04\x05\x06\x07\x08", 12));
    // Stops here when there are no indices, since the next line dereferences them.
    ASSERT_TRUE(model.indices);
    EXPECT_EQ(*model.indices, (QList<quint32>{0, 1, 2}));
    EXPECT_FALSE(model.isTextured());
    // The three lowest values come first, then the three highest: x runs 0 to 1, y 0 to 2 and z -3
    // to 0.
    EXPECT_EQ(model.bounds(), (std::array<double, 6>{0, 0, -3, 1, 2, 0}));
}

TEST(ScanModel, RefusesBrokenContainersWithTheirReason)
{
    const glb_fixture::Parts p = glb_fixture::parts(scanModelTriangle());
    const QByteArray json = glb_fixture::jsonChunk(p.json);
    const QByteArray bin = glb_fixture::binChunk(p.bin);
    QByteArray longChunk = glb_fixture::file({json, bin});
    // The binary chunk's length one byte more than there is.
    const qsizetype binAt = 12 + json.size();
    // A GLB file has a 12-byte header, and each chunk starts with its length in little-endian
    // order, so this is the length's lowest byte. Going through uchar keeps the addition free of
    // char's sign.
    longChunk[binAt] = char(uchar(longChunk[binAt]) + 1);
    QByteArray wrongMagic = glb_fixture::glb(scanModelTriangle());
    wrongMagic[0] = 'x';
    // 20 bytes are the 12-byte file header plus one 8-byte chunk header, so 19 can't be a GLB
    // whatever they start with. Seven bytes after the JSON chunk are too few for another chunk
    // header and count as no binary chunk, not as a cut-off one.
    const struct {
        const char* what;
        QByteArray bytes;
        std::string error;
    } cases[] = {
        {"19 bytes", QByteArray("glTF").leftJustified(19, '\0'), "Not a GLB file"},
        {"wrong magic", wrongMagic, "Not a GLB file"},
        {"20 bytes, no whole chunk", QByteArray("glTF").leftJustified(20, '\0'), "GLB has no data"},
        {"JSON and 7 bytes", glb_fixture::file({json}) + QByteArray(7, 'x'), "GLB has no data"},
        {"JSON without BIN", glb_fixture::file({json}), "GLB has no data"},
        {"chunk one byte too long", longChunk, "GLB is cut off"},
    };
    for (const auto& c : cases) EXPECT_EQ(scanModelErrorOf(c.bytes), c.error) << c.what;
}

TEST(ScanModel, ReadsOddHeadersUnknownChunksAndTheLaterOfTwo)
{
    const glb_fixture::Parts p = glb_fixture::parts(scanModelTriangle());
    const QByteArray json = glb_fixture::jsonChunk(p.json);
    const QByteArray bin = glb_fixture::binChunk(p.bin);
    QByteArray wrongHeader = glb_fixture::file({json, bin}, 7);
    // Bytes 8 to 11 of the header hold the file's total length, here set to 65535. The reader must
    // go by the bytes it has. The explicit 4 is needed because the text contains zero bytes.
    wrongHeader.replace(8, 4, "\xff\xff\0\0", 4);
    Mesh other = scanModelTriangle();
    other.positions[0] = 9;
    const QByteArray otherBin = glb_fixture::binChunk(glb_fixture::parts(other).bin);
    // A chunk of unknown type between the two known ones is skipped, and a tail shorter than a
    // chunk header is ignored.
    for (const QByteArray& bytes : {wrongHeader, glb_fixture::file({json, glb_fixture::chunk("XTRA", "hello"), bin}),
                                    glb_fixture::file({json, bin}) + QByteArray(7, '\x01')})
        EXPECT_EQ(ScanModel::fromGlb(bytes).positions.size(), 9);
    // With two binary chunks the later one is used: its first coordinate is 9, where the first
    // chunk has 0.
    EXPECT_EQ(ScanModel::fromGlb(glb_fixture::file({json, bin, otherBin})).positions[0], 9);
}

TEST(ScanModel, ChecksAccessorsAndIndicesAgainstTheData)
{
    Mesh exact = scanModelTriangle();
    exact.colors.clear(); // POSITION then indices; the indices end where the chunk ends
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(exact)), "read");

    Mesh longPositions = scanModelTriangle();
    // Without indices and colours the positions are the last data in the chunk, so a single
    // position too many already runs past its end.
    longPositions.indices.reset();
    longPositions.colors.clear();
    longPositions.extraPositions = 1;
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(longPositions)), "GLB is cut off");

    Mesh huge = longPositions;
    // Together with the three real vertices this makes the largest int. At 12 bytes per position
    // the size no longer fits in 32 bits, so a range check done in int would overflow instead of
    // refusing the file.
    huge.extraPositions = std::numeric_limits<int>::max() - 3;
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(huge)), "GLB is cut off");

    Mesh badIndex = scanModelTriangle();
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
    badIndex.indices = QList<quint32>{0, 1, 3};
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(badIndex)), "GLB has a bad index");
    // Indices may repeat and may outnumber the vertices; only their range and the whole triangles
    // matter.
    badIndex.indices = QList<quint32>{0, 1, 2, 2, 1, 0};
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(badIndex)), "read");

    glb_fixture::Parts missingView = glb_fixture::parts(scanModelTriangle());
    // Qt's JSON arrays and objects are values, so the changed accessor has to be put back into the
    // array, and the array into the document.
    QJsonArray accessors = missingView.json["accessors"].toArray();
    QJsonObject first = accessors[0].toObject();
    first["bufferView"] = 40;
    accessors[0] = first;
    missingView.json["accessors"] = accessors;
    EXPECT_NE(scanModelErrorOf(glb_fixture::file({glb_fixture::jsonChunk(missingView.json), glb_fixture::binChunk(missingView.bin)})),
              "read");

    glb_fixture::Parts noMeshes = glb_fixture::parts(scanModelTriangle());
    noMeshes.json.remove("meshes");
    EXPECT_NE(scanModelErrorOf(glb_fixture::file({glb_fixture::jsonChunk(noMeshes.json), glb_fixture::binChunk(noMeshes.bin)})),
              "read");
    // Valid JSON whose root is an array rather than an object has to end in a ScanModelError too.
    EXPECT_NE(scanModelErrorOf(glb_fixture::file({glb_fixture::chunk("JSON", "[1, 2]"), glb_fixture::binChunk("x")})), "read");
    // The byte c3 opens a two-byte UTF-8 sequence, but 28 can't continue one, so the JSON text is
    // malformed.
    EXPECT_NE(scanModelErrorOf(glb_fixture::file({glb_fixture::chunk("JSON", "{\"a\": \"\xc3\x28\"}"), glb_fixture::binChunk("x")})),
              "read");
}

TEST(ScanModel, NeverReadsAFileNamedInsideTheModel)
{
    glb_fixture::Parts p = glb_fixture::parts(scanModelTriangle());
    // In glTF a buffer with a uri keeps its data outside the container. The model is refused even
    // though a binary chunk is present, rather than read from either place.
    p.json["buffers"] = QJsonArray{QJsonObject{{"byteLength", 12}, {"uri", "/etc/hostname"}}};
    EXPECT_NE(scanModelErrorOf(glb_fixture::file({glb_fixture::jsonChunk(p.json), glb_fixture::binChunk(p.bin)})), "read");
}

TEST(ScanModel, ColoursTextureAndPointClouds)
{
    Mesh white = scanModelTriangle();
    white.colors.clear();
    // A mesh without colours gets opaque white, four ff bytes for each of its three vertices.
    EXPECT_EQ(ScanModel::fromGlb(glb_fixture::glb(white)).colors, QByteArray(12, '\xff'));

    Mesh textured = white;
    textured.uvs = {0, 0, 1, 0, 0, 1};
    // The atlas comes back byte for byte, so reading a model doesn't decode or check the picture.
    textured.image = "not really a picture";
    const ScanModel t = ScanModel::fromGlb(glb_fixture::glb(textured));
    EXPECT_TRUE(t.isTextured());
    EXPECT_EQ(t.atlas, QByteArray("not really a picture"));
    EXPECT_EQ(t.uvs, (QList<float>{0, 0, 1, 0, 0, 1}));

    Mesh uvsOnly = textured;
    uvsOnly.image.clear();
    Mesh imageOnly = textured;
    imageOnly.uvs.clear();
    Mesh fewUvs = textured;
    // Two pairs for three vertices. Too few coordinates are an error, while none at all only leave
    // the model untextured.
    fewUvs.uvs = {0, 0, 1, 0};
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(fewUvs)), "GLB has too few texture coordinates");
    // Coordinates and picture are kept only together; either one alone is dropped, so no caller
    // meets half a texture.
    for (const Mesh& m : {uvsOnly, imageOnly}) {
        const ScanModel plain = ScanModel::fromGlb(glb_fixture::glb(m));
        EXPECT_FALSE(plain.uvs || plain.atlas);
        EXPECT_FALSE(plain.isTextured());
    }

    Mesh cloud = textured;
    // Without indices the model is a point cloud. It keeps its coordinates and atlas but doesn't
    // count as textured.
    cloud.indices.reset();
    const ScanModel c = ScanModel::fromGlb(glb_fixture::glb(cloud));
    EXPECT_TRUE(c.isPointCloud());
    EXPECT_TRUE(c.uvs && c.atlas);
    EXPECT_FALSE(c.isTextured());

    Mesh fewColours = white;
    // Eight bytes colour two of the three vertices. This is refused and not filled up with white,
    // which is only for meshes without any colours.
    fewColours.colors = QByteArray(8, '\x10');
    EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(fewColours)), "GLB has too few colours");
}

// What the file holds beyond its vertices is not part of the model (the painter reads colours
// and texture coordinates per vertex), a part of a triangle is damage, and a file without any
// vertex reads as an empty model.
TEST(ScanModel, KeepsOnlyWhatItsVerticesAndWholeTrianglesHold)
{
    Mesh extra = scanModelTriangle();
    // Colours for two more vertices and a fourth coordinate pair: 20 colour bytes are cut to 12
    // and eight floats to six.
    extra.colors.append("\x11\x12\x13\x14\x15\x16\x17\x18");
    extra.uvs = {0, 0, 1, 0, 0, 1, 0.5f, 0.5f};
    extra.image = "atlas";
    const ScanModel trimmed = ScanModel::fromGlb(glb_fixture::glb(extra));
    EXPECT_EQ(trimmed.colors, scanModelTriangle().colors);
    EXPECT_EQ(trimmed.uvs, (QList<float>{0, 0, 1, 0, 0, 1}));

    Mesh partTriangle = scanModelTriangle();
    // Every index here is in range; only the count, 4 or 2, isn't a multiple of three.
    for (const QList<quint32>& indices : {QList<quint32>{0, 1, 2, 0}, QList<quint32>{0, 1}}) {
        partTriangle.indices = indices;
        EXPECT_EQ(scanModelErrorOf(glb_fixture::glb(partTriangle)), "GLB has a bad index") << indices.size();
    }

    Mesh empty;
    empty.image = "pad"; // unread without texture coordinates; a binary chunk needs some bytes
    const ScanModel none = ScanModel::fromGlb(glb_fixture::glb(empty));
    EXPECT_EQ(none.vertexCount(), 0);
    EXPECT_TRUE(none.colors.isEmpty());
    // An empty index list stays present and empty. If it became a missing one, this comparison
    // would fail.
    empty.indices = QList<quint32>{};
    EXPECT_EQ(ScanModel::fromGlb(glb_fixture::glb(empty)).indices, QList<quint32>{});
}

TEST(ScanModel, BoundsSkipNotANumberAndAreZeroWithoutVertices)
{
    EXPECT_EQ(ScanModel{}.bounds(), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ScanModel m;
    // Each axis skips its own bad values and the rest of the vertex still counts: x sees 3 and -2,
    // y sees 1 and 5, z sees 2 and -1.
    m.positions = {nan, 1, 2, 3, nan, -1, -2, 5, nan};
    EXPECT_EQ(m.bounds(), (std::array<double, 6>{-2, 1, -1, 3, 5, 2}));
}
