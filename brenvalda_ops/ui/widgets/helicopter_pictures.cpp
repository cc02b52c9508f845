/*
 * Shows a helicopter as its own photo, a photo of its type or a painted silhouette, with a credit
 * text chosen by the same order of cases. The full page puts picture and credit together, while
 * the look widget swaps the picture for a 3D view when the type has a model. That 3D view gets its
 * page from one starter function shared by the whole program, which has to be set before the first
 * view starts. The configuration symbols and the duty mark stand apart from this; they measure and
 * paint themselves with the same font and paddings.
 */
#include "ui/widgets/helicopter_pictures.h"

#include "duty/duty_helicopter.h"
#include "mb/config_optionals.h"
#include "model/lookups.h"
#include "planning/model_text.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/asset_path.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Holds the single starter in a function-local static and returns it by reference, so the setter
// and start() work on the same object. It is empty until the setter has run, and start() turns
// that into an error text.
HeliModelView::PageStarter& starterSlot()
{
    static HeliModelView::PageStarter starter;
    return starter;
}

} // namespace

// --- type pictures ---

const QList<TypePicture>& TypePicture::all()
{
    // Stand-in pictures made for the program; they have no page of their own.
    static const QList<TypePicture> table{
        {{"AW169"}, "assets/helicopters/aw169.jpg", {}, "Brenvalda Ops", "CC BY-SA 4.0"},
        {{"AW139"}, "assets/helicopters/aw139.jpg", {}, "Brenvalda Ops", "CC BY-SA 4.0"},
        {{"AW109", "A109"}, "assets/helicopters/aw109.jpg", {}, "Brenvalda Ops", "CC BY 4.0"},
    };
    // pictureCredit() shows the first key of a row as the type's name, so each key list needs at
    // least one entry, with the preferred name in front.
    return table;
}

// Matches by containment and returns the first row that fits: a key of "AW139M" finds the row of
// "AW139". "AW109" does not contain "A109", which is why that row lists both spellings.
std::optional<TypePicture> TypePicture::of(const QString& text)
{
    const QString k = ModelText::key(text);
    if (k.isEmpty()) return std::nullopt;
    for (const TypePicture& row : all())
        for (const QString& key : row.keys)
            if (k.contains(key)) return row;
    return std::nullopt;
}

QString TypePicture::line() const
{
    // Only a picture taken from the archive names it; the program's own have no page there.
    const QString own = QStringLiteral("Photo: ") + author + QStringLiteral(", ") + licence;
    return page.isEmpty() ? own : own + QStringLiteral(", Wikimedia Commons");
}

// --- generated drawing ---

bool hasSkids(const QString& model)
{
    static const QStringList skids{"AS350", "H125", "EC130", "H130", "EC135", "H135", "EC145", "H145", "BK117",
                                   "B206", "B407", "BELL206", "BELL407", "R22", "R44", "R66", "AW119", "A119",
                                   "MD500", "MD902", "AS355", "H120", "EC120"};
    const QString k = ModelText::key(model);
    // Containment lets variants count, so "AS350B3" is found through "AS350". A model that is not
    // in the list is drawn with wheels.
    return std::any_of(skids.begin(), skids.end(), [&](const QString& s) { return k.contains(s); });
}

