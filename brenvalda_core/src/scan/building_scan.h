#pragma once

// The server's record of one building scan, as its answers carry it: read-only here, the
// server moves it from photos through the model build to a confirmed result.

#include "util/json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

enum class ScanStatus { capturing, uploaded, queued, processing, finishing, ready, failed, confirmed };

inline constexpr std::array allScanStatuses{
    ScanStatus::capturing, ScanStatus::uploaded, ScanStatus::queued,    ScanStatus::processing,
    ScanStatus::finishing, ScanStatus::ready,    ScanStatus::failed,    ScanStatus::confirmed,
};

QString key(ScanStatus status);
QString label(ScanStatus status);
// The status whose key equals the value exactly; failed for anything else (null, numbers).
ScanStatus parseScanStatus(const Json& value);

// A model and rooms exist.
inline bool isDone(ScanStatus s) { return s == ScanStatus::ready || s == ScanStatus::confirmed; }
// A build is under way.
inline bool isBuilding(ScanStatus s)
{
    return s == ScanStatus::queued || s == ScanStatus::processing || s == ScanStatus::finishing;
}

// A numeric field holding something else than a number.
class ScanFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BuildingScan {
    QString id;
    QString baseId;
    QString name;
    ScanStatus status = ScanStatus::failed;
    std::int64_t photoCount = 0;
    QString stage;
    double progress = 0;
    QString message;
    QString createdBy;
    QString createdAt;
    QString updatedAt;
    double ceilingHeight = 2.7;
    bool flipUp = false;
    QString builder = QStringLiteral("server");
    std::int64_t roomCount = 0;
    std::int64_t triangles = 0;
    std::int64_t modelBytes = 0;
    QString confirmedAt;
    QString rawDeleteAt;

    // None when the value is no object or its "id" or "baseId" is no string; ScanFormatError
    // when a numeric field holds a non-number.
    static std::optional<BuildingScan> fromJson(const Json& value);
    JsonObject toJson() const;

    bool operator==(const BuildingScan&) const = default;
};
