/*
 * Paints and drives one event tile: the constructor turns the log and fuel figures into fixed
 * fields and a target look, and buildContent() makes child widgets from them at a given scale.
 * resizeEvent() rebuilds that content when the tile's size asks for another scale, measured
 * against the natural height taken by the first build at scale 1. A left press starts a timer and
 * a progress bar of equal length; release, drift or the timer ends it, leading to a tap, to
 * nothing or to the edit sheet. An application-wide count of pressed tiles follows each press, so
 * it must go through setPressed(). The sheet, the fuel dialog and the time picker open without
 * blocking and report back through copied callbacks, so they do not need the tile to survive.
 */
#include "ui/flight/event_tile.h"

#include "flight/flight_fuel.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/number.h"
#include "planning/ntc_fuel.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/flight/flight_track_map.h"
#include "ui/flight/flight_widgets.h"
#include "ui/flight/hold_step.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"
#include "ui/theme/screen_colours.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The order of the tests decides which mark wins. Without a recorded time the plain label stands;
// an APU mark goes before the automatic one, so an engine-off that is both shows only " · APU
// MODE". At engine on the APU text replaces the label, at engine off it is appended.
QString EventTile::labelOf(FlightEvent event, const std::optional<FlightLog>& log)
{
    const QString plain = label(event).toUpper();
    if (!log || !log->time(event)) return plain;
    if (event == FlightEvent::engineOff && log->apuShutdown()) return plain + QStringLiteral(" · APU MODE");
    if (event == FlightEvent::engineOn && log->apuStart()) return QStringLiteral("START FROM APU MODE");
    if (log->isAuto(event)) return plain + QStringLiteral(" · AUTO");
    return plain;
}

namespace {

// One line that cuts its text with an ellipsis instead of widening the tile.
class TileElidedLabel : public QLabel {
public:
    TileElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent), full_(text)
    {
        setToolTip(text);
        // The explicit minimum of 1 overrides the label's own minimum, and the Ignored policy lets
        // the layout go below the size hint. Without the two a long text would hold the whole
        // column at its width.
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_), fontMetrics().height()}; }
    const QString& full() const { return full_; }

protected:
    // The text is cut at each paint for the current width and font, so a resize needs no extra
    // step. The whole text stays in full_ and in the tooltip.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        paintLabel(p, rect(), Qt::AlignCenter, fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// A figure that keeps its whole text on a narrow tile: drawn at its font's size where that fits,
// smaller as a whole where it does not (down to half), so that "DEFAULT FUEL 600 kg" is never cut.
class TileFitLabel : public QLabel {
public:
    // Shared by both size hints and fittedFont(): the hints must promise the layout the same
    // smallest size that the drawing goes down to.
    static constexpr double kSmallest = 0.5;
    TileFitLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Whatever width it has between its half-size text and its whole one, the text fits it.
    QSize sizeHint() const override
    {
        // The 2 spare pixels match the width() - 2 in fittedFont(). With 62 for the half-size text
        // and 120 for the whole, a width of 90 is kept, 40 becomes 62 and 200 becomes 120. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp does
        // not allow.
        const int smallest = QFontMetrics(scaledFont(font(), kSmallest)).horizontalAdvance(text()) + 2;
        const int whole = QFontMetrics(font()).horizontalAdvance(text()) + 2;
        return {std::clamp(width(), smallest, std::max(smallest, whole)), QFontMetrics(font()).height()};
    }
    QSize minimumSizeHint() const override
    {
        return {QFontMetrics(scaledFont(font(), kSmallest)).horizontalAdvance(text()) + 2, QFontMetrics(font()).height()};
    }
    // The size the text is drawn at in the width it has.
    QFont fittedFont() const
    {
        QFont f = font();
        const int full = QFontMetrics(f).horizontalAdvance(text());
        // A text that fits keeps its font; the test for 0 keeps an empty text out of the division
        // below.
        if (full <= width() || full <= 0) return f;
        // A text 200 wide in a width of 152 is drawn at 150 / 200 = 0.75 of its size. In a width
        // of 80 the ratio would be 0.39, and the lower limit holds it at 0.5.
        return scaledFont(f, std::max(kSmallest, double(width() - 2) / full));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(fittedFont());
        paintLabel(p, rect(), Qt::AlignCenter, text());
    }
};

// Straight mix of each channel, alpha included: t = 0 gives a, t = 1 gives b. Alpha has to move
// too, because the half-clear border and the tinted background of a tile differ from others in it.
QColor tileMix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

