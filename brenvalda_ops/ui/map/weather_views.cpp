/*
 * Opens the weather service's page, inside the program when the store has a web engine and
 * otherwise in the browser, and builds the controls that choose layer and level. The controls hold
 * no choice of their own: they write to the shared Windy object and follow its chosenChanged
 * signal, so several of them stay in step. Row numbers in the boxes are cast straight to the
 * enums, which relies on the order of the layer and level tables.
 */
#include "ui/map/weather_views.h"

#include "services/repo.h"
#include "services/signal_await.h"
#include "services/store_state.h"
#include "ui/map/weather_web.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One slot per store, null until setWebViews() fills it. The factory is not owned here and must
// outlive its use by the store's pages.
struct WeatherViewsEngine {
    WebViewFactory* views = nullptr;
};

// Returns a reference to the slot, so that setWebViews() can assign through it.
WebViewFactory*& weatherViewsEngine(const Repo& store) { return StoreState::of<WeatherViewsEngine>(store).views; }

const char* weatherViewsIcon(WindyLayer layer)
{
    switch (layer) {
    case WindyLayer::wind: return "air";
    case WindyLayer::gust: return "storm";
    case WindyLayer::rain: return "thunderstorm";
    case WindyLayer::radar: return "radar";
    case WindyLayer::clouds: return "cloud";
    case WindyLayer::satellite: return "satellite";
    case WindyLayer::temp: return "thermometer";
    case WindyLayer::pressure: return "speed";
    case WindyLayer::waves: return "waves";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new layer has no icon.
    return "air";
}

// Both connections end with the box, but the first uses windy by reference, so windy must outlive
// the box.
QComboBox* weatherViewsLevelBox(Windy& windy, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("windy-level"));
    for (const WindyLevelRow& row : windyLevels()) box->addItem(QString::fromUtf8(row.label));
    // Filling an empty box selects row 0, so the chosen level is set before connecting; otherwise
    // opening the picker would reset the level to surface.
    box->setCurrentIndex(int(windy.level()));
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [&windy](int i) {
        windy.setLevel(i < 0 ? WindyLevel::surface : WindyLevel(i));
    });
    QObject::connect(&windy, &Windy::chosenChanged, box, [box, &windy] {
        // Blocks the box's own signal while it follows, so the change is not sent back to
        // setLevel().
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(int(windy.level()));
    });
    return box;
}

} // namespace

namespace WindyViews {

void setWebViews(const Repo& store, WebViewFactory* views) { weatherViewsEngine(store) = views; }

WebViewFactory* webViews(const Repo& store) { return weatherViewsEngine(store); }

bool canOverlay(const Repo& store) { return weatherViewsEngine(store) != nullptr; }

QString icon(WindyLayer layer) { return QString::fromLatin1(weatherViewsIcon(layer)); }

bool launch(const Repo& store, const QUrl& address) { return LinkOpener::open(store, address); }

bool open(const Repo& store, const GeoPoint& point, double zoom) { return launch(store, Windy::of(store).at(point, zoom)); }

QCoro::Task<> show(QWidget* context, const Repo& store, const GeoPoint& point, double zoom)
{
    // The reference parameters are used only before the co_await below, so they need not live
    // until the page closes.
    const QUrl address = Windy::of(store).at(point, zoom);
    if (!weatherViewsEngine(store)) {
        launch(store, address);
        co_return;
    }
    QPointer<WindyPage> page(new WindyPage(store, address));
    if (!pushPage(context, page)) {
        launch(store, address);
        co_return;
    }
    // Closing is noticed by the page's destruction, so the task ends however the page goes away.
    auto closed = nextSignal(page.data(), &QObject::destroyed);
    co_await closed;
}

// The two choices act differently: the level box changes windy at once, even if the sheet is then
// dismissed, while a layer is only returned and it is up to the caller to apply it.
QCoro::Task<std::optional<WindyLayer>> showLayers(QWidget* context, Windy& windy, WindyLayer current, bool overlayOn)
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(18, 12, 18, 18);
    auto* title = new QLabel(QStringLiteral("Weather (Windy)"));
    title->setObjectName(QStringLiteral("windy-sheet-title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(title);
    auto* note = new QLabel(QStringLiteral("One layer at a time; the Weather button makes it more see-through, then off"));
    note->setProperty("muted", true);
    note->setWordWrap(true);
    v->addWidget(note);
    auto* levelRow = new QWidget;
    levelRow->setObjectName(QStringLiteral("windy-level-row"));
    auto* h = new QHBoxLayout(levelRow);
    h->setContentsMargins(0, 6, 0, 6);
    h->addWidget(new QLabel(QStringLiteral("Altitude")), 1);
    h->addWidget(weatherViewsLevelBox(windy, levelRow));
    v->addWidget(levelRow);
    auto* sheet = new BottomSheet(context, content, {});
    QPointer<BottomSheet> guard(sheet);
    for (const WindyLayerRow& row : windyLayers()) {
        auto* b = new QPushButton(materialIcon(QString::fromLatin1(weatherViewsIcon(row.value))), QString::fromUtf8(row.label));
        b->setObjectName(QStringLiteral("windy-pick-") + QString::fromLatin1(row.key));
        b->setFlat(true);
        b->setCheckable(true);
        // With the overlay off no row is marked, although current still names a layer.
        b->setChecked(overlayOn && row.value == current);
        QObject::connect(b, &QPushButton::clicked, sheet, [guard, value = row.value] {
            if (guard) guard->close(QVariant(int(value)));
        });
        v->addWidget(b);
    }
    const std::optional<QVariant> picked = co_await sheet->open();
    // An invalid variant would read as 0, which is WindyLayer::wind, so a dismissed sheet must be
    // caught before the cast.
    if (!picked || !picked->isValid()) co_return std::nullopt;
    co_return std::optional<WindyLayer>(WindyLayer(picked->toInt()));
}

} // namespace WindyViews

WindyPickers::WindyPickers(Windy& windy, QWidget* parent) : QWidget(parent), windy_(windy)
{
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    layer_ = new QComboBox(this);
    layer_->setObjectName(QStringLiteral("windy-layer"));
    for (const WindyLayerRow& row : windyLayers()) layer_->addItem(QString::fromUtf8(row.label));
    level_ = weatherViewsLevelBox(windy_, this);
    h->addWidget(layer_);
    h->addWidget(level_);
    h->addStretch(1);
    // Shows the stored layer before the box is connected, so building the pickers changes nothing
    // in windy.
    follow();
    connect(layer_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 means no row is selected and falls back to wind.
        windy_.setLayer(i < 0 ? WindyLayer::wind : WindyLayer(i));
    });
    connect(&windy_, &Windy::chosenChanged, this, &WindyPickers::follow);
}

// Updates the layer box only; the level box has its own connection to chosenChanged.
void WindyPickers::follow()
{
    const QSignalBlocker quiet(layer_);
    layer_->setCurrentIndex(int(windy_.layer()));
}
