#pragma once

// The report mailed to a base's operation centre after a flight of an activity that reports to
// one. All state lives in "oc." fields of the flight's form record: the commander confirms,
// the server sends and stamps the result back. Nothing here writes.

#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/helicopter.h"
#include "model/leg.h"

#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;

enum class OcReportState { notApplicable, waitingForFlight, toConfirm, sent, failed, waitingToSend };

class OcReport {
public:
    OcReport(const RecordLookup& store, FormRecord record) : store_(&store), record_(std::move(record)) {}

    // A live record of type "form"; nullopt otherwise.
    static std::optional<OcReport> byId(const RecordLookup& store, const QString& id);

    const FormRecord& record() const { return record_; }
    std::optional<Duty> duty() const;
    std::optional<Activity> activity() const;
    std::optional<Base> base() const;
    std::optional<Helicopter> helicopter() const;
    // The base's operation-centre address, trimmed; "" without one.
    QString recipient() const;
    QList<Leg> legs() const;
    QString lids() const;
    QString note() const;

    bool applies() const;
    // Legs exist and every one has a valid block-on time.
    bool due() const;
    bool confirmed() const;
    std::optional<QString> confirmedAt() const { return record_.record().str(confirmedAtKey); }
    std::optional<QString> confirmedBy() const { return record_.record().str(confirmedByKey); }
    std::optional<QString> sentAt() const { return record_.record().str(sentAtKey); }
    std::optional<QString> sentTo() const { return record_.record().str(sentToKey); }
    std::optional<QString> error() const { return record_.record().str(errorKey); }
    // Sent for the newest confirmation.
    bool sent() const;
    bool pending() const;
    OcReportState state() const;

    QString subject() const;
    // confirmedAt is an ISO-8601 time; any other text leaves the confirmation line out.
    QString body(const QString& confirmedAt, const QString& confirmerName) const;

    static inline const QString noteKey = QStringLiteral("oc.note");
    static inline const QString confirmedAtKey = QStringLiteral("oc.confirmedAt");
    static inline const QString confirmedByKey = QStringLiteral("oc.confirmedBy");
    static inline const QString sentAtKey = QStringLiteral("oc.sentAt");
    static inline const QString sentForKey = QStringLiteral("oc.sentFor");
    static inline const QString sentToKey = QStringLiteral("oc.sentTo");
    static inline const QString errorKey = QStringLiteral("oc.error");

private:
    const RecordLookup* store_;
    FormRecord record_;
};

namespace OcReportRules {
// Creators and software specialists always; anyone else only from the duty's commander seat.
bool canConfirm(const std::optional<Person>& person, const OcReport& report);
// The fields a confirmation writes: the time, the confirmer and the commander's note.
bool isConfirmationField(const QString& key);
} // namespace OcReportRules

namespace OcReports {
// The flights of the duty, oldest first, whose report applies, is due and is not confirmed:
// the commander's to-do items.
QList<OcReport> ocReportsToConfirm(const RecordLookup& store, const Duty& duty);
} // namespace OcReports
