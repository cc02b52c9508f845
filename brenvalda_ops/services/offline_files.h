#pragma once

// Server files kept for offline use, and the download address of pictures credited to the
// public media repository.

#include "model/photo.h"

#include <QString>

#include <optional>

namespace OfflineFiles {

// For a credit whose site contains "wikimedia" (any case) and whose title, without a leading
// "File:" (any case) and trimmed, is not empty: the file's download address at the media
// repository, 1024 pixels wide; otherwise none.
std::optional<QString> sourceUrl(const std::optional<PhotoCredit>& credit);

} // namespace OfflineFiles
