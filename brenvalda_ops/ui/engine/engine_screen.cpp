/*
 * Shows the engine page in a web view that was registered for the store, or a label saying why it
 * could not. The constructor only puts up a progress bar and queues start, which reads the page
 * from the program's resources, looks up the registered views and asks them for one. Each failure
 * in start goes through fail and returns; success swaps the bar for the view and sets ready_ last.
 * setWebViews therefore has to run before the queued start does.
 */
#include "ui/engine/engine_screen.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/theme/screen_colours.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A type of its own gives StoreState a distinct slot per store; the pointer stays null until
// setWebViews fills it.
struct EngineScreenViews {
    std::shared_ptr<EngineWebViews> views;
};

// Holds the view and claims every wheel event that reaches it, so that the wheel turns the model
// and never scrolls an enclosing page.
class EngineWheelSink : public QWidget {
public:
    explicit EngineWheelSink(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    // An accepted wheel event is not passed on to the parent widget, which is what keeps an
    // enclosing scroll area still.
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

} // namespace

// Used for the screen's style sheet, where name() writes it as #0b1220, and handed to the web
// view, so both show the same colour.
const QColor EngineScreen::background(0x0B, 0x12, 0x20);

void EngineScreen::setWebViews(const Repo& store, std::shared_ptr<EngineWebViews> views)
{
    StoreState::of<EngineScreenViews>(store).views = std::move(views);
}

// The store is kept by reference and read again in start, so it must outlive the screen. A plain
// QWidget subclass paints a style sheet background only with WA_StyledBackground, and the id
// selector keeps that background off the children.
EngineScreen::EngineScreen(const Repo& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("engine-screen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#engine-screen { background: %1; }").arg(background.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("engine-progress"));
    // A range of 0 to 0 makes the bar run without a percentage, since the start reports no
    // progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    // Not awaited by the construction; a screen closed meanwhile never starts.
    QMetaObject::invokeMethod(this, &EngineScreen::start, Qt::QueuedConnection);
}

void EngineScreen::start()
{
    QFile asset(QString::fromLatin1(assetPath));
    if (!asset.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("the engine page cannot be read (%1)").arg(asset.errorString()));
        return;
    }
    const QString html = QString::fromUtf8(asset.readAll());
    // A copy of the shared pointer, so replacing the registered views during create cannot destroy
    // the object in use.
    const std::shared_ptr<EngineWebViews> views = StoreState::of<EngineScreenViews>(store_).views;
    // No registered views and views without an installed engine end in the same message.
    if (!views || !views->version()) {
        fail(QStringLiteral("WebView2 is not installed"));
        return;
    }
    QString why;
    QWidget* view = views->create(this, background, html, &why);
    if (!view) {
        fail(why.isEmpty() ? QStringLiteral("the web view did not start") : why);
        return;
    }
    // Deleted at once rather than later, so the bar has left the layout before the view is added.
    delete findChild<QProgressBar*>(QStringLiteral("engine-progress"));
    auto* sink = new EngineWheelSink(this);
    sink->setObjectName(QStringLiteral("engine-wheel"));
    // The view was created with the screen as its parent and now moves under the sink, because an
    // unhandled wheel event travels from a widget to its parent.
    view->setParent(sink);
    view->setObjectName(QStringLiteral("engine-view"));
    sink->layout()->addWidget(view);
    view_ = view;
    layout()->addWidget(sink);
    ready_ = true;
}

void EngineScreen::fail(const QString& why)
{
    // Finds nothing and deletes null, which is harmless, if the bar has already gone.
    delete findChild<QProgressBar*>(QStringLiteral("engine-progress"));
    error_ = why;
    auto* label = new QLabel(QStringLiteral("The 3D engine could not start: ") + why, this);
    label->setObjectName(QStringLiteral("engine-error"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 16, 16, 16);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ScreenColours::now().troubleOnDark.name()));
    layout()->addWidget(label);
}
