/*
 * Lays a web page with weather over the map and keeps it aligned by a CSS transform. state_ works
 * out the fit and asks for loads and scripts through the two callbacks given in the constructor.
 * Camera, bearing, opacity and size changes all end in applyFit(), which does nothing until a load
 * has ended; the follow timer calls settle() once the camera rests.
 */
#include "ui/map/windy_overlay.h"

#include "ui/theme/display_theme.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

// The second callback pastes the script between two statements of its own, so the script must
// consist of complete statements. The transform is put back in the same run.
WindyOverlay::WindyOverlay(Windy& windy, WebViewFactory* views, QWidget* parent)
    : QWidget(parent),
      windy_(windy),
      views_(views),
      state_([this](const GeoPoint& centre, int zoom) { load(centre, zoom); },
             [this](const QString& script) {
                 // The events find their element in the page as it is laid out, before the fit.
                 if (page_)
                     page_->runScript(QStringLiteral("(function(){var r=document.documentElement.style,t=r.transform;r.transform='none';") + script
                                      + QStringLiteral("r.transform=t;})();"));
             })
{
    setObjectName(QStringLiteral("windy-overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each start() restarts the single-shot timer, so settle() runs 700 ms after the last camera
    // that asked for it, not during the movement.
    follow_.setSingleShot(true);
    follow_.setInterval(followMillis);
    connect(&follow_, &QTimer::timeout, this, &WindyOverlay::settle);
    connect(&windy_, &Windy::chosenChanged, this, [this] {
        if (state_.loaded()) state_.reload();
    });
}

WindyOverlay::~WindyOverlay() = default;

QWidget* WindyOverlay::pageWidget() const { return page_ ? page_->widget() : nullptr; }

void WindyOverlay::setOpacity(double opacity)
{
    opacity_ = opacity;
    applyFit();
}

void WindyOverlay::setBearing(double degrees)
{
    bearing_ = degrees;
    applyFit();
}

// The transform is applied for every camera, so the page moves along at once; the timer starts
// only when state_ asks for it.
void WindyOverlay::onCamera(const MapCamera& camera)
{
    if (state_.onCamera(camera, size())) follow_.start();
    applyFit();
}

void WindyOverlay::settle()
{
    // A direct call may come while the timer runs; stopping it prevents a second settle.
    follow_.stop();
    state_.settle();
    applyFit();
}

void WindyOverlay::forward(const QString& phase, const QPointF& position) { state_.forward(phase, position, size(), bearing_); }

// CSS applies the list from right to left: scale, then shift, then turn, about the centre of the
// page. The sign of the bearing is reversed, so 90 becomes rotate(-90.000deg). A page of 1200 ×
// 900 gets the origin 600.000px 450.000px. QString::number writes a decimal point in every locale,
// as CSS needs.
QString WindyOverlay::fitScript(const WindyFit& fit, double bearingDegrees, double opacity, const QSizeF& page)
{
    const auto n = [](double v) { return QString::number(v, 'f', 3); };
    return QStringLiteral("(function(){var r=document.documentElement.style;r.transformOrigin='%1px %2px';"
                          "r.transform='rotate(%3deg) translate(%4px,%5px) scale(%6)';r.opacity='%7';})();")
        .arg(n(page.width() / 2), n(page.height() / 2), n(-bearingDegrees), n(fit.offset.x()), n(fit.offset.y()), n(fit.scale),
             n(opacity));
}

void WindyOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view is half as large again as the overlay and centred on it: 800 × 600 gives a view of
    // 1200 × 900 at (-200, -150). The surplus on each side gives the page room to be moved and
    // turned before an edge shows.
    if (QWidget* view = pageWidget())
        view->setGeometry(-width() / 4, -height() / 4, width() * 3 / 2, height() * 3 / 2);
    placeNotice();
    applyFit();
}

// The page is created at the first load and reused for later addresses. A failed creation leaves
// page_ empty, so the next load tries again.
void WindyOverlay::load(const GeoPoint& centre, int zoom)
{
    const QUrl address = windy_.embed(centre, zoom);
    if (!page_) {
        // Without a web engine the overlay stays empty.
        if (!views_) return;
        QString why;
        // The load may end after the overlay has been destroyed, so the callback holds a guarded
        // pointer instead of this.
        QPointer<WindyOverlay> self(this);
        page_ = views_->createWebPage(this, {.background = Qt::transparent, .onLoaded = [self](bool ok) {
                                                 if (self) self->loadEnded(ok);
                                             }},
                                      &why);
        if (!page_) {
            qDebug() << "Windy overlay:" << why;
            return;
        }
        QWidget* view = page_->widget();
        view->setObjectName(QStringLiteral("windy-fit"));
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->setFocusPolicy(Qt::NoFocus);
        view->setGeometry(-width() / 4, -height() / 4, width() * 3 / 2, height() * 3 / 2);
        // Shown once the page is there (loadEnded), never the engine's page of a failed load.
        view->hide();
    }
    if (!page_->load(address)) qDebug() << "Windy overlay: the address was refused" << address;
}

// The notice is created at the first failure and afterwards only shown or hidden, so a later
// successful load removes it from view. state_ is marked loaded after a failure too, so a change
// of the chosen layer still leads to a reload.
void WindyOverlay::loadEnded(bool ok)
{
    if (!ok) qDebug() << "Windy overlay: the page did not load";
    failed_ = !ok;
    // The engine's own error page would lie over the map: the overlay says it in its words.
    if (QWidget* view = pageWidget()) view->setVisible(ok);
    if (!ok && !notice_) {
        notice_ = new QLabel(QStringLiteral("The weather layer could not load: the weather service cannot be reached. "
                                            "The map works without it."),
                             this);
        notice_->setObjectName(QStringLiteral("windy-overlay-failed"));
        notice_->setWordWrap(true);
        notice_->setAlignment(Qt::AlignCenter);
        const ColorScheme& scheme = displayThemeOf(this).scheme;
        notice_->setStyleSheet(QStringLiteral("QLabel{background:%1; color:%2; border-radius:10px; padding:8px 14px;}")
                                   .arg(scheme.errorContainer.name(QColor::HexArgb), scheme.onErrorContainer.name(QColor::HexArgb)));
    }
    if (notice_) {
        notice_->setVisible(!ok);
        placeNotice();
    }
    state_.setLoaded(true);
    applyFit();
}

// The width is fixed before adjustSize() so that the height follows from the wrapped text. An
// overlay 800 wide gives a notice of 460 at x = 170; one 300 wide gives 268 at x = 16.
void WindyOverlay::placeNotice()
{
    if (!notice_) return;
    const int width = std::min(460, std::max(200, this->width() - 32));
    notice_->setFixedWidth(width);
    notice_->adjustSize();
    // Below the map's top bar and the location-sharing line under it.
    notice_->move((this->width() - width) / 2, 124);
    notice_->raise();
}

void WindyOverlay::applyFit()
{
    if (!page_ || !state_.loaded()) return;
    // The factor 1.5 must match the view's geometry in load() and resizeEvent(), or the page would
    // turn about a point off its centre.
    page_->runScript(fitScript(state_.fit(), bearing_, opacity_, QSizeF(width() * 1.5, height() * 1.5)));
}

