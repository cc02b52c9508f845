/*
 * Supplies the screens' named colours and writes colours as style sheet text. nightColours fills
 * the one real set; the day and NVIS sets are made by calling it again, and of() returns a
 * reference to the set for a display, with the theme and now() variants leading into it. kRoles
 * lists pointers to the members so that all() can walk them, and the size check ties that list to
 * the struct. The cssColour functions stand apart from the sets and take any colour.
 */
#include "ui/theme/screen_colours.h"

#include "ui/theme/display_theme.h"

namespace {

// Literals are RRGGBB; fromRgb ignores the empty top byte and sets alpha to 255.
QColor opaque(QRgb value) { return QColor::fromRgb(value); }

// The colours the screens were drawn in, shown alike by day and by night.
ScreenColours nightColours()
{
    // Each role starts as an invalid QColor, so one declared but not assigned below would still
    // compile, pass the size check once listed in kRoles and be returned by all() as invalid.
    ScreenColours c;
    // red comes from kAlertRed instead of a literal, so a change of that constant carries over to
    // this role.
    c.green = opaque(0x3BE07A); c.orange = opaque(0xFF8A3D); c.red = kAlertRed; c.amber = opaque(0xFFB547);
    c.cyan = opaque(0x38D6F5); c.lilac = opaque(0xB39DFF); c.nightSeries = opaque(0xB18CFF); c.abnormal = opaque(0xFF6B5E);
    // brand has the same value as fuelTrip, and go the same as payServices. They are separate
    // literals, so a change to one leaves the other as it was.
    c.spare = opaque(0xFFC107); c.hint = opaque(0x8DA2BF); c.quiet = opaque(0xA7ADB8); c.go = opaque(0x2E7D32); c.brand = opaque(0x0B4584);
    // panel has the value of the map look's glass and of mapGroundNight below, and panelLine that
    // of the map look's quiet. Nothing links them in code, so they have to be changed together to
    // keep matching.
    c.panel = opaque(0x0A1424); c.onPanel = opaque(0xE6EEF8); c.panelLine = opaque(0x22395C);
    c.heroTop = opaque(0x0D2B5C); c.heroBottom = opaque(0x1C4E9C); c.track = opaque(0x2A2F38); c.flagPanel = opaque(0x1B2433);
    c.darkChip = opaque(0x16181C); c.darkPlate = opaque(0x303030);
    // onFill, onStage and paper are all white, and stage and ink both black, yet each is a role of
    // its own: paper can change without touching the text on fills.
    c.onFill = opaque(0xFFFFFF); c.stage = opaque(0x000000); c.onStage = opaque(0xFFFFFF);
    c.paper = opaque(0xFFFFFF); c.ink = opaque(0x000000);
    c.neutral = opaque(0x808080); c.idle = opaque(0xA0A0A4);

    c.activitySignOut = opaque(0x607D8B); c.activityChange = opaque(0x3F51B5); c.activityOpened = opaque(0x009688);
    c.checklistHoist = opaque(0xF8CBAD); c.checklistDoVerify = opaque(0xA9D18E); c.checklistChallenge = opaque(0x9BC2E6);
    c.checklistFirst = opaque(0xFFE600); c.checklistExtPower = opaque(0xBFBFBF); c.checklistTcm = opaque(0xFFD966);
    c.callStage = opaque(0x0A0A0C); c.callTile = opaque(0x121214); c.callPanel = opaque(0x181A1E); c.callDecline = opaque(0xD32F2F);
    c.freqCyan = opaque(0x26C6DA); c.freqPanel = opaque(0x101418);
    c.flowNearWhite = opaque(0xE6EEFF); c.flowGreyBlue = opaque(0x8FA3C4); c.flowGrid = opaque(0x1B3358); c.flowCanvas = opaque(0x0A1A33);
    c.flowPurple = opaque(0xB794F6); c.flowOrange = opaque(0xF97316); c.flowPink = opaque(0xF472B6);
    c.docPaper = opaque(0xF4F6FA); c.docPartBorder = opaque(0xB8C2D3); c.docPartTitle = opaque(0x1E3A6E); c.docPartDetail = opaque(0x334155);
    c.docPdf = opaque(0xE31E24); c.docAi = opaque(0x7C4DFF); c.docOutput = opaque(0x2E7DFF);
    c.atlGreen = opaque(0x9DFF4F); c.atlAmber = opaque(0xFFB020); c.atlBlue = opaque(0x7FB2FF); c.olcBlue = opaque(0x1F3A93);
    c.draftBlue = opaque(0x4682E6); c.envelopeBlue = opaque(0x3BA0E6);
    // The steps form two ramps: three greens getting lighter, 2F7214 to 85DE61, then three oranges
    // getting darker, FDBA74 to C2410C. A changed step has to keep its place between its
    // neighbours or the ramp loses its order.
    c.massStep1 = opaque(0x2F7214); c.massStep2 = opaque(0x43AC19); c.massStep3 = opaque(0x85DE61);
    c.massStep4 = opaque(0xFDBA74); c.massStep5 = opaque(0xF97316); c.massStep6 = opaque(0xC2410C);
    // missionPatient equals emphasis, missionArea equals middleLevel and fuelMiddle, missionLz
    // equals tripBooked and missionPosition equals mustOff, so colour alone does not tell these
    // roles apart.
    c.missionPatient = opaque(0xE53935); c.missionArea = opaque(0xFFA000); c.missionArrow = opaque(0x29B6F6); c.missionLz = opaque(0x43A047);
    c.missionHazard = opaque(0xFFD600); c.missionVehicle = opaque(0xEC407A); c.missionRescuers = opaque(0x7E57C2);
    c.missionMeeting = opaque(0x26A69A); c.missionNote = opaque(0xB0BEC5); c.missionPosition = opaque(0xFF5252);
    c.payServices = opaque(0x2E7D32); c.payTravel = opaque(0x1565C0); c.payBoth = opaque(0x00897B);
    c.payTrips = opaque(0x00838F); c.payCosts = opaque(0xEF6C00);
    c.riskIntolerable = opaque(0xB91C1C); c.smsReports = opaque(0x00A65A); c.smsPolicy = opaque(0x00C0EF);
    c.smsPromotion = opaque(0xDD4B39); c.smsAssurance = opaque(0xF39C12); c.smsErp = opaque(0xDC1E4A);
    c.expectedCancelled = opaque(0x78909C); c.expectedSuspended = opaque(0x8A5A1C);
    // The series are eight separate members rather than an array, so picking one by number needs a
    // mapping from number to member.
    c.series1 = opaque(0x3B82F6); c.series2 = opaque(0xF59E0B); c.series3 = opaque(0x10B981); c.series4 = opaque(0xEF4444);
    c.series5 = opaque(0x8B5CF6); c.series6 = opaque(0x06B6D4); c.series7 = opaque(0xEC4899); c.series8 = opaque(0x84CC16);
    c.avatarMale = opaque(0x1565C0); c.avatarFemale = opaque(0xD81B60); c.avatarOther = opaque(0x546E7A);
    c.scopeMine = opaque(0x8FB8C9); c.scopeCompany = opaque(0xB4A7D6); c.scopeEditing = opaque(0xFFD84D);
    c.heliBackdrop = opaque(0x0B1220);
    c.heliExit = opaque(0xD32F2F);
    c.troubleOnDark = opaque(0xFFAB40); c.waitsItsTurn = opaque(0xFF9800); c.middleLevel = opaque(0xFFA000); c.expiresSoon = opaque(0xEA8A00);
    c.nothingHeld = opaque(0x9E9E9E); c.dutyPlan = opaque(0x1E88E5); c.emphasis = opaque(0xE53935);
    c.agreed = opaque(0x66BB6A); c.quietMark = opaque(0x8A8F98); c.linkedValue = opaque(0xFFB800); c.firstBranch = opaque(0x7896DC);
    c.linkedWarning = opaque(0xFFA726); c.noGo = opaque(0xFF5A5F);
    c.route2 = opaque(0xFFAB40); c.route3 = opaque(0xB388FF); c.route4 = opaque(0xB2FF59); c.route5 = opaque(0xFF80AB);
    c.readBlue = opaque(0x4FC3F7); c.readBlueDark = opaque(0x299BD4); c.alarmQuiet = opaque(0x0D245C); c.alarmLoud = opaque(0xB71C1C);
    c.badge = opaque(0xD32F2F); c.overdue = opaque(0xFF5470); c.fuelMiddle = opaque(0xFFA000);
    c.tripProposed = opaque(0xFB8C00); c.tripBooked = opaque(0x43A047); c.mustOff = opaque(0xFF5252); c.placesSite = opaque(0x2E9E57); c.placesRoute = opaque(0x14968C);
    // procedureRoute repeats the map look's procedure, and the two map grounds repeat the ground
    // of terrain3dDay and terrain3dNight in MapStyleTable. The copies are not tied to each other
    // in code.
    c.procedureRoute = opaque(0x7CF7A6); c.procedureChosen = opaque(0x2E5E45); c.speedSlow = opaque(0xFF4D4D); c.speedMid = opaque(0xFFD24A); c.mapGroundDay = opaque(0xE8E4DC); c.mapGroundNight = opaque(0x0A1424);
    c.mapBlank = opaque(0xE0E0E0); c.mapBlankLight = opaque(0xEEEEEE);
    c.plateBanner = opaque(0xFFF4D6); c.onPlateBanner = opaque(0x4A3B00); c.plateBackdrop = opaque(0xE3E3E8);
    c.fuelStartTaxi = opaque(0x6B7A90); c.fuelTrip = opaque(0x0B4584); c.fuelContingency = opaque(0x2E86C1); c.fuelAlternate = opaque(0x16A085);
    c.fuelReserve = opaque(0xE31E24); c.fuelExtra = opaque(0xF39C12); c.fuelDiscretionary = opaque(0x8E44AD);
    c.tripUncoloured = opaque(0x90A4AE);
    return c;
}

// Every role, in the order of the declaration; the size check finds one left out.
constexpr QColor ScreenColours::* kRoles[] = {
    &ScreenColours::green, &ScreenColours::orange, &ScreenColours::red, &ScreenColours::amber, &ScreenColours::cyan,
    &ScreenColours::lilac, &ScreenColours::nightSeries, &ScreenColours::abnormal, &ScreenColours::spare, &ScreenColours::hint, &ScreenColours::quiet,
    &ScreenColours::go, &ScreenColours::brand, &ScreenColours::panel, &ScreenColours::onPanel, &ScreenColours::panelLine,
    &ScreenColours::heroTop, &ScreenColours::heroBottom, &ScreenColours::track, &ScreenColours::flagPanel, &ScreenColours::darkChip, &ScreenColours::darkPlate, &ScreenColours::onFill, &ScreenColours::stage,
    &ScreenColours::onStage, &ScreenColours::paper, &ScreenColours::ink, &ScreenColours::neutral, &ScreenColours::idle,
    &ScreenColours::activitySignOut, &ScreenColours::activityChange, &ScreenColours::activityOpened,
    &ScreenColours::checklistHoist, &ScreenColours::checklistDoVerify, &ScreenColours::checklistChallenge,
    &ScreenColours::checklistFirst, &ScreenColours::checklistExtPower, &ScreenColours::checklistTcm,
    &ScreenColours::callStage, &ScreenColours::callTile, &ScreenColours::callPanel, &ScreenColours::callDecline, &ScreenColours::freqCyan, &ScreenColours::freqPanel,
    &ScreenColours::flowNearWhite, &ScreenColours::flowGreyBlue, &ScreenColours::flowGrid, &ScreenColours::flowCanvas,
    &ScreenColours::flowPurple, &ScreenColours::flowOrange, &ScreenColours::flowPink,
    &ScreenColours::docPaper, &ScreenColours::docPartBorder, &ScreenColours::docPartTitle, &ScreenColours::docPartDetail,
    &ScreenColours::docPdf, &ScreenColours::docAi, &ScreenColours::docOutput,
    &ScreenColours::atlGreen, &ScreenColours::atlAmber, &ScreenColours::atlBlue, &ScreenColours::olcBlue, &ScreenColours::draftBlue, &ScreenColours::envelopeBlue,
    &ScreenColours::massStep1, &ScreenColours::massStep2, &ScreenColours::massStep3, &ScreenColours::massStep4,
    &ScreenColours::massStep5, &ScreenColours::massStep6,
    &ScreenColours::missionPatient, &ScreenColours::missionArea, &ScreenColours::missionArrow, &ScreenColours::missionLz,
    &ScreenColours::missionHazard, &ScreenColours::missionVehicle, &ScreenColours::missionRescuers,
    &ScreenColours::missionMeeting, &ScreenColours::missionNote, &ScreenColours::missionPosition,
    &ScreenColours::payServices, &ScreenColours::payTravel, &ScreenColours::payBoth, &ScreenColours::payTrips,
    &ScreenColours::payCosts,
    &ScreenColours::riskIntolerable, &ScreenColours::smsReports, &ScreenColours::smsPolicy, &ScreenColours::smsPromotion,
    &ScreenColours::smsAssurance, &ScreenColours::smsErp,
    &ScreenColours::expectedCancelled, &ScreenColours::expectedSuspended,
    &ScreenColours::series1, &ScreenColours::series2, &ScreenColours::series3, &ScreenColours::series4,
    &ScreenColours::series5, &ScreenColours::series6, &ScreenColours::series7, &ScreenColours::series8,
    &ScreenColours::avatarMale, &ScreenColours::avatarFemale, &ScreenColours::avatarOther,
    &ScreenColours::scopeMine, &ScreenColours::scopeCompany, &ScreenColours::scopeEditing,
    &ScreenColours::heliBackdrop,
    &ScreenColours::heliExit, &ScreenColours::troubleOnDark, &ScreenColours::waitsItsTurn, &ScreenColours::middleLevel,
    &ScreenColours::expiresSoon, &ScreenColours::nothingHeld, &ScreenColours::dutyPlan, &ScreenColours::emphasis, &ScreenColours::agreed, &ScreenColours::quietMark, &ScreenColours::firstBranch,
    &ScreenColours::linkedValue,
    &ScreenColours::linkedWarning, &ScreenColours::noGo, &ScreenColours::route2, &ScreenColours::route3,
    &ScreenColours::route4, &ScreenColours::route5, &ScreenColours::readBlue, &ScreenColours::readBlueDark,
    &ScreenColours::alarmQuiet, &ScreenColours::alarmLoud, &ScreenColours::badge, &ScreenColours::overdue,
    &ScreenColours::fuelMiddle, &ScreenColours::tripProposed, &ScreenColours::tripBooked, &ScreenColours::mustOff, &ScreenColours::placesSite,
    &ScreenColours::placesRoute, &ScreenColours::procedureRoute, &ScreenColours::procedureChosen, &ScreenColours::speedSlow,
    &ScreenColours::speedMid, &ScreenColours::mapGroundDay, &ScreenColours::mapGroundNight, &ScreenColours::mapBlank, &ScreenColours::mapBlankLight,
    &ScreenColours::plateBanner, &ScreenColours::onPlateBanner, &ScreenColours::plateBackdrop,
    &ScreenColours::fuelStartTaxi, &ScreenColours::fuelTrip, &ScreenColours::fuelContingency, &ScreenColours::fuelAlternate,
    &ScreenColours::fuelReserve, &ScreenColours::fuelExtra, &ScreenColours::fuelDiscretionary, &ScreenColours::tripUncoloured,
};
// Adding a role takes three edits: the member, its value in nightColours and its entry in kRoles.
// This check notices only a missing entry, by count, and it relies on the struct holding nothing
// but QColor members.
static_assert(sizeof(ScreenColours) == std::size(kRoles) * sizeof(QColor), "a role of ScreenColours is missing from kRoles");

// The day keeps the night's colours: the screens were drawn for both in them.
ScreenColours dayColours() { return nightColours(); }

// NVIS keeps the night's colours: the filter over every window takes 45 % off each of them,
// which is what the screens drawn in them have been checked against under NVIS.
ScreenColours nvisColours() { return nightColours(); }

} // namespace

