#pragma once

// The one PDF viewer page of the program: every page rasterised once at 144 dpi and shown one
// under the other in a zoomable, pannable view, with sharing or saving and printing of the
// bytes, and an optional notice above the pages.

#include "ui/widgets/page_stack.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class ZoomPanController;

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

// The page area alone: rasterises its bytes on a worker when it starts and when given others,
// with a progress indicator meanwhile.
class PannablePdf : public QWidget {
    Q_OBJECT
public:
    explicit PannablePdf(QByteArray bytes, QWidget* parent = nullptr);
    ~PannablePdf() override;

    void setBytes(QByteArray bytes);
    const QList<PdfPageImage>& pages() const { return pages_; }
    bool loaded() const { return loaded_; }
    const std::optional<QString>& error() const { return error_; }
    ZoomPanController* controller() const { return controller_; }

Q_SIGNALS:
    void pagesReady();

private:
    void load();
    static QCoro::Task<> draw(QPointer<PannablePdf> self, int generation, QByteArray bytes);
    void showBody(QWidget* body);

    QByteArray bytes_;
    QList<PdfPageImage> pages_;
    bool loaded_ = false;
    std::optional<QString> error_;
    ZoomPanController* controller_;
    QWidget* body_ = nullptr;
    int generation_ = 0;
};

class PdfViewScreen : public PageScaffold {
    Q_OBJECT
public:
    PdfViewScreen(QByteArray bytes, QString fileName, std::optional<QString> notice = std::nullopt, QWidget* parent = nullptr);

    const QByteArray& bytes() const { return bytes_; }
    const QString& fileName() const { return fileName_; }
    PannablePdf* pdf() const { return pdf_; }

    // The platform's parts, replaceable by tests: sharing or saving the bytes under a name (an
    // error text, empty on success or when the person cancelled), and the printer chosen for a
    // job of that name (none when the person cancelled).
    std::function<QString(QWidget*, const QByteArray&, const QString&)> share;
    std::function<std::shared_ptr<QPrinter>(QWidget*, const QString&)> choosePrinter;

private:
    QCoro::Task<> printNow();

    QByteArray bytes_;
    QString fileName_;
    PannablePdf* pdf_;
};

// Saves the bytes through the save dialog; the platform's share-or-save on the desktop.
QString savePdfWithDialog(QWidget* from, const QByteArray& bytes, const QString& fileName);
// The print dialog for a job of that name: the chosen printer, none when cancelled.
std::shared_ptr<QPrinter> choosePrinterWithDialog(QWidget* from, const QString& jobName);
