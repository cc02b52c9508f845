#include "ui/data_flow/doc_diagram.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace DataFlowUi {

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QLabel* text(const QString& text, double pixels, int weight, const QColor& color, bool wrap)
{
    auto* label = new QLabel(text);
    label->setFont(sizedFont(label->font(), pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(color)));
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace DataFlowUi

namespace {

QWidget* docDiagramPaper()
{
    auto* paper = new QFrame;
    paper->setObjectName(QStringLiteral("doc-paper"));
    paper->setStyleSheet(QStringLiteral("QFrame#doc-paper { background: %1; border-radius: 6px; }").arg(ScreenColours::now().docPaper.name()));
    return paper;
}

QFrame* docDiagramPartBox(const DocPart& part, double titlePx, double detailPx)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("doc-part"));
    box->setStyleSheet(QStringLiteral("QFrame#doc-part { background: transparent; border: 1px solid %1; border-radius: 0; }")
                           .arg(ScreenColours::now().docPartBorder.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    layout->addWidget(DataFlowUi::text(part.title, titlePx, 700, ScreenColours::now().docPartTitle, true));
    layout->addWidget(DataFlowUi::text(part.detail, detailPx, 400, ScreenColours::now().docPartDetail, true));
    return box;
}

// A source's name in its colour behind a small left arrow, on the surface colour.
QWidget* docDiagramChip(DocSource source, const QColor& surface)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("doc-chip"));
    chip->setStyleSheet(QStringLiteral("QFrame#doc-chip { background: %1; border-radius: 8px; }").arg(DataFlowUi::rgba(surface)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 8, 2);
    row->setSpacing(3);
    row->addWidget(new IconLabel(QStringLiteral("west"), 12, DocSources::color(source)));
    row->addWidget(DataFlowUi::text(DocSources::label(source), 11, 600, DocSources::color(source)));
    return chip;
}

QLabel* docDiagramTitle(const QString& icon, const QString& text, const QColor& primary, QHBoxLayout*& row, QWidget* parent)
{
    row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new IconLabel(icon, 16, primary, parent));
    QLabel* label = DataFlowUi::text(text, 12, 700, primary);
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    row->addWidget(label, 1);
    return label;
}

} // namespace

DataFlowGlass::DataFlowGlass(QColor border, QWidget* parent) : QFrame(parent), border_(border)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void DataFlowGlass::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_.isValid() ? border_ : theme.scheme.outlineVariant, 1));
    p.setBrush(theme.scheme.surfaceContainerHigh);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- Wide diagram ----------------------------------------------------------------------------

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
                               .arg(DataFlowUi::rgba(withOpacity(c, 0.12)), DataFlowUi::rgba(withOpacity(c, 0.7))));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(6);
        line->addWidget(new IconLabel(DocSources::icon(s), 16, c));
        QLabel* label = DataFlowUi::text(DocSources::label(s), 12.5, 600, c, true);
        line->addWidget(label, 1);
        sources->addWidget(box);
        sources_.append({s, box});
    }
    sources->addStretch(1);
    row->addWidget(column, 4, Qt::AlignTop);
    row->addStretch(2);

    QWidget* paper = docDiagramPaper();
    auto* sheet = new QVBoxLayout(paper);
    sheet->setContentsMargins(8, 8, 8, 8);
    sheet->setSpacing(6);
    const ScreenColours& colours = ScreenColours::now();
    auto* bar = DataFlowUi::text(kind_.title.toUpper(), 11, 700, colours.onFill);
    bar->setAlignment(Qt::AlignCenter);
    bar->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 3px;").arg(cssColour(colours.onFill), colours.docPartTitle.name()));
    sheet->addWidget(bar);
    for (int i = 0; i < kind_.parts.size(); ++i) {
        QFrame* box = docDiagramPartBox(kind_.parts[i], 12, 11.5);
        box->setObjectName(QStringLiteral("doc-part"));
        box->setProperty("part", i);
        sheet->addWidget(box);
        parts_.append(box);
    }
    row->addWidget(paper, 6, Qt::AlignTop);
}