const ScreenColours& ScreenColours::of(ResolvedDisplay resolved)
{
    // All three sets are built on the first call and live until the program ends, so a caller may
    // keep the reference, but a kept one stays with its look when the display changes.
    static const ScreenColours day = dayColours();
    static const ScreenColours night = nightColours();
    // Stored undimmed: green stays 3BE07A here and appears as about 207B43 once the filter has
    // scaled it by 0.55. Values darkened here would be darkened twice.
    static const ScreenColours nvis = nvisColours();
    switch (resolved) {
    case ResolvedDisplay::day: return day;
    case ResolvedDisplay::night: return night;
    case ResolvedDisplay::nvis: return nvis;
    }
    // For a value outside the three cases, which the switch lets fall through.
    return night;
}

const ScreenColours& ScreenColours::of(const DisplayTheme& theme) { return of(theme.resolved); }

// The theme is looked up at each call, so calling again after a change of look gives the set for
// the new one.
const ScreenColours& ScreenColours::now() { return of(displayThemeOf(nullptr)); }

// The values come out as copies in kRoles order, without names. Roles of equal colour are not
// merged, so white appears once for each role that has it.
QList<QColor> ScreenColours::all() const
{
    QList<QColor> out;
    for (QColor ScreenColours::* role : kRoles) out << this->*role;
    return out;
}

QString cssColour(const QColor& colour)
{
    // Opaque colours take the short form: cyan gives #38d6f5. That form has no place for alpha, so
    // translucent colours go on to rgba().
    if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order red,
    // green, blue, alpha. The alpha is written as a fraction, unlike the three channels, which run
    // from 0 to 255.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}

QString cssColour(QColor colour, double opacity)
{
    // Replaces the colour's own alpha instead of multiplying with it, on the by-value copy. Cyan
    // at 0.5 gives rgba() of 56, 214, 245 and about 0.5, while 1.0, or a value so near it that
    // alpha rounds to 255, gives the hex form.
    colour.setAlphaF(static_cast<float>(opacity));
    return cssColour(colour);
}
