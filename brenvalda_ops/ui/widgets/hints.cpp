/*
 * Implements the views that explain the screen: a marked icon, a label that shrinks to one, a help
 * corner with its dialog, and a foldable list of missing items. The label picks its form on every
 * resize, and the corner places its "?" button then too. Clicks on that button and openHelp() lead
 * to the showHelp() coroutine. The missing data panel keeps its list and a folded state, and every
 * change of either goes through refresh(), which derives the icon, headline, colours and lines
 * from them.
 */
#include "ui/widgets/hints.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rich_tooltip.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Both colours are asked for at each call, so a panel picks up changed screen colours at its next
// refresh().
QColor MissingDataPanel::green() { return ScreenColours::now().green; }
QColor MissingDataPanel::orange() { return ScreenColours::now().orange; }

// --- hint icon ---

double HintIcon::markSize(double size) { return std::clamp(0.55 * size, 9.0, 14.0); }

HintIcon::HintIcon(const QString& icon, const QString& message, double size, const QColor& colour, QWidget* parent)
    : QWidget(parent), icon_(icon), message_(message), size_(size), colour_(colour)
{
    setObjectName(QStringLiteral("hint-icon"));
    setAccessibleName(message);
    RichTooltip::attach(this, message, {.showAfter = std::chrono::milliseconds(250)});
}

// The box is larger than the icon to leave room for the overhanging mark, rounded up so that
// nothing is cut. For size 24 the mark is 13.2 and the box 30 × 29.
QSize HintIcon::sizeHint() const
{
    const double m = markSize(size_);
    return {static_cast<int>(std::ceil(size_ + 0.45 * m)), static_cast<int>(std::ceil(size_ + 0.35 * m))};
}

void HintIcon::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const double m = markSize(size_);
    // Painting works from the hint, not the widget's actual size, so in a larger widget the
    // drawing stays at the top left.
    const QSize box = sizeHint();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMaterialIcon(p, QRectF(0, box.height() - size_, size_, size_), icon_, colour_);
    const QRectF mark(box.width() - m, 0, m, m);
    p.setPen(QPen(s.outline, 0.8));
    p.setBrush(s.surface);
    // Drawn in by half the pen's width, so that the outline stays within the mark's square.
    p.drawEllipse(mark.adjusted(0.4, 0.4, -0.4, -0.4));
    p.setPen(s.onSurfaceVariant);
    p.setFont(sizedFont(font(), 0.72 * m, 800));
    paintLabel(p, mark, Qt::AlignCenter, QStringLiteral("?"));
}

// --- hint label ---

HintLabel::HintLabel(const QString& icon, const QString& text, const QString& textStyle, const QColor& colour,
                     double iconSize, const std::optional<QString>& hint, QWidget* parent)
    : QWidget(parent), text_(text), iconSize_(iconSize)
{
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    full_ = new QWidget(this);
    auto* row = new QHBoxLayout(full_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconLabel(icon, static_cast<int>(std::lround(iconSize)), colour, full_), 0, Qt::AlignVCenter);
    label_ = new QLabel(text, full_);
    if (!textStyle.isEmpty()) label_->setProperty("textStyle", textStyle);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, colour);
    label_->setPalette(pal);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (hint) full_->setToolTip(*hint);

    // The tooltip falls back to the text itself, so a shrunken label without a hint can still be
    // read. The icon starts hidden; the first resize decides which form shows.
    compact_ = new HintIcon(icon, hint.value_or(text), iconSize + 2, colour, this);
    stack->addWidget(full_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    stack->addWidget(compact_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    stack->addStretch(0);
    compact_->hide();
}

// Asks for the explicit hidden flag rather than visibility, so the answer also holds while the
// window is not on screen.
bool HintLabel::isCompact() const { return !compact_->isHidden(); }

QSize HintLabel::sizeHint() const { return full_->sizeHint(); }

// Lets a layout squeeze the label down to the bare icon; with the full form's minimum the text
// would never have to give way.
QSize HintLabel::minimumSizeHint() const { return compact_->sizeHint(); }

void HintLabel::resizeEvent(QResizeEvent*) { choose(); }

void HintLabel::choose()
{
    // Applies the style sheet first, since the textStyle property can select another font and the
    // width would be measured with the wrong one.
    label_->ensurePolished();
    const double needed = label_->fontMetrics().horizontalAdvance(text_);
    // Takes off the icon and the row's spacing of 6. With an 18 icon and a width of 150 there is
    // room for 126: text of 126 stays, 127 switches to the icon.
    const bool compact = needed > width() - iconSize_ - 6;
    full_->setVisible(!compact);
    compact_->setVisible(compact);
}

// --- help ---

QCoro::Task<> showHelp(QWidget* context, const QString& text, const QString& title)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("help-window"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks just the window the help belongs to; without a context the dialog has no parent and
    // blocks none.
    dialog->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconLabel(QStringLiteral("help_outline"), 24, {}, dialog));
    auto* titleLabel = new QLabel(title, dialog);
    titleLabel->setObjectName(QStringLiteral("dialog-title"));
    titleLabel->setProperty("textStyle", QStringLiteral("titleLarge"));
    titleLabel->setWordWrap(true);
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    auto* body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("help-text"));
    body->setWordWrap(true);
    body->setMaximumWidth(420);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("dialog-action"));
    buttons->addWidget(close);
    column->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);

    // The handlers hold copies of closed, so they don't refer to the coroutine's own variable.
    // Listening to destroyed as well ends the wait when the dialog is deleted without being
    // finished.
    ModalResult<bool> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed.complete(true); });
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(true); });
    dialog->open();
    // open() has returned at once, so the coroutine waits here while the event loop runs on. The
    // dialog may be deleted soon after closing and must not be used below this line.
    co_await closed;
}

