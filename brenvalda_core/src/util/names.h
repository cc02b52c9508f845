#pragma once

#include <QString>

#include <optional>

// A text made safe as a file or folder name: each of < > : " / \ | ? * and each control
// character (codes 0 to 31) becomes "_", the result is trimmed, then leading and trailing
// dots and blanks are removed; "_" when nothing is left. A Windows device name ("CON",
// "PRN", "AUX", "NUL", "COM1" to "COM9", "LPT1" to "LPT9", in any case, also with an
// extension) gets a leading "_".
QString safeName(const QString& text);
// The text trimmed and in lower case, the accented letters à á â ä è é ê ë ì í î ï ò ó ô ö ù ú
// û ü ç ñ as plain letters; a-z and 0-9 stay, every run of other characters becomes one "-"
// (none at the start), and a final "-" is removed.
QString slugify(const QString& text);
// The folder of a day: base folder, "/", activity folder, "/", date, each through safeName;
// "No base" stands for a missing base.
QString dayFolder(const std::optional<QString>& baseFolder, const QString& activityFolder, const QString& isoDay);
