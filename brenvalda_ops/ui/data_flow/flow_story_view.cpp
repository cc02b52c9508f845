/*
 * Builds a scrolling page of numbered stages joined by animated hand-off lines, with a set of loop
 * cards below. The window's width, not the view's own, decides the layout: showEvent and the
 * resize filter call rebuild, which throws the page away and builds it anew only when the
 * resulting column width differs. Tapping a stage's item goes through open to a bottom sheet,
 * whose button passes the item's ids to the onShowInMap callback; tapping a loop card calls it
 * directly. The lines share one pulse animation, which the view merely passes on.
 */
#include "ui/theme/screen_colours.h"
#include "ui/data_flow/flow_story_view.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/data_flow/flow_line.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Draws its own rounded background and border before the base class paints. The inner block ends
// the first QPainter before TapArea::paintEvent runs, because two painters must not be active on
// one widget at the same time.
class FlowViewsItemCard : public TapArea {
public:
    FlowViewsItemCard(const QColor& border, QWidget* parent = nullptr) : TapArea(parent), border_(border) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(border_, 1));
            p.setBrush(displayThemeOf(this).scheme.surfaceContainer);
            // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border
            // inside the widget: at a width of 340 the path runs from 0.5 to 339.5.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        TapArea::paintEvent(event);
    }

private:
    QColor border_;
};

