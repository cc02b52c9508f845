#pragma once

// Small pieces the notice list and the notice page share.

#include <QString>

class IconLabel;
class Repo;

namespace NtcParts {
// Today and now by the store's clock.
QString today(const Repo& repo);
QString nowIso(const Repo& repo);
// The tick of a notice read (two) or not yet (one).
IconLabel* readTick(bool read);
} // namespace NtcParts
