#pragma once

// A photo of a scan as the photo screens share it: downloaded once, shown wherever it is asked
// for.

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

// One photo download, pending or finished.
struct ScanPhotoDownload {
    bool done = false;
    bool failed = false;
    QByteArray bytes;
    std::vector<std::function<void()>> waiting;
};
using ScanPhotoSource = std::function<std::shared_ptr<ScanPhotoDownload>(int index)>;
