/*
 * Keeps a catalogue of Category A take-offs and landings for two helicopter types and redraws
 * stored procedures with them. CatACatalog::all() joins each row of catARows with the profile
 * function it names, and CatAProfile lays the resulting height and speed points out on the ground
 * as fixes. LandingSiteCatA reads and writes the choice made for a site. withCatA() ties these
 * together: it looks up the choice, computes the fixes and puts them into a copy of the
 * procedure's record. The catalogue is built once on first use, so pointers into it stay valid
 * while the program runs.
 */
#include "maintenance/cat_a.h"

#include "flight/flight_log.h"
#include "model/json_members.h"
#include "model/record_lookup.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

// These words are also the member names under which a site stores its choice, so changing them
// would leave stored choices unread.
QString key(CatAPhase phase) { return phase == CatAPhase::takeoff ? QStringLiteral("takeoff") : QStringLiteral("landing"); }
QString label(CatAPhase phase) { return phase == CatAPhase::takeoff ? QStringLiteral("Takeoff") : QStringLiteral("Landing"); }

// The height is forced into the procedure's range. For 35 to 70 ft, no choice gives 35, 50 stays
// 50 and 100 becomes 70. A fixed height has both limits equal, so a chosen value changes nothing.
double CatAProcedure::decisionFt(std::optional<double> chosen) const
{
    const double lo = minFt ? *minFt : fixedFt.value_or(0);
    const double hi = maxFt ? *maxFt : fixedFt.value_or(0);
    const double value = chosen ? *chosen : (variable() ? lo : fixedFt.value_or(lo));
    // std::clamp requires an upper limit not below the lower one; the inner max guarantees it.
    return std::clamp(value, lo, std::max(lo, hi));
}

QList<CatAPoint> CatAProcedure::points(std::optional<double> chosen) const
{
    // Without a profile function there are no points; landing() and takeoff() then return no
    // fixes.
    return profile ? profile(decisionFt(chosen)) : QList<CatAPoint>{};
}

