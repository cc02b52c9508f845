#pragma once

// A training flight: a duty of the generic training mission, with the crew's training roles,
// the kind of training or check, and the instructor and examiner checklists graded line by
// line ("training." fields of the duty record).

#include "model/duty.h"
#include "model/field_changes.h"
#include "util/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Checklist;

// One graded checklist line: "training.t.<checklist>.<section>.<item>".
struct TrainingResult {
    // One of keys().
    QString result;
    // Who graded; "" when unknown.
    QString by;
    QDateTime at;

    // "done", "sat", "unsat", "na": the order in which they are offered (then "Clear").
    static const QStringList& keys();
    // "Done", "Satisfactory", "Unsatisfactory", "Not applicable"; "" for another text.
    static QString label(const QString& key);

    // nullopt unless a map whose "result" is one of the keys and whose "at" reads as an ISO
    // 8601 date and time.
    static std::optional<TrainingResult> fromJson(const Json& value);
    // {"result", "by", "at"}, "at" in UTC with a trailing "Z".
    JsonObject toJson() const;

    bool operator==(const TrainingResult&) const = default;
};

class TrainingFlight
{
public:
    explicit TrainingFlight(const Duty& duty) : duty_(duty) {}

    // The duty's generic mission is the training mission.
    static bool isTraining(const Duty& duty);

    const Duty& duty() const { return duty_; }
    // "training.kind"; "" when absent.
    QString kind() const;
    // "instructor", "examiner" or "trainee"; nullopt for anything else.
    std::optional<QString> roleOf(const QString& personId) const;
    // The people whose role field holds the role, in field order.
    QStringList withRole(const QString& role) const;
    bool hasInstructor() const { return !withRole(QStringLiteral("instructor")).isEmpty(); }

    // "training.role." + person id.
    static QString roleKey(const QString& personId) { return QStringLiteral("training.role.") + personId; }
    // "Instructor", "Examiner"; "Trainee" for anything else.
    static QString roleLabel(const QString& role);
    // The training roles in the order they are offered.
    static const QStringList& roles();

    // The text elements of "training.checklists": the checklists picked for the flight.
    QStringList checklistIds() const;
    // "training.t." + the checklist id without "checklist:" + "." + section id + "." + item id.
    static QString resultKey(const QString& checklistId, const QString& sectionId, const QString& itemId);
    std::optional<TrainingResult> result(const QString& checklistId, const QString& sectionId,
                                         const QString& itemId) const;
    // The lines of a checklist over all its sections.
    static int lines(const Checklist& checklist);
    // The lines of the checklist that have a readable result on this duty.
    int done(const Checklist& checklist) const;

    // What the duty's training card writes, each a patch of the duty record.
    // The role of a crew member; none removes it.
    static FieldChanges roleChange(const QString& personId, const std::optional<QString>& role);
    // The kind as typed, trimmed.
    static FieldChanges kindChange(const QString& typed);
    // The checklist list with the id appended (once), or without it.
    FieldChanges withChecklist(const QString& checklistId) const;
    FieldChanges withoutChecklist(const QString& checklistId) const;
    // Whether the person may grade lines of this flight: a signed-in person who is not one of
    // its trainees.
    bool canGrade(const std::optional<QString>& graderId) const;
    // The grade of one line ({"result", "by", "at"}; none clears it). nullopt, and nothing to
    // write, when the grader may not grade (canGrade) or the key is no result key.
    std::optional<FieldChanges> grade(const QString& checklistId, const QString& sectionId, const QString& itemId,
                                      const std::optional<QString>& resultKey, const std::optional<QString>& graderId,
                                      const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

private:
    Duty duty_;
};
