/*
 * Lays a scrim over the whole window as a child widget, with a panel at the foot that scrolls the
 * content. open() places and shows it; close(), dismiss(), a press on the scrim, Escape and a long
 * enough drag of the handle end in finish(), which delivers the result once and deletes the sheet.
 * An event filter on the window and the handle area keeps the panel in place and moves it while
 * dragged. A sheet serves for one opening.
 */
#include "ui/widgets/bottom_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/scroll_area.h"

// scroll_ is built from panel_, so panel_ must stay declared before it in the class.
BottomSheet::BottomSheet(QWidget* anchor, QWidget* content, Options options)
    : QWidget(anchor->window()), options_(options), content_(content), panel_(new QFrame(this)),
      scroll_(makeScrollArea(panel_))
{
    setObjectName(QStringLiteral("bottom-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    panel_->setObjectName(QStringLiteral("bottom-sheet-panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, options.dragHandle ? 0 : 16, 0, 12);
    layout->setSpacing(0);
    if (options.dragHandle) {
        auto* handleArea = new QWidget(panel_);
        handleArea->setObjectName(QStringLiteral("drag-handle-area"));
        handleArea->setFixedHeight(30);
        handleArea->setCursor(Qt::SizeVerCursor);
        handle_ = new QFrame(handleArea);
        handle_->setObjectName(QStringLiteral("drag-handle"));
        handle_->setFixedSize(32, 4);
        auto* hl = new QVBoxLayout(handleArea);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(handle_, 0, Qt::AlignCenter);
        handleArea->installEventFilter(this);
        layout->addWidget(handleArea);
    }
    content_->setParent(nullptr);
    setScrollContent(scroll_, content_);
    layout->addWidget(scroll_);
    // The sheet is a plain child and does not follow its window's size by itself; the filter calls
    // place() on a resize.
    window()->installEventFilter(this);
    hide();
}

BottomSheet::~BottomSheet()
{
    // Destroyed with its window before closing: whoever waits gets none.
    if (!finished_) result_.complete(std::nullopt);
}

BottomSheet* BottomSheet::of(const QWidget* widget)
{
    // The search starts with the widget itself and gives the nearest sheet.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<BottomSheet*>(const_cast<QWidget*>(w))) return sheet;
    return nullptr;
}

ModalResult<QVariant> BottomSheet::open()
{
    // Placed before showing, because resizes are ignored while the sheet is hidden. The focus
    // taken below lets Escape reach keyPressEvent().
    place();
    show();
    raise();
    setFocus();
    return result_;
}

void BottomSheet::close(const QVariant& result) { finish(result); }

void BottomSheet::dismiss() { finish(std::nullopt); }

void BottomSheet::finish(std::optional<QVariant> result)
{
    if (finished_) return;
    // Set before the result goes out, so a close or dismiss called in response does nothing.
    finished_ = true;
    result_.complete(result);
    // A dismissal arrives here as an invalid QVariant, while the awaited result is empty.
    Q_EMIT closed(result.value_or(QVariant()));
    hide();
    // Deferred, because finish() also runs inside the sheet's own mouse, key and filter handlers.
    deleteLater();
}

void BottomSheet::place()
{
    const QWidget* window = parentWidget();
    setGeometry(window->rect());
    const int width = qMin(window->width(), options_.maxWidth);
    const int maxHeight = options_.fullHeight
        ? window->height()
        : static_cast<int>(window->height() * options_.maxHeightFraction);
    // The 30 is the fixed height of the handle area in the constructor; the two must change
    // together.
    const int chrome = panel_->layout()->contentsMargins().top() + panel_->layout()->contentsMargins().bottom()
        + (handle_ ? 30 : 0);
    const int wanted = content_->sizeHint().expandedTo(content_->minimumSize()).height() + chrome;
    // In a 1000 x 800 window with default options, content 300 high plus 42 gives 342, so the
    // panel sits at x = 180, y = 458. Small content is raised to 120, and the inner qMin keeps
    // that lower bound from passing maxHeight in a low window.
    const int height = qBound(qMin(120, maxHeight), wanted, maxHeight);
    panel_->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    if (watched != parentWidget() && watched->objectName() == QLatin1String("drag-handle-area")) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates, because the handle moves with the panel and local ones would
            // shift under the pointer. A start of -1 means no drag is under way.
            dragStartY_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
            return true;
        case QEvent::MouseMove:
            if (dragStartY_ >= 0) {
                const int dy = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - dragStartY_;
                // Offset from the resting place at the foot; qMax stops the panel from being
                // pulled above it.
                panel_->move(panel_->x(), parentWidget()->height() - panel_->height() + qMax(0, dy));
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (dragStartY_ >= 0) {
                const int dy = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - dragStartY_;
                dragStartY_ = -1;
                // Dragged down by a quarter of its height: the sheet goes.
                if (dy > panel_->height() / 4) dismiss();
                else place();
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), withOpacity(displayThemeOf(this).scheme.scrim, 0.4));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // Presses that the panel's children leave unhandled also arrive here, so the position decides
    // whether the scrim was hit.
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
