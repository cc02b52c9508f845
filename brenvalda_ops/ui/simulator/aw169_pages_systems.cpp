// The HYDRAULICS, FUEL, maintenance, TEST, MISC and UTILITIES pages.

#include "ui/simulator/aw169_pages.h"

#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Aw169Ui;

namespace {

// Fill colour shared by the framed panels of hydPage and fuelPage, so a change here recolours both
// pages.
const QColor kSysPanelGrey(0x66, 0x66, 0x66);

// Draws the outline in fractions of the item's own width and height, so it scales with whatever
// rectangle it is given. With the 860 by 290 item from testPage the centre line is at 145 and the
// body starts at (17.2, 145). The translate is not undone here, so everything after it has to use
// coordinates local to the item.
void systemsHeliTop(QPainter& p, const QRectF& r)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(r.topLeft());
    const double w = r.width(), h = r.height(), cy = h / 2;
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath body(QPointF(0.02 * w, cy));
    body.quadTo(QPointF(0.05 * w, cy - 0.28 * h), QPointF(0.30 * w, cy - 0.30 * h));
    // Each pair is a fraction of the width and an offset from the centre line as a fraction of the
    // height. The points run right along the upper edge and back along the lower one, ending at
    // (0.30, 0.30) so that the closing curve mirrors the opening one. The first entry names
    // std::pair so that the type of the whole list can be deduced.
    for (const auto& [x, dy] : {std::pair{0.52, -0.20}, {0.62, -0.06}, {0.93, -0.05}, {0.93, 0.05}, {0.62, 0.06}, {0.52, 0.20}, {0.30, 0.30}})
        body.lineTo(QPointF(x * w, cy + dy * h));
    body.quadTo(QPointF(0.05 * w, cy + 0.28 * h), QPointF(0.02 * w, cy));
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(QRectF(0.30 * w, cy - 0.12 * h, 0.22 * w, 0.24 * h));
    p.drawRoundedRect(QRectF(0.86 * w, cy - 0.09 * h, 0.10 * w, 0.18 * h), 8, 8);
    p.drawRect(QRectF(0.84 * w, cy - 0.38 * h, 0.03 * w, 0.76 * h));
    p.drawLine(QPointF(0.05 * w, cy), QPointF(0.30 * w, cy));
    p.drawEllipse(QRectF(0.06 * w, cy - 0.12 * h, 0.14 * w, 0.24 * h));
}

// Returns a paint function that runs after the page has been built, so both flags are captured by
// value. The picture therefore keeps the state it was built with until a rebuild makes a new one.
SimPaint systemsCanopy(bool wipers, bool active)
{
    return [wipers, active](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(r.topLeft());
        const double w = r.width(), h = r.height();
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        QPainterPath outline(QPointF(0.05 * w, 0.9 * h));
        outline.quadTo(QPointF(0.08 * w, 0.1 * h), QPointF(0.5 * w, 0.02 * h));
        outline.quadTo(QPointF(0.92 * w, 0.1 * h), QPointF(0.95 * w, 0.9 * h));
        p.drawPath(outline);
        p.drawRoundedRect(QRectF(0.15 * w, 0.38 * h, 0.32 * w, 0.3 * h), 14, 14);
        p.drawRoundedRect(QRectF(0.53 * w, 0.38 * h, 0.32 * w, 0.3 * h), 14, 14);
        p.drawLine(QPointF(0.05 * w, 0.9 * h), QPointF(0.95 * w, 0.9 * h));
        // The pen is changed only after the canopy is finished, so that the status colour applies
        // to the strokes below and the outline stays white.
        p.setPen(QPen(active ? green : QColor(0x44, 0x44, 0x44), 6, Qt::SolidLine, Qt::RoundCap));
        // The wiper strokes lie across the two windows, while the other pair sits at the outer
        // edges of the canopy.
        if (wipers) {
            p.drawLine(QPointF(0.3 * w, 0.66 * h), QPointF(0.2 * w, 0.4 * h));
            p.drawLine(QPointF(0.7 * w, 0.66 * h), QPointF(0.8 * w, 0.4 * h));
        } else {
            p.drawLine(QPointF(0.02 * w, 0.12 * h), QPointF(0.08 * w, 0.3 * h));
            p.drawLine(QPointF(0.98 * w, 0.12 * h), QPointF(0.92 * w, 0.3 * h));
        }
    };
}

} // namespace

