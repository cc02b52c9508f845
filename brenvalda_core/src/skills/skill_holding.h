#pragma once

// What a person holds of a skill and the courses assigned to them: fields of the person's
// "user" record ("skill." and "courseTask." + id).

#include "model/field_changes.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>

// A file attached to a holding or to a course description; blob names a stored file.
struct SkillFile {
    QString blob;
    QString name;
    bool pdf = false;

    // nullopt unless a map with a non-empty text "blob".
    static std::optional<SkillFile> fromJson(const Json& value);
    // The elements of a list that read as files; nothing for any other value.
    static QList<SkillFile> listFromJson(const Json& value);
    JsonObject toJson() const;
    static JsonArray toJson(const QList<SkillFile>& files);
    bool operator==(const SkillFile&) const = default;
};

// The status of a holding on a date. Screens colour by position: none grey, valid green,
// expiring orange, critical and expired red.
enum class SkillStatus { none, valid, expiring, critical, expired };

inline constexpr std::array allSkillStatuses{SkillStatus::none, SkillStatus::valid, SkillStatus::expiring,
                                             SkillStatus::critical, SkillStatus::expired};
// "Not held", "Valid", "Expiring", "Expires soon", "Expired".
QString label(SkillStatus status);

// What a person holds of one skill ("skill." + skill id).
struct SkillHolding {
    // An ISO date text as stored (it starts with a valid date).
    QString taken;
    std::optional<QString> expires;
    QList<SkillFile> files;
    // A short reference such as the company certification's number.
    std::optional<QString> code;

    static QString key(const QString& skillId) { return QStringLiteral("skill.") + skillId; }

    // nullopt unless a map whose "taken" starts with an ISO date.
    static std::optional<SkillHolding> fromJson(const Json& value);
    JsonObject toJson() const;
    SkillHolding copyWith(const QList<SkillFile>& newFiles) const;

    // Whole calendar days from on to the expiry date, negative after it; nullopt without a
    // valid expiry date (or when on is no date).
    std::optional<qint64> daysLeft(const QString& on) const;
    // The share of the validity left: daysLeft over the days from taken to expires; for a span
    // that is not positive -1 once expired, else 0.
    std::optional<double> remaining(const QString& on) const;
    // valid without expiry; expired after it; critical at most 20 % left, expiring at most 30 %.
    SkillStatus status(const QString& on) const;

    bool operator==(const SkillHolding&) const = default;
};

// A course assigned to a person ("courseTask." + course id).
struct CourseTask {
    QString courseId;
    // ISO date of the assignment.
    QString assigned;
    std::optional<QString> due;
    // The "courseDone." date when not empty.
    std::optional<QString> done;

    static QString key(const QString& courseId) { return QStringLiteral("courseTask.") + courseId; }
    static QString doneKey(const QString& courseId) { return QStringLiteral("courseDone.") + courseId; }
    static QString authKey(const QString& courseId) { return QStringLiteral("courseAuth.") + courseId; }
    static QString certKey(const QString& courseId) { return QStringLiteral("courseCert.") + courseId; }

    // {"assigned", "due"}, "due" only when not empty.
    static JsonObject assignJson(const QString& assigned, const std::optional<QString>& due);
    // Clears the task, its done and its authorisation date in one patch.
    static FieldChanges removal(const QString& courseId);

    bool operator==(const CourseTask&) const = default;
};
