#pragma once

// The fixed texts of the settings and privacy pages.

#include "model/kinds.h"

#include <QString>

#include <array>

namespace SettingsTexts {

struct ModeText {
    const char* title;
    const char* description;
};
// Title and description of each signature mode, in the modes' order.
ModeText modeText(SignatureMode mode);

struct PrivacySection {
    QString heading;
    QString text;
};
// The six sections of the privacy page, in order.
const std::array<PrivacySection, 6>& privacySections();

inline const QString signAllOn = QStringLiteral(
    "On: a long press or right-click on the icon of \"To do for this mission\" signs and ticks all to-dos for everybody.");
inline const QString signAllOff = QStringLiteral("Off: the shortcut on the icon of \"To do for this mission\" does nothing.");

} // namespace SettingsTexts
