#pragma once

// The pilot's monthly statement ("statino"): the days on service with their per diem, the
// documented expenses and kilometre refunds, and the training given, signed by the pilot and
// countersigned for payment. This is the company layout: three Italian A4 pages (attendance,
// expenses, training given). statino_modern_pdf.h is the modern one.
//
// The month model is built by the pay area from the paycheck, the roster and the trips; until
// that area has it, it comes in as the plain values below. The person, the reviewer and the
// paycheck record are read from the store.

#include "model/person.h"
#include "model/sync_record.h"
#include "personnel/paycheck.h"
#include "pdf/resources.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class RecordLookup;

enum class TngCategory { gi, fi, tri };
QString key(TngCategory category);
// "GI", "FI/FE", "TRI/SFI TRE/SFE".
QString label(TngCategory category);
QString description(TngCategory category);
// Unknown keys read as tri.
TngCategory parseTngCategory(const QString& key);


struct TngRow {
    QString key;
    QString date;
    QString type;
    QString applicant;
    TngCategory category = TngCategory::tri;
    std::optional<qint64> minutes;
    std::optional<QString> dutyId;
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
    const SyncRecord* paycheck = nullptr;

    int serviceDays() const;
    int diarie() const;
    double costTotal() const;
    double kmTotal() const;
    double total() const { return costTotal() + kmTotal(); }
    qint64 tngMinutes(TngCategory category) const;
};

namespace Statino {

// "GENNAIO" … "DICEMBRE"; the key unchanged when its month part is not 1 to 12.
QString monthName(const QString& monthKey);
// <month>_Statino_<name>.pdf, the name the person's full name (else the user id) with runs of
// characters other than A-Z, a-z, 0-9 made "-".
QString fileName(const QString& monthKey, const std::optional<Person>& person, const QString& userId);

} // namespace Statino

// formDate of the date, "Senza data" for an empty one.
QString statinoDate(const QString& isoDate);
// Whole hours unpadded, a colon and two-digit minutes: 0:00, 12:05.
QString hoursText(qint64 minutes);
// PNG or JPEG bytes.
bool isSupportedImage(const QByteArray& bytes);

// Loads a stored blob; may give none or throw.
using StatinoBlob = std::function<std::optional<QByteArray>(const QString& blobId)>;

// What both layouts work out before laying out.
struct StatinoFacts {
    std::optional<Person> person;
    const SyncRecord* paycheck = nullptr;
    std::optional<QByteArray> signature;
    std::optional<QDateTime> sentAt;
    QString pilotName;
    QString monthName;
    QString year;
    QString reviewerName;
    QString reviewNote;

    static StatinoFacts of(const RecordLookup& lookup, const QString& userId, const QString& month,
                           const StatinoMonth& statement, const StatinoBlob& blob);
    QString title() const { return QStringLiteral("Statino piloti ") + monthName + u' ' + year; }
    QString author() const { return person ? person->fullName() : QString(); }
};

// Amounts: empty for none or zero, else two decimals with a comma.
QString statinoEuro(std::optional<double> amount);
// Kilometres: empty for none, whole numbers without decimals, else one decimal with a point.
QString statinoNum0(std::optional<double> km);

namespace StatinoPdf {

// A section that runs past the foot of its page goes on over a further sheet with the same
// header and footer, so that no row of a signed statement is lost.
QByteArray build(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                 const StatinoMonth& statement, const StatinoBlob& blob);

} // namespace StatinoPdf
