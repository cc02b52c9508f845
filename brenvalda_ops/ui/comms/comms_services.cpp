/*
 * Starts the chat services for one shell. Calls need several objects that use each other, so
 * CommsCalls holds them together and takes them down in a fixed order when the shell goes.
 */
#include "ui/comms/comms_services.h"

#include "services/app_services.h"
#include "services/call_gst_media.h"
#include "services/call_service.h"
#include "services/chat_sound.h"
#include "services/comms_watch.h"
#include "services/voice_audio.h"
#include "ui/comms/call_screens.h"
#include "ui/comms/mission_alert_host.h"
#include "ui/comms/voice_messages.h"

#include "services/repo.h"

#include <QWidget>

namespace {

// The calls of the shell's session: media, service and the layer over the pages, gone with
// the shell.
class CommsCalls : public QObject {
public:
    CommsCalls(AppServices& services, QWidget* shell)
        : QObject(shell), store_(&services.repo()), media_(),
          service_(services.session(), [&services] { return services.repo().userId(); }, media_, services.clock())
    {
        service_.start();
        installCalls(*store_, &service_);
        host_ = new CallHost(service_, services.repo(), shell);
    }
    ~CommsCalls() override
    {
        // The host uses service_, so it goes first; if it was already deleted, host_ is null and
        // this does nothing.
        delete host_;
        if (store_) installCalls(*store_, nullptr);
        service_.dispose();
    }

private:
    // The store may go before the shell the calls go with.
    QPointer<Repo> store_;
    // service_ is built with media_, so media_ must stay declared before it; members are destroyed
    // in reverse order.
    CallGstMedia media_;
    CallService service_;
    QPointer<CallHost> host_;
};

} // namespace

void startCommsServices(AppServices& services, QWidget* shell, CommsDesktopHooks desktop)
{
    VoiceAudio::setClock(services.repo(), &services.clock());
    installVoiceMessages(services.repo());
    auto* watch = new CommsWatch(services.session(), services.sync(), services.clock(), shell);
    watch->start();
    auto* sound = new ChatSound(services.repo(), {}, shell);
    // Without a message hook the sound is given no notice to call.
    if (desktop.message) sound->setNotice(std::move(desktop.message));
    new MissionAlertHost(services.repo(), shell, std::move(desktop.mission));
    new CommsCalls(services, shell);
}
