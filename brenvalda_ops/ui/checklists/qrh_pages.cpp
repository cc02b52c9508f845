/*
 * Shows the PDF pages listed by a checklist section as images to zoom and pan, or a message saying
 * why they cannot be shown. The constructor builds the header and a waiting body, then starts
 * open(), which loads the document, has rasteriseQrhPages turn it into PNGs and finishes in
 * showPages or showFailure. Both of these empty body_ before filling it, so it holds the waiting
 * view, the pages or the message, one at a time. After each wait open() checks that the screen
 * still exists and stops quietly if it does not.
 */
#include "ui/checklists/qrh_pages.h"

#include "services/repo.h"
#include "ui/checklists/qrh_documents.h"
#include "ui/checklists/qrh_file_io.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QCoro/QCoroTimer>

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString qrhPagesMissing = QStringLiteral("The QRH is not on this device yet. Connect to the server once to keep it.");

// A column of page images, each laid out at the column's width with its proportions kept.
class QrhPageColumn : public QWidget {
public:
    // A PNG that cannot be decoded stays in the list as a null image of width 0, which both the
    // height calculation and the painting skip.
    explicit QrhPageColumn(const QList<QByteArray>& pngs)
    {
        for (const QByteArray& png : pngs) {
            QImage image;
            image.loadFromData(png, "PNG");
            images_.append(image);
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Must add up the same margins and gaps as paintEvent, or the last page is cut off or followed
    // by a blank strip. At width 600 one image of 1000 x 1400 gives 8 + 584 * 1400 / 1000 + 8 + 8
    // = 841.6, returned as 841.
    int heightForWidth(int width) const override
    {
        double h = margin;
        for (const QImage& image : images_)
            if (image.width() > 0) h += (width - 2.0 * margin) * image.height() / image.width() + gap;
        return static_cast<int>(h + margin);
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        double y = margin;
        const double w = width() - 2.0 * margin;
        for (const QImage& image : images_) {
            if (image.width() <= 0) continue;
            const QRectF box(margin, y, w, w * image.height() / image.width());
            // The paper colour goes down first, so it shows wherever the page image is
            // transparent.
            p.fillRect(box, ScreenColours::now().paper);
            p.drawImage(box, image);
            y += box.height() + gap;
        }
    }

private:
    static constexpr int margin = 8;
    static constexpr int gap = 8;
    QList<QImage> images_;
};

} // namespace

QList<QByteArray> rasteriseQrhPages(const QByteArray& pdf, const QList<int>& pages, int dpi)
{
    // QBuffer works on this array and the document reads through the buffer, so the declaration
    // order matters: the document is destroyed first and the bytes last.
    QByteArray data = pdf;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0)
        throw std::runtime_error("The QRH cannot be opened: the document is damaged.");
    QList<QByteArray> out;
    for (const int number : pages) {
        // Page 1 is index 0. With ten pages, the numbers 0 and 11 become -1 and 10 and are
        // skipped, so the result can be shorter than the list, or empty.
        const int index = number - 1;
        if (index < 0 || index >= document.pageCount()) continue;
        const QSizeF points = document.pagePointSize(index);
        // PDF sizes are in points, 72 to the inch. At 170 dpi a page of 595 x 842 points becomes
        // 1405 x 1988 pixels.
        const QSize size(qRound(points.width() * dpi / 72.0), qRound(points.height() * dpi / 72.0));
        QImage image = document.render(index, size);
        if (image.isNull()) throw std::runtime_error("The QRH cannot be opened: a page could not be drawn.");
        QByteArray png;
        QBuffer sink(&png);
        sink.open(QIODevice::WriteOnly);
        image.save(&sink, "PNG");
        out.append(png);
    }
    return out;
}

