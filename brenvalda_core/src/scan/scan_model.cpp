/*
 * Turns the bytes of a GLB into vertex positions, colours, texture coordinates, triangle indices
 * and a still encoded atlas image, taken from the first primitive of the first mesh. fromGlb walks
 * the container itself, rebuilds a plain two-chunk file for tinygltf to parse, and then cuts the
 * arrays out of the binary chunk through ScanGlbReader. The positions are read first because their
 * count is the measure for the other arrays. Damage that is detected throws ScanModelError, so no
 * half-filled model is returned.
 */
#include "scan/scan_model.h"

#include <QtEndian>

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The letters are read as one little-endian word, so the first sits in the lowest byte: 0x67 is
// "g".
constexpr quint32 kScanGlbMagic = 0x46546C67; // "glTF"
constexpr quint32 kScanGlbJson = 0x4E4F534A;  // "JSON"
constexpr quint32 kScanGlbBin = 0x004E4942;   // "BIN\0"
// The file lives in memory twice while it is read; larger scans than this are no building.
constexpr qsizetype kScanGlbMaxBytes = qsizetype(1) << 30;

// Does not check the range; the caller must know that four bytes follow at this offset.
quint32 scanGlbWord(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

void scanGlbAppendWord(QByteArray& out, quint32 value)
{
    char word[4];
    qToLittleEndian(value, word);
    out.append(word, 4);
}

// The model's file never reaches for anything beside itself: no file is read for a URI.
bool scanGlbNoFile(const std::string&, void*) { return false; }
std::string scanGlbSamePath(const std::string& path, void*) { return path; }
bool scanGlbNoRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*)
{
    if (err) *err += "external files are not read";
    return false;
}
bool scanGlbNoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// The atlas is kept encoded and decoded by the viewer when it is shown.
bool scanGlbKeepImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    return true;
}

// Holds references, so the parsed model and the binary chunk must both outlive it. Indices and
// offsets come from the file and are checked here before use.
struct ScanGlbReader {
    const tinygltf::Model& gltf;
    const QByteArray& bin;

    const tinygltf::BufferView& view(int index) const
    {
        if (index < 0 || std::size_t(index) >= gltf.bufferViews.size()) throw ScanModelError("GLB refers to a missing buffer view");
        return gltf.bufferViews[std::size_t(index)];
    }

    // Bytes [start, start + length) of the binary chunk; "cut off" when they run past it.
    QByteArray slice(std::size_t start, std::size_t elementSize, std::size_t count) const
    {
        const auto size = std::size_t(bin.size());
        // Dividing the remaining room avoids multiplying two numbers from the file, which could
        // wrap round. With 100 bytes, start 40 and elements of 12, 60 / 12 allows 5 elements and a
        // sixth throws. elementSize must not be zero.
        if (start > size || count > (size - start) / elementSize) throw ScanModelError("GLB is cut off");
        return QByteArray(bin.constData() + start, qsizetype(elementSize * count));
    }

    // Copies the raw bytes of an accessor's elements. The caller gives the size of one element,
    // such as 12 for three floats, and can ask for the number of elements.
    QByteArray bytesOf(int accessorIndex, std::size_t elementSize, std::size_t* count = nullptr) const
    {
        if (accessorIndex < 0 || std::size_t(accessorIndex) >= gltf.accessors.size())
            throw ScanModelError("GLB refers to a missing accessor");
        const tinygltf::Accessor& accessor = gltf.accessors[std::size_t(accessorIndex)];
        const tinygltf::BufferView& v = view(accessor.bufferView);
        // Each offset is limited on its own first, so their sum below cannot wrap round and slip
        // past the check in slice.
        if (v.byteOffset > std::size_t(bin.size()) || accessor.byteOffset > std::size_t(bin.size())) throw ScanModelError("GLB is cut off");
        if (count) *count = accessor.count;
        return slice(v.byteOffset + accessor.byteOffset, elementSize, accessor.count);
    }
};

