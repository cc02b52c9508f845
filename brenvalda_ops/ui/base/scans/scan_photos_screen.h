#pragma once

// The photos the server holds for one scan: a grid of thumbnails, a pager with zoom
// (scan_photo_pager), and the download of them all as one archive through the system browser.
// Downloads are shared and the 40 most recently asked for are kept.

#include "scan/building_scan.h"
#include "ui/base/scans/scan_photo_download.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PageScaffold;
class Repo;
class ScanApi;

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

// The archive of all photos through the store's link opener (the system browser).
void downloadScanPhotos(QWidget* context, const Repo& store, const ScanApi& api, const BuildingScan& scan);
