#pragma once

// The photos the server holds for one scan: a grid of thumbnails, a pager with zoom, and the
// download of them all as one archive through the system browser. Downloads are shared and
// the 40 most recently asked for are kept.

#include "scan/building_scan.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PageScaffold;
class ScanApi;
class QGridLayout;
class QLabel;

// One photo download, pending or finished.
struct ScanPhotoDownload {
    bool done = false;
    bool failed = false;
    QByteArray bytes;
    std::vector<std::function<void()>> waiting;
};
using ScanPhotoSource = std::function<std::shared_ptr<ScanPhotoDownload>(int index)>;

class ScanPhotosScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int cacheSize = 40;

    ScanPhotosScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, QWidget* parent = nullptr);

    std::shared_ptr<ScanPhotoDownload> photo(int index);
    const std::optional<QList<int>>& indices() const { return indices_; }
    int downloadsStarted() const { return downloads_; }
    void openPager(int position);

private:
    void load();
    void rebuild();

    std::shared_ptr<ScanApi> api_;
    BuildingScan scan_;
    std::optional<QList<int>> indices_;
    std::optional<QString> error_;
    QList<std::pair<int, std::shared_ptr<ScanPhotoDownload>>> cache_;
    int downloads_ = 0;
    PageScaffold* scaffold_;
    QWidget* body_;
};

class ScanPhotoPager : public QWidget {
    Q_OBJECT
public:
    ScanPhotoPager(QList<int> indices, int position, ScanPhotoSource source, QString name, QWidget* parent = nullptr);
    int position() const { return position_; }
    void turnTo(int position);
    QString title() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<int> indices_;
    int position_;
    ScanPhotoSource source_;
    QString name_;
    PageScaffold* scaffold_;
    QWidget* page_ = nullptr;
};

namespace ScanPhotos {
// Hands an address to the system browser; false when it refused. Tests replace it.
using Launcher = std::function<bool(const QUrl&)>;
Launcher& launcher();
} // namespace ScanPhotos

void downloadScanPhotos(QWidget* context, const ScanApi& api, const BuildingScan& scan);