EventTile::EventTile(Repo& repo, FlightEvent event, const std::optional<FlightLog>& log, bool highlight,
                     const EventActions& actions, const QString& planned, std::optional<int> maxWidth, QWidget* parent)
    : QFrame(parent), repo_(repo), event_(event), log_(log), highlight_(highlight), actions_(actions), planned_(planned),
      maxWidth_(maxWidth)
{
    setObjectName(QStringLiteral("flight-event-") + key(event));
    const DisplayTheme& theme = displayThemeOf(parent);
    // Settled once from the log handed in; no later method changes it. A tile whose event gets or
    // loses its time has to be replaced by a new one.
    recorded_ = log && log->time(event).has_value();
    // Kept as a dynamic property, not a field: buildContent() reads it back on every rebuild, so
    // the property must be set before the first build.
    const bool orderProblem = recorded_ && log->timeOrderProblems().count(event) > 0;
    setProperty("highlight", highlight);
    setProperty("orderProblem", orderProblem);
    if (recorded_) {
        const FuelByEvent fuel = FlightFuel::of(repo, *log);
        // The default is worked out only where the fuel map has no entry for the event, so fuelKg_
        // and defaultFuel_ are never both set. It is the sum of the six planned parts: 20 + 300 +
        // 30 + 0 + 100 + 50 gives 500 kg. With no column for the helicopter both stay empty.
        if (const auto it = fuel.find(event); it != fuel.end()) {
            fuelKg_ = it->second.kg;
            fuelComputed_ = it->second.estimated;
        }
        else if (const auto column = NtcFuel::forHelicopter(repo, log->helicopterId().value_or(QString())))
            defaultFuel_ = column->startTaxi + column->trip + column->contingency + column->alternate + column->finalReserve +
                           column->discretionary;
    }

    to_.border = theme.scheme.outlineVariant;
    // For the border an order problem beats the highlight, and the highlight beats a recorded
    // time. The background below looks at the highlight alone, so a highlighted tile with an order
    // problem has the bad border on the primary tint.
    if (orderProblem) {
        to_.border = theme.look.bad;
        to_.borderWidth = 2.5;
    } else if (highlight) {
        to_.border = theme.scheme.primary;
        to_.borderWidth = 2.5;
    } else if (recorded_) {
        to_.border = theme.look.ok;
        to_.border.setAlphaF(0.5);
    }
    to_.background = theme.scheme.surfaceContainerHigh;
    if (highlight) {
        to_.background = theme.scheme.primary;
        to_.background.setAlphaF(0.16);
    }
    // With both ends equal, shownLook() gives the final look whatever value the animation holds,
    // so a tile that never gets animateFrom() is drawn right from the start.
    from_ = to_;
    lookAnim_ = new QVariantAnimation(this);
    lookAnim_->setStartValue(0.0);
    lookAnim_->setEndValue(1.0);
    lookAnim_->setDuration(lookMillis);
    connect(lookAnim_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    fill_ = new QVariantAnimation(this);
    fill_->setStartValue(0.0);
    fill_->setEndValue(1.0);
    // Must equal the interval of holdTimer_ below, so that the bar is full at the moment the sheet
    // opens.
    fill_->setDuration(holdMillis);
    connect(fill_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    setMinimumSize(60, 60);
    // The first build has to be at scale 1: it is the one that sets naturalHeight_, against which
    // resizeEvent() measures every later size.
    buildContent(1.0);

    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(holdMillis);
    connect(&holdTimer_, &QTimer::timeout, this, &EventTile::holdFired);
}

// Takes a tile destroyed in mid-press out of the shared count. Otherwise anyPressed() would stay
// true for good and screens would go on holding their rebuild.
EventTile::~EventTile() { setPressed(false); }

void EventTile::animateFrom(const TileLook& previous)
{
    // Equal looks need no movement, so the animation is left alone.
    if (previous == to_) return;
    from_ = previous;
    // start() does nothing on a running animation; stopping first makes the move begin again at 0
    // from the new from_.
    lookAnim_->stop();
    lookAnim_->setEasingCurve(QEasingCurve::Linear);
    lookAnim_->start();
    update();
}

TileLook EventTile::shownLook() const
{
    // Border width and colours share one progress value. Halfway from a plain tile to a
    // highlighted one the border is 1.2 + (2.5 - 1.2) * 0.5 = 1.85 wide.
    const double t = lookAnim_->currentValue().toDouble();
    return {tileMix(from_.border, to_.border, t), from_.borderWidth + (to_.borderWidth - from_.borderWidth) * t,
            tileMix(from_.background, to_.background, t)};
}

double EventTile::fillValue() const
{
    // Stopped at time 0 is the idle state and counts as empty without asking the animation for a
    // value. An animation that ran to its end is stopped at its full time instead and still reads
    // 1, until cancelHold() sets it back.
    return fill_->state() == QAbstractAnimation::Stopped && fill_->currentTime() == 0 ? 0.0 : fill_->currentValue().toDouble();
}

void EventTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TileLook look = shownLook();
    // A pen is centred on its path, so the rectangle is drawn in by half the border width. A 2.5
    // border moves it by 1.25; without this the outer half of the stroke would be clipped.
    const double half = look.borderWidth / 2;
    p.setPen(QPen(look.border, look.borderWidth));
    p.setBrush(look.background);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 18, 18);
    const double filled = fillValue();
    if (filled > 0) {
        // The hold's progress along the bottom edge, full when the sheet opens.
        p.setPen(Qt::NoPen);
        p.setBrush(displayThemeOf(this).scheme.primary);
        // The inset of 18 equals the corner radius, which keeps the bar on the straight part of
        // the edge. On a tile 200 wide a half-done hold draws (200 - 36) * 0.5 = 82 pixels, with 2
        // pixels free below.
        const QRectF bar(18, height() - 4 - 2, (width() - 36) * filled, 4);
        p.drawRect(bar);
    }
}

