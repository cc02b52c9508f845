/*
 * Turns stamps of milliseconds, counter and node into text and back, and runs the clock that
 * issues them. The clock keeps the position it has reached in lastMillis_, lastCounter_ and
 * lastNode_. nowAt moves that position one step for a stamp of its own, while receive lifts it to
 * a higher stamp from elsewhere, so what is issued next builds on both.
 */
#include "sync/hlc.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

namespace {

constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Fills the buffer from its end, lowest digit first; a qint64 needs at most 13 base-36 digits, so
// 16 places are enough. The width is a minimum: 37 with width 4 gives "0011", while a longer
// number is written in full. A negative value is written as 0.
void appendBase36(QString& out, qint64 value, int width)
{
    char buffer[16];
    int at = 16;
    auto rest = static_cast<quint64>(value < 0 ? 0 : value);
    do {
        buffer[--at] = digits[rest % 36];
        rest /= 36;
    } while (rest != 0);
    for (int pad = width - (16 - at); pad > 0; --pad) out.append(QLatin1Char('0'));
    out.append(QLatin1StringView(buffer + at, 16 - at));
}

std::optional<qint64> readBase36(QStringView part)
{
    if (part.isEmpty()) return std::nullopt;
    quint64 value = 0;
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9') d = u - u'0';
        else if (u >= u'a' && u <= u'z') d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'Z') d = u - u'A' + 10;
        else return std::nullopt;
        // Tested before the multiplication, so that value * 36 + d can neither wrap round nor pass
        // the largest qint64.
        if (value > (limit - static_cast<quint64>(d)) / 36) return std::nullopt;
        value = value * 36 + static_cast<quint64>(d);
    }
    return static_cast<qint64>(value);
}

} // namespace

QString Hlc::pack() const
{
    QString out;
    out.reserve(millisWidth + counterWidth + 2 + node.size());
    appendBase36(out, atMillis, millisWidth);
    out.append(QLatin1Char('-'));
    appendBase36(out, counter, counterWidth);
    out.append(QLatin1Char('-'));
    out.append(node);
    return out;
}

std::optional<Hlc> Hlc::tryParse(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    if (first < 0) return std::nullopt;
    const qsizetype second = text.indexOf(QLatin1Char('-'), first + 1);
    if (second < 0) return std::nullopt;
    const auto millis = readBase36(QStringView(text).left(first));
    const auto counter = readBase36(QStringView(text).mid(first + 1, second - first - 1));
    if (!millis || !counter) return std::nullopt;
    // Only the first two dashes separate parts: "1-2-a-b" has the node "a-b", and the node may
    // also be empty.
    return Hlc{*millis, *counter, text.mid(second + 1)};
}

Hlc Hlc::parse(const QString& text)
{
    if (text.count(QLatin1Char('-')) < 2) throw HlcFormatError("Invalid HLC");
    if (auto stamp = tryParse(text)) return *std::move(stamp);
    throw HlcFormatError("Invalid HLC: \"" + text.toStdString() + "\" has a part that is no base-36 number");
}

qint64 HlcClock::systemMillis() { return QDateTime::currentMSecsSinceEpoch(); }

HlcClock::HlcClock(QString node, WallClock wall) : node_(std::move(node)), wall_(std::move(wall)) {}

Hlc HlcClock::now() { return nowAt(wall_()); }

// With the last stamp at 1000 ms and counter 4, a wall time of 990 gives 1000 and 5, and a wall
// time of 1001 gives 1001 and 0.
Hlc HlcClock::nowAt(qint64 wallMillis)
{
    wallMillis = std::max<qint64>(wallMillis, 0);
    if (wallMillis > lastMillis_) {
        lastMillis_ = wallMillis;
        lastCounter_ = 0;
    } else if (lastCounter_ < Hlc::maxCounter) {
        ++lastCounter_;
    } else {
        // Counter full while the wall clock stands still or lags: borrow the next millisecond.
        ++lastMillis_;
        lastCounter_ = 0;
    }
    // receive may have left another node's name here.
    lastNode_ = node_;
    return Hlc{lastMillis_, lastCounter_, node_};
}

void HlcClock::receive(const Hlc& stamp)
{
    qint64 millis = stamp.atMillis;
    qint64 counter = stamp.counter;
    // At the largest qint64 the increment would overflow, so such a stamp keeps its counter.
    if (counter > Hlc::maxCounter && millis < std::numeric_limits<qint64>::max()) {
        // A counter wider than ours: count it as the next millisecond so ours stays above.
        ++millis;
        counter = 0;
    }
    const Hlc seen{millis, counter, stamp.node};
    // A negative lastMillis_ means that nothing was issued or received yet; after that, a stamp
    // that is not higher changes nothing.
    if (lastMillis_ < 0 || Hlc{lastMillis_, lastCounter_, lastNode_} < seen) {
        lastMillis_ = millis;
        lastCounter_ = counter;
        lastNode_ = stamp.node;
    }
}

bool HlcClock::receive(const QString& packed)
{
    const auto stamp = Hlc::tryParse(packed);
    if (!stamp) return false;
    receive(*stamp);
    return true;
}

std::optional<Hlc> HlcClock::last() const
{
    if (lastMillis_ < 0) return std::nullopt;
    return Hlc{lastMillis_, lastCounter_, lastNode_};
}

QString newNodeId()
{
    QString id;
    id.reserve(10);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 10; ++i) id.append(QLatin1Char(digits[random->bounded(36)]));
    return id;
}