// --- HYDRAULICS ---

void Aw169Pages::confirmHyd(int n)
{
    // Without a host there is neither an owner for the dialog nor a context for the connection, so
    // the request is dropped and the valve state stays as it was.
    if (!host_) return;
    auto* dialog = new AskDialog(host_, QStringLiteral("CONFIRM"), QStringLiteral("CONFIRM"));
    dialog->setObjectName(QStringLiteral("hyd-confirm"));
    dialog->cancelButton()->setText(QStringLiteral("CANCEL"));
    auto* text = new QLabel(QStringLiteral("CLOSE SOV%1 ACTION?").arg(n), dialog);
    text->setObjectName(QStringLiteral("dialog-message"));
    dialog->setBody(text);
    // Bound to the screen: an answer after it has gone changes nothing.
    QObject::connect(dialog, &QDialog::finished, host_, [this, n](int result) {
        // The finished signal arrives for a refusal as well as for a confirmation, so any other
        // result has to leave before the state is touched.
        if (result != QDialog::Accepted) return;
        s.hyd.close(n);
        // The button that leads here is not wrapped in act(), so the redraw has to be asked for by
        // hand, and after the close, because the page is built from the new state.
        rebuild_();
    });
    // open() returns at once and does not wait for the answer. Code placed after it would run
    // before the user has decided, which is why the close sits in the finished handler.
    dialog->open();
}

