// The application library's entry, called once by the host program.
#include "services/platform/app_entry.h"

#include <QMainWindow>
#include <QStringList>
#include <QWidget>

namespace {

QStringList argumentList(int argc, const char* const* argv)
{
    QStringList out;
    for (int i = 0; i < argc; ++i) out << QString::fromUtf8(argv[i] ? argv[i] : "");
    return out;
}

} // namespace

extern "C" Q_DECL_EXPORT int brenvalda_app_main(HostContext* host, int argc, const char* const* argv)
{
    if (!host || !host->window) return 1;
    const QStringList arguments = argumentList(argc, argv);
    auto* root = new QWidget(host->window);
    root->setObjectName(QStringLiteral("app-root"));
    root->setProperty("arguments", arguments);
    host->window->setCentralWidget(root);
    return 0;
}