// Copies bytes into typed values, which avoids reading numbers through a possibly unaligned
// pointer. GLB data is little-endian, so a big-endian machine swaps each value.
template <typename T>
QList<T> scanGlbValues(const QByteArray& raw)
{
    QList<T> values(raw.size() / qsizetype(sizeof(T)));
    if (values.isEmpty()) return values; // an empty list has no storage to copy into
    std::memcpy(values.data(), raw.constData(), std::size_t(values.size()) * sizeof(T));
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
        for (T& v : values) v = qFromLittleEndian(v);
    return values;
}

} // namespace

ScanModel ScanModel::fromGlb(const QByteArray& bytes)
{
    // 20 bytes are the 12-byte file header and the 8-byte head of one chunk, the least that can be
    // walked.
    if (bytes.size() < 20 || scanGlbWord(bytes, 0) != kScanGlbMagic) throw ScanModelError("Not a GLB file");
    if (bytes.size() > kScanGlbMaxBytes) throw ScanModelError("GLB is too large");

    // The container: chunks one after another; unknown ones are skipped, a later one of a kind wins.
    std::optional<QByteArray> json;
    // Optional, so that a missing chunk can be told from an empty one.
    std::optional<QByteArray> bin;
    // Stops when too few bytes remain for another chunk head; a short tail is ignored.
    for (qsizetype at = 12; bytes.size() - at >= 8;) {
        const quint32 length = scanGlbWord(bytes, at);
        const quint32 type = scanGlbWord(bytes, at + 4);
        // Compared in 64 bits, so a length near 4 GiB cannot turn negative or wrap round.
        if (qint64(length) > bytes.size() - at - 8) throw ScanModelError("GLB is cut off");
        const QByteArray data = bytes.mid(at + 8, length);
        if (type == kScanGlbJson) json = data;
        else if (type == kScanGlbBin) bin = data;
        // The 8 bytes of the head move the walk on even for an empty chunk.
        at += 8 + qsizetype(length);
    }
    if (!json || !bin) throw ScanModelError("GLB has no data");

    // The reader is handed a canonical file of just these two chunks, each padded to 4 bytes.
    QByteArray jsonChunk = *json;
    while (jsonChunk.size() % 4) jsonChunk.append(' ');
    // Padding goes to a copy; the arrays are later cut from the unpadded chunk, so an accessor
    // cannot reach into the added bytes.
    QByteArray binChunk = *bin;
    while (binChunk.size() % 4) binChunk.append('\0');
    QByteArray canonical;
    // 28 is the 12-byte header and two chunk heads of 8. Chunks of 101 and 50 bytes are padded to
    // 104 and 52, which makes 184 in all. The size limit above keeps the total within the 32-bit
    // length fields.
    canonical.reserve(28 + jsonChunk.size() + binChunk.size());
    canonical.append("glTF", 4);
    scanGlbAppendWord(canonical, 2);
    scanGlbAppendWord(canonical, quint32(28 + jsonChunk.size() + binChunk.size()));
    scanGlbAppendWord(canonical, quint32(jsonChunk.size()));
    scanGlbAppendWord(canonical, kScanGlbJson);
    canonical.append(jsonChunk);
    scanGlbAppendWord(canonical, quint32(binChunk.size()));
    scanGlbAppendWord(canonical, kScanGlbBin);
    canonical.append(binChunk);

    tinygltf::TinyGLTF loader;
    // The file callbacks and the image loader must be set before loading, or tinygltf would use
    // its own.
    loader.SetFsCallbacks({scanGlbNoFile, scanGlbSamePath, scanGlbNoRead, scanGlbNoWrite, nullptr});
    loader.SetImageLoader(scanGlbKeepImage, nullptr);
    tinygltf::Model gltf;
    std::string err;
    std::string warn;
    // The final 0 tells tinygltf to require no particular section; the parts needed are checked
    // below.
    if (!loader.LoadBinaryFromMemory(&gltf, &err, &warn, reinterpret_cast<const unsigned char*>(canonical.constData()),
                                     unsigned(canonical.size()), std::string(), 0)) {
        std::string reason = err.empty() ? std::string("unreadable") : err;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        throw ScanModelError("GLB cannot be read: " + reason);
    }

    if (gltf.meshes.empty() || gltf.meshes.front().primitives.empty()) throw ScanModelError("GLB has no mesh");
    const tinygltf::Primitive& primitive = gltf.meshes.front().primitives.front();
    // Gives the accessor index as the file states it; bytesOf checks that it exists.
    const auto attribute = [&primitive](const char* name) -> std::optional<int> {
        const auto it = primitive.attributes.find(name);
        if (it == primitive.attributes.end()) return std::nullopt;
        return it->second;
    };
    const ScanGlbReader reader{gltf, *bin};

    ScanModel model;
    const std::optional<int> position = attribute("POSITION");
    if (!position) throw ScanModelError("GLB has no positions");
    std::size_t vertexCount = 0;
    model.positions = scanGlbValues<float>(reader.bytesOf(*position, 12, &vertexCount));

    const std::optional<int> texcoord = attribute("TEXCOORD_0");
    // Texture coordinates are read only when there is an image to go with them; otherwise the
    // model keeps neither.
    if (texcoord && !gltf.images.empty()) {
        const tinygltf::Image& image = gltf.images.front();
        // The image loader left the image undecoded, but its buffer view is still known and leads
        // to the encoded bytes.
        if (image.bufferView < 0) throw ScanModelError("GLB image is not stored in the file");
        const tinygltf::BufferView& v = reader.view(image.bufferView);
        model.atlas = reader.slice(v.byteOffset, 1, v.byteLength);
        std::size_t uvCount = 0;
        model.uvs = scanGlbValues<float>(reader.bytesOf(*texcoord, 8, &uvCount));
        // Read per vertex when painted; more than the vertices have are no part of the model.
        if (uvCount < vertexCount) throw ScanModelError("GLB has too few texture coordinates");
        // Two floats for each vertex.
        model.uvs->resize(qsizetype(vertexCount) * 2);
    }

    if (const std::optional<int> color = attribute("COLOR_0")) {
        std::size_t colorCount = 0;
        model.colors = reader.bytesOf(*color, 4, &colorCount);
        if (colorCount < vertexCount) throw ScanModelError("GLB has too few colours");
        model.colors.truncate(qsizetype(vertexCount) * 4);
    } else {
        // Without colours each vertex gets four bytes of 255, opaque white.
        model.colors = QByteArray(qsizetype(vertexCount) * 4, char(0xff));
    }

    if (primitive.indices >= 0) {
        QList<quint32> indices = scanGlbValues<quint32>(reader.bytesOf(primitive.indices, 4));
        // Triangles are drawn three indices at a time: a lone one or two at the end is damage.
        if (indices.size() % 3 != 0) throw ScanModelError("GLB has a bad index");
        // With 4 vertices, index 3 passes and 4 throws, so whoever follows an index finds a vertex
        // there.
        for (quint32 index : indices)
            if (index >= vertexCount) throw ScanModelError("GLB has a bad index");
        model.indices = std::move(indices);
    }
    return model;
}

// Answers the smallest x, y, z and then the largest: (1,2,3) and (-1,5,3) give -1, 2, 3, 1, 5, 3.
std::array<double, 6> ScanModel::bounds() const
{
    const double inf = std::numeric_limits<double>::infinity();
    // Starts inside out, so the first number on an axis replaces both of its ends.
    std::array<double, 6> b{inf, inf, inf, -inf, -inf, -inf};
    for (qsizetype i = 0; i + 2 < positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const double v = positions[i + k];
            if (std::isnan(v)) continue;
            b[k] = std::min(b[k], v);
            b[k + 3] = std::max(b[k + 3], v);
        }
    // An axis that met no number is still inside out; it becomes 0 to 0, so an empty model has a
    // box at the origin rather than an infinite one.
    for (int k = 0; k < 3; ++k)
        if (b[k] > b[k + 3]) b[k] = b[k + 3] = 0;
    return b;
}
