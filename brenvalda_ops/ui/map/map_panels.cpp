/*
 * Builds the widgets that float over the map from data handed in, and reports clicks back through
 * copied callbacks or, for the cards, the closeRequested signal. craftCard and baseCard fill the
 * body of a GlassCard, whose constructor makes the frame and header, while small helpers for
 * labels, dots and tiles give them one look. Texts and style sheets are fixed while building, so
 * new data needs a new widget. Placing is left to the caller, except that the fleet list places
 * the panel inside its barrier itself.
 */
#include "ui/map/map_panels.h"
#include "ui/theme/map_look.h"

#include "model/base.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/base_logo.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"
#include "ui/theme/screen_colours.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The sheet is a bare run of declarations without a selector, each closed by a semicolon. FleetRow
// relies on that form when it appends more declarations for its badge; a selector here would break
// the joined sheet. The transparent background keeps a parent's fill from being painted again
// behind the text.
QLabel* panelLabel(const QString& text, const QColor& colour, int pixels, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; %3 background: transparent;")
                             .arg(cssColour(colour))
                             .arg(pixels)
                             .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    return label;
}

// The pixmap is cleared first because a new QPixmap has undefined content, which would show in the
// corners around the circle.
QWidget* panelLight(const QColor& colour, int diameter, QWidget* parent)
{
    auto* dot = new QLabel(parent);
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, diameter, diameter));
    // Ends the painting before the label takes its copy, so that no painter is still at work on
    // the pixmap when it is shared.
    p.end();
    dot->setPixmap(pixmap);
    dot->setFixedSize(diameter, diameter);
    return dot;
}

// The caller hands in a finished text, a dash included, so a value that is absent still gets its
// tile and the row on the card keeps its columns.
QWidget* miniTile(const QString& label, const QString& value, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(1);
    column->addWidget(panelLabel(label.toUpper(), MapLook::current().muted, 9, true, tile));
    column->addWidget(panelLabel(value, MapLook::current().text, 14, true, tile));
    // Without a selector this sheet also applies to the labels inside. Their own sheets win over
    // it, so they stay transparent and the fill is painted once.
    tile->setStyleSheet(mapSheet(QStringLiteral("background: @bright/14; border-radius: 6px;")));
    return tile;
}

// A fleet row: a tap selects the aircraft, a press-and-hold or a right click picks its type.
class FleetRow : public TapArea {
public:
    // Either callback may be empty. An empty tap is not connected at all, while pick_ is tested
    // when it is used, because both the long press and the right click come to it.
    FleetRow(const Craft& craft, std::function<void()> tap, std::function<void()> pick, QWidget* parent)
        : TapArea(parent), pick_(std::move(pick))
    {
        if (tap) connect(this, &TapArea::tapped, this, std::move(tap));
        connect(this, &TapArea::longPressed, this, [this] {
            if (pick_) pick_();
        });
        // The name is also the selector of the sheet below, which holds fill and border to the row
        // and off its labels. The id must therefore consist of characters that a style sheet name
        // can take.
        setObjectName(QStringLiteral("fleet-row-") + craft.helicopter.id());
        // A QWidget subclass does not paint a style sheet background by itself; without this
        // attribute the row would lose its fill and border.
        setAttribute(Qt::WA_StyledBackground);
        const QColor colour = craft.colour();
        QColor fill = colour;
        fill.setAlphaF(0.07f);
        QColor border = colour;
        border.setAlphaF(0.5f);
        // A craft without a signal keeps the faint fill in its colour but takes the quiet border;
        // the others get a border in their own colour at half strength.
        setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                          .arg(objectName(), cssColour(fill),
                               craft.signal == CraftSignal::none ? mapSheet(QStringLiteral("@quiet")) : cssColour(border)));
        auto* row = new QHBoxLayout(this);
        // Inside the border.
        row->setContentsMargins(11, 9, 11, 9);
        row->setSpacing(8);
        row->addWidget(panelLight(colour, 8, this));
        // Takes the spare width, which pushes the model badge and the base to the right end of the
        // row. Either is left out when the craft has none.
        row->addWidget(panelLabel(craft.helicopter.registration(), MapLook::current().text, 13, true, this), 1);
        const QString model = craft.helicopter.model();
        if (!model.isEmpty()) {
            auto* badge = panelLabel(model.toUpper(), MapLook::current().text, 9, true, this);
            // Of two declarations for the same property the later one wins, so the alert fill
            // appended here replaces the transparent background from panelLabel.
            badge->setStyleSheet(badge->styleSheet() + mapSheet(QStringLiteral("background: @alert/cc; border-radius: 4px; padding: 1px 5px;")));
            row->addWidget(badge);
        }
        if (craft.base)
            row->addWidget(new HintLabel(QStringLiteral("location_city"), craft.base->name().toUpper(),
                                         QStringLiteral("labelSmall"), MapLook::current().muted, 12, std::nullopt, this));
    }