QWidget* DocDiagramWide::sourceBox(DocSource source) const
{
    for (const auto& [s, box] : sources_)
        if (s == source) return box;
    return nullptr;
}

bool DocDiagramWide::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        scheduleMeasure();
    return handled;
}

void DocDiagramWide::scheduleMeasure()
{
    if (measureQueued_) return;
    measureQueued_ = true;
    // After the frame's layout, as the boxes only have their places then.
    QTimer::singleShot(0, this, [self = QPointer<DocDiagramWide>(this)] {
        if (!self) return;
        self->measureQueued_ = false;
        self->measure();
    });
}

void DocDiagramWide::measure()
{
    if (width() <= 0 || height() <= 0) return;
    const auto rectOf = [this](QWidget* w) -> std::optional<QRectF> {
        if (!w || w->width() <= 0 || w->height() <= 0) return std::nullopt;
        return QRectF(QPointF(w->mapTo(this, QPoint(0, 0))), QSizeF(w->size()));
    };
    QList<std::optional<QRectF>> parts;
    for (QWidget* p : parts_) parts.append(rectOf(p));
    QHash<int, QRectF> sources;
    for (const auto& [s, box] : sources_)
        if (const auto r = rectOf(box)) sources.insert(static_cast<int>(s), *r);
    QList<DocLink> links = docDiagramLinks(kind_, parts, sources);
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
        curve.cubicTo(link.from.x() + dx / 2, link.from.y(), link.to.x() - dx / 2, link.to.y(), link.to.x(), link.to.y());
        p.setPen(QPen(withOpacity(link.color, 0.8), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(Qt::NoPen);
        p.setBrush(link.color);
        p.drawPolygon(QPolygonF({link.to, link.to + QPointF(-7, -4), link.to + QPointF(-7, 4)}));
        p.drawEllipse(link.from, 2.5, 2.5);
    }
}

// ---- Card ------------------------------------------------------------------------------------

DocDiagramCard::DocDiagramCard(DocKind kind, QWidget* parent) : DataFlowGlass({}, parent), kind_(std::move(kind))
{
    setObjectName(QStringLiteral("doc-diagram-card"));
    const DisplayTheme& theme = displayThemeOf(parent);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconLabel(kind_.icon, 24, theme.scheme.primary), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(DataFlowUi::text(kind_.title, 16, 700, theme.scheme.onSurface));
    titles->addWidget(DataFlowUi::text(kind_.subtitle, 12, 400, muted, true));
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(DataFlowUi::text(kind_.when, 12.5, 400, theme.scheme.onSurface, true));
    QLabel* file = DataFlowUi::text(kind_.file, 11, 400, muted, true);
    QFont mono = file->font();
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    file->setFont(mono);
    file->setObjectName(QStringLiteral("doc-file"));
    layout->addWidget(file);

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("doc-diagram-area"));
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    wide_ = new DocDiagramWide(kind_);
    areaLayout->addWidget(wide_);

    narrow_ = docDiagramPaper();
    narrow_->setObjectName(QStringLiteral("doc-paper"));
    auto* list = new QVBoxLayout(narrow_);
    list->setContentsMargins(8, 8, 8, 8);
    list->setSpacing(6);
    for (const DocPart& part : kind_.parts) {
        QFrame* box = docDiagramPartBox(part, 12.5, 12);
        auto* chips = new FlowLayout(6, 4);
        for (DocSource s : part.sources) chips->addWidget(docDiagramChip(s, theme.scheme.surface));
        static_cast<QVBoxLayout*>(box->layout())->addLayout(chips);
        list->addWidget(box);
    }
    areaLayout->addWidget(narrow_);
    narrow_->hide();
    area_->installEventFilter(this);
    layout->addWidget(area_);
}

bool DocDiagramCard::isWide() const { return !wide_->isHidden(); }

