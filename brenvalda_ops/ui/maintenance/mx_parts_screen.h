/*
 * Declares the parts order page, a wrapper around one MxScreen, with a count usable without
 * building the page.
 */
#pragma once

// The parts order.

#include <QString>
#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxPartsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxPartsScreen(Repo& repo, QWidget* parent = nullptr);
    static int attention(const Repo& repo);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};
