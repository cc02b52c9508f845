#include "ui/comms/call_layer.h"

#include "services/call_service.h"
#include "ui/comms/call_incoming_card.h"
#include "ui/comms/call_panel.h"

CallLayer::CallLayer(CallService& service, Repo& repo, QWidget* parent) : QWidget(parent), service_(service), repo_(repo)
{
    setObjectName(QStringLiteral("call-layer"));
    rebuild();
}

void CallLayer::rebuild()
{
    // Out of the layer at once, deleted later: a button of the old one may be what changed.
    for (QWidget* old : {static_cast<QWidget*>(panel_.data()), static_cast<QWidget*>(card_.data())}) {
        if (!old) continue;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    panel_ = nullptr;
    card_ = nullptr;
    if (service_.current()) {
        panel_ = new CallPanel(service_, repo_, this);
        panel_->show();
    } else if (const std::optional<CallInfo> offered = service_.incoming()) {
        card_ = new CallIncomingCard(service_, repo_, *offered, this);
        card_->show();
    }
    // Only the panel takes the whole window; around the card the pages stay usable.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    place();
}

void CallLayer::resizeEvent(QResizeEvent*) { place(); }

void CallLayer::place()
{
    if (panel_) panel_->setGeometry(rect());
    if (card_) {
        card_->adjustSize();
        card_->move((width() - card_->width()) / 2, 16);
    }
}
