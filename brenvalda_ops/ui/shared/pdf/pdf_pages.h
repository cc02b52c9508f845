#pragma once

// A PDF's pages rasterised, laid out one under the other, and printed.

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;

// One rasterised page: PNG bytes and the raster's size in pixels, with the raster itself so that
// showing it decodes nothing.
struct PdfPageImage {
    QByteArray png;
    int width = 0;
    int height = 0;
    QImage image;
};

// Every page in order at the resolution; throws std::runtime_error for bytes that are no PDF.
// Reads nothing but its bytes, so it may run on a worker thread.
QList<PdfPageImage> rasterisePdf(const QByteArray& pdf, int dpi = 144);
// The same pages as images only.
QList<QImage> renderPdfPages(const QByteArray& pdf, int dpi);

// Pages brought to the width of the widest, 8 apart, scaled to the available width; a single
// page is scaled to fit whole.
struct PdfPagesLayout {
    double scale = 1.0;
    QList<QRectF> pages;
    QSizeF size;
};
PdfPagesLayout layoutPdfPages(const QList<QSize>& pages, double availableWidth, double availableHeight);

// Prints the PDF's pages onto the printer, each scaled into the printable area, in a job with
// that name; throws std::runtime_error when the bytes cannot be read or the printer refuses.
// The step hears before each page how many of how many are done and may throw to stop; a run
// that stops is aborted and leaves no file. Reads nothing but its arguments: runs on a worker.
void printPdfTo(QPrinter& printer, const QByteArray& pdf, const QString& jobName, const std::function<void(int, int)>& step = {});
// Prints on a worker, with the progress and "Cancel" over the widget meanwhile; answers an error
// text, empty when printed or cancelled.
QCoro::Task<QString> printPdfOnWorker(QWidget* over, std::shared_ptr<QPrinter> printer, QByteArray pdf, QString jobName);
