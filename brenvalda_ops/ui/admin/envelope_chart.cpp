#include "ui/admin/envelope_chart.h"

#include "ui/widgets/dialogs.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/paint_kit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QCoro::Task<> envelopeChartRemovePoint(QPointer<PointTable> table, QList<JsonArray> points, int index)
{
    if (index < 0 || index >= points.size()) co_return;
    QStringList values;
    for (const Json& v : points[index]) values << MbEdit::fmt(v);
    const bool ok = co_await confirm(table, QStringLiteral("Remove this point?"), values.join(QStringLiteral(" / ")),
                                     QStringLiteral("Remove"));
    if (!ok || !table) co_return;
    points.removeAt(index);
    table->offer(points);
}

QString envelopeChartPointKey(const JsonArray& point)
{
    QStringList parts;
    for (const Json& v : point) parts << MbEdit::fmt(v);
    return parts.join(QLatin1Char('/'));
}

} // namespace

PointTable::PointTable(PointTableOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(options_.key);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const int columns = static_cast<int>(options_.columns.size());
    grid->setColumnMinimumWidth(0, 28);
    grid->setColumnMinimumWidth(columns + 1, 40);
    for (int c = 0; c < columns; ++c) {
        auto* title = new QLabel(options_.columns[c]);
        title->setWordWrap(true);
        grid->addWidget(title, 0, c + 1);
        grid->setColumnStretch(c + 1, 1);
    }
    const QList<JsonArray> points = options_.points;
    for (int p = 0; p < points.size(); ++p) {
        auto* number = new QLabel(QString::number(p + 1));
        grid->addWidget(number, p + 1, 0);
        for (int c = 0; c < columns; ++c) {
            const QString shown = c < static_cast<int>(points[p].size()) ? MbEdit::fmt(points[p][static_cast<std::size_t>(c)]) : QString();
            QPointer<PointTable> self(this);
            auto* field = new AutoField(
                shown,
                [self, points, p, c](const QString& text) {
                    if (self) self->offer(withValue(points, p, c, text));
                },
                AutoFieldOptions{.keyboard = KeyboardKind::decimal, .dense = true});
            field->setObjectName(QStringLiteral("pt-%1-%2-%3").arg(p).arg(c).arg(envelopeChartPointKey(points[p])));
            grid->addWidget(field, p + 1, c + 1);
        }
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("pt-remove-%1").arg(p));
        remove->setIcon(materialIcon(QStringLiteral("remove_circle_outline")));
        remove->setToolTip(QStringLiteral("Remove point"));
        connect(remove, &QToolButton::clicked, this, [this, p] { removeAt(p); });
        grid->addWidget(remove, p + 1, columns + 1);
    }
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), options_.addLabel);
    add->setObjectName(QStringLiteral("pt-add"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this, columns] { offer(withAdded(options_.points, columns)); });
    grid->addWidget(add, static_cast<int>(points.size()) + 1, 1, 1, std::max(1, columns), Qt::AlignLeft);
}

QList<JsonArray> PointTable::withValue(const QList<JsonArray>& points, int point, int column, const QString& text)
{
    QList<JsonArray> out = points;
    if (point < 0 || point >= out.size() || column < 0) return out;
    JsonArray& p = out[point];
    while (static_cast<int>(p.size()) <= column) p.emplace_back(0);
    p[static_cast<std::size_t>(column)] = MbEdit::parse(text).value_or(Json(0));
    std::stable_sort(out.begin(), out.end(), [](const JsonArray& a, const JsonArray& b) {
        return MbEdit::number(a.empty() ? Json() : a[0]).value_or(0) < MbEdit::number(b.empty() ? Json() : b[0]).value_or(0);
    });
    return out;
}

QList<JsonArray> PointTable::withAdded(const QList<JsonArray>& points, int columns)
{
    QList<JsonArray> out = points;
    if (out.isEmpty()) {
        JsonArray zeros;
        for (int c = 0; c < columns; ++c) zeros.emplace_back(0);
        out.append(zeros);
        return out;
    }
    JsonArray next = out.last();
    if (!next.empty()) {
        const Json first = next[0];
        if (first.is_int64()) next[0] = first.as_int64() + 100;
        else next[0] = MbEdit::number(first).value_or(0) + 100;
    }
    out.append(next);
    return out;
}

void PointTable::offer(const QList<JsonArray>& after)
{
    if (options_.check) {
        const QString refusal = options_.check(options_.points, after);
        if (!refusal.isEmpty()) {
            showMessage(this, refusal, MessageOptions{.error = true});
            return;
        }
    }
    if (options_.changed) options_.changed(after);
}

void PointTable::removeAt(int index) { envelopeChartRemovePoint(QPointer<PointTable>(this), options_.points, index); }

EnvelopeChart::EnvelopeChart(EnvelopeChartInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setMinimumHeight(120);
}

void EnvelopeChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChart(painter, size());
}

void EnvelopeChart::paintChart(QPainter& painter, QSizeF size) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
    if (!drawsEnvelope()) {
        painter.fillPath(clip, pal.color(QPalette::AlternateBase));
        painter.setPen(pal.color(QPalette::WindowText));
        paintLabel(painter, QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap, tooFewText());
        return;
    }
    painter.setClipPath(clip);
    painter.fillRect(QRectF(QPointF(0, 0), size), pal.color(QPalette::Base));
    QList<JsonArray> sorted = inputs_.points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const JsonArray& a, const JsonArray& b) {
        return MbEdit::number(a[0]).value_or(0) < MbEdit::number(b[0]).value_or(0);
    });
    const EnvelopeGeom g = EnvelopeGeom::of(sorted, inputs_.emptyMass, inputs_.emptyCg, inputs_.mtom, size);
    const QColor text = pal.color(QPalette::WindowText);
    QColor label = text;
    label.setAlphaF(0.7);
    QFont small = painter.font();
    small.setPixelSize(10);
    painter.setFont(small);
    const auto drawLabel = [&painter](QPointF anchor, const QString& s, Qt::Alignment h) {
        const QFontMetricsF fm(painter.font());
        const double w = fm.horizontalAdvance(s);
        double left = anchor.x();
        if (h == Qt::AlignHCenter) left -= w / 2;
        if (h == Qt::AlignRight) left -= w;
        paintLabel(painter, QRectF(left, anchor.y() - fm.height() / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    const QColor grid = pal.color(QPalette::Mid);
    for (double x : g.xLines()) {
        const QPointF bottom = g.at(x, g.yLo);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(bottom.x(), g.plot.bottom()), QPointF(bottom.x(), g.plot.top()));
        painter.setPen(label);
        drawLabel(QPointF(bottom.x(), g.plot.bottom() + 12), QString::number(std::lround(x)), Qt::AlignHCenter);
    }
    for (double y : g.yLines()) {
        const QPointF at = g.at(g.xLo, y);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(g.plot.left(), at.y()), QPointF(g.plot.right(), at.y()));
        painter.setPen(label);
        drawLabel(QPointF(g.plot.left() - 6, at.y()), QString::number(std::lround(y)), Qt::AlignRight);
    }
    painter.setPen(label);
    drawLabel(QPointF(g.plot.right(), size.height() - 6), inputs_.axisTitle, Qt::AlignRight);
    drawLabel(QPointF(6, 8), QStringLiteral("kg"), Qt::AlignLeft);

    const QColor blue = QColor::fromRgba(0xFF0B4584);
    QPolygonF outline;
    for (const JsonArray& p : sorted) outline << g.at(MbEdit::number(p[1]).value_or(0), MbEdit::number(p[0]).value_or(0));
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        outline << g.at(MbEdit::number((*it)[2]).value_or(0), MbEdit::number((*it)[0]).value_or(0));
    QColor fill = blue;
    fill.setAlphaF(0.18);
    painter.setBrush(fill);
    QPen edge(blue, 2.2);
    edge.setJoinStyle(Qt::RoundJoin);
    painter.setPen(edge);
    painter.drawPolygon(outline);
    painter.setPen(Qt::NoPen);
    for (const QPointF& pt : outline) {
        painter.setBrush(blue);
        painter.drawEllipse(pt, 4, 4);
        painter.setBrush(Qt::white);
        painter.drawEllipse(pt, 2, 2);
    }
    if (inputs_.mtom && *inputs_.mtom > 0) {
        const QColor red = QColor::fromRgba(0xFFE31E24);
        const double y = g.at(g.xLo, *inputs_.mtom).y();
        painter.setPen(QPen(red, 1.4));
        for (double x = g.plot.left(); x < g.plot.right(); x += 8)
            painter.drawLine(QPointF(x, y), QPointF(std::min(x + 4, g.plot.right()), y));
        drawLabel(QPointF(g.plot.right() - 2, y - 9), QStringLiteral("MTOM %1").arg(std::lround(*inputs_.mtom)), Qt::AlignRight);
    }
    if (inputs_.emptyMass && inputs_.emptyCg) {
        const QPointF dot = g.at(*inputs_.emptyCg, *inputs_.emptyMass);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFFFF8A3D));
        painter.drawEllipse(dot, 6, 6);
        painter.setPen(text);
        const QString s = QStringLiteral("Empty %1 mm").arg(std::lround(*inputs_.emptyCg));
        if (dot.x() > size.width() - 90) drawLabel(QPointF(dot.x() - 9, dot.y()), s, Qt::AlignRight);
        else drawLabel(QPointF(dot.x() + 9, dot.y()), s, Qt::AlignLeft);
    }
}
