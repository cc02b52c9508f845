/*
 * Builds a panel of webcam stills for the map, with a heading, a note that explains an empty or
 * failed result, and a scrolling row or column of tiles. The constructor fills in missing
 * callbacks first, then lays out the note, then builds the tiles, because building a tile may
 * start its image fetch at once. Pictures arrive later through a callback that holds a guarded
 * pointer to the tile's image box. The same address check decides whether a still is fetched and
 * whether a tap opens the webcam's page. The list of webcams is read only during construction, so
 * a changed list needs a new panel.
 */
#include "ui/map/webcams.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"

#include "services/app_services.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The still image in a 16:9 box with rounded corners, covering it; the dark box alone while
// there is none, with a camera-off mark when it could not be loaded.
class WebcamImageBox : public QWidget {
public:
    explicit WebcamImageBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("webcam-image"));
        // The policy flag and the two overrides below agree that height depends on width, so a
        // layout asks heightForWidth() instead of using a fixed height.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // A null picture counts as a failed load. Until the first call the box is neither loaded nor
    // failed and paints just its dark ground.
    void setImage(const QImage& image)
    {
        image_ = image;
        failed_ = image.isNull();
        update();
    }
    bool failed() const { return failed_; }
    bool hasHeightForWidth() const override { return true; }
    // Whole-number 16:9: a width of 200 gives 1800 / 16 = 112, the same as the size hint.
    int heightForWidth(int w) const override { return w * 9 / 16; }
    QSize sizeHint() const override { return QSize(200, 112); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 10, 10);
        // The clip has to be set before anything is drawn, so that both the ground and the picture
        // get the rounded corners.
        p.setClipPath(clip);
        p.fillRect(rect(), MapLook::current().frame);
        if (!image_.isNull()) {
            // The picture is enlarged until it covers the box, then centred, and the clip cuts the
            // overhang. A 400 x 400 still in a 200 x 112 box becomes 200 x 200 with its top at
            // (112 - 200) / 2 = -44, losing 44 at the top and at the foot.
            const QSizeF scaled = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
            p.drawImage(target, image_);
        } else if (failed_) {
            const QRectF mark(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
            paintMaterialIcon(p, mark, QStringLiteral("videocam_off"), MapLook::current().frameMark);
        }
    }

private:
    QImage image_;
    bool failed_ = false;
};

// Starts the request and returns at once; the answer comes through done when the reply finishes.
// If the context widget is gone by then, done is not called at all.
void webcamsFetchOverNetwork(QWidget* context, const QUrl& address, std::function<void(QImage)> done)
{
    AppServices* services = AppScope::of(context);
    QNetworkAccessManager* network = services && services->network() ? services->network().get() : nullptr;
    if (!network) {
        // Outside the services, one of the window's own.
        QWidget* window = context->window();
        const QString name = QStringLiteral("webcams-network");
        // Found again by name, so tiles in the same window share one manager. As a child of the
        // window it is deleted with it.
        network = window->findChild<QNetworkAccessManager*>(name, Qt::FindDirectChildrenOnly);
        if (!network) {
            network = new QNetworkAccessManager(window);
            network->setObjectName(name);
        }
    }
    QNetworkRequest request(address);
    // In milliseconds: after 20 seconds without progress the reply is aborted and finishes with an
    // error, which ends as a null image below.
    request.setTransferTimeout(20'000);
    QNetworkReply* reply = network->get(request);
    QPointer<QWidget> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, done = std::move(done)] {
        // Deferred because this runs inside the reply's own signal, and placed before the guard so
        // the reply is released even when the widget is gone.
        reply->deleteLater();
        if (!guard) return;
        // Stays null after a network error and also when the data cannot be decoded, so the caller
        // sees both as one failure.
        QImage image;
        if (reply->error() == QNetworkReply::NoError) image.loadFromData(reply->readAll());
        done(image);
    });
}

} // namespace

namespace WebcamTexts {

// The order of the tests is the priority: a missing key hides an error, and an error shows even
// when webcams are listed. While loading with 3 webcams already there the note is empty; with 0 it
// says the search is running.
QString note(bool needsKey, const std::optional<QString>& error, bool loading, int count)
{
    if (needsKey) return QStringLiteral("Webcams need a free Windy Webcams key: Admin > Server > Webcams.");
    if (error) return *error;
    if (loading && count == 0) return QStringLiteral("Looking for webcams...");
    if (count == 0) return QStringLiteral("No webcams in this area.");
    return {};
}

// The decimals are chosen before rounding: 3.24 gives "3.2 km", 12.6 gives "13 km" and 9.97 gives
// "10.0 km".
QString distance(double km) { return QString::number(km, 'f', km < 10 ? 1 : 0) + QStringLiteral(" km"); }

QString detail(const Webcam& cam)
{
    QStringList parts;
    if (!cam.place.isEmpty()) parts << cam.place;
    parts << distance(cam.km);
    return parts.join(QStringLiteral(" · "));
}

// Strict parsing, an http or https scheme and a host are all required. A relative "cam.jpg" fails
// for want of a scheme, and a "file:" address fails on its scheme.
bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

} // namespace WebcamTexts

