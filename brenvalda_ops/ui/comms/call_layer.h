#pragma once

#include "ui/comms/call_incoming_card.h"
#include "ui/comms/call_panel.h"

#include <QPointer>
#include <QWidget>

class CallService;
class Repo;

// The layer above the window's pages: the panel of the current call, else the offered card.
class CallLayer : public QWidget {
    Q_OBJECT
public:
    CallLayer(CallService& service, Repo& repo, QWidget* parent = nullptr);
    void rebuild();
    CallPanel* panel() const { return panel_; }
    CallIncomingCard* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    CallService& service_;
    Repo& repo_;
    QPointer<CallPanel> panel_;
    QPointer<CallIncomingCard> card_;
};
