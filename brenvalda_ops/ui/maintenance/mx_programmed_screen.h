/*
 * Declares a widget that holds one MxScreen and hands it out through an accessor, next to an
 * optional string.
 */
#pragma once

// The programmed maintenance work of the helicopters.

#include <QString>
#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxProgrammedScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxProgrammedScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
    std::optional<QString> selected_;
};
