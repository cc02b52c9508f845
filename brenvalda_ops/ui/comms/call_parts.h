#pragma once

// What the call screens share: people's names and running a call operation that may fail.

#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;
class Repo;

namespace CallParts {

// The person's full name, none when the store has no such person.
QString name(const Repo& repo, const QString& userId, const QString& none);
// Runs a user operation that yields a message and shows a failure while the widget lives.
void run(QWidget* context, QCoro::Task<std::optional<QString>> task);

} // namespace CallParts
