/*
 * Declares a widget around a single MxScreen and gives callers access to that inner screen.
 */
#pragma once

// The repaired work.

#include <QString>
#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxRepairedScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxRepairedScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};
