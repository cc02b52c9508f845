#pragma once

#include "model/entity.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Person;
class RecordLookup;

enum class MxCategory { inspection, component, directive, other };
enum class MxSource { technician, camo };
enum class MxPartStatus { needed, toOrder, ordered, arrived, fitted };
// By gravity.
enum class MxLevel { ok, soon, critical };

inline constexpr std::array allMxCategories{MxCategory::inspection, MxCategory::component, MxCategory::directive,
                                            MxCategory::other};
inline constexpr std::array allMxSources{MxSource::technician, MxSource::camo};
inline constexpr std::array allMxPartStatuses{MxPartStatus::needed, MxPartStatus::toOrder, MxPartStatus::ordered,
                                              MxPartStatus::arrived, MxPartStatus::fitted};
inline constexpr std::array allMxLevels{MxLevel::ok, MxLevel::soon, MxLevel::critical};

QString key(MxCategory category);
QString label(MxCategory category);
QString key(MxSource source);
QString label(MxSource source);
QString key(MxPartStatus status);
QString label(MxPartStatus status);
QString label(MxLevel level);
MxCategory parseMxCategory(const Json& value);
MxSource parseMxSource(const Json& value);
MxPartStatus parseMxPartStatus(const Json& value);

// An expiry or a piece of programmed work (record type "mxItem").
class MxItem : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("mxItem");
    static QString newId();
    // Marks the item done today (local day of now) by that person.
    static FieldChanges markDone(const Person& by, const QDateTime& now);

    // "programmed" or "expiry".
    QString kind() const;
    QString title() const { return text("title"); }
    QString label() const;
    MxCategory category() const { return parseMxCategory(record()["category"]); }
    MxSource source() const { return parseMxSource(record()["source"]); }
    QString helicopterId() const { return text("helicopterId"); }
    std::optional<QString> dueDate() const;
    std::optional<QString> plannedDate() const;
    std::optional<double> dueHours() const { return record().real("dueHours"); }
    std::optional<double> startHours() const { return record().real("startHours"); }
    bool isDone() const { return record().flag("done") && !isDeleted(); }
    bool isSample() const { return record().flag("sample"); }
};

// A part to order and fit (record type "mxPart").
class MxPart : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("mxPart");
    static QString newId();

    QString label() const;
    QString partNumber() const { return text("partNumber"); }
    // 1..9999, 1 when absent.
    int quantity() const;
    MxPartStatus status() const { return parseMxPartStatus(record()["status"]); }
    QString helicopterId() const { return text("helicopterId"); }
    MxSource source() const { return parseMxSource(record()["source"]); }
    bool isSample() const { return record().flag("sample"); }
};

// A place where maintenance can be done (record type "mxSite").
class MxSite : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("mxSite");
    static QString newId();

    // "major" or "minor".
    QString level() const;
    QStringList capabilities() const;
    bool isSample() const { return record().flag("sample"); }
};

// The last airframe hours reading of a helicopter (record type "mxHours").
class MxHours : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("mxHours");
    static QString idFor(const QString& helicopterId) { return QStringLiteral("mxHours:") + helicopterId; }

    double hours() const { return record().real("hours").value_or(0); }
};

// When an item counts as due soon or critical, for one category.
struct MxWarn {
    int daysSoon = 30;
    int daysCritical = 7;
    double usedSoon = 0.8;
    double usedCritical = 0.95;
    double hoursSoon = 10;
    double hoursCritical = 3;

    // Key by key: a number of 0 or more, else the default.
    static MxWarn fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const MxWarn&) const = default;
};

struct MxThresholds {
    QHash<QString, MxWarn> byCategory;

    // From the settings' "mxWarn"; no record gives the defaults.
    static MxThresholds fromSettings(const SyncRecord* settings);
    MxWarn of(MxCategory category) const { return byCategory.value(key(category)); }
    JsonObject toJson() const;
};

struct MxUsage {
    double hours = 0;
    double perDay = 0;
    bool known = false;

    std::optional<QString> projectedDate(const QString& today, double hoursLeft) const;
};

struct MxStatus {
    MxLevel level = MxLevel::ok;
    std::optional<int> daysLeft;
    std::optional<double> hoursLeft;
    std::optional<QString> projectedDate;
    // "date", "hours" or "".
    QString dueBy;
    std::optional<QString> nextDate;
};

namespace MxPlan {

// The hours now (the reading plus the flights after it) and the pace of the last 30 days.
MxUsage usage(const RecordLookup& lookup, const QString& helicopterId, const QString& today);
MxStatus assess(const MxItem& item, const MxUsage& usage, const MxThresholds& thresholds, const QString& today);

} // namespace MxPlan

// One defect line of a daily release.
struct MxReleaseDefect {
    QString id;
    QString text;
    bool solved = false;

    static std::optional<MxReleaseDefect> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const MxReleaseDefect&) const = default;
};

// The certifying staff code of a person's "ca" holding; "" without one.
namespace MxCa {
QString codeOf(const Person& person);
// Whether the person's "ca" holding is valid on the day.
bool validOn(const Person& person, const QString& date);
// Whether the "ca" holding was written by someone other than its holder (its stamp's author).
bool grantedByOthers(const Person& person);
} // namespace MxCa

// The daily maintenance release of a helicopter (record type "mxRelease").
class MxRelease : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("mxRelease");
    static QString idFor(const QString& helicopterId, const QString& date)
    {
        return QStringLiteral("mxRelease:") + helicopterId + u':' + date;
    }
    // Why the person may not sign the release of that date; "" when they may. A release
    // needs a certifying staff holding valid on its date that someone else granted.
    static QString signRefusal(const Person& signer, const QString& date);
    // The fields that signing writes, at the local time of now.
    static FieldChanges sign(const Person& signer, const QString& date, const QList<MxReleaseDefect>& defects,
                             const QString& helicopterId, const std::optional<QString>& notes, const QDateTime& now);

    QString time() const { return text("time"); }
    QString signedByName() const { return text("signedByName"); }
    QString caCode() const { return text("caCode"); }
    bool isSigned() const { return record().has("signedBy") && !isDeleted(); }
    QList<MxReleaseDefect> defects() const;
};

namespace MaintenancePlanLookups {

struct MxItemsOptions {
    std::optional<QString> helicopterId;
    std::optional<QString> kind;
};
QList<MxItem> mxItems(const RecordLookup& lookup, bool done, const MxItemsOptions& options = {});
QList<MxPart> mxParts(const RecordLookup& lookup, const std::optional<QString>& helicopterId = std::nullopt);
// By name ignoring case.
QList<MxSite> mxSites(const RecordLookup& lookup);
std::optional<MxRelease> mxRelease(const RecordLookup& lookup, const QString& helicopterId, const QString& date);
// Open defects, and closed ones reported or closed on the date, newest report first.
QList<MxReleaseDefect> releaseDefects(const RecordLookup& lookup, const QString& helicopterId, const QString& date);

} // namespace MaintenancePlanLookups
