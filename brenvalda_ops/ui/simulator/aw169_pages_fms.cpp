// The ACTIVE FPL, DIRECT TO, TUNE and transponder pages.

#include "ui/simulator/aw169_pages.h"

#include "ui/widgets/message_bar.h"

#include <QPainter>

using namespace Aw169Ui;

namespace {

const QColor kFmsGrey(0x9A, 0x9A, 0x9A);

} // namespace

// Draws the backgrounds first and then the rows, the paging controls and two buttons over them.
// The rows are a snapshot of the current page, so a change of plan or page shows once the list is
// built again.
void Aw169Pages::fplPage()
{
    SimFms& f = s.fms;
    const QList<SimFms::Row> rows = f.fplPageRows();
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("ACTIVE FPL")));
    rect(0, 46, 770, 478, QColor(0x1A, 0x1A, 0x1A));
    rect(770, 46, 135, 478, QColor(0xCC, 0xCC, 0xCC));
    rect(0, 524, 905, 126, QColor(0x22, 0x22, 0x22));
    for (int i = 0; i < rows.size(); ++i) {
        // A copy, since the paint function below keeps the row after this list is gone.
        const SimFms::Row row = rows.at(i);
        // Rows are 52 high at a pitch of 57. The eighth starts at 56 + 57 * 7 = 455 and ends at
        // 507, inside the panel that ends at 524; a ninth would run past it.
        SimItem item = simPainted(pageRect(44, 56 + 57 * i, 716, 52), row.isHeading ? QStringLiteral("fpl-heading") : QStringLiteral("fpl-row"),
                                  [row](QPainter& p, const QRectF& r) {
                                      p.fillRect(r, row.isHeading ? QColor(0x44, 0x44, 0x44) : QColor(Qt::black));
                                      p.setPen(QPen(QColor(0x77, 0x77, 0x77), 1));
                                      p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
                                      const QRectF in = r.adjusted(12, 0, -12, 0);
                                      edcuText(p, in, row.text, row.isHeading ? 16 : 22, row.isHeading ? kFmsGrey : QColor(Qt::white),
                                               Qt::AlignLeft | Qt::AlignVCenter);
                                      edcuText(p, in, row.info, 18, green, Qt::AlignRight | Qt::AlignVCenter);
                                  });
        // Name and info are painted as two texts, so the item's own text joins them with a bar, or
        // holds the name alone when there is no info.
        item.text = row.info.isEmpty() ? row.text : row.text + QStringLiteral(" | ") + row.info;
        add(item);
    }
    scrollBar(f.fplPageNo, f.fplPageCount(), 10, 56, 456);
    // The callback captures the flight data by reference and writes the page number there, where
    // the next build reads it.
    pager(f.fplPageNo, f.fplPageCount(), [&f](int p) { f.fplPageNo = p; }, 790, 66, 245, 96, 112);
    btn(155, 540, 112, 96, {.label = SimFms::planNames().at(f.fplIndex), .onTap = act([&f] { f.switchPlan(); }), .fs = 17});
    btn(783, 540, 112, 96, {.label = QStringLiteral("DIRECT\nTO"), .onTap = go(Aw169Page::direct), .fs = 15});
}

