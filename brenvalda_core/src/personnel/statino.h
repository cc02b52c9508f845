#pragma once

// The pilot's monthly statement ("statino") worked out from the records: the days on service
// with their per diem, the documented expenses with the kilometre refunds of private drives
// and the travel desk's allowances, and the training given as instructor or examiner. The
// per-diem override ("dia." + date) and the training rows ("tng." + key) live in the paycheck.

#include "model/sync_record.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

enum class TngCategory { gi, fi, tri };
QString key(TngCategory category);
// "GI", "FI/FE", "TRI/SFI TRE/SFE".
QString label(TngCategory category);
QString description(TngCategory category);
// Unknown keys read as tri.
TngCategory parseTngCategory(const QString& key);

// One training given, kept in the paycheck under "tng." + key.
struct TngRow {
    QString key;
    QString date;
    QString type;
    QString applicant;
    TngCategory category = TngCategory::tri;
    std::optional<qint64> minutes;
    std::optional<QString> dutyId;

    // nullopt unless a map whose "date" is a text.
    static std::optional<TngRow> fromJson(const QString& key, const Json& value);
    // "min" and "dutyId" only when set.
    JsonObject toJson() const;
    bool operator==(const TngRow&) const = default;
};

struct StatinoDay {
    QString date;
    bool inService = false;
    QString services;
    bool perDiem = false;
    QString notes;
};

struct StatinoCost {
    // Empty for the paycheck's extra costs.
    QString date;
    QString description;
    std::optional<double> amount;
    std::optional<double> km;
    // The kilometre refund, and for a travel desk trip its allowance.
    std::optional<double> kmAmount;
    QString note;
};

struct StatinoVehicle {
    QString id;
    QString plate;
    QString type;
    QString model;
};

struct StatinoMonth {
    QList<StatinoDay> days;
    // By date, undated rows last.
    QList<StatinoCost> costs;
    // By date, then key.
    QList<TngRow> training;
    double kmRate = 0.5;
    std::optional<StatinoVehicle> vehicle;
    // The paycheck record of the person and month, when there is one.
    std::optional<SyncRecord> paycheck;

    int serviceDays() const;
    int diarie() const;
    double costTotal() const;
    double kmTotal() const;
    double total() const { return costTotal() + kmTotal(); }
    qint64 tngMinutes(TngCategory category) const;
};

namespace Statino {

QString diariaKey(const QString& isoDate);
QString tngKey(const QString& rowKey);

} // namespace Statino

namespace StatinoPaycheck {

// Every "tng." field that reads as a row, by date, then key.
QList<TngRow> tngRows(const SyncRecord& paycheck);
// "dia." + date when it is a boolean.
std::optional<bool> diariaOverride(const SyncRecord* paycheck, const QString& isoDate);

} // namespace StatinoPaycheck

namespace StatinoLookups {

// The settings' "kmRate" (a number, or text with a decimal comma); 0.5 otherwise.
double kmRate(const RecordLookup& lookup);
StatinoMonth statino(const RecordLookup& lookup, const QString& userId, const QString& month);
// Training the person gave as instructor or examiner on the month's training missions, not
// yet taken over into a row, by date.
QList<TngRow> suggestedTng(const RecordLookup& lookup, const QString& userId, const QString& month);

} // namespace StatinoLookups
