#pragma once

// PNG files from 8-bit samples (grey, grey and alpha, RGB, RGBA), so that faces decoded from
// JPEG 2000 can be shown.

#include <QByteArray>

// `samples` holds width × height × channels bytes, row after row. EidArgumentError for
// channels outside 1..4 or another sample count ("Expected N samples").
QByteArray encodePng(int width, int height, int channels, const QByteArray& samples);
