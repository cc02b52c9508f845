/*
 * Collects the display items of one simulator page in drawing order, and wraps state changes as
 * tap actions that have the screen built again. Small drawing helpers append to a shared list, and
 * the page builders call them in sequence. Order matters twice: later items lie above earlier ones
 * for taps, and builders adjust the item they have just added.
 */
#pragma once

// The page builders of the simulator screen: each turns the state into the display list of its
// page. Only the screen uses this.

#include "ui/simulator/aw169_ui.h"
#include "ui/simulator/model/aw169_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class Aw169Pages {
public:
    // The state is held by reference and tap actions point into it, so it must outlive this object
    // and the actions made here.
    Aw169Pages(Aw169State& state, QWidget* host, std::function<void()> rebuild)
        : s(state), host_(host), rebuild_(std::move(rebuild))
    {
    }

    // The whole canvas: page, menu bar (but on the home page), frequency strip.
    SimItems screen();

    // A tap action that applies f in one state update.
    std::function<void()> act(std::function<void()> f);
    std::function<void()> go(Aw169Page page, const QString& title = {});

    // Filled with designated initialisers, which must follow the order of these fields. An empty
    // onTap means a button without an action.
    struct Btn {
        QString label = {};
        QString icon = {};
        std::optional<QColor> iconColor = {};
        std::function<void()> onTap = {};
        bool lit = false;
        bool bar = false;
        bool disabled = false;
        double fs = 18;
        bool page = true;
        SimPaint trailing = {};
    };
    void btn(double x, double y, double w, double h, Btn b);
    void back(std::function<void()> onTap, double x, double y);
    void rect(double x, double y, double w, double h, const QColor& color, std::optional<QColor> border = {}, double bw = 2);
    void bar(const QColor& top, const QColor& bottom, double x, double y, double w, double h);
    void field(const QString& text, double x, double y, double w, double h, const QColor& bg = Qt::black,
               const QColor& color = Qt::white, double size = 21);
    void chrome(const QString& title, const QColor& top = QColor(0x77, 0x77, 0x77), const QColor& bottom = Qt::black);
    void scrollBar(int page, int count, double x, double y, double h);
    void pager(int page, int count, std::function<void(int)> onChange, double x, double yUp, double yDown, double h, double w);
    void label(double x, double y, const QString& text, double size, const QColor& color = Qt::white,
               std::optional<double> width = {}, int align = Qt::AlignLeft);
    // Builders reach the new item through out_.back() to set its text, kind or lit, so a helper
    // must append its main item last.
    void add(SimItem item) { out_.push_back(std::move(item)); }
    void line(double x1, double y1, double x2, double y2, double t, bool live, bool dashed = false, std::optional<QColor> color = {})
    {
        add(simLine(x1, y1, x2, y2, t, live, dashed, color));
    }
    void ring(double x, double y, double size, bool live, bool dashed = false, std::optional<QColor> color = {})
    {
        add(simRing(Aw169Ui::pageRect(x, y, size, size), live, dashed, color));
    }

    // The page builders.
    void home();
    void elecPage();
    void breakersPage();
    void lightPage();
    void ecsPage();
    void hydPage();
    void fuelPage();
    void fplPage();
    void directPage();
    void maintPage();
    void testPage();
    void tuneSelect();
    void tuneDetail();
    void xpdrDetail();
    void miscPage();
    void utilsPage();
    void utilsTuning();
    void otherPage();
    void menuBar();
    void freqStrip();

    void confirmHyd(int n);

    Aw169State& s;

private:
    // Becomes null when the widget is destroyed, so a late tap can test it before showing a
    // message.
    QPointer<QWidget> host_;
    std::function<void()> rebuild_;
    SimItems out_;
};
