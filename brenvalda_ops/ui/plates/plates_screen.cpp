#include "ui/plates/plates_screen.h"
#include "ui/theme/display_theme.h"

#include "services/app_services.h"
#include "services/plates/plates_source.h"
#include "services/session.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/zoom_pan.h"
#include "util/names.h"

#include <QFrame>
#include <QGridLayout>
#include <QtMath>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcoroasyncgenerator.h>

#include <array>

namespace {

constexpr std::array platesKindOrder{ChartKind::aerodrome, ChartKind::departure, ChartKind::arrival,
                                     ChartKind::approach, ChartKind::visual, ChartKind::other};

QString platesKindIcon(ChartKind kind)
{
    switch (kind) {
    case ChartKind::aerodrome: return QStringLiteral("local_airport");
    case ChartKind::departure: return QStringLiteral("flight_takeoff");
    case ChartKind::arrival: return QStringLiteral("flight_land");
    case ChartKind::approach: return QStringLiteral("straight");
    case ChartKind::visual: return QStringLiteral("visibility");
    case ChartKind::other: return QStringLiteral("description");
    }
    return QStringLiteral("description");
}

std::shared_ptr<PlatesSource> platesSessionSource(QWidget* from)
{
    AppServices* services = AppScope::of(from);
    if (!services || !services->session().client()) return nullptr;
    return std::make_shared<PlatesSource>(services->session().client(), services->offlineCache());
}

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
    static double pageHeight(const QImage& image, int width)
    {
        return image.width() > 0 ? double(width - 16) * image.height() / image.width() : 0;
    }
    QList<QImage> images_;
    QList<QImage> inverted_;
    bool night_ = false;
};

} // namespace

namespace PlatesTexts {

QString title(const QString& icao, const std::optional<AirportPlates>& list)
{
    if (list && !list->name.isEmpty()) return icao + QStringLiteral("  ") + list->name;
    return icao;
}

QString footer(const AirportPlates& list)
{
    QString out = list.source;
    if (!list.airac.isEmpty()) out += QStringLiteral(", AIRAC ") + list.airac;
    return out + QStringLiteral(". Check NOTAMs before flight.");
}

QString shareName(const QString& icao, const PlateChart& chart)
{
    // The title comes from the server: no separator or ".." of it may reach a path.
    return safeName(icao + u' ' + chart.title) + QStringLiteral(".pdf");
}

QList<ChartKind> kindsPresent(const AirportPlates& list)
{
    QList<ChartKind> out;
    for (const ChartKind kind : platesKindOrder)
        if (!list.ofKind(kind).isEmpty()) out.append(kind);
    return out;
}

} // namespace PlatesTexts

namespace PlatesScreen {

void open(QWidget* from, const QString& icao, PlatesOptions options)
{
    pushPage(from, new AirportPlatesScreen(icao.trimmed().toUpper(), std::move(options)));
}

} // namespace PlatesScreen

// --- Chart viewer ---

ChartView::ChartView(QString icao, QString airac, PlateChart chart, std::shared_ptr<PlatesSource> source, PlatesOptions options,
                     QWidget* parent)
    : QWidget(parent), icao_(std::move(icao)), airac_(std::move(airac)), chart_(std::move(chart)), source_(std::move(source)),
      options_(std::move(options)), controller_(new ZoomPanController(this)), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("chart-") + chart_.id);
    layout_->setContentsMargins(0, 0, 0, 0);
    load();
}

ChartView::~ChartView() = default;

bool& ChartView::night()
{
    static bool on = false;
    return on;
}

void ChartView::setBody(QWidget* body)
{
    if (body_) body_->deleteLater();
    body_ = body;
    layout_->addWidget(body_);
}