QSize EventTile::sizeHint() const
{
    // With a width cap the hint is the cap and the natural height, both at scale 1, and not the
    // size of content already scaled down. A tile that was squeezed once therefore still asks for
    // its full size.
    const QSize content = content_ ? content_->sizeHint() : QSize(200, 200);
    return {maxWidth_ ? *maxWidth_ : content.width(), naturalHeight_ > 0 ? naturalHeight_ : content.height()};
}

// Well below what the content needs: a layout may squeeze the tile this far, and resizeEvent()
// then scales capped content to fit.
QSize EventTile::minimumSizeHint() const { return {60, 60}; }

// The sizes, fonts and colours of one build of a tile's content, at its scale.
struct EventTile::TileStyle {
    double scale = 1.0;
    // Follows from the width cap and not from the scale, so a rebuild at another scale keeps the
    // same arrangement.
    bool compact = false;
    qreal dpr = 1.0;
    QColor good, bad, warn, primary, text, dimText;
    QColor onSurface;
    // Rounded to the nearest pixel and never below 1: at scale 0.8 a 14 gives 11.2 and so 11,
    // while at 0.1 a 4 would round to 0 and is raised to 1.
    int px(double v) const { return std::max(1, static_cast<int>(std::lround(v * scale))); }
    void font(QWidget* w, double points, int weight) const
    {
        QFont f = w->font();
        // The floor of 1 point is there because Qt refuses a point size of 0 or less.
        f.setPointSizeF(std::max(1.0, points * scale));
        f.setWeight(static_cast<QFont::Weight>(weight));
        w->setFont(f);
    }
    // Sets both roles so that one call serves labels, which draw with WindowText, and buttons,
    // which use ButtonText. The two label classes above read WindowText in their own painting.
    static void colour(QWidget* w, const QColor& c)
    {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        w->setPalette(pal);
    }
};

void EventTile::buildContent(double scale)
{
    // Takes all widgets of the previous build with it, so no pointer to a child of content_ may be
    // kept across a build. On the first call content_ is null and the delete does nothing.
    delete content_;
    scale_ = scale;
    const QString k = key(event_);
    const DisplayTheme& theme = displayThemeOf(parentWidget() ? parentWidget() : this);
    TileStyle st;
    st.scale = scale;
    // Without a cap the tile is never compact, however narrow it gets.
    st.compact = maxWidth_ && *maxWidth_ < 240;
    st.dpr = devicePixelRatioF();
    st.good = theme.look.ok;
    st.bad = theme.look.bad;
    st.warn = theme.look.warn;
    st.primary = theme.scheme.primary;
    st.text = theme.scheme.onSurface;
    st.dimText = theme.scheme.onSurfaceVariant;
    st.onSurface = theme.scheme.onSurface;
    const std::optional<FlightLog>& log = log_;
    const FlightEvent event = event_;
    const std::optional<QDateTime> at = log ? log->time(event) : std::nullopt;
    const bool orderProblem = property("orderProblem").toBool();
    const bool compact = st.compact;
    const QColor bad = st.bad, text = st.text, dimText = st.dimText;

    // A plain child with no layout on the tile around it: its place comes from placeContent()
    // alone, which can thus centre it and hold it to the scaled cap.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("flight-tile-content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(st.px(10), st.px(compact ? 8 : 14), st.px(10), st.px(compact ? 6 : 10));
    column->setSpacing(st.px(4));

    auto* symbol = new QLabel(content_);
    symbol->setObjectName(QStringLiteral("flight-symbol-") + k);
    // The same ranking is not used as for the border: here a recorded time goes before the
    // highlight, so a highlighted recorded tile has a good-coloured symbol inside a primary
    // border.
    const QColor symbolColour = orderProblem ? bad : recorded_ ? st.good : highlight_ ? st.primary : dimText;
    symbol->setPixmap(materialIconPixmap(flightTrackSymbol(event), st.px(compact ? 30 : 40), symbolColour, st.dpr));
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* labelText = new TileElidedLabel(labelOf(event, log) + (orderProblem ? QStringLiteral("  !") : QString()), content_);
    // The name itself tells the state: a label with an order problem is found under flight-order-,
    // any other under flight-label-.
    labelText->setObjectName(orderProblem ? QStringLiteral("flight-order-") + k : QStringLiteral("flight-label-") + k);
    st.font(labelText, 18, QFont::Black);
    QFont spaced = labelText->font();
    // Absolute spacing is in pixels and does not follow the font size, so it has to be scaled by
    // hand.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2 * scale);
    labelText->setFont(spaced);
    st.colour(labelText, orderProblem ? bad : (highlight_ || recorded_) ? text : dimText);
    column->addWidget(labelText);

    auto* timeText = new QLabel(flightTime(at), content_);
    timeText->setObjectName(QStringLiteral("flight-time-") + k);
    st.font(timeText, compact ? 40 : 46, QFont::Bold);
    // The "--:--" of an event still to come recedes, but stays readable in every look.
    st.colour(timeText, orderProblem ? bad : recorded_ ? text : dimText);
    column->addWidget(timeText, 0, Qt::AlignHCenter);

    column->addLayout(tileActionRow(st, k));
    if (recorded_) addTileFuelRow(column, st, k);
    if (!recorded_ && !planned_.isEmpty()) addTilePlannedRow(column, st, k);
    if (recorded_) addTileSiteLine(column, st, k);
    column->addStretch();
    // Measured once, while 0 still means not measured. Taking it again from a scaled build would
    // make the reduced height the new measure, and the scale would no longer relate to the
    // full-size content.
    if (naturalHeight_ == 0) naturalHeight_ = column->sizeHint().height();
    // A child created after its parent is already visible stays hidden until it is shown, which is
    // the case at each rebuild on screen.
    content_->show();
    placeContent();
}

