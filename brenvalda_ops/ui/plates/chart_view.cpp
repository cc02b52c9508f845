/*
 * Fetches a chart as a PDF, turns it into page images and shows them in a view that zooms and
 * pans, with buttons for night colours, fit and share. load() drives this: it puts up a waiting
 * body, awaits the file and its pages, and ends in an error box with a retry or in showLoaded().
 * setBody() swaps these bodies. A number per load lets a newer one supersede an older one. Night
 * mode is kept with the store, so the next chart of that store opens in the same colours.
 */
#include "ui/plates/chart_view.h"

#include "services/plates/plates_source.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <qcoro/qcoroasyncgenerator.h>

namespace {

QLabel* platesCentred(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The pages one under the other at the width, 8 apart and 8 around, on white, through the
// inverting filter in night colours.
class ChartPages : public QWidget {
public:
    ChartPages(const QList<QImage>& images, QWidget* parent) : QWidget(parent), images_(images)
    {
        setObjectName(QStringLiteral("chart-pages"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The inverted copies are made on the first switch to night and kept, in the same order as
    // images_, because paintEvent() pairs the two lists by index. Red, green and blue are inverted
    // and alpha is left alone: (200, 30, 30) becomes (55, 225, 225).
    void setNight(bool night)
    {
        if (night && inverted_.isEmpty())
            for (QImage image : images_) {
                image = image.convertToFormat(QImage::Format_ARGB32);
                image.invertPixels(QImage::InvertRgb);
                inverted_.append(image);
            }
        night_ = night;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Must add up the same way as paintEvent(), or the last page is cut off. One page of 1000 x
    // 1400 at width 600: 584 * 1400 / 1000 = 817.6, plus 8 above and 8 below is 833.6, rounded up
    // to 834.
    int heightForWidth(int width) const override
    {
        double y = 8;
        for (const QImage& image : images_) y += pageHeight(image, width) + 8;
        return qCeil(y);
    }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        double y = 8;
        const QList<QImage>& shown = night_ ? inverted_ : images_;
        for (int i = 0; i < shown.size(); ++i) {
            const double h = pageHeight(images_[i], width());
            const QRectF box(8, y, width() - 16, h);
            // The paper is part of the page: inverted with it.
            p.fillRect(box, night_ ? ScreenColours::now().ink : ScreenColours::now().paper);
            p.drawImage(box, shown[i]);
            y += h + 8;
        }
    }

private:
    // An image that could not be decoded has width 0. It gets height 0, which avoids the division
    // and leaves just its gap of 8.
    static double pageHeight(const QImage& image, int width)
    {
        return image.width() > 0 ? double(width - 16) * image.height() / image.width() : 0;
    }
    QList<QImage> images_;
    QList<QImage> inverted_;
    bool night_ = false;
};

} // namespace

ChartView::ChartView(const Repo& store, QString icao, QString airac, PlateChart chart, std::shared_ptr<PlatesSource> source,
                     PlatesOptions options, QWidget* parent)
    : QWidget(parent), store_(store), icao_(std::move(icao)), airac_(std::move(airac)), chart_(std::move(chart)),
      source_(std::move(source)), options_(std::move(options)), controller_(new ZoomPanController(this)), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("chart-") + chart_.id);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Comes last because it needs the layout. It runs at once up to its first suspension, so the
    // first stateChanged() is emitted before a caller can connect.
    load();
}

ChartView::~ChartView() = default;

namespace {

struct ChartViewNight {
    bool on = false;
};

} // namespace

bool& ChartView::night(const Repo& store) { return StoreState::of<ChartViewNight>(store).on; }

void ChartView::setBody(QWidget* body)
{
    // Deleted later because the retry button sits in the old body and its click handler is still
    // running when load() gets here.
    if (body_) body_->deleteLater();
    body_ = body;
    layout_->addWidget(body_);
}

QCoro::Task<> ChartView::load()
{
    QPointer<ChartView> self(this);
    // Each call takes the next number. If load 2 starts while load 1 waits, load 1 resumes, finds
    // 1 != 2 and stops without touching the body.
    const int generation = ++generation_;
    state_ = State::loading;
    auto* waiting = new QWidget(this);
    auto* column = new QVBoxLayout(waiting);
    column->addStretch(1);
    auto* progress = new QProgressBar(waiting);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addWidget(platesCentred(QStringLiteral("Opening the chart..."), "chart-opening", waiting));
    column->addStretch(1);
    setBody(waiting);
    Q_EMIT stateChanged();

    QString failure;
    QByteArray pdf;
    QList<QByteArray> pngs;
    // This copy keeps the source alive during the awaits even if the view, and source_ with it, is
    // destroyed.
    const std::shared_ptr<PlatesSource> source = source_;
    try {
        pdf = co_await source->pdf(icao_, airac_, chart_.id);
        // self is tested first, since generation_ may be read only while the view exists.
        if (!self || generation != generation_) co_return;
        QCORO_FOREACH(const QByteArray& png, PlatesSource::pages(pdf)) { pngs.append(png); }
        if (pngs.isEmpty()) failure = QStringLiteral("Could not open the chart: the file is not a readable PDF");
    } catch (const PlatesError& e) {
        // With a status above 0, such as 404, the message is shown as it is; without one it gets
        // the prefix that says what failed.
        const QString message = QString::fromUtf8(e.what());
        failure = e.status() > 0 ? message : QStringLiteral("Could not open the chart: ") + message;
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not open the chart: ") + QString::fromUtf8(e.what());
    }
    // Checked again because reading the pages can suspend too, and a failed await arrives here
    // through a handler without passing the check above.
    if (!self || generation != generation_) co_return;
    if (!failure.isEmpty()) {
        state_ = State::failed;
        error_ = failure;
        auto* box = new QWidget(this);
        auto* col = new QVBoxLayout(box);
        col->addStretch(1);
        col->addWidget(platesCentred(failure, "chart-error", box));
        col->addSpacing(12);
        auto* retry = new QPushButton(QStringLiteral("Try again"), box);
        retry->setObjectName(QStringLiteral("chart-retry"));
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        col->addWidget(retry, 0, Qt::AlignHCenter);
        col->addStretch(1);
        setBody(box);
        Q_EMIT stateChanged();
        co_return;
    }
    // Results stay in locals until this point, so a superseded or failed load leaves the members
    // of an earlier one untouched.
    pdf_ = pdf;
    pngs_ = pngs;
    images_.clear();
    for (const QByteArray& png : pngs_) {
        QImage image;
        // The result is not tested: a page that fails to decode stays in the list as a null image,
        // which ChartPages gives no height.
        image.loadFromData(png, "PNG");
        images_.append(image);
    }
    error_.clear();
    state_ = State::loaded;
    showLoaded();
    Q_EMIT stateChanged();
}

void ChartView::showLoaded()
{
    auto* holder = new QWidget(this);
    auto* stack = new QGridLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    // The store's setting: it outlives the viewer.
    bool* nightOn = &night(store_);
    auto* pages = new ChartPages(images_, nullptr);
    pages->setNight(*nightOn);
    ZoomPanOptions zoom;
    zoom.minScale = 1;
    zoom.maxScale = 8;
    zoom.fitWidth = true;
    zoom.keepInView = true;
    zoom.ctrlToZoom = true;
    ZoomPanController* controller = controller_;
    zoom.onDoubleTap = [controller] { controller->reset(); };
    auto* view = new ZoomPanView(controller_, pages, zoom, holder);
    view->setObjectName(QStringLiteral("chart-zoom"));
    const auto paintBackground = [view, nightOn] {
        view->setBackgroundBrush(*nightOn ? ScreenColours::now().stage : ScreenColours::now().plateBackdrop);
    };
    paintBackground();
    stack->addWidget(view, 0, 0);

    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("chart-controls"));
    card->setStyleSheet(QStringLiteral("#chart-controls { background: palette(base); border-radius: 10px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    card->setGraphicsEffect(shadow);
    auto* buttons = new QHBoxLayout(card);
    buttons->setContentsMargins(4, 4, 4, 4);
    auto* nightButton = new QToolButton(card);
    nightButton->setObjectName(QStringLiteral("chart-night"));
    const auto showNight = [nightButton, nightOn] {
        nightButton->setIcon(materialIcon(*nightOn ? QStringLiteral("light_mode") : QStringLiteral("dark_mode")));
        nightButton->setToolTip(*nightOn ? QStringLiteral("Day colours") : QStringLiteral("Night mode"));
    };
    showNight();
    // The flag is flipped first because the two helpers read it through nightOn. The captured
    // widgets share one body with the button, so they are there whenever it can be clicked.
    connect(nightButton, &QToolButton::clicked, this, [pages, showNight, paintBackground, nightOn] {
        *nightOn = !*nightOn;
        pages->setNight(*nightOn);
        showNight();
        paintBackground();
    });
    auto* fit = new QToolButton(card);
    fit->setObjectName(QStringLiteral("chart-fit"));
    fit->setIcon(materialIcon(QStringLiteral("fit_screen")));
    fit->setToolTip(QStringLiteral("Fit"));
    connect(fit, &QToolButton::clicked, this, [controller] { controller->reset(); });
    auto* share = new QToolButton(card);
    share->setObjectName(QStringLiteral("chart-share"));
    share->setIcon(materialIcon(QStringLiteral("ios_share")));
    share->setToolTip(QStringLiteral("Share / print"));
    connect(share, &QToolButton::clicked, this, [this] {
        const auto hand = options_.share ? options_.share : savePdfWithDialog;
        // Hands over the PDF as fetched, without night colours. An empty string back means there
        // is nothing to report; other text is shown as an error.
        const QString error = hand(this, pdf_, PlatesTexts::shareName(icao_, chart_));
        if (!error.isEmpty()) showMessage(this, error, {.error = true});
    });
    buttons->addWidget(nightButton);
    buttons->addWidget(fit);
    buttons->addWidget(share);
    auto* corner = new QVBoxLayout;
    corner->setContentsMargins(0, 0, 12, 12);
    corner->addStretch(1);
    auto* cornerRow = new QHBoxLayout;
    cornerRow->addStretch(1);
    cornerRow->addWidget(card);
    corner->addLayout(cornerRow);
    // Goes into the same grid cell as the zoom view, so the buttons float over the chart. The
    // stretches push the card to the bottom right, 12 pixels from both edges.
    stack->addLayout(corner, 0, 0);
    setBody(holder);
}
