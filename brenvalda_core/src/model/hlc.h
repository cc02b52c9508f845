#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <functional>
#include <optional>
#include <stdexcept>

// A packed stamp that cannot be read.
class HlcFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// A hybrid logical clock stamp: wall-clock milliseconds, a counter for stamps within one
// millisecond, and the node (device) that issued it.
//
// Packed text: the milliseconds as 13 and the counter as 5 lower-case base-36 digits, zero
// padded, then the node (1 to 32 lower-case base-36 digits), joined by "-"
// ("00000m2k3x9qo-00004-a8d0k2m1zq"). Only this form is a stamp: with one spelling per
// stamp, text order is time order, and no text can sort above every real stamp.
struct Hlc
{
    static constexpr int millisWidth = 13;
    static constexpr int counterWidth = 5;
    // 36^5 - 1: the clock carries into the milliseconds before the counter gets wider.
    static constexpr qint64 maxCounter = 60466175;
    // 9999-12-31T23:59:59.999Z: no stamp is later.
    static constexpr qint64 maxMillis = 253402300799999;
    static constexpr int maxNodeLength = 32;

    qint64 atMillis = 0;
    qint64 counter = 0;
    QString node;

    QString pack() const;
    // Reads the packed form; throws HlcFormatError "Invalid HLC: …" for any other text
    // (upper case, other widths, a time past maxMillis, a node that is no base-36 word).
    static Hlc parse(const QString& text);
    static std::optional<Hlc> tryParse(const QString& text);
    static bool isCanonical(const QString& text) { return tryParse(text).has_value(); }
    // 1 to 32 lower-case base-36 digits.
    static bool isValidNode(QStringView node);

    // Time order: milliseconds, counter, then node, as the packed texts sort.
    auto operator<=>(const Hlc& other) const
    {
        if (auto c = atMillis <=> other.atMillis; c != 0) return c;
        if (auto c = counter <=> other.counter; c != 0) return c;
        return QString::compare(node, other.node) <=> 0;
    }
    bool operator==(const Hlc& other) const = default;
};

// The device clock that issues stamps. Every stamp is above every stamp it issued or
// received before, also when the wall clock goes back; its last stamp can be saved and
// restored so that this holds across restarts.
class HlcClock
{
public:
    using WallClock = std::function<qint64()>;

    // UTC milliseconds since 1970 from the system clock.
    static qint64 systemMillis();

    // A received stamp further ahead of the wall clock than this is refused (see receive).
    static constexpr qint64 defaultMaxLeadMillis = 10 * 60'000;

    explicit HlcClock(QString node, WallClock wall = &HlcClock::systemMillis,
                      qint64 maxLeadMillis = defaultMaxLeadMillis);

    const QString& node() const { return node_; }

    // The next stamp at the wall clock's time.
    Hlc now();
    // The next stamp for the given wall time (a value typed earlier keeps its typing time
    // unless the clock has already passed it).
    Hlc nowAt(qint64 wallMillis);
    QString nowPacked() { return now().pack(); }

    // Folds in a stamp seen on a record from elsewhere, so that later stamps sort after it.
    // A stamp more than the lead ahead of the wall clock, or past maxMillis, is refused
    // (false, no effect): one far-future stamp must not move this clock for good.
    bool receive(const Hlc& stamp);
    // The same for a packed stamp; false (and no effect) when the text is no stamp.
    bool receive(const QString& packed);

    // The greatest stamp issued or received so far (nullopt before the first).
    std::optional<Hlc> last() const;
    // Continues after its own saved last stamp (no lead bound); a restored stamp never moves
    // the clock back.
    void restore(const Hlc& last);

private:
    void adopt(const Hlc& stamp);

    QString node_;
    WallClock wall_;
    qint64 maxLeadMillis_;
    qint64 lastMillis_ = -1;
    qint64 lastCounter_ = 0;
    QString lastNode_;
};

// A new device node id: 10 random base-36 digits (0-9, a-z) from the system's secure source.
QString newNodeId();