// Under the time: the minute steps of a recorded event, the APU offer at engine off, or the tap hint.
QHBoxLayout* EventTile::tileActionRow(const TileStyle& st, const QString& k)
{
    const std::optional<FlightLog>& log = log_;
    const FlightEvent event = event_;
    const EventActions& actions = actions_;
    const bool compact = st.compact;
    const QColor warn = st.warn, primary = st.primary;
    // Offered only before engine off is recorded, with an action to call and a helicopter that has
    // the mode. The test of log has to come before the lookup, which reads the helicopter from it.
    const bool apuOffer = !recorded_ && event == FlightEvent::engineOff && actions.onApuMode && log &&
                          FlightLog::hasApuMode(Lookups::helicopter(repo_, log->helicopterId()));
    auto* actionRow = new QHBoxLayout;
    if (recorded_) {
        const auto adjust = actions.onAdjust;
        // Gives an empty function when the screen has no adjust action, otherwise one bound to
        // this event and a step of -1 or +1. The action is captured by copy, so the step does not
        // read actions_ later.
        const auto step = [adjust, event](int minutes) -> std::function<void()> {
            if (!adjust) return {};
            return [adjust, event, minutes] { adjust(event, minutes); };
        };
        auto* minus = new HoldStep(QStringLiteral("\u22121"), step(-1), st.px(64), st.px(52), content_);
        minus->setObjectName(QStringLiteral("flight-minus-") + k);
        auto* plus = new HoldStep(QStringLiteral("+1"), step(1), st.px(64), st.px(52), content_);
        plus->setObjectName(QStringLiteral("flight-plus-") + k);
        st.font(minus, 17, QFont::Bold);
        st.font(plus, 17, QFont::Bold);
        actionRow->addStretch();
        actionRow->addWidget(minus);
        actionRow->addWidget(plus);
        actionRow->addStretch();
    } else if (apuOffer) {
        auto* apu = new QPushButton(materialIcon(QStringLiteral("power_settings_new"), warn), QStringLiteral("APU MODE"), content_);
        apu->setObjectName(QStringLiteral("flight-apu-mode"));
        // The scale never exceeds 1, so the fixed 48 is what counts: at scale 0.5 px(48) would
        // give 24, and the button keeps its 48 pixels while the content around it shrinks.
        apu->setMinimumHeight(std::max(48, st.px(48)));
        apu->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; padding: 0 12px;").arg(cssColour(warn)));
        connect(apu, &QPushButton::clicked, this, [f = actions.onApuMode] { f(); });
        actionRow->addWidget(apu);
    } else {
        // Made even when there is nothing to say: the minimum height below keeps the row's space,
        // so a tile without the hint does not pull its lower rows up.
        auto* hint = new QLabel(highlight_ ? QStringLiteral("TAP NOW") : QString(), content_);
        hint->setObjectName(QStringLiteral("flight-hint-") + k);
        hint->setMinimumHeight(st.px(compact ? 48 : 52));
        st.font(hint, 14, QFont::Bold);
        st.colour(hint, primary);
        actionRow->addWidget(hint, 0, Qt::AlignHCenter);
    }
    return actionRow;
}

