#pragma once

// The line that tells the user a server file is shown from this device's copy.

#include "services/offline_cache.h"

#include <QDateTime>
#include <QString>

#include <optional>

// "Offline - showing the copy on this device (last updated <when>)" for a file answered from
// the device copy because the server could not be reached, else none. <when> is the local
// time of the copy's last check: hh:mm when that was today, else day/month hh:mm; without a
// known check the part in brackets is left out. now: the local day to compare with.
std::optional<QString> offlineNote(const CachedFile& file, const std::optional<QDateTime>& now = std::nullopt);
