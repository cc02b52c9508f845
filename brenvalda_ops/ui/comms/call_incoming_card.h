/*
 * Declares the card of an offered call; it holds its own copy of the call, so its buttons act on
 * that one.
 */
#pragma once

#include "comms/call_info.h"

#include <QFrame>

class CallService;
class Repo;

// The card of an offered call.
class CallIncomingCard : public QFrame {
    Q_OBJECT
public:
    CallIncomingCard(CallService& service, Repo& repo, const CallInfo& call, QWidget* parent = nullptr);
    const CallInfo& call() const { return call_; }

private:
    void join(bool listen);

    CallService& service_;
    CallInfo call_;
};