void EventTile::addTileFuelRow(QVBoxLayout* column, const TileStyle& st, const QString& k)
{
    const std::optional<FlightLog>& log = log_;
    const FlightEvent event = event_;
    const EventActions& actions = actions_;
    const bool compact = st.compact;
    const QColor warn = st.warn, text = st.text, dimText = st.dimText;
    // Needs a log, as the caller ensures by asking for this row only on a recorded tile. The
    // source is looked up only when there is a figure to explain.
    const QString source = fuelKg_ ? FlightFuel::sourceOf(repo_, *log, event) : QString();
    // Recognised by how the source text begins; a change to that wording in FlightFuel would turn
    // the bolt back into a text line.
    const bool linked = fuelKg_ && source.startsWith(QLatin1String("Linked"));
    const bool computed = fuelKg_ && fuelComputed_;
    auto* fuelRow = new QHBoxLayout;
    fuelRow->setSpacing(st.px(6));
    const auto fuelStep = actions.onFuelStep;
    const auto fuelFn = [fuelStep, event](int step) -> std::function<void()> {
        if (!fuelStep) return {};
        return [fuelStep, event, step] { fuelStep(event, step); };
    };
    auto* fuelMinus = new HoldStep(QStringLiteral("\u22121"), fuelFn(-1), st.px(compact ? 44 : 64), st.px(compact ? 48 : 44), content_);
    fuelMinus->setObjectName(QStringLiteral("flight-fuel-minus-") + k);
    st.font(fuelMinus, compact ? 15 : 17, QFont::Bold);
    auto* pump = new QLabel(content_);
    pump->setPixmap(materialIconPixmap(QStringLiteral("local_gas_station"), st.px(compact ? 14 : 18), warn, st.dpr));
    QString value;
    // Three cases: a known figure reads "420 kg", or "~420 kg" when it is estimated; with only a
    // default it reads "DEFAULT FUEL 600 kg"; with neither, a dash stands for the number.
    if (fuelKg_) value = (computed ? QStringLiteral("~") : QString()) + QString::number(*fuelKg_) + QStringLiteral(" kg");
    else if (defaultFuel_) value = QStringLiteral("DEFAULT FUEL ") + QString::number(*defaultFuel_) + QStringLiteral(" kg");
    else value = QStringLiteral("\u2014 kg");
    auto* fuelValue = new TileFitLabel(value, content_);
    // The default has a name of its own, so it can be told from a real figure; the dash goes under
    // the value name.
    fuelValue->setObjectName((defaultFuel_ ? QStringLiteral("flight-fuel-default-") : QStringLiteral("flight-fuel-value-")) + k);
    st.font(fuelValue, 20, QFont::Black);
    st.colour(fuelValue, fuelKg_ ? text : dimText);
    auto* fuelPlus = new HoldStep(QStringLiteral("+1"), fuelFn(1), st.px(compact ? 44 : 64), st.px(compact ? 48 : 44), content_);
    fuelPlus->setObjectName(QStringLiteral("flight-fuel-plus-") + k);
    st.font(fuelPlus, compact ? 15 : 17, QFont::Bold);
    fuelRow->addWidget(fuelMinus);
    fuelRow->addWidget(pump);
    fuelRow->addWidget(fuelValue, 1);
    if (linked) {
        QWidget* bolt = LinkedLook::bolt(source, content_);
        bolt->setObjectName(QStringLiteral("flight-fuel-source-") + k);
        fuelRow->addWidget(bolt);
    }
    fuelRow->addWidget(fuelPlus);
    column->addLayout(fuelRow);
    // A linked figure has its source on the bolt instead. On a compact tile an estimate does
    // without the line as well, since the "~" already marks it.
    if (fuelKg_ && !linked && !(compact && computed)) {
        auto* sourceText = new TileElidedLabel(source, content_);
        sourceText->setObjectName(QStringLiteral("flight-fuel-source-") + k);
        st.font(sourceText, 9, QFont::Normal);
        st.colour(sourceText, dimText);
        column->addWidget(sourceText);
    }
}

void EventTile::addTilePlannedRow(QVBoxLayout* column, const TileStyle& st, const QString& k)
{
    const QColor dimText = st.dimText;
    auto* plannedRow = new QHBoxLayout;
    auto* flag = new QLabel(content_);
    flag->setPixmap(materialIconPixmap(QStringLiteral("flag"), st.px(16), dimText, st.dpr));
    plannedRow->addWidget(flag);
    // May be cut with an ellipsis on a narrow tile; the tooltip of the label then still gives the
    // whole text.
    auto* plannedText = new TileElidedLabel(QStringLiteral("PLANNED  ") + planned_, content_);
    plannedText->setObjectName(QStringLiteral("flight-expected-") + k);
    st.font(plannedText, 11, QFont::Bold);
    st.colour(plannedText, dimText);
    plannedRow->addWidget(plannedText, 1);
    column->addLayout(plannedRow);
}

