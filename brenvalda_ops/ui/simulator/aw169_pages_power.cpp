// The ELECTRIC, BREAKERS, LIGHT and ECS pages.

#include "ui/simulator/aw169_pages.h"

#include <QPainter>
#include <QPainterPath>

using namespace Aw169Ui;

namespace {

// The level ramp of the dimmers and flows: a triangle rising to the right, filled up to the level.
SimPaint powerRamp(double level, bool live)
{
    // The closure holds copies of level and live, so a ramp shows the values from the time its
    // item was built. A changed level becomes visible with a new item.
    return [level, live](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path(r.bottomLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.bottomRight());
        path.closeSubpath();
        p.fillPath(path, QColor(0x22, 0x22, 0x22));
        // The lit share is the triangle up to the level's x, filled as such: a clip would cost
        // more than the whole ramp at a large scale.
        const double x = r.left() + r.width() * std::clamp(level, 0.0, 1.0);
        QPainterPath lit(r.bottomLeft());
        // The slope meets the level at a height in proportion to it: with 240 by 76 and a level of
        // 0.5, x is 120 from the left and the edge is 38 above the bottom. The lower bound on the
        // width avoids a division by zero for an empty rectangle.
        lit.lineTo(x, r.bottom() - r.height() * (x - r.left()) / std::max(r.width(), 1e-9));
        lit.lineTo(x, r.bottom());
        lit.closeSubpath();
        p.fillPath(lit, live ? green : QColor(0x55, 0x77, 0x55));
        p.setPen(QPen(QColor(255, 255, 255, 179), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
}

// Wraps the ramp as an item that also carries its level as text and its colour, so both can be
// read without painting. The text has two decimals, 0.4 giving "0.40", and is not clamped as the
// painted level is. The colours must match those in powerRamp.
SimItem powerRampItem(const QRectF& r, double level, bool live)
{
    SimItem item = simPainted(r, QStringLiteral("ramp"), powerRamp(level, live), live);
    item.text = QString::number(level, 'f', 2);
    item.color = live ? green : QColor(0x55, 0x77, 0x55);
    return item;
}

// Draws an outline from fractions of the given rectangle, so it follows any size. Radii are taken
// from the width alone, which keeps circles round in a tall box. At 220 wide the body is 110 wide
// with a corner radius of 55, half its width, so its ends are half circles.
void powerTopView(QPainter& p, const QRectF& r)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(r.topLeft());
    const double w = r.width(), h = r.height();
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(QPointF(0.25 * w, 0.02 * h), QPointF(0.75 * w, 0.64 * h)), 0.25 * w, 0.25 * w);
    p.drawLine(QPointF(0.5 * w, 0.64 * h), QPointF(0.5 * w, 0.98 * h));
    p.drawRect(QRectF(QPointF(0.05 * w, 0.70 * h), QPointF(0.95 * w, 0.75 * h)));
    p.drawEllipse(QPointF(0.36 * w, 0.22 * h), 0.07 * w, 0.07 * w);
    p.drawEllipse(QPointF(0.64 * w, 0.22 * h), 0.07 * w, 0.07 * w);
    p.drawRect(QRectF(QPointF(0.30 * w, 0.55 * h), QPointF(0.70 * w, 0.61 * h)));
}

} // namespace

// --- ELECTRIC ---

void Aw169Pages::elecPage()
{
    // Builds a diagram whose line colours come from the electrical state, with the switches among
    // the lines. The live flags are worked out once per build, and every tap goes through act, so
    // the drawing follows a switch with the next build.
    SimElectrical& e = s.elec;
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("ELECTRIC")));
    bar(QColor(0x55, 0x55, 0x55), Qt::black, 0, 46, 905, 590);
    // Two buttons share one flag: OVRD writes false and AUTO writes true, so exactly one of them
    // is lit and a second tap on it changes nothing. The actions keep the pointer to the flag,
    // which must therefore point into the lasting state and not to a local.
    const auto pair = [this](const char* name, double xOvrd, double xAuto, bool* field, double y, double h) {
        btn(xOvrd, y, 100, h, {.label = QStringLiteral("OVRD"), .onTap = act([field] { *field = false; }), .lit = !*field, .bar = true});
        // Several pairs carry the same labels, so the item's text gets the name in front, as in
        // "BUS TIE OVRD", to tell them apart.
        out_.back().text = QStringLiteral("%1 OVRD").arg(QLatin1String(name));
        btn(xAuto, y, 100, h, {.label = QStringLiteral("AUTO"), .onTap = act([field] { *field = true; }), .lit = *field, .bar = true});
        out_.back().text = QStringLiteral("%1 AUTO").arg(QLatin1String(name));
    };
    pair("NON ESS L", 50, 152, &e.nonEssLAuto, 78, 92);
    pair("BUS TIE", 297, 400, &e.busTieAuto, 78, 92);
    btn(514, 78, 100, 92, {.label = QStringLiteral("RESET"), .onTap = act([&e] { e.resetNonEss(); })});
    pair("NON ESS R", 650, 758, &e.nonEssRAuto, 78, 92);

    // One bus stands for each part of the drawing: NONESS1 colours the left side, NONESS3 the
    // right side and MAIN1 the stubs between the rings.
    const bool nonL = e.busLive(QStringLiteral("NONESS1")), nonR = e.busLive(QStringLiteral("NONESS3"));
    const bool main = e.busLive(QStringLiteral("MAIN1")), tie = e.busTieDrawnLive(), gen = e.genBusDrawnLive();
    // Bus bars, droppers and stubs.
    line(45, 186, 250, 186, 6, nonL);
    line(285, 186, 628, 186, 6, tie);
    line(650, 186, 880, 186, 6, nonR);
    label(45, 194, QStringLiteral("NON ESS L"), 20);
    label(285, 194, QStringLiteral("BUS TIE"), 20);
    label(650, 194, QStringLiteral("NON ESS R"), 20, Qt::white, 230, Qt::AlignRight);
    // Each entry pairs the x of a dropper with the flag that colours it, so a line and its foot
    // cannot disagree.
    const std::pair<double, bool> drops[] = {{205, nonL}, {455, tie}, {703, nonR}};
    for (const auto& [x, live] : drops) {
        // The dropper runs from the bus bar at 186 down to 305, and its foot is a bar 24 wide just
        // below, at 310.
        line(x, 186, x, 305, 4, live);
        line(x - 12, 310, x + 12, 310, 4, live);
    }
    const std::pair<double, bool> rings[] = {{203, nonL}, {455, tie}, {703, nonR}};
    for (const auto& [x, live] : rings) {
        // Two rings 56 wide overlap by 12 around x: for x = 455 they span 405 to 461 and 449 to
        // 505. Subtracting 28, half the size, centres them on the line at y = 350.
        ring(x - 50, 350 - 28, 56, live);
        ring(x - 6, 350 - 28, 56, live);
    }
    line(133, 350, 150, 350, 4, nonL);
    // The stubs fill the gaps beside the rings, such as 380 to 402 before the bus tie rings that
    // start at 405. Moving a ring means moving its stubs too.
    for (const auto& [a, b] : {std::pair{258.0, 290.0}, {380.0, 402.0}, {508.0, 540.0}, {627.0, 650.0}}) line(a, 350, b, 350, 4, main);
    line(757, 350, 780, 350, 4, nonR);
    label(84, 330, QStringLiteral("NON\nESS L"), 16);
    label(786, 330, QStringLiteral("NON\nESS R"), 16);
    label(262, 318, QStringLiteral("MAIN"), 16);
    label(590, 318, QStringLiteral("MAIN"), 16);
    label(425, 384, QStringLiteral("BUS\nTIE"), 16, Qt::white, 60, Qt::AlignHCenter);
    // Generator bus.
    line(338, 372, 338, 392, 4, gen);
    ring(310, 392, 56, gen);
    ring(310, 440, 56, gen);
    line(373, 392, 373, 497, 6, gen);
    line(380, 443, 712, 443, 4, gen);
    line(712, 443, 712, 525, 4, gen);
    line(540, 525, 878, 525, 4, gen);
    label(250, 420, QStringLiteral("GEN\nBUS"), 16);
    label(720, 500, QStringLiteral("GEN BUS"), 16);
    // Battery.
    line(338, 496, 338, 540, 4, e.batt);
    // The outline and the caption of the battery share this colour, and the line above it follows
    // the same flag.
    const QColor battColor = e.batt ? QColor(Qt::white) : dead;
    rect(283, 540, 106, 86, Qt::black, battColor, 2);
    label(283, 562, QStringLiteral("MAIN\nBATT"), 18, battColor, 106, Qt::AlignHCenter);
    pair("GEN BUS", 543, 650, &e.genBusAuto, 548, 90);
    btn(772, 548, 100, 90, {.label = QStringLiteral("RESET"), .onTap = act([&e] { e.resetGenBus(); })});
    out_.back().text = QStringLiteral("GEN BUS RESET");
    // Unlike the pairs, a source is a single button that inverts its flag on each tap, reading the
    // value at the time of the tap and not the one from the build.
    const auto source = [this](const char* name, double x, double y, bool* field) {
        btn(x, y, 60, 56, {.label = QLatin1String(name), .onTap = act([field] { *field = !*field; }), .lit = *field, .fs = 14});
    };
    source("GEN 1", 14, 396, &e.gen1);
    source("GEN 2", 78, 396, &e.gen2);
    source("BATT", 14, 458, &e.batt);
    source("EXT", 78, 458, &e.extPower);
    btn(14, 542, 122, 94, {.label = QStringLiteral("BREAKERS"), .icon = QStringLiteral("grid_view"), .onTap = go(Aw169Page::breakers)});
}

