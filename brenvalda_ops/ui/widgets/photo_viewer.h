#pragma once

// A stored photo on a full page on black, with the title in a white-on-black title bar; the
// photo fits inside and can be zoomed from 1 to 6 times, moved, and reset by a double click.

#include <QPointF>
#include <QWidget>

class Repo;
class BlobImage;

class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    PhotoViewer(Repo* repo, const QString& blobId, const QString& title, QWidget* parent = nullptr);

    // Pushes the viewer as a new page over from.
    static bool open(const QWidget* from, Repo* repo, const QString& blobId, const QString& title);

    double scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    BlobImage* image() const { return image_; }
    void zoomAt(const QPointF& point, double factor);
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void keepInView();

    BlobImage* image_;
    QWidget* stage_;
    double scale_ = 1.0;
    QPointF offset_;
    QPointF dragFrom_;
    bool dragging_ = false;
};