// Paints in layers from back to front: sky, ground, body, glass, rotor, landing gear and then the
// texts. Everything is placed relative to the box and clipped to it, and save and restore give the
// caller its painter back unchanged.
void paintGeneratedHelicopter(QPainter& p, const QRectF& box, const GeneratedHelicopter& in)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(box);
    const double w = box.width(), h = box.height(), x = box.x(), y = box.y();
    // colour-data begin: the silhouette stands for a photograph and is drawn in the colours of one.
    QLinearGradient sky(box.topLeft(), box.bottomLeft());
    sky.setColorAt(0, QColor(0xDC, 0xEB, 0xF7));
    sky.setColorAt(0.72, QColor(0xF2, 0xF7, 0xFB));
    p.fillRect(box, sky);
    p.fillRect(QRectF(x, y + 0.78 * h, w, 0.22 * h), QColor(0xD9, 0xE3, 0xD0));

    // The silhouette, side on, nose to the left.
    const double s = std::min(w / 1.6, h);
    // The silhouette keeps 1.6 to 1 and is centred across the box, but starts at its top edge. A
    // box of 400 by 200 gives s = 200, a drawing 320 wide and an offset of 40.
    const QPointF o(x + (w - 1.6 * s) / 2, y);
    // Maps fractions of the silhouette's area to painter coordinates. In that 400 by 200 box,
    // at(0.5, 0.5) lies 40 + 160 = 200 to the right of the corner and 100 below it.
    auto at = [&](double u, double v) { return o + QPointF(u * 1.6 * s, v * s); };
    // The outline runs from the nose over the roof and along the tail to the fin, then back
    // underneath. Its last curve ends on the first point, so the pen draws a closed line without
    // closeSubpath().
    QPainterPath body;
    body.moveTo(at(0.16, 0.52));
    body.cubicTo(at(0.14, 0.30), at(0.36, 0.27), at(0.52, 0.31));
    body.lineTo(at(0.60, 0.38));
    body.lineTo(at(0.90, 0.38));
    body.lineTo(at(0.93, 0.24));
    body.lineTo(at(0.96, 0.24));
    body.lineTo(at(0.95, 0.45));
    body.lineTo(at(0.60, 0.50));
    body.cubicTo(at(0.54, 0.64), at(0.24, 0.66), at(0.16, 0.52));
    // The line grows with the drawing but never gets thinner than one pixel: s = 240 gives 2, s =
    // 60 would give 0.5 and is raised to 1.
    p.setPen(QPen(QColor(0x33, 0x3B, 0x45), std::max(1.0, s / 120)));
    p.setBrush(QColor(0xFA, 0xFA, 0xFA));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3E, 0x5A, 0x78));
    QPainterPath glass;
    glass.moveTo(at(0.18, 0.44));
    glass.cubicTo(at(0.18, 0.33), at(0.27, 0.31), at(0.31, 0.32));
    glass.lineTo(at(0.31, 0.44));
    glass.closeSubpath();
    p.drawPath(glass);
    p.setBrush(QColor(0x2B, 0x2F, 0x36));
    p.drawRect(QRectF(at(0.38, 0.22), at(0.41, 0.30)));
    p.drawRect(QRectF(at(0.06, 0.20), at(0.76, 0.215)));
    // Both kinds of landing gear use the dark brush set for the rotor, so they have to be drawn
    // before anything changes it. The skids are one long bar on two struts; the wheels are a
    // circle under each of two legs.
    if (hasSkids(in.model)) {
        p.drawRect(QRectF(at(0.20, 0.72), at(0.60, 0.735)));
        p.drawRect(QRectF(at(0.27, 0.62), at(0.28, 0.72)));
        p.drawRect(QRectF(at(0.50, 0.62), at(0.51, 0.72)));
    } else {
        for (double u : {0.28, 0.50}) {
            p.drawRect(QRectF(at(u - 0.005, 0.62), at(u + 0.005, 0.70)));
            p.drawEllipse(at(u, 0.71), 0.025 * s, 0.025 * s);
        }
    }

    QFont f(in.fontFamily);
    f.setBold(true);
    const double scale = s / 300.0;
    // Text sizes are given for s = 300 and scaled from there, so 18 becomes 12 at s = 200. The
    // lower limit keeps tiny pictures from asking for a pixel size of zero, which QFont does not
    // accept.
    f.setPixelSize(std::max(6, qRound(18 * scale)));
    p.setFont(f);
    p.setPen(QColor(0x33, 0x3B, 0x45));
    paintLabel(p, QRectF(at(0.33, 0.40), at(0.60, 0.50)), Qt::AlignCenter, in.registration);
    f.setPixelSize(std::max(8, qRound(56 * scale)));
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFF0B4584));
    // Model and callsign share the bottom strip, and their boxes overlap a little. At a width of
    // 400 the model has 0 to 248 and the callsign 240 to 392, so two long texts can meet in the
    // middle.
    paintLabel(p, QRectF(x, y + 0.76 * h, w * 0.62, 0.24 * h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("  ") + in.model.toUpper());
    f.setPixelSize(std::max(6, qRound(32 * scale)));
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFFE31E24));
    paintLabel(p, QRectF(x + w * 0.6, y + 0.76 * h, w * 0.4 - 8, 0.24 * h), Qt::AlignRight | Qt::AlignVCenter,
               in.callsign.toUpper());
    // colour-data end
    p.restore();
}

