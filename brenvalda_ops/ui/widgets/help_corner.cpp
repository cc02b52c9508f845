/*
 * Explains a tile in a window-modal dialog and wraps a widget with the "?" circle that opens it.
 * The corner's layout holds the child alone; the button floats over it and gets its place in
 * resizeEvent(), so it has none before the first resize. A click on the circle and openHelp() both
 * end in showHelp(), a coroutine that builds the dialog, opens it without blocking and finishes
 * once it has closed.
 */
#include "ui/widgets/help_corner.h"

#include "ui/theme/display_theme.h"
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

// text and title are references, read before the coroutine suspends. Code added after the co_await
// would need its own copies, as the caller's strings may be gone by then.
QCoro::Task<> showHelp(QWidget* context, const QString& text, const QString& title)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("help-window"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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

    // finished reports a normal close, destroyed a dialog deleted along with its parent window.
    // WA_DeleteOnClose makes both fire after a normal close, so complete() is then called twice.
    ModalResult<bool> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed.complete(true); });
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(true); });
    dialog->open();
    co_await closed;
}

namespace {

// The "?" circle of a help corner: 18 across, answering taps within 16 of its centre.
class HelpButton : public QWidget {
public:
    // Takes the title first, while showHelp() takes the text first; both are strings, so a swap
    // would still compile.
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
        // Compares squared distances: 10 across and 12 down gives 244, within 256, and opens the
        // help; 12 and 12 gives 288 and does nothing.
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
    layout->addWidget(child);
    // Only a long press: shown on hover it lay over the fields below and met the next click.
    RichTooltip::attach(child, text, {.onHover = false, .showFor = std::chrono::milliseconds(4000)});
    auto* button = new HelpButton(title, text, this);
    button->setObjectName(QStringLiteral("help-") + id);
    button_ = button;
    button_->raise();
}

void HelpCorner::openHelp() { showHelp(this, text_, title_); }

// Starts at the widget itself and walks up its parents, so the innermost corner wins; null gives
// null.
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
    // At a width of 200 the centre is (189, 11) and the 32 square starts at (173, -5). Cut by a
    // tile at least 27 high it becomes 27 × 27 at (173, 0), and the centre inside the button is
    // (16, 11).
    const QPointF centre(width() - 2 - 9, 2 + 9);
    const QRect area = QRectF(centre.x() - 16, centre.y() - 16, 32, 32).toAlignedRect().intersected(rect());
    button->setGeometry(area);
    button->centre = centre - QPointF(area.topLeft());
    button->raise();
}
