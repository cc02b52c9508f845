#pragma once

// Passenger check-in points of the line (record type "terminal") and the stop each serves.

#include "line/website.h"
#include "model/entity.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

class LineTerminal : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("terminal");

    bool hasPosition() const;
    // "stop" when set, else the built-in stop named like the terminal, else "".
    QString stop() const;
    bool servesStops(const QList<LineStopTime>& stops) const;
    // The patch for a picture chosen (or removed) by hand.
    static FieldChanges manualPhoto(const std::optional<QString>& blobId);
};

namespace LineTerminalLookups {

struct TerminalsOptions {
    bool includeInactive = false;
};
std::optional<LineTerminal> terminal(const RecordLookup& lookup, const std::optional<QString>& id);
// By order, then by name in lower case.
QList<LineTerminal> terminals(const RecordLookup& lookup, const TerminalsOptions& options = {});

} // namespace LineTerminalLookups