// A text of at most some lines at a width, the last shown line cut with an ellipsis.
class FlowViewsClampedText : public QWidget {
public:
    FlowViewsClampedText(QString text, int lines, QFont font, QColor color) : text_(std::move(text)), lines_(lines), color_(color)
    {
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts ask for heightForWidth only when the size policy says so; without this flag the
        // text would keep the height worked out for the hint's width of 160.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    // Measured with the same layoutLines that paintEvent draws from, so the height and the drawn
    // lines agree. Rounding up keeps the last line whole: three lines of 14.3 px make 42.9, so 43.
    int heightForWidth(int width) const override { return int(std::ceil(layoutLines(width).size() * QFontMetricsF(font()).lineSpacing())); }
    QSize sizeHint() const override { return {160, heightForWidth(160)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(color_);
        p.setFont(font());
        const QFontMetricsF fm(font());
        double y = 0;
        for (const QString& line : layoutLines(width())) {
            paintLabel(p, QRectF(0, y, width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignTop, line);
            y += fm.lineSpacing();
        }
    }

private:
    // Breaks the text at the given width into at most lines_ strings. With a limit of 3, the first
    // two lines are taken as laid out; when the third is created, everything from its start to the
    // end of the text is elided into one line. If that rest fits, elidedText returns it unchanged
    // and no ellipsis appears. A width of zero or less gives no lines, and so a height of 0.
    QStringList layoutLines(int width) const
    {
        QStringList out;
        if (width <= 0) return out;
        QTextLayout layout(text_, font());
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (out.size() == lines_ - 1) {
                const QString rest = text_.mid(line.textStart());
                out.append(QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width));
                break;
            }
            // The space at which a line wraps still belongs to that line, so it is trimmed off.
            out.append(text_.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return out;
    }

    QString text_;
    int lines_;
    QColor color_;
};

// Makes the marker for items whose coming flag is set; both the stage cards and the sheet use it.
// The caller's layout takes the label over.
QLabel* flowViewsBadge(const DisplayTheme& theme)
{
    QLabel* badge = DataFlowUi::text(QStringLiteral("COMING"), 9.5, 800, theme.scheme.onSurface);
    badge->setObjectName(QStringLiteral("story-badge"));
    QFont f = badge->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    badge->setFont(f);
    // The warning colour marks the badge around its text; the text itself keeps the text colour,
    // which reads on the tint in every look.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 1px 5px;")
                             .arg(cssColour(theme.scheme.onSurface), cssColour(withOpacity(theme.look.warn, 0.18)),
                                  cssColour(withOpacity(theme.look.warn, 0.7))));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

} // namespace

// The callback may be empty; both places that use it test it first. The pulse is kept as a plain
// pointer and handed to each FlowLine, so it has to be valid whenever rebuild runs.
FlowStoryView::FlowStoryView(QVariantAnimation* pulse, std::function<void(const QStringList&)> onShowInMap, QWidget* parent)
    : QWidget(parent), pulse_(pulse), onShowInMap_(std::move(onShowInMap))
{
    setObjectName(QStringLiteral("flow-story"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("story-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    page_ = new QVBoxLayout(content_);
    page_->setContentsMargins(16, 16, 16, 16);
    page_->setSpacing(14);
    scroll->setWidget(content_);
    column->addWidget(scroll);
    // Gives the page content before the first show. The view may not be in its final window yet,
    // so showEvent checks the width again.
    rebuild();
}

// The top-level window is only certain once the view is shown, and it can change if the view is
// moved to another one. The filter is therefore taken off the old window and put on the new one,
// and showing again in the same window installs nothing.
void FlowStoryView::showEvent(QShowEvent*)
{
    QWidget* w = window();
    if (w != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = w;
        w->installEventFilter(this);
    }
    rebuild();
}

// Follows the window's size, because the choice of layout depends on it and the view's own width
// may differ. The event is passed on to the base class, so the window still handles its resize.
bool FlowStoryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) rebuild();
    return QWidget::eventFilter(watched, event);
}

// Chooses the layout from the window's width and fills page_ from scratch. storyColumnWidth
// returns either a width for each stage column, which means side by side, or nothing, which means
// one below the other.
void FlowStoryView::rebuild()
{
    const double w = window()->width();
    const std::optional<double> width = storyColumnWidth(w);
    // Dragging a window edge sends many resize events, and this skips those that leave the column
    // width as it was. built_ is needed because columnWidth_ starts empty, which equals the answer
    // for a narrow window; without it the first narrow build would be skipped and the page left
    // blank.
    if (built_ && width == columnWidth_) return;
    built_ = true;
    columnWidth_ = width;
    wide_ = width.has_value();
    // Deleting a layout item does not delete its widget, so the two are released separately. The
    // widgets go through deleteLater, since a rebuild can run while events are still being
    // handled; the trailing stretch has no widget.
    while (QLayoutItem* item = page_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const DisplayTheme& theme = displayThemeOf(this);
    page_->addWidget(DataFlowUi::text(QStringLiteral("One day of work, from the roster to the paper. Tap a box for what happens there."),
                                      14, 400, theme.scheme.onSurface, true));
    const QList<StoryStage>& stages = storyStages();
    auto* pipeline = new QWidget;
    pipeline->setObjectName(QStringLiteral("story-pipeline"));
    if (wide_) {
        auto* row = new QHBoxLayout(pipeline);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (int k = 0; k < stages.size(); ++k) {
            row->addWidget(stage(k + 1, stages[k], width), 0, Qt::AlignTop);
            // A hand-off stands between two stages, so the last stage has none after it: four
            // stages get three. value(k) yields an empty label if there are fewer labels than
            // gaps.
            if (k + 1 < stages.size()) row->addWidget(handOff(stages[k], storyHandOffs().value(k), false), 0, Qt::AlignTop);
        }
        row->addStretch(1);
        // The row can be wider than the window, so it scrolls sideways in an area of its own while
        // the page around it scrolls up and down.
        auto* across = new QScrollArea;
        across->setObjectName(QStringLiteral("story-across"));
        across->setWidgetResizable(true);
        across->setFrameShape(QFrame::NoFrame);
        across->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        across->setWidget(pipeline);
        // With the vertical bar switched off, the area itself has to be tall enough for the
        // tallest column, or its lower cards would be cut off. The hint is only meaningful here,
        // after all stages are in the row.
        across->setMinimumHeight(pipeline->sizeHint().height() + 20);
        page_->addWidget(across);
    } else {
        auto* col = new QVBoxLayout(pipeline);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        for (int k = 0; k < stages.size(); ++k) {
            col->addWidget(stage(k + 1, stages[k], std::nullopt));
            if (k + 1 < stages.size()) col->addWidget(handOff(stages[k], storyHandOffs().value(k), true));
        }
        page_->addWidget(pipeline);
    }
    QLabel* loopsHeading = DataFlowUi::text(QStringLiteral("LOOPS"), 13, 700, theme.scheme.primary);
    page_->addWidget(loopsHeading);
    auto* loops = new QWidget;
    auto* flow = new FlowLayout(loops, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const StoryLoop& loop : storyLoops()) {
        const QColor c = loop.hue.resolve(theme);
        auto* card = new FlowViewsItemCard(withOpacity(c, 0.6));
        card->setObjectName(QStringLiteral("story-loop-") + loop.title);
        // A fixed width lets FlowLayout wrap whole cards onto new rows as the page narrows.
        card->setFixedWidth(340);
        auto* l = new QVBoxLayout(card);
        l->setContentsMargins(12, 10, 12, 10);
        auto* head = new QHBoxLayout;
        head->addWidget(new IconLabel(loop.icon, 18, c));
        QLabel* title = DataFlowUi::text(loop.title.toUpper(), 12.5, 700, theme.scheme.onSurface);
        QFont f = title->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        title->setFont(f);
        head->addWidget(title, 1);
        l->addLayout(head);
        l->addWidget(DataFlowUi::text(loop.text, 12, 400, theme.scheme.onSurfaceVariant, true));
        // The ids are copied into the handler, so it does not depend on the loop variable, which
        // is gone by the time of a tap.
        connect(card, &TapArea::tapped, this, [this, ids = loop.ids] {
            if (onShowInMap_) onShowInMap_(ids);
        });
        flow->addWidget(card);
    }
    page_->addWidget(loops);
    page_->addStretch(1);
}

// Builds one stage: a tinted header with a glow, then a card for each item. The number is the one
// shown, counted from 1. Without a width the column takes what the layout gives it. The returned
// widget has no parent until the caller adds it to a layout.
QWidget* FlowStoryView::stage(int number, const StoryStage& s, std::optional<double> width)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor c = s.hue.resolve(theme);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("story-stage-") + s.title);
    if (width) column->setFixedWidth(int(*width));
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("story-header"));
    // The object name in the selector confines the border and gradient to the header. A plain
    // QFrame rule would also match the labels inside it, because QLabel is a QFrame.
    header->setStyleSheet(QStringLiteral("QFrame#story-header { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, "
                                         "stop:1 %2); border: 1px solid %3; border-radius: 14px; }")
                              .arg(cssColour(withOpacity(c, 0.16)), cssColour(withOpacity(c, 0.06)),
                                   cssColour(withOpacity(c, 0.8))));
    auto* glow = new QGraphicsDropShadowEffect(header);
    glow->setColor(withOpacity(c, 0.25));
    glow->setBlurRadius(16);
    // With no offset the shadow spreads evenly on all sides and reads as a glow.
    glow->setOffset(0, 0);
    header->setGraphicsEffect(glow);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(10, 8, 10, 8);
    hl->addWidget(new IconLabel(s.icon, 22, c), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    // The stage's hue is in its icon, border and glow; its title in the text colour reads on any hue.
    QLabel* title = DataFlowUi::text(QString::number(number) + QStringLiteral(" · ") + s.title, 13, 700, theme.scheme.onSurface);
    title->setObjectName(QStringLiteral("story-stage-title"));
    titles->addWidget(title);
    titles->addWidget(DataFlowUi::text(s.subtitle, 11.5, 400, theme.scheme.onSurfaceVariant, true));
    hl->addLayout(titles, 1);
    l->addWidget(header);
    for (const StoryItem& item : s.items) {
        // Items marked as coming are toned down: a paler border here, a neutral icon instead of
        // the stage's hue, and a badge after the title.
        auto* card = new FlowViewsItemCard(withOpacity(c, item.coming ? 0.35 : 0.55));
        card->setObjectName(QStringLiteral("story-") + s.title + u'-' + item.title);
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(10, 8, 10, 8);
        cl->setSpacing(3);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        auto* icon = new IconLabel(item.icon, 16, item.coming ? theme.scheme.onSurfaceVariant : c);
        icon->setObjectName(QStringLiteral("story-item-icon"));
        head->addWidget(icon);
        head->addWidget(DataFlowUi::text(item.title, 12.5, 600, theme.scheme.onSurface, true), 1);
        if (item.coming) head->addWidget(flowViewsBadge(theme));
        cl->addLayout(head);
        // The card shows three lines at most; the full text is in the sheet that open brings up.
        auto* text = new FlowViewsClampedText(item.text, 3, sizedFont(font(), 11.5, 400), theme.scheme.onSurfaceVariant);
        text->setObjectName(QStringLiteral("story-item-text"));
        cl->addWidget(text);
        // The stage and item are captured by value, so the handler holds its own copies for as
        // long as the card lives.
        connect(card, &TapArea::tapped, this, [this, s, item] { open(s, item); });
        l->addWidget(card);
    }
    l->addStretch(1);
    return column;
}

// Builds the link between two stages in the hue of the stage it leaves. Stacked stages get a row
// 52 px high with the line on the left and the label beside it; side by side they get a strip 64
// px wide with the line above the label. The label is also stored as a property on the box.
QWidget* FlowStoryView::handOff(const StoryStage& s, const QString& label, bool vertical)
{
    const QColor c = s.hue.resolve(displayThemeOf(this));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("story-handoff"));
    box->setProperty("label", label);
    if (vertical) {
        box->setFixedHeight(52);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* line = new FlowLine(pulse_, c, true);
        line->setFixedWidth(40);
        row->addWidget(line);
        row->addWidget(DataFlowUi::text(label, 11.5, 600, displayThemeOf(this).scheme.onSurfaceVariant), 1);
    } else {
        box->setFixedWidth(64);
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 40, 0, 0);
        col->setSpacing(2);
        auto* line = new FlowLine(pulse_, c, false);
        line->setFixedHeight(24);
        col->addWidget(line);
        QLabel* text = DataFlowUi::text(label, 10.5, 600, displayThemeOf(this).scheme.onSurfaceVariant, true);
        text->setAlignment(Qt::AlignHCenter);
        col->addWidget(text);
        col->addStretch(1);
    }
    return box;
}

