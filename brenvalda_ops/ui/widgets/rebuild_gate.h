#pragma once

// Runs a screen's rebuild once nothing the person is doing in the screen would be taken by it
// (LiveSwap::holdOf): at most once per pass of the event loop, and while something holds the
// screen, as soon as it lets go (the focus moves, the button is released, the menu or dialog
// closes, the work in progress ends).

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class RebuildGate : public QObject {
    Q_OBJECT
public:
    // `held` is the tree the rebuild replaces; `run` rebuilds it.
    RebuildGate(QWidget* held, std::function<void()> run);
    // A rebuild that keeps what the person is doing by itself (kept parts, moved fields) and is
    // held only when `isHeld` says so; it lives as long as `owner`.
    RebuildGate(QObject* owner, std::function<bool()> isHeld, std::function<void()> run);

    // Asks for a rebuild in the next pass of the event loop, or later while the tree is held.
    void request();
    // Whether a rebuild was asked for and has not run yet.
    bool pending() const { return queued_ || waiting_; }
    // The asked-for rebuild has been done by other means.
    void clear();
    // The rebuild could not keep what the person is doing (the field being typed in has no place
    // in the new build): it runs again once the focus moves.
    void waitForFocus();
    // Whether something holds the tree now.
    bool held() const;

private:
    void attempt();

    std::function<bool()> isHeld_;
    std::function<void()> run_;
    bool queued_ = false;
    bool waiting_ = false;
    QTimer retry_;
};