GeneratedHelicopterPicture::GeneratedHelicopterPicture(GeneratedHelicopter inputs, int width, int height, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), width_(width), height_(height)
{
    setObjectName(QStringLiteral("generated-helicopter"));
    // Only a positive width or height fixes that side; zero leaves it to the layout.
    if (width_ > 0) setFixedWidth(width_);
    if (height_ > 0) setFixedHeight(height_);
    if (hasHeightForWidth()) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

int GeneratedHelicopterPicture::heightForWidth(int width) const { return qRound(width / 1.6); }

// Derives a missing side from the 1.6 to 1 shape: a width of 160 alone gives 160 by 100, and a
// height of 100 alone gives the same. With neither, the hint is 320 by 200.
QSize GeneratedHelicopterPicture::sizeHint() const
{
    if (width_ > 0 && height_ > 0) return {width_, height_};
    if (width_ > 0) return {width_, height_ > 0 ? height_ : qRound(width_ / 1.6)};
    if (height_ > 0) return {qRound(height_ * 1.6), height_};
    return {320, 200};
}

void GeneratedHelicopterPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRectF box = rect();
    if (hasHeightForWidth()) {
        // Keeps 1.6 to 1 in whatever space it gets.
        const double w = std::min(box.width(), box.height() * 1.6);
        // Centres the largest 1.6 to 1 box that fits; w / 3.2 is half its height. A widget of 400
        // by 200 gets w = 320 and a box that starts at x = 40.
        box = QRectF(box.center() - QPointF(w / 2, w / 3.2), QSizeF(w, w / 1.6));
    }
    paintGeneratedHelicopter(p, box, inputs_);
}

// --- asset image ---

AssetImage::AssetImage(const QString& asset, ImageFit fit, int width, int height, QWidget* parent)
    : QWidget(parent), asset_(asset), image_(assetPath(asset)), fit_(fit), width_(width), height_(height)
{
    setObjectName(QStringLiteral("asset-image"));
    if (width_ > 0) setFixedWidth(width_);
    if (height_ > 0) setFixedHeight(height_);
}

// Two given sides win over the image's shape. Otherwise the missing side follows the image: 600 by
// 400 with a width of 300 gives a height of 200. With neither side given, the image is scaled to
// fit 320 by 320, here 320 by 213.
QSize AssetImage::sizeHint() const
{
    if (width_ > 0 && height_ > 0) return {width_, height_};
    // An image that did not load has no shape to follow, so the given sides are returned as they
    // are, zeros included.
    if (image_.isNull()) return {width_, height_};
    const double ratio = double(image_.width()) / std::max(1, image_.height());
    if (width_ > 0) return {width_, qRound(width_ / ratio)};
    if (height_ > 0) return {qRound(height_ * ratio), height_};
    return image_.size().scaled(320, 320, Qt::KeepAspectRatio);
}

void AssetImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintFitted(p, rect(), image_, fit_);
}

// --- picture ---