WebcamPanel::WebcamPanel(QList<Webcam> webcams, bool needsKey, std::optional<QString> error, bool loading, bool horizontal,
                         WebcamPanelOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("webcam-panel"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(mapSheet(QStringLiteral("#webcam-panel { background: @glass/e6; border-radius: 12px; } QLabel { color: @text; }")));
    // Must be set before the tiles are built, since tile() calls it without testing it.
    if (!options_.fetchImage) options_.fetchImage = webcamsFetchOverNetwork;
    if (!options_.openUrl) options_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("WEBCAMS"), this);
    QFont caps = title->font();
    caps = scaledFont(caps, 0.85);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    caps.setWeight(QFont::DemiBold);
    title->setFont(caps);
    heading->addWidget(title);
    heading->addStretch(1);
    if (!webcams.isEmpty()) {
        auto* credit = new QLabel(QStringLiteral("Windy Webcams"), this);
        credit->setObjectName(QStringLiteral("webcam-credit"));
        QFont f = credit->font();
        f.setPointSize(9);
        credit->setFont(f);
        heading->addWidget(credit);
    }
    column->addLayout(heading);
    note_ = WebcamTexts::note(needsKey, error, loading, int(webcams.size()));
    if (!note_.isEmpty()) {
        auto* note = new QLabel(note_, this);
        note->setObjectName(QStringLiteral("webcam-note"));
        note->setWordWrap(true);
        QFont f = note->font();
        f.setPointSize(12);
        note->setFont(f);
        column->addWidget(note);
    }
    // Without webcams the panel ends here, with just the heading and the note.
    if (webcams.isEmpty()) return;
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* tiles = new QWidget;
    // The two layouts are different pointer types, so one side is cast to the common base for the
    // conditional to compile.
    QBoxLayout* list = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(tiles)) : new QVBoxLayout(tiles);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    // Tiles in the strip are 200 wide; in the column they get no width and follow the panel.
    for (const Webcam& cam : webcams) list->addWidget(tile(cam, horizontal ? std::optional<int>(200) : std::nullopt));
    list->addStretch(1);
    scroll->setWidget(tiles);
    if (horizontal) {
        scroll->setFixedHeight(130);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    column->addWidget(scroll, 1);
}

// Returns a tile without a parent; adding it to the list's layout gives it one.
QWidget* WebcamPanel::tile(const Webcam& cam, std::optional<int> width)
{
    auto* area = new TapArea;
    area->setObjectName(QStringLiteral("webcam-") + cam.id);
    if (width) area->setFixedWidth(*width);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* image = new WebcamImageBox(area);
    // 200 * 9 / 16 - 20 = 92, which leaves 38 of the strip's 130 for the text lines and spacing.
    // The box crops the picture to fit.
    if (width) image->setFixedHeight(*width * 9 / 16 - 20);
    column->addWidget(image);
    // No address leaves the plain dark box, an address that is not a web address shows the failed
    // mark at once, and a web address is fetched.
    if (!cam.image.isEmpty()) {
        if (WebcamTexts::isWebAddress(cam.image)) {
            // The answer may come after the tile has been deleted, so the box is tested before
            // use.
            QPointer<WebcamImageBox> box(image);
            options_.fetchImage(this, QUrl(cam.image), [box](QImage picture) {
                if (box) box->setImage(picture);
            });
        } else {
            image->setImage({});
        }
    }
    auto* title = new QLabel(area);
    title->setObjectName(QStringLiteral("webcam-title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(11);
    title->setFont(bold);
    const int textWidth = width ? *width : 220;
    // Shortened after the font is set, because the width is measured in bold. The column's real
    // width is not known yet, hence the fixed 220; the tooltip keeps the full title.
    title->setText(title->fontMetrics().elidedText(cam.title, Qt::ElideRight, textWidth));
    title->setToolTip(cam.title);
    column->addWidget(title);
    auto* detail = new QLabel(WebcamTexts::detail(cam), area);
    detail->setObjectName(QStringLiteral("webcam-detail"));
    QFont small = detail->font();
    small.setPointSize(10);
    detail->setFont(small);
    column->addWidget(detail);
    // Copied for the tap handler, which runs long after the webcam list has gone.
    const QString link = cam.link;
    if (!link.isEmpty() && WebcamTexts::isWebAddress(link)) {
        area->setCursor(Qt::PointingHandCursor);
        connect(area, &TapArea::tapped, this, [this, link] { options_.openUrl(QUrl(link)); });
    } else {
        area->setTappable(false);
    }
    return area;
}
