#include "line/price_text.h"

#include <cmath>

TypedPrice PriceText::read(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QChar(0x20AC));
    t.replace(u',', u'.');
    t = t.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return TypedPrice{.valid = false, .cents = std::nullopt};
    return TypedPrice{.valid = true, .cents = qint64(std::round(value * 100))};
}

QString PriceText::plain(std::optional<qint64> cents)
{
    if (!cents) return {};
    const qint64 euros = *cents / 100;
    const qint64 rest = *cents % 100;
    if (rest == 0) return QString::number(euros);
    return QString::number(euros) + u',' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}
