/*
 * Converts between typed text, stored JSON numbers and doubles, and computes the scale on which
 * the envelope chart is drawn. Text goes through parse to Json and comes back through number and
 * fmt. EnvelopeGeom::of fixes the value ranges and the plot rectangle first; at, xLines and yLines
 * then depend on both being filled.
 */
#include "ui/admin/envelope_values.h"

#include "model/number.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

std::optional<Json> MbEdit::parse(const QString& text)
{
    // Masses are typed with blanks between the thousands ("3 603,5").
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    const std::optional<Number> typed = Numbers::parse(QString(text).remove(blanks));
    return typed ? std::optional(typed->toJson()) : std::nullopt;
}

std::optional<double> MbEdit::parseNumber(const QString& text)
{
    const auto v = parse(text);
    return v ? number(*v) : std::nullopt;
}

QString MbEdit::fmt(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value)) return {};
    // Below 9.0e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow. So
    // 12.0 gives "12", while 12.5 falls through to the shortest form.
    if (*value == std::round(*value) && std::fabs(*value) < 9.0e15) return QString::number(static_cast<qint64>(std::round(*value)));
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

QString MbEdit::fmt(const Json& value) { return fmt(number(value)); }

QString MbEdit::fmt(double value) { return fmt(std::optional<double>(value)); }

std::optional<double> MbEdit::number(const Json& value)
{
    // A whole JSON number may be held as signed or unsigned, so both are tried before the real.
    if (value.is_int64()) return static_cast<double>(value.as_int64());
    if (value.is_uint64()) return static_cast<double>(value.as_uint64());
    if (value.is_double()) return value.as_double();
    return std::nullopt;
}

double MbEdit::niceStep(double span)
{
    // Written as a negation so that NaN is caught along with zero and negative spans, before the
    // logarithm.
    if (!(span > 0)) return 1;
    const double target = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    // For a span of 1200 the target is 240 and the power 100; 100 and 200 are too small, so the
    // step is 250. The tiny tolerance keeps a rounding error from skipping a factor that fits
    // exactly.
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * power >= target * (1 - 1e-12)) return f * power;
    return 10 * power;
}

QList<JsonArray> MbEdit::points(const Json& value, int minValues)
{
    QList<JsonArray> out;
    const auto* list = value.if_array();
    if (!list) return out;
    for (const Json& e : *list) {
        const auto* p = e.if_array();
        // Unfit elements are dropped without notice. Longer ones are kept whole, and their values
        // beyond minValues are not checked.
        if (!p || static_cast<int>(p->size()) < minValues) continue;
        bool numbers = true;
        for (int i = 0; i < minValues; ++i) numbers = numbers && number((*p)[static_cast<std::size_t>(i)]).has_value();
        if (numbers) out.append(*p);
    }
    return out;
}

JsonArray MbEdit::toJson(const QList<JsonArray>& points)
{
    JsonArray out;
    for (const JsonArray& p : points) out.emplace_back(p);
    return out;
}

EnvelopeGeom EnvelopeGeom::of(const QList<JsonArray>& points, std::optional<double> emptyMass, std::optional<double> emptyCg,
                              std::optional<double> mtom, QSizeF size)
{
    QList<double> xs;
    QList<double> ys;
    for (const JsonArray& p : points) {
        ys.append(MbEdit::number(p[0]).value_or(0));
        xs.append(MbEdit::number(p[1]).value_or(0));
        xs.append(MbEdit::number(p[2]).value_or(0));
    }
    if (emptyCg) xs.append(*emptyCg);
    if (emptyMass) ys.append(*emptyMass);
    if (mtom && *mtom > 0) ys.append(*mtom);
    EnvelopeGeom g;
    // With no arm or no mass to show, the default geometry is returned. Its ranges are zero wide,
    // so at must not be used on it.
    if (xs.isEmpty() || ys.isEmpty()) return g;
    const auto [xMin, xMax] = std::minmax_element(xs.begin(), xs.end());
    const auto [yMin, yMax] = std::minmax_element(ys.begin(), ys.end());
    // The minimum margins keep a range from collapsing when its values are equal. Masses from 1800
    // to 2800 get 100 on each side, while arms from 100 to 200 get 20, since 12 is below the
    // minimum.
    const double xPad = std::max((*xMax - *xMin) * 0.12, 20.0);
    const double yPad = std::max((*yMax - *yMin) * 0.10, 50.0);
    g.xLo = *xMin - xPad;
    g.xHi = *xMax + xPad;
    g.yLo = *yMin - yPad;
    g.yHi = *yMax + yPad;
    // The fixed margins hold the axis labels; a size of 300 by 200 leaves a plot of 234 by 158.
    g.plot = QRectF(52, 12, std::max(1.0, size.width() - 52 - 14), std::max(1.0, size.height() - 12 - 30));
    return g;
}

QPointF EnvelopeGeom::at(double x, double y) const
{
    // Screen y grows downwards, so the mass is subtracted from the plot's bottom edge.
    return {plot.left() + (x - xLo) / (xHi - xLo) * plot.width(), plot.top() + plot.height() - (y - yLo) / (yHi - yLo) * plot.height()};
}

namespace {
QList<double> envelopeGridLines(double lo, double hi)
{
    QList<double> out;
    const double step = MbEdit::niceStep(hi - lo);
    // From 1700 to 2900 the step is 250, and the lines fall at 1750, 2000, 2250, 2500 and 2750.
    // The small offsets keep a line that lies exactly on either limit despite rounding.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9; v += step) out.append(v);
    return out;
}
} // namespace

QList<double> EnvelopeGeom::xLines() const { return envelopeGridLines(xLo, xHi); }
QList<double> EnvelopeGeom::yLines() const { return envelopeGridLines(yLo, yHi); }