namespace {

using CatAKt = std::optional<double>;
constexpr std::nullopt_t catANone = std::nullopt;

// A point without a speed or a descent rate is allowed. takeoff() reads a missing speed as 0,
// landing() as 120 kt, and landing() reads a missing rate as 350 ft/min.
CatAPoint catAPt(const char* label, double ft, CatAKt kt, CatAKt fpm = catANone, bool decision = false)
{
    return {QString::fromUtf8(label), ft, kt, fpm, decision};
}

// The mark set here turns the point into a fix of role tdp, for the decision point of a landing as
// well as of a take-off.
CatAPoint catADecision(const char* label, double ft, CatAKt kt, CatAKt fpm = catANone)
{
    return catAPt(label, ft, kt, fpm, true);
}

QString catASpeedLabel(const char* prefix, double kt)
{
    return QString::fromUtf8(prefix) + QLatin1Char(' ') + QString::number(std::lround(kt));
}

// The climb-out every take-off ends with.
void catAAppendTail(QList<CatAPoint>& points, double vtoss, double vy)
{
    points.append({QStringLiteral("200 ft"), 200, vtoss, catANone, false});
    // Repeats the height of the point before it with another speed: a level acceleration, for
    // which takeoff() allows 6 seconds.
    points.append({catASpeedLabel("Vy", vy), 200, vy, catANone, false});
    points.append({QStringLiteral("1000 ft"), 1000, vy, catANone, false});
}

using CatAProfileFn = std::function<QList<CatAPoint>(double)>;

// Captures by value, since the returned function outlives this call. Only the decision height h is
// left open. With 5, 40, 80 and h = 35 the points are 5 ft and 35 ft at 0 kt, 35 ft and 200 ft at
// 40 kt, then 200 ft and 1000 ft at 80 kt.
CatAProfileFn catAVerticalTakeoff(double hoverFt, double vtoss, double vy)
{
    return [=](double h) {
        QList<CatAPoint> p{{QStringLiteral("Hover %1 ft").arg(hoverFt), hoverFt, 0.0, catANone, false},
                           catADecision("TDP", h, 0.0),
                           {catASpeedLabel("VTOSS", vtoss), h, vtoss, catANone, false}};
        catAAppendTail(p, vtoss, vy);
        return p;
    };
}

// Profiles by the name used in catARows; several rows may share one. The names starting with T are
// take-offs, those with L landings. In a landing, the descent rate of a point belongs to the leg
// that ends there, as landing() reads it.
const QMap<QString, CatAProfileFn>& catAProfiles()
{
    static const QMap<QString, CatAProfileFn> profiles = [] {
        QMap<QString, CatAProfileFn> m;
        m["T139"] = catAVerticalTakeoff(5, 40, 80);
        m["T169"] = catAVerticalTakeoff(6, 45, 75);
        // Rotation and VTOSS stay at 30 ft whatever h is; the row using this profile fixes h at 20
        // ft, below them.
        m["T139-deck"] = [](double h) {
            QList<CatAPoint> p{catAPt("Light on wheels", 0, 0.0), catADecision("TDP", h, 0.0),
                               catAPt("Rotation 30 ft", 30, 0.0), catAPt("VTOSS 40", 30, 40.0)};
            catAAppendTail(p, 40, 80);
            return p;
        };
        // Does not use the common tail, because the 50 kt of the decision point are held up to 200
        // ft and there is no separate VTOSS point.
        m["T139-clear"] = [](double h) {
            return QList<CatAPoint>{catAPt("Hover 5 ft", 5, 0.0), catADecision("TDP", h, 50.0), catAPt("200 ft", 200, 50.0),
                                    catAPt("Vy 80", 200, 80.0), catAPt("1000 ft", 1000, 80.0)};
        };
        // Starts on the ground already at 25 kt, so the climb to the decision point covers
        // distance, unlike the vertical take-offs.
        m["T169-rolling"] = [](double h) {
            QList<CatAPoint> p{catAPt("Roll", 0, 25.0), catADecision("TDP", h, 45.0)};
            catAAppendTail(p, 45, 75);
            return p;
        };
        // The speed at 200 ft is left open, so landing() draws that end of the leg at its default
        // speed.
        m["L139-heliport"] = [](double h) {
            return QList<CatAPoint>{catAPt("200 ft ALS", 200, catANone), catADecision("LDP", h, 20.0, 500.0),
                                    catAPt("Hover 5 ft", 5, 5.0, 350.0), catAPt("Touchdown", 0, 0.0, 350.0)};
        };
        m["L139-variable"] = [](double h) {
            QList<CatAPoint> p{catAPt("LDP +150 ft", h + 150, catANone), catADecision("LDP", h, 20.0, 500.0)};
            // With the decision point at 50 ft this point would repeat its height, so it appears
            // only for a higher one.
            if (h > 50) p.append(catAPt("50 ft ALS", 50, 20.0, 350.0));
            p.append(catAPt("Hover 5 ft", 5, 5.0, 350.0));
            p.append(catAPt("Touchdown", 0, 0.0, 350.0));
            return p;
        };
        m["L139-confined"] = [](double h) {
            QList<CatAPoint> p;
            // The entry points must lie above the decision point. At h = 300 the path starts at
            // 400 ft; at h = 100 it starts at 350 ft and passes 250 ft on the way down.
            if (h > 250) {
                p.append(catAPt("LDP +100 ft", h + 100, 30.0));
            } else {
                p.append(catAPt("350 ft ALS", 350, 30.0));
                p.append(catAPt("250 ft", 250, 17.5, 450.0));
            }
            p.append(catADecision("LDP", h, 17.5, 450.0));
            p.append(catAPt("Hover 5 ft", 5, 7.0, 450.0));
            p.append(catAPt("Touchdown", 0, 0.0, 450.0));
            return p;
        };
        m["L139-deck"] = [](double h) {
            return QList<CatAPoint>{catAPt("200 ft ALS", 200, 80.0), catADecision("LDP", h, 15.0, 500.0),
                                    catAPt("Touchdown", 0, 0.0, 300.0)};
        };
        // Differs from the level deck landing in its start, 400 ft at 50 kt, and in the 200 ft/min
        // used below the decision point.
        m["L139-deck-desc"] = [](double h) {
            return QList<CatAPoint>{catAPt("400 ft ALS", 400, 50.0), catADecision("LDP", h, 15.0, 500.0),
                                    catAPt("Touchdown", 0, 0.0, 200.0)};
        };
        m["L139-clear"] = [](double h) {
            return QList<CatAPoint>{catAPt("200 ft AGL", 200, catANone), catADecision("LDP", h, 50.0, 500.0),
                                    catAPt("Touchdown", 0, 0.0, 350.0)};
        };
        m["L169-heliport"] = [](double h) {
            return QList<CatAPoint>{catAPt("200 ft ALS", 200, 40.0), catADecision("LDP", h, 20.0, 500.0),
                                    catAPt("Hover 6 ft", 6, 5.0, 350.0), catAPt("Touchdown", 0, 0.0, 350.0)};
        };
        m["L169-clear"] = [](double h) {
            return QList<CatAPoint>{catAPt("300 ft ALS", 300, 70.0), catADecision("LDP", h, 40.0, 500.0),
                                    catAPt("Hover 6 ft", 6, 5.0, 350.0), catAPt("Touchdown", 0, 0.0, 350.0)};
        };
        // Speed is 0 at the decision point and at touchdown, so the last leg covers no distance
        // and is drawn vertical. All the ground covered lies in the 50 ft above the decision
        // point.
        m["L169-variable"] = [](double h) {
            return QList<CatAPoint>{catAPt("LDP +50 ft", h + 50, 20.0), catADecision("LDP", h, 0.0, 300.0),
                                    catAPt("Touchdown", 0, 0.0, 300.0)};
        };
        m["L169-deck"] = [](double h) {
            return QList<CatAPoint>{catAPt("Approach 100 ft", 100, 40.0), catADecision("LDP", h, 12.0, 250.0),
                                    catAPt("Touchdown", 0, 0.0, 250.0)};
        };
        return m;
    }();
    return profiles;
}

// One catalogue entry as plain literals; all() turns it into a CatAProcedure. An empty text means
// there is nothing to show, and empty kinds mean the row is used only when a site names it.
struct CatARow {
    const char* id;
    const char* type;
    CatAPhase phase;
    const char* name;
    double lo;
    double hi; // equal to lo for a fixed height
    const char* decisionLabel;
    const char* kinds; // B base, H helipad, S hospital, A airport, F field, C confined
    const char* profile;
    const char* manualRef;
    const char* summary;
    const char* note;
};

constexpr CatAPhase catATo = CatAPhase::takeoff;
constexpr CatAPhase catALdg = CatAPhase::landing;

// The ids are what sites store, so a renamed id no longer resolves and catA() falls back to the
// automatic choice. Order matters as well: automatic() takes the first row that fits. At present
// each site letter occurs once for a type and phase, so no two rows compete.
const CatARow catARows[] = {
    {"aw139.to.vertical", "AW139", catATo, "Vertical (heliport, ground or elevated)", 35, 70, "TDP / TDPE", "BHS", "T139",
     "AW139 RFM Supp. 12 (CAT A), Part A, S12-A8 to A11 (PDF 889-892)",
     "Vertical climb from a 5 ft hover to the TDP (35 ft, TDPE up to 70 ft), then 40 KIAS VTOSS, then Vy.", ""},
    {"aw139.to.shortfield", "AW139", catATo, "Short field", 35, 400, "TDP / TDPE", "", "T139",
     "AW139 RFM Supp. 12 (CAT A), Part B, S12-B5 (PDF 948-950)",
     "Vertical climb to a variable TDP of 35 to 400 ft AGL, VTOSS 40 KIAS, then Vy. Needs room for a rejected take-off.", ""},
    {"aw139.to.backup", "AW139", catATo, "Heliport back-up", 85, 400, "TDPE", "", "T139",
     "AW139 RFM Supp. 12 (CAT A), Part C, S12-C (PDF 983-987)",
     "Heliport take-off with a rearward climb to the TDPE of 85 to 400 ft ATS, then VTOSS 40 KIAS and Vy.",
     "The rearward climb is not drawn, the path is shown vertical to the TDPE."},
    {"aw139.to.confined", "AW139", catATo, "Confined area", 100, 400, "TDP", "C", "T139",
     "AW139 RFM Supp. 12 (CAT A), Part D, S12-D6, D6A (PDF 1017-1018)",
     "Heliport take-off with a TDP of 100 to 400 ft ATS, rearward climb, VTOSS 40 KIAS to 200 ft, then Vy 80 KIAS.",
     "The rearward climb is not drawn."},
    {"aw139.to.offshore", "AW139", catATo, "Offshore helideck", 20, 20, "", "", "T139-deck",
     "AW139 RFM Supp. 12 (CAT A), Part E, S12-E9 (PDF 1096)",
     "Light on wheels, TDP 20 ft ATS, rotation at 30 ft, VTOSS 40 KIAS, then Vy.", ""},
    {"aw139.to.clear", "AW139", catATo, "Clear area (runway)", 30, 30, "", "AF", "T139-clear",
     "AW139 RFM Supp. 12 (CAT A), Part F, S12-F6 (PDF 1139-1142)",
     "Accelerating take-off with the TDP at 30 ft AGL, VTOSS 50 KIAS already reached, Vy 80 KIAS after 200 ft.", ""},
    {"aw139.ldg.heliport", "AW139", catALdg, "Heliport (LDP 50 ft)", 50, 50, "", "BHS", "L139-heliport",
     "AW139 RFM Supp. 12 (CAT A), Part G, S12-G6, G7 (PDF 1201-1203)",
     "Pass 200 ft ALS at 500 fpm, decelerate to the LDP at 50 ft ALS, 20 KIAS and less than 350 fpm, then to a hover, 5 kt at touchdown.",
     "Rate of descent below 50 ft is not given: 350 fpm used."},
    {"aw139.ldg.variable", "AW139", catALdg, "Heliport, variable LDP", 50, 400, "LDP", "", "L139-variable",
     "AW139 RFM Supp. 12 (CAT A), Part G, S12-G6, G10, G11 (PDF 1201, 1207-1208)",
     "LDP from 50 to 400 ft ALS: pass 150 ft above the LDP at 500 fpm, reach the LDP at 20 KIAS and less than 350 fpm, descend to 50 ft, then to a hover.",
     "Rate of descent below 50 ft is not given: 350 fpm used."},
    {"aw139.ldg.confined", "AW139", catALdg, "Confined area", 100, 400, "LDP", "C", "L139-confined",
     "AW139 RFM Supp. 12 (CAT A), Part H, S12-H5 to H9 (PDF 1228-1231)",
     "LDP 100 to 400 ft ALS: 30 kt and 400 to 500 fpm, 15 to 20 kt at the LDP, steady 400 to 500 fpm through it at 6 to 8 kt, 5 kt at touchdown.",
     "450 fpm and 17.5 kt used for the ranges 400 to 500 fpm and 15 to 20 kt."},
    {"aw139.ldg.offshore", "AW139", catALdg, "Offshore helideck, level", 40, 40, "", "", "L139-deck",
     "AW139 RFM Supp. 12 (CAT A), Part I, S12-I8, I10 (PDF 1265-1267)",
     "200 ft ALS at 80 KIAS and at most 500 fpm, LDP at 40 ft ALS and 15 kt GS, 45 deg off the landing point, then sideways and down.",
     "Rate of descent from the LDP to the deck is not given: 300 fpm used."},
    {"aw139.ldg.offshore-desc", "AW139", catALdg, "Offshore helideck, descending", 50, 50, "", "", "L139-deck-desc",
     "AW139 RFM Supp. 12 (CAT A), Part I, S12-I15 (PDF 1272-1273)",
     "400 ft ALS at 50 KIAS and 500 fpm, LDP at 50 ft ALS and 15 kt GS at 200 fpm.",
     "The descent from the LDP to the deck is not given: 200 fpm used."},
    {"aw139.ldg.clear", "AW139", catALdg, "Clear area (runway)", 50, 50, "", "AF", "L139-clear",
     "AW139 RFM Supp. 12 (CAT A), Part J, S12-J4, J5 (PDF 1317-1318)",
     "Pass 200 ft AGL at 500 fpm, LDP at 50 ft AGL and 50 KIAS with less than 350 fpm.",
     "The flare to the surface is not given: 350 fpm used."},
    {"aw169.to.heliport", "AW169", catATo, "Ground / elevated heliport (TDP 50 ft)", 50, 50, "", "BHS", "T169",
     "AW169 RFM Supp. 4 (CAT A), Part T-A, S4T-A2, A3 (PDF 950-951)",
     "Vertical climb from a 6 ft hover to the fixed TDP of 50 ft ATS, VTOSS 45 KIAS, Vy 75 KIAS.", ""},
    {"aw169.to.clear", "AW169", catATo, "Clear area", 20, 20, "", "AF", "T169",
     "AW169 RFM Supp. 4 (CAT A), Part T-B, S4T-B2, B3 (PDF 974-975)", "TDP at 20 ft AGL, VTOSS 45 KIAS, Vy 75 KIAS.", ""},
    {"aw169.to.variable", "AW169", catATo, "Heliport, variable TDP", 95, 400, "TDP", "C", "T169",
     "AW169 RFM Supp. 4 (CAT A), Part T-C, S4T-C3, C4 (PDF 999-1000)",
     "Slow climb (less than 300 fpm) to a TDP of 95 to 400 ft ATS, VTOSS 45 KIAS, Vy 75 KIAS.", ""},
    {"aw169.to.offshore", "AW169", catATo, "Offshore / elevated helideck", 25, 25, "", "", "T169",
     "AW169 RFM Supp. 4 (CAT A), Part T-D, S4T-D6 (PDF 1041-1042)",
     "TDP at 25 ft ATS, 12 deg nose down, VTOSS 45 KIAS, Vy 75 KIAS.", ""},
    {"aw169.to.rolling", "AW169", catATo, "Rolling take-off", 30, 30, "", "", "T169-rolling",
     "AW169 RFM Supp. 4 (CAT A), Part T-E, S4T-E3, E4 (PDF 1099-1100)",
     "Ground acceleration to 25 kt GS, TDP at 30 ft AGL, VTOSS 45 KIAS, Vy 75 KIAS.", ""},
    {"aw169.ldg.heliport", "AW169", catALdg, "Ground / elevated heliport (LDP 50 ft)", 50, 50, "", "BHS", "L169-heliport",
     "AW169 RFM Supp. 4 (CAT A), Part L-A, S4L-A2 to A4 (PDF 1118-1120)",
     "200 ft ALS at 40 KIAS and less than 500 fpm, LDP at 50 ft ALS, 20 kt GS and less than 350 fpm.",
     "The last 50 ft are not given: 350 fpm used."},
    {"aw169.ldg.clear", "AW169", catALdg, "Clear area", 50, 50, "", "AF", "L169-clear",
     "AW169 RFM Supp. 4 (CAT A), Part L-B, S4L-B2 to B4 (PDF 1138-1140)",
     "300 ft ALS at 70 KIAS, LDP at 50 ft ALS and 40 KIAS with less than 350 fpm, then a 6 ft hover.",
     "The rate down to 300 ft is not given: 500 fpm used."},
    {"aw169.ldg.variable", "AW169", catALdg, "Heliport, variable LDP", 50, 400, "LDP", "C", "L169-variable",
     "AW169 RFM Supp. 4 (CAT A), Part L-C, S4L-C3 to C5 (PDF 1161-1163)",
     "Approach at 20 kt GS to 50 ft above the LDP (up to 400 ft ALS), 0 kt at the LDP, then less than 300 fpm to the surface.",
     "The rate down to the LDP is not given: 300 fpm used."},
    {"aw169.ldg.offshore", "AW169", catALdg, "Offshore / elevated helideck", 30, 30, "", "", "L169-deck",
     "AW169 RFM Supp. 4 (CAT A), Part L-D, S4L-D3 to D5 (PDF 1183-1185)",
     "Constant deceleration and 200 to 300 fpm to the LDP at 30 ft ALS and 12 kt GS, 45 deg off the deck, then in.",
     "The height the approach starts at is not given: 100 ft used."},
};

// An empty text gives no kinds, and a letter without a case is passed over.
QList<LandingSiteKind> catAKinds(const char* letters)
{
    QList<LandingSiteKind> out;
    for (const char* c = letters; *c; ++c) {
        switch (*c) {
        case 'B': out.append(LandingSiteKind::base); break;
        case 'H': out.append(LandingSiteKind::helipad); break;
        case 'S': out.append(LandingSiteKind::hospital); break;
        case 'A': out.append(LandingSiteKind::airport); break;
        case 'F': out.append(LandingSiteKind::field); break;
        case 'C': out.append(LandingSiteKind::confined); break;
        default: break;
        }
    }
    return out;
}

std::optional<double> catAKt(const CatAPoint& p) { return p.kt; }

// Degrees in [0, 360), negative courses included.
double catAReciprocal(double courseDeg)
{
    // std::fmod keeps the sign of its first argument, hence the correction: 270 gives 450 and then
    // 90, while -270 gives -90 and then 270.
    const double r = std::fmod(courseDeg + 180, 360);
    return r < 0 ? r + 360 : r;
}

} // namespace