void Aw169Pages::hydPage()
{
    // A reference to the state itself and not a copy. The button actions below capture it and run
    // long after this method has returned, so they must reach the live object and not a local.
    SimHydraulics& h = s.hyd;
    // Read once so that every lamp, pipe and message on this build of the page agrees on the same
    // supply.
    const SimPower power = s.power();
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("HYDRAULICS")));
    for (int n = 1; n <= 2; ++n) {
        // x0 is the left edge of the side panel and px the centre of its vertical pipe. The two
        // sides are close to mirrored but not exactly, so both values are listed per side instead
        // of being computed.
        const double x0 = n == 1 ? 8 : 650, px = n == 1 ? 103 : 810;
        const bool pressed = h.pressurised(n, power);
        rect(x0, 50, 255, 136, kSysPanelGrey, QColor(Qt::white), 2);
        line(x0 + 22, 94, x0 + 245, 94, 2, true);
        line(x0 + 22, 140, x0 + 245, 140, 2, true);
        if (!pressed) {
            add(simMsgBox(pageRect(x0 + 6, 100, 243, 40), {QStringLiteral("LOW PRESS")}));
            // The tag goes on the item added just before. Another add() in between would put it on
            // the wrong item.
            out_.back().kind = QStringLiteral("msg:%1").arg(n);
        }
        rect(x0, 192, 255, 56, kSysPanelGrey, QColor(Qt::white), 2);
        label(x0, 206, QStringLiteral("HYD %1").arg(n), 22, Qt::white, 255, Qt::AlignHCenter);
        bar(QColor(0x33, 0x33, 0x33), Qt::black, x0, 253, 257, 395);
        // One flag sets the colour of the pipe run and both rings, so a side changes from amber to
        // green as a whole.
        const QColor pipe = pressed ? green : amber;
        line(px, 255, px, 318, 3, true, !pressed, pipe);
        ring(px - 50, 318, 100, true, !pressed, pipe);
        out_.back().text = QStringLiteral("HYD %1 PUMP").arg(n);
        line(px, 418, px, 560, 3, true, !pressed, pipe);
        ring(px - 26, 558, 52, true, !pressed, pipe);
        // The edge of the side column that faces the middle of the page: 8 + 257 = 265 for system
        // 1 and 650 for system 2. The lines below run from the pipe to that edge, rightwards on
        // the left side and leftwards on the right.
        const double inner = n == 1 ? x0 + 257 : x0;
        line(px, 610, px, 627, 3, true);
        line(px, 627, inner, 627, 3, true);
        for (double y : {463.0, 485.0, 507.0}) line(px, y, inner, y, 3, true);
    }
    rect(268, 50, 377, 148, kSysPanelGrey, QColor(Qt::white), 2);
    rect(268, 203, 377, 240, kSysPanelGrey, QColor(Qt::white), 2);
    rect(268, 447, 377, 198, kSysPanelGrey, QColor(Qt::white), 2);
    // The tap flips elecPump, but the lamp comes from pumpLit() with the current power, so the
    // switch position and the lamp are separate things.
    btn(400, 74, 112, 98, {.label = QStringLiteral("HYD PUMP"), .onTap = act([&h] { h.elecPump = !h.elecPump; }),
                           .lit = h.pumpLit(power), .bar = true, .fs = 14});
    btn(400, 222, 112, 98, {.label = QStringLiteral("OPEN"), .onTap = act([&h] { h.reopen(); }), .disabled = !h.openEnabled()});
    const bool canClose = h.closeEnabled();
    // The two CLOSE keys skip act() because a tap only opens the question. State changes and the
    // redraw follow in confirmHyd once the answer is yes. One canClose value governs both keys.
    btn(280, 330, 112, 98, {.label = QStringLiteral("HYD1\nCLOSE"), .onTap = [this] { confirmHyd(1); }, .disabled = !canClose, .fs = 15});
    btn(517, 330, 112, 98, {.label = QStringLiteral("HYD2\nCLOSE"), .onTap = [this] { confirmHyd(2); }, .disabled = !canClose, .fs = 15});
    // The two warnings have their own positions, so both can be shown side by side.
    if (h.hyd1Closed) label(285, 470, QStringLiteral("OIL PRESS 1"), 20, amber);
    if (h.hyd2Closed) label(480, 470, QStringLiteral("OIL PRESS 2"), 20, amber);
    label(300, 500, h.pressureLine(power), 19, green, 340);
    out_.back().kind = QStringLiteral("pressure");
}

// --- FUEL ---