// --- BREAKERS ---

void Aw169Pages::breakersPage()
{
    SimBreakers& b = s.breakers;
    // Must come before the group and page are read: both are used as indices below, and
    // groups.at() needs one inside the list.
    b.clampPlace();
    const QStringList& groups = SimBreakers::groups();
    const QList<SimBreaker> rows = SimBreakers::rowsOf(groups.at(b.group));
    const int pages = b.pageCount();
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("BREAKERS")));
    rect(0, 46, 905, 606, Qt::black);
    // The strip shows up to three neighbouring groups from this one on. It can be moved apart from
    // the selection, so the selected group need not be among the tabs.
    const int first = b.stripStart();
    for (int i = 0; i < 3 && first + i < groups.size(); ++i) {
        const int g = first + i;
        const bool selected = g == b.group;
        SimItem tab = simPainted(pageRect(58 + 163 * i, 64, 161, 90), QStringLiteral("group"),
                                 [name = groups.at(g), selected](QPainter& p, const QRectF& r) {
                                     QLinearGradient grad(r.topLeft(), r.bottomLeft());
                                     grad.setColorAt(0, QColor(0x88, 0x88, 0x88));
                                     grad.setColorAt(1, QColor(0x33, 0x33, 0x33));
                                     p.fillRect(r, grad);
                                     if (selected) p.fillRect(QRectF(r.left(), r.bottom() - 4, r.width(), 4), green);
                                     edcuText(p, r, name, 20, Qt::white, Qt::AlignCenter, 400, 1, true);
                                 }, selected);
        tab.text = groups.at(g);
        tab.enabled = true;
        // Captures the group's own index g and not the position i on the strip, so the tab selects
        // the right group wherever the strip stands.
        tab.onTap = act([&b, g] { b.selectGroup(g); });
        add(tab);
    }
    // At either end of the strip the arrow stays in place but gets an empty action; the same
    // scheme serves the page arrows further down.
    btn(635, 56, 112, 94, {.icon = QStringLiteral("chevron_left"), .iconColor = QColor(Qt::black),
                           .onTap = b.canStripBack() ? act([&b] { b.stripBack(); }) : std::function<void()>()});
    out_.back().text = QStringLiteral("STRIP BACK");
    btn(768, 56, 112, 94, {.icon = QStringLiteral("chevron_right"), .iconColor = QColor(Qt::black),
                           .onTap = b.canStripForward() ? act([&b] { b.stripForward(); }) : std::function<void()>()});
    out_.back().text = QStringLiteral("STRIP FORWARD");
    rect(60, 170, 665, 480, QColor(0xCC, 0xCC, 0xCC));
    scrollBar(b.page, pages, 22, 175, 455);
    const SimPower power = s.power();
    // Ten breakers to a page. With 13 rows, page 1 starts at row 10 and the second condition stops
    // it after three tiles.
    for (int index = 0; index < 10 && b.page * 10 + index < rows.size(); ++index) {
        const SimBreaker row = rows.at(b.page * 10 + index);
        const bool tripped = !b.isClosed(row.name);
        // A tripped breaker is not counted as having a dead bus, so a tile shows one condition at
        // a time: red when tripped, else amber when its bus is dead, else grey.
        const bool deadBus = !tripped && !power.busLive(row.bus);
        const QColor fill = tripped ? QColor(0xFF, 0x6A, 0x6A) : deadBus ? QColor(0xFF, 0xC6, 0x6A) : QColor(0xCC, 0xCC, 0xCC);
        const QString second = tripped ? QStringLiteral("TRIPPED") : row.bus + QStringLiteral("  ") + row.amps + QStringLiteral("A");
        // Two columns, filled from left to right: index 5 is odd and goes to x = 435, in row 5 / 2
        // = 2 by integer division, so y = 175 + 192 = 367.
        SimItem tile = simPainted(pageRect(index % 2 == 0 ? 118 : 435, 175 + (index / 2) * 96, 240, 76), QStringLiteral("breaker"),
                                  [fill, name = row.name, second](QPainter& p, const QRectF& r) {
                                      p.fillRect(r, Qt::white);
                                      p.setPen(QPen(Qt::black, 3));
                                      p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
                                      const QRectF in = r.adjusted(4.5, 4.5, -4.5, -4.5);
                                      p.fillRect(in, fill);
                                      edcuText(p, QRectF(in.left() + 6, in.top() + 8, in.width() - 12, 24), name, 19, Qt::black,
                                               Qt::AlignLeft, 400, 1, true);
                                      edcuText(p, QRectF(in.left() + 6, in.top() + 38, in.width() - 12, 20), second, 13,
                                               QColor(0x22, 0x22, 0x22), Qt::AlignLeft);
                                  });
        tile.text = row.name;
        // The item repeats the second line and the fill colour, so the tile's condition can be
        // read from the list as well as seen on the canvas.
        tile.detail = second;
        tile.color = fill;
        tile.lit = !tripped;
        tile.enabled = true;
        // Holds the name by value, because the rows are local to this build while the action is
        // run later.
        tile.onTap = act([&b, name = row.name] { b.toggle(name); });
        add(tile);
    }
    btn(765, 172, 110, 96, {.icon = QStringLiteral("arrow_upward"), .iconColor = QColor(Qt::black),
                            .onTap = b.page >= 1 ? act([&b] { b.page -= 1; }) : std::function<void()>()});
    out_.back().text = QStringLiteral("UP");
    // Pages count from 0 in the state and from 1 on the screen.
    label(765, 300, QStringLiteral("pag %1/ %2").arg(b.page + 1).arg(pages), 21, Qt::white, 110, Qt::AlignHCenter);
    btn(765, 355, 110, 96, {.icon = QStringLiteral("arrow_downward"), .iconColor = QColor(Qt::black),
                            .onTap = b.page < pages - 1 ? act([&b] { b.page += 1; }) : std::function<void()>()});
    out_.back().text = QStringLiteral("DOWN");
    btn(762, 540, 112, 96, {.icon = QStringLiteral("undo"), .iconColor = QColor(0x19, 0x76, 0xD2), .onTap = go(Aw169Page::elec)});
    out_.back().text = QStringLiteral("BACK");
    label(60, 625, QStringLiteral("Tap a breaker to trip or reset it. Red = tripped, amber = bus dead."), 14, Qt::black, 660);
}