const QList<CatAProcedure>& CatACatalog::all()
{
    static const QList<CatAProcedure> procedures = [] {
        QList<CatAProcedure> out;
        for (const CatARow& r : catARows) {
            CatAProcedure p;
            p.id = QString::fromUtf8(r.id);
            p.typeKey = QString::fromUtf8(r.type);
            p.phase = r.phase;
            p.name = QString::fromUtf8(r.name);
            p.manualRef = QString::fromUtf8(r.manualRef);
            p.summary = QString::fromUtf8(r.summary);
            // An unlisted profile name gives an empty function, and points() then returns an empty
            // list instead of calling it.
            p.profile = catAProfiles().value(QString::fromUtf8(r.profile));
            // An exact comparison is right here, as both numbers are literals of the table. Either
            // fixedFt or the pair minFt and maxFt is set, never both; decisionFt() relies on this.
            if (r.lo == r.hi) {
                p.fixedFt = r.lo;
            } else {
                p.minFt = r.lo;
                p.maxFt = r.hi;
            }
            p.decisionLabel = QString::fromUtf8(r.decisionLabel);
            p.siteKinds = catAKinds(r.kinds);
            p.note = QString::fromUtf8(r.note);
            out.append(std::move(p));
        }
        return out;
    }();
    return procedures;
}