void Aw169Pages::fuelPage()
{
    SimFuel& f = s.fuel;
    const SimPower power = s.power();
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("FUEL")));
    bar(QColor(0x33, 0x33, 0x33), Qt::black, 270, 123, 378, 524);
    add(simGreyBar(pageRect(272, 53, 185, 66), QStringLiteral("ENGINE1")));
    add(simGreyBar(pageRect(460, 53, 185, 66), QStringLiteral("ENGINE2")));
    for (int n = 1; n <= 2; ++n) {
        // x is the feed pipe and x0 the side panel. The quantity label below starts 8 to the right
        // of the pipe, at 384 for 376 and at 544 for 536.
        const double x = n == 1 ? 376 : 536, x0 = n == 1 ? 8 : 650;
        label(n == 1 ? 384 : 544, 135, f.quantityText(n), 22, green);
        out_.back().kind = QStringLiteral("quantity:%1").arg(n);
        const bool open = f.valveOpen(n);
        // Pipe and ring colours follow the valve alone. The pump has its own message further down
        // and does not change them.
        const QColor c = open ? green : amber;
        line(x, 125, x, 228, 3, true, !open, c);
        ring(x - 50, 227, 100, true, !open, c);
        out_.back().text = QStringLiteral("FEED %1").arg(n);
        line(x, 328, x, 645, 3, true, !open, c);
        if (!f.pumpOn(n, power)) {
            // The label is 120 wide and starts 60 left of the pipe, so the centred text sits on
            // the pipe itself: 316 to 436 around 376.
            label(x - 60, 560, QStringLiteral("PUMP OFF"), 19, amber, 120, Qt::AlignHCenter);
            out_.back().kind = QStringLiteral("pump-off:%1").arg(n);
        }
        rect(x0, 50, 255, 298, kSysPanelGrey, QColor(Qt::white), 2);
        // The two lamps are fed with open and !open, so they are always opposite to each other.
        add(simLed(pageRect(n == 1 ? x0 + 80 : x0 + 22, 112, 22, 22), open));
        out_.back().text = QStringLiteral("SOV%1 OPEN LAMP").arg(n);
        add(simLed(pageRect(n == 1 ? x0 + 22 : x0 + 190, 150, 22, 22), !open));
        out_.back().text = QStringLiteral("SOV%1 CLOSED LAMP").arg(n);
        // The action reads s.power() when it is tapped instead of using the value taken for
        // drawing. n is captured by value because the loop variable is gone by then. Since OPEN is
        // disabled with the valve open and CLOSE with it closed, one of the pair is available at a
        // time.
        btn(n == 1 ? x0 + 125 : x0 + 12, 94, 112, 94,
            {.label = QStringLiteral("OPEN"), .onTap = act([&f, n, this] { f.command(n, true, s.power()); }), .disabled = open});
        // Both sides carry the same OPEN label, so the item text is replaced by one that includes
        // the number and tells them apart.
        out_.back().text = QStringLiteral("SOV%1 OPEN").arg(n);
        btn(n == 1 ? x0 + 14 : x0 + 124, 208, 112, 94,
            {.label = QStringLiteral("CLOSE"), .onTap = act([&f, n, this] { f.command(n, false, s.power()); }), .disabled = !open});
        out_.back().text = QStringLiteral("SOV%1 CLOSE").arg(n);
        // The valve picture swaps places with the CLOSE key between the sides. On the left it
        // follows the key, at x0 + 138, and on the right it comes first, at x0 + 12. The drawing
        // does not depend on the valve's position.
        const double vx = n == 1 ? x0 + 138 : x0 + 12;
        add(simPainted(pageRect(vx, 206, 100, 100), QStringLiteral("valve"), [](QPainter& p, const QRectF& r) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(QColor(0x88, 0x88, 0x88));
            // The inset of 2 leaves room for half of the 3 wide pen, so the ring stays inside the
            // item.
            p.drawEllipse(r.adjusted(2, 2, -2, -2));
            p.fillRect(QRectF(r.center().x() - 40, r.center().y() - 11, 80, 22), Qt::white);
        }));
        add(simGreyBar(pageRect(x0 + 6, 352, 243, 34), QStringLiteral("ENG %1 FIRE ARM").arg(n)));
        // sovMsg is read without n, so the two messages appear on both sides together.
        if (f.sovMsg) {
            add(simMsgBox(pageRect(x0 + 6, 388, 243, 34), {QStringLiteral("SOV DISCREPENCY")}));
            add(simMsgBox(pageRect(x0 + 6, 426, 243, 66), {QStringLiteral("CMD FAILED")}));
        }
        rect(x0, 498, 255, 148, kSysPanelGrey, QColor(Qt::white), 2);
        btn(x0 + 66, 522, 120, 92, {.label = QStringLiteral("FUEL %1 PUMP").arg(n), .onTap = act([&f, n] { f.togglePump(n); }),
                                    .lit = f.pumpOn(n, power), .bar = true, .fs = 13});
    }
    // Like the valve commands, burning takes the power at the moment of the tap, while refuelling
    // needs none.
    btn(290, 570, 160, 60, {.label = QStringLiteral("Burn 10 min"), .onTap = act([&f, this] { f.burn(s.power()); }), .fs = 15});
    btn(465, 570, 160, 60, {.label = QStringLiteral("Refuel"), .onTap = act([&f] { f.refuel(); }), .fs = 15});
}

