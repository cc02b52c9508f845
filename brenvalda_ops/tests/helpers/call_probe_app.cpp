// The application library as the two-program call test loads it: the host program starts this
// one, which starts the application (its code linked in) with the host's window, plug-ins and
// arguments, then does what a person does in the running program: "--probe-call=<chat id>"
// opens the chat and presses its call button, "--probe-answer" answers the call that rings.
// Each program writes its steps on its standard output ("probe: signed in", "calling",
// "answering"), "probe: media" once sound (and pictures, in a video call) from the other program
// arrive, and
// "probe: <what>" for a step it cannot take.
#include "app_main.h"
#include "services/call_gst_media.h"
#include "services/call_media.h"
#include "services/platform/app_entry.h"
#include "services/platform/plugin_registry.h"
#include "ui/comms/call_screens.h"
#include "ui/comms/call_video_view.h"
#include "ui/comms/comms_screen.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void callProbeSay(const char* text)
{
    std::printf("probe: %s\n", text);
    std::fflush(stdout);
}

} // namespace

extern "C" Q_DECL_EXPORT int brenvalda_app_main(HostContext* host, int argc, const char* const* argv)
{
    QString chat;
    bool answer = false;
    std::vector<const char*> passed;
    for (int i = 0; i < argc; ++i) {
        const QString a = QString::fromUtf8(argv[i]);
        if (a.startsWith(QLatin1String("--probe-call="))) chat = a.mid(13);
        else if (a == QLatin1String("--probe-answer")) answer = true;
        else passed.push_back(argv[i]);
    }
    // The plug-ins the host registered reach the application as they are.
    if (!host->plugins || !host->plugins->find(PluginNames::audioPlayback)) callProbeSay("no plug-ins");
    const int rc = runApplication(host, int(passed.size()), passed.data());
    if (rc != 0) return rc;

    auto* timer = new QTimer(host->window);
    QMainWindow* window = host->window;
    auto called = std::make_shared<bool>(false), answered = std::make_shared<bool>(false), reported = std::make_shared<bool>(false),
         shell = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, window, [=] {
        auto* root = window->findChild<RootApp*>(QStringLiteral("app-root"));
        if (!root || !root->shell()) return;
        if (!*shell) callProbeSay("signed in");
        *shell = true;
        if (!chat.isEmpty() && !*called) {
            root->shell()->select(QStringLiteral("comms"));
            auto* screen = root->findChild<CommsScreen*>();
            if (!screen) return;
            screen->openChat(chat);
            auto* button = root->findChild<QAbstractButton*>(QStringLiteral("chat-call"));
            if (!button) return;
            button->click();
            *called = true;
            callProbeSay("calling");
        }
        if (answer && !*answered) {
            if (auto* button = window->findChild<QAbstractButton*>(QStringLiteral("call-answer"))) {
                button->click();
                *answered = true;
                callProbeSay("answering");
            }
        }
        if (*reported || (!*called && !*answered) || CallGstMedia::soundsReceived() <= 5) return;
        // Sound came; pictures too where the call shows the other's picture.
        for (const CallVideoView* view : window->findChildren<CallVideoView*>(QStringLiteral("call-remote-picture")))
            if (!view->renderer() || view->renderer()->frames() <= 3) return;
        *reported = true;
        callProbeSay("media");
    });
    timer->start(100);
    return 0;
}