HelicopterPicture::HelicopterPicture(Repo& repo, const Helicopter& heli, HelicopterPictureOptions options, QWidget* parent)
    : QWidget(parent), cornerRadius_(options.cornerRadius)
{
    setObjectName(QStringLiteral("helicopter-picture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of these cases decides what is shown, and pictureCredit() repeats it. Change both
    // together, or the credit will describe another picture than the one on screen.
    if (const auto photo = heli.photoId()) {
        // The own photo only, even while it is still loading.
        source_ = Source::ownPhoto;
        view_ = new BlobImage(repo, photo, {.fit = options.fit, .width = options.width, .height = options.height}, this);
    } else if (const auto type = TypePicture::of(heli.model())) {
        source_ = Source::typePhoto;
        view_ = new AssetImage(type->asset, options.fit, options.width, options.height, this);
    } else {
        source_ = Source::generated;
        // Stays empty when no base is found; the drawing then has no callsign in its corner.
        QString callsign;
        if (const auto base = Lookups::base(repo, HelicopterLocation::heliBaseId(repo, heli))) callsign = base->callsign();
        view_ = new GeneratedHelicopterPicture({heli.registration(), heli.model(), callsign, font().family()}, options.width,
                                               options.height, this);
    }
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Reads this widget's own policy while it is still Qt's default, Preferred both ways. Moved
    // below the setSizePolicy() call for this widget, it would hand the view Expanding instead.
    if (source_ == Source::generated && options.width == 0 && options.height == 0) view_->setSizePolicy(sizePolicy());
    layout->addWidget(view_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // hasHeightForWidth() asks the view, so this can only run once view_ is set.
    policy.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(policy);
}

QSize HelicopterPicture::sizeHint() const { return view_->sizeHint(); }

bool HelicopterPicture::hasHeightForWidth() const { return view_->hasHeightForWidth(); }

int HelicopterPicture::heightForWidth(int width) const { return view_->heightForWidth(width); }

// The mask is a fixed shape in widget coordinates, so it is made anew for each size. It cuts off
// the child view's corners too, which painting in this widget could not do. A radius of zero or
// less leaves the widget unmasked.
void HelicopterPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (cornerRadius_ <= 0) return;
    QPainterPath round;
    round.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    setMask(QRegion(round.toFillPolygon().toPolygon()));
}

// --- credit ---

namespace {

// The page comes with a shared record: only a web address is handed to the system's browser.
QString webLink(const QString& address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // An address written without its scheme has no host for QUrl and gives an empty string, as
    // does any scheme other than these two. The credit label then shows plain text instead of a
    // link.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// Returns nothing in one case only: a photo that is not marked manual and has no credit stored
// with it. Every other case gives a text, and its link may be empty.
std::optional<PictureCredit> pictureCredit(const Helicopter& heli)
{
    if (heli.photoId()) {
        const auto lookup = heli.photoLookup();
        // Tested before the stored credit, so a manual picture is called the user's own even if a
        // credit is still present.
        if (lookup && lookup->isManual()) return PictureCredit{QStringLiteral("Own picture."), {}};
        const auto credit = heli.photoCredit();
        if (!credit) return std::nullopt;
        return PictureCredit{credit->line(), webLink(credit->page)};
    }
    const QString reg = heli.registration().trimmed().toUpper();
    const QString model = heli.model().trimmed();
    const auto type = TypePicture::of(model);
    if (!type) {
        if (!model.isEmpty())
            return PictureCredit{QStringLiteral("Generated picture - there is no photo of ") + reg + QStringLiteral(" or of the ") +
                                     model + QStringLiteral(" type."),
                                 {}};
        return PictureCredit{QStringLiteral("Generated picture - enter the type to show its photo."), {}};
    }
    const auto lookup = heli.photoLookup();
    // A lookup counts only for the registration it was made for. If it was stored for "AB-CD" and
    // the helicopter is now "AB-CE", the text says that the search is on; with an empty
    // registration it never does.
    const bool searching = !reg.isEmpty() && (!lookup || lookup->registration.trimmed().toUpper() != reg);
    const QString state = searching ? QStringLiteral("a photo of ") + reg + QStringLiteral(" is searched online")
                                    : QStringLiteral("no photo of ") + reg + QStringLiteral(" online");
    return PictureCredit{QStringLiteral("Photo of the ") + type->keys.first() + QStringLiteral(" type (") + state +
                             QStringLiteral("). ") + type->line(),
                         webLink(type->page)};
}

HelicopterPictureCredit::HelicopterPictureCredit(const Helicopter& heli, const QColor& colour, QWidget* parent)
    : QLabel(parent), credit_(pictureCredit(heli))
{
    setObjectName(QStringLiteral("picture-credit"));
    setProperty("textStyle", QStringLiteral("bodySmall"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    // Without a credit the label stays empty but keeps its name and style.
    if (!credit_) return;
    if (credit_->link.isEmpty()) {
        // Set explicitly because QLabel would otherwise guess the format and could read a text
        // with tags as markup.
        setTextFormat(Qt::PlainText);
        setText(credit_->text);
        return;
    }
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(true);
    // All three values go into a single arg() call. With chained calls, an encoded "%2F" inside
    // the link would be taken for the marker %2 and be overwritten by the colour. Escaping keeps
    // quotes and angle brackets in the values from ending the attribute or the tag.
    setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>")
                .arg(credit_->link.toHtmlEscaped(), colour.name(QColor::HexArgb), credit_->text.toHtmlEscaped()));
}

// --- full page ---

HelicopterPictureViewer::HelicopterPictureViewer(Repo& repo, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("helicopter-picture-viewer"));
    // Qt paints a style sheet background on a QWidget subclass only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    styleFromLook(this, [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("QWidget#helicopter-picture-viewer, QWidget#picture-stage { background: %1; }"
                              " QWidget#helicopter-picture-viewer QLabel#page-title,"
                              " QWidget#helicopter-picture-viewer QToolButton { color: %2; }")
            .arg(cssColour(c.stage), cssColour(c.onStage));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Captures the id and not a record, so each run of the builder looks the helicopter up again.
    // The repo is captured by reference and must outlive this page.
    layout->addWidget(new RepoBuilder(repo, [&repo, helicopterId]() -> QWidget* {
        const auto heli = Lookups::helicopter(repo, helicopterId);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("picture-stage"));
        body->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // If the id is no longer found, the page still opens, with a bare stage and an empty
        // title.
        if (heli) {
            auto* picture = new HelicopterPicture(repo, *heli, {.width = 0, .height = 0, .fit = ImageFit::contain});
            picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            column->addWidget(new ZoomPanImage(picture, 1, 6), 1);
            auto* credit = new HelicopterPictureCredit(*heli, withOpacity(ScreenColours::now().onStage, 0.7), body);
            credit->setContentsMargins(12, 12, 12, 12);
            column->addWidget(credit);
        }
        auto* scaffold = new PageScaffold(heli ? heli->label() : QString(), body);
        const ScreenColours& c = ScreenColours::now();
        scaffold->titleBar()->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(cssColour(c.stage), cssColour(c.onStage)));
        return scaffold;
    }, this));
}

bool HelicopterPictureViewer::open(const QWidget* from, Repo& repo, const QString& helicopterId)
{
    return pushPage(from, new HelicopterPictureViewer(repo, helicopterId));
}

// --- 3D model ---

void HeliModelView::setPageStarter(PageStarter starter) { starterSlot() = std::move(starter); }

// Only prepares the frame and the progress bar. The queued call to start() runs from the event
// loop after the constructor has returned, and Qt drops it if the widget is deleted before that.
HeliModelView::HeliModelView(const QString& modelId, int height, QWidget* parent) : QWidget(parent), modelId_(modelId)
{
    setObjectName(QStringLiteral("heli-model-") + modelId);
    setFixedHeight(height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("model-progress"));
    // An equal minimum and maximum of zero makes Qt show a moving busy bar without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    // Started once shown for the first time; the progress mark shows meanwhile.
    QMetaObject::invokeMethod(this, &HeliModelView::start, Qt::QueuedConnection);
}

void HeliModelView::start()
{
    delete findChild<QProgressBar*>(QStringLiteral("model-progress"));
    QString error;
    const PageStarter& starter = starterSlot();
    // The starter gets this widget as its second argument and reports failure by returning null,
    // with the reason written to error. An empty reason is later shown as "unknown error".
    QWidget* page = starter ? starter(modelId_, this, &error) : nullptr;
    if (!starter) error = QStringLiteral("WebView2 is not installed");
    if (!page) {
        showStartError(error);
        return;
    }
    page_ = page;
    // The filter lets this widget see the page's wheel events before the page does.
    page_->installEventFilter(this);
    layout()->addWidget(page_);
    ready_ = true;
}

void HeliModelView::showStartError(const QString& reason)
{
    // The first error stays; later calls change nothing, so there is never a second label.
    if (error_) return;
    error_ = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    ready_ = false;
    if (page_) page_->hide();
    auto* label = new QLabel(QStringLiteral("The 3D model could not start: ") + *error_, this);
    label->setObjectName(QStringLiteral("model-error"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 16, 16, 16);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ScreenColours::now().apricot.name()));
    layout()->addWidget(label);
}

