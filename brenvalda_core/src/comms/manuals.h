#pragma once

// The operations manual: one PDF per point (the parts OM-A to OM-D, fixed topics under them
// and one point per activity under OM-C) and the "manual:<point id>" records that the server
// keeps about the stored files, their versions and their approval by the authority.

#include "model/entity.h"
#include "model/person.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class RecordLookup;

struct ManualPoint {
    QString id;
    QString label;
    std::optional<QString> part; // none for the four parts
    bool operator==(const ManualPoint&) const = default;
};

enum class ManualApproval { notNeeded, toSend, sent, approved, rejected };

namespace ManualApprovals {
QString key(ManualApproval value);
QString label(ManualApproval value);
// The value whose key equals the text; none for anything else.
std::optional<ManualApproval> parse(const Json& value);
} // namespace ManualApprovals

struct ManualVersion {
    int version = 1;
    QString fileName = QStringLiteral("manual.pdf");
    std::optional<QString> revision;
    std::optional<QString> uploadedAt;
    std::optional<QString> uploadedBy;
    std::optional<ManualApproval> approval;

    // None without a numeric "version".
    static std::optional<ManualVersion> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const ManualVersion&) const = default;
};

class ManualFile : public Entity {
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("manual");
    static QString idFor(const QString& pointId) { return QStringLiteral("manual:") + pointId; }

    QString fileName() const;
    bool hasFile() const;
    std::optional<QString> revision() const { return nonBlank(record().str("revision")); }
    std::optional<QString> uploadedAt() const { return record().str("uploadedAt"); }
    QString uploadedBy() const { return text("uploadedBy"); }
    qint64 size() const { return record().whole("size").value_or(0); }
    int version() const { return static_cast<int>(record().whole("version").value_or(1)); }
    bool needsApproval() const;
    // notNeeded without "needsApproval"; else the stored key, toSend when unknown.
    ManualApproval approval() const;
    std::optional<QString> approvalNote() const { return record().str("approvalNote"); }
    // Highest version first; entries without a numeric version dropped.
    QList<ManualVersion> history() const;
};

namespace Manuals {
const QList<ManualPoint>& parts();
// Part id → its fixed points, in table order ("om-c" has none: its points are the activities).
const QList<std::pair<QString, QList<ManualPoint>>>& fixed();
// Labels in lower case, then ids.
bool byName(const ManualPoint& a, const ManualPoint& b);
// The points under a part, by name; empty for an unknown part.
QList<ManualPoint> pointsOf(const QString& partId, const RecordLookup& store);
std::optional<ManualPoint> point(const QString& pointId, const RecordLookup& store);
} // namespace Manuals

namespace ManualsOfPerson {
bool canManageManuals(const Person& person);
} // namespace ManualsOfPerson

namespace ManualLookups {
// The live record of the point, with or without a file.
std::optional<ManualFile> manualInfo(const RecordLookup& store, const QString& pointId);
// manualInfo when it has a file.
std::optional<ManualFile> manualFile(const RecordLookup& store, const QString& pointId);
// The points with a file that needs approval and has not gone to the authority yet, by part.
QList<std::pair<ManualPoint, ManualFile>> manualsToSend(const RecordLookup& store);
} // namespace ManualLookups