// --- LIGHT ---

void Aw169Pages::lightPage()
{
    // Lays out four dimmers on the left, a drawing in the middle and a column of switches on the
    // right. Levels and switches belong to the lighting state, while the power snapshot decides
    // what can be adjusted or is shown lit.
    SimLighting& l = s.light;
    const SimPower power = s.power();
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("LIGHT")));
    bar(QColor(0x55, 0x55, 0x55), Qt::black, 0, 46, 905, 476);
    // One dimmer is a frame with a minus key, a ramp and a plus key, placed by its index: i = 2
    // starts at y = 50 + 236 = 286. When it is not live, both keys get empty actions, so the level
    // keeps its value until power returns.
    const auto slider = [this](int i, const char* name, double* value, bool live) {
        const double y = 50 + i * 118;
        rect(22, y, 463, 112, QColor(0x66, 0x66, 0x66), QColor(Qt::white), 2);
        btn(32, y + 8, 92, 94, {.icon = QStringLiteral("remove"), .iconColor = QColor(Qt::black),
                                .onTap = live ? act([value] { *value = simStepPercent(*value, -10); }) : std::function<void()>()});
        out_.back().text = QStringLiteral("%1 -").arg(QLatin1String(name));
        btn(382, y + 8, 92, 94, {.icon = QStringLiteral("add"), .iconColor = QColor(Qt::black),
                                 .onTap = live ? act([value] { *value = simStepPercent(*value, 10); }) : std::function<void()>()});
        out_.back().text = QStringLiteral("%1 +").arg(QLatin1String(name));
        label(135, y + 6, QLatin1String(name), 19, Qt::white, 200);
        // Levels are kept in percent and the ramp wants a share of 1, so 40 becomes 0.4.
        add(powerRampItem(pageRect(136, y + 30, 240, 76), *value / 100, live));
        // Replaces the general kind "ramp" by one with the name, such as "ramp:DOME", so each
        // dimmer can be told from the others. It must directly follow the add.
        out_.back().kind = QStringLiteral("ramp:") + QLatin1String(name);
    };
    // The instrument dimmer alone depends on power here; the other three are passed as live.
    slider(0, "INSTRUMENT", &l.instrumentLevel, SimLighting::instrumentLive(power));
    slider(1, "CONSOLE", &l.consoleLevel, true);
    slider(2, "OVERHEAD", &l.overheadLevel, true);
    slider(3, "DOME", &l.domeLevel, true);
    add(simPainted(pageRect(525, 50, 220, 465), QStringLiteral("topview"), powerTopView));
    int i = 0;
    for (const SimLighting::Switch& sw : SimLighting::switches()) {
        const double y = 54 + 68 * i;
        // The switch table names its flag by a pointer to member, which is resolved here against
        // the lighting state. The resulting address lasts beyond the loop, so the action may keep
        // it.
        bool* field = &(l.*sw.field);
        // The seventh switch is lower than the others: it starts at 54 + 408 = 462 and ends at
        // 518, clear of the strip at 524, which a height of 62 would touch. Its lamp is asked with
        // the power, so it can differ from the stored flag.
        btn(750, y, 118, i == 6 ? 56 : 62, {.label = QLatin1String(sw.label), .onTap = act([field] { *field = !*field; }),
                                            .lit = l.lampLit(sw, power), .bar = true, .fs = 15});
        ++i;
    }
    rect(0, 524, 905, 126, QColor(0x66, 0x66, 0x66), QColor(Qt::white), 2);
    btn(778, 538, 112, 100, {.icon = QStringLiteral("flight"), .iconColor = amber});
}

