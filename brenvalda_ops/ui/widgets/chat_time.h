#pragma once

// The time of a message or notice as the chat screens show it.

#include <QDateTime>
#include <QString>

#include <optional>

// "hh:mm" for today (local), else "dd/mm hh:mm".
QString chatTime(const std::optional<QDateTime>& time, const QDateTime& localNow = QDateTime::currentDateTime());
