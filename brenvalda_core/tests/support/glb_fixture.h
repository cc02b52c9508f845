#pragma once

// Writes small binary glTF files in the tests: a JSON text and a binary chunk in the layout the
// scan builder uses (positions, optional colours, uvs, indices and one embedded image).

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QtEndian>

#include <optional>

namespace glb_fixture {

inline void appendWord(QByteArray& out, quint32 v)
{
    char w[4];
    qToLittleEndian(v, w);
    out.append(w, 4);
}

// A chunk as it stands in the file; pads the data to 4 bytes like a writer does.
inline QByteArray chunk(const QByteArray& type, QByteArray data, char pad = ' ')
{
    while (data.size() % 4) data.append(pad);
    QByteArray out;
    appendWord(out, quint32(data.size()));
    out.append(type.leftJustified(4, '\0', true));
    out.append(data);
    return out;
}

inline QByteArray file(const QList<QByteArray>& chunks, quint32 version = 2)
{
    QByteArray out("glTF");
    appendWord(out, version);
    qsizetype total = 12;
    for (const QByteArray& c : chunks) total += c.size();
    appendWord(out, quint32(total));
    for (const QByteArray& c : chunks) out.append(c);
    return out;
}

inline QByteArray jsonChunk(const QJsonObject& json) { return chunk("JSON", QJsonDocument(json).toJson(QJsonDocument::Compact)); }
inline QByteArray binChunk(const QByteArray& data) { return chunk(QByteArray("BIN\0", 4), data, '\0'); }

struct Mesh {
    QList<float> positions;
    QByteArray colors; // empty: no COLOR_0
    std::optional<QList<quint32>> indices;
    QList<float> uvs;  // empty: no TEXCOORD_0
    QByteArray image;  // empty: no images
    // Added to the POSITION accessor's count, to make it run past its data.
    int extraPositions = 0;
};

// The JSON and the binary data of a mesh, each accessor in its own buffer view.
struct Parts {
    QJsonObject json;
    QByteArray bin;
};

inline Parts parts(const Mesh& mesh)
{
    QByteArray bin;
    QJsonArray views;
    QJsonArray accessors;
    auto add = [&](const QByteArray& data, int count, int componentType, const char* type) {
        while (bin.size() % 4) bin.append('\0');
        views.append(QJsonObject{{"buffer", 0}, {"byteOffset", int(bin.size())}, {"byteLength", int(data.size())}});
        bin.append(data);
        if (!type) return int(views.size() - 1);
        accessors.append(QJsonObject{{"bufferView", int(views.size() - 1)}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return int(accessors.size() - 1);
    };
    auto floats = [](const QList<float>& v) { return QByteArray(reinterpret_cast<const char*>(v.constData()), v.size() * 4); };
    QJsonObject attributes;
    attributes["POSITION"] = add(floats(mesh.positions), int(mesh.positions.size() / 3) + mesh.extraPositions, 5126, "VEC3");
    if (!mesh.colors.isEmpty()) attributes["COLOR_0"] = add(mesh.colors, int(mesh.colors.size() / 4), 5121, "VEC4");
    if (!mesh.uvs.isEmpty()) attributes["TEXCOORD_0"] = add(floats(mesh.uvs), int(mesh.uvs.size() / 2), 5126, "VEC2");
    QJsonObject primitive{{"attributes", attributes}};
    if (mesh.indices)
        primitive["indices"] = add(QByteArray(reinterpret_cast<const char*>(mesh.indices->constData()), mesh.indices->size() * 4),
                                   int(mesh.indices->size()), 5125, "SCALAR");
    QJsonObject json{{"asset", QJsonObject{{"version", "2.0"}}},
                     {"meshes", QJsonArray{QJsonObject{{"primitives", QJsonArray{primitive}}}}}};
    if (!mesh.image.isEmpty()) {
        const int view = add(mesh.image, 0, 0, nullptr);
        json["images"] = QJsonArray{QJsonObject{{"bufferView", view}, {"mimeType", "image/png"}}};
    }
    json["bufferViews"] = views;
    json["accessors"] = accessors;
    json["buffers"] = QJsonArray{QJsonObject{{"byteLength", int(bin.size())}}};
    return {json, bin};
}

inline QByteArray glb(const Mesh& mesh)
{
    const Parts p = parts(mesh);
    return file({jsonChunk(p.json), binChunk(p.bin)});
}

} // namespace glb_fixture
