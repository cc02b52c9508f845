#pragma once

// What the pages that write a logbook by hand share: reading a typed duration.

#include <QString>

#include <optional>

// Whole minutes of a typed duration: "1:30", ":30", "1.5" or "1,5" hours; none for anything else.
std::optional<qint64> parseHm(const QString& text);