// Shows five category tabs, the chosen start, a status line and a grid of waypoints. CANCEL exists
// only while a direct leg is set.
void Aw169Pages::directPage()
{
    SimFms& f = s.fms;
    const QStringList waypoints = f.directPageWaypoints();
    add(simTitleBar(pageRect(0, 12, 905, 34), QStringLiteral("DIRECT TO")));
    rect(0, 46, 905, 70, QColor(0x15, 0x65, 0xC0));
    rect(0, 116, 905, 534, QColor(0x0D, 0x1B, 0x3E));
    // The loop reads five labels by index, so categoryLabels() must hold at least that many.
    for (int i = 0; i < 5; ++i) {
        const bool selected = f.directTab == i;
        const QString name = SimFms::categoryLabels().at(i);
        SimItem tab = simPainted(pageRect(15 + 118 * i, 62, 116, 90), QStringLiteral("category"),
                                 [name, selected](QPainter& p, const QRectF& r) {
                                     p.fillRect(r, QColor(0x1E, 0x3A, 0x70));
                                     if (selected) p.fillRect(QRectF(r.left(), r.bottom() - 4, r.width(), 4), green);
                                     edcuText(p, r, name, 20, Qt::white, Qt::AlignCenter, 400, 1, true);
                                 }, selected);
        tab.text = name;
        tab.enabled = true;
        tab.onTap = act([&f, i] { f.selectTab(i); });
        add(tab);
    }
    btn(620, 62, 120, 90, {.label = QStringLiteral("FROM\n") + f.fromId(), .onTap = act([&f] { f.nextFrom(); }), .fs = 16});
    rect(40, 170, 730, 50, Qt::black, QColor(Qt::white), 2);
    label(48, 178, f.statusLine(), 19, f.directTo ? green : kFmsGrey, 650);
    // Marks the label added just above as the status item; an item added between the two would
    // take the mark instead.
    out_.back().kind = QStringLiteral("status");
    if (f.directTo) btn(775, 168, 120, 54, {.label = QStringLiteral("CANCEL"), .onTap = act([&f] { f.cancelDirect(); }), .fs = 14});
    for (int k = 0; k < waypoints.size(); ++k) {
        const QString id = waypoints.at(k);
        // Three columns, filled row by row: k = 4 gives column 1 and row 1, so x = 48 + 243 = 291
        // and y = 232 + 80 = 312.
        btn(48 + 243 * (k % 3), 232 + 80 * (k / 3), 232, 72, {.label = id, .onTap = [this, id] {
            // Calls the state directly instead of going through act, because the result decides
            // what follows: success rebuilds the screen, and a refusal leaves the list as it is
            // and shows a message.
            if (s.fms.activateDirect(id)) {
                rebuild_();
                return;
            }
            if (host_) showMessage(host_, QStringLiteral("No distance data for this waypoint from the chosen start"));
        }, .fs = 22});
    }
    scrollBar(f.directPageNo, f.directPageCount(), 12, 232, 400);
    pager(f.directPageNo, f.directPageCount(), [&f](int p) { f.directPageNo = p; }, 785, 232, 400, 96, 112);
}

void Aw169Pages::tuneSelect()
{
    chrome(QStringLiteral("TUNE"));
    for (double y : {56.0, 172.0, 289.0, 406.0, 523.0, 640.0}) rect(5, y, 895, 2, QColor(0xCC, 0xCC, 0xCC));
    // Sets the radio and the page in one action, so the detail page is built with the new choice
    // already in place. The indices are those of the radio list: 0 is ADF 2, 1 and 2 are NAV, 3
    // and 4 are VHF.
    const auto rb = [this](const char* text, double x, double y, int index) {
        btn(x, y, 112, 96, {.label = QLatin1String(text), .onTap = act([this, index] {
            s.radios.choose(index);
            s.page = Aw169Page::tuneDetail;
        })});
    };
    rb("VHF 1", 22, 65, 3);
    rb("VHF 2", 154, 65, 4);
    rb("NAV 1", 22, 182, 1);
    rb("NAV 2", 154, 182, 2);
    rb("ADF 2", 286, 182, 0);
    rb("XPDR", 22, 299, SimRadios::transponderIndex);
    label(300, 100, QStringLiteral("VHF"), 18, kFmsGrey);
    label(440, 218, QStringLiteral("NAV / ADF"), 18, kFmsGrey);
    label(160, 335, QStringLiteral("TRANSPONDER"), 18, kFmsGrey);
    back(go(Aw169Page::home), 790, 540);
}

