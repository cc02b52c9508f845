#pragma once

// The look's colours that have a meaning of their own beside the scheme and the status colours:
// the bright signals of the screens drawn dark-first, their dark panels, the black stage of
// cameras and photos, the paper of a page, and the marks and series of single features. Every
// look keeps the colours the screens were drawn in; under NVIS the window's filter dims them.
// A screen takes them from here, never from literals of its own.

#include "services/display_mode.h"

#include <QColor>
#include <QList>
#include <QString>

struct DisplayTheme;

struct ScreenColours {
    // Signals, bright on the night's ground and the same by day.
    QColor green;     // done, linked, accepted, live
    QColor orange;    // waits, needs attention, typed by hand
    QColor red;       // failed, missing, alarm (the red of kAlertRed)
    QColor amber;     // in between: sent and not answered, a last position
    QColor cyan;      // links and feeds, the person's own choices
    QColor lilac;     // planned, reached another way
    QColor nightSeries; // the night series of the statistics
    QColor abnormal;  // abnormal procedures, a caution
    QColor spare;     // a spare or a first-of-the-day mark
    QColor hint;      // quiet text on the dark panels
    QColor quiet;     // what is optional or done by hand, on any ground
    QColor go;        // a filled "go" (answer, accept, enough), and good news on light grounds
    QColor brand;     // the company's blue: the plan, the fleet, what is scheduled
    // The dark panels that stand on any page (weather, safety, the map's floating boxes).
    QColor panel;
    QColor onPanel;
    QColor panelLine;
    QColor heroTop, heroBottom; // the gradient of the duty of today
    QColor track;               // the empty part of a bar on a dark panel
    QColor flagPanel;           // a flagged line of an item's page
    QColor darkChip;            // a dark tag on any page (a helicopter being moved)
    QColor darkPlate;           // a dark banner over a camera's picture
    // What stands on a fill: text and icons on a coloured fill, a camera's or a photo's stage.
    QColor onFill;
    QColor stage, onStage;
    // A page as it is printed or signed: paper and ink.
    QColor paper, ink;
    // Greys that read on light and on dark grounds: a tint, a faint line; what is off or idle.
    QColor neutral;
    QColor idle;

    // Features.
    QColor activitySignOut, activityChange, activityOpened;
    QColor checklistHoist, checklistDoVerify, checklistChallenge, checklistFirst, checklistExtPower, checklistTcm;
    QColor callStage, callTile, callPanel, callDecline;
    QColor freqCyan, freqPanel;
    QColor flowNearWhite, flowGreyBlue, flowGrid, flowCanvas, flowPurple, flowOrange, flowPink;
    QColor docPaper, docPartBorder, docPartTitle, docPartDetail; // a document's paper: light in every look but NVIS
    QColor docPdf, docAi, docOutput;
    QColor atlGreen, atlAmber, atlBlue, olcBlue, draftBlue, envelopeBlue;
    QColor massStep1, massStep2, massStep3, massStep4, massStep5, massStep6;
    QColor missionPatient, missionArea, missionArrow, missionLz, missionHazard, missionVehicle, missionRescuers,
        missionMeeting, missionNote, missionPosition;
    QColor payServices, payTravel, payBoth, payTrips, payCosts;
    QColor riskIntolerable, smsReports, smsPolicy, smsPromotion, smsAssurance, smsErp;
    QColor expectedCancelled, expectedSuspended;
    QColor series1, series2, series3, series4, series5, series6, series7, series8;
    QColor avatarMale, avatarFemale, avatarOther;
    QColor scopeMine, scopeCompany, scopeEditing;
    QColor heliBackdrop, heliExit;
    QColor troubleOnDark; // a softer orange: a problem on a dark ground, a sync that failed
    QColor waitsItsTurn;  // what waits its turn (missions before their start)
    QColor middleLevel;   // a middle level, a notice on the map
    QColor expiresSoon;   // what expires soon, readable on light grounds
    QColor nothingHeld;   // the toolkit's standard grey: nothing held, a detail
    QColor dutyPlan;      // what the plan holds for a duty
    QColor emphasis;      // a mark that must catch the eye: the mission's place, an injury, a result not met
    QColor agreed;        // a value read and agreed
    QColor quietMark;     // a quiet arrow or eye on any ground
    QColor firstBranch;   // a first branch of a chart
    QColor linkedValue;   // a field filled from a linked record
    QColor linkedWarning; // a warning beside a linked value
    QColor noGo;          // a refusal for the weather
    // The tracks of a flight after the first, which takes the primary colour.
    QColor route2, route3, route4, route5;
    QColor readBlue, readBlueDark; // a message read, on the light and the dark bubble
    QColor alarmQuiet, alarmLoud;  // the alarm's full-screen ground, quiet and ringing
    QColor badge;                  // a count badge, deep enough for its white count
    QColor overdue;                // an expiry passed or urgent
    QColor fuelMiddle;             // a tank between low and full
    QColor tripProposed, tripBooked;
    QColor mustOff;                // a day the person must have off
    QColor placesSite, placesRoute; // the places' own map layers
    QColor procedureRoute, procedureChosen; // an approach's line, and a fix chosen in its editor
    QColor speedSlow, speedMid;             // the ramp of a track's speed up to procedureRoute
    // The ground of a map before its tiles come, in the map's own day and night styles.
    QColor mapGroundDay, mapGroundNight;
    QColor mapBlank, mapBlankLight; // a small map's ground while it has no tiles
    QColor plateBanner, onPlateBanner, plateBackdrop;
    // The parts of a flight plan's fuel, in their order.
    QColor fuelStartTaxi, fuelTrip, fuelContingency, fuelAlternate, fuelReserve, fuelExtra, fuelDiscretionary;
    QColor tripUncoloured; // a line route that has no colour of its own

    // The roles of a look.
    static const ScreenColours& of(ResolvedDisplay resolved);
    static const ScreenColours& of(const DisplayTheme& theme);
    // Of the look in force.
    static const ScreenColours& now();

    // Every role, for a check that nothing keeps a look that has gone.
    QList<QColor> all() const;
};

// The colour as a style sheet writes it: #rrggbb, or rgba() where it is not opaque.
QString cssColour(const QColor& colour);
// The colour at the given opacity (0–1), whatever its own.
QString cssColour(QColor colour, double opacity);
