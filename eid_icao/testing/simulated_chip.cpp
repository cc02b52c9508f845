/*
 * Plays a chip's file system for tests: a command is logged in sent, may be taken over by
 * intercept, and is otherwise split by hand as a short APDU. SELECT moves two pieces of state, the
 * current directory and the selected file, and a read depends on both, so it needs an earlier
 * SELECT. The builders further down make data groups and an EF.SOD whose hashes match them, and
 * standardChip loads these into the application.
 */
#include "simulated_chip.h"

#include "tlv.h"

#include <QCryptographicHash>

namespace {

// Goes through unsigned char because a plain char may be signed; a byte such as 0xB0 would then
// turn negative and match no instruction code.
int simByte(const QByteArray& b, qsizetype i) { return static_cast<unsigned char>(b[i]); }

QByteArray simSw(int sw) { return QByteArray().append(char(sw >> 8)).append(char(sw & 0xFF)); }

} // namespace

QCoro::Task<QByteArray> SimulatedChip::transmit(QByteArray command) { co_return answer(command); }

int SimulatedChip::countOf(int ins) const
{
    int n = 0;
    for (const QByteArray& c : sent) n += c.size() > 1 && simByte(c, 1) == ins;
    return n;
}

QByteArray SimulatedChip::answer(const QByteArray& command)
{
    // Logged before intercept runs, so countOf also sees the commands a test answers itself.
    sent.push_back(command);
    if (intercept)
        if (auto own = intercept(command)) return *own;
    if (command.size() < 4) return simSw(0x6700);
    const int ins = simByte(command, 1), p1 = simByte(command, 2), p2 = simByte(command, 3);
    const QByteArray data = command.size() > 5 ? command.mid(5, simByte(command, 4)) : QByteArray();
    // Le is the fifth byte of a five-byte command, or else the byte after the data: 00 B0 00 00 04
    // asks for 4. An absent Le and a zero one both end up as 256.
    const int le = command.size() == 5 ? simByte(command, 4) : command.size() > 5 + data.size() ? simByte(command, 5 + data.size()) : 0;
    const int wanted = le == 0 ? 256 : le;
    if (ins == 0xA4) {
        if (p1 == 0x00 && (data.isEmpty() || data == QByteArray::fromHex("3F00"))) {
            _inApplication = false;
            // The selection goes with the directory, since readAt looks _selected up in the map of
            // the current one.
            _selected.reset();
            return simSw(0x9000);
        }
        if (p1 == 0x04) {
            if (!hasApplication || data != QByteArray::fromHex("A0000002471001")) return simSw(0x6A82);
            _inApplication = true;
            _selected.reset();
            return simSw(0x9000);
        }
        if (p1 == 0x02 && data.size() == 2) {
            const int fid = simByte(data, 0) << 8 | simByte(data, 1);
            const auto& files = _inApplication ? applicationFiles : masterFiles;
            if (!files.count(fid)) return simSw(0x6A82);
            _selected = fid;
            return simSw(0x9000);
        }
        return simSw(0x6A86);
    }
    if (ins == 0xB0) return readAt(p1 << 8 | p2, wanted, false);
    if (ins == 0xB1) {
        // The offset object must fill the data exactly and hold at least two offset bytes: 54 02
        // 01 00 passes with 2 + 2 = 4 and gives offset 256.
        if (data.size() < 4 || simByte(data, 0) != 0x54 || simByte(data, 1) + 2 != data.size()) return simSw(0x6A80);
        qsizetype offset = 0;
        for (qsizetype i = 2; i < data.size(); ++i) offset = offset << 8 | simByte(data, i);
        return readAt(offset, wanted, true);
    }
    return simSw(0x6D00);
}

QByteArray SimulatedChip::readAt(qsizetype offset, int le, bool wrapped)
{
    if (!_selected) return simSw(0x6986);
    const auto& files = _inApplication ? applicationFiles : masterFiles;
    const QByteArray& file = files.at(*_selected);
    // An offset equal to the file size passes and yields no bytes with 6282; one beyond it is
    // refused.
    if (offset > file.size()) return simSw(0x6B00);
    // The wrapper of B1 counts against the expected length.
    const int room = wrapped ? le - (le - 2 < 128 ? 2 : le - 3 < 256 ? 3 : 4) : le;
    // With le 256 a wrapped read has room for 253 bytes, as 53 81 FD takes three; with le 100 it
    // has room for 98. A part cut by maxAnswer also falls short of room and so carries 6282.
    const QByteArray part = file.mid(offset, std::min(room, maxAnswer));
    const int sw = part.size() < room ? 0x6282 : 0x9000;
    return (wrapped ? ::tlv(0x53, part) : part) + simSw(sw);
}

