#pragma once

// What a record must look like to travel in "/api/sync". The device checks its changes with
// these rules before it queues them, and the server checks every posted record with the same
// rules, so that one record the server would refuse never reaches the outbox.

#include "model/sync_record.h"

#include <QString>

#include <cstddef>
#include <stdexcept>

// A change that cannot be queued; the message says why. Nothing was changed.
class InvalidPatch : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
    QString message() const { return QString::fromUtf8(what()); }
};

namespace PatchCheck {

inline constexpr qsizetype maxIdLength = 256;
inline constexpr qsizetype maxTypeLength = 64;
// Largest JSON form of one posted record.
inline constexpr std::size_t defaultMaxRecordBytes = 1'048'576;

// 1 to 256 characters, no control characters.
bool isValidId(const QString& id);
// A word of 1 to 64 ASCII letters and digits starting with a letter.
bool isValidType(const QString& type);
// As an id.
bool isValidKey(const QString& key);

// Why the id, type or field keys cannot travel; empty when they can.
QString shapeProblem(const SyncRecord& record);
// shapeProblem plus the stamps and authors a device sends: every field stamped in the fixed
// form, every author a plain text of at most 256 characters.
QString postedProblem(const SyncRecord& record);
// A record whose JSON form of that many bytes is larger than the limit.
QString sizeProblem(std::size_t bytes, std::size_t maxBytes);

} // namespace PatchCheck