// --- maintenance and test ---

void Aw169Pages::maintPage()
{
    SimMaintenance& m = s.maint;
    add(simTitleBar(pageRect(0, 12, 905, 34), s.pageTitle()));
    rect(0, 46, 905, 102, QColor(0x55, 0x55, 0x55));
    rect(0, 148, 905, 502, Qt::black);
    for (int i = 0; i < 2; ++i) {
        const bool selected = m.ammcTab == i;
        // The tab is built by hand instead of through btn(), so its text, enabled flag and action
        // have to be filled in before it is added.
        SimItem tab = simPainted(pageRect(58 + 162 * i, 57, 160, 90), QStringLiteral("ammc"),
                                 [i, selected](QPainter& p, const QRectF& r) {
                                     p.fillRect(r, QColor(0x33, 0x33, 0x33));
                                     if (selected) p.fillRect(QRectF(r.left(), r.bottom() - 4, r.width(), 4), green);
                                     edcuText(p, r, QStringLiteral("AMMC %1").arg(i + 1), 20, Qt::white, Qt::AlignCenter);
                                 }, selected);
        tab.text = QStringLiteral("AMMC %1").arg(i + 1);
        tab.enabled = true;
        // On this page the chosen tab only moves the highlight. The part number, the CRC and the
        // option rows are the same for both.
        tab.onTap = act([&m, i] { m.ammcTab = i; });
        add(tab);
    }
    label(73, 162, QStringLiteral("OPT FILE PN"), 19);
    field(QStringLiteral("169AMMC006"), 218, 157, 225, 35, QColor(0x44, 0x44, 0x44), QColor(0xAA, 0xAA, 0xAA), 19);
    label(462, 162, QStringLiteral("CRC"), 19);
    field(QStringLiteral("0XF59CFE5F"), 505, 157, 195, 35, QColor(0x44, 0x44, 0x44), QColor(0xAA, 0xAA, 0xAA), 19);
    // The page number is written back before it is used, so the rows, the scroll bar and the pager
    // start from one value and the next step counts from the page on view.
    m.optPageNo = m.shownPage();
    const QList<SimMaintenance::OptionRow> rows = SimMaintenance::visibleRows(m.optPageNo);
    const auto cell = [this](const SimMaintenance::Option& o, double x, double y) {
        rect(x, y, 352, 84, QColor(0x55, 0x55, 0x55), QColor(0xBB, 0xBB, 0xBB), 1);
        field(o.name, x + 8, y + 6, 238, 34, Qt::black, QColor(Qt::white), 20);
        // field() tags its item as "field", so the more specific kind must be set directly after
        // the call, before the next item is added.
        out_.back().kind = QStringLiteral("option");
        field(o.state, x + 8, y + 44, 238, 34, Qt::black, QColor(Qt::white), 20);
        out_.back().kind = QStringLiteral("option-state");
        label(x + 252, y + 28, QStringLiteral("ADVISORY"), 17, green);
    };
    for (int k = 0; k < rows.size(); ++k) {
        // Rows are 90 apart and cells 84 high, which leaves a gap of 6: the first row starts at
        // 200, the second at 290.
        const double y = 200 + 90 * k;
        cell(rows[k].left, 40, y);
        // A row may have nothing on its right side. A blank name, even one made of spaces, then
        // leaves the space empty instead of drawing an empty box.
        if (!rows[k].right.name.trimmed().isEmpty()) cell(rows[k].right, 402, y);
    }
    scrollBar(m.optPageNo, SimMaintenance::optionPages, 12, 160, 482);
    // The callback only stores the page number, because pager() wraps it in act() and so takes
    // care of the redraw.
    pager(m.optPageNo, SimMaintenance::optionPages, [&m](int p) { m.optPageNo = p; }, 768, 180, 375, 96, 112);
    back(go(Aw169Page::home), 770, 543);
}

