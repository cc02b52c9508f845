#pragma once

// The day's reading for a crew member on a duty: a part of a notice to crew for the duty's
// helicopter type, a part of an internal safety communication, or one of the excerpts that
// ship with the program; and the shared record that confirms it was read.

#include "model/duty.h"
#include "model/entity.h"
#include "model/field_changes.h"
#include "model/record_lookup.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ReadingExcerpt {
    // Helicopter type names the excerpt is for; empty for every type.
    QStringList types;
    // Unique among the excerpts.
    QString id;
    // The source document's title.
    QString document;
    // Where in the document; may be empty.
    QString page;
    QString text;

    // "<document>, <page>", or the document alone without a page.
    QString source() const;

    // One entry of the shipped list: "id", "document", "text" as text, "page" after "page ",
    // "types" each as text. nullopt for an entry that is not a map.
    static std::optional<ReadingExcerpt> fromJson(const Json& value);
    static QList<ReadingExcerpt> listFromJson(const Json& value);
    // The list in a JSON file; empty when the file is missing or does not read.
    static QList<ReadingExcerpt> loadFile(const QString& path);
    // The excerpts that ship with the program (":/assets/readings/quotes.json"), read once.
    static const QList<ReadingExcerpt>& shipped();

    bool operator==(const ReadingExcerpt&) const = default;
};

// The confirmation that a person read an excerpt on a duty's date (record type
// "readingConfirm"). A confirmation is written once and never changed.
class ReadingConfirm : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("readingConfirm");
    // Confirmations by each text their id can name as the person in "reading:<person>:...":
    // the id's text after "reading:" up to each later ":".
    static const RecordIndexSpec& byPerson();

    // "reading:<personId>:<date>:<excerptId>".
    static QString idFor(const QString& personId, const QString& date, const QString& excerptId);
    // The fields the reading card writes: "excerptId", "source", "text", "date".
    static FieldChanges fields(const ReadingExcerpt& excerpt, const QString& date);

    // "" when missing.
    QString excerptId() const { return text("excerptId"); }
    // The person a record names in "userId", when it has one.
    std::optional<QString> userId() const { return record().str("userId"); }
};

namespace ReadingLookups {

// The live confirmations whose id starts with "reading:" + the person id + ":".
QList<ReadingConfirm> readingConfirms(const RecordLookup& lookup, const QString& personId);
// The type name of the duty's helicopter ("" for a type without a name); nullopt when the
// duty names no helicopter or the helicopter has no type.
std::optional<QString> dutyTypeName(const RecordLookup& lookup, const Duty& duty);

} // namespace ReadingLookups

namespace ReadingRules {

// The candidates for a helicopter type, by id: the parts of the notices to crew active today
// for the type, the parts of the internal safety communications, and the given excerpts for
// every type or for that one. Empty for a blank type name.
QList<ReadingExcerpt> forType(const RecordLookup& lookup, const QString& typeName, const QString& today,
                              const QList<ReadingExcerpt>& builtIns);
// A text split at blank lines and joined again into parts of at most 700 characters (a longer
// paragraph stands alone); parts shorter than 80 characters are dropped.
QStringList parts(const QString& text);
// The excerpt of the day for the person: the one confirmed on that date, else one of those
// not confirmed yet, picked by a hash of person and date so that every device shows the same
// one all day; two days in three favour one for the helicopter type.
std::optional<ReadingExcerpt> pick(const QList<ReadingExcerpt>& excerpts, const QList<ReadingConfirm>& confirms,
                                   const QString& date, const QString& personId);
// The hash of the text: h = (h * 31 + code unit) modulo 2^31, from 0.
qint64 hash(const QString& text);

} // namespace ReadingRules
