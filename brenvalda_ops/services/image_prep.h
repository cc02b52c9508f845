#pragma once

// Photos and logos made ready for storing: decoded, turned upright by their orientation tag,
// scaled down with averaging and encoded again. Each gives none for bytes that are no
// decodable image. They take a while on large photos: callers run them on a worker
// (QtConcurrent::run).

#include <QByteArray>

#include <optional>

struct CropSource {
    int width = 0;
    int height = 0;
    QByteArray jpeg;
};

// The longer side at most maxSide, JPEG of quality 80.
std::optional<QByteArray> prepareDocumentPhoto(const QByteArray& bytes, int maxSide = 1800);
// The longer side at most maxSide, PNG.
std::optional<QByteArray> prepareLogo(const QByteArray& bytes, int maxSide = 512);
// The longer side at most maxSide, JPEG of quality 90, with its size.
std::optional<CropSource> prepareForCrop(const QByteArray& bytes, int maxSide = 1600);
// The centred square of the shorter side, scaled down to size × size, JPEG of quality 82.
std::optional<QByteArray> prepareProfilePhoto(const QByteArray& bytes, int size = 480);
// The square of side `side` at (x, y), each clamped into the picture, scaled down to
// size × size, JPEG of quality 82.
std::optional<QByteArray> cropProfilePhoto(const QByteArray& jpeg, int side, int x, int y, int size = 480);
// The longer side at most 2800, JPEG of quality 80.
std::optional<QByteArray> prepareIdCardPhoto(const QByteArray& bytes);
