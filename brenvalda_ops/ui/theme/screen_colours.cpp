#include "ui/theme/screen_colours.h"

#include "ui/theme/display_theme.h"

namespace {

QColor rgb(QRgb value) { return QColor::fromRgb(value); }

// The colours the screens were drawn in, shown alike by day and by night.
ScreenColours nightColours()
{
    ScreenColours c;
    c.green = rgb(0x3BE07A); c.orange = rgb(0xFF8A3D); c.red = kAlertRed; c.amber = rgb(0xFFB547);
    c.cyan = rgb(0x38D6F5); c.lilac = rgb(0xB39DFF); c.violet = rgb(0xB18CFF); c.coral = rgb(0xFF6B5E);
    c.gold = rgb(0xFFC107); c.hint = rgb(0x8DA2BF); c.quiet = rgb(0xA7ADB8); c.go = rgb(0x2E7D32); c.brand = rgb(0x0B4584);
    c.panel = rgb(0x0A1424); c.onPanel = rgb(0xE6EEF8); c.panelLine = rgb(0x22395C);
    c.heroTop = rgb(0x0D2B5C); c.heroBottom = rgb(0x1C4E9C); c.track = rgb(0x2A2F38); c.flagPanel = rgb(0x1B2433);
    c.darkChip = rgb(0x16181C); c.darkPlate = rgb(0x303030);
    c.onFill = rgb(0xFFFFFF); c.stage = rgb(0x000000); c.onStage = rgb(0xFFFFFF);
    c.paper = rgb(0xFFFFFF); c.ink = rgb(0x000000);
    c.neutral = rgb(0x808080); c.idle = rgb(0xA0A0A4);

    c.activitySignOut = rgb(0x607D8B); c.activityChange = rgb(0x3F51B5); c.activityOpened = rgb(0x009688);
    c.checklistHoist = rgb(0xF8CBAD); c.checklistDoVerify = rgb(0xA9D18E); c.checklistChallenge = rgb(0x9BC2E6);
    c.checklistFirst = rgb(0xFFE600); c.checklistExtPower = rgb(0xBFBFBF); c.checklistTcm = rgb(0xFFD966);
    c.callStage = rgb(0x0A0A0C); c.callTile = rgb(0x121214); c.callPanel = rgb(0x181A1E); c.callDecline = rgb(0xD32F2F);
    c.freqCyan = rgb(0x26C6DA); c.freqPanel = rgb(0x101418);
    c.flowNearWhite = rgb(0xE6EEFF); c.flowGreyBlue = rgb(0x8FA3C4); c.flowGrid = rgb(0x1B3358); c.flowCanvas = rgb(0x0A1A33);
    c.flowPurple = rgb(0xB794F6); c.flowOrange = rgb(0xF97316); c.flowPink = rgb(0xF472B6);
    c.docPaper = rgb(0xF4F6FA); c.docPartBorder = rgb(0xB8C2D3); c.docPartTitle = rgb(0x1E3A6E); c.docPartDetail = rgb(0x334155);
    c.docPdf = rgb(0xE31E24); c.docAi = rgb(0x7C4DFF); c.docOutput = rgb(0x2E7DFF);
    c.atlGreen = rgb(0x9DFF4F); c.atlAmber = rgb(0xFFB020); c.atlBlue = rgb(0x7FB2FF); c.olcBlue = rgb(0x1F3A93);
    c.draftBlue = rgb(0x4682E6); c.envelopeBlue = rgb(0x3BA0E6);
    c.massStep1 = rgb(0x2F7214); c.massStep2 = rgb(0x43AC19); c.massStep3 = rgb(0x85DE61);
    c.massStep4 = rgb(0xFDBA74); c.massStep5 = rgb(0xF97316); c.massStep6 = rgb(0xC2410C);
    c.missionPatient = rgb(0xE53935); c.missionArea = rgb(0xFFA000); c.missionArrow = rgb(0x29B6F6); c.missionLz = rgb(0x43A047);
    c.missionHazard = rgb(0xFFD600); c.missionVehicle = rgb(0xEC407A); c.missionRescuers = rgb(0x7E57C2);
    c.missionMeeting = rgb(0x26A69A); c.missionNote = rgb(0xB0BEC5); c.missionPosition = rgb(0xFF5252);
    c.payServices = rgb(0x2E7D32); c.payTravel = rgb(0x1565C0); c.payBoth = rgb(0x00897B);
    c.payTrips = rgb(0x00838F); c.payCosts = rgb(0xEF6C00);
    c.riskIntolerable = rgb(0xB91C1C); c.smsReports = rgb(0x00A65A); c.smsPolicy = rgb(0x00C0EF);
    c.smsPromotion = rgb(0xDD4B39); c.smsAssurance = rgb(0xF39C12); c.smsErp = rgb(0xDC1E4A);
    c.expectedCancelled = rgb(0x78909C); c.expectedSuspended = rgb(0x8A5A1C);
    c.series1 = rgb(0x3B82F6); c.series2 = rgb(0xF59E0B); c.series3 = rgb(0x10B981); c.series4 = rgb(0xEF4444);
    c.series5 = rgb(0x8B5CF6); c.series6 = rgb(0x06B6D4); c.series7 = rgb(0xEC4899); c.series8 = rgb(0x84CC16);
    c.avatarMale = rgb(0x1565C0); c.avatarFemale = rgb(0xD81B60); c.avatarOther = rgb(0x546E7A);
    c.scopeMine = rgb(0x8FB8C9); c.scopeCompany = rgb(0xB4A7D6); c.scopeEditing = rgb(0xFFD84D);
    c.heliBackdrop = rgb(0x0B1220);
    c.heliExit = rgb(0xD32F2F);
    c.apricot = rgb(0xFFAB40); c.tangerine = rgb(0xFF9800); c.saffron = rgb(0xFFA000); c.ochre = rgb(0xEA8A00);
    c.grey = rgb(0x9E9E9E); c.azure = rgb(0x1E88E5); c.crimson = rgb(0xE53935);
    c.mint = rgb(0x66BB6A); c.slate = rgb(0x8A8F98); c.honey = rgb(0xFFB800); c.periwinkle = rgb(0x7896DC);
    c.peach = rgb(0xFFA726); c.rose = rgb(0xFF5A5F);
    c.route2 = rgb(0xFFAB40); c.route3 = rgb(0xB388FF); c.route4 = rgb(0xB2FF59); c.route5 = rgb(0xFF80AB);
    c.readBlue = rgb(0x4FC3F7); c.readBlueDark = rgb(0x299BD4); c.alarmQuiet = rgb(0x0D245C); c.alarmLoud = rgb(0xB71C1C);
    c.badge = rgb(0xD32F2F); c.overdue = rgb(0xFF5470); c.fuelMiddle = rgb(0xFFA000);
    c.tripProposed = rgb(0xFB8C00); c.tripBooked = rgb(0x43A047); c.mustOff = rgb(0xFF5252); c.placesSite = rgb(0x2E9E57); c.placesRoute = rgb(0x14968C);
    c.procedureRoute = rgb(0x7CF7A6); c.procedureChosen = rgb(0x2E5E45); c.speedSlow = rgb(0xFF4D4D); c.speedMid = rgb(0xFFD24A); c.mapGroundDay = rgb(0xE8E4DC); c.mapGroundNight = rgb(0x0A1424);
    c.mapBlank = rgb(0xE0E0E0); c.mapBlankLight = rgb(0xEEEEEE);
    c.plateBanner = rgb(0xFFF4D6); c.onPlateBanner = rgb(0x4A3B00); c.plateBackdrop = rgb(0xE3E3E8);
    return c;
}

// Every role, in the order of the declaration; the size check finds one left out.
constexpr QColor ScreenColours::* kRoles[] = {
    &ScreenColours::green, &ScreenColours::orange, &ScreenColours::red, &ScreenColours::amber, &ScreenColours::cyan,
    &ScreenColours::lilac, &ScreenColours::violet, &ScreenColours::coral, &ScreenColours::gold, &ScreenColours::hint, &ScreenColours::quiet,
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
    &ScreenColours::heliExit, &ScreenColours::apricot, &ScreenColours::tangerine, &ScreenColours::saffron,
    &ScreenColours::ochre, &ScreenColours::grey, &ScreenColours::azure, &ScreenColours::crimson, &ScreenColours::mint, &ScreenColours::slate, &ScreenColours::honey,
    &ScreenColours::periwinkle, &ScreenColours::peach, &ScreenColours::rose, &ScreenColours::route2, &ScreenColours::route3,
    &ScreenColours::route4, &ScreenColours::route5, &ScreenColours::readBlue, &ScreenColours::readBlueDark,
    &ScreenColours::alarmQuiet, &ScreenColours::alarmLoud, &ScreenColours::badge, &ScreenColours::overdue,
    &ScreenColours::fuelMiddle, &ScreenColours::tripProposed, &ScreenColours::tripBooked, &ScreenColours::mustOff, &ScreenColours::placesSite,
    &ScreenColours::placesRoute, &ScreenColours::procedureRoute, &ScreenColours::procedureChosen, &ScreenColours::speedSlow,
    &ScreenColours::speedMid, &ScreenColours::mapGroundDay, &ScreenColours::mapGroundNight, &ScreenColours::mapBlank, &ScreenColours::mapBlankLight,
    &ScreenColours::plateBanner, &ScreenColours::onPlateBanner, &ScreenColours::plateBackdrop,
};
static_assert(sizeof(ScreenColours) == std::size(kRoles) * sizeof(QColor), "a role of ScreenColours is missing from kRoles");

// The day keeps the night's colours: the screens were drawn for both in them.
ScreenColours dayColours() { return nightColours(); }

// NVIS keeps the night's colours: the filter over every window takes 45 % off each of them,
// which is what the screens drawn in them have been checked against under NVIS.
ScreenColours nvisColours() { return nightColours(); }

} // namespace

const ScreenColours& ScreenColours::of(ResolvedDisplay resolved)
{
    static const ScreenColours day = dayColours();
    static const ScreenColours night = nightColours();
    static const ScreenColours nvis = nvisColours();
    switch (resolved) {
    case ResolvedDisplay::day: return day;
    case ResolvedDisplay::night: return night;
    case ResolvedDisplay::nvis: return nvis;
    }
    return night;
}

const ScreenColours& ScreenColours::of(const DisplayTheme& theme) { return of(theme.resolved); }

const ScreenColours& ScreenColours::now() { return of(displayThemeOf(nullptr)); }

QList<QColor> ScreenColours::all() const
{
    QList<QColor> out;
    for (QColor ScreenColours::* role : kRoles) out << this->*role;
    return out;
}

QString cssColour(const QColor& colour)
{
    if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}
