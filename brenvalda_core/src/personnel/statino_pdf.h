#pragma once

// The pilot's monthly statement ("statino"): the days on service with their per diem, the
// documented expenses and kilometre refunds, and the training given, signed by the pilot and
// countersigned for payment. This is the company layout: three Italian A4 pages (attendance,
// expenses, training given). statino_modern_pdf.h is the modern one.
//
// The month comes worked out from the records (StatinoLookups::statino); the person and the
// reviewer are read from the store.

#include "model/person.h"
#include "model/sync_record.h"
#include "personnel/paycheck.h"
#include "personnel/statino.h"
#include "pdf/document.h"
#include "pdf/resources.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class RecordLookup;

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
// The same laid out: it holds copies of what it prints (res must outlive it), so it may be saved
// on another thread.
Pdf::Document document(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                       const StatinoMonth& statement, const StatinoBlob& blob);

} // namespace StatinoPdf
