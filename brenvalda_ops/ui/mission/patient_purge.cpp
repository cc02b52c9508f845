/*
 * Drops archived medical sheets from the local store, judging each by its createdAt against the
 * given time or the wall clock. startPurging runs the purge once, then has a timer repeat it for
 * the owner's lifetime.
 */
#include "ui/mission/patient_purge.h"

#include "flight/flight_log.h"
#include "medical/medical_rules.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"

#include <QTimeZone>
#include <QTimer>

namespace PatientPurge {

int purgeArchivedPatientData(Repo& repo, std::optional<QDateTime> now)
{
    const std::optional<Person> me = repo.signedInPerson();
    if (!me || MedicalRules::canOpenArchived(me)) return 0;
    const QDateTime at = (now ? *now : QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc())).toUTC();
    // The ids are gathered first and reset together after the loop, so the store isn't changed
    // while its records are walked.
    std::vector<SyncRecord> gone;
    for (const SyncRecord* sheet : repo.ofType(MedicalRules::sheetRecordType)) {
        const Json& created = (*sheet)["createdAt"];
        QString text;
        if (created.is_string()) text = toQString(created.as_string());
        else if (!created.is_null()) text = QString::fromUtf8(serialize(created));
        // A sheet whose creation time can't be read stays. One created exactly 864,000,000 ms ago
        // goes, one a millisecond younger stays.
        const std::optional<QDateTime> t = FlightTime::parse(toJson(text));
        if (!t) continue;
        // Whole microseconds, as the rule counts them.
        if ((t->toUTC().msecsTo(at)) * 1000 >= archivedAfterMicros) gone.emplace_back(sheet->id, QString());
    }
    if (gone.empty()) return 0;
    repo.resetRecords(gone);
    return static_cast<int>(gone.size());
}

void startPurging(Repo& repo, QObject* owner)
{
    purgeArchivedPatientData(repo);
    auto* timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("patient-purge"));
    timer->setInterval(periodMillis);
    // repo is held by reference, so it must outlive the owner.
    QObject::connect(timer, &QTimer::timeout, owner, [&repo] { purgeArchivedPatientData(repo); });
    timer->start();
}

} // namespace PatientPurge
