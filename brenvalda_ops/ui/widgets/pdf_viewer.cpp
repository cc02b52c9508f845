/*
 * Turns PDF bytes into page images, shows them in a zoomable column, and saves or prints them.
 * PannablePdf renders on a worker and swaps its body from a progress bar to the pages or a
 * message; a generation number drops answers that come too late. One layout function gives the
 * page places for painting, for the markers and for the height. PdfViewScreen puts this under a
 * title bar with save and print actions, and printing renders the pages afresh from the bytes at
 * the printer's size.
 */
#include "ui/widgets/pdf_viewer.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/pdf_worker.h"
#include "ui/widgets/work_busy.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_keys.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/zoom_pan.h"
#include "util/work_threads.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <stdexcept>

namespace {

constexpr double pdfViewerGap = 8.0;

// Loads the bytes into the document; the buffer must outlive it.
void pdfViewerLoad(QPdfDocument& document, QBuffer& buffer)
{
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    // A file that is damaged or asks for a password does not reach Ready, and the callers get that
    // as an exception.
    if (document.status() != QPdfDocument::Status::Ready) throw std::runtime_error("the file is not a readable PDF");
}

// The pages drawn at the layout's places; its height follows its width.
class PdfViewerPages : public QWidget {
public:
    PdfViewerPages(const QList<PdfPageImage>& pages, QWidget* parent) : QWidget(parent)
    {
        for (const PdfPageImage& page : pages) {
            QImage image = page.image;
            // A page that comes without its decoded image is decoded here from its PNG bytes.
            if (image.isNull()) image.loadFromData(page.png, "PNG");
            images_.append(image);
            // The layout works from the stated size, not the image's, so a page whose image stays
            // null still keeps its place.
            sizes_.append(QSize(page.width, page.height));
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Each page gets an empty child widget named by its index from 0, which resizeEvent keeps
        // over the page's place; letting the mouse through leaves clicks and drags to the widgets
        // below.
        for (int i = 0; i < sizes_.size(); ++i) {
            auto* marker = new QWidget(this);
            marker->setObjectName(QStringLiteral("pdf-page-%1").arg(i));
            marker->setAttribute(Qt::WA_TransparentForMouseEvents);
            markers_.append(marker);
        }
    }

    void setViewHeight(int height)
    {
        viewHeight_ = height;
        // The height for a width depends on the view's height when there is a single page, so the
        // layout has to ask for it again.
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up, so that a fraction of a pixel does not cut the bottom of the last page.
    int heightForWidth(int width) const override { return qCeil(layoutPdfPages(sizes_, width, viewHeight_).size.height()); }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const PdfPagesLayout l = layoutPdfPages(sizes_, width(), viewHeight_);
        for (int i = 0; i < markers_.size() && i < l.pages.size(); ++i) markers_[i]->setGeometry(l.pages[i].toRect());
    }
    // Smoothly scaling every full-size page at every paint held the window for a third of a
    // second: the pages are scaled once for the size they are shown at, on a worker, and drawn
    // as they are; until then (and only the exposed ones) at full size without smoothing.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const PdfPagesLayout l = layoutPdfPages(sizes_, width(), viewHeight_);
        // Sizes are wanted in device pixels: a page laid out at 600 by 800 on a screen of ratio 2
        // wants an image of 1200 by 1600.
        const qreal ratio = devicePixelRatioF();
        QList<QSize> wanted;
        for (const QRectF& page : l.pages) wanted.append((page.size() * ratio).toSize());
        // The scaled images count as ready only for exactly these sizes; after a resize or a move
        // to a screen of another ratio the comparison fails and a new scaling is asked for.
        const bool ready = scaledFor_ == wanted && scaled_.size() == images_.size();
        for (int i = 0; i < images_.size() && i < l.pages.size(); ++i) {
            if (!event->rect().intersects(l.pages[i].toAlignedRect())) continue;
            // The paper colour goes down first, so that it shows wherever the page image is
            // transparent.
            p.fillRect(l.pages[i], ScreenColours::now().paper);
            // A scaled image carries the device pixel ratio, so drawn from its corner it fills the
            // page's rectangle without being scaled again.
            if (ready) p.drawImage(l.pages[i].topLeft(), scaled_[i]);
            else p.drawImage(l.pages[i], images_[i]);
        }
        if (!ready) scaleFor(wanted, ratio);
    }

private:
    void scaleFor(const QList<QSize>& wanted, qreal ratio)
    {
        // Paints go on while the worker is busy, and each finds the images not ready; this keeps
        // them from starting the same scaling again.
        if (askedFor_ == wanted) return;
        askedFor_ = wanted;
        auto* watcher = new QFutureWatcher<QList<QImage>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wanted] {
            watcher->deleteLater();
            // A later size asked meanwhile: its own answer follows.
            if (askedFor_ != wanted) return;
            scaled_ = watcher->result();
            scaledFor_ = wanted;
            update();
        });
        // The worker gets its own copy of the image list, which shares the pixels, and never
        // touches the widget. The watcher is a child of the widget, so if the widget goes first
        // the answer is dropped with it.
        watcher->setFuture(QtConcurrent::run(WorkThreads::pool(), [images = images_, wanted, ratio] {
            QList<QImage> out;
            for (int i = 0; i < images.size() && i < wanted.size(); ++i) {
                // The wanted size already has the page's proportions apart from rounding; ignoring
                // the ratio gives exactly that size.
                QImage page = images[i].scaled(wanted[i], Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                page.setDevicePixelRatio(ratio);
                out.append(std::move(page));
            }
            return out;
        }));
    }

