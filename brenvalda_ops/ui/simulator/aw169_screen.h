#pragma once

// The helicopter systems simulator: the display unit's pages on one fixed canvas, operated by
// taps. Its state lives with the screen and starts from the defaults each time it is opened.

#include <QWidget>

#include <functional>
#include <memory>

struct Aw169State;
class Aw169Canvas;
class Aw169Pages;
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
