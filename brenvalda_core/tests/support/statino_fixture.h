/*
 * Builds a StatinoMonth whose rows cover the cases a statement has to print: days on and off,
 * costs with missing parts, training rows with and without a time, and an optional paycheck. The
 * constructor stores the pilot and the reviewer, then fills the month from its counts. The pilot's
 * signature is just a blob id, so a test passes statinoTestBlob() along to supply the picture
 * bytes.
 */
#pragma once

// A pilot's month for the statement PDFs: days on service, costs, training given and a signature.

#include "personnel/statino.h"
#include "personnel/statino_pdf.h"
#include "support/entity_fixture.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QImage>

inline QByteArray statinoTestImage(const char* format)
{
    QImage image(140, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.fill(QColor(10, 10, 90));
    const QByteArray bytes = TestPng::encoded(image, format);
    return bytes;
}

struct StatinoTestMonth : EntityFixture {
    StatinoMonth month;

    // Keep training at 10 or below: the row number becomes the last digit of the date, so row 9
    // gives 2025-03-19 and a further row would no longer be a date.
    StatinoTestMonth(int costs, int training, bool withPaycheck = true)
    {
        put(QStringLiteral("user"), QStringLiteral("u-p"),
            {{"firstName", "Marco"}, {"lastName", "Bianchi"}, {"signature", "blob-sig"}});
        put(QStringLiteral("user"), QStringLiteral("u-boss"), {{"firstName", "Elena"}, {"lastName", "Neri"}});
        if (withPaycheck) {
            month.paycheck = put(QStringLiteral("paycheck"), QStringLiteral("paycheck:u-p:2025-03"),
                                  {{"month", "2025-03"}, {"userId", "u-p"}, {"status", "accepted"},
                                   {"sentAt", "2025-04-01T08:00:00.000Z"}, {"reviewedBy", "u-boss"},
                                   {"reviewNote", "Approvato."}});
        }
        // Every third day is off, which leaves 21 of 31 on. Day 5 is one of them and carries the
        // note.
        for (int d = 1; d <= 31; ++d) {
            const bool on = d % 3 != 0;
            month.days << StatinoDay{QStringLiteral("2025-03-%1").arg(d, 2, 10, QChar('0')), on,
                                     on ? QStringLiteral("HEMS Bolzano") : QString(), on, d == 5 ? QStringLiteral("Volo notturno") : QString()};
        }
        // The last cost has no date, the first an amount of zero, and the second kilometres in
        // place of an amount. With a count of 1 the zero cost is also the undated one. Days wrap
        // after 28, so the cost at index 28 is dated the 1st again.
        for (int i = 0; i < costs; ++i) {
            StatinoCost cost;
            cost.date = i + 1 == costs ? QString() : QStringLiteral("2025-03-%1").arg(i % 28 + 1, 2, 10, QChar('0'));
            cost.description = QStringLiteral("Spesa %1").arg(i + 1);
            cost.amount = i == 0 ? std::optional<double>(0.0) : std::optional<double>(10.5);
            if (i == 1) {
                cost.amount.reset();
                cost.km = 12.5;
                cost.kmAmount = 6.25;
            }
            cost.note = QStringLiteral("Ricevuta");
            month.costs << cost;
        }
        const TngCategory cats[] = {TngCategory::gi, TngCategory::fi, TngCategory::tri};
        for (int i = 0; i < training; ++i) {
            month.training << TngRow{QStringLiteral("k%1").arg(i), QStringLiteral("2025-03-1%1").arg(i), QStringLiteral("OPC"),
                                     QStringLiteral("Rossi"), cats[i % 2], i == 0 ? std::nullopt : std::optional<qint64>(90),
                                     std::nullopt};
        }
        month.vehicle = StatinoVehicle{QStringLiteral("v1"), QStringLiteral("AB123CD"), QStringLiteral("Auto"), QStringLiteral("Panda")};
    }
};

inline StatinoBlob statinoTestBlob(const QByteArray& bytes)
{
    // The bytes are captured by value, so the function may outlive the argument. The id must equal
    // the signature field of the pilot above; other ids yield nothing.
    return [bytes](const QString& id) -> std::optional<QByteArray> {
        if (id == u"blob-sig")
            return bytes;
        return std::nullopt;
    };
}

