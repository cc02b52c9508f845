/*
 * Shows the simulator as a title above a canvas and redraws the whole canvas after a change of
 * state. A tap runs an action made by act(), which alters the shared state and then calls back
 * into Aw169Screen::rebuild(). That asks Aw169Pages::screen() for a fresh list of items and hands
 * it to the canvas. The drawing helpers append to the member list out_ in painting order, and
 * several callers then adjust out_.back(), so such edits must directly follow the call that added
 * the item. State, canvas and pages all have to exist before the first rebuild.
 */
#include "ui/simulator/aw169_screen.h"

#include "ui/simulator/aw169_canvas.h"
#include "ui/simulator/aw169_pages.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Aw169Ui;

// --- screen ---

Aw169Screen::Aw169Screen(QWidget* parent) : QWidget(parent), state_(std::make_unique<Aw169State>())
{
    // The style sheet below selects by this name and by the title's name, so they have to be
    // changed together.
    setObjectName(QStringLiteral("aw169-screen"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#aw169-screen { background: black; }"
                                 " QLabel#aw169-title { color: white; background: black; padding: 12px 16px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("AW169 simulator"), this);
    title->setObjectName(QStringLiteral("aw169-title"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    canvas_ = new Aw169Canvas(this);
    // The stretch factor gives the canvas the spare height, while the title keeps its own.
    layout->addWidget(canvas_, 1);
    // The pages work on the same state object that change() edits, and they know the screen only
    // through the callback. The canvas has to be created earlier, because rebuild() uses it.
    pages_ = std::make_unique<Aw169Pages>(*state_, this, [this] { rebuild(); });
    // No action has run yet, so the first set of items has to be requested here.
    rebuild();
}

// Defined here, where the pages header is included, so that the unique_ptr members are destroyed
// with their types complete.
Aw169Screen::~Aw169Screen() = default;

// Edits made through this reference do not redraw anything. Use change() when the canvas should
// follow.
Aw169State& Aw169Screen::state() { return *state_; }

void Aw169Screen::change(const std::function<void(Aw169State&)>& apply)
{
    // The redraw comes once, after apply has finished, so several edits in one call appear
    // together.
    apply(*state_);
    rebuild();
}

// The whole list is replaced instead of being updated in place. Colours, lamps and disabled flags
// that were fixed when an item was built are refreshed this way.
void Aw169Screen::rebuild() { canvas_->setItems(pages_->screen()); }

// --- drawing helpers ---

std::function<void()> Aw169Pages::act(std::function<void()> f)
{
    // Wraps a state change so that the redraw always follows it. The order matters: a rebuild
    // before f() would show the old values.
    return [f = std::move(f), rebuild = rebuild_] {
        f();
        rebuild();
    };
}

std::function<void()> Aw169Pages::go(Aw169Page page, const QString& title)
{
    // Changing page is an ordinary state change, so it goes through act() as well. Page and title
    // are copied into the action, which runs later.
    return act([this, page, title] { s.go(page, title); });
}

void Aw169Pages::btn(double x, double y, double w, double h, Btn b)
{
    EdcuButton key{.label = b.label,
                   .icon = b.icon,
                   .iconColor = b.iconColor,
                   .onTap = b.onTap,
                   .lit = b.lit,
                   .bar = b.bar,
                   .disabled = b.disabled,
                   .fs = b.fs,
                   .trailing = b.trailing};
    // With page set, the coordinates go through pageRect(). Without it they are taken as they
    // stand, which is what the home keys and the ALERT key use.
    add(key.at(b.page ? pageRect(x, y, w, h) : QRectF(x, y, w, h)));
}

void Aw169Pages::back(std::function<void()> onTap, double x, double y)
{
    btn(x, y, 110, 96, {.icon = QStringLiteral("undo"), .iconColor = QColor(0x19, 0x76, 0xD2), .onTap = std::move(onTap)});
    // The key shows just an icon, so its text is supplied here.
    out_.back().text = QStringLiteral("BACK");
}

void Aw169Pages::rect(double x, double y, double w, double h, const QColor& color, std::optional<QColor> border, double bw)
{
    add(simBox(pageRect(x, y, w, h), color, border, bw));
}

void Aw169Pages::bar(const QColor& top, const QColor& bottom, double x, double y, double w, double h)
{
    add(simGradient(pageRect(x, y, w, h), top, bottom));
}

void Aw169Pages::field(const QString& text, double x, double y, double w, double h, const QColor& bg, const QColor& color, double size)
{
    SimItem item = simBox(pageRect(x, y, w, h), bg, QColor(0x99, 0x99, 0x99), 1);
    item.kind = QStringLiteral("field");
    item.text = text;
    // The box's own paint function is saved before item.paint is replaced. The new function calls
    // it first and then writes the text over it, with a margin of 4 on the left and right.
    SimPaint box = item.paint;
    item.paint = [box, text, color, size](QPainter& p, const QRectF& r) {
        box(p, r);
        edcuText(p, r.adjusted(4, 0, -4, 0), text, size, color, Qt::AlignCenter, 400, 1, true);
    };
    add(item);
}

void Aw169Pages::label(double x, double y, const QString& text, double size, const QColor& color, std::optional<double> width, int align)
{
    add(simLabel(x, y, text, size, color, width, align));
}

void Aw169Pages::chrome(const QString& title, const QColor& top, const QColor& bottom)
{
    // The title bar covers 12 to 46 and the background 46 to 650. Since the background fills the
    // page, call this before adding the contents.
    add(simTitleBar(pageRect(0, 12, 905, 34), title));
    bar(top, bottom, 0, 46, 905, 604);
}

void Aw169Pages::scrollBar(int page, int count, double x, double y, double h)
{
    // The bar is full on the first page and shrinks with each further one: with 4 pages, page 1
    // gives 1 - 1/4 = 0.75 and page 3 gives 0.25. A count of one or less gives a full bar and
    // avoids dividing by zero. The casts keep the division from being cut to a whole number.
    const double fill = count <= 1 ? 1.0 : 1.0 - double(page) / double(count);
    SimItem item = simPainted(pageRect(x, y, 22, h), QStringLiteral("scroll"), [fill](QPainter& p, const QRectF& r) {
        const QColor frame(255, 255, 255, 138);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * fill), QColor(255, 255, 255, 179));
        p.setPen(QPen(frame, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    });
    item.text = QString::number(fill, 'f', 4);
    add(item);
}

void Aw169Pages::pager(int page, int count, std::function<void(int)> onChange, double x, double yUp, double yDown, double h, double w)
{
    // Wraps the caller's onChange in act(), so callers store the new page and need not redraw
    // themselves.
    const auto step = [this, onChange](int to) { return act([onChange, to] { onChange(to); }); };
    // Pages count from zero. At either end the key gets an empty action: with 3 pages, page 0 has
    // no UP action and page 2 no DOWN action, and a single page has neither. The empty
    // std::function is spelled out so that both branches have the same type.
    btn(x, yUp, w, h, {.icon = QStringLiteral("arrow_upward"), .iconColor = QColor(Qt::black),
                       .onTap = page >= 1 ? step(page - 1) : std::function<void()>()});
    out_.back().text = QStringLiteral("UP");
    btn(x, yDown, w, h, {.icon = QStringLiteral("arrow_downward"), .iconColor = QColor(Qt::black),
                         .onTap = page < count - 1 ? step(page + 1) : std::function<void()>()});
    out_.back().text = QStringLiteral("DOWN");
    // Centred in the gap between the keys. With 180, 375 and a height of 96 the middle is 325.5,
    // so the text starts at 313.5. The number shown is one higher than the stored page.
    label(x, (yUp + yDown + h) / 2 - 12, QStringLiteral("pag %1/ %2").arg(page + 1).arg(count), 21, Qt::white, w, Qt::AlignHCenter);
}

// --- the canvas as a whole ---

SimItems Aw169Pages::screen()
{
    // The previous call moved the list away, which leaves the member valid but with unspecified
    // contents. Clearing it gives a known empty start.
    out_.clear();
    add(simBox(QRectF(0, 0, canvasWidth, canvasHeight), Qt::black));
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new page. A value without a case would get just the background, the menu bar and the
    // frequency strip.
    switch (s.page) {
    case Aw169Page::home: home(); break;
    case Aw169Page::elec: elecPage(); break;
    case Aw169Page::fuel: fuelPage(); break;
    case Aw169Page::hyd: hydPage(); break;
    case Aw169Page::ecs: ecsPage(); break;
    case Aw169Page::light: lightPage(); break;
    case Aw169Page::breakers: breakersPage(); break;
    case Aw169Page::test: testPage(); break;
    case Aw169Page::misc: miscPage(); break;
    case Aw169Page::tune: tuneSelect(); break;
    case Aw169Page::tuneDetail: tuneDetail(); break;
    case Aw169Page::direct: directPage(); break;
    case Aw169Page::fpl: fplPage(); break;
    case Aw169Page::maint: maintPage(); break;
    case Aw169Page::utils: utilsPage(); break;
    case Aw169Page::utilsTuning: utilsTuning(); break;
    case Aw169Page::other: otherPage(); break;
    }
    // The home page has its own keys for these destinations, so it goes without the menu bar. The
    // frequency strip is added on every page.
    if (s.page != Aw169Page::home) menuBar();
    freqStrip();
    // A member is not moved implicitly on return, so without std::move the whole list would be
    // copied.
    return std::move(out_);
}

void Aw169Pages::menuBar()
{
    struct Tab {
        const char* label;
        const char* icon;
        QColor color;
        Aw169Page page;
    };
    const Tab tabs[] = {
        {"ELEC", "bolt", QColor(0xFF, 0xC1, 0x07), Aw169Page::elec},
        {"FUEL", "local_gas_station", QColor(0x4C, 0xAF, 0x50), Aw169Page::fuel},
        {"HYD", "oil_barrel", QColor(0x4C, 0xAF, 0x50), Aw169Page::hyd},
        {"LIGHT", "lightbulb", QColor(0xFF, 0x98, 0x00), Aw169Page::light},
        {"DIRECT\nTO", "navigation", QColor(0x4F, 0xC3, 0xF7), Aw169Page::direct},
        {"HOME", "home", QColor(0x8D, 0x6E, 0x63), Aw169Page::home},
    };
    // The bound has to match the number of entries in tabs. Keys are 107 apart and 104 high, so
    // the last one spans 655 to 759.
    for (int i = 0; i < 6; ++i) {
        const Tab& t = tabs[i];
        const bool current = t.page != Aw169Page::home && s.page == t.page;
        // t is captured by value, since the array is gone by the time the item is painted. The
        // text pointers in the copy remain valid because they point to string literals.
        SimItem item = simPainted(QRectF(917, 120 + 107 * i, 112, 104), QStringLiteral("menu"),
                                  [t, current](QPainter& p, const QRectF& r) {
                                      QLinearGradient g(r.topLeft(), r.bottomLeft());
                                      g.setColorAt(0, QColor(0x55, 0x55, 0x55));
                                      g.setColorAt(1, QColor(0x0A, 0x0A, 0x0A));
                                      p.fillRect(r, g);
                                      p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), Qt::white);
                                      const double lw = current ? 4 : 2;
                                      p.fillRect(QRectF(r.left(), r.top(), lw, r.height()), current ? green : QColor(Qt::white));
                                      const QString label = QString::fromLatin1(t.label);
                                      const int lines = int(label.count(QLatin1Char('\n'))) + 1;
                                      const double labelH = 19 * 1.05 * lines;
                                      // Centres icon, gap and label as one block. For the two-line
                                      // "DIRECT\nTO" the label is 19 * 1.05 * 2 = 39.9 high and
                                      // the block 77.9, so it starts 38.95 above the centre. The
                                      // 38 added for the label below is the icon's 34 plus the gap
                                      // of 4.
                                      const double top = r.center().y() - (34 + 4 + labelH) / 2;
                                      p.setRenderHint(QPainter::Antialiasing, true);
                                      paintMaterialIcon(p, QRectF(r.center().x() - 17, top, 34, 34), QString::fromLatin1(t.icon), t.color);
                                      edcuText(p, QRectF(r.left(), top + 38, r.width(), labelH), label, 19, Qt::white, Qt::AlignHCenter);
                                  });
        item.text = QString::fromLatin1(t.label);
        item.lit = current;
        item.enabled = true;
        item.onTap = go(t.page);
        add(item);
    }
}

void Aw169Pages::freqStrip()
{
    const SimPower power = s.power();
    const auto tab = [this](const SimRadio& r, double x, double w, const QString& mode, const SimPower& p) {
        FreqTab t{.title = r.label, .value = r.activeText(p), .standby = r.fmt(r.standby), .subtitle = {}, .mode = mode,
                  .onTap = go(Aw169Page::tune)};
        add(t.at(QRectF(x, 8, w, 112)));
    };
    // The strip uses indexes 0 to 4 directly, so the list must hold at least five radios, and
    // their order decides which one appears where.
    const QList<SimRadio>& radios = s.radios.radios;
    tab(radios[0], 10, 142, {}, power);
    tab(radios[1], 158, 140, QStringLiteral("MAN"), power);
    tab(radios[2], 304, 140, QStringLiteral("MAN"), power);
    // The transponder is not in the radio list and its standby is used without formatting, so its
    // tab is filled in here instead of through the lambda.
    FreqTab xpdr{.title = QStringLiteral("XPDR"), .value = s.xpdr.activeText(power), .standby = s.xpdr.standby,
                 .subtitle = QStringLiteral("TCAS"), .mode = {}, .onTap = go(Aw169Page::tune)};
    add(xpdr.at(QRectF(450, 8, 140, 112)));
    // Added after the tab because it is written on top of it, at 94 within the tab's 8 to 120.
    add(simLabel(456, 94, s.xpdr.mode, 19, green, 100, Qt::AlignLeft, false, 600));
    out_.back().kind = QStringLiteral("xpdr-mode");
    tab(radios[3], 597, 140, {}, power);
    tab(radios[4], 743, 140, {}, power);
    btn(920, 8, 106, 106, {.label = QStringLiteral("ALERT"), .icon = QStringLiteral("warning"),
                           .iconColor = QColor(0, 0, 0, 138), .onTap = go(Aw169Page::test), .page = false});
}

// --- home and left-out pages ---

void Aw169Pages::home()
{
    const QColor panel(0x3A, 0x3A, 0x3A);
    add(simPanel(QRectF(28, 125, 570, 160), panel));
    add(simPanel(QRectF(28, 125, 142, 376), panel));
    // The two panels overlap to form an L shape. This box covers the edges that would otherwise
    // cross inside the corner.
    add(simBox(QRectF(31, 128, 142, 157), panel));
    add(simLabel(42, 137, QStringLiteral("AIRCRAFT MANAGEMENT"), 21, Qt::white, 400, Qt::AlignLeft, false));
    // Keys for pages that are not modelled all lead to one page and differ just in the title they
    // pass along.
    const auto other = [this](const char* title) { return go(Aw169Page::other, QString::fromLatin1(title)); };
    // Filled by position, so the order of the members matters. The last two may be left out: PERF
    // and FIX give an empty tap and a single true for disabled, while BACKUP passes false and true
    // to get the bar.
    struct Key {
        const char* label;
        const char* icon;
        QColor color;
        double x, y, w, h;
        std::function<void()> tap;
        bool disabled = false;
        bool bar = false;
    };
    const QColor blueGrey(0x60, 0x7D, 0x8B), teal(0x00, 0x96, 0x88);
    const Key keys1[] = {
        {"INIT", "flight", QColor(0xE5, 0x39, 0x35), 40, 172, 128, 98, other("INIT")},
        {"AVIONICS", "monitor", QColor(0, 0, 0, 138), 180, 172, 128, 98, go(Aw169Page::tune)},
        {"SETTINGS", "settings", blueGrey, 318, 172, 128, 98, other("SETTINGS")},
        {"TEST", "check", QColor(0x4C, 0xAF, 0x50), 456, 172, 128, 98, go(Aw169Page::test)},
        {"TRIM", "compare_arrows", teal, 40, 283, 128, 98, other("TRIM")},
        {"MAINT", "build", teal, 40, 393, 128, 98, go(Aw169Page::maint)},
    };
    const auto place = [this](const Key& k) {
        btn(k.x, k.y, k.w, k.h, {.label = QString::fromLatin1(k.label), .icon = QString::fromLatin1(k.icon), .iconColor = k.color,
                                 .onTap = k.tap, .bar = k.bar, .disabled = k.disabled, .page = false});
    };
    for (const Key& k : keys1) place(k);
    add(simHeliPicture(QRectF(250, 300, 390, 160)));
    add(simLabel(520, 300, QStringLiteral("AW169"), 28, Qt::white, 120, Qt::AlignLeft, false));
    add(simPanel(QRectF(232, 478, 435, 286), panel));
    add(simLabel(243, 484, QStringLiteral("FMS   DB: 1408 EUR LILE02"), 21, Qt::white, 410, Qt::AlignLeft, false));
    // A lighter grey than the unit's, to read on the panel.
    add(simLabel(243, 512, QStringLiteral("From:  01/10/2014      To:  31/10/2014"), 19, QColor(0xA8, 0xA8, 0xA8), 410,
                 Qt::AlignLeft, false));
    const QColor grey(0x9E, 0x9E, 0x9E), blue(0x19, 0x76, 0xD2);
    const Key keys2[] = {
        {"ACTIVE FPL", "map", QColor(0xFF, 0x98, 0x00), 250, 540, 126, 98, go(Aw169Page::fpl)},
        {"PROGRESS", "flight_takeoff", QColor(0x4C, 0xAF, 0x50), 388, 540, 130, 98, other("PROGRESS")},
        {"DIRECT TO", "navigation", blue, 527, 540, 130, 98, go(Aw169Page::direct)},
        {"NAV", "table_chart", blue, 250, 652, 126, 98, other("NAV DATABASE")},
        {"PERF", "show_chart", grey, 388, 652, 130, 98, {}, true},
        {"FIX", "place", grey, 527, 652, 130, 98, {}, true},
        {"UTILITIES", "work", QColor(0xE5, 0x39, 0x35), 42, 652, 128, 100, go(Aw169Page::utils)},
    };
    for (const Key& k : keys2) place(k);
    add(simPanel(QRectF(710, 125, 290, 486), panel));
    add(simLabel(710, 133, QStringLiteral("AIRCRAFT SYSTEM"), 21, Qt::white, 290, Qt::AlignHCenter, false));
    const Key keys3[] = {
        {"MISC", "ac_unit", blue, 725, 175, 128, 100, go(Aw169Page::misc)},
        {"ELEC", "bolt", QColor(0xFF, 0xC1, 0x07), 863, 175, 128, 100, go(Aw169Page::elec)},
        {"ECS", "severe_cold", QColor(0x4F, 0xC3, 0xF7), 725, 283, 128, 100, go(Aw169Page::ecs)},
        {"FUEL", "local_gas_station", QColor(0x4C, 0xAF, 0x50), 863, 283, 128, 100, go(Aw169Page::fuel)},
        {"BREAKERS", "grid_view", QColor(0, 0, 0, 222), 725, 391, 128, 100, go(Aw169Page::breakers)},
        {"HYD", "oil_barrel", QColor(0x4C, 0xAF, 0x50), 863, 391, 128, 100, go(Aw169Page::hyd)},
        {"KITS", "inventory_2", QColor(0x8D, 0x6E, 0x63), 725, 499, 128, 100, other("KITS")},
        {"LIGHT", "lightbulb", QColor(0xFF, 0x98, 0x00), 863, 499, 128, 100, go(Aw169Page::light)},
    };
    for (const Key& k : keys3) place(k);
    add(simPanel(QRectF(785, 622, 150, 142), panel));
    add(simLabel(785, 628, QStringLiteral("COMMS NAV"), 21, Qt::white, 150, Qt::AlignHCenter, false));
    place({"BACKUP", "horizontal_rule", blueGrey, 797, 656, 126, 100, other("COMMS NAV BACKUP"), false, true});
}

void Aw169Pages::otherPage()
{
    // s.title is the title handed to go() by the key that led here, so one method serves all those
    // keys.
    chrome(s.title);
    label(30, 100, QStringLiteral("This page of the real unit is not part of the training model.\nUse HOME to go back."), 21,
          Qt::white, 700);
    back(go(Aw169Page::home), 780, 545);
}