    QList<QImage> images_;
    QList<QSize> sizes_;
    QList<QWidget*> markers_;
    // Stands in until the zoom view's first resize tells the real height.
    int viewHeight_ = 800;
    QList<QImage> scaled_;
    // The sizes scaled_ was made for, while askedFor_ holds the sizes last requested; they differ
    // while a worker is running.
    QList<QSize> scaledFor_;
    QList<QSize> askedFor_;
};

// The zoom view that tells its pages how high the view is (a single page fits whole).
class PdfViewerZoom : public ZoomPanView {
public:
    PdfViewerZoom(ZoomPanController* controller, PdfViewerPages* pages, ZoomPanOptions options)
        : ZoomPanView(controller, pages, options), pages_(pages)
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The pages learn the new height before the base class handles the resize, so that any
        // height it asks them for is already the new one.
        pages_->setViewHeight(viewport()->height());
        ZoomPanView::resizeEvent(event);
    }

private:
    PdfViewerPages* pages_;
};

QLabel* pdfViewerCentred(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pdf-message"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

QList<QImage> renderPdfPages(const QByteArray& pdf, int dpi)
{
    QByteArray data = pdf;
    // The buffer is declared before the document and so destroyed after it, as pdfViewerLoad
    // requires.
    QBuffer buffer(&data);
    QPdfDocument document;
    pdfViewerLoad(document, buffer);
    QList<QImage> out;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        // A point is 1/72 inch: a page of 595 by 842 points at 144 dpi becomes 1190 by 1684
        // pixels. The lower bound of 1 keeps a tiny page from asking for an empty image.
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
        // Width and height are read before the image is moved into the page below.
        PdfPageImage page{{}, image.width(), image.height(), {}};
        QBuffer sink(&page.png);
        sink.open(QIODevice::WriteOnly);
        image.save(&sink, "PNG");
        page.image = std::move(image);
        out.append(std::move(page));
    }
    return out;
}

// Gives every page the width of the widest one, stacked with a fixed gap. Pages of 600 by 800 and
// 300 by 400 in a width of 900: widest is 600, scale 1.5, both are drawn 900 by 1200 at y 0 and
// 1208, and the whole is 2408 high.
PdfPagesLayout layoutPdfPages(const QList<QSize>& pages, double availableWidth, double availableHeight)
{
    PdfPagesLayout out;
    if (pages.isEmpty() || availableWidth <= 0) return out;
    double widest = 0;
    for (const QSize& page : pages) widest = std::max(widest, double(page.width()));
    if (widest <= 0) return out;
    double total = 0;
    // Heights as if each page were as wide as the widest; a page without width counts as 0 rather
    // than dividing by it.
    for (const QSize& page : pages) total += page.width() > 0 ? page.height() * widest / page.width() : 0;
    const double drawn = total + pdfViewerGap * (pages.size() - 1);
    out.scale = availableWidth / widest;
    // A lone page also has to fit the height: 600 by 800 in 900 by 400 takes the scale 0.5, not
    // 1.5, and is drawn 300 wide with 300 free on either side. Several pages keep the full width
    // and run on downwards.
    if (pages.size() == 1 && availableHeight > 0) out.scale = std::min(out.scale, availableHeight / drawn);
    const double width = widest * out.scale;
    double y = 0;
    for (const QSize& page : pages) {
        const double height = page.width() > 0 ? width * page.height() / page.width() : 0;
        out.pages.append(QRectF((availableWidth - width) / 2, y, width, height));
        y += height + pdfViewerGap;
    }
    // The loop adds a gap after the last page too, which is taken off here.
    out.size = QSizeF(availableWidth, y - pdfViewerGap);
    return out;
}

