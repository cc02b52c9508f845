/*
 * Builds a dark colour scheme from one seed colour and holds the scheme and status colours that
 * painted views read. The seed goes from sRGB through Lab to lightness, chroma and hue, and each
 * role is then made by converting a chosen lightness back to sRGB. Hud::use overwrites one state
 * shared by the whole application, and the named colours read it on each call, so a view that
 * keeps a QColor keeps the old theme's.
 */
#include "ui/theme/hud.h"

#include "services/store_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// sRGB <-> CIE L*a*b* (D65).
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

// The two branches meet at the threshold: both give 24/116, about 0.207, so dark colours show no
// step.
double labF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
double labFInverse(double f)
{
    // Tests the cube, not f, against labF's threshold, so a value goes back through the branch it
    // came from.
    const double cube = f * f * f;
    return cube > 216.0 / 24389.0 ? cube : (116.0 * f - 16.0) / (24389.0 / 27.0);
}

struct Lch {
    double l, c, h; // h in degrees
};

Lch lchOf(const QColor& colour)
{
    const double r = toLinear(colour.redF()), g = toLinear(colour.greenF()), b = toLinear(colour.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    const double l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
    // atan2 gives -180 to 180; negative angles are wrapped, so -90 becomes 270.
    double h = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    if (h < 0) h += 360.0;
    return {l, std::hypot(a, bb), h};
}

// The linear RGB of a lightness, chroma and hue; false when it lies outside sRGB.
bool linearRgb(double l, double c, double h, double out[3])
{
    const double rad = h * std::numbers::pi / 180.0;
    const double a = c * std::cos(rad), b = c * std::sin(rad);
    const double fy = (l + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
    const double x = kWhiteX * labFInverse(fx), y = kWhiteY * labFInverse(fy), z = kWhiteZ * labFInverse(fz);
    // All three channels are written even when the result is false, so a rejected colour
    // overwrites the caller's array.
    out[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    out[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    out[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    constexpr double slack = 1e-9;
    return std::all_of(out, out + 3, [](double v) { return v >= -slack && v <= 1.0 + slack; });
}

// The colour of a tone (lightness 0..100) of a palette; the chroma shrinks until it fits sRGB.
QColor tone(double hue, double chroma, double lightness)
{
    double rgb[3];
    if (!linearRgb(lightness, chroma, hue, rgb)) {
        // Halves the range with lightness and hue held: lo is the highest chroma found to fit, hi
        // one that does not. For error(80), chroma 84 is too strong, so 42 is tried first.
        double lo = 0, hi = chroma;
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2;
            if (linearRgb(lightness, mid, hue, rgb)) lo = mid;
            else hi = mid;
        }
        // The last probe may have been rejected and left its values in rgb, so the colour is
        // computed again from lo.
        linearRgb(lightness, lo, hue, rgb);
    }
    // The inner clamp trims what the slack let through; the outer one catches rounding in
    // fromLinear.
    const auto channel = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(channel(rgb[0])), static_cast<float>(channel(rgb[1])),
                            static_cast<float>(channel(rgb[2])));
}

struct HudState {
    ColorScheme scheme = darkSchemeFromSeed(QColor::fromRgba(0xFF0B4584));
    DisplayLook look = builtInNightLook();
};

// The look in force is the application's, in every window.
HudState& state() { return AppState::of<HudState>(); }

} // namespace

ColorScheme darkSchemeFromSeed(const QColor& seed)
{
    const Lch key = lchOf(seed);
    const double h = key.h;
    // A dull seed is raised to chroma 36 so that the accent stays visibly coloured; a stronger one
    // keeps its own. The other palettes take at most the hue from the seed.
    const auto primary = [&](double t) { return tone(h, std::max(key.c, 36.0), t); };
    const auto secondary = [&](double t) { return tone(h, 16, t); };
    // Wraps past the full circle: hue 330 gives 30.
    const auto tertiary = [&](double t) { return tone(std::fmod(h + 60.0, 360.0), 24, t); };
    const auto neutral = [&](double t) { return tone(h, 6, t); };
    const auto variant = [&](double t) { return tone(h, 8, t); };
    // Fixed hue and chroma, so errors stay red whatever the seed.
    const auto error = [](double t) { return tone(25, 84, t); };

    ColorScheme s;
    // Each colour and its "on" partner lie 60 lightness steps apart (80 with 20, 30 with 90),
    // which keeps text readable on its fill.
    s.primary = primary(80); s.onPrimary = primary(20);
    s.primaryContainer = primary(30); s.onPrimaryContainer = primary(90);
    s.secondary = secondary(80); s.onSecondary = secondary(20);
    s.secondaryContainer = secondary(30); s.onSecondaryContainer = secondary(90);
    s.tertiary = tertiary(80); s.onTertiary = tertiary(20);
    s.error = error(80); s.onError = error(20);
    s.errorContainer = error(30); s.onErrorContainer = error(90);
    s.surface = neutral(6); s.onSurface = neutral(90);
    s.surfaceContainerLowest = neutral(4); s.surfaceContainerLow = neutral(10);
    s.surfaceContainer = neutral(12); s.surfaceContainerHigh = neutral(17);
    s.surfaceContainerHighest = neutral(22);
    s.onSurfaceVariant = variant(80); s.outline = variant(60); s.outlineVariant = variant(30);
    s.shadow = neutral(0); s.scrim = neutral(0);
    s.inverseSurface = neutral(90); s.onInverseSurface = neutral(20); s.inversePrimary = primary(40);
    return s;
}

const DisplayLook& builtInNightLook()
{
    static const DisplayLook night{ResolvedDisplay::night, QColor::fromRgba(0xFF3BE07A), QColor::fromRgba(0xFFFF8A3D),
                                   QColor::fromRgba(0xFFFF4D4F)};
    return night;
}

void Hud::use(const DisplayTheme& theme) { use(theme.scheme, &theme.look); }

void Hud::use(const ColorScheme& scheme, const DisplayLook* look)
{
    HudState& st = state();
    st.scheme = scheme;
    // Without a look the night colours replace those of an earlier theme. Both values are copied,
    // so the caller's objects need not outlive the call.
    st.look = look ? *look : builtInNightLook();
}

const ColorScheme& Hud::s() { return state().scheme; }
const DisplayLook& Hud::look() { return state().look; }

QColor Hud::line() { return s().outlineVariant; }
QColor Hud::text() { return s().onSurface; }
QColor Hud::cyan() { return s().primary; }
QColor Hud::green() { return look().ok; }
QColor Hud::amber() { return look().warn; }
QColor Hud::red() { return look().bad; }
QColor Hud::panel() { return s().surface; }
// A scheme filled in by hand may leave this role unset, and a default QColor is invalid.
QColor Hud::panel2() { return s().surfaceContainerHigh.isValid() ? s().surfaceContainerHigh : s().surface; }
