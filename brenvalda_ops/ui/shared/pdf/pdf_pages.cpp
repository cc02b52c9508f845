/*
 * Reads PDF bytes with QPdfDocument and turns them into page images, screen positions or a print
 * job. Rendering and printing load the bytes the same way and throw std::runtime_error on failure,
 * while layoutPdfPages is plain arithmetic on page sizes. printPdfOnWorker wraps printPdfTo for
 * the interface and turns its outcome into a text.
 */
#include "ui/shared/pdf/pdf_pages.h"

#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <stdexcept>

namespace {

constexpr double pdfViewerGap = 8.0;

// Loads the bytes into the document; the buffer must outlive it.
void pdfViewerLoad(QPdfDocument& document, QBuffer& buffer)
{
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    // Checked right after loading, so callers go on only with a document that is ready to give
    // page counts and sizes.
    if (document.status() != QPdfDocument::Status::Ready) throw std::runtime_error("the file is not a readable PDF");
}

} // namespace

QList<QImage> renderPdfPages(const QByteArray& pdf, int dpi)
{
    // The order of these three matters: locals are destroyed in reverse, so the document goes
    // before the buffer it reads, and the buffer before its bytes.
    QByteArray data = pdf;
    QBuffer buffer(&data);
    QPdfDocument document;
    pdfViewerLoad(document, buffer);
    QList<QImage> out;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        // A point is 1/72 inch: a page of 595 x 842 points at 144 dpi becomes 1190 x 1684 pixels.
        // The minimum of 1 keeps a tiny page from asking for an empty image.
        const QSize size(qMax(1, qRound(points.width() * dpi / 72.0)), qMax(1, qRound(points.height() * dpi / 72.0)));
        QImage image = document.render(i, size);
        if (image.isNull()) throw std::runtime_error("page " + std::to_string(i + 1) + " could not be drawn");
        out.append(std::move(image));
    }
    return out;
}

QList<PdfPageImage> rasterisePdf(const QByteArray& pdf, int dpi)
{
    QList<PdfPageImage> out;
    for (QImage& image : renderPdfPages(pdf, dpi)) {
        PdfPageImage page{{}, image.width(), image.height(), {}};
        QBuffer sink(&page.png);
        sink.open(QIODevice::WriteOnly);
        image.save(&sink, "PNG");
        // Moved only after its size is taken and the PNG is written, because both need the image.
        page.image = std::move(image);
        out.append(std::move(page));
    }
    return out;
}

// Every page gets the same drawn width, so narrower ones are enlarged. Pages of 1000 x 1400 and
// 500 x 700 in a width of 500 both become 500 x 700, the second starts at 708, and the whole is
// 500 x 1408. No pages or no width gives an empty layout.
PdfPagesLayout layoutPdfPages(const QList<QSize>& pages, double availableWidth, double availableHeight)
{
    PdfPagesLayout out;
    if (pages.isEmpty() || availableWidth <= 0) return out;
    double widest = 0;
    for (const QSize& page : pages) widest = std::max(widest, double(page.width()));
    if (widest <= 0) return out;
    double total = 0;
    for (const QSize& page : pages) total += page.width() > 0 ? page.height() * widest / page.width() : 0;
    const double drawn = total + pdfViewerGap * (pages.size() - 1);
    out.scale = availableWidth / widest;
    // A single page of 1000 x 1414 in 800 x 700 takes the smaller of 0.8 and about 0.495, so it is
    // about 495 wide and centred. An available height of 0 or less leaves only the width to
    // decide.
    if (pages.size() == 1 && availableHeight > 0) out.scale = std::min(out.scale, availableHeight / drawn);
    const double width = widest * out.scale;
    double y = 0;
    for (const QSize& page : pages) {
        // A page without width gets height 0 instead of a division by zero, and keeps its place so
        // that rectangles and pages share their indexes.
        const double height = page.width() > 0 ? width * page.height() / page.width() : 0;
        out.pages.append(QRectF((availableWidth - width) / 2, y, width, height));
        y += height + pdfViewerGap;
    }
    // The loop adds a gap after the last page too; it is taken off here.
    out.size = QSizeF(availableWidth, y - pdfViewerGap);
    return out;
}

void printPdfTo(QPrinter& printer, const QByteArray& pdf, const QString& jobName, const std::function<void(int, int)>& step)
{
    QByteArray data = pdf;
    QBuffer buffer(&data);
    QPdfDocument document;
    pdfViewerLoad(document, buffer);
    const int count = document.pageCount();
    // Tested before the painter begins, so an empty document starts no print job.
    if (count == 0) throw std::runtime_error("the PDF has no pages");
    printer.setDocName(jobName);
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("the printer could not be started");
    try {
        const QRectF area = printer.pageRect(QPrinter::DevicePixel);
        // Pages are drawn at no more than 300 dpi: sharp on paper, and a page of a high-resolution
        // printer stays tens of megabytes instead of hundreds.
        const double drawn = std::min(1.0, 300.0 / std::max(1, printer.resolution()));
        for (int i = 0; i < count; ++i) {
            // Called inside the try, so a step that throws to stop also goes through the abort
            // below.
            if (step) step(i, count);
            // Beginning the painter already opened the first page; a new one is needed only from
            // the second on.
            if (i > 0 && !printer.newPage()) throw std::runtime_error("the printer refused a page");
            const QSizeF points = document.pagePointSize(i);
            // The smaller ratio keeps the whole page inside the printable area. 595 x 842 points
            // in 4800 x 6600 pixels scale by about 7.84 to 4664 x 6600, leaving 68 at each side;
            // at 600 dpi the image is rendered at half that, 2332 x 3300, and stretched when
            // drawn.
            const double scale = std::min(area.width() / points.width(), area.height() / points.height());
            const QSizeF size(points.width() * scale, points.height() * scale);
            const QImage image = document.render(i, QSize(qMax(1, qRound(size.width() * drawn)), qMax(1, qRound(size.height() * drawn))));
            if (image.isNull()) throw std::runtime_error("page " + std::to_string(i + 1) + " could not be drawn");
            painter.drawImage(QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size), image);
        }
        if (step) step(count, count);
    } catch (...) {
        // Neither a half job on the printer nor a half file.
        printer.abort();
        // Ended only after the abort, because ending the painter is what completes a job.
        if (painter.isActive()) painter.end();
        // The name is set only when printing to a file; a real printer leaves it empty.
        if (!printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
        throw;
    }
    if (!painter.end()) throw std::runtime_error("the printer did not take the job");
}

QCoro::Task<QString> printPdfOnWorker(QWidget* over, std::shared_ptr<QPrinter> printer, QByteArray pdf, QString jobName)
{
    WorkBusy busy(over, QStringLiteral("Printing"));
    std::shared_ptr<WorkControl> control = busy.control();
    // The work holds the printer and the bytes itself, so they last as long as the worker needs
    // them.
    std::function<bool()> work = [printer = std::move(printer), pdf = std::move(pdf), jobName = std::move(jobName), control] {
        printPdfTo(*printer, pdf, jobName, [control](int done, int total) { control->step(done, total); });
        return true;
    };
    const WorkerResult<bool> done = co_await runOnWorker(std::move(work), control);
    // Cancelling is tested first, so a cancelled run yields no error text even if it carries one.
    if (done.cancelled || done.error.isEmpty()) co_return QString();
    co_return QStringLiteral("Could not print: ") + done.error;
}