// Also decides which types are redrawn at all: withCatA() leaves the list as it is for a type
// without an entry here, even if catARows had rows for it.
const QMap<QString, QString>& CatACatalog::manuals()
{
    static const QMap<QString, QString> titles{
        {QStringLiteral("AW139"), QStringLiteral("AW139 RFM, Supplement 12 (CAT A Operations)")},
        {QStringLiteral("AW169"), QStringLiteral("AW169 RFM, Supplement 4 (CAT A Operations)")},
    };
    return titles;
}

// " aw139 " becomes "AW139". Table types and stored entries use this form, so a type must pass
// through here before it is compared.
QString CatACatalog::key(const QString& type) { return type.trimmed().toUpper(); }

// Keeps the order of the table. The pointers lead into the static list and must not be deleted.
QList<const CatAProcedure*> CatACatalog::of(const QString& type, CatAPhase phase)
{
    const QString k = key(type);
    QList<const CatAProcedure*> out;
    for (const CatAProcedure& p : all())
        if (p.typeKey == k && p.phase == phase) out.append(&p);
    return out;
}

// Returns null when no procedure of the type and phase names this kind of site; callers must test
// for it.
const CatAProcedure* CatACatalog::automatic(const QString& type, CatAPhase phase, LandingSiteKind kind)
{
    for (const CatAProcedure* p : of(type, phase))
        if (p->siteKinds.contains(kind)) return p;
    return nullptr;
}

