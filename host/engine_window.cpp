#include "engine_window.h"

#include "platform_plugins.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPointer>
#include <QSettings>
#include <QTimer>

EngineWindow::EngineWindow(QString projectDir, std::vector<std::string> arguments, QString settingsFile)
    : arguments_(std::move(arguments))
    , settingsFile_(std::move(settingsFile))
    , library_(std::move(projectDir))
{
    setWindowTitle(QStringLiteral("Brenvalda Ops"));
    setGeometry(kOriginX, kOriginY, kWidth, kHeight);
}

EngineWindow::~EngineWindow()
{
    // Also when the program ends with the window hidden (kept in the tray).
    saveGeometryNow();
    // The content belongs to the application library: drop it while the library's code is
    // still there and before the plug-ins it may hold go away.
    delete takeCentralWidget();
    // The window's own layout goes last, with the window: removing a child (an action of the
    // application's) still reaches the layout.
    const QList<QObject*> children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QObject>& child : QList<QPointer<QObject>>(children.cbegin(), children.cend()))
        if (child && child != layout()) delete child.data();
}

std::unique_ptr<QSettings> EngineWindow::settings() const
{
    if (settingsFile_.isEmpty()) return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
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
    QTimer::singleShot(0, this, [this] {
        const QByteArray kept = settings()->value(QString::fromLatin1(kGeometryKey)).toByteArray();
        // A place on a screen that is gone is moved onto one that is there.
        if (!kept.isEmpty() && restoreGeometry(kept)) show();
        else showMaximized();
    });
}

void EngineWindow::saveGeometryNow()
{
    // Only a window that was shown has a size and place of the person's choosing.
    if (!shown_) return;
    settings()->setValue(QString::fromLatin1(kGeometryKey), saveGeometry());
}

void EngineWindow::showEvent(QShowEvent* event)
{
    shown_ = true;
    QMainWindow::showEvent(event);
}

void EngineWindow::closeEvent(QCloseEvent* event)
{
    saveGeometryNow();
    QMainWindow::closeEvent(event);
}
