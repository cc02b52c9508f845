/*
 * Gives the map its colour set and writes those colours into style sheets. MapLook::of picks a set
 * by resolved display; current() asks displayThemeOf without a widget, mapLookOf with one.
 * mapSheet replaces @role tokens with colours from current(), formatted by cssColour, so its
 * result is a plain string fixed at the time of the call and has to be made again after a change
 * of look.
 */
#include "ui/theme/map_look.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The literals are AARRGGBB and are read with their alpha byte, FF here for opaque. Designated
// initializers must follow the declaration order of MapLook, and a field left out becomes an
// invalid QColor.
MapLook mapLookGlass()
{
    return {.glass = QColor::fromRgba(0xFF0A1424),
            .text = QColor::fromRgba(0xFFE6EEF8),
            .muted = QColor::fromRgba(0xFF8DA2BF),
            .bright = QColor::fromRgba(0xFFFFFFFF),
            .caption = QColor::fromRgba(0xFF8FA3B8),
            .note = QColor::fromRgba(0xFF9FB3C8),
            .quiet = QColor::fromRgba(0xFF22395C),
            .accent = QColor::fromRgba(0xFF38D6F5),
            .amber = QColor::fromRgba(0xFFFFB547),
            .green = QColor::fromRgba(0xFF3BE07A),
            .red = QColor::fromRgba(0xFFFF5A5F),
            .lilac = QColor::fromRgba(0xFFB39DFF),
            .teal = QColor::fromRgba(0xFF2EE6C9),
            .duty = QColor::fromRgba(0xFFFFC53D),
            .procedure = QColor::fromRgba(0xFF7CF7A6),
            .own = QColor::fromRgba(0xFF4DA3FF),
            .trip = QColor::fromRgba(0xFFFF8FB1),
            .gear = QColor::fromRgba(0xFFD8C36A),
            .alert = QColor::fromRgba(0xFFB91C1C),
            .aero = QColor::fromRgba(0xFFB8C7FF),
            .hospital = QColor::fromRgba(0xFFFF6B6B),
            .airfield = QColor::fromRgba(0xFF9AA8FF),
            .navaid = QColor::fromRgba(0xFFE0A8FF),
            .shadow = QColor::fromRgba(0xFF000000),
            .trail = QColor::fromRgba(0xFF5FA8BF),
            .frame = QColor::fromRgba(0xFF1E242C),
            .frameMark = QColor::fromRgba(0xFF9AA4B0),
            .paper = QColor::fromRgba(0xFFE6E6E6),
            .pin = QColor::fromRgba(0xFFE53935),
            .well = QColor::fromRgba(0xFF0B1320),
            .credits = QColor::fromRgba(0xFFE6EDF7),
            .popup = QColor::fromRgba(0xFF10213A),
            .missed = QColor::fromRgba(0xFFFF9F43)};
}

} // namespace

const MapLook& MapLook::of(ResolvedDisplay resolved)
{
    // The same dark glass in every look; under NVIS the filter over the window dims it.
    static const MapLook day = mapLookGlass();
    static const MapLook night = mapLookGlass();
    static const MapLook nvis = mapLookGlass();
    switch (resolved) {
    case ResolvedDisplay::day: return day;
    case ResolvedDisplay::night: return night;
    case ResolvedDisplay::nvis: return nvis;
    }
    // Reached only by a value outside the three cases.
    return night;
}

const MapLook& MapLook::current() { return of(displayThemeOf(nullptr).resolved); }

const MapLook& mapLookOf(const QWidget* widget) { return MapLook::of(displayThemeOf(widget).resolved); }

QColor mapAlpha(const QColor& colour, int alpha)
{
    // Works on a copy, since the argument may be a colour inside a shared static look.
    QColor c = colour;
    c.setAlpha(alpha);
    return c;
}

// Opaque colours as "#rrggbb", which web pages read the same way.

QString mapSheet(const QString& sheet)
{
    static constexpr std::array<std::pair<const char*, QColor MapLook::*>, 31> roles{{
        {"glass", &MapLook::glass}, {"text", &MapLook::text}, {"muted", &MapLook::muted}, {"bright", &MapLook::bright},
        {"caption", &MapLook::caption}, {"note", &MapLook::note}, {"quiet", &MapLook::quiet}, {"accent", &MapLook::accent},
        {"amber", &MapLook::amber}, {"green", &MapLook::green}, {"red", &MapLook::red}, {"lilac", &MapLook::lilac},
        {"teal", &MapLook::teal}, {"duty", &MapLook::duty}, {"procedure", &MapLook::procedure}, {"own", &MapLook::own},
        {"trip", &MapLook::trip}, {"gear", &MapLook::gear}, {"alert", &MapLook::alert}, {"aero", &MapLook::aero},
        {"hospital", &MapLook::hospital}, {"shadow", &MapLook::shadow}, {"trail", &MapLook::trail}, {"frame", &MapLook::frame},
        {"frameMark", &MapLook::frameMark}, {"paper", &MapLook::paper}, {"pin", &MapLook::pin}, {"well", &MapLook::well},
        {"credits", &MapLook::credits}, {"popup", &MapLook::popup}, {"missed", &MapLook::missed}}};
    // Takes the longest run of letters, so @frameMark is not read as @frame. The opacity needs a
    // slash and two hex digits; in @glass/f only @glass matches and the rest stays as text.
    static const QRegularExpression token(QStringLiteral("@([a-zA-Z]+)(?:/([0-9a-fA-F]{2}))?"));
    const MapLook& look = MapLook::current();
    QString out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto role = std::find_if(roles.begin(), roles.end(), [&](const auto& r) { return m.captured(1) == QLatin1String(r.first); });
        // from stays where it is, so the unknown token is copied along with the text before the
        // next known one.
        if (role == roles.end()) continue;
        QColor colour = look.*(role->second);
        // @glass/f0 gives alpha 240 and comes out as rgba() of 10, 20, 36 and about 0.94; @glass
        // alone becomes #0a1424.
        if (m.hasCaptured(2)) colour.setAlpha(m.captured(2).toInt(nullptr, 16));
        out += sheet.mid(from, m.capturedStart() - from) + cssColour(colour);
        from = m.capturedEnd();
    }
    // Adds what follows the last replaced token, or the whole sheet when none was replaced, as
    // from is then still 0.
    return out + sheet.mid(from);
}
