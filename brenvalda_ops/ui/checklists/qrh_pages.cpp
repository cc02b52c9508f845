#include "ui/checklists/qrh_pages.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/checklists/qrh_file_io.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/zoom_pan.h"

#include <QCoro/QCoroTimer>

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString qrhPagesMissing = QStringLiteral("The QRH is not on this device yet. Connect to the server once to keep it.");

// A column of page images, each laid out at the column's width with its proportions kept.
class QrhPageColumn : public QWidget {
public:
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

QrhDocuments& QrhDocuments::shared()
{
    static QrhDocuments documents;
    return documents;
}

QCoro::Task<std::optional<QByteArray>> QrhDocuments::load(std::shared_ptr<ApiClient> client, QString directory, QString id)
{
    if (memory_.contains(id)) co_return std::optional<QByteArray>(memory_.value(id));
    std::shared_ptr<Pending> pending = loading_.value(id);
    if (!pending) {
        pending = std::make_shared<Pending>();
        loading_.insert(id, pending);
        run(pending, std::move(client), std::move(directory), id);
    }
    // The awaiter holds no owner of its own: GCC 12 let a shared_ptr held by a temporary in the
    // co_await operand go twice, freeing the load under its waiters.
    co_await pending->done.wait();
    if (pending->error) std::rethrow_exception(pending->error);
    std::optional<QByteArray> bytes = pending->bytes;
    co_return bytes;
}

QCoro::Task<> QrhDocuments::run(std::shared_ptr<Pending> pending, std::shared_ptr<ApiClient> client, QString directory,
                                QString id)
{
    try {
        std::optional<QByteArray> bytes = readQrhFile(directory, id);
        if (!bytes && client && isQrhDocumentId(id)) {
            std::optional<ApiResponse> answer = co_await client->getBlob(id);
            if (answer) {
                bytes = answer->body;
                writeQrhFile(directory, id, *bytes);
            }
        }
        if (bytes) memory_.insert(id, *bytes);
        pending->bytes = std::move(bytes);
    } catch (...) {
        pending->error = std::current_exception();
    }
    loading_.remove(id);
    // Last: the waiters resume inside this call.
    pending->done.set();
}

bool QrhDocuments::isKept(const QString& directory, const QString& id) const
{
    return memory_.contains(id) || isOnDisk(directory, id);
}

bool QrhDocuments::isOnDisk(const QString& directory, const QString& id) { return readQrhFile(directory, id).has_value(); }

std::shared_ptr<ApiClient> qrhClientOf(const QWidget* widget)
{
    AppServices* services = AppScope::of(widget);
    return services ? services->session().client() : nullptr;
}

QString qrhSizeText(const std::optional<qint64>& bytes)
{
    if (!bytes) return {};
    const double mb = static_cast<double>(*bytes) / 1'000'000.0;
    const QString number = *bytes < 10'000'000 ? QString::number(mb, 'f', 1) : QString::number(mb, 'f', 0);
    return QStringLiteral(" (") + number + QStringLiteral(" MB)");
}

QList<QByteArray> rasteriseQrhPages(const QByteArray& pdf, const QList<int>& pages, int dpi)
{
    QByteArray data = pdf;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0)
        throw std::runtime_error("The QRH cannot be opened: the document is damaged.");
    QList<QByteArray> out;
    for (const int number : pages) {
        const int index = number - 1;
        if (index < 0 || index >= document.pageCount()) continue;
        const QSizeF points = document.pagePointSize(index);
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

QrhKeepTile::QrhKeepTile(Repo& repo, const Checklist& checklist, QWidget* parent)
    : QWidget(parent), repo_(repo), document_(checklist.document()), size_(checklist.documentSize()),
      keptLine_(new QLabel), button_(new QPushButton)
{
    setObjectName(QStringLiteral("qrh-keep"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    keptLine_->setObjectName(QStringLiteral("qrh-kept"));
    button_->setObjectName(QStringLiteral("qrh-keep-button"));
    row->addWidget(keptLine_);
    row->addWidget(button_);
    row->addStretch();
    connect(button_, &QPushButton::clicked, this, [this] { keep(); });
    refresh();
    check();
}

void QrhKeepTile::setChecklist(const Checklist& checklist)
{
    size_ = checklist.documentSize();
    if (checklist.document() == document_) {
        refresh();
        return;
    }
    document_ = checklist.document();
    check();
}

QCoro::Task<> QrhKeepTile::check()
{
    const int round = ++checks_;
    if (!document_) {
        kept_ = false;
        refresh();
        co_return;
    }
    QPointer<QrhKeepTile> self(this);
    const QString directory = qrhDirectory(repo_);
    const QString document = *document_;
    // Read after the build, as the file check is a step of its own.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || round != checks_) co_return;
    kept_ = QrhDocuments::shared().isKept(directory, document);
    refresh();
}

QCoro::Task<> QrhKeepTile::keep()
{
    if (!document_ || busy_) co_return;
    busy_ = true;
    refresh();
    QPointer<QrhKeepTile> self(this);
    const QString directory = qrhDirectory(repo_);
    const QString document = *document_;
    bool gotBytes = false;
    try {
        std::optional<QByteArray> bytes = co_await QrhDocuments::shared().load(qrhClientOf(this), directory, document);
        gotBytes = bytes.has_value();
        // A file that could not be written is tried once more, so "kept" means kept.
        if (bytes && !QrhDocuments::isOnDisk(directory, document)) writeQrhFile(directory, document, *bytes);
    } catch (...) {
        gotBytes = false;
    }
    if (!self) co_return;
    busy_ = false;
    kept_ = gotBytes && QrhDocuments::isOnDisk(directory, document);
    refresh();
}

void QrhKeepTile::refresh()
{
    const bool shown = document_ && kept_.has_value();
    setVisible(shown);
    setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
    if (!shown) return;
    const DisplayTheme& theme = displayThemeOf(this);
    if (*kept_ && !busy_) {
        keptLine_->setText(QStringLiteral("QRH kept on this device"));
        keptLine_->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        keptLine_->show();
        button_->hide();
        Q_UNUSED(theme);
        return;
    }
    keptLine_->hide();
    button_->show();
    button_->setEnabled(!busy_);
    if (busy_) {
        button_->setIcon(materialIcon(QStringLiteral("hourglass_top")));
        button_->setText(QStringLiteral("Fetching the QRH..."));
    } else {
        button_->setIcon(materialIcon(QStringLiteral("download")));
        button_->setText(QStringLiteral("Keep the QRH on this device") + qrhSizeText(size_));
    }
}

QrhPagesButton::QrhPagesButton(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("qrh-pages"));
    setIcon(materialIcon(QStringLiteral("menu_book")));
    setText(section.pages.size() == 1 ? QStringLiteral("Open the QRH page")
                                      : QStringLiteral("Open the %1 QRH pages").arg(section.pages.size()));
    setEnabled(checklist.document().has_value());
    // Views point into the store: look the checklist up again when pressed.
    const QString id = checklist.id();
    connect(this, &QPushButton::clicked, this, [this, &repo, id, section] {
        if (const auto current = ChecklistLookups::checklist(repo, id)) pushPage(this, new QrhPagesScreen(repo, *current, section));
    });
}

QrhPagesScreen::QrhPagesScreen(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent)
    : QWidget(parent), repo_(repo), document_(checklist.document()), section_(section), controller_(new ZoomPanController(this)),
      body_(new QWidget)
{
    setObjectName(QStringLiteral("qrh-pages-screen"));
    auto* head = new QWidget;
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(section.title);
    title->setObjectName(QStringLiteral("qrh-title"));
    headColumn->addWidget(title);
    if (!section.source.isEmpty()) {
        auto* source = new QLabel(section.source);
        source->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        headColumn->addWidget(source);
    }
    auto* scaffold = new PageScaffold(QString(), body_);
    scaffold->titleBar()->layout()->addWidget(head);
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
    const auto steps = [&]() -> QCoro::Task<> {
        if (document) bytes = co_await QrhDocuments::shared().load(qrhClientOf(this), directory, *document);
    };
    const CallResult<void> loaded = co_await tryCall(steps);
    if (!self) co_return;
    if (!loaded || !bytes) {
        showFailure(loaded ? qrhPagesMissing : loaded.error());
        co_return;
    }
    try {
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