// Reports failure by throwing. The step callback hears the number of pages done before each page
// and once more at the end; a throw from it leaves by the same cleanup as a failed page.
void printPdfTo(QPrinter& printer, const QByteArray& pdf, const QString& jobName, const std::function<void(int, int)>& step)
{
    QByteArray data = pdf;
    QBuffer buffer(&data);
    QPdfDocument document;
    pdfViewerLoad(document, buffer);
    const int count = document.pageCount();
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
            if (step) step(i, count);
            // Starting the painter has already opened the first page, so a new one is asked for
            // from the second on.
            if (i > 0 && !printer.newPage()) throw std::runtime_error("the printer refused a page");
            const QSizeF points = document.pagePointSize(i);
            // The smaller of the two ratios fits the page whole into the printable area with its
            // proportions kept; the rest is split evenly on both sides when it is drawn.
            const double scale = std::min(area.width() / points.width(), area.height() / points.height());
            const QSizeF size(points.width() * scale, points.height() * scale);
            // On a 1200 dpi printer drawn is 0.25: a page fitted to 9600 by 13200 device pixels is
            // rendered at 2400 by 3300 and stretched to its full rectangle by drawImage.
            const QImage image = document.render(i, QSize(qMax(1, qRound(size.width() * drawn)), qMax(1, qRound(size.height() * drawn))));
            if (image.isNull()) throw std::runtime_error("page " + std::to_string(i + 1) + " could not be drawn");
            painter.drawImage(QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size), image);
        }
        if (step) step(count, count);
    } catch (...) {
        // Neither a half job on the printer nor a half file.
        printer.abort();
        if (painter.isActive()) painter.end();
        // An output file name is set when the job prints to a file, and the file begun is then
        // removed.
        if (!printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
        throw;
    }
    if (!painter.end()) throw std::runtime_error("the printer did not take the job");
}

// Gives an empty text when the job went through or was cancelled, else the message to show. The
// printer, the bytes and the name are taken by value because the coroutine goes on after its
// caller's statement has ended.
QCoro::Task<QString> printPdfOnWorker(QWidget* over, std::shared_ptr<QPrinter> printer, QByteArray pdf, QString jobName)
{
    // Lives in the coroutine's frame, so it lasts across the wait until the worker has answered.
    WorkBusy busy(over, QStringLiteral("Printing"));
    std::shared_ptr<WorkControl> control = busy.control();
    std::function<bool()> work = [printer = std::move(printer), pdf = std::move(pdf), jobName = std::move(jobName), control] {
        // The same control is given to runOnWorker below, so the progress of the pages and the run
        // itself are tied to one object.
        printPdfTo(*printer, pdf, jobName, [control](int done, int total) { control->step(done, total); });
        return true;
    };
    const WorkerResult<bool> done = co_await runOnWorker(std::move(work), control);
    if (done.cancelled || done.error.isEmpty()) co_return QString();
    co_return QStringLiteral("Could not print: ") + done.error;
}