void Aw169Pages::testPage()
{
    SimMaintenance& m = s.maint;
    chrome(QStringLiteral("TEST"));
    for (const QRectF& r : {QRectF(42, 58, 255, 160), QRectF(612, 58, 255, 160), QRectF(25, 473, 157, 160),
                            QRectF(212, 473, 255, 160), QRectF(612, 473, 255, 160)})
        rect(r.x(), r.y(), r.width(), r.height(), Qt::black, QColor(0x44, 0x44, 0x44), 1);
    // Added after the boxes because they overlap: the picture reaches from 215 to 505 and the
    // lower boxes start at 473.
    add(simPainted(pageRect(30, 215, 860, 290), QStringLiteral("topview"), systemsHeliTop));
    label(50, 66, QStringLiteral("COMMS"), 19);
    label(280, 66, QStringLiteral("CONSOLE LIGHT"), 19);
    label(620, 66, QStringLiteral("XMS"), 19);
    label(30, 350, QStringLiteral("NAVIGATION"), 19);
    label(30, 481, QStringLiteral("COMMS / NAV"), 19);
    label(220, 481, QStringLiteral("AURAL WARNING"), 19);
    label(620, 481, QStringLiteral("FIRE"), 19);
    for (const SimMaintenance::Test& t : SimMaintenance::tests()) {
        const QString name = QLatin1String(t.name);
        btn(t.x, t.y, 112, 96, {.label = name, .onTap = act([&m, name, this] { m.run(name, s.power()); }), .fs = 15});
        // A test without a stored result gives an empty string, so its square stays blank. The
        // comparison below then picks red, but there is no text to show it.
        const QString result = m.testResults.value(name);
        rect(t.x + 124, t.y + 52, 42, 42, Qt::black, QColor(Qt::white), 2);
        label(t.x + 124, t.y + 63, result, 15, result == QLatin1String("OK") ? green : red, 42, Qt::AlignHCenter);
        out_.back().kind = QStringLiteral("result:") + name;
    }
    back(go(Aw169Page::home), 775, 535);
}

// --- MISC and UTILITIES ---

