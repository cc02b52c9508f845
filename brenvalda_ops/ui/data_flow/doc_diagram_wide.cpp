/*
 * Lays out source boxes on the left and a paper with part boxes on the right, then paints curves
 * across the gap between them. The curves need the boxes' real places, so resize, show and layout
 * events queue a measurement that runs once control is back in the event loop. measure() turns the
 * boxes into rectangles in this widget's coordinates, lets docDiagramLinks compute the arrows and
 * repaints only when they differ from the stored ones. Painting just reads links_.
 */
#include "ui/theme/screen_colours.h"
#include "ui/data_flow/doc_diagram_wide.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

DocDiagramWide::DocDiagramWide(const DocKind& kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setObjectName(QStringLiteral("doc-diagram-wide"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget;
    auto* sources = new QVBoxLayout(column);
    sources->setContentsMargins(0, 0, 0, 0);
    sources->setSpacing(8);
    for (DocSource s : kind_.sources()) {
        const QColor c = DocSources::color(s);
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("doc-source"));
        box->setProperty("source", DocSources::label(s));
        box->setStyleSheet(QStringLiteral("QFrame#doc-source { background: %1; border: 1px solid %2; border-radius: 10px; }")
                               .arg(cssColour(withOpacity(c, 0.12)), cssColour(withOpacity(c, 0.7))));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(6);
        line->addWidget(new IconLabel(DocSources::icon(s), 16, c));
        QLabel* label = DataFlowUi::text(DocSources::label(s), 12.5, 600, c, true);
        line->addWidget(label, 1);
        sources->addWidget(box);
        // Keeps the box beside its source, so measure() can key the rectangles by source and
        // sourceBox() can find it.
        sources_.append({s, box});
    }
    sources->addStretch(1);
    row->addWidget(column, 4, Qt::AlignTop);
    // The empty middle is where the arrows run. Stretches 4, 2 and 6 share the width: where the
    // contents allow it, 600 units become 200, 100 and 300.
    row->addStretch(2);

    QWidget* paper = DataFlowUi::docPaper();
    auto* sheet = new QVBoxLayout(paper);
    sheet->setContentsMargins(8, 8, 8, 8);
    sheet->setSpacing(6);
    const ScreenColours& colours = ScreenColours::now();
    auto* bar = DataFlowUi::text(kind_.title.toUpper(), 11, 700, colours.onFill);
    bar->setAlignment(Qt::AlignCenter);
    // Replaces the style sheet that DataFlowUi::text set, so the text colour has to be given again
    // along with the fill.
    bar->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 3px;").arg(cssColour(colours.onFill), colours.docPartTitle.name()));
    sheet->addWidget(bar);
    for (int i = 0; i < kind_.parts.size(); ++i) {
        QFrame* box = DataFlowUi::docPartBox(kind_.parts[i], 12, 11.5);
        box->setObjectName(QStringLiteral("doc-part"));
        box->setProperty("part", i);
        sheet->addWidget(box);
        // One box is added per part, in order, so an index in parts_ is also the index in
        // kind_.parts; docDiagramLinks pairs the two by it.
        parts_.append(box);
    }
    row->addWidget(paper, 6, Qt::AlignTop);
}

QWidget* DocDiagramWide::sourceBox(DocSource source) const
{
    for (const auto& [s, box] : sources_)
        if (s == source) return box;
    // Reached for a source that none of this kind's boxes stands for; the caller must check for
    // null.
    return nullptr;
}

bool DocDiagramWide::event(QEvent* event)
{
    // The base class handles the event first. LayoutRequest is watched as well as Resize because
    // inner boxes can move, for example after a font change, while this widget keeps its size.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        scheduleMeasure();
    return handled;
}

void DocDiagramWide::scheduleMeasure()
{
    // One pending measurement serves all events that arrive before it runs, so a burst of resizes
    // costs one pass.
    if (measureQueued_) return;
    measureQueued_ = true;
    // After the frame's layout, as the boxes only have their places then.
    QTimer::singleShot(0, this, [self = QPointer<DocDiagramWide>(this)] {
        if (!self) return;
        // Cleared before measuring, so that an event raised by the measurement itself can queue
        // another one.
        self->measureQueued_ = false;
        self->measure();
    });
}

void DocDiagramWide::measure()
{
    if (width() <= 0 || height() <= 0) return;
    const auto rectOf = [this](QWidget* w) -> std::optional<QRectF> {
        // A box without a size has no place yet. mapTo is needed because the boxes sit inside the
        // column or the paper, and their own pos() is relative to those.
        if (!w || w->width() <= 0 || w->height() <= 0) return std::nullopt;
        return QRectF(QPointF(w->mapTo(this, QPoint(0, 0))), QSizeF(w->size()));
    };
    QList<std::optional<QRectF>> parts;
    // A part that cannot be measured keeps an empty entry, so the later parts do not slip to a
    // wrong index. Sources are looked up by key and can simply be left out.
    for (QWidget* p : parts_) parts.append(rectOf(p));
    QHash<int, QRectF> sources;
    for (const auto& [s, box] : sources_)
        if (const auto r = rectOf(box)) sources.insert(static_cast<int>(s), *r);
    QList<DocLink> links = docDiagramLinks(kind_, parts, sources);
    // Ends the cycle: equal arrows cause no repaint and leave linkChanges_ as it is.
    if (sameDocLinks(links, links_)) return;
    links_ = std::move(links);
    ++linkChanges_;
    update();
}

void DocDiagramWide::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const DocLink& link : links_) {
        const double dx = link.to.x() - link.from.x();
        QPainterPath curve(link.from);
        // Both control points lie halfway across, each at the height of its own end, so the curve
        // leaves and arrives level. From (200, 50) to (300, 150) they are (250, 50) and (250,
        // 150).
        curve.cubicTo(link.from.x() + dx / 2, link.from.y(), link.to.x() - dx / 2, link.to.y(), link.to.x(), link.to.y());
        p.setPen(QPen(withOpacity(link.color, 0.8), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(Qt::NoPen);
        p.setBrush(link.color);
        // The head has its tip on the part's left edge and reaches 7 units back, which suits the
        // curves because they arrive from the left.
        p.drawPolygon(QPolygonF({link.to, link.to + QPointF(-7, -4), link.to + QPointF(-7, 4)}));
        p.drawEllipse(link.from, 2.5, 2.5);
    }
}
