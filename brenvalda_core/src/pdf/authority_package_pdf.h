#pragma once

// A request to the aviation authority or a training organisation as one PDF: the filled form,
// the list of attachments, every attached file as page images, and the pages the program makes
// itself (the training report of a check flight, the pilot's logbook pages).

#include "pdf/authority_pdf.h"
#include "pdf/document.h"
#include "pdf/resources.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>

#include <optional>

namespace AuthorityPackagePdf {

// Attachment id → the images (encoded bytes) to print for it, in order; PDF files are
// rendered to one image per page by the caller.
using AttachmentImages = QHash<QString, QList<QByteArray>>;

// The images of AttachmentImages decoded, in order; bytes that are no image are left out.
using AttachmentPictures = QHash<QString, QList<QImage>>;
AttachmentPictures decode(const AttachmentImages& images);

// The package laid out from the records; it holds copies of what it prints, so saving it
// (Pdf::Document::save, the long part) may run on another thread. Throws as build does.
Pdf::Document document(const AuthorityFill& fill, const AttachmentPictures& pictures, const PdfResources& res,
                       const std::optional<QByteArray>& signature, const QDateTime& buildTime = QDateTime());

// Throws (std::exception) on any failure, such as a confirmation time that cannot be read;
// nothing is stored.
QByteArray build(const AuthorityFill& fill, const AttachmentImages& images, const PdfResources& res,
                 const std::optional<QByteArray>& signature, const QDateTime& buildTime = QDateTime());

// The flowing training report of the request's training duty; nothing without one.
void addReport(Pdf::Document& document, const AuthorityFill& fill, const QString& title, const QDateTime& buildTime);

// Whether the list page says "allegato": the program made pages for it, or at least one of
// its files gave an image page.
bool attached(const AuthorityAttachment& attachment, const AuthorityFill& fill, int imagePages);

} // namespace AuthorityPackagePdf
