#pragma once

// Draws a scan model through a projection without a depth buffer: a mesh back to front as flat
// shaded (or textured) triangles rasterised here, a point cloud as square dots grouped by colour.

#include <QImage>
#include <QList>

#include <memory>

class Projection;
class QPainter;
struct ScanModel;

class ScanModelPainter {
public:
    explicit ScanModelPainter(std::shared_ptr<const ScanModel> model);

    const ScanModel& model() const { return *model_; }
    std::shared_ptr<const ScanModel> sharedModel() const { return model_; }
    // The decoded texture; a null image draws flat colours.
    void setAtlasImage(QImage image) { atlasImage_ = std::move(image); }
    const QImage& atlasImage() const { return atlasImage_; }

    // moving: a pointer is down, so a large cloud may be thinned.
    void paint(QPainter& canvas, const Projection& projection, bool moving) const;

    const QList<float>& normals() const { return normals_; }
    const QList<quint32>& flatColors() const { return flatColor_; }
    const QList<int>& bucketStart() const { return bucketStart_; }
    const QList<quint32>& bucketColors() const { return bucketColor_; }
    static int colorBucket(int red, int green, int blue) { return (red & ~31) | ((green >> 5) << 2) | (blue >> 6); }

    static constexpr qsizetype kThinAbove = 60000;

private:
    void prepareTriangles();
    void preparePoints();
    void paintTriangles(QPainter& canvas, const Projection& projection) const;
    void paintPoints(QPainter& canvas, const Projection& projection, bool moving) const;

    std::shared_ptr<const ScanModel> model_;
    QImage atlasImage_;
    QList<float> normals_;
    QList<quint32> flatColor_;
    QList<float> pts_;
    QList<int> bucketStart_;
    QList<quint32> bucketColor_;
};