bool DocDiagramCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize) choose();
    return DataFlowGlass::eventFilter(watched, event);
}

void DocDiagramCard::choose()
{
    const bool wide = area_->width() >= kDocDiagramWideFrom;
    if (wide == isWide()) return;
    wide_->setVisible(wide);
    narrow_->setVisible(!wide);
}

// ---- Creation help ---------------------------------------------------------------------------

DocCreationHelp::DocCreationHelp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("doc-creation-help"));
    const DisplayTheme& theme = displayThemeOf(parent);
    const QColor primary = theme.scheme.primary;
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* pipeline = new DataFlowGlass(withOpacity(primary, 0.4));
    pipeline->setObjectName(QStringLiteral("doc-pipeline"));
    auto* pl = new QVBoxLayout(pipeline);
    pl->setContentsMargins(16, 16, 16, 16);
    pl->setSpacing(12);
    QHBoxLayout* titleRow = nullptr;
    docDiagramTitle(QStringLiteral("library_books"), QStringLiteral("HOW EVERY DOCUMENT IS MADE"), primary, titleRow, pipeline);
    pl->addLayout(titleRow);
    struct Step {
        const char* icon;
        const char* title;
        const char* text;
    };
    static const Step steps[] = {
        {"smartphone", "Input", "Crew and office fill tabs and forms, also offline"},
        {"sync", "Sync", "Every change goes to the server"},
        {"dns", "PDF", "The server builds the PDF as soon as the required data is there"},
        {"folder", "Folder", "Saved in Base / Activity / Day; replaced when data changes"},
    };
    auto* stepsRow = new QHBoxLayout;
    stepsRow->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) stepsRow->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 18, muted), 0, Qt::AlignVCenter);
        auto* step = new QWidget;
        step->setObjectName(QStringLiteral("doc-step"));
        auto* sl = new QVBoxLayout(step);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(4);
        sl->addWidget(new IconLabel(QString::fromLatin1(steps[i].icon), 26, primary), 0, Qt::AlignHCenter);
        QLabel* title = DataFlowUi::text(QString::fromLatin1(steps[i].title), 13, 700, theme.scheme.onSurface);
        title->setAlignment(Qt::AlignHCenter);
        sl->addWidget(title);
        QLabel* text = DataFlowUi::text(QString::fromLatin1(steps[i].text), 11.5, 400, muted, true);
        text->setAlignment(Qt::AlignHCenter);
        sl->addWidget(text);
        sl->addStretch(1);
        stepsRow->addWidget(step, 1);
    }
    pl->addLayout(stepsRow);
    pl->addWidget(DataFlowUi::text(
        QStringLiteral("Each PDF carries the data it was made from, so \"Open a PDF to correct it\" brings you back to its "
                       "editor. Fields filled automatically can always be overwritten in the form."),
        12, 400, muted, true));
    column->addWidget(pipeline);

    auto* legend = new DataFlowGlass;
    legend->setObjectName(QStringLiteral("doc-legend"));
    auto* ll = new QVBoxLayout(legend);
    ll->setContentsMargins(16, 16, 16, 16);
    ll->setSpacing(8);
    docDiagramTitle(QStringLiteral("palette"), QStringLiteral("LEGEND · WHERE THE DATA COMES FROM"), primary, titleRow, legend);
    ll->addLayout(titleRow);
    for (DocSource s : DocSources::all()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new IconLabel(DocSources::icon(s), 16, DocSources::color(s)), 0, Qt::AlignTop);
        auto* label = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:700; font-size:12.5px\">%2</span>"
                                                "&nbsp;&nbsp;<span style=\"color:%3; font-size:12px\">%4</span>")
                                     .arg(DocSources::color(s).name(), DocSources::label(s).toHtmlEscaped(), muted.name(),
                                          DocSources::detail(s).toHtmlEscaped()));
        label->setObjectName(QStringLiteral("doc-legend-line"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        line->addWidget(label, 1);
        ll->addLayout(line);
    }
    column->addWidget(legend);
}