// Where the event happened, or the question which of two sites it was.
void EventTile::addTileSiteLine(QVBoxLayout* column, const TileStyle& st, const QString& k)
{
    const std::optional<FlightLog>& log = log_;
    const FlightEvent event = event_;
    const EventActions& actions = actions_;
    const QColor warn = st.warn, primary = st.primary, dimText = st.dimText;
    const QStringList choices = log->siteChoices(event);
    const auto site = LandingSiteLookups::landingSite(repo_, log->siteId(event));
    const auto place = log->place(event);
    // Two or more candidates turn the line into a question, even if a site is already set; that
    // site is then named in it as the present answer.
    if (choices.size() >= 2) {
        auto* ask = new QPushButton(materialIcon(QStringLiteral("help"), st.onSurface),
                                    QStringLiteral("Which site? ") + (site ? site->routeName() : QString()), content_);
        ask->setObjectName(QStringLiteral("flight-site-") + k);
        ask->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 4px 8px;").arg(cssColour(warn)));
        // A disabled button sends no clicks, so the connection below is never run with an empty
        // action.
        ask->setEnabled(static_cast<bool>(actions.onSite));
        connect(ask, &QPushButton::clicked, this, [f = actions.onSite, event] { f(event); });
        column->addWidget(ask);
    } else if (site || place) {
        // The site's name goes before the bare position. place is read only where site is missing,
        // and the condition of this branch then guarantees that it is there.
        auto* line = new QPushButton(site ? materialIcon(QStringLiteral("place"), primary) : materialIcon(QStringLiteral("my_location"), dimText),
                                     site ? site->displayName() : formatPosition(place->point()), content_);
        line->setObjectName(QStringLiteral("flight-place-") + k);
        line->setFlat(true);
        line->setEnabled(static_cast<bool>(actions.onSite));
        connect(line, &QPushButton::clicked, this, [f = actions.onSite, event] { f(event); });
        column->addWidget(line);
    }
}

void EventTile::placeContent()
{
    if (!content_) return;
    // Without a usable cap the content simply fills the tile and is never scaled.
    if (!maxWidth_ || *maxWidth_ <= 0) {
        content_->setGeometry(rect());
        return;
    }
    // A cap of 300 at scale 0.8 gives 240, centred with 10 on either side in a tile 260 wide. The
    // min with width() is needed because resizeEvent() tolerates a scale slightly too large for
    // the tile.
    const int w = std::min(width(), static_cast<int>(std::lround(*maxWidth_ * scale_)));
    content_->setGeometry((width() - w) / 2, 0, w, height());
}

void EventTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (maxWidth_ && *maxWidth_ > 0 && naturalHeight_ > 0) {
        // The tighter direction decides, and 1.0 stops any enlargement. With a cap of 300 and a
        // natural height of 300, a tile of 240 by 270 gives 0.8 and 0.9, so 0.8 is taken.
        const double fit = std::min({1.0, double(width()) / *maxWidth_, double(height()) / naturalHeight_});
        // Changes of up to 0.02 are left alone, so that dragging a window edge does not rebuild
        // the content at each pixel. While the tile is pressed nothing is rebuilt either.
        // buildContent() places the content itself, hence the early return.
        if (std::abs(fit - scale_) > 0.02 && !pressed_) return buildContent(fit);
    }
    placeContent();
}

namespace {

// The tiles held down in any window of the application.
struct EventTilesPressed {
    int count = 0;
};

} // namespace

bool EventTile::anyPressed() { return AppState::of<EventTilesPressed>().count > 0; }

void EventTile::setPressed(bool on)
{
    // Counts changes only: a second call with the same value leaves the count alone, which lets
    // cancelHold() and the destructor call it without checking first.
    if (on != pressed_) AppState::of<EventTilesPressed>().count += on ? 1 : -1;
    pressed_ = on;
}

// The one way out of a press, used by release, drift and the timer alike. It can be called when no
// press is going on.
void EventTile::cancelHold()
{
    holdTimer_.stop();
    setPressed(false);
    // The second test catches a hold so young that the bar still reads 0 while its animation is
    // already running.
    if (fillValue() > 0 || fill_->state() == QAbstractAnimation::Running) {
        fill_->stop();
        // stop() alone leaves the animation at the time it had reached, and the bar would stay
        // drawn; time 0 is what fillValue() takes for empty.
        fill_->setCurrentTime(0);
    }
    update();
}

void EventTile::holdFired()
{
    // The sheet takes the release, so the press ends here.
    cancelHold();
    // Set after cancelHold() and cleared only by the next press, so a release that still arrives
    // at the tile is not taken for a tap.
    held_ = true;
    openEditSheet();
}

void EventTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    setPressed(true);
    held_ = false;
    // Starting point for the drift: the distance is measured from here and not from the last move,
    // so slow movement adds up.
    pressAt_ = event->position().toPoint();
    // Only a recorded tile can be held open.
    if (recorded_ && log_) {
        holdTimer_.start();
        // Rewinds a fill that may still be under way, because start() would otherwise leave it
        // running from where it is.
        fill_->stop();
        fill_->start();
    }
}