namespace {

// The "?" circle of a help corner: 18 across, answering taps within 16 of its centre.
class HelpButton : public QWidget {
public:
    HelpButton(QString title, QString text, QWidget* parent) : QWidget(parent), title_(std::move(title)), text_(std::move(text))
    {
        setCursor(Qt::PointingHandCursor);
    }
    // Where the circle's centre lies in this widget.
    QPointF centre;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = displayThemeOf(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(centre.x() - 9, centre.y() - 9, 18, 18);
        p.setPen(QPen(s.onSurfaceVariant, 1));
        p.setBrush(s.surface);
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(s.onSurface);
        p.setFont(sizedFont(font(), 11, 800));
        paintLabel(p, circle, Qt::AlignCenter, QStringLiteral("?"));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Measured from the circle's centre, not the widget's, as the two differ once the tile's
        // edges have cut the button.
        const QPointF d = e->position() - centre;
        if (e->button() == Qt::LeftButton && d.x() * d.x() + d.y() * d.y() <= 16.0 * 16.0) showHelp(this, text_, title_);
    }

private:
    QString title_;
    QString text_;
};

} // namespace

HelpCorner::HelpCorner(const QString& id, const QString& title, const QString& text, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child), title_(title), text_(text)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout takes the child over as this widget's own. The button is left out of the layout
    // so that it can lie over the child instead of beside it.
    layout->addWidget(child);
    RichTooltip::attach(child, text, {.showFor = std::chrono::milliseconds(4000)});
    auto* button = new HelpButton(title, text, this);
    button->setObjectName(QStringLiteral("help-") + id);
    button_ = button;
    button_->raise();
}

// The returned task is dropped on purpose of not waiting: the coroutine has already started and
// runs on by itself.
void HelpCorner::openHelp() { showHelp(this, text_, title_); }

HelpCorner* HelpCorner::around(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* corner = qobject_cast<HelpCorner*>(w)) return corner;
    return nullptr;
}

void HelpCorner::resizeEvent(QResizeEvent*)
{
    // The circle sits 2 in from the top and the right edge; its tap area is cut by the tile.
    auto* button = static_cast<HelpButton*>(button_);
    // For a tile 300 wide the centre is (289, 11). The tap square reaches 5 past the top and right
    // edges, so what remains is 27 × 27 from (273, 0), given enough height.
    const QPointF centre(width() - 2 - 9, 2 + 9);
    const QRect area = QRectF(centre.x() - 16, centre.y() - 16, 32, 32).toAlignedRect().intersected(rect());
    button->setGeometry(area);
    // Must follow the cut area's corner, as painting and the tap test both use the button's own
    // coordinates; here it gives (16, 11).
    button->centre = centre - QPointF(area.topLeft());
    button->raise();
}

// --- missing data ---

MissingDataPanel::MissingDataPanel(const QStringList& missing, const QString& title, const QString& completeLabel,
                                   QWidget* trailing, QWidget* parent)
    : QWidget(parent), missing_(missing), title_(title), completeLabel_(completeLabel)
{
    setObjectName(QStringLiteral("missing-data"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    icon_ = new IconLabel(QStringLiteral("check_circle"), 20, green(), this);
    row->addWidget(icon_);
    row->addSpacing(8);
    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("missing-headline"));
    row->addWidget(headline_, 1);
    // The trailing widget is optional and sits between the headline and the fold arrow; the panel
    // takes it over through the layout.
    if (trailing) row->addWidget(trailing);
    fold_ = new IconLabel(QStringLiteral("expand_more"), 20, orange(), this);
    row->addWidget(fold_);
    column->addLayout(row);
    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(32, 6, 0, 0);
    listLayout_->setSpacing(2);
    column->addWidget(list_);
    // Comes last because it uses the labels, the list and its layout; it also replaces the icons
    // and colours given above.
    refresh();
}

// Leaves the folded state alone: a panel that was unfolded when its list ran empty shows the items
// at once when new ones arrive.
void MissingDataPanel::setMissing(const QStringList& missing)
{
    missing_ = missing;
    refresh();
}

// Three missing items under the title "Missing" read "Missing (3)"; with none the complete label
// stands alone.
QString MissingDataPanel::headline() const
{
    if (isComplete()) return completeLabel_;
    return title_ + QStringLiteral(" (") + QString::number(missing_.size()) + QLatin1Char(')');
}

QColor MissingDataPanel::colour() const { return isComplete() ? green() : orange(); }

QStringList MissingDataPanel::shownItems() const
{
    QStringList out;
    if (isComplete() || !expanded_) return out;
    for (const QString& item : missing_) out << QStringLiteral("• ") + item;
    return out;
}

void MissingDataPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // A complete panel has nothing to unfold, so a tap must not change the state kept for later.
    if (e->button() != Qt::LeftButton || isComplete()) return;
    expanded_ = !expanded_;
    refresh();
}

void MissingDataPanel::refresh()
{
    const QColor c = colour();
    icon_->setIcon(isComplete() ? QStringLiteral("check_circle") : QStringLiteral("error_outline"));
    icon_->setColour(c);
    headline_->setText(headline());
    headline_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.name()));
    fold_->setVisible(!isComplete());
    fold_->setIcon(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    fold_->setColour(c);
    setCursor(isComplete() ? Qt::ArrowCursor : Qt::PointingHandCursor);

    // Rebuilds the list from nothing. Deleting a layout item does not delete its widget, so the
    // label goes first, while the item can still name it.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList lines = shownItems();
    for (const QString& line : lines) {
        auto* label = new QLabel(line, list_);
        label->setWordWrap(true);
        listLayout_->addWidget(label);
    }
    // Hidden when there are no lines, so that its top margin of 6 takes no room below the row.
    list_->setVisible(!lines.isEmpty());
}
