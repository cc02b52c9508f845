#pragma once

// A base's pictures (its city, its logo) are blobs named by a field of the record.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class Repo;

// The colour, or the fallback when it is not valid.
QColor basePictureOr(const QColor& c, const QColor& fallback);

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