// One page serves all radios, reading the chosen one from the state. The transponder shares the
// page value but has its own layout, so it is handed over before any item is added.
void Aw169Pages::tuneDetail()
{
    if (s.radios.tuneIndex == SimRadios::transponderIndex) {
        xpdrDetail();
        return;
    }
    SimRadios& radios = s.radios;
    // The actions below capture this radio itself and not the index, so each button keeps acting
    // on the radio it was built for, which must stay at its address meanwhile.
    SimRadio& r = radios.tuned();
    const QList<QPair<QString, double>> shown = radios.shownPresets();
    const SimPower power = s.power();
    chrome(s.pageTitle());
    const auto valueBox = [this](double y, double h, const QString& name, const QString& value, const QColor& color) {
        rect(140, y, 512, h, Qt::black, QColor(Qt::white), 2);
        label(150, y + 4, name, 16, kFmsGrey);
        label(140, y + (h - 46) / 2 + 6, value, 44, color, 512, Qt::AlignHCenter);
        out_.back().kind = name.toLower();
    };
    valueBox(50, 80, QStringLiteral("ACTIVE"), r.activeText(power), green);
    valueBox(158, 78, QStringLiteral("STANDBY"), r.fmt(r.standby), Qt::white);
    btn(14, 95, 112, 98, {.icon = QStringLiteral("swap_vert"), .iconColor = QColor(0x2E, 0x7D, 0x32), .onTap = act([&r] { r.swap(); })});
    // The button has just an icon, so its item gets a text to be known by.
    out_.back().text = QStringLiteral("SWAP");
    // These are the two VHF radios of the selection page; the shortcut fills standby and leaves
    // the active frequency alone.
    if (radios.tuneIndex == 3 || radios.tuneIndex == 4)
        btn(758, 62, 110, 95, {.label = QStringLiteral("121.500"), .onTap = act([&r] { r.standby = 121.5; }), .fs = 15});
    label(687, 405, QStringLiteral("STEP"), 18);
    btn(685, 425, 108, 96, {.icon = QStringLiteral("remove"), .iconColor = QColor(Qt::black), .onTap = act([&r] { r.stepStandby(-1); })});
    out_.back().text = QStringLiteral("STEP -");
    btn(793, 425, 108, 96, {.icon = QStringLiteral("add"), .iconColor = QColor(Qt::black), .onTap = act([&r] { r.stepStandby(1); })});
    out_.back().text = QStringLiteral("STEP +");
    label(505, 524, QStringLiteral("MODE"), 18);
    btn(503, 548, 108, 96, {.label = QStringLiteral("MAN"), .onTap = act([&radios] { radios.manualTuning = true; }),
                            .lit = radios.manualTuning, .bar = true});
    // Without presets the action is empty, so the list cannot be chosen while there is nothing to
    // put in it.
    btn(611, 548, 108, 96, {.label = QStringLiteral("PRESET"),
                            .onTap = r.presets.isEmpty() ? std::function<void()>() : act([&radios] { radios.manualTuning = false; }),
                            .lit = !radios.manualTuning, .bar = true});
    const char* tabs[] = {"NEAREST", "RECENT", "USER"};
    for (int i = 0; i < 3; ++i) {
        const bool user = i == 2;
        // No action is set on these tabs, and USER is drawn as the chosen one whatever the state.
        SimItem tab = simPainted(pageRect(10, 250 + 94 * i, 132, 88), QStringLiteral("list-tab"),
                                 [name = QString::fromLatin1(tabs[i]), user](QPainter& p, const QRectF& r) {
                                     p.setRenderHint(QPainter::Antialiasing, true);
                                     p.setPen(QPen(Qt::white, 1));
                                     p.setBrush(user ? QColor(0xBB, 0xBB, 0xBB) : QColor(0x33, 0x33, 0x33));
                                     p.drawRoundedRect(r, 12, 12);
                                     edcuText(p, r, name, 17, Qt::white, Qt::AlignCenter, 400, 1, true);
                                 }, user);
        tab.text = QString::fromLatin1(tabs[i]);
        add(tab);
    }
    rect(165, 246, 408, 276, Qt::black, QColor(Qt::white), 2);
    if (radios.manualTuning) {
        label(172, 380, r.presets.isEmpty() ? QStringLiteral("NO PRESETS") : QStringLiteral("MANUAL TUNING"), 19, kFmsGrey, 394,
              Qt::AlignHCenter);
    } else {
        // Rows have a pitch of 52 in a box from 246 to 522. The fifth ends at 252 + 208 + 48 =
        // 508, so five fit and a sixth would cross the lower edge.
        for (int n = 0; n < shown.size(); ++n) {
            const double freq = shown.at(n).second;
            btn(172, 252 + 52 * n, 394, 48, {.label = shown.at(n).first + QStringLiteral("    ") + r.fmt(freq),
                                             .onTap = act([&r, freq] { r.standby = freq; })});
        }
    }
    pager(radios.presetPage, radios.presetPageCount(), [&radios](int p) { radios.presetPage = p; }, 582, 246, 421, 92, 62);
    back(go(Aw169Page::tune), 790, 540);
}

