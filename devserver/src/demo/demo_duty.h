#pragma once

// What the areas of the duties (missions, flights, forms) read of a duty alike.

#include "model/duty.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace DevServer::Demo::DutyDemo {

// Who sits in the role's seat of the duty.
inline std::optional<QString> seatOf(const Duty& duty, CrewRole role)
{
    const std::optional<CrewSlot> slot = duty.slot(role);
    return slot ? slot->userId : std::nullopt;
}

// A number from a text that stays the same from seed to seed.
inline std::uint32_t stableHash(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    return (std::uint32_t(std::uint8_t(digest[0])) << 24) | (std::uint32_t(std::uint8_t(digest[1])) << 16) |
           (std::uint32_t(std::uint8_t(digest[2])) << 8) | std::uint32_t(std::uint8_t(digest[3]));
}

} // namespace DevServer::Demo::DutyDemo