// --- ECS ---

void Aw169Pages::ecsPage()
{
    SimEcs& e = s.ecs;
    const SimPower power = s.power();
    // Worked out once, so that the warning, the AUTO indicator and the WAVES lamp agree within one
    // build.
    const bool powered = SimEcs::powered(power);
    add(simTitleBar(pageRect(0, 12, 905, 36), QStringLiteral("ECS")));
    bar(QColor(0x55, 0x55, 0x55), Qt::black, 0, 48, 905, 602);
    add(simGradient(pageRect(0, 50, 212, 72), Qt::white, QColor(0x11, 0x11, 0x11), true));
    if (!powered) label(242, 54, QStringLiteral("ECS UNPOWERED"), 21, amber, 260);
    const double modeY[] = {166, 235, 304, 373};
    // The positions in modeY and the entries of modes() are read with the same index, so a further
    // mode needs a place in both and a higher limit here.
    for (int i = 0; i < 4; ++i) {
        const QString m = SimEcs::modes().at(i);
        const bool lit = e.mode == m;
        // The LED is painted by the trailing function, which holds lit by value and places a
        // square of 34 with its right edge 14 inside the face. On a face 172 wide it spans 124 to
        // 158.
        btn(20, modeY[i], 172, 68, {.label = m, .onTap = act([&e, m] { e.mode = m; }), .fs = 17,
                                    .trailing = [lit](QPainter& p, const QRectF& face) {
                                        const QRectF led(face.right() - 14 - 34, face.center().y() - 17, 34, 34);
                                        simLed(led, lit).paint(p, led);
                                    }});
        // The button itself is built without lit, and the flag is set on the finished item. The
        // item thus reports the chosen mode while the LED is what shows it.
        out_.back().lit = lit;
    }
    // The temperature keys depend on power, and without it their actions are empty; the flow keys
    // further down ask flowActive(), which is given no power.
    const bool tempOn = e.tempActive(power);
    btn(227, 89, 100, 100, {.icon = QStringLiteral("remove"), .iconColor = QColor(Qt::black),
                            .onTap = tempOn ? act([&e] { e.stepTemp(-1); }) : std::function<void()>()});
    out_.back().text = QStringLiteral("TEMP -");
    btn(589, 89, 100, 100, {.icon = QStringLiteral("add"), .iconColor = QColor(Qt::black),
                            .onTap = tempOn ? act([&e] { e.stepTemp(1); }) : std::function<void()>()});
    out_.back().text = QStringLiteral("TEMP +");
    rect(338, 94, 244, 36, Qt::black, QColor(Qt::white), 2);
    label(346, 102, QStringLiteral("COLD"), 18, QColor(0x9A, 0x9A, 0x9A));
    label(338, 100, e.reading(power), 22, green, 244, Qt::AlignHCenter);
    out_.back().kind = QStringLiteral("reading");
    label(338, 102, QStringLiteral("WARM"), 18, QColor(0x9A, 0x9A, 0x9A), 236, Qt::AlignRight);
    add(simGradient(pageRect(338, 132, 244, 30), QColor(0, 0, 255), QColor(255, 0, 0), true));
    const bool flowOn = e.flowActive();
    // One flow control in the manner of the dimmers: the keys step the percentage by 10 either way
    // through simStepPercent, and both have empty actions when the flow is not active. The row
    // captures its surroundings by reference and is called only within this method, while the tap
    // actions keep just the value pointer.
    const auto row = [&](double y, const char* name, double* value) {
        btn(227, y, 100, 98, {.icon = QStringLiteral("remove"), .iconColor = QColor(Qt::black),
                              .onTap = flowOn ? act([value] { *value = simStepPercent(*value, -10); }) : std::function<void()>()});
        out_.back().text = QStringLiteral("%1 -").arg(QLatin1String(name));
        rect(332, y + 3, 252, 92, QColor(0x44, 0x44, 0x44), QColor(Qt::white), 2);
        label(342, y + 9, QLatin1String(name), 21);
        add(powerRampItem(pageRect(337, y + 38, 240, 54), *value / 100, flowOn));
        out_.back().kind = QStringLiteral("ramp:") + QLatin1String(name);
        btn(590, y, 98, 98, {.icon = QStringLiteral("add"), .iconColor = QColor(Qt::black),
                             .onTap = flowOn ? act([value] { *value = simStepPercent(*value, 10); }) : std::function<void()>()});
        out_.back().text = QStringLiteral("%1 +").arg(QLatin1String(name));
    };
    row(229, "COCKPIT", &e.cockpit);
    row(367, "CABIN", &e.cabin);
    rect(720, 137, 175, 220, QColor(0x22, 0x22, 0x22));
    btn(726, 142, 164, 70, {.icon = QStringLiteral("arrow_forward"), .iconColor = QColor(Qt::black)});
    rect(726, 216, 164, 62, Qt::black);
    label(740, 236, QStringLiteral("AUTO"), 18, dead);
    // Lit only when AUTO is chosen and the system has power, so the selected mode alone does not
    // light it.
    add(simLed(pageRect(850, 236, 22, 22), e.mode == QLatin1String("AUTO") && powered));
    out_.back().text = QStringLiteral("AUTO INDICATOR");
    btn(726, 282, 164, 70, {.icon = QStringLiteral("autorenew"), .iconColor = QColor(Qt::black)});
    if (e.wavesShown())
        btn(754, 396, 108, 92, {.icon = QStringLiteral("waves"), .iconColor = QColor(Qt::black),
                                .onTap = act([&e] { e.waves = !e.waves; }), .lit = e.waves && powered, .bar = true});
    // Asks the same question as the line that adds the button. Without this test the text would go
    // to the button added before it whenever WAVES is hidden.
    if (e.wavesShown()) out_.back().text = QStringLiteral("WAVES");
    rect(2, 514, 452, 144, QColor(0x11, 0x11, 0x11));
    rect(454, 514, 450, 144, QColor(0x11, 0x11, 0x11));
    label(16, 518, QStringLiteral("SOV1"), 21);
    label(792, 518, QStringLiteral("SOV2"), 21);
    // Builds the two keys, the ring and the caption of one valve around a single flag, and numbers
    // the item texts so that the valves stay apart. The open pointer must lead into the state,
    // since both tap actions keep it.
    const auto valve = [&](int n, double xOpen, double xClose, double ringX, bool* open) {
        // This lamp takes the power into account, while CLOSE follows the flag alone. An open
        // valve for which openLit() is false therefore shows neither key lit, and its ring is
        // amber.
        btn(xOpen, 549, 100, 64, {.label = e.openLabel(), .onTap = act([open] { *open = true; }), .lit = e.openLit(*open, power), .bar = true});
        out_.back().text = QStringLiteral("SOV%1 %2").arg(n).arg(e.openLabel());
        btn(xClose, 549, 104, 64, {.label = QStringLiteral("CLOSE"), .onTap = act([open] { *open = false; }), .lit = !*open, .bar = true});
        out_.back().text = QStringLiteral("SOV%1 CLOSE").arg(n);
        // The ring is passed as live with a colour of its own, so green or amber comes from this
        // choice and not from the live flag.
        ring(ringX, 544, 80, true, false, e.openLit(*open, power) ? green : amber);
        out_.back().text = QStringLiteral("ECS SOV%1").arg(n);
        label(ringX - 10, 627, QStringLiteral("ECS SOV%1").arg(n), 19, Qt::white, 120);
    };
    // The second valve mirrors the first in the order of its parts: the ring stands right of the
    // keys for valve 1 and left of them for valve 2.
    valve(1, 16, 120, 302, &e.sov1Open);
    valve(2, 668, 772, 518, &e.sov2Open);
}
