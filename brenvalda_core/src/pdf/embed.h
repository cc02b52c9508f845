#pragma once

// The data a form PDF carries so that the PDF alone is enough to open the form again: the
// form's records as synchronised-record JSON, attached as the uncompressed file
// "brenvalda-data.txt" holding "BRENVALDA-DATA-V1:" + Base64(compact UTF-8 JSON) +
// ":END-BRENVALDA-DATA". Reading back scans the raw bytes for the markers and parses no PDF;
// a PDF saved again with compressed attachments therefore reads as carrying no data.
//
// Reading never changes anything: the caller decides what to do with the records. (An import
// must not take a PDF's records as they are: a crafted PDF can carry any record with any
// author and stamp. It takes only the form's own records, of the expected types, re-stamped
// under the importing user.)

#include "model/sync_record.h"
#include "pdf/document.h"
#include "util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct PdfPayload {
    QString formId;
    QString formType;
    QList<SyncRecord> records;
    QString generatedAt;
    std::optional<QString> server;

    // {"app": "brenvalda", "v": 1, "formId", "formType", "generatedAt", "server"?, "records"}.
    JsonObject toJson() const;
    // None for a malformed object (formId not text, a text member of another kind, a record
    // that cannot be read); "app" and "v" are not read.
    static std::optional<PdfPayload> fromJson(const JsonObject& json);
};

// The marked, Base64-wrapped text an attached file of this program holds.
namespace PdfMarked {

struct Markers {
    QByteArray start;
    QByteArray end;
};
inline const Markers dataMarkers{"BRENVALDA-DATA-V1:", ":END-BRENVALDA-DATA"};
inline const Markers noteMarkers{"BRENVALDA-NOTE-V1:", ":END-BRENVALDA-NOTE"};

// start + Base64(compact UTF-8 JSON) + end, one line.
QByteArray wrap(const Markers& markers, const JsonObject& json);

enum class Found { object, none, damaged };
struct Read {
    Found found = Found::none;
    JsonObject object;
};
// The JSON object between the last start marker and the first end marker at or after it;
// whitespace inside is ignored. `none` without a start marker, `damaged` for a missing end
// marker, bad Base64, invalid UTF-8, bad JSON or a value that is not an object.
Read find(const QByteArray& pdf, const Markers& markers);

} // namespace PdfMarked

namespace PdfData {

inline const QString fileName = QStringLiteral("brenvalda-data.txt");

// Attaches the payload as the document's one attached file (replacing any set before).
// Throws when a record cannot be encoded.
void attach(Pdf::Document& document, const PdfPayload& payload);

// The payload a PDF file carries; none on any failure.
std::optional<PdfPayload> extract(const QByteArray& pdf);

// extract with the reason when there is no payload, in words for the person who chose the
// file.
struct Inspection {
    std::optional<PdfPayload> payload;
    // Empty when a payload was found.
    QString problem;
};
Inspection inspect(const QByteArray& pdf);

} // namespace PdfData
