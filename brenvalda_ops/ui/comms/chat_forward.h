#pragma once

// Forwarding a message into another chat (a mission of the operation centre may instead go on
// to another base's crew as a new mission), and the crew label that names the seat in which a
// person works right now.

#include "comms/comms.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;
class Person;
class Repo;

struct ForwardTarget {
    QString chatId;
    QString label;
    // The base whose crew a forwarded mission goes to; only for base targets.
    std::optional<QString> missionBaseId;
};

namespace ChatForward {

// Where the person may forward the message, in the chat list's order, then the mission bases.
QList<ForwardTarget> targets(const Repo& repo, const Person& person, const ChatMessage& message, const QDateTime& now);
// Forwards one message to one target; the report shown to the user.
QString send(Repo& repo, const Person& person, const ChatMessage& message, const ForwardTarget& target, const QDateTime& now);

} // namespace ChatForward

// Lets the user choose a target, forwards, synchronises once and reports.
QCoro::Task<> forwardMessage(QWidget* context, QString messageId);

// "Operation Center", the seat on a running duty or roster, else the first seat of the roles, else
// the first role that is not privileged; nullopt when none.
std::optional<QString> crewLabel(const Repo& repo, const QString& userId, const std::optional<QString>& baseId,
                                 const QDateTime& now);
