/*
 * Shows a PDF as a zoomable column of page images. The constructor and setBytes both lead to load,
 * which clears the last result, shows a busy bar and starts draw; draw rasterises on a worker and
 * then swaps the bar for the pages or a message. A generation counter ties each pass to the bytes
 * it began with, so a late answer for older bytes changes nothing. Height, page markers and
 * painting all come from layoutPdfPages with the same sizes and view height, which keeps them in
 * step.
 */
#include "ui/shared/pdf/pannable_pdf.h"

#include "ui/shared/pdf/pdf_worker.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"
#include "util/work_threads.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRectF>
#include <QSize>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <functional>

namespace {

// The pages drawn at the layout's places; its height follows its width.
class PdfViewerPages : public QWidget {
public:
    PdfViewerPages(const QList<PdfPageImage>& pages, QWidget* parent) : QWidget(parent)
    {
        for (const PdfPageImage& page : pages) {
            QImage image = page.image;
            // A page that arrives without its raster is decoded from its PNG here, once, and not
            // at each paint.
            if (image.isNull()) image.loadFromData(page.png, "PNG");
            images_.append(image);
            sizes_.append(QSize(page.width, page.height));
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag a layout would not ask heightForWidth, and the column would not grow
        // with its width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        for (int i = 0; i < sizes_.size(); ++i) {
            // An empty child per page gives each page a named widget, "pdf-page-0" for the first.
            // It lets mouse events through, so a drag over a page still reaches the widgets
            // beneath.
            auto* marker = new QWidget(this);
            marker->setObjectName(QStringLiteral("pdf-page-%1").arg(i));
            marker->setAttribute(Qt::WA_TransparentForMouseEvents);
            markers_.append(marker);
        }
    }

    // The height changes the layout only for a single page, which is scaled to fit whole;
    // updateGeometry announces that the height for a given width may now differ.
    void setViewHeight(int height)
    {
        viewHeight_ = height;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up so the last page keeps its bottom edge: two pages of 1000 x 1414 at width 600
    // need 848.4 + 8 + 848.4 = 1704.8, so 1705.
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
        const qreal ratio = devicePixelRatioF();
        QList<QSize> wanted;
        // Sizes in device pixels: a page shown at 600 x 848.4 with a ratio of 2 wants an image of
        // 1200 x 1697.
        for (const QRectF& page : l.pages) wanted.append((page.size() * ratio).toSize());
        // Comparing all the sizes makes a new width, view height or screen ratio count as not
        // ready, so the old scaled images are not drawn at the wrong size.
        const bool ready = scaledFor_ == wanted && scaled_.size() == images_.size();
        for (int i = 0; i < images_.size() && i < l.pages.size(); ++i) {
            if (!event->rect().intersects(l.pages[i].toAlignedRect())) continue;
            p.fillRect(l.pages[i], ScreenColours::now().paper);
            // Drawn at its own size: the ratio set on the image in scaleFor turns its device
            // pixels back into the page's logical size.
            if (ready) p.drawImage(l.pages[i].topLeft(), scaled_[i]);
            else p.drawImage(l.pages[i], images_[i]);
        }
        if (!ready) scaleFor(wanted, ratio);
    }

private:
    void scaleFor(const QList<QSize>& wanted, qreal ratio)
    {
        // Paints repeat while the worker is busy; the same sizes are asked for once only.
        if (askedFor_ == wanted) return;
        askedFor_ = wanted;
        auto* watcher = new QFutureWatcher<QList<QImage>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wanted] {
            // Released before the check below, so the watcher of an outdated answer goes too.
            watcher->deleteLater();
            // A later size asked meanwhile: its own answer follows.
            if (askedFor_ != wanted) return;
            scaled_ = watcher->result();
            scaledFor_ = wanted;
            // The repaint finds the sizes matching and switches to the scaled images.
            update();
        });
        // The worker holds its own list, which shares the pixels instead of copying them, and can
        // therefore finish even after the widget is gone.
        watcher->setFuture(QtConcurrent::run(WorkThreads::pool(), [images = images_, wanted, ratio] {
            QList<QImage> out;
            for (int i = 0; i < images.size() && i < wanted.size(); ++i) {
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
    int viewHeight_ = 800;
    QList<QImage> scaled_;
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
        // Set before the base class handles the resize, so heights asked for during that handling
        // already use the new view height.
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
    // Equal bytes keep the pages, the zoom and also an earlier error; they do not start another
    // try.
    if (bytes == bytes_) return;
    bytes_ = std::move(bytes);
    load();
}

void PannablePdf::showBody(QWidget* body)
{
    // Deleted later and not at once, so an event the old body is still handling can finish.
    if (body_) body_->deleteLater();
    body_ = body;
    layout()->addWidget(body);
}

// Needs the layout to exist, since showBody adds to it; the constructor therefore creates it
// first. Pages and error are cleared straight away, so readers do not get the previous document's
// while the new one is drawn.
void PannablePdf::load()
{
    loaded_ = false;
    error_.reset();
    pages_.clear();
    controller_->reset();
    auto* progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("pdf-progress"));
    // An empty range makes the bar show activity without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    auto* wait = new QWidget(this);
    auto* waitLayout = new QHBoxLayout(wait);
    waitLayout->addWidget(progress, 0, Qt::AlignCenter);
    showBody(wait);
    // The task is not awaited: load returns when draw first waits, and pagesReady tells of the
    // end.
    draw(QPointer<PannablePdf>(this), ++generation_, bytes_);
}

// Static with a guarded pointer, because the widget may be destroyed while the worker runs. The
// bytes come by value so that the coroutine keeps them.
QCoro::Task<> PannablePdf::draw(QPointer<PannablePdf> self, int generation, QByteArray bytes)
{
    std::function<QList<PdfPageImage>()> work = [bytes] { return rasterisePdf(bytes); };
    WorkerResult<QList<PdfPageImage>> drawn = co_await runOnWorker(std::move(work));
    // A newer buffer makes this pass stale.
    if (!self || generation != self->generation_) co_return;
    self->pages_ = std::move(drawn.value);
    if (!drawn.error.isEmpty()) self->error_ = drawn.error;
    self->loaded_ = true;
    if (self->error_) {
        self->showBody(pdfViewerCentred(QStringLiteral("Could not show the PDF: ") + *self->error_, self));
    } else if (self->pages_.isEmpty()) {
        self->showBody(pdfViewerCentred(QStringLiteral("This PDF has no pages."), self));
    } else {
        auto* pages = new PdfViewerPages(self->pages_, nullptr);
        ZoomPanController* controller = self->controller_;
        auto* view = new PdfViewerZoom(controller, pages,
                                       ZoomPanOptions{.minScale = 1.0, .maxScale = 6.0, .onDoubleTap = [controller] { controller->reset(); },
                                                      .keepInView = true, .fitWidth = true, .ctrlToZoom = true});
        view->setObjectName(QStringLiteral("pdf-zoom"));
        self->showBody(view);
    }
    // Sent for pages, an error and an empty document alike, once loaded() is true and the body is
    // swapped; a stale pass has returned before this.
    Q_EMIT self->pagesReady();
}
