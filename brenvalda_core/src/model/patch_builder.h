#pragma once

#include "model/field_changes.h"
#include "model/hlc.h"
#include "model/sync_record.h"

#include <QString>

#include <optional>

// Turns field changes into a stamped patch: a record of the given type and id in which
// every changed field gets its own stamp from the clock and the builder's author.
class PatchBuilder
{
public:
    explicit PatchBuilder(HlcClock& clock, std::optional<QString> author = std::nullopt)
        : clock_(&clock), author_(std::move(author)) {}

    const std::optional<QString>& author() const { return author_; }
    void setAuthor(std::optional<QString> author) { author_ = std::move(author); }

    SyncRecord patch(const QString& type, const QString& id, const FieldChanges& changes);
    // The same, stamped as if written at the given wall time.
    SyncRecord patchAt(qint64 wallMillis, const QString& type, const QString& id, const FieldChanges& changes);

    // A value as it can be stored: null, texts and flags kept; numbers kept except NaN and
    // infinities, which become null; lists and maps copied with the same rule applied to
    // their elements, so that they always encode as JSON.
    static Json storable(const Json& value);

private:
    template <typename Stamp>
    SyncRecord build(const QString& type, const QString& id, const FieldChanges& changes, Stamp&& stamp);

    HlcClock* clock_;
    std::optional<QString> author_;
};
