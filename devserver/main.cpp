// brenvalda_devserver: the stand-in company server on loopback.

#include "command_line.h"
#include "demo/demo_company.h"
#include "server.h"
#include "store/backups.h"

#include <QGuiApplication>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>

namespace {

// The link goes only into a file its owner can read.
bool writePrivately(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const DevServer::CommandLine line =
        DevServer::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (line.help) {
        std::cout << DevServer::CommandLine::usage();
        return 0;
    }
    if (!error.empty()) {
        std::cerr << "brenvalda_devserver: " << error << "\n" << DevServer::CommandLine::usage();
        return 2;
    }

    // Every device holds a few connections (its long polls among them): as many descriptors as
    // the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals are taken by sigwait below, not by whichever thread they land on.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The map tiles write place names and the forms' PDFs are made with the program's own form
    // code: both need the font database of Qt's GUI part. The server shows no window. Made once
    // the signals are blocked, so that its threads leave them to sigwait too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int guiArgc = 1;
    QGuiApplication gui(guiArgc, argv);

    try {
        static std::mutex logMutex;
        DevServer::SystemClock clock;
        DevServer::ServerOptions options;
        options.dataDir = line.dataDir;
        if (!line.restoreFrom.empty()) DevServer::Backups::restoreInto(line.restoreFrom, line.dataDir);
        if (!line.node.empty()) options.nodeName = line.node;
        options.log = [](const std::string& text) {
            std::lock_guard lock(logMutex);
            std::cerr << text << '\n';
        };
        DevServer::Server server(options, clock);

        std::vector<DevServer::DemoUser> seeded;
        if (line.seedDemo && DevServer::DemoCompany::unfinished(server)) {
            std::cerr << "brenvalda_devserver: the demo company in " << line.dataDir
                      << " was not seeded to the end; remove that folder and start again\n";
            return 1;
        }
        if (line.seedDemo && DevServer::DemoCompany::isEmpty(server))
            seeded = DevServer::DemoCompany::seed(server, *line.seedDemo);

        server.listen("127.0.0.1", line.port);
        std::cout << "brenvalda_devserver: serving " << server.address() << " from " << line.dataDir << std::endl;
        if (!seeded.empty()) {
            std::cout << "Demo company ready. One-time sign-in links (each works once, within 24 hours):\n";
            for (const DevServer::DemoUser& user : seeded)
                std::cout << "  " << user.username << " (" << user.roles << ", " << user.name
                          << "): " << server.signInLink(user.userId) << "\n";
            std::cout.flush();
        }
        if (!line.signInUser.empty()) {
            const std::optional<std::string> userId = server.accounts().userIdOf(line.signInUser);
            if (!userId) {
                std::cerr << "brenvalda_devserver: no user " << line.signInUser << "\n";
                return 2;
            }
            if (!writePrivately(line.signInFile, server.signInLink(*userId) + "\n")) {
                std::cerr << "brenvalda_devserver: cannot write " << line.signInFile << "\n";
                return 2;
            }
        }

        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "brenvalda_devserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
