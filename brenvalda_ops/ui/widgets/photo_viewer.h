#pragma once

// A stored photo on a full page on black, with the title in a white-on-black title bar; the
// photo fits inside and can be zoomed from 1 to 6 times, moved, and reset by a double tap.

#include <QPointF>
#include <QWidget>

class Repo;
class BlobImage;
class ZoomPanImage;

class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    PhotoViewer(Repo& repo, const QString& blobId, const QString& title, QWidget* parent = nullptr);

    // Pushes the viewer as a new page over from.
    static bool open(const QWidget* from, Repo& repo, const QString& blobId, const QString& title);

    double scale() const;
    QPointF offset() const;
    BlobImage* image() const { return image_; }
    ZoomPanImage* zoom() const { return zoom_; }
    void zoomAt(const QPointF& point, double factor);
    void reset();

private:
    BlobImage* image_;
    ZoomPanImage* zoom_;
};
