#pragma once

// The program as it runs (its services, the main window and the shell) for a demo user of the
// large demo company, in a fresh process on a copy of that user's synchronised store: the
// first synchronisation runs once a benchmark run for each user, against the company's server
// in the benchmark's own process, which keeps answering while a child runs.

#include "bench_support.h"
#include "large_demo.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/shell/app_window.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/brand_image.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace LargeProgram {

// A user's store after the first synchronisation, and the secret that keeps the user signed in.
struct SyncedStore {
    QTemporaryDir dir;
    QString folder;
    QString secretKey;
    QString secret;
};

inline SyncedStore& synced(const std::string& username)
{
    static std::map<std::string, std::unique_ptr<SyncedStore>> stores;
    std::unique_ptr<SyncedStore>& s = stores[username];
    if (!s) {
        s = std::make_unique<SyncedStore>();
        DevServer::Server& server = DemoBench::listening();
        s->folder = s->dir.filePath(QStringLiteral("synced"));
        MemorySecretStore secrets;
        auto services = DemoBench::programServices(s->folder, secrets);
        const std::string userId = DemoBench::userId(username).toStdString();
        QCoro::waitFor(services->session().signInWithLink(QString::fromStdString(server.signInLink(userId))));
        QCoro::waitFor(services->sync().syncNow());
        services->repo().flush();
        for (auto it = secrets.secrets().cbegin(); it != secrets.secrets().cend(); ++it) {
            s->secretKey = it.key();
            s->secret = it.value();
        }
    }
    return *s;
}

// A copy of the user's synchronised store for one child, which finds it as the sync left it.
inline QString copyOf(const std::string& username, QTemporaryDir& into)
{
    const QString folder = into.filePath(QStringLiteral("store"));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), synced(username).folder, folder});
    return folder;
}

// What a child needs to find its user signed in.
inline QProcessEnvironment childEnvironment(const std::string& username)
{
    const SyncedStore& s = synced(username);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARGE_PROGRAM_KEY"), s.secretKey);
    env.insert(QStringLiteral("LARGE_PROGRAM_SECRET"), s.secret);
    return env;
}

// Runs an event loop until the condition holds, looking after every pass; false when it did
// not within the bound. A loop of its own, as the program's: what a page gives up with deleteLater
// goes only from inside one, never from processEvents called outside any.
inline bool runUntil(const std::function<bool()>& done, int boundMillis)
{
    if (done()) return true;
    QEventLoop loop;
    QElapsedTimer bound;
    bound.start();
    bool held = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || bound.elapsed() > boundMillis) loop.quit();
    });
    look.start(0);
    loop.exec();
    return held;
}

// Runs the event loop for a while, whatever comes.
inline void runFor(int millis)
{
    QElapsedTimer since;
    since.start();
    runUntil([&] { return since.elapsed() >= millis; }, millis + 1000);
}

// The program of a child process: on the store in the folder, signed in by the environment's
// secret, its window shown on the shell's first page (null when it never came) and the
// synchronisation it starts with done.
struct Running {
    MemorySecretStore secrets;
    AppServices* services = nullptr;
    std::unique_ptr<QMainWindow> window;
    RootApp* root = nullptr;

    Shell::ShellView* shell() const { return root ? root->shell() : nullptr; }
    Repo& repo() const { return services->repo(); }
};

inline std::unique_ptr<Running> start(const QString& folder)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto out = std::make_unique<Running>();
    AppFonts::prepare();
    BrandImage::prepare();
    QCoro::waitFor(out->secrets.write(env.value(QStringLiteral("LARGE_PROGRAM_KEY")), env.value(QStringLiteral("LARGE_PROGRAM_SECRET"))));
    // Kept to the process's end, as in the program: its window goes with it.
    out->services = DemoBench::programServices(folder, out->secrets, AppWindow::prepareWhileStoreLoads).release();
    out->window = std::make_unique<QMainWindow>();
    out->window->resize(1280, 800);
    out->root = AppWindow::install(out->window.get(), nullptr, out->services, {});
    out->window->show();
    if (!runUntil([&] { return out->shell() && out->shell()->page() && out->shell()->page()->isVisible(); }, 120000)) return nullptr;
    runUntil([&] { return out->services->sync().state() == SyncState::idle && !out->services->sync().isRunning(); }, 120000);
    runFor(1500);
    return out;
}

} // namespace LargeProgram