// No id and an unknown id both give null, so a stale stored id needs no handling of its own.
const CatAProcedure* CatACatalog::byId(const std::optional<QString>& id)
{
    if (!id) return nullptr;
    for (const CatAProcedure& p : all())
        if (p.id == *id) return &p;
    return nullptr;
}

bool CatACatalog::hasManual(const QString& type) { return manuals().contains(key(type)); }

// Walks the points forward and adds up the ground distance. For a vertical take-off at 35 ft, the
// climb from 5 ft is flown at 0 kt and adds nothing; the 6 seconds from 0 to 40 kt average 20 kt
// and add 0.033 NM; the 165 ft to 200 ft take 9.9 seconds at 40 kt and add 0.11 NM.
QList<ProcFix> CatAProfile::takeoff(const CatAProcedure& procedure, const GeoPoint& start, std::optional<double> chosen,
                                    double courseDeg, double elevationFt)
{
    const QList<CatAPoint> pts = procedure.points(chosen);
    QList<ProcFix> out;
    double d = 0; // nautical miles from the start
    for (qsizetype i = 0; i < pts.size(); ++i) {
        const CatAPoint& pt = pts[i];
        if (i > 0) {
            const CatAPoint& prev = pts[i - 1];
            const double dh = pt.ft - prev.ft;
            // A climb at 1000 ft/min; a change of speed at one height takes 6 seconds.
            const double t = dh > 0 ? dh / 1000 * 60 : (catAKt(pt) == catAKt(prev) ? 0.0 : 6.0);
            // Mean speed in knots times seconds, over 3600, gives nautical miles.
            d += (pt.kt.value_or(0) + prev.kt.value_or(0)) / 2 * t / 3600;
        }
        // Points before the first forward movement keep the exact start position; the others are
        // projected along the course, with 1852 metres to the mile.
        const GeoPoint at = d == 0 ? start : destinationPoint(start, courseDeg, d * 1852);
        ProcFix fix;
        fix.name = pt.label;
        fix.role = pt.decision ? FixRole::tdp : FixRole::fix;
        fix.lat = at.lat;
        fix.lon = at.lon;
        // Point heights count from the surface, fixes carry altitudes, so the elevation is added
        // before rounding to whole feet.
        fix.altFt = std::round(pt.ft + elevationFt);
        fix.altRule = AltRule::at;
        fix.courseDeg = courseDeg;
        fix.speedKt = pt.kt.value_or(0);
        fix.missed = false;
        fix.note = QStringLiteral("Category A");
        out.append(fix);
    }
    return out;
}

