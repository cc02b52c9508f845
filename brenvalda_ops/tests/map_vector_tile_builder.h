/*
 * Encodes layers as nested protobuf messages from the inside out: a feature, a value or a layer is
 * finished in a string of its own before its parent takes it in as one field. Text properties turn
 * into pairs of indices into two lists that the features of a layer share, so those lists are
 * written once the features have filled them. Points become steps from a cursor.
 */
#pragma once

// Writes small vector tiles for tests and benchmarks: layers of features with text properties
// and geometry in tile units, encoded as the tile format's commands.

#include <protozero/pbf_writer.hpp>

#include <QByteArray>
#include <QPoint>

#include <map>
#include <string>
#include <vector>

struct MvtTestFeature {
    int type = 3; // 1 point, 2 line, 3 polygon
    std::map<std::string, std::string> properties;
    std::vector<std::vector<QPoint>> parts;
};

struct MvtTestLayer {
    std::string name;
    std::vector<MvtTestFeature> features;
    unsigned extent = 4096;
};

// Folds the sign into the lowest bit so that short steps back stay small numbers: 1 gives 2, -1
// gives 1, -3 gives 5.
inline std::uint32_t mvtTestZigzag(int v) { return std::uint32_t((v << 1) ^ (v >> 31)); }

inline QByteArray mvtTestTile(const std::vector<MvtTestLayer>& layers)
{
    std::string data;
    protozero::pbf_writer tile(data);
    for (const MvtTestLayer& layer : layers) {
        std::string layerData;
        protozero::pbf_writer l(layerData);
        l.add_uint32(15, 2);
        l.add_string(1, layer.name);
        std::vector<std::string> keys, values;
        // Equal strings share one entry; the index is the position at which the string was first
        // seen.
        auto indexOf = [](std::vector<std::string>& list, const std::string& s) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i] == s) return std::uint32_t(i);
            list.push_back(s);
            return std::uint32_t(list.size() - 1);
        };
        for (const MvtTestFeature& f : layer.features) {
            std::string featureData;
            protozero::pbf_writer fw(featureData);
            std::vector<std::uint32_t> tags;
            for (const auto& [k, v] : f.properties) {
                tags.push_back(indexOf(keys, k));
                tags.push_back(indexOf(values, v));
            }
            fw.add_packed_uint32(2, tags.begin(), tags.end());
            fw.add_enum(3, f.type);
            std::vector<std::uint32_t> geometry;
            // The cursor runs on from part to part and starts anew only with the next feature.
            QPoint cursor(0, 0);
            for (const std::vector<QPoint>& part : f.parts) {
                // A ring's repeated last point is dropped, since the close command stands for it:
                // a square of five points gives n = 4. A part needs at least one point, as part[0]
                // is read regardless.
                const std::size_t n = f.type == 3 && part.size() > 1 && part.front() == part.back() ? part.size() - 1 : part.size();
                geometry.push_back((1u & 7) | (1u << 3));
                geometry.push_back(mvtTestZigzag(part[0].x() - cursor.x()));
                geometry.push_back(mvtTestZigzag(part[0].y() - cursor.y()));
                cursor = part[0];
                if (n > 1) {
                    // The command sits in the low three bits and its repeat count above them:
                    // three line steps give 2 | 3 << 3 = 26.
                    geometry.push_back((2u & 7) | (std::uint32_t(n - 1) << 3));
                    for (std::size_t i = 1; i < n; ++i) {
                        geometry.push_back(mvtTestZigzag(part[i].x() - cursor.x()));
                        geometry.push_back(mvtTestZigzag(part[i].y() - cursor.y()));
                        cursor = part[i];
                    }
                }
                if (f.type == 3) geometry.push_back((7u & 7) | (1u << 3));
            }
            fw.add_packed_uint32(4, geometry.begin(), geometry.end());
            l.add_message(2, featureData);
        }
        for (const std::string& k : keys) l.add_string(3, k);
        for (const std::string& v : values) {
            std::string valueData;
            protozero::pbf_writer vw(valueData);
            vw.add_string(1, v);
            l.add_message(4, valueData);
        }
        l.add_uint32(5, layer.extent);
        tile.add_message(3, layerData);
    }
    return QByteArray(data.data(), qsizetype(data.size()));
}
