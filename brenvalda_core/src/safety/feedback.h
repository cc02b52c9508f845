#pragma once

// Feedback to the application's maintainers: bug reports and change requests that the
// creators receive, answer and move on.

#include "model/entity.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "safety/safety_records.h"

#include <QList>
#include <QString>

#include <optional>

enum class FeedbackKind { bug, change };
enum class FeedbackStatus { sent, seen, planned, done, declined };

namespace FeedbackEnums {

FeedbackKind parseKind(const Json& value);
FeedbackStatus parseStatus(const Json& value);
QString key(FeedbackKind kind);
QString key(FeedbackStatus status);
QString label(FeedbackKind kind);
QString label(FeedbackStatus status);
// Sent, seen or planned.
bool isOpen(FeedbackStatus status);

} // namespace FeedbackEnums

class FeedbackReport : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("feedback");

    FeedbackKind kind() const { return FeedbackEnums::parseKind(record()["kind"]); }
    // "Untitled" when blank.
    QString title() const;
    QString body() const { return text("body"); }
    QString where() const { return text("where"); }
    QList<SmsFile> files() const { return SmsFile::list(record()["files"]); }
    FeedbackStatus status() const { return FeedbackEnums::parseStatus(record()["status"]); }
    QString answer() const { return text("answer"); }
    QString authorId() const { return text("authorId"); }
    QString sentAt() const { return text("sentAt"); }
};

namespace FeedbackRules {

// Everybody but operation-centre-only users.
bool canReport(const Person& person);
// Its author, while nobody has moved it on from sent.
bool canEdit(const Person& person, const FeedbackReport& report);
// Creators: they see every report, move it on and answer.
bool canAnswer(const Person& person);

} // namespace FeedbackRules

namespace FeedbackLookups {

// Open before finished, then newest "sentAt" first. `all` lists every report, for creators only.
QList<FeedbackReport> feedbackFor(const RecordLookup& store, const Person& person, bool all);
// For creators, the reports still in status sent; 0 for everybody else.
int newFeedback(const RecordLookup& store, const Person& person);
std::optional<FeedbackReport> feedback(const RecordLookup& store, const QString& id);

} // namespace FeedbackLookups
