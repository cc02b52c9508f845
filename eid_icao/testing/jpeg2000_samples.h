#pragma once

// Pictures for tests of JPEG 2000 decoding: sample images as PNM files, encoded by the command-line
// encoder in a temporary folder, and JP2 boxes built around a codestream.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>

#include <vector>

namespace Jpeg2000Samples {

inline QString encoderPath() { return QStandardPaths::findExecutable(QStringLiteral("opj_compress")); }

// The image in `input` (named so that the extension gives its format) encoded with `arguments`
// into a file with the extension `outputExtension` ("j2k" or "jp2"); empty when encoding failed.
inline QByteArray encode(const QString& inputName, const QByteArray& input, const QString& outputExtension, const QStringList& arguments)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(inputName));
    if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size()) return {};
    in.close();
    const QString out = dir.filePath(QStringLiteral("out.") + outputExtension);
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(encoderPath(), QStringList{QStringLiteral("-i"), in.fileName(), QStringLiteral("-o"), out} + arguments);
    if (!encoder.waitForFinished(30000) || encoder.exitCode() != 0) return {};
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly)) return {};
    return result.readAll();
}

// Samples of `channels` values per pixel, 8 or 16 bits wide by maxval.
inline QByteArray pnm(int width, int height, int channels, int maxval, const std::vector<int>& samples)
{
    QByteArray file;
    if (channels == 1 || channels == 3)
        file = QStringLiteral("P%1\n%2 %3\n%4\n").arg(channels == 1 ? 5 : 6).arg(width).arg(height).arg(maxval).toLatin1();
    else
        file = QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH %3\nMAXVAL %4\nTUPLTYPE %5\nENDHDR\n")
                   .arg(width).arg(height).arg(channels).arg(maxval)
                   .arg(channels == 2 ? QStringLiteral("GRAYSCALE_ALPHA") : QStringLiteral("RGB_ALPHA"))
                   .toLatin1();
    for (int v : samples) {
        if (maxval > 255) file.append(char(v >> 8));
        file.append(char(v & 0xFF));
    }
    return file;
}

inline QString pnmName(int channels) { return channels == 1 ? QStringLiteral("in.pgm") : channels == 3 ? QStringLiteral("in.ppm") : QStringLiteral("in.pam"); }

// A smooth picture with some edges, so that lossy coding stays close.
inline std::vector<int> picture(int width, int height, int channels)
{
    std::vector<int> s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                int v = (x * 5 + y * 3 + c * 60) % 256;
                if ((x / 8 + y / 8) % 2 == 0) v = 255 - v;
                s.push_back(c == 3 || (channels == 2 && c == 1) ? (x * 255) / std::max(1, width - 1) : v);
            }
    return s;
}

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}
inline QByteArray be32(quint32 v) { return bytesOf({int(v >> 24), int(v >> 16), int(v >> 8), int(v)}); }
inline QByteArray be16(quint16 v) { return bytesOf({v >> 8, v}); }
inline QByteArray box(const char* type, const QByteArray& content) { return be32(quint32(8 + content.size())) + QByteArray(type, 4) + content; }

// A JP2 file: signature, file type, a header box with `headerBoxes`, then the codestream.
inline QByteArray jp2(const QByteArray& codestream, const QByteArray& headerBoxes)
{
    return QByteArray::fromHex("0000000C6A5020200D0A870A") + box("ftyp", QByteArray("jp2 ") + be32(0) + QByteArray("jp2 "))
        + box("jp2h", headerBoxes) + box("jp2c", codestream);
}

inline QByteArray colr(quint32 enumCs) { return box("colr", QByteArray::fromHex("010000") + be32(enumCs)); }

// The codestream inside a JP2 file (the content of its jp2c box).
inline QByteArray codestreamOf(const QByteArray& jp2File)
{
    const qsizetype at = jp2File.indexOf("jp2c");
    return at < 0 ? QByteArray() : jp2File.mid(at + 4);
}

} // namespace Jpeg2000Samples
