/*
 * Turns typed text into whole cents, cents back into text with a decimal comma, and stored JSON
 * numbers into cents. Both readers refuse negative amounts.
 */
#include "line/price_text.h"

#include "model/json_members.h"
#include "model/number.h"

#include <QRegularExpression>

#include <cmath>

TypedPrice PriceText::read(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QChar(0x20AC));
    t = t.trimmed();
    if (t.isEmpty()) return {};
    const TypedPrice invalid{.valid = false, .cents = std::nullopt};
    const std::optional<Number> typed = Numbers::parse(t);
    // The -1 sends text that does not parse into the same rejection as a negative price.
    const double value = typed ? typed->toDouble() : -1;
    if (value < 0 || value >= double(limitCents) / 100) return invalid;
    // From the digits as typed where they are plain: 0.285 as a double is 0.28499…, which rounds down.
    static const QRegularExpression plainDecimal(QStringLiteral("^\\+?([0-9]*)(?:[.,]([0-9]*))?$"));
    if (const QRegularExpressionMatch m = plainDecimal.match(t); m.hasMatch()) {
        // The padding guarantees three digits to index: "0.285" gives "285000", so 28 cents, and
        // the third digit 5 rounds up to 29.
        const QString fraction = m.captured(2) + QStringLiteral("000");
        qint64 cents = m.captured(1).toLongLong() * 100 + fraction.left(2).toLongLong();
        if (fraction.at(2) >= u'5') ++cents;
        // Rounding up can reach the limit even though the value passed the earlier test.
        if (cents >= limitCents) return invalid;
        return TypedPrice{.valid = true, .cents = cents};
    }
    return TypedPrice{.valid = true, .cents = qint64(std::round(value * 100))};
}

QString PriceText::plain(std::optional<qint64> cents)
{
    if (!cents) return {};
    const qint64 euros = *cents / 100;
    const qint64 rest = *cents % 100;
    if (rest == 0) return QString::number(euros);
    // Padded to two digits: 1205 gives "12,05", not "12,5".
    return QString::number(euros) + u',' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

std::optional<int> PriceText::storedCents(const JsonObject& map, std::string_view key)
{
    const std::optional<Number> n = Numbers::fromJson(JsonMembers::member(map, key));
    // The range is tested on the double before the value is narrowed to int.
    if (!n || n->toDouble() < 0 || n->toDouble() >= double(limitCents)) return std::nullopt;
    return static_cast<int>(n->toInt());
}
