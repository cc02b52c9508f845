/*
 * Connects the call service to the window. installCalls gives a store's chats a way to start
 * calls, and CallHost listens to the service's changed signal and creates, rebuilds or removes one
 * CallLayer over the window. The layer's geometry is set both in update and on a window resize,
 * and the two must follow the same rule.
 */
#include "ui/comms/call_screens.h"

#include "services/call_service.h"
#include "services/repo.h"
#include "ui/comms/call_layer.h"
#include "ui/comms/call_parts.h"
#include "ui/comms/chat_messages.h"

#include <QEvent>

void installCalls(const Repo& store, CallService* service)
{
    if (service)
        ChatHooks::callStarter(store) = [installed = QPointer<CallService>(service)](QWidget* context, const QString& chatId, bool video) {
            // The hook can stay in place longer than the service; once the service is gone,
            // starting a call does nothing.
            if (installed) Calls::start(context, *installed, video, std::nullopt, chatId);
        };
    else
        ChatHooks::callStarter(store) = {};
}

void Calls::start(QWidget* context, CallService& service, bool video, std::optional<QString> baseId, std::optional<QString> chatId)
{
    CallParts::run(context, service.startCall(std::move(baseId), std::move(chatId), video));
}

QString callTitle(const Repo& repo, const CallInfo& call)
{
    const QString name = CallParts::name(repo, call.by(), QStringLiteral("Someone"));
    const std::optional<QString> baseId = call.baseId();
    if (!baseId) return name;
    // A missing or deleted record, or one of another type, gives "the base" in place of a name.
    const SyncRecord* base = repo.get(*baseId);
    const QString baseName = base && base->type == QLatin1String("base") && !base->isDeleted()
                                 ? base->str("name").value_or(QString())
                                 : QStringLiteral("the base");
    return name + QStringLiteral(" calls ") + baseName;
}

CallHost::CallHost(CallService& service, Repo& repo, QWidget* frame)
    : QObject(frame), service_(service), repo_(repo), frame_(frame)
{
    // The host looks only at the service's notices.
    connect(&service_, &CallService::changed, this, &CallHost::update);
}

CallHost::~CallHost()
{
    // At once: the layer reads the service, which may go right after the host.
    delete layer_;
}

bool CallHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize && layer_) {
        // The card's layer is only as high as the card, so the pages below it stay usable.
        const bool full = layer_->panel();
        // The 32 leaves 16 pixels above the card, where CallLayer::place puts it, and 16 below: a
        // card 150 high gives a layer of 182.
        layer_->setGeometry(full ? window_->rect() : QRect(0, 0, window_->width(), layer_->card() ? layer_->card()->sizeHint().height() + 32 : 0));
    }
    return QObject::eventFilter(watched, event);
}

void CallHost::update()
{
    if (!frame_) return;
    const bool active = service_.current() || service_.incoming();
    if (active && !layer_) {
        // The window is looked up at each insertion, not once in the constructor.
        window_ = frame_->window();
        window_->installEventFilter(this);
        layer_ = new CallLayer(service_, repo_, window_);
        ++inserted_;
        layer_->show();
    } else if (!active && layer_) {
        // Deleted later because the change may come from a click on a button inside this layer,
        // whose handler is still running.
        layer_->hide();
        layer_->deleteLater();
        layer_ = nullptr;
        return;
    } else if (layer_) {
        layer_->rebuild();
    }
    if (!layer_) return;
    const bool full = layer_->panel();
    layer_->setGeometry(full ? window_->rect()
                             : QRect(0, 0, window_->width(), layer_->card() ? layer_->card()->sizeHint().height() + 32 : 0));
    layer_->raise();
}
