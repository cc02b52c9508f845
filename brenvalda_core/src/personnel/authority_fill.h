#pragma once

// A request to the authority worked out against its template: who and what it is about, the
// value of every field (typed, the template's default or read from the records), the files or
// made pages that serve each attachment, the requirements met, and what still stops it from
// being sent. Read only: the authority screens write the request and build a new evaluation
// from the current records each time they draw.

#include "model/duty.h"
#include "model/person.h"
#include "personnel/authority.h"
#include "skills/skills.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class RecordLookup;
struct AuthorityFill;
struct LogTotals;
struct LogbookLine;
class LogbookCurrency;

// What request values are read from. The logbook lines and the skill tree are read once.
class AuthorityContext
{
public:
    // today: an ISO day; the local day of now when empty.
    AuthorityContext(const RecordLookup& lookup, std::optional<Person> person, std::optional<Duty> duty,
                     QString today = {});
    ~AuthorityContext();
    AuthorityContext(const AuthorityContext&) = delete;
    AuthorityContext& operator=(const AuthorityContext&) = delete;

    const RecordLookup& lookup() const { return lookup_; }
    const std::optional<Person>& person() const { return person_; }
    const std::optional<Duty>& duty() const { return duty_; }
    const QString& today() const { return today_; }

    // The person's lines from 1900-01-01 to today; none without person.
    const QList<LogbookLine>& lines() const;
    // Helicopter totals over the lines, opening included; empty without person.
    LogTotals totals() const;
    // Over the helicopter lines, with today as reference day.
    LogbookCurrency currency() const;
    const SkillTree& tree() const;
    // The last licence of the tree the person holds: the highest when the tree runs upwards.
    std::optional<std::pair<SkillNode, SkillHolding>> licence() const;

private:
    const RecordLookup& lookup_;
    std::optional<Person> person_;
    std::optional<Duty> duty_;
    QString today_;
    mutable std::unique_ptr<QList<LogbookLine>> lines_;
    mutable std::optional<SkillTree> tree_;
};

struct AuthoritySource {
    QString key;
    QString group;
    QString label;
    // Never fails; "" when there is nothing to show.
    std::function<QString(const AuthorityContext&)> read;

    // The 57 sources in catalogue order.
    static const QList<AuthoritySource>& all();
    // nullptr for a key not in the catalogue.
    static const AuthoritySource* byKey(const QString& key);
};

struct FilledField {
    AuthorityField field;
    QString value;
    // Typed in the request or the template's default, not read from the records.
    bool typed = false;
    const AuthoritySource* source = nullptr;

    bool missing() const { return field.required && value.trimmed().isEmpty(); }
};

struct FilledAttachment {
    AuthorityAttachmentDef attachment;
    QList<SkillFile> files;
    // The program makes the pages itself (training report, logbook pages).
    bool covered = false;
    std::optional<QString> note;

    bool present() const { return covered || !files.isEmpty(); }
};

struct MetRequirement {
    AuthorityRequirement requirement;
    bool met = false;
    QString detail;
};

class AuthorityEvaluation
{
public:
    AuthorityEvaluation(const RecordLookup& lookup, AuthorityDoc request, AuthorityTemplate request_template,
                        QString today = {});

    const RecordLookup& lookup() const { return context_->lookup(); }
    const AuthorityDoc& request() const { return doc_; }
    const AuthorityTemplate& requestTemplate() const { return template_; }
    const AuthorityContext& context() const { return *context_; }
    // The subject person of a person request, the first trainee of a training request.
    const std::optional<Person>& person() const { return context_->person(); }

    QList<FilledField> fields() const;
    QString value(const QString& fieldId) const;
    QList<FilledField> missing() const;
    QList<FilledAttachment> attachments() const;
    QList<FilledAttachment> missingAttachments() const;
    QList<MetRequirement> requirements() const;
    QList<MetRequirement> unmet() const;
    QStringList blockers() const;
    bool complete() const;
    bool canSend() const;
    QString subjectLabel() const;
    // The rating typed in "abilitazione", else the model of the duty's helicopter.
    QString logbookType() const;

    // The plain values the request PDFs print.
    AuthorityFill toPdf() const;

private:
    AuthorityDoc doc_;
    AuthorityTemplate template_;
    std::shared_ptr<AuthorityContext> context_;
};

namespace AuthorityValues {

// "h:mm" gives minutes; anything without exactly two parts 0.
qint64 minutes(const QString& text);

} // namespace AuthorityValues