// Works backwards from touchdown at the site, then puts two entry fixes in front of the profile.
// The result is in flying order: initial fix, intermediate fix, then the profile points.
QList<ProcFix> CatAProfile::landing(const CatAProcedure& procedure, const GeoPoint& site, std::optional<double> chosen,
                                    const ProfileParams& params, double courseDeg, double elevationFt)
{
    const QList<CatAPoint> pts = procedure.points(chosen);
    // Needed because the entry fixes below read the first point and its distance.
    if (pts.isEmpty()) return {};
    const qsizetype n = pts.size();
    // An unknown speed is flown at the approach speed of 120 kt.
    const auto speed = [&](qsizetype i) { return pts[i].kt.value_or(120); };
    // Distance of each point before the site in nautical miles; the last point is the site itself
    // and stays 0.
    QList<double> dist(n, 0.0);
    for (qsizetype i = n - 2; i >= 0; --i) {
        const double drop = pts[i].ft - pts[i + 1].ft;
        // The rate is taken from the lower point, the one the leg leads to. From 200 ft with no
        // speed to 50 ft at 20 kt and 500 ft/min, the leg lasts 0.3 minutes at a mean of 70 kt,
        // which is 0.35 NM.
        const double rate = pts[i + 1].fpm.value_or(350);
        const double minutes = drop > 0 ? drop / rate : 0;
        dist[i] = dist[i + 1] + (speed(i) + speed(i + 1)) / 2 * minutes / 60;
    }
    // The aircraft arrives along the course, so points before the site lie in the opposite
    // direction.
    const double back = catAReciprocal(courseDeg);
    const auto at = [&](double x) { return x == 0 ? site : destinationPoint(site, back, x * 1852); };
    const auto make = [&](const QString& name, FixRole role, double x, double height, double kt) {
        const GeoPoint p = at(x);
        ProcFix fix;
        fix.name = name;
        fix.role = role;
        fix.lat = p.lat;
        fix.lon = p.lon;
        fix.altFt = std::round(height + elevationFt);
        fix.altRule = AltRule::at;
        fix.courseDeg = courseDeg;
        fix.speedKt = kt;
        fix.missed = false;
        fix.note = QStringLiteral("Category A");
        return fix;
    };
    const double d0 = dist[0];
    // The procedure's own distances hold unless they come too close: each entry fix stays at least
    // 0.5 NM outside the next one. With the first point at 0.4 NM, the two lie at no less than 0.9
    // and 1.4 NM.
    const double ip = std::max(params.ipNm, d0 + 0.5);
    const double iaf = std::max(params.iafNm, ip + 0.5);
    // Height at the intermediate fix, climbing back from the first point at the initial angle: 1
    // NM at 3 degrees is 97 m, or 318 ft more. The initial fix gets the same height, so the leg
    // between them is level.
    const double hEntry = pts[0].ft + (ip - d0) * 1852 * std::tan(params.initialDeg * std::numbers::pi / 180) / 0.3048;
    const auto nm = [](double x) { return QString::number(x, 'f', 1) + QStringLiteral(" NM"); };
    QList<ProcFix> out{make(nm(iaf), FixRole::iaf, iaf, hEntry, 120), make(nm(ip), FixRole::inter, ip, hEntry, 120)};
    for (qsizetype i = 0; i < n; ++i)
        out.append(make(pts[i].label, pts[i].decision ? FixRole::tdp : FixRole::fix, dist[i], pts[i].ft, speed(i)));
    return out;
}

