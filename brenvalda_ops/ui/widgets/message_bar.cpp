/*
 * Keeps one bar per window, a direct child found again by its object name, and reuses it for each
 * message. showMessage creates the bar at the first message and hands it the text; present fills
 * it, places it at the foot of the window and starts or stops the timer that hides it. An event
 * filter on the window keeps the visible bar in place while the window is resized.
 */
#include "ui/widgets/message_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
const QString kBarName = QStringLiteral("message-bar");
constexpr int messageBarKMargin = 12;
constexpr int kMaxWidth = 640;
} // namespace

MessageBar::MessageBar(QWidget* window) : QFrame(window), label_(new QLabel(this)), action_(new QPushButton(this))
{
    setObjectName(kBarName);
    setAttribute(Qt::WA_StyledBackground);
    label_->setObjectName(QStringLiteral("message-text"));
    label_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_, 1);
    action_->setObjectName(QStringLiteral("message-action"));
    action_->setFlat(true);
    action_->hide();
    layout->addWidget(action_);
    // The callback is taken out and the bar hidden before it runs, so a message that the action
    // itself puts up keeps its own callback and stays visible.
    connect(action_, &QPushButton::clicked, this, [this] {
        const std::function<void()> run = std::move(onAction_);
        onAction_ = {};
        hide();
        if (run) run();
    });
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

MessageBar* MessageBar::of(const QWidget* page)
{
    if (!page) return nullptr;
    return page->window()->findChild<MessageBar*>(kBarName, Qt::FindDirectChildrenOnly);
}

QString MessageBar::text() const { return label_->text(); }

void MessageBar::present(const QString& text, const MessageOptions& options)
{
    label_->setText(text);
    action_->setText(options.action);
    action_->setVisible(!options.action.isEmpty());
    onAction_ = options.onAction;
    error_ = options.error;
    setProperty("error", options.error);
    // A style sheet rule that selects on a property is not evaluated again when the property
    // changes, so bar and label are polished anew.
    style()->unpolish(this);
    style()->polish(this);
    label_->style()->unpolish(label_);
    label_->style()->polish(label_);
    place();
    show();
    raise();
    if (options.persistent) hideTimer_.stop();
    else hideTimer_.start(options.duration);
    Q_EMIT shown(text, options.error);
}

void MessageBar::place()
{
    const QWidget* window = parentWidget();
    // A window 1000 wide gives 640 and x = 180; one 400 wide gives 376 and x = 12.
    const int width = qMin(window->width() - 2 * messageBarKMargin, kMaxWidth);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - messageBarKMargin - height, width, height);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QFrame::eventFilter(watched, event);
}

void showMessage(QWidget* page, const QString& text, MessageOptions options)
{
    if (!page) return;
    MessageBar* bar = MessageBar::of(page);
    if (!bar) bar = new MessageBar(page->window());
    bar->present(text, options);
}

void hideMessage(QWidget* page)
{
    if (MessageBar* bar = MessageBar::of(page)) {
        bar->hide();
    }
}
