#pragma once

// The colours of the operational map's own drawing: the dark glass of its controls, cards and
// marker plates over the tiles, and the accents on it. The glass must read over pale and dark
// tiles alike, so it stays dark in every look; under NVIS the filter over every window dims it.
// Colours that follow a convention or a data set (building kinds, pressure centres, the
// woods, the shipped routes) are in MapStyleTable, the same in every look.

#include "services/display_mode.h"
#include "ui/theme/map_style_table.h"

#include <QColor>
#include <QString>

class QWidget;

struct MapLook {
    // The plate of the map's controls, cards and markers, and the text on it; bright is the
    // white of figures and rings on the plates.
    QColor glass, text, muted, bright;
    // Small captions over figures, and the tasking summary's line.
    QColor caption, note;
    // Borders and idle chips on the glass.
    QColor quiet;
    // The plan, the focus, a switch that is on.
    QColor accent;
    // Something being placed or edited, a tasking, a warning.
    QColor amber;
    // Sharing, sent, fuel enough.
    QColor green;
    // A mission, the picked pin, a cancelled flight.
    QColor red;
    // Flights planned for later.
    QColor lilac;
    // A preset route, a helicopter on duty.
    QColor teal;
    // The ring of the duty helicopter.
    QColor duty;
    // The border of the procedure chooser.
    QColor procedure;
    // This device's own position, a crew trip, equipment kept somewhere, and what is below its
    // limit (a fuel tank under its reserve, equipment that must not be used).
    QColor own, trip, gear, alert;
    // Aerodromes and hospitals among the sites and nearby places.
    QColor aero, hospital;
    // The aerodromes and the navaids of the aeronautical data around a point.
    QColor airfield, navaid;
    // The drop shadow under bars and markers (used at an opacity).
    QColor shadow;
    // A recorded flight's whole track in the 3D view.
    QColor trail;
    // A webcam's picture box before its image, and the mark when it could not be loaded.
    QColor frame, frameMark;
    // The full-screen place picker: the map's ground before tiles and its pin.
    QColor paper, pin;
    // The flight plan's text preview, and the map-data credits.
    QColor well, credits;
    // The 3D view's popups, and a fix of a flight's line that was missed.
    QColor popup, missed;

    static const MapLook& of(ResolvedDisplay resolved);
    // The map look of the display look applied to the application (the night one before any).
    static const MapLook& current();
};

// The map look of the display look in force where the widget lives.
const MapLook& mapLookOf(const QWidget* widget);
// The colour at an opacity of 0 … 255.
QColor mapAlpha(const QColor& colour, int alpha);
// A style sheet with the map look's colours put in for "@role" or "@role/aa" (the role at the
// opacity aa in hex): "background: @glass/f0; color: @text;". Unknown roles stay as written.
QString mapSheet(const QString& sheet);
