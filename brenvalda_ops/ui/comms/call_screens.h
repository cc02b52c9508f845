#pragma once

// The call screens: an offered call shows as a card at the top of the window, the call the
// device is in covers the whole window. CallHost lays them over every page of the shell's
// window while the call service has a current or an offered call.

#include "comms/call_info.h"
#include "ui/comms/call_layer.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class CallService;
class Repo;

// Makes the service the one the chats of the store start their calls with (nullptr: none).
void installCalls(const Repo& store, CallService* service);

namespace Calls {

// Starts a call on the service; a failure is shown as an error message on the context.
void start(QWidget* context, CallService& service, bool video, std::optional<QString> baseId = std::nullopt,
           std::optional<QString> chatId = std::nullopt);

} // namespace Calls

// The caller's name; for a base call "<name> calls <base>".
QString callTitle(const Repo& repo, const CallInfo& call);

class CallHost : public QObject {
    Q_OBJECT
public:
    // frame: the shell's frame; the layer covers its window.
    CallHost(CallService& service, Repo& repo, QWidget* frame);
    ~CallHost() override;

    CallLayer* layer() const { return layer_; }
    // Layers inserted so far (one entry at a time, inserted again only after removal).
    int inserted() const { return inserted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    CallService& service_;
    Repo& repo_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> window_;
    QPointer<CallLayer> layer_;
    int inserted_ = 0;
};