namespace LandingSiteCatA {

QString typeKey(const QString& type) { return CatACatalog::key(type); }

// A missing entry and one that is not an object both read as empty, so callers can look up members
// without testing first.
JsonObject catAOf(const LandingSite& site, const QString& type)
{
    const JsonObject& all = site.record().map(u"catA");
    const QByteArray k = typeKey(type).toUtf8();
    const auto it = all.find(toStdView(k));
    if (it == all.end() || !it->value().is_object()) return {};
    return it->value().get_object();
}

// A stored procedure counts only if its id is known and it belongs to this phase and type.
// Otherwise the kind of the site decides, the flag in the result is true, and the procedure may be
// null. The stored height is passed on in both cases; decisionFt() later fits it to the range.
CatAChoice catA(const LandingSite& site, const QString& type, CatAPhase phase)
{
    const JsonObject entry = catAOf(site, type);
    const std::string name = key(phase).toStdString();
    // A stored id that is not text or a height that is not a number reads as absent.
    const std::optional<QString> id = JsonMembers::string(entry, name);
    const std::optional<double> ft = JsonMembers::real(entry, name + "Ft");
    const QString k = typeKey(type);
    if (const CatAProcedure* stored = CatACatalog::byId(id); stored && stored->phase == phase && stored->typeKey == k)
        return {stored, false, ft};
    const auto kindText = site.record().str(u"kind");
    const LandingSiteKind kind = parseLandingSiteKind(kindText ? std::optional<QStringView>(*kindText) : std::nullopt);
    return {CatACatalog::automatic(type, phase, kind), true, ft};
}

// Gives a patch with the whole "catA" member, other types and the other phase included, since it
// starts from copies of what is stored. Choosing landing procedure X at 60 ft for "aw139" sets
// "landing" to X and "landingFt" to 60 under "AW139".
JsonObject catAPatch(const LandingSite& site, const QString& type, CatAPhase phase, std::optional<double> ft,
                     const std::optional<QString>& procedureId)
{
    JsonObject all = site.record().map(u"catA");
    JsonObject entry = catAOf(site, type);
    const std::string name = key(phase).toStdString();
    const std::string ftKey = name + "Ft";
    // No procedure means back to the automatic choice: the height goes too, even if one was passed
    // in.
    if (!procedureId) {
        entry.erase(name);
        entry.erase(ftKey);
    } else {
        entry[name] = toJson(*procedureId);
        if (ft) entry[ftKey] = *ft;
        else entry.erase(ftKey);
    }
    const std::string k = typeKey(type).toStdString();
    // A type with nothing left is removed rather than kept as an empty object.
    if (entry.empty()) all.erase(k);
    else all[k] = std::move(entry);
    JsonObject patch;
    // Null takes the place of the member once no type is left in it.
    patch["catA"] = all.empty() ? Json(nullptr) : Json(std::move(all));
    return patch;
}

} // namespace LandingSiteCatA

namespace CatAProcedureView {

// Approaches and departures are redrawn only if they have a profile; site cards are redrawn
// without one.
bool catAReplaceable(const Procedure& procedure)
{
    switch (procedure.kind()) {
    case ProcedureKind::siteCard: return true;
    case ProcedureKind::approach:
    case ProcedureKind::departure: return procedure.profile().has_value();
    default: return false;
    }
}

std::optional<double> firstCourse(const Procedure& procedure)
{
    for (const QString& text : procedure.courses()) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(value)) return value;
    }
    return std::nullopt;
}

// Leaves the source record as it is and works on a copy, under a new id if one is given. All
// fields are copied first, so the new fixes and then the changes overwrite what the source had.
SyncRecord withFixes(const Procedure& procedure, const QList<ProcFix>& fixes, const WithFixesOptions& options)
{
    const SyncRecord& source = procedure.record();
    SyncRecord copy(options.id.value_or(source.id), source.type, source.seq);
    for (const auto& entry : source.fields()) copy.setField(entry.key, entry.value);

    QList<ProcFix> list = fixes;
    // The procedure's own missed approach fixes follow the new ones, so a redrawn landing can keep
    // its go-around. The take-offs drawn by withCatA() switch this off.
    if (options.keepMissed)
        for (const ProcFix& own : procedure.fixes())
            if (own.missed) list.append(own);
    JsonArray fixJson;
    for (const ProcFix& fix : list) fixJson.push_back(fix.toJson());

    // The copy is as new as the fixes it replaces.
    const FieldValue* oldFixes = source.field(u"fixes");
    const QString stamp = oldFixes ? oldFixes->t : QString();
    copy.setField(QStringLiteral("fixes"), FieldValue{Json(std::move(fixJson)), stamp, std::nullopt});
    // The changes get the same time stamp as the fixes, empty if the source had none.
    for (const auto& change : options.changes)
        copy.setField(toQString(std::string_view(change.key().data(), change.key().size())), FieldValue{change.value(), stamp, std::nullopt});
    return copy;
}

} // namespace CatAProcedureView

