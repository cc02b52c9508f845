#pragma once

// A base's look: the picture of its city across the width, its logo in a square, and the logo on
// a raised plate for tiles. Both pictures are blobs named by a field of the record; without one
// the theme's colours and the base's name stand in.

#include "model/base.h"

#include <QImage>
#include <QWidget>

#include <optional>

class Repo;

// Loads the blob named by an id once per id: the store's memory cache at once, else the store
// (and the server through it); an answer for an id no longer wanted is dropped.
class BasePictureLoader {
public:
    // True when the id changed and a load started.
    bool want(Repo& repo, QWidget* owner, const std::optional<QString>& id);
    const QImage& image() const { return image_; }
    const std::optional<QString>& asked() const { return asked_; }
    int fetches() const { return fetches_; }

private:
    bool started_ = false;
    std::optional<QString> asked_;
    QImage image_;
    int fetches_ = 0;
};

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

class BaseLogo : public QWidget {
    Q_OBJECT
public:
    BaseLogo(Repo& repo, const SyncRecord& base, int size, QWidget* parent = nullptr);
    void setBase(const SyncRecord& base);
    const BasePictureLoader& loader() const { return loader_; }
    // The fallback's letter: the trimmed name's first character in upper case, "?" without one.
    static QString initial(const QString& name);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Repo& repo_;
    SyncRecord record_;
    int size_;
    BasePictureLoader loader_;
};

// The logo on a surface plate 4 px wider on every side, with a soft shadow.
class LogoBadge : public QWidget {
    Q_OBJECT
public:
    LogoBadge(Repo& repo, const SyncRecord& base, int size, QWidget* parent = nullptr);
    BaseLogo* logo() const { return logo_; }

private:
    BaseLogo* logo_;
};