protected:
    // A right click picks on the press itself and does not reach TapArea, so it cannot also begin
    // a tap or a hold. Other buttons go on to TapArea, whose signals are connected in the
    // constructor.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            if (pick_) pick_();
            return;
        }
        TapArea::mousePressEvent(event);
    }

private:
    std::function<void()> pick_;
};

// The dark barrier under the fleet list; a press on it closes the list.
class FleetBarrier : public QWidget {
public:
    FleetBarrier(std::function<void()> close, QWidget* parent) : QWidget(parent), close_(std::move(close))
    {
        setObjectName(QStringLiteral("fleet-dropdown-barrier"));
    }

protected:
    // The glass colour is looked up at each paint, unlike the panel's sheet, which is fixed when
    // the list is built.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), mapAlpha(MapLook::current().glass, 0xE6)); }
    // Accepting the event stops it from travelling on to the parent, so a press beside the panel
    // has no effect on what lies underneath. Presses that a child ignores climb up to here as
    // well, hence the check of the position: childAt finds the panel there and the list stays
    // open.
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // Presses inside the panel that nothing took are not a press on the barrier.
        if (!childAt(event->position().toPoint()) && close_) close_();
    }

private:
    std::function<void()> close_;
};

// Returns the button unconnected; GlassCard ties it to closeRequested, fleetDropdown to its close
// callback.
QToolButton* panelClose(QWidget* parent, const QString& key)
{
    return iconButton(key, QStringLiteral("close"), QStringLiteral("Close"), parent, {.colour = MapLook::current().text, .autoRaise = true});
}

} // namespace

