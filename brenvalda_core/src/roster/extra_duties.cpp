/*
 * Checks and tidies what is typed for an extra duty and stores it as a roster record through
 * patches. Input should pass validTime() before answerOf() turns it into the answer that add() and
 * change() write.
 */
#include "roster/extra_duties.h"

#include "model/ids.h"
#include "util/json.h"

#include <QRegularExpression>

namespace ExtraDuties {

bool validTime(const QString& text)
{
    // Accepts "9:30", "9.30", "930" and "0930" but not "24:00"; an empty time is allowed.
    static const QRegularExpression time(QStringLiteral("^([01]?\\d|2[0-3])[:.]?[0-5]\\d$"));
    const QString t = text.trimmed();
    return t.isEmpty() || time.match(t).hasMatch();
}

QString normalisedTime(const QString& text)
{
    // Only the shape is tested here, not the range. "930" splits into 9 and 30 and becomes
    // "09:30".
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2})[:.]?(\\d{2})$"));
    const QRegularExpressionMatch m = time.match(text.trimmed());
    if (!m.hasMatch()) return {};
    return m.captured(1).rightJustified(2, u'0') + u':' + m.captured(2);
}

ExtraDutyAnswer answerOf(const QString& name, const QString& start, const QString& end, const QString& lid)
{
    const QString n = name.trimmed();
    return {n.isEmpty() ? QStringLiteral("Extra duty") : n, normalisedTime(start), normalisedTime(end), lid.trimmed()};
}

QString add(RecordLookup& lookup, const Activity& activity, const QString& date, const ExtraDutyAnswer& answer)
{
    // The fresh id part lets one activity have several extra duties on the same date.
    const QString id = Ids::extraRoster(activity.id(), date, newId());
    lookup.patch(Roster::recordType, id, Roster::extraFields(activity, date, answer.name, answer.start, answer.end, answer.lid));
    return id;
}

void change(RecordLookup& lookup, const Roster& roster, const ExtraDutyAnswer& answer)
{
    FieldChanges patch{{QStringLiteral("name"), toJson(answer.name)},
                       {QStringLiteral("start"), toJson(answer.start)},
                       {QStringLiteral("end"), toJson(answer.end)}};
    patch.set(QStringLiteral("lidStart"), answer.lid.isEmpty() ? Json() : Json(toJson(answer.lid)));
    lookup.patch(Roster::recordType, roster.id(), patch);
}

void setPerson(RecordLookup& lookup, const Roster& roster, const QString& personId, bool on)
{
    // Taking a person off writes null, not false.
    lookup.patch(Roster::recordType, roster.id(), FieldChanges{{Roster::personKey(personId), on ? Json(true) : Json()}});
}

} // namespace ExtraDuties
