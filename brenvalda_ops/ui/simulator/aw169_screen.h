#pragma once

// The helicopter systems simulator: the display unit's pages on one fixed canvas, operated by
// taps. Its state lives with the screen and starts from the defaults each time it is opened.

#include "ui/simulator/aw169_ui.h"

#include <QWidget>

#include <functional>
#include <memory>

struct Aw169State;
class Aw169Pages;

// The fixed canvas of 1034 by 774 units, scaled uniformly to fit and centred.
class Aw169Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Aw169Canvas(QWidget* parent = nullptr);

    void setItems(SimItems items);
    const SimItems& items() const { return items_; }
    // Where a canvas point lies in the widget, and back.
    QPointF toWidget(const QPointF& canvasPoint) const;
    QPointF toCanvas(const QPointF& widgetPoint) const;
    double scale() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int itemAt(const QPointF& canvasPoint) const;

    SimItems items_;
    int pressed_ = -1;
};

class Aw169Screen : public QWidget {
    Q_OBJECT
public:
    explicit Aw169Screen(QWidget* parent = nullptr);
    ~Aw169Screen() override;

    Aw169State& state();
    Aw169Canvas* canvas() const { return canvas_; }
    // Applies one change of the state and draws the whole canvas afresh.
    void change(const std::function<void(Aw169State&)>& apply);
    void rebuild();

private:
    std::unique_ptr<Aw169State> state_;
    std::unique_ptr<Aw169Pages> pages_;
    Aw169Canvas* canvas_;
};
