#pragma once

// The icon font's ligatures read from its tables: which glyph the font draws for each icon
// name, as its shaping would find it, without shaping the name. Names the font draws as
// several glyphs are not among them.

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace IconLigatures {

// Name -> glyph; nullopt when the font's tables do not read as the plain ligature font it
// is taken for (its names are then shaped).
std::optional<QHash<QString, quint32>> read(QByteArrayView font);

} // namespace IconLigatures