// Sets the header above an empty body column that callers fill through body(). The close button
// only emits closeRequested, so the card stays until whoever listens removes it.
GlassCard::GlassCard(const QColor& accent, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent)
{
    QColor border = accent;
    border.setAlphaF(0.6f);
    setObjectName(QStringLiteral("glass-card"));
    // The colour tokens go through mapSheet first and %1 is filled in afterwards. The selector
    // keeps the border off the child widgets, but it matches by object name: whoever renames a
    // card must rewrite the selector too, as craftCard and baseCard do.
    setStyleSheet(mapSheet(QStringLiteral("#glass-card { background: @glass/f0; border: 1px solid %1; border-radius: 14px; }"))
                      .arg(cssColour(border)));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    QColor glow = accent;
    glow.setAlphaF(0.25f);
    shadow->setColor(glow);
    shadow->setBlurRadius(24);
    // With no offset the shadow spreads evenly to all sides and looks like a glow in the accent
    // colour.
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 10, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header_ = header;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(panelLabel(title, MapLook::current().text, 18, true, this));
    // An empty label would still take up height and spacing under the title, so none is made.
    if (!subtitle.isEmpty()) {
        auto* sub = panelLabel(subtitle, accent, 11, true, this);
        sub->setWordWrap(true);
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    auto* close = panelClose(this, QStringLiteral("card-close"));
    connect(close, &QToolButton::clicked, this, &GlassCard::closeRequested);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    column->addLayout(body_);
}

// Both inserts go to index 0, so the later one ends up in front: image, gap of 10, titles, close
// button. The other order would put the gap at the card's edge. The card becomes the image's
// parent and deletes it with itself. A second call would add another image before the first.
void GlassCard::setLeading(QWidget* image)
{
    image->setParent(this);
    header_->insertSpacing(0, 10);
    header_->insertWidget(0, image, 0, Qt::AlignTop);
}

namespace MapPanels {

// Reads the craft only while building, so the card shows the state at now and must be built again
// for a later fix. Empty parts are left out of the subtitle so that no separator stands alone: a
// model and a base without a callsign give "MODEL · BASE".
GlassCard* craftCard(Repo& /*repo*/, const Craft& craft, const QDateTime& now, QWidget* parent)
{
    QStringList subtitle;
    if (const QString model = craft.helicopter.model(); !model.isEmpty()) subtitle << model.toUpper();
    if (craft.base) {
        subtitle << craft.base->name().toUpper();
        if (const QString cs = craft.base->callsign(); !cs.isEmpty()) subtitle << cs;
    }
    // The fix and its callsign are both optional, so each is tested before it is read; an empty
    // callsign counts as none.
    if (craft.fix && craft.fix->callsign && !craft.fix->callsign->isEmpty())
        subtitle << QStringLiteral("Squawking as ") + *craft.fix->callsign;
    auto* card = new GlassCard(craft.colour(), craft.helicopter.registration(), subtitle.join(QStringLiteral(" · ")), parent);
    card->setObjectName(QStringLiteral("craft-card"));
    // After the rename the old selector would match nothing and the card would lose its background
    // and border, so the sheet is rewritten to the new name.
    card->setStyleSheet(card->styleSheet().replace(QStringLiteral("#glass-card"), QStringLiteral("#craft-card")));
    auto* status = panelLabel(MapAircraft::statusLine(craft, now), craft.colour(), 12, true, card);
    status->setObjectName(QStringLiteral("craft-status"));
    card->body()->addWidget(status);
    if (craft.fix) {
        const AircraftFix& f = *craft.fix;
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(6);
        const QString dash = QStringLiteral("—");
        // On the ground wins over a reported altitude: a fix with onGround set and 1250 ft shows
        // "GND". In the air the same fix shows "1250 ft", and one without an altitude shows the
        // dash.
        tiles->addWidget(miniTile(QStringLiteral("Altitude"),
                                  f.onGround ? QStringLiteral("GND")
                                  : f.altitudeFt ? QString::number(*f.altitudeFt) + QStringLiteral(" ft") : dash,
                                  card));
        tiles->addWidget(miniTile(QStringLiteral("Speed"),
                                  f.speedKt ? QString::number(std::llround(*f.speedKt)) + QStringLiteral(" kt") : dash, card));
        // Rounded to whole degrees and padded with zeros to three digits, so 7.4 becomes "007°"
        // and 84.6 becomes "085°".
        tiles->addWidget(miniTile(QStringLiteral("Track"),
                                  f.trackDeg ? QStringLiteral("%1°").arg(std::llround(*f.trackDeg), 3, 10, QLatin1Char('0')) : dash,
                                  card));
        tiles->addWidget(miniTile(QStringLiteral("Seen"), MapAircraft::when(f.at, now), card));
        card->body()->addLayout(tiles);
        // Four decimals are about 11 metres in latitude. The format is fixed, so trailing zeros
        // stay: 46.05 reads "46.0500".
        card->body()->addWidget(panelLabel(QString::number(f.lat, 'f', 4) + QStringLiteral(", ") + QString::number(f.lon, 'f', 4)
                                               + QStringLiteral(" · ") + f.source,
                                           MapLook::current().muted, 10, false, card));
    } else {
        auto* none = panelLabel(QStringLiteral("The tracking network has not received this helicopter since the map was "
                                               "switched on. It appears as soon as it flies with its transponder on in an "
                                               "area the network covers."),
                                MapLook::current().muted, 11, false, card);
        // Without wrapping, this long text would ask for a card as wide as the whole line.
        none->setWordWrap(true);
        card->body()->addWidget(none);
    }
    return card;
}

// The aircraft pointers are borrowed: they must not be null and have to stay valid until this
// returns. No handler keeps them, so the list behind them may change afterwards.
GlassCard* baseCard(const Base& base, const BaseCardInputs& inputs, QWidget* parent)
{
    QStringList subtitle;
    if (const QString cs = base.callsign(); !cs.isEmpty()) subtitle << cs;
    if (!inputs.activities.isEmpty()) subtitle << inputs.activities;
    if (const QStringList icaos = base.icaos(); !icaos.isEmpty()) subtitle << icaos.join(QStringLiteral(" · "));
    const QColor cyan = MapLook::current().accent;
    auto* card = new GlassCard(cyan, base.name().toUpper(), subtitle.join(QStringLiteral(" · ")), parent);
    card->setObjectName(QStringLiteral("base-card"));
    card->setStyleSheet(card->styleSheet().replace(QStringLiteral("#glass-card"), QStringLiteral("#base-card")));
    // Needs both the repository and a logo id. The logo is made without a parent, and setLeading
    // hands it to the card.
    if (inputs.repo && base.logoId()) {
        auto* logo = new BaseLogo(*inputs.repo, base.record(), 40);
        logo->setObjectName(QStringLiteral("base-card-logo"));
        card->setLeading(logo);
    }
    if (inputs.enter) {
        auto* enter = new QToolButton(card);
        enter->setObjectName(QStringLiteral("base-enter"));
        enter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        enter->setIcon(materialIcon(QStringLiteral("door_front"), cyan));
        enter->setText(QStringLiteral("Enter the building"));
        enter->setAutoRaise(true);
        enter->setCursor(Qt::PointingHandCursor);
        enter->setStyleSheet(mapSheet(QStringLiteral("QToolButton { color: @accent; font-weight: bold; background: transparent; }")));
        // Copies the callback, because inputs belongs to the caller and may be gone by the time of
        // a click. The test above has already ruled out an empty one.
        QObject::connect(enter, &QToolButton::clicked, card, [open = inputs.enter] { open(); });
        card->body()->addWidget(enter, 0, Qt::AlignLeft);
    }
    if (inputs.mayManage) {
        auto* hint = panelLabel(QStringLiteral("Right-click or press and hold the pin, then \"Move pin\"."),
                                MapLook::current().amber, 11, false, card);
        hint->setObjectName(QStringLiteral("base-move-hint"));
        hint->setWordWrap(true);
        card->body()->addWidget(hint);
    }
    if (inputs.aircraft.isEmpty()) {
        card->body()->addWidget(panelLabel(QStringLiteral("No helicopter assigned to this base."), MapLook::current().muted, 11, false, card));
    }
    for (const Craft* craft : inputs.aircraft) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(panelLight(craft->colour(), 7, card));
        row->addWidget(panelLabel(craft->helicopter.registration(), MapLook::current().text, 12, true, card));
        // An optional without a value equals no string, so no row gets the mark while the duty
        // helicopter is unknown.
        if (inputs.dutyHelicopterId == craft->helicopter.id()) row->addWidget(new DutyHeliMark(13, false, card));
        const QString line = MapAircraft::statusLine(*craft, inputs.now);
        auto* status = panelLabel(line, craft->colour(), 11, false, card);
        // The status does not wrap, so the tooltip keeps the whole line readable where the row is
        // too narrow for it.
        status->setToolTip(line);
        row->addWidget(status, 1);
        card->body()->addLayout(row);
    }
    return card;
}

// Count, open state and duty registration are fixed at construction, so a change of any of them
// needs a new button. The wide form lays child labels over a button without text; the narrow one
// uses the button's own icon and text, with only the chevron laid over it.
QWidget* fleetToggle(bool wide, int count, bool open, const std::optional<QString>& dutyRegistration,
                     std::function<void()> toggle, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("fleet-toggle"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    QString text;
    if (wide) {
        // A header row: "FLEET", the count, the duty mark with its registration, the chevron at the end.
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(14, 8, 10, 8);
        row->setSpacing(8);
        auto* title = panelLabel(QStringLiteral("FLEET"), MapLook::current().text, 13, true, button);
        title->setObjectName(QStringLiteral("fleet-toggle-title"));
        row->addWidget(title);
        row->addWidget(panelLabel(QString::number(count), MapLook::current().muted, 13, true, button));
        if (!open && dutyRegistration) {
            auto* mark = new DutyHeliMark(14, false, button);
            mark->setObjectName(QStringLiteral("fleet-toggle-duty-mark"));
            row->addWidget(mark);
            auto* reg = panelLabel(*dutyRegistration, MapLook::current().text, 12, true, button);
            reg->setObjectName(QStringLiteral("fleet-toggle-duty"));
            row->addWidget(reg);
        }
        row->addStretch(1);
        row->addWidget(new IconLabel(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20, MapLook::current().text, button));
        // The labels cover the button and would take the clicks meant for it. This must come after
        // the last child is added, since later ones would not be reached.
        for (QWidget* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The wide button has no text of its own, so assistive tools need a name set for them.
        button->setAccessibleName(QStringLiteral("FLEET %1").arg(count));
        // A tool button's size hint counts its own icon and text, not a layout set on it, so the
        // height has to come from the row.
        button->setMinimumHeight(row->sizeHint().height());
    } else {
        // An open list gives "FLEET". Closed, the duty registration takes the place of the count;
        // without one, five aircraft give "FLEET 5".
        text = open ? QStringLiteral("FLEET") : dutyRegistration ? *dutyRegistration : QStringLiteral("FLEET %1").arg(count);
        button->setIcon(materialIcon(QStringLiteral("flight"), MapLook::current().text));
        // The chevron at the end of the pill, in the room its padding keeps.
        auto* row = new QHBoxLayout(button);
        // The chevron of size 18 and this margin of 10 take 28 of the 36 pixels of right padding
        // set below, which leaves 8 between it and the text. Change these numbers together.
        row->setContentsMargins(0, 0, 10, 0);
        row->addStretch(1);
        auto* chevron = new IconLabel(open ? QStringLiteral("chevron_left") : QStringLiteral("expand_more"), 18, MapLook::current().text, button);
        chevron->setObjectName(QStringLiteral("fleet-toggle-chevron"));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
    }
    if (!wide) button->setText(text);
    button->setStyleSheet(mapSheet(QStringLiteral("QToolButton { color: @text; font-weight: bold; background: @glass/e6; "
                                                  "border: 1px solid @accent/55; border-radius: %1px; padding: 8px %2px 8px 14px; }"))
                              .arg(wide ? 12 : 22)
                              .arg(wide ? 14 : 36));
    QObject::connect(button, &QToolButton::clicked, button, [toggle] {
        if (toggle) toggle();
    });
    return button;
}

// Returns the barrier with the panel as its child; the caller gives it its size and shows it. The
// close callback is reached in three ways: a press on the barrier, the close button and a tap on a
// row.
QWidget* fleetDropdown(const QList<Craft>& crafts, const QDateTime& /*now*/, std::function<void()> close,
                       std::function<void(const Craft&)> select, std::function<void(const Craft&)> pick, QWidget* parent)
{
    auto* barrier = new FleetBarrier(close, parent);
    auto* panel = new QFrame(barrier);
    panel->setObjectName(QStringLiteral("fleet-dropdown"));
    panel->setStyleSheet(mapSheet(QStringLiteral("#fleet-dropdown { background: @glass/f0; border: 1px solid @accent/55; "
                                                 "border-radius: 14px; }")));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 12);
    auto* header = new QHBoxLayout;
    header->addWidget(panelLabel(QStringLiteral("FLEET"), MapLook::current().text, 14, true, panel));
    header->addWidget(panelLabel(QString::number(crafts.size()), MapLook::current().muted, 14, true, panel));
    header->addStretch(1);
    auto* closeButton = panelClose(panel, QStringLiteral("fleet-dropdown-close"));
    QObject::connect(closeButton, &QToolButton::clicked, panel, [close] {
        if (close) close();
    });
    header->addWidget(closeButton);
    column->addLayout(header);
    auto* scroll = new QScrollArea(panel);
    // Lets the list take the width of the scroll area, so the rows stretch with the panel.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const Craft& craft : crafts) {
        const QString id = craft.helicopter.id();
        rows->addWidget(new FleetRow(
            craft,
            [close, select, crafts, id] {
                // The list is closed before the craft is selected. The craft comes from the copy
                // taken when the list was built, so select receives its state of that moment, not
                // a newer one. It is called for each entry with this id, so ids should be unique
                // in the list.
                if (close) close();
                for (const Craft& c : crafts)
                    if (c.helicopter.id() == id && select) select(c);
            },
            [pick, craft] {
                // Unlike a tap, picking a type does not close the list here.
                if (pick) pick(craft);
            },
            list));
    }
    // Takes up the spare height, so that a few rows stay together at the top instead of spreading
    // over the panel.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // Placed by the barrier's size: top centre, 56 below the top, at most 380 wide and 72 % high.
    class Placer : public QObject {
    public:
        // The barrier is the parent, so the filter lives exactly as long as the widget it watches.
        Placer(QWidget* barrier, QWidget* panel) : QObject(barrier), panel_(panel) { barrier->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                auto* b = static_cast<QWidget*>(watched);
                // A barrier of 360 x 640 gives a width of 336 with 12 free on each side, and a
                // long list gets int(460.8) = 460 in height. A short list still asks for 120. On a
                // barrier only 200 high, the last limit, 200 - 68 = 132, beats the 72 percent
                // (144), so the panel ends 12 above the lower edge.
                const int w = std::min(380, b->width() - 24);
                const int h = std::min(int(b->height() * 0.72), std::max(120, panel_->sizeHint().height()));
                panel_->setGeometry((b->width() - w) / 2, 56, w, std::min(h, b->height() - 68));
            }
            // The filter only looks on; returning true would keep the resize and show events from
            // the barrier.
            return false;
        }

    private:
        QWidget* panel_;
    };
    new Placer(barrier, panel);
    return barrier;
}

// The registration is written into the text once, so following another aircraft needs a new chip.
// An empty stop leaves the chip without effect when tapped.
QWidget* followChip(const QString& registration, std::function<void()> stop, QWidget* parent)
{
    auto* chip = new QToolButton(parent);
    chip->setObjectName(QStringLiteral("follow-chip"));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setIcon(materialIcon(QStringLiteral("my_location"), MapLook::current().accent));
    chip->setText(QStringLiteral("Following ") + registration + QStringLiteral("  ·  tap to stop"));
    chip->setStyleSheet(mapSheet(QStringLiteral("QToolButton { color: @text; font-weight: bold; background: @glass/e6; "
                                                "border: 1px solid @accent/88; border-radius: 16px; padding: 6px 14px; }")));
    QObject::connect(chip, &QToolButton::clicked, chip, [stop] {
        if (stop) stop();
    });
    return chip;
}

} // namespace MapPanels