// Follows the layout of the radio detail page, with mode keys and a keypad in place of the
// presets. Keys and code buttons change the transponder in the state, and the next build shows the
// result.
void Aw169Pages::xpdrDetail()
{
    SimTransponder& x = s.xpdr;
    const SimPower power = s.power();
    chrome(QStringLiteral("TUNE > XPDR"));
    rect(140, 50, 512, 80, Qt::black, QColor(Qt::white), 2);
    label(150, 54, QStringLiteral("ACTIVE"), 16, kFmsGrey);
    label(140, 73, x.activeText(power), 44, green, 512, Qt::AlignHCenter);
    out_.back().kind = QStringLiteral("active");
    rect(140, 158, 512, 78, Qt::black, QColor(Qt::white), 2);
    label(150, 162, QStringLiteral("STANDBY"), 16, kFmsGrey);
    label(140, 180, x.standbyText(), 44, Qt::white, 512, Qt::AlignHCenter);
    out_.back().kind = QStringLiteral("standby");
    btn(14, 95, 112, 98, {.icon = QStringLiteral("swap_vert"), .iconColor = QColor(0x2E, 0x7D, 0x32), .onTap = act([&x] { x.swap(); })});
    out_.back().text = QStringLiteral("SWAP");
    const char* modes[] = {"OFF", "STBY", "ON", "ALT"};
    for (int i = 0; i < 4; ++i) {
        const QString m = QLatin1String(modes[i]);
        // The label doubles as the stored mode and is compared with it for the lamp, so renaming a
        // button here also changes the value written to the state.
        btn(20 + 112 * i, 270, 108, 96, {.label = m, .onTap = act([&x, m] { x.mode = m; }), .lit = x.mode == m, .bar = true});
    }
    // Transponder codes use the digits 0 to 7, laid out four to a row: 5 falls in column 1 of row
    // 1, at x = 132 and y = 494.
    for (int d = 0; d < 8; ++d)
        btn(20 + 112 * (d % 4), 390 + 104 * (d / 4), 108, 98, {.label = QString::number(d), .onTap = act([&x, d] { x.type(d); }), .fs = 26});
    btn(480, 390, 120, 98, {.label = QStringLiteral("CLR"), .onTap = act([&x] { x.clear(); }), .fs = 20});
    // Whether the entry can be taken is asked while building, so the key gains or loses its action
    // with the next build after a digit.
    btn(480, 494, 120, 98, {.label = QStringLiteral("ENTER"), .onTap = x.canEnter() ? act([&x] { x.enter(); }) : std::function<void()>(), .fs = 20});
    const char* codes[] = {"7700", "7600", "7500", "1200"};
    for (int i = 0; i < 4; ++i) {
        const QString c = QLatin1String(codes[i]);
        // Puts the whole code in standby at once, past the digit entry, and does not touch the
        // active code.
        btn(640, 270 + 70 * i, 120, 62, {.label = c, .onTap = act([&x, c] { x.standby = c; })});
    }
    label(640, 560, QStringLiteral("Flight ID BRV169TR"), 16, kFmsGrey);
    back(go(Aw169Page::tune), 790, 540);
}