void Aw169Pages::miscPage()
{
    SimMisc& m = s.misc;
    const SimPower power = s.power();
    chrome(QStringLiteral("MISC"));
    rect(506, 46, 3, 604, QColor(0x99, 0x99, 0x99));
    add(simGradient(pageRect(509, 520, 396, 130), QColor(0x55, 0x55, 0x55), QColor(0x22, 0x22, 0x22)));
    rect(760, 520, 2, 130, QColor(0x99, 0x99, 0x99));
    label(24, 58, QStringLiteral("WIPER"), 21);
    label(532, 58, QStringLiteral("PITOT"), 21);
    label(740, 112, QStringLiteral("OAT"), 20);
    label(782, 112, QStringLiteral("000.0"), 20, green);
    label(850, 112, QStringLiteral("°C"), 20);
    // Builds one row of a single-choice list. It does not enforce the choice itself: callers pass
    // lit by comparing the stored value with the row's text, and hand in an action already wrapped
    // in act().
    const auto radioRow = [this](const QString& text, bool lit, std::function<void()> onTap, double x, double y) {
        SimItem row = simPainted(pageRect(x, y, 178, 72), QStringLiteral("row"), [text, lit](QPainter& p, const QRectF& r) {
            p.fillRect(r, Qt::black);
            p.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 2));
            p.drawRect(r.adjusted(1, 1, -1, -1));
            // The text area ends where the lamp begins. In a 178 wide row it runs from 10 to 134,
            // and the lamp starts at 178 - 44 = 134.
            edcuText(p, QRectF(r.left() + 10, r.top(), r.width() - 24 - 30, r.height()), text, 20, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? green : QColor(0x66, 0x66, 0x66));
            p.drawEllipse(QRectF(r.right() - 14 - 30, r.center().y() - 15, 30, 30));
        }, lit);
        row.text = text;
        row.enabled = true;
        row.onTap = std::move(onTap);
        add(row);
    };
    const double speedY[] = {155, 229, 303, 377};
    const QStringList speeds{QStringLiteral("OFF"), QStringLiteral("INTERM"), QStringLiteral("SLOW"), QStringLiteral("FAST")};
    // The label is also the value stored and compared, so rewording one changes what the rest of
    // the state sees. It is copied into the action because the list is local to this method.
    for (int i = 0; i < 4; ++i) radioRow(speeds[i], m.wiperSpeed == speeds[i], act([&m, v = speeds[i]] { m.wiperSpeed = v; }), 22, speedY[i]);
    const QStringList pitots{QStringLiteral("ON"), QStringLiteral("OFF"), QStringLiteral("AUTO")};
    // Three modes use the first three row positions of the wiper list, which keeps both columns
    // level.
    for (int i = 0; i < 3; ++i)
        radioRow(pitots[i], m.pitotMode == pitots[i], act([&m, v = pitots[i]] { m.pitotMode = v; }), 528, speedY[i]);
    // The picture follows wipersActive() with the current power, not merely the row selected on
    // the left.
    add(simPainted(pageRect(305, 190, 190, 215), QStringLiteral("canopy:wipers"), systemsCanopy(true, m.wipersActive(power)),
                   m.wipersActive(power)));
    add(simPainted(pageRect(725, 190, 175, 215), QStringLiteral("canopy:pitot"), systemsCanopy(false, m.pitotActive(power)),
                   m.pitotActive(power)));
    // Both warnings depend on the power alone, so they show whichever mode is selected.
    if (!SimMisc::pitotPowered(power)) label(532, 400, QStringLiteral("PITOT HTR FAIL"), 19, amber);
    if (!SimMisc::wiperPowered(power)) label(24, 460, QStringLiteral("WIPER UNPOWERED"), 19, amber);
    label(18, 520, QStringLiteral("MODE"), 20);
    // The keys are 108 wide, so the second one at 18 + 108 = 126 touches the first.
    for (const auto& [text, x] : {std::pair{"SINGLE", 18.0}, {"DUAL", 126.0}}) {
        const QString v = QLatin1String(text);
        btn(x, 548, 108, 96, {.label = v, .onTap = act([&m, v] { m.wiperMode = v; }), .lit = m.wiperMode == v, .bar = true, .fs = 15});
    }
    label(258, 520, QStringLiteral("WASH"), 20);
    btn(255, 548, 108, 96, {.label = QStringLiteral("WASH"), .onTap = act([&m] { m.wash = !m.wash; }), .lit = m.wash, .bar = true, .fs = 15});
    label(530, 524, QStringLiteral("AURAL INHIBIT"), 20);
    // NORMAL and LOW HT each set a fixed value instead of toggling. Tapping the lit key changes
    // nothing, and exactly one of the two is lit.
    btn(528, 548, 108, 96, {.label = QStringLiteral("NORMAL"), .onTap = act([&m] { m.auralLowHeight = false; }),
                            .lit = !m.auralLowHeight, .bar = true, .fs = 15});
    btn(636, 548, 108, 96, {.label = QStringLiteral("LOW HT"), .onTap = act([&m] { m.auralLowHeight = true; }),
                            .lit = m.auralLowHeight, .bar = true, .fs = 15});
    label(780, 524, QStringLiteral("CHIP"), 20);
    btn(780, 550, 110, 96, {.label = QStringLiteral("BURN"), .onTap = act([&m] { m.chipBurn = !m.chipBurn; }),
                            .lit = m.burnLit(power), .bar = true, .fs = 15});
}

