/*
 * Builds the card for an offered call: an icon, the title, a line on the sort of call, and the
 * buttons that fit it. Whether the service lets this device only listen, and whether the call is a
 * base call, decide which buttons appear. Decline goes straight to the service, while Listen and
 * Answer both go through join, which differs only in the flag it passes on.
 */
#include "ui/comms/call_incoming_card.h"

#include "services/call_service.h"
#include "services/repo.h"
#include "ui/comms/call_parts.h"
#include "ui/comms/call_screens.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CallIncomingCard::CallIncomingCard(CallService& service, Repo& repo, const CallInfo& call, QWidget* parent)
    : QFrame(parent), service_(service), call_(call)
{
    setObjectName(QStringLiteral("call-incoming"));
    setFixedWidth(460);
    // The selector names the card itself, so the labels and buttons inside do not get its border
    // and background too.
    setStyleSheet(QStringLiteral("#call-incoming { background: palette(base); border-radius: 12px; border: 1px solid palette(mid); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(call.video() ? QStringLiteral("videocam") : QStringLiteral("call"), 32));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(callTitle(repo, call));
    title->setObjectName(QStringLiteral("call-title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    // Listen-only takes away Decline and Answer. Otherwise a base call gets Decline, Listen and
    // Answer, and any other call gets Decline and Answer.
    const bool listenOnly = service.listenOnly(call);
    auto* line = new QLabel(listenOnly ? QStringLiteral("Base call answered by the base phone: join to listen")
                                       : (call.video() ? QStringLiteral("Video call") : QStringLiteral("Call")));
    line->setObjectName(QStringLiteral("call-status"));
    line->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!listenOnly) {
        auto* decline = new QPushButton(materialIcon(QStringLiteral("call_end"), ScreenColours::now().callDecline), QStringLiteral("Decline"));
        decline->setObjectName(QStringLiteral("call-decline"));
        connect(decline, &QPushButton::clicked, this, [this] { service_.decline(call_); });
        buttons->addWidget(decline);
    }
    if (call.isBaseCall()) {
        auto* listen = new QPushButton(materialIcon(QStringLiteral("hearing")), QStringLiteral("Listen"));
        listen->setObjectName(QStringLiteral("call-listen"));
        connect(listen, &QPushButton::clicked, this, [this] { join(true); });
        buttons->addWidget(listen);
    }
    if (!listenOnly) {
        const ScreenColours& colours = ScreenColours::now();
        auto* answer = new QPushButton(materialIcon(QStringLiteral("call"), colours.onFill), QStringLiteral("Answer"));
        answer->setObjectName(QStringLiteral("call-answer"));
        answer->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; }")
                                  .arg(cssColour(colours.go), cssColour(colours.onFill)));
        connect(answer, &QPushButton::clicked, this, [this] { join(false); });
        buttons->addWidget(answer);
    }
    column->addLayout(buttons);
}

// Answers the stored call. The card is the context of the operation, so if it is deleted before
// the answer comes back, a failure message is dropped.
void CallIncomingCard::join(bool listen)
{
    CallParts::run(this, service_.answer(call_, listen));
}