QrhPagesScreen::QrhPagesScreen(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent)
    : QWidget(parent), repo_(repo), document_(checklist.document()), section_(section), controller_(new ZoomPanController(this)),
      body_(new QWidget)
{
    setObjectName(QStringLiteral("qrh-pages-screen"));
    auto* head = new QWidget;
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    auto* title = new ElidedLabel(section.title);
    title->setObjectName(QStringLiteral("qrh-title"));
    headColumn->addWidget(title);
    if (!section.source.isEmpty()) {
        auto* source = new QLabel(section.source);
        source->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        headColumn->addWidget(source);
    }
    auto* scaffold = new PageScaffold(QString(), body_);
    // The section's title and source stand where the page's title would, beside the back arrow.
    auto* bar = static_cast<QHBoxLayout*>(scaffold->titleBar()->layout());
    QLabel* emptyTitle = scaffold->titleBar()->findChild<QLabel*>(QStringLiteral("page-title"));
    const int at = emptyTitle ? bar->indexOf(emptyTitle) : -1;
    if (emptyTitle) emptyTitle->hide();
    bar->insertWidget(at >= 0 ? at : bar->count(), head, 1);
    scaffold->setWindowTitle(section.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scaffold);
    auto* waiting = new QVBoxLayout(body_);
    waiting->addStretch();
    auto* spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    waiting->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* opening = new QLabel(QStringLiteral("Opening the QRH..."));
    opening->setObjectName(QStringLiteral("qrh-opening"));
    opening->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    waiting->addWidget(opening, 0, Qt::AlignHCenter);
    waiting->addStretch();
    open();
}

QrhPagesScreen::~QrhPagesScreen() = default;

QCoro::Task<> QrhPagesScreen::open()
{
    QPointer<QrhPagesScreen> self(this);
    // Started once the screen stands in its window, whose session serves the fetch.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) co_return;
    const QString directory = qrhDirectory(repo_);
    const std::optional<QString> document = document_;
    const QList<int> pages = section_.pages;
    std::optional<QByteArray> bytes;
    // The lambda captures by reference, which works because it and the locals it uses stay in
    // open()'s coroutine frame until tryCall has finished. Without a document it does nothing and
    // still succeeds, leaving bytes empty, and that case gets the "not on this device" message
    // rather than a call error.
    const auto steps = [&]() -> QCoro::Task<> {
        if (document) bytes = co_await QrhDocuments::of(repo_).load(qrhClientOf(this), directory, *document);
    };
    const CallResult<void> loaded = co_await tryCall(steps);
    if (!self) co_return;
    if (!loaded || !bytes) {
        showFailure(loaded ? qrhPagesMissing : loaded.error());
        co_return;
    }
    try {
        // pages_ is assigned only once every page has been drawn, so a throw leaves it empty and
        // no partial set is shown.
        pages_ = rasteriseQrhPages(*bytes, pages);
    } catch (const std::exception& e) {
        showFailure(QString::fromUtf8(e.what()));
        co_return;
    }
    showPages();
}

void QrhPagesScreen::showFailure(const QString& message)
{
    failure_ = message;
    // The old layout has to go first, because a widget accepts no second one. Only direct children
    // are then deleted: a recursive search would also list grandchildren, which die with their
    // parents and would be deleted twice.
    delete body_->layout();
    qDeleteAll(body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(32, 32, 32, 32);
    auto* label = new QLabel(message);
    label->setObjectName(QStringLiteral("qrh-failure"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(this).look.warn.name()));
    column->addWidget(label);
}

void QrhPagesScreen::showPages()
{
    ready_ = true;
    delete body_->layout();
    qDeleteAll(body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    ZoomPanController* controller = controller_;
    auto* view = new ZoomPanView(controller_, new QrhPageColumn(pages_),
                                 ZoomPanOptions{.minScale = 1.0, .maxScale = 5.0, .onDoubleTap = [controller] { controller->reset(); },
                                                .keepInView = true, .fitWidth = true, .ctrlToZoom = true});
    view->setObjectName(QStringLiteral("qrh-view"));
    column->addWidget(view);
}