QCoro::Task<> ChartView::load()
{
    QPointer<ChartView> self(this);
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
    const std::shared_ptr<PlatesSource> source = source_;
    try {
        pdf = co_await source->pdf(icao_, airac_, chart_.id);
        if (!self || generation != generation_) co_return;
        QCORO_FOREACH(const QByteArray& png, PlatesSource::pages(pdf)) { pngs.append(png); }
        if (pngs.isEmpty()) failure = QStringLiteral("Could not open the chart: the file is not a readable PDF");
    } catch (const PlatesError& e) {
        const QString message = QString::fromUtf8(e.what());
        failure = e.status() > 0 ? message : QStringLiteral("Could not open the chart: ") + message;
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not open the chart: ") + QString::fromUtf8(e.what());
    }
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
    pdf_ = pdf;
    pngs_ = pngs;
    images_.clear();
    for (const QByteArray& png : pngs_) {
        QImage image;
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
    auto* pages = new ChartPages(images_, nullptr);
    pages->setNight(night());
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
    const auto paintBackground = [view] {
        view->setBackgroundBrush(night() ? ScreenColours::now().stage : ScreenColours::now().plateBackdrop);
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
    const auto showNight = [nightButton] {
        nightButton->setIcon(materialIcon(night() ? QStringLiteral("light_mode") : QStringLiteral("dark_mode")));
        nightButton->setToolTip(night() ? QStringLiteral("Day colours") : QStringLiteral("Night mode"));
    };
    showNight();
    connect(nightButton, &QToolButton::clicked, this, [pages, showNight, paintBackground] {
        night() = !night();
        pages->setNight(night());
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
    stack->addLayout(corner, 0, 0);
    setBody(holder);
}

// --- Aerodrome screen ---

AirportPlatesScreen::AirportPlatesScreen(QString icao, PlatesOptions options, QWidget* parent)
    : PageScaffold(icao, new QWidget, parent), icao_(std::move(icao)), options_(std::move(options)),
      layout_(new QVBoxLayout(body()))
{
    setObjectName(QStringLiteral("plates-screen"));
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* reloadButton = new QToolButton(this);
    reloadButton->setObjectName(QStringLiteral("plates-reload"));
    reloadButton->setIcon(materialIcon(QStringLiteral("refresh")));
    reloadButton->setToolTip(QStringLiteral("Reload"));
    connect(reloadButton, &QToolButton::clicked, this, [this] { reload(); });
    addAction(reloadButton);
    rebuild();
    // The first load after the first frame.
    QTimer::singleShot(0, this, [this] { reload(); });
}

AirportPlatesScreen::~AirportPlatesScreen() = default;

std::shared_ptr<PlatesSource> AirportPlatesScreen::source()
{
    return options_.source ? options_.source(this) : platesSessionSource(this);
}

QCoro::Task<> AirportPlatesScreen::reload()
{
    QPointer<AirportPlatesScreen> self(this);
    const std::shared_ptr<PlatesSource> plates = source();
    if (!plates) {
        // A list already on screen stays, without the error.
        if (!list_) error_ = QStringLiteral("Charts are streamed from the server: connect to it first.");
        rebuild();
        co_return;
    }
    error_.reset();
    if (!list_) rebuild();
    try {
        const PlatesList got = co_await plates->charts(icao_);
        if (!self) co_return;
        list_ = got.plates;
        offline_ = got.offline;
    } catch (const PlatesError& e) {
        if (!self) co_return;
        const QString message = QString::fromUtf8(e.what());
        error_ = e.status() > 0 ? message : QStringLiteral("Charts not available: ") + message;
    } catch (const std::exception& e) {
        if (!self) co_return;
        error_ = QStringLiteral("Charts not available: ") + QString::fromUtf8(e.what());
    }
    rebuild();
    Q_EMIT loaded();
}

void AirportPlatesScreen::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    if ((width() >= wideFrom) != wide_) rebuild();
}

void AirportPlatesScreen::rebuild()
{
    wide_ = width() >= wideFrom;
    setTitle(PlatesTexts::title(icao_, list_));
    // The viewer of the selected chart outlives the rebuild.
    if (viewer_) viewer_->setParent(nullptr);
    if (content_) content_->deleteLater();
    if (!list_) {
        if (!error_) {
            auto* waiting = new QWidget(body());
            auto* col = new QVBoxLayout(waiting);
            auto* progress = new QProgressBar(waiting);
            progress->setObjectName(QStringLiteral("plates-loading"));
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setMaximumWidth(200);
            col->addWidget(progress, 0, Qt::AlignCenter);
            content_ = waiting;
        } else {
            content_ = new EmptyHint(QStringLiteral("description"), *error_, nullptr, body());
            content_->setObjectName(QStringLiteral("plates-error"));
        }
        layout_->addWidget(content_);
        if (viewer_) viewer_->deleteLater();
        return;
    }
    if (!wide_) {
        if (viewer_) viewer_->deleteLater();
        content_ = chartList();
        content_->setParent(body());
        layout_->addWidget(content_);
        return;
    }
    content_ = new QWidget(body());
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* list = chartList();
    list->setFixedWidth(360);
    row->addWidget(list);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    const std::shared_ptr<PlatesSource> plates = selected_ ? source() : nullptr;
    if (viewer_ && (!selected_ || !plates || viewer_->objectName() != QStringLiteral("chart-") + selected_->id)) viewer_->deleteLater();
    if (selected_ && plates) {
        if (!viewer_) viewer_ = new ChartView(icao_, list_->airac, *selected_, plates, options_);
        viewer_->setParent(content_);
        row->addWidget(viewer_, 1);
        viewer_->QWidget::show();
    } else {
        auto* hint = new EmptyHint(QStringLiteral("map"), QStringLiteral("Choose a chart."), nullptr, content_);
        hint->setObjectName(QStringLiteral("plates-choose"));
        row->addWidget(hint, 1);
    }
    layout_->addWidget(content_);
}

// One chart of the list, highlighted while it is open beside it.
QWidget* AirportPlatesScreen::chartRow(QWidget* rows, const PlateChart& chart, ChartKind kind)
{
    auto* row = new TapArea(rows);
    row->setObjectName(QStringLiteral("plates-chart-") + chart.id);
    const bool selected = selected_ && selected_->id == chart.id;
    row->setAutoFillBackground(selected);
    if (selected) {
        QPalette p = row->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Highlight).lighter(160));
        row->setPalette(p);
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 4, 6, 4);
    line->addWidget(new IconLabel(platesKindIcon(kind), 20, {}, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(chart.title, row);
    title->setObjectName(QStringLiteral("plates-chart-title"));
    texts->addWidget(title);
    if (!chart.page.isEmpty()) texts->addWidget(new QLabel(chart.page, row));
    line->addLayout(texts, 1);
    const PlateChart copy = chart;
    connect(row, &TapArea::tapped, this, [this, copy] { choose(copy); });
    return row;
}

// The kind filter chips, scrolling sideways: all charts, then each kind present.
QWidget* AirportPlatesScreen::kindChips(QWidget* box, const AirportPlates& plates, const QList<ChartKind>& kinds)
{
    auto* chipArea = new QScrollArea(box);
    chipArea->setFrameShape(QFrame::NoFrame);
    chipArea->setWidgetResizable(true);
    chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    const auto chip = [this, chips, chipRow](const QString& name, const QString& text, const QString& tip, bool on,
                                             std::optional<ChartKind> kind) {
        auto* b = new QPushButton(text, chips);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setChecked(on);
        if (!tip.isEmpty()) b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, [this, kind] {
            filter_ = kind;
            rebuild();
        });
        chipRow->addWidget(b);
    };
    chip(QStringLiteral("plates-kind-all"), QStringLiteral("All ") + QString::number(plates.charts.size()), {}, !filter_, std::nullopt);
    for (const ChartKind kind : kinds)
        chip(QStringLiteral("plates-kind-") + key(kind), shortLabel(kind) + u' ' + QString::number(plates.ofKind(kind).size()), label(kind),
             filter_ == kind, kind);
    chipRow->addStretch(1);
    chipArea->setWidget(chips);
    chipArea->setFixedHeight(chips->sizeHint().height() + 14);
    return chipArea;
}

// The server could not be reached: the list shown is the one kept on this device.
QWidget* AirportPlatesScreen::offlineBanner(QWidget* box)
{
    auto* banner = new QFrame(box);
    banner->setObjectName(QStringLiteral("plates-offline"));
    const ScreenColours& colours = ScreenColours::now();
    banner->setStyleSheet(QStringLiteral("#plates-offline { background: %1; border-radius: 8px; } QLabel { color: %2; }")
                              .arg(cssColour(colours.plateBanner), cssColour(colours.onPlateBanner)));
    auto* line = new QHBoxLayout(banner);
    line->addWidget(new IconLabel(QStringLiteral("cloud_off"), 20, colours.onPlateBanner, banner), 0, Qt::AlignTop);
    auto* text = new QLabel(
        QStringLiteral("Server not reachable: the list kept on this device. Charts open only if they were opened before."), banner);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return banner;
}

QWidget* AirportPlatesScreen::chartList()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("plates-list"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(8, 8, 8, 8);
    if (offline_) col->addWidget(offlineBanner(box));
    const AirportPlates& plates = *list_;
    const QList<ChartKind> kinds = PlatesTexts::kindsPresent(plates);
    col->addWidget(kindChips(box, plates, kinds));

    if (plates.charts.isEmpty()) {
        col->addWidget(new EmptyHint(QStringLiteral("description"), QStringLiteral("The AIP lists no charts for this aerodrome."), nullptr, box), 1);
    } else {
        QScrollArea* scroll = makeScrollArea(box);
        auto* rows = new QWidget;
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (const ChartKind kind : kinds) {
            if (filter_ && *filter_ != kind) continue;
            if (!filter_) {
                auto* header = new QLabel(label(kind).toUpper(), rows);
                header->setObjectName(QStringLiteral("plates-section"));
                header->setStyleSheet(QStringLiteral("font-weight: 700; letter-spacing: 1.2px; padding-top: 8px;"));
                list->addWidget(header);
            }
            for (const PlateChart& chart : plates.ofKind(kind)) list->addWidget(chartRow(rows, chart, kind));
        }
        list->addStretch(1);
        setScrollContent(scroll, rows);
        col->addWidget(scroll, 1);
    }
    auto* footer = new QLabel(PlatesTexts::footer(plates), box);
    footer->setObjectName(QStringLiteral("plates-footer"));
    footer->setWordWrap(true);
    QFont small = footer->font();
    small = scaledFont(small, 0.85);
    footer->setFont(small);
    col->addWidget(footer);
    return box;
}

void AirportPlatesScreen::choose(const PlateChart& chart)
{
    if (wide_) {
        selected_ = chart;
        rebuild();
        return;
    }
    const std::shared_ptr<PlatesSource> plates = source();
    if (!plates || !list_) return;
    auto* viewer = new ChartView(icao_, list_->airac, chart, plates, options_);
    pushPage(this, new PageScaffold(icao_ + QStringLiteral("  ") + chart.title, viewer));
}
