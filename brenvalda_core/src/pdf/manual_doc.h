#pragma once

// Short documents written in the program (a title and a body of plain text) as multi-page
// PDFs that carry their own text, so that they can be opened again and edited; photos as
// one-page PDFs; and the names the documents are stored under.

#include "pdf/resources.h"
#include "util/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct ManualNote {
    QString title;
    // Lines separated by a line feed.
    QString body;
    QString author;
    QString folderLabel;
    // ISO 8601 time of the last save.
    QString updatedAt;

    JsonObject toJson() const;
    // Absent and null members read as ""; a member of another kind gives none.
    static std::optional<ManualNote> fromJson(const JsonObject& json);
    bool operator==(const ManualNote&) const = default;
};

namespace ManualDoc {

inline const QString noteFileName = QStringLiteral("brenvalda-note.txt");

// The text PDF with the note attached. Throws Pdf::BuildError when the PDF cannot be made.
QByteArray buildText(const ManualNote& note, const PdfResources& res);
// A one-page A4 PDF of the photo (JPEG or PNG). Throws std::invalid_argument when the bytes
// are not an image.
QByteArray fromImage(const QByteArray& image, const QString& title);
// The note a text PDF carries; none for a PDF written elsewhere, a photo PDF or a damaged one.
std::optional<ManualNote> extract(const QByteArray& pdf);
// yyyy-mm-dd_hhmmss_<title>.pdf at the moment in local time; the title made safe as a file
// name and cut to 80 characters, "Document" when empty.
QString fileName(const QString& title, const QDateTime& moment);

} // namespace ManualDoc
