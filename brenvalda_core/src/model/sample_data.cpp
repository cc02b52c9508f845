#include "model/sample_data.h"

#include "model/person.h"
#include "util/dates.h"

QString SampleData::label(const QString& text) { return prefix + text; }

QString SampleData::text(const QString& fieldLabel) { return prefix + fieldLabel; }

QString SampleData::multiline(const QString& fieldLabel)
{
    return prefix + fieldLabel + QStringLiteral(": demo text for a demonstration, not a real record.");
}

QString SampleData::date(const QDate& present) { return isoDate(present); }

QString SampleData::time() { return QStringLiteral("10:30"); }

int SampleData::number(const QString& fieldKey)
{
    // A stable spread over 1..99 from the key's code units (qHash is seeded per run).
    quint32 h = 17;
    // The arithmetic is unsigned and wraps on long keys. For "a": 17 * 31 + 97 = 624 and 624 % 99
    // = 30, so the result is 31.
    for (QChar c : fieldKey) h = h * 31 + c.unicode();
    return static_cast<int>(h % 99) + 1;
}

std::optional<QString> SampleData::choice(const QStringList& choices)
{
    if (choices.isEmpty()) return std::nullopt;
    return choices.first();
}

bool SamplePeople::isSample(const SyncRecord& person) { return person.flag("sample"); }

bool SamplePeople::isSample(const Person& person) { return isSample(person.record()); }
