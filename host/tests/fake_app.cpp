// A stand-in application library: records what the host passed and obeys two switches.
#include "services/platform/app_entry.h"
#include "services/platform/plugin_registry.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

extern "C" Q_DECL_EXPORT int brenvalda_app_main(HostContext* host, int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
    // Refuses before the window is touched, so no central widget is left behind.
    if (arguments.contains(QStringLiteral("--refuse"))) return 3;
    auto* content = new QLabel(QStringLiteral("fake"), host->window);
    content->setObjectName(QStringLiteral("fake-root"));
    // The tests have no other view into the library, so what was passed is kept as properties of
    // the label.
    content->setProperty("arguments", arguments);
    content->setProperty("projectDir", QString::fromUtf8(host->projectDir));
    content->setProperty("plugins", host->plugins ? host->plugins->names() : QStringList());
    host->window->setCentralWidget(content);
    if (arguments.contains(QStringLiteral("--quit-when-shown"))) {
        QTimer* poll = new QTimer(content);
        QObject::connect(poll, &QTimer::timeout, content, [window = host->window] {
            // Both conditions must hold, so a host that shows its window without maximizing it
            // never ends this way. The timer belongs to the label and stops with it.
            if (window->isVisible() && window->isMaximized()) QApplication::quit();
        });
        poll->start(10);
    }
    return 0;
}
