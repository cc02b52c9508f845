/*
 * Synthesises the alarm tones sample by sample and packs them into WAV bytes in memory. An id
 * selects a sequence of tones and silences, which are appended to one buffer of doubles; only the
 * final step turns that buffer into 16-bit samples behind a header. Stored profile values pass
 * through a check against the tone list first, so a wrong type or an unknown id ends at a fallback
 * tone. Nothing is cached: asking for the same tone again computes it again.
 */
#include "duty/alarm_tones.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr double rate = AlarmTones::sampleRate;

// Nearest integer, halves away from zero.
long roundHalfAway(double v) { return std::lround(v); }

// When sweep is set it replaces the fixed frequency: it gets the progress through the tone, from 0
// up to just under 1, and returns Hz.
struct ToneOptions {
    bool decay = false;
    bool square = false;
    std::function<double(double)> sweep = {};
    double volume = 0.85;
};

class Sound
{
public:
    void silence(double seconds) { samples_.insert(samples_.end(), static_cast<std::size_t>(roundHalfAway(seconds * rate)), 0.0); }

    void tone(double frequency, double duration, const ToneOptions& options = {})
    {
        const long n = roundHalfAway(duration * rate);
        double phase = 0;
        for (long i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double f = options.sweep ? options.sweep(t / duration) : frequency;
            // Phase is summed step by step instead of computed from f * t, so a sweeping frequency
            // bends the wave smoothly and the pitch heard is the one sweep returned.
            phase += 2 * std::numbers::pi * f / rate;
            double y = std::sin(phase);
            // The first three odd harmonics approximate a square wave, which sounds harsher than
            // the plain sine.
            if (options.square) y = (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) * 0.8;
            // Ramps the volume over 176.4 samples, 8 ms at 22050 Hz, at both ends of the tone.
            // Without it the wave would start and stop abruptly and click.
            const double e = std::min(1.0, static_cast<double>(std::min(i, n - i)) / 176.4);
            // With decay the level falls to about 5 % (e to the power -3) by the end of the tone,
            // whatever its duration.
            const double g = options.decay ? std::exp(-3 * t / duration) : 1.0;
            samples_.push_back(y * options.volume * e * g);
        }
    }

    QByteArray wav() const
    {
        const auto n = static_cast<quint32>(samples_.size());
        QByteArray out;
        out.reserve(static_cast<qsizetype>(44 + 2 * n));
        // Bytes are written lowest first by hand, as WAV requires, so the result does not depend
        // on the byte order of the machine.
        const auto u32 = [&out](quint32 v) {
            for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        const auto u16 = [&out](quint16 v) {
            out.append(static_cast<char>(v & 0xff));
            out.append(static_cast<char>(v >> 8));
        };
        out.append("RIFF");
        // The size counts everything after these first 8 bytes: 36 header bytes plus 2 per sample.
        // A tone of 0.22 s has 4851 samples, giving 9738.
        u32(36 + 2 * n);
        out.append("WAVE");
        out.append("fmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(22050);
        // Bytes per second, 22050 samples of 2 bytes; this and the line above must change together
        // with sampleRate.
        u32(44100);
        u16(2);
        u16(16);
        out.append("data");
        u32(2 * n);
        for (const double s : samples_) {
            // Clamping comes before the scaling so that no sample can overflow 16 bits and wrap
            // round to the opposite sign.
            const auto v = static_cast<qint16>(roundHalfAway(std::clamp(s, -1.0, 1.0) * 32767));
            u16(static_cast<quint16>(v));
        }
        return out;
    }

private:
    std::vector<double> samples_;
};

Sound build(const QString& id)
{
    Sound s;
    if (id == u"tone2") {
        // Climbs from 650 to 1300 Hz and then falls back; the first argument has no effect here
        // because sweep is set.
        s.tone(650, 0.8, {.sweep = [](double x) { return 650 + 650 * x; }});
        s.tone(1300, 0.8, {.sweep = [](double x) { return 1300 - 650 * x; }});
    } else if (id == u"tone3") {
        for (int i = 0; i < 6; ++i) {
            s.tone(1400, 0.08);
            s.silence(0.06);
        }
        s.silence(0.35);
    } else if (id == u"tone4") {
        s.tone(1319, 0.35, {.decay = true});
        s.tone(1047, 0.35, {.decay = true});
        s.tone(784, 0.6, {.decay = true});
        s.silence(0.4);
    } else if (id == u"tone5") {
        const ToneOptions horn{.square = true, .volume = 0.7};
        s.tone(440, 0.5, horn);
        s.silence(0.2);
        s.tone(440, 0.5, horn);
        s.silence(0.45);
    } else {
        s.tone(960, 0.22);
        s.silence(0.06);
        s.tone(760, 0.22);
        s.silence(0.06);
        s.tone(960, 0.22);
        s.silence(0.45);
    }
    return s;
}

QString knownIdOr(const Json& value, const QString& fallback)
{
    if (const auto* s = value.if_string()) {
        const QString id = QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size()));
        if (AlarmTones::byId(id)) return id;
    }
    return fallback;
}

} // namespace

namespace AlarmTones {

const QList<AlarmTone>& all()
{
    static const QList<AlarmTone> tones{
        {QStringLiteral("tone1"), QStringLiteral("Classic")}, {QStringLiteral("tone2"), QStringLiteral("Siren")},
        {QStringLiteral("tone3"), QStringLiteral("Rapid")},   {QStringLiteral("tone4"), QStringLiteral("Chime")},
        {QStringLiteral("tone5"), QStringLiteral("Klaxon")},
    };
    return tones;
}

QByteArray wav(const QString& id) { return build(id).wav(); }

std::optional<AlarmTone> byId(const QString& id)
{
    for (const AlarmTone& t : all())
        if (t.id == id) return t;
    return std::nullopt;
}

QString idOf(const Json& value) { return knownIdOr(value, QStringLiteral("tone1")); }
QString quietIdOf(const Json& value) { return knownIdOr(value, QStringLiteral("tone4")); }

QString builtinFileName(const QString& id)
{
    const QString known = byId(id) ? id : QStringLiteral("tone1");
    return QStringLiteral("alarm_tone_") + known + QStringLiteral("_builtin.wav");
}

} // namespace AlarmTones

bool AlarmToneRules::canReplace(const Person& person) { return person.canManagePeople(); }
