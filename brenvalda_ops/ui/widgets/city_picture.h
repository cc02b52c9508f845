#pragma once

// The picture of a base's city across the width; without one the theme's colours and the base's
// name stand in.

#include "model/base.h"
#include "ui/widgets/base_picture_loader.h"

#include <QWidget>

#include <optional>

class Repo;

class CityPicture : public QWidget {
    Q_OBJECT
public:
    // pictureId replaces the base's own "cityPhoto" (a terminal's "photo").
    CityPicture(Repo& repo, Base base, std::optional<QString> pictureId, double height, QWidget* parent = nullptr);
    void setBase(Base base, std::optional<QString> pictureId);
    const BasePictureLoader& loader() const { return loader_; }
    QSize sizeHint() const override { return {320, static_cast<int>(height_)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Repo& repo_;
    SyncRecord record_;
    std::optional<QString> pictureId_;
    double height_;
    BasePictureLoader loader_;
};
