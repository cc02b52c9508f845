/*
 * Declares a fixed-height widget that holds one view at a time, the picture or the 3D model.
 */
#pragma once

#include "model/helicopter.h"

#include <QWidget>

#include <optional>

class Repo;

// The helicopter's picture, with a switch to its 3D model when its type has one.
class HelicopterLook : public QWidget {
    Q_OBJECT
public:
    HelicopterLook(Repo& repo, const Helicopter& helicopter, int height = 170, QWidget* parent = nullptr);
    bool showsModel() const { return showModel_; }
    void setShowModel(bool on);
    QWidget* switchBar() const { return switch_; }
    QWidget* view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();

    Repo& repo_;
    // Not owned: the record must outlive this widget, since rebuild() reads it again.
    const SyncRecord* record_;
    std::optional<HeliType> type_;
    std::optional<HeliModel> model_;
    int height_;
    bool showModel_ = false;
    // Stays null when the helicopter has no 3D model.
    QWidget* switch_ = nullptr;
    QWidget* frame_;
    QWidget* view_ = nullptr;
};
