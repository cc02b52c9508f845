#pragma once

// The page of one base, edited in place by those who manage bases: name and contacts, folder
// and short code, callsign, building page, position, operations centre e-mail and default
// centre, first LID of the day, logo, city picture, weather stations and charts, radio
// frequencies, and (administrators only) its removal.

#include "ui/admin/admin_edit_page.h"

#include <optional>
#include <utility>

class BaseEditor : public AdminEditPage {
    Q_OBJECT
public:
    BaseEditor(Repo& repo, const QString& baseId, QWidget* parent = nullptr);

    // Two numbers split at commas, semicolons and white space, latitude within ±90 and
    // longitude within ±180; none otherwise.
    static std::optional<std::pair<double, double>> parsePosition(const QString& typed);
    // The ICAO codes of a typed text: split at white space, commas and semicolons, upper case.
    static QStringList parseIcaos(const QString& typed);
    // A web address the app may open or the server may fetch: http or https with a host.
    static bool isWebAddress(const QString& text);
};