void Aw169Pages::utilsPage()
{
    chrome(QStringLiteral("UTILITIES"));
    bar(QColor(0x55, 0x55, 0x55), QColor(0x22, 0x22, 0x22), 0, 46, 905, 204);
    bar(QColor(0x55, 0x55, 0x55), QColor(0x22, 0x22, 0x22), 0, 250, 905, 200);
    bar(QColor(0x55, 0x55, 0x55), QColor(0x22, 0x22, 0x22), 0, 450, 905, 200);
    // The dividing lines come after the three bands and lie over their seams at 250 and 450.
    rect(0, 250, 905, 1, QColor(0xCC, 0xCC, 0xCC));
    rect(0, 450, 905, 1, QColor(0xCC, 0xCC, 0xCC));
    btn(30, 100, 112, 96, {.label = QStringLiteral("FMS\nTUNING"), .onTap = go(Aw169Page::utilsTuning), .fs = 14});
    label(170, 135, QStringLiteral("FMS tuning parameters"), 21);
    btn(30, 300, 112, 96, {.label = QStringLiteral("FMS DB"), .disabled = true, .fs = 15});
    label(170, 335, QStringLiteral("DB: 1408 EUR LILE02   01/10/2014 - 31/10/2014"), 21);
    btn(30, 500, 112, 96, {.label = QStringLiteral("DEBUG"), .disabled = true, .fs = 15});
    btn(160, 500, 112, 96, {.label = QStringLiteral("CLICK"), .disabled = true, .fs = 15});
    back(go(Aw169Page::home), 780, 545);
}

void Aw169Pages::utilsTuning()
{
    // The values are display text only. The table is static, and nothing on this page changes or
    // reads them as numbers.
    static const std::pair<const char*, const char*> tiles[] = {
        {"TRN RELXTE", "+2"}, {"TRN REL TE", "+10"}, {"FILT XTE", "+40"},  {"KP XTE", "+50"},    {"KI XTE", "0"},
        {"INT XTE TH", "+5"}, {"FILT TE", "+200"},   {"KP TE", "+170"},    {"KI TE", "0"},       {"INT TE TH", "+5"},
        {"GD RE S", "+300"},  {"GD RE E", "+100"},   {"GI RE", "+15"},     {"GI TE", "0"},       {"GP FF", "+1000"},
        {"GP RE", "+20"},     {"GP TE S", "-800"},   {"GP TE E", "-400"},  {"RE LLRI", "+1000"}, {"RE TH", "+1000"},
        {"TE LIMIT", "+3000"}, {"TE LLRI", "+1000"}, {"TE TH", "+300"},    {"TIME WIND", "+2"},  {"YAW RATE", "+30"},
        {"PITCH", "+200"},    {"ROLL", "+60"},       {"SI", "0"},
    };
    chrome(s.pageTitle());
    int i = 0;
    for (const auto& [name, value] : tiles) {
        // Five tiles to a row: index 7 lands in column 2 of row 1, at x = 372 and y = 144. The 28
        // tiles leave the last two columns of the final row free. A thirtieth would span x 724 to
        // 892 and y 480 to 556, running into the BACK key at (780, 545).
        const double x = 20 + 176 * (i % 5), y = 60 + 84 * (i / 5);
        SimItem tile = simPainted(pageRect(x, y, 168, 76), QStringLiteral("tuning"),
                                  [n = QString::fromLatin1(name), v = QString::fromLatin1(value)](QPainter& p, const QRectF& r) {
                                      p.fillRect(r, Qt::black);
                                      p.setPen(QPen(QColor(0x77, 0x77, 0x77), 1));
                                      p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
                                      edcuText(p, QRectF(r.left(), r.top() + 8, r.width(), 20), n, 15, QColor(0x9A, 0x9A, 0x9A), Qt::AlignHCenter);
                                      edcuText(p, QRectF(r.left(), r.top() + 34, r.width(), 30), v, 24, green, Qt::AlignHCenter);
                                  });
        // Name and value are joined into the item's text, for example "KP XTE=+50", because the
        // painted strings exist only inside the paint function.
        tile.text = QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(value);
        add(tile);
        ++i;
    }
    back(go(Aw169Page::utils), 780, 545);
}
