#pragma once

// One call as the server reports it, read afresh from its JSON object on every access, and the
// rules a device applies to it: which call to offer, whether the user may only listen, and
// whether this device may send its voice.

#include "util/json.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class CallInfo {
public:
    explicit CallInfo(JsonObject raw = {}) : raw_(std::move(raw)) {}

    const JsonObject& raw() const { return raw_; }

    QString id() const;
    QString by() const;
    std::optional<QString> baseId() const;
    bool isBaseCall() const { return baseId().has_value(); }
    bool video() const;
    std::optional<QString> speaker() const;
    bool answered() const;
    bool ended() const;
    // Device id to user id, in the server's order.
    QList<QPair<QString, QString>> members() const;
    // The user ids of the members that joined to listen.
    QSet<QString> listeners() const;
    QStringList ring() const;
    QStringList invited() const;
    QStringList declined() const;

    // The user id of a member device; empty when the device is not in the call.
    QString userOf(const QString& device) const;

private:
    JsonObject raw_;
};

namespace CallRules {

// The first call of the table to offer the user; nullptr without a user or while in a call.
const CallInfo* incoming(const QList<CallInfo>& calls, const std::optional<QString>& user, bool inCall);
bool listenOnly(const CallInfo& call, const std::optional<QString>& user);
bool mayTalk(const std::optional<CallInfo>& current, bool listening, const std::optional<QString>& user);

} // namespace CallRules