// Shows an item's whole text in a bottom sheet, with a button that leads to the item's ids in the
// map.
void FlowStoryView::open(const StoryStage& s, const StoryItem& item)
{
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor c = s.hue.resolve(theme);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("story-sheet"));
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(16, 8, 16, 16);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(item.icon, 22, c));
    QLabel* title = DataFlowUi::text(item.title, 16, 700, theme.scheme.onSurface);
    title->setObjectName(QStringLiteral("story-sheet-title"));
    head->addWidget(title, 1);
    if (item.coming) head->addWidget(flowViewsBadge(theme));
    l->addLayout(head);
    l->addWidget(DataFlowUi::text(item.text, 13, 400, theme.scheme.onSurface, true));
    auto* show = new QPushButton(materialIcon(QStringLiteral("account_tree"), theme.scheme.primary), QStringLiteral("Show in the full map"));
    show->setObjectName(QStringLiteral("story-show-in-map"));
    show->setFlat(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(show);
    l->addLayout(row);
    // The sheet is given the view, not the tapped card, since a rebuild while it is open deletes
    // the cards.
    auto* sheet = new BottomSheet(this, content, {});
    sheet->setObjectName(QStringLiteral("story-item-sheet"));
    connect(show, &QPushButton::clicked, this, [this, sheet, ids = item.ids] {
        // The sheet is closed before the callback runs, so the map is not brought up with the
        // sheet still open over it.
        sheet->close({});
        if (onShowInMap_) onShowInMap_(ids);
    });
    (void)sheet->open();
}