// Returns the procedures in their order, with redrawn copies in place of those that can be
// replaced and an added take-off after an approach or site card that has no departure of its own.
// Without a type, or for a type without a manual, the list comes back unchanged.
CatAProcedureList withCatA(const RecordLookup& repo, const QList<Procedure>& procedures, const std::optional<QString>& typeKey)
{
    CatAProcedureList out;
    if (!typeKey || !CatACatalog::hasManual(*typeKey)) {
        out.procedures = procedures;
        return out;
    }
    // Site and whole-degree course identify a direction, so courses of 89.6 and 90.2 count as the
    // same.
    const auto coverKey = [](const Procedure& p, double course) {
        return p.record().str(u"siteId").value_or(QString()) + QLatin1Char('|') + QString::number(std::llround(course));
    };
    // Collected before the main loop, because a departure may come later in the list than the
    // approach it belongs to.
    QSet<QString> covered;
    for (const Procedure& p : procedures) {
        if (p.kind() != ProcedureKind::departure || !p.profile()) continue;
        if (const auto course = CatAProcedureView::firstCourse(p)) covered.insert(coverKey(p, *course));
    }
    // The Procedure is made from a raw pointer, so the record goes to the heap and its owner into
    // "copies". Moving the shared pointer does not move the record, and the result must keep both
    // lists together.
    const auto keep = [&out](SyncRecord record) {
        auto owned = std::make_shared<const SyncRecord>(std::move(record));
        out.procedures.append(Procedure(owned.get()));
        out.copies.push_back(std::move(owned));
    };
    for (const Procedure& p : procedures) {
        const std::optional<LandingSite> site = LandingSiteLookups::landingSite(repo, p.record().str(u"siteId"));
        std::optional<GeoPoint> position = p.point();
        if (!position && site) position = site->point();
        const std::optional<double> course = CatAProcedureView::firstCourse(p);
        // Passed on unchanged unless the site, a position, a course and a replaceable kind are all
        // there; the code below dereferences the first three without further tests.
        if (!site || !position || !course || !CatAProcedureView::catAReplaceable(p)) {
            out.procedures.append(p);
            continue;
        }
        // The procedure's own elevation goes before that of the site; with neither, heights are
        // drawn from 0.
        const double elevation = p.elevationFt().value_or(site->record().real(u"elevationFt").value_or(0));
        const CatAChoice take = LandingSiteCatA::catA(*site, *typeKey, CatAPhase::takeoff);
        // Take-offs are drawn opposite to the stored course, for departures too: a course of 90
        // leaves on 270.
        const double outbound = catAReciprocal(*course);
        if (p.kind() == ProcedureKind::departure) {
            // With no fitting take-off the stored departure stays as it is.
            if (!take.procedure) {
                out.procedures.append(p);
                continue;
            }
            JsonObject changes;
            changes["name"] = toJson(take.procedure->name + QStringLiteral(" (takeoff)"));
            keep(CatAProcedureView::withFixes(
                p, CatAProfile::takeoff(*take.procedure, *position, take.ft, outbound, elevation),
                {.changes = std::move(changes), .keepMissed = false}));
            continue;
        }
        const CatAChoice land = LandingSiteCatA::catA(*site, *typeKey, CatAPhase::landing);
        if (land.procedure) {
            // A site card may come without a profile; the default parameters then place the entry
            // fixes.
            const ProfileParams params = p.profile().value_or(ProfileParams{});
            // The height set for the site goes first, then the procedure's own decision height.
            // With neither, decisionFt() takes the lower limit.
            const std::optional<double> ft = land.ft ? land.ft : p.tdpAglFt();
            keep(CatAProcedureView::withFixes(
                p, CatAProfile::landing(*land.procedure, *position, ft, params, *course, elevation)));
        } else {
            out.procedures.append(p);
        }
        // A departure already stored for this site and course is redrawn in its own turn, so none
        // is added here.
        if (take.procedure && !covered.contains(coverKey(p, *course))) {
            JsonObject changes;
            changes["kind"] = "departure";
            changes["name"] = toJson(take.procedure->name + QStringLiteral(" (takeoff)"));
            // The added take-off is copied from the approach or site card; nulls keep that
            // record's sector from being carried over.
            changes["sectorFrom"] = nullptr;
            changes["sectorTo"] = nullptr;
            changes["sectorNm"] = nullptr;
            // The suffix gives the take-off an id of its own, as the landing copy made from the
            // same record keeps the original id.
            keep(CatAProcedureView::withFixes(
                p, CatAProfile::takeoff(*take.procedure, *position, take.ft, outbound, elevation),
                {.changes = std::move(changes), .id = p.id() + QStringLiteral("#takeoff"), .keepMissed = false}));
        }
    }
    return out;
}
