#include "engine_window.h"

#include "platform_plugins.h"

#include <QLayout>
#include <QPointer>
#include <QTimer>

EngineWindow::EngineWindow(QString projectDir, std::vector<std::string> arguments)
    : arguments_(std::move(arguments))
    , library_(std::move(projectDir))
{
    setWindowTitle(QStringLiteral("Brenvalda Ops"));
    setGeometry(kOriginX, kOriginY, kWidth, kHeight);
}

EngineWindow::~EngineWindow()
{
    // The content belongs to the application library: drop it while the library's code is
    // still there and before the plug-ins it may hold go away.
    delete takeCentralWidget();
    // The window's own layout goes last, with the window: removing a child (an action of the
    // application's) still reaches the layout.
    const QList<QObject*> children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QObject>& child : QList<QPointer<QObject>>(children.cbegin(), children.cend()))
        if (child && child != layout()) delete child.data();
}

bool EngineWindow::create()
{
    // Plug-ins come first: the application looks them up while it starts.
    registerPlatformPlugins(plugins_, this);
    HostContext context;
    context.window = this;
    context.plugins = &plugins_;
    return library_.start(context, arguments_);
}

void EngineWindow::showAfterFirstFrame()
{
    // A queued call runs after the content's pending layout and polish events.
    QTimer::singleShot(0, this, [this] { showMaximized(); });
}
