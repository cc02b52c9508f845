#pragma once

// Files of the demo company: pictures drawn for it (logos, landscapes) and short text PDFs,
// stored as blobs through the server's blob store as a device's upload would store them.

#include "demo/demo_context.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace DevServer::Demo::Media {

// Stores the bytes as uploaded by that user; gives the blob id the records name.
QString storeBlob(Context& demo, const Author& by, const QByteArray& bytes, const QString& contentType);

// A square PNG: a round badge in the colour with white peaks and a cross, the look of a base's logo.
QByteArray logoPng(const QColor& colour, int size = 256);
// A PNG of a handwritten signature of the name on a transparent ground, as drawn once on a
// profile; the seed varies the strokes.
QByteArray signaturePng(const QString& name, quint32 seed);
// A JPEG of a valley between mountains with a lake and a hangar; the seed varies the ridges.
QByteArray landscapeJpeg(quint32 seed, int width = 960, int height = 540);

// A JPEG portrait of head and shoulders before a plain background, the look of a profile photo
// taken at the base; the seed varies the colours, the top the clothes' colour.
QByteArray portraitJpeg(quint32 seed, const QColor& top, int width = 720, int height = 900);
// The square of the picture around its upper middle, where the portrait's face is, as the
// profile's crop leaves it: at most 480 pixels a side, quality 82.
QByteArray profileCropJpeg(const QByteArray& jpeg);
// A JPEG of the inside of a hall, as one of the photos of a building scan taken while walking
// round it: the step turns the view; the seed varies the walls.
QByteArray interiorJpeg(quint32 seed, int step, int steps, int width = 640, int height = 480);
// A JPEG of the picture, as a phone takes a photo of a card.
QByteArray photoJpeg(const QImage& picture);

// One page of a text PDF: a heading and lines of plain text (Latin-1).
struct TextPage {
    QString heading;
    QStringList lines;
};
// An A4 PDF of the pages in the standard Helvetica fonts, with the title in its document
// information and a footer with the page number.
QByteArray textPdf(const QString& title, const QList<TextPage>& pages);

} // namespace DevServer::Demo::Media