bool HeliModelView::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel turns the model and never scrolls an enclosing list.
    if (watched == page_ && event->type() == QEvent::Wheel) {
        event->accept();
        // False passes the event on to the page, which needs it to turn the model; true would
        // swallow it here.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// The backdrop lies behind the progress bar and also behind an error text, whose label has a
// transparent background.
void HeliModelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenColours::now().heliBackdrop);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// --- look ---

HelicopterLook::HelicopterLook(Repo& repo, const Helicopter& heli, int height, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(&heli.record()), type_(heli.type()), height_(height)
{
    setObjectName(QStringLiteral("helicopter-look"));
    // A known type supplies both the model setting and the name to search by. Without a type, the
    // helicopter's own model text is used.
    model_ = HeliModels::forType(type_ ? type_->model3d() : std::nullopt, type_ ? type_->name() : heli.model());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The switch exists only when there is a 3D model, so switch_ may be null and rebuild() has to
    // check it.
    if (model_) {
        switch_ = new QWidget(this);
        switch_->setObjectName(QStringLiteral("picture-or-3d"));
        auto* row = new QHBoxLayout(switch_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (bool model : {false, true}) {
            auto* b = new QPushButton(model ? QStringLiteral("3D model") : QStringLiteral("Picture"), switch_);
            b->setObjectName(model ? QStringLiteral("look-model") : QStringLiteral("look-picture"));
            b->setCheckable(true);
            b->setProperty("outlined", true);
            connect(b, &QPushButton::clicked, this, [this, model] { setShowModel(model); });
            row->addWidget(b);
        }
        column->addWidget(switch_, 0, Qt::AlignLeft);
    }
    frame_ = new QWidget(this);
    frame_->setFixedHeight(height_);
    new QVBoxLayout(frame_);
    frame_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame_);
    rebuild();
}

// Asking for the model when there is none falls back to the picture. A call that changes nothing
// returns early, so a running 3D view is not thrown away and started again.
void HelicopterLook::setShowModel(bool on)
{
    if (!model_) on = false;
    if (on == showModel_ && view_) return;
    showModel_ = on;
    rebuild();
}

void HelicopterLook::rebuild()
{
    // Deleting the old view also takes it out of the frame's layout, which would otherwise stack
    // both. The clicks that lead here come from the switch, which is outside the view being
    // deleted.
    delete view_;
    if (showModel_ && model_) {
        view_ = new HeliModelView(model_->id, height_, frame_);
    } else {
        // Wraps the record again through the pointer taken in the constructor, so the record must
        // live as long as this widget.
        const Helicopter heli(*record_, type_);
        view_ = new HelicopterPicture(repo_, heli, {.width = 0, .height = height_, .fit = ImageFit::cover}, frame_);
    }
    frame_->layout()->addWidget(view_);
    if (switch_) {
        // The buttons are not an exclusive group, so both are set from showModel_. setChecked()
        // does not emit clicked(), so this does not lead back into setShowModel().
        switch_->findChild<QPushButton*>(QStringLiteral("look-picture"))->setChecked(!showModel_);
        switch_->findChild<QPushButton*>(QStringLiteral("look-model"))->setChecked(showModel_);
    }
}

void HelicopterLook::resizeEvent(QResizeEvent*)
{
    // Corners of radius 12.
    QPainterPath round;
    // The mask goes on the frame, in the frame's own coordinates, so the switch above it is not
    // cut.
    round.addRoundedRect(QRectF(frame_->rect()), 12, 12);
    frame_->setMask(QRegion(round.toFillPolygon().toPolygon()));
}

// --- configuration symbols ---

QString configSymbolIcon(const QString& group)
{
    static const QList<std::pair<const char*, const char*>> icons{
        {"HEMS", "local_hospital"},   {"Passengers", "groups"}, {"Bear paws", "pets"},  {"Hoist", "vertical_align_bottom"},
        {"Incubator", "child_friendly"}, {"Isoark", "masks"},     {"Floats", "waves"},   {"Life rafts", "support"},
        {"Cargo hook", "phishing"},   {"Rack", "shelves"},      {"Extra seat", "event_seat"}, {"NVG", "nightlight_round"},
        {"Stretcher", "airline_seat_flat"},
    };
    // The comparison is exact and minds case: "Hoist" finds its symbol, while "hoist" falls
    // through to the general one.
    for (const auto& [name, icon] : icons)
        if (group == QLatin1String(name)) return QString::fromLatin1(icon);
    return QStringLiteral("tune");
}

QList<std::pair<QString, QString>> configSymbols(const QString& configurationName)
{
    QList<std::pair<QString, QString>> out;
    // Keeps the order of the groups and puts the icon first in each pair, as the loops in
    // ConfigSymbols unpack them.
    for (const QString& group : ConfigOptionals::of(configurationName)) out.append({configSymbolIcon(group), group});
    return out;
}

namespace {

// A pill with a group's symbol and name.
class SymbolChip : public QWidget {
public:
    SymbolChip(QString icon, QString name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), name_(std::move(name)), size_(size), colour_(std::move(colour))
    {
        setObjectName(QStringLiteral("config-chip"));
        setToolTip(name_);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(textFont());
        // The paddings 6, 4 and 8 add up to the 18 that paintEvent() subtracts. With a size of 20
        // and a text 50.5 wide, this gives 88.5, rounded up to 89; the text box then starts at 30
        // and is 51 wide.
        return {static_cast<int>(std::ceil(6 + size_ + 4 + fm.horizontalAdvance(name_) + 8)),
                static_cast<int>(std::ceil(std::max(size_, fm.height()) + 6))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintPill(p, rect(), withOpacity(colour_, 0.10), withOpacity(colour_, 0.35));
        const QColor ink = legibleText(colour_, displayThemeOf(this));
        paintMaterialIcon(p, QRectF(6, (height() - size_) / 2, size_, size_), icon_, ink);
        p.setFont(textFont());
        p.setPen(ink);
        paintLabel(p, QRectF(6 + size_ + 4, 0, width() - size_ - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    // Used for measuring and for painting alike; if the two differed, the name could be cut off.
    QFont textFont() const { return sizedFont(font(), 0.75 * size_, 600); }
    QString icon_, name_;
    double size_;
    QColor colour_;
};

} // namespace

ConfigSymbols::ConfigSymbols(const QString& configurationName, ConfigSymbolsOptions options, QWidget* parent)
    : QWidget(parent), symbols_(configSymbols(configurationName))
{
    setObjectName(QStringLiteral("config-symbols"));
    const QColor colour = options.colour.value_or(displayThemeOf(this).scheme.primary);
    // The plain icons take whole pixels, while the chips keep the exact size.
    const int icon = static_cast<int>(std::lround(options.size));
    if (symbols_.isEmpty()) {
        if (!options.emptyText) {
            // With no symbols and no text for that case, the widget takes no room of its own in a
            // layout.
            setFixedSize(0, 0);
            return;
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(*options.emptyText, this);
        label->setObjectName(QStringLiteral("config-empty"));
        label->setFont(sizedFont(font(), 0.8 * options.size));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(withOpacity(colour, 0.7).name(QColor::HexArgb)));
        row->addWidget(label);
        return;
    }
    if (options.chips) {
        auto* flow = new FlowLayout(this, 6, 6);
        for (const auto& [iconName, group] : symbols_) flow->addWidget(new SymbolChip(iconName, group, options.size, colour, this));
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const auto& [iconName, group] : symbols_) {
        auto* mark = new IconLabel(iconName, icon, colour, this);
        mark->setToolTip(group);
        row->addWidget(mark);
        row->addSpacing(3);
    }
    row->addStretch(1);
}

// --- duty mark ---

std::optional<QString> DutyHeliLookup::dutyHelicopterId(const Repo& repo)
{
    return DutyHelicopter::idFor(repo.userId(), repo);
}

QColor DutyHeliMark::color()
{
    // The head-up green of the look in force when first read, kept from then on.
    static const QColor colour = displayThemeOf(nullptr).look.ok;
    return colour;
}

DutyHeliMark::DutyHeliMark(double size, bool labelled, QWidget* parent) : QWidget(parent), size_(size), labelled_(labelled)
{
    setObjectName(QStringLiteral("duty-heli-mark"));
    setToolTip(QStringLiteral("Helicopter of your duty"));
}

// The letter spacing belongs to the font, so sizeHint() counts it when it measures the label.
QFont DutyHeliMark::labelFont() const
{
    QFont f = sizedFont(font(), 0.55 * size_, 800);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return f;
}

QSize DutyHeliMark::sizeHint() const
{
    if (!labelled_) return {qCeil(size_), qCeil(size_)};
    const QFontMetricsF fm(labelFont());
    // At a size of 20 the icon is 16 wide, so the mark is 32 plus the text. paintEvent() starts
    // the text at 26 and ends it 6 before the right edge; change the paddings in both places.
    return {qCeil(6 + 0.8 * size_ + 4 + fm.horizontalAdvance(QStringLiteral("ON DUTY")) + 6),
            qCeil(std::max(0.8 * size_, fm.height()) + 4)};
}

void DutyHeliMark::paintEvent(QPaintEvent*)
{
    const QColor c = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bare mark is the icon alone in the plain colour. Only the labelled pill adjusts its ink
    // for legibility.
    if (!labelled_) {
        paintMaterialIcon(p, QRectF(0, 0, size_, size_), QStringLiteral("verified"), c);
        return;
    }
    paintPill(p, rect(), withOpacity(c, 0.14), withOpacity(c, 0.70));
    const double icon = 0.8 * size_;
    const QColor ink = legibleText(c, displayThemeOf(this));
    paintMaterialIcon(p, QRectF(6, (height() - icon) / 2, icon, icon), QStringLiteral("verified"), ink);
    p.setFont(labelFont());
    p.setPen(ink);
    paintLabel(p, QRectF(6 + icon + 4, 0, width() - icon - 16, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ON DUTY"));
}
