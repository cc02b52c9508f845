#pragma once

// JPEG 2000 pictures of a chip (a JP2 file or a bare codestream) decoded into 8-bit pixels that
// the PNG encoder takes as they are.

#include <QByteArray>

struct DecodedImage
{
    int width = 0;
    int height = 0;
    int channels = 0; // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    // width × height × channels bytes: rows from the top, the channels of a pixel side by side.
    QByteArray pixels;
};

// The whole image at full resolution with all layers. Chip data is untrusted: anything that does
// not decode, or is larger than the limits, fails with a FormatError and nothing else.
DecodedImage decodeJpeg2000(const QByteArray& bytes);