namespace SimulatedChipFiles {

QString specimenMrz()
{
    return QStringLiteral("I<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\nERIKSSON<<ANNA<MARIA<<<<<<<<<<");
}

QByteArray dg1(const QString& mrz)
{
    return ::tlv(0x61, ::tlv(0x5F1F, QString(mrz).remove(QLatin1Char('\n')).toLatin1()));
}

QByteArray dg2(const QByteArray& image)
{
    QByteArray record = QByteArray("FAC\0", 4) + QByteArray("010\0", 4);
    const auto put = [](QByteArray& b, quint32 v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    // Twenty bytes of face information and twelve of image information precede the image. A
    // 2000-byte image gives a block of 2032 and, with the 14-byte record header, a record of 2046.
    const quint32 block = 20 + 12 + quint32(image.size());
    put(record, 14 + block, 4);
    put(record, 1, 2);
    put(record, block, 4);
    record.append(QByteArray(16, '\0')); // feature points, gender, eyes, hair, mask, expression, pose
    record.append(char(1)).append(char(0)); // full frontal, JPEG
    put(record, 480, 2);
    put(record, 640, 2);
    record.append(QByteArray(6, '\0'));
    record.append(image);
    const QByteArray header = ::tlv(0xA1, ::tlv(0x80, QByteArray::fromHex("0101")));
    const QByteArray bit = ::tlv(0x7F60, header + ::tlv(0x5F2E, record));
    return ::tlv(0x75, ::tlv(0x7F61, ::tlv(0x02, QByteArray::fromHex("01")) + bit));
}

QByteArray dg11(const QString& fullName, const QString& birth, const QString& place)
{
    const QByteArray list = ::tlv(0x5C, QByteArray::fromHex("5F0E5F2B5F11"));
    return ::tlv(0x6B, list + ::tlv(0x5F0E, fullName.toUtf8()) + ::tlv(0x5F2B, birth.toLatin1())
                                      + ::tlv(0x5F11, place.toUtf8()));
}

QByteArray sod(const std::vector<std::pair<IcaoDataGroup, QByteArray>>& groups)
{
    const QByteArray sha256 = tlv(0x30, tlv(0x06, QByteArray::fromHex("608648016503040201")));
    QByteArray hashes;
    for (const auto& [group, bytes] : groups)
        hashes += tlv(0x30, tlv(0x02, QByteArray(1, char(number(group))))
                                + tlv(0x04, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)));
    const QByteArray lds = tlv(0x30, tlv(0x02, QByteArray(1, '\0')) + sha256 + tlv(0x30, hashes));
    const QByteArray encapsulated = tlv(0x30, tlv(0x06, QByteArray::fromHex("678108010101")) + tlv(0xA0, tlv(0x04, lds)));
    const QByteArray signedData = tlv(0x30, tlv(0x02, QByteArray(1, '\3')) + tlv(0x31, sha256) + encapsulated + tlv(0x31, {}));
    return tlv(0x77, tlv(0x30, tlv(0x06, QByteArray::fromHex("2A864886F70D010702")) + tlv(0xA0, signedData)));
}

QByteArray jpegLike(int size)
{
    // Filler values stay at 250 or below, so no FF byte can pass for a marker in between. The
    // result has exactly the requested size from 6 bytes up.
    QByteArray bytes = QByteArray::fromHex("FFD8FFE0");
    while (bytes.size() < size - 2) bytes.append(char(bytes.size() * 7 % 251));
    return bytes + QByteArray::fromHex("FFD9");
}

SimulatedChip standardChip() { return standardChip(jpegLike(2000)); }

SimulatedChip standardChip(const QByteArray& faceImage)
{
    SimulatedChip chip;
    const QByteArray one = dg1(specimenMrz());
    const QByteArray two = dg2(faceImage);
    const QByteArray eleven = dg11(QStringLiteral("ERIKSSON<<ANNA<MARIA"), QStringLiteral("19740812"), QStringLiteral("BOLZANO/BOZEN (BZ)<ITALIA"));
    chip.applicationFiles[0x0101] = one;
    chip.applicationFiles[0x0102] = two;
    chip.applicationFiles[0x010B] = eleven;
    // Hashes the same byte arrays as stored above, outer tags included; a test that changes a file
    // afterwards leaves its hash here stale.
    chip.applicationFiles[0x011D] = sod({{IcaoDataGroup::dg1, one}, {IcaoDataGroup::dg2, two}, {IcaoDataGroup::dg11, eleven}});
    return chip;
}

} // namespace SimulatedChipFiles
