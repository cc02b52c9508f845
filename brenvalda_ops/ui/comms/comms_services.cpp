#include "ui/comms/comms_services.h"

#include "services/app_services.h"
#include "services/chat_sound.h"
#include "services/comms_watch.h"
#include "services/voice_audio.h"
#include "ui/comms/mission_alert.h"
#include "ui/comms/voice_messages.h"

#include <QWidget>

void startCommsServices(AppServices& services, QWidget* shell)
{
    VoiceAudio::setClock(&services.clock());
    installVoiceMessages();
    auto* watch = new CommsWatch(services.session(), services.sync(), services.clock(), shell);
    watch->start();
    new ChatSound(services.repo(), {}, shell);
    new MissionAlertHost(services.repo(), shell);
}