void EventTile::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint d = event->position().toPoint() - pressAt_;
    // A move of (12, 12) is about 17 and keeps the hold, (13, 13) is about 18.4 and ends it. The
    // press ends with it, so the release after such a drift is no tap either.
    if (pressed_ && std::hypot(d.x(), d.y()) > holdDrift) cancelHold();
    QFrame::mouseMoveEvent(event);
}

void EventTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Has to be read before cancelHold(), which clears pressed_.
    const bool wasTap = pressed_ && !held_ && event->button() == Qt::LeftButton;
    cancelHold();
    // A release outside the tile does nothing. The tap comes last, after this press has left the
    // shared count, so an action that asks anyPressed() does not find this tile.
    if (wasTap && rect().contains(event->position().toPoint())) tap();
}

void EventTile::tap()
{
    // A recorded time is not overwritten by a tap; the menu asks first. On an open event recording
    // at once goes before typing, which is used only where the screen gives no onPress.
    if (recorded_) return openMenu();
    if (actions_.onPress) return actions_.onPress(event_);
    if (actions_.onType) actions_.onType(event_);
}

void EventTile::openMenu()
{
    // Nothing to offer when the screen gives no way to change the time.
    if (!actions_.onPress && !actions_.onType && !actions_.onClear) return;
    // popup() below returns at once, so the menu has to live on the heap and deletes itself when
    // it closes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("flight-menu-") + key(event_));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(label(event_));
    // The entries carry copies of the event and the action instead of reading them from the tile
    // when they are chosen.
    const FlightEvent e = event_;
    if (actions_.onPress) menu->addAction(materialIcon(QStringLiteral("schedule")), QStringLiteral("Set to now"), this, [f = actions_.onPress, e] { f(e); });
    if (actions_.onType) menu->addAction(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Type the time"), this, [f = actions_.onType, e] { f(e); });
    if (actions_.onClear) menu->addAction(materialIcon(QStringLiteral("backspace"), displayThemeOf(this).look.warn), QStringLiteral("Remove this time"), this, [f = actions_.onClear, e] { f(e); });
    menu->popup(mapToGlobal(rect().center()));
}

void EventTile::openEditSheet()
{
    // Without an adjust action there is no sheet at all, whatever else the screen allows.
    if (!log_ || !actions_.onAdjust) return;
    // Belongs to the window and not to the tile, so it stays open when the tile is replaced
    // beneath it.
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("flight-edit-sheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QStringLiteral("Edit ") + label(event_));
    auto* column = new QVBoxLayout(sheet);
    auto* title = new QLabel(QStringLiteral("Edit ") + label(event_), sheet);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    column->addWidget(title);
    const DisplayTheme& theme = displayThemeOf(this);
    const auto row = [&](const QString& name, const QIcon& icon, const QString& caption, const QString& value) {
        auto* b = new QPushButton(icon, caption + QStringLiteral("    ") + value, sheet);
        b->setObjectName(name);
        b->setProperty("value", value);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        column->addWidget(b);
        return b;
    };
    // A copy taken at opening; the time picker started from the sheet works on this state of the
    // log.
    const FlightLog log = *log_;
    const FlightEvent e = event_;
    // Becomes null by itself when the tile is destroyed; the place row checks it before calling
    // its action.
    QPointer<EventTile> self(this);
    auto* time = row(QStringLiteral("flight-edit-time"), materialIcon(QStringLiteral("schedule")), QStringLiteral("Time"), flightTime(log.time(e)));
    // The tab may rebuild its tiles while the sheet is open: the pickers need only the window.
    connect(time, &QPushButton::clicked, sheet, [sheet, log, e, adjust = actions_.onAdjust] {
        // Fetched before accept(), because the sheet deletes itself once closed.
        QWidget* parent = sheet->parentWidget();
        sheet->accept();
        pickEventTime(parent, log, e, [adjust, e](int minutes) { adjust(e, minutes); });
    });
    const QString fuelText = fuelKg_ ? QString::number(*fuelKg_) + QStringLiteral(" kg") : QStringLiteral("\u2014 kg");
    auto* fuel = row(QStringLiteral("flight-edit-fuel"), materialIcon(QStringLiteral("local_gas_station"), theme.look.warn),
                     QStringLiteral("Fuel on board"), fuelText);
    fuel->setEnabled(static_cast<bool>(actions_.onFuelSet));
    // The row above shows only fuelKg_, while the dialog starts from the default where there is no
    // figure: no figure and a default of 600 shows a dash here and 600 in the field.
    const std::optional<qint64> prefill = fuelKg_ ? fuelKg_ : defaultFuel_ ? std::optional<qint64>(*defaultFuel_) : std::nullopt;
    connect(fuel, &QPushButton::clicked, sheet, [sheet, e, prefill, set = actions_.onFuelSet] {
        QWidget* parent = sheet->parentWidget();
        sheet->accept();
        askEventFuel(parent, e, prefill, [set, e](std::optional<double> kg) { set(e, kg); });
    });
    // Only these two events have a place of their own in the sheet; the engine events get the time
    // and fuel rows alone.
    if (e == FlightEvent::takeoff || e == FlightEvent::landing) {
        const auto site = LandingSiteLookups::landingSite(repo_, log.siteId(e));
        const auto place = log.place(e);
        const QString where = site ? site->displayName() : place ? formatPosition(place->point()) : QStringLiteral("\u2014");
        auto* placeRow = row(QStringLiteral("flight-edit-place"), materialIcon(QStringLiteral("place")),
                             e == FlightEvent::takeoff ? QStringLiteral("Place of departure") : QStringLiteral("Place of arrival"), where);
        placeRow->setEnabled(static_cast<bool>(actions_.onSite));
        connect(placeRow, &QPushButton::clicked, sheet, [sheet, self, e, f = actions_.onSite] {
            sheet->accept();
            if (self && f) f(e);
        });
    }
    sheet->open();
}

std::optional<qint64> readFuelEntry(const QString& text)
{
    const std::optional<Number> kg = Numbers::parse(text);
    // Beyond a whole count the kilograms would wrap.
    if (!kg || std::abs(kg->toDouble()) >= 0x1p63) return std::nullopt;
    // Halves are rounded away from zero: 420.5 becomes 421, 420.4 becomes 420.
    return std::llround(kg->toDouble());
}

void askEventFuel(QWidget* parent, FlightEvent event, std::optional<qint64> prefill, std::function<void(std::optional<double>)> set)
{
    // With nobody to take the answer the dialog is not opened.
    if (!set) return;
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("flight-fuel-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Fuel on board \u00B7 ") + label(event);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(heading);
    auto* fieldRow = new QHBoxLayout;
    auto* field = new QLineEdit(prefill ? QString::number(*prefill) : QString(), dialog);
    field->setObjectName(QStringLiteral("flight-fuel-field"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fieldRow->addWidget(field, 1);
    fieldRow->addWidget(new QLabel(QStringLiteral("kg"), dialog));
    column->addLayout(fieldRow);
    auto* buttons = new QHBoxLayout;
    auto* relink = new QPushButton(QStringLiteral("Relink (auto)"), dialog);
    relink->setObjectName(QStringLiteral("flight-fuel-relink"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("flight-fuel-cancel"));
    auto* ok = new QPushButton(QStringLiteral("Set"), dialog);
    ok->setObjectName(QStringLiteral("flight-fuel-set"));
    // Makes Return in the field act as this button, so the entry takes the same path as a click.
    ok->setDefault(true);
    buttons->addWidget(relink);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    const auto apply = [dialog, field, set] {
        // The field belongs to the dialog, so its text is read before the dialog is closed. An
        // entry that does not read reaches set as none, just as "Relink (auto)" does.
        const std::optional<qint64> kg = readFuelEntry(field->text());
        dialog->accept();
        set(kg ? std::optional<double>(double(*kg)) : std::nullopt);
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, apply);
    // Return in the field presses "Set", the dialog's default button.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(relink, &QPushButton::clicked, dialog, [dialog, set] {
        dialog->accept();
        set(std::nullopt);
    });
    dialog->open();
    // Focus with everything selected lets the first key typed replace the prefilled figure.
    field->setFocus();
    field->selectAll();
}

int shortWayMinutes(const QTime& from, const QTime& to)
{
    // From 23:50 to 00:10 this gives -1380 - 40 = -1420, which the correction below turns into
    // +20; the reverse way gives 1420 and then -20. Exactly 720 or -720 is left as it is. Seconds
    // play no part.
    int d = (to.hour() - from.hour()) * 60 + (to.minute() - from.minute());
    if (d > 720) d -= 1440;
    if (d < -720) d += 1440;
    return d;
}

void pickEventTime(QWidget* parent, const FlightLog& log, FlightEvent event, std::function<void(int)> adjust)
{
    const auto at = log.time(event);
    if (!at) return;
    // The picker works in local time, so the stored time is converted first. Only this value is
    // kept for later, not the reference to the log, which need not outlive the call.
    const QTime start = toLocal(*at).time();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("flight-time-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label(event).toUpper());
    auto* column = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(QTime(start.hour(), start.minute()), dialog);
    edit->setObjectName(QStringLiteral("flight-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Runs on "OK" only. The answer is a shift and not a time: 14:30 changed to 14:25 calls
    // adjust(-5), which leaves the date to whoever applies it. An unchanged time calls nothing.
    QObject::connect(dialog, &QDialog::accepted, dialog, [edit, start, adjust] {
        const int d = shortWayMinutes(start, edit->time());
        if (d != 0) adjust(d);
    });
    dialog->open();
}