PannablePdf::PannablePdf(QByteArray bytes, QWidget* parent)
    : QWidget(parent), bytes_(std::move(bytes)), controller_(new ZoomPanController(this))
{
    setObjectName(QStringLiteral("pannable-pdf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    load();
}

PannablePdf::~PannablePdf() = default;

void PannablePdf::setBytes(QByteArray bytes)
{
    // The same bytes again keep the pages, the zoom and the position as they are.
    if (bytes == bytes_) return;
    bytes_ = std::move(bytes);
    load();
}

void PannablePdf::showBody(QWidget* body)
{
    // The old body is released with deleteLater, so it still exists until control is back in the
    // event loop.
    if (body_) body_->deleteLater();
    body_ = body;
    layout()->addWidget(body);
}

// Puts the state back to "not loaded" before the new pass starts, so nothing of the former
// document is left in the pages or the error.
void PannablePdf::load()
{
    loaded_ = false;
    error_.reset();
    pages_.clear();
    controller_->reset();
    auto* progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("pdf-progress"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    auto* wait = new QWidget(this);
    auto* waitLayout = new QHBoxLayout(wait);
    waitLayout->addWidget(progress, 0, Qt::AlignCenter);
    showBody(wait);
    // Each load takes the next number. If bytes set during pass 1 start pass 2, pass 1 comes back
    // to find generation_ at 2 and changes nothing.
    draw(QPointer<PannablePdf>(this), ++generation_, bytes_);
}

// Reaches the widget through self, which turns null if the widget is deleted during the wait; the
// worker's function holds its own copy of the bytes.
QCoro::Task<> PannablePdf::draw(QPointer<PannablePdf> self, int generation, QByteArray bytes)
{
    std::function<QList<PdfPageImage>()> work = [bytes] { return rasterisePdf(bytes); };
    WorkerResult<QList<PdfPageImage>> drawn = co_await runOnWorker(std::move(work));
    // A newer buffer makes this pass stale.
    if (!self || generation != self->generation_) co_return;
    self->pages_ = std::move(drawn.value);
    if (!drawn.error.isEmpty()) self->error_ = drawn.error;
    self->loaded_ = true;
    // The error is looked at before the empty list, since a failed pass without pages would
    // otherwise be shown as a PDF that has none.
    if (self->error_) {
        self->showBody(pdfViewerCentred(QStringLiteral("Could not show the PDF: ") + *self->error_, self));
    } else if (self->pages_.isEmpty()) {
        self->showBody(pdfViewerCentred(QStringLiteral("This PDF has no pages."), self));
    } else {
        auto* pages = new PdfViewerPages(self->pages_, nullptr);
        ZoomPanController* controller = self->controller_;
        // The double tap captures the controller, a child of the PannablePdf and not of the view,
        // so it is still there when a later load replaces the view.
        auto* view = new PdfViewerZoom(controller, pages,
                                       ZoomPanOptions{.minScale = 1.0, .maxScale = 6.0, .onDoubleTap = [controller] { controller->reset(); },
                                                      .keepInView = true, .fitWidth = true, .ctrlToZoom = true});
        view->setObjectName(QStringLiteral("pdf-zoom"));
        self->showBody(view);
    }
    // Emitted for a failed or empty document as well; whoever waits for it has to look at the
    // outcome.
    Q_EMIT self->pagesReady();
}

PdfViewScreen::PdfViewScreen(QByteArray bytes, QString fileName, std::optional<QString> notice, QWidget* parent)
    : PageScaffold(fileName, new QWidget, parent), bytes_(std::move(bytes)), fileName_(std::move(fileName))
{
    setObjectName(QStringLiteral("pdf-view"));
    // The buttons read these two functions at the moment of use, so another one assigned later
    // takes effect.
    share = savePdfWithDialog;
    choosePrinter = choosePrinterWithDialog;
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    if (notice) {
        auto* banner = new QFrame(body());
        banner->setObjectName(QStringLiteral("pdf-notice"));
        auto* row = new QHBoxLayout(banner);
        row->addWidget(new IconLabel(QStringLiteral("info"), 20, {}, banner));
        auto* text = new QLabel(*notice, banner);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto* close = new QPushButton(QStringLiteral("Close"), banner);
        close->setObjectName(QStringLiteral("pdf-notice-close"));
        row->addWidget(close);
        // Leaves the whole page, not just the banner, provided the page is on top of its stack.
        connect(close, &QPushButton::clicked, this, [this] { popPage(this); });
        layout->addWidget(banner);
    }
    pdf_ = new PannablePdf(bytes_, body());
    layout->addWidget(pdf_, 1);

    const auto action = [this](const char* name, const char* icon, const QString& tip, QKeySequence::StandardKey key) {
        QToolButton* button = iconButton(QString::fromLatin1(name), QString::fromLatin1(icon), tip, this);
        bindStandardKey(button, key);
        addAction(button);
        return button;
    };
    connect(action("pdf-share", "ios_share", QStringLiteral("Share / save"), QKeySequence::Save), &QToolButton::clicked, this, [this] {
        // The share function gives an error text; empty means there is nothing to tell, which with
        // savePdfWithDialog includes a cancelled dialog.
        if (const QString error = share(this, bytes_, fileName_); !error.isEmpty()) showMessage(this, error, {.error = true});
    });
    connect(action("pdf-print", "print", QStringLiteral("Print"), QKeySequence::Print), &QToolButton::clicked, this, [this] { printNow(); });
}

QCoro::Task<> PdfViewScreen::printNow()
{
    // The print dialog runs an event loop of its own and the job is waited for after it, and the
    // page can be deleted during either; self is therefore checked after both.
    QPointer<PdfViewScreen> self(this);
    std::shared_ptr<QPrinter> printer = choosePrinter(this, fileName_);
    if (!printer || !self) co_return;
    const QString error = co_await printPdfOnWorker(this, std::move(printer), bytes_, fileName_);
    if (self && !error.isEmpty()) showMessage(self, error, {.error = true});
}

QString savePdfWithDialog(QWidget* from, const QByteArray& bytes, const QString& fileName)
{
    const QString path = QFileDialog::getSaveFileName(from, QStringLiteral("Save the PDF"), fileName, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return {};
    QFile file(path);
    // The flush brings out errors of data still held in the file's buffer, such as a full disk,
    // while they can still be reported.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("Could not save the PDF: ") + file.errorString();
    return {};
}

std::shared_ptr<QPrinter> choosePrinterWithDialog(QWidget* from, const QString& jobName)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    // The dialog writes the choices into this printer, so once accepted it is returned as it is; a
    // cancelled dialog gives null.
    QPrintDialog dialog(printer.get(), from);
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted) return {};
    return printer;
}
