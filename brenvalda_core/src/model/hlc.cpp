/*
 * Turns clock stamps into text and back, and runs the clock that issues them. Fixed-width base-36
 * readers make tryParse refuse any spelling that pack would not write. HlcClock holds one greatest
 * stamp as milliseconds, counter and node: nowAt steps past it, while receive and restore pass
 * stamps from outside to adopt, which can only raise it. A saved stamp has to be restored before
 * the first now, or new stamps may sort below those issued before the restart.
 */
#include "model/hlc.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Fills the buffer from its end, lowest digit first; the do-while gives zero its one digit. With
// width 5, 36 becomes "00010". A negative value is written as 0, and a value with more digits than
// width is written in full, not cut.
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

// QChar::isDigit would also accept digits of other scripts, which readFixed36 would turn into
// wrong values.
bool isDigit36(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z');
}

// Exactly width lower-case base-36 digits.
std::optional<qint64> readFixed36(QStringView part, int width)
{
    if (part.size() != width) return std::nullopt;
    quint64 value = 0;
    for (const QChar c : part) {
        if (!isDigit36(c)) return std::nullopt;
        const char16_t u = c.unicode();
        const int d = u <= u'9' ? u - u'0' : u - u'a' + 10;
        // 13 digits can exceed 64 bits; anything past maxMillis is refused anyway.
        if (value > static_cast<quint64>(Hlc::maxMillis)) return std::nullopt;
        // The check above ran before this step, so the last digit can still carry the result past
        // maxMillis; tryParse therefore tests the milliseconds again.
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

bool Hlc::isValidNode(QStringView node)
{
    return !node.isEmpty() && node.size() <= maxNodeLength && std::all_of(node.begin(), node.end(), isDigit36);
}

std::optional<Hlc> Hlc::tryParse(const QString& text)
{
    constexpr qsizetype nodeAt = millisWidth + 1 + counterWidth + 1;
    // The size test comes first: it ensures that the separators at 13 and 19 and at least one node
    // character at 20 exist before they are read.
    if (text.size() <= nodeAt || text[millisWidth] != QLatin1Char('-') || text[nodeAt - 1] != QLatin1Char('-'))
        return std::nullopt;
    const QStringView view(text);
    const auto millis = readFixed36(view.left(millisWidth), millisWidth);
    const auto counter = readFixed36(view.mid(millisWidth + 1, counterWidth), counterWidth);
    if (!millis || !counter || *millis > maxMillis || !isValidNode(view.mid(nodeAt))) return std::nullopt;
    return Hlc{*millis, *counter, text.mid(nodeAt)};
}

Hlc Hlc::parse(const QString& text)
{
    if (auto stamp = tryParse(text)) return *std::move(stamp);
    throw HlcFormatError("Invalid HLC: \"" + text.left(80).toStdString() +
                         "\" is not 13 and 5 lower-case base-36 digits and a node, joined by \"-\"");
}

qint64 HlcClock::systemMillis() { return QDateTime::currentMSecsSinceEpoch(); }

HlcClock::HlcClock(QString node, WallClock wall, qint64 maxLeadMillis)
    : node_(std::move(node)), wall_(std::move(wall)), maxLeadMillis_(maxLeadMillis)
{
}

Hlc HlcClock::now() { return nowAt(wall_()); }

// The wall time counts only when it is beyond the last stamp, otherwise the counter steps. After
// 1000 ms with counter 4, a wall time of 990 gives 1000 and 5, and 1001 gives 1001 and 0.
Hlc HlcClock::nowAt(qint64 wallMillis)
{
    wallMillis = std::clamp<qint64>(wallMillis, 0, Hlc::maxMillis);
    if (wallMillis > lastMillis_) {
        lastMillis_ = wallMillis;
        lastCounter_ = 0;
    } else if (lastCounter_ < Hlc::maxCounter) {
        ++lastCounter_;
    } else if (lastMillis_ < Hlc::maxMillis) {
        // Counter full while the wall clock stands still or lags: borrow the next millisecond.
        ++lastMillis_;
        lastCounter_ = 0;
    } else {
        // Never wrap below the stamps already given.
        throw std::overflow_error("The clock has no later stamp to give");
    }
    // The last stamp may have been a received one with another node; last() must now report ours.
    lastNode_ = node_;
    return Hlc{lastMillis_, lastCounter_, node_};
}

bool HlcClock::receive(const Hlc& stamp)
{
    if (stamp.atMillis < 0 || stamp.atMillis > Hlc::maxMillis || stamp.counter < 0) return false;
    // A stamp exactly at the lead still passes: with a lead of 600000 and the wall at 1000000,
    // 1600000 is taken and 1600001 refused.
    if (stamp.atMillis - maxLeadMillis_ > wall_()) return false;
    adopt(stamp);
    return true;
}

void HlcClock::restore(const Hlc& last)
{
    if (last.atMillis < 0 || last.atMillis > Hlc::maxMillis || last.counter < 0) return;
    adopt(last);
}

void HlcClock::adopt(const Hlc& stamp)
{
    qint64 millis = stamp.atMillis;
    qint64 counter = stamp.counter;
    if (counter > Hlc::maxCounter && millis < Hlc::maxMillis) {
        // A counter wider than ours: count it as the next millisecond so ours stays above.
        ++millis;
        counter = 0;
    }
    const Hlc seen{millis, counter, stamp.node};
    // Below 0 means no stamp yet, so the first is taken whatever its value; an equal or older one
    // changes nothing.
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

// bounded(36) gives 0 to 35, one index per digit, so the ten characters form a node that
// isValidNode accepts.
QString newNodeId()
{
    QString id;
    id.reserve(10);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 10; ++i) id.append(QLatin1Char(digits[random->bounded(36)]));
    return id;
}
