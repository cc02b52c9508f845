/*
 * Small helpers for the safety screens: the current day, the manager check, grey labels, the
 * category list and the names behind a report's ids. The day comes from the repo's clock, so
 * callers that use it agree on the date.
 */
#include "ui/sms/sms_parts.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/safety_pages.h"
#include "services/repo.h"
#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "util/dates.h"

#include <QLabel>

QString SmsParts::today(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

bool SmsParts::isManager(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    // With nobody signed in the first test fails, so the empty optional is never dereferenced and
    // the answer is false.
    return me && SmsRules::canManage(*me);
}

QLabel* SmsParts::muted(const QString& text, const QString& objectName)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(legibleText(SmsColours::hint()).name()));
    return l;
}

QLabel* SmsParts::caption(const QString& text, int size)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(legibleText(SmsColours::hint()).name()).arg(size));
    return l;
}

// Built on the first call and then shared by reference. The new-report sheet makes one button per
// entry in this order, so a category missing here cannot be picked there.
const QList<OccurrenceCategory>& SmsParts::occurrenceCategories()
{
    static const QList<OccurrenceCategory> all{OccurrenceCategory::camo,        OccurrenceCategory::fatigue,   OccurrenceCategory::flight,
                                               OccurrenceCategory::ground,      OccurrenceCategory::maintenance, OccurrenceCategory::mandatory,
                                               OccurrenceCategory::voluntary};
    return all;
}

// Returns an empty string when no base is found, which the report row takes as a sign to leave the
// part out.
QString SmsParts::baseName(const RecordLookup& store, const Occurrence& o)
{
    const std::optional<Base> b = Lookups::base(store, o.record().str("baseId"));
    return b ? b->name() : QString();
}

QString SmsParts::registration(const RecordLookup& store, const Occurrence& o)
{
    const std::optional<Helicopter> h = Lookups::helicopter(store, o.helicopterId());
    return h ? h->registration() : QString();
}
