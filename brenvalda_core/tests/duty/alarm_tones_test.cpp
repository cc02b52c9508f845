/*
 * Checks the alarm tones down to single samples of the generated WAV bytes. Small readers decode
 * the header and the 16-bit samples, and a second implementation of the tone formula supplies the
 * expected values. After the header and length checks, each tone is probed at chosen indexes for
 * its beeps, pauses, ramps or sweep. The rest covers the fallback for unknown ids and who may
 * replace the tones.
 */
#include "duty/alarm_tones.h"
#include "support/rights_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// WAV numbers are little-endian, so the loop starts at the highest byte. The cast to quint8
// matters: where char is signed, a byte above 127 would otherwise spread its sign into the upper
// bits.
quint32 u32(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}
quint16 u16(const QByteArray& b, int at) { return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8)); }
// Samples start after the 44 header bytes and take two bytes each; sample 10 is at offset 64.
qint16 sample(const QByteArray& b, int i) { return static_cast<qint16>(u16(b, 44 + 2 * i)); }

// The sample a tone of d seconds gives at index i, as the synthesis defines it.
int expected(double f, double d, int i, double volume = 0.85, bool decay = false, bool square = false)
{
    const double r = 22050;
    const int n = static_cast<int>(std::lround(d * r));
    // The phase is one step ahead, i + 1, so the first sample is already past zero in the sine. It
    // is the envelope that makes it 0.
    const double phase = (i + 1) * 2 * std::numbers::pi * f / r;
    double y = std::sin(phase);
    // Approximates a square wave with the first three odd harmonics, scaled by 0.8.
    if (square) y = (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) * 0.8;
    // Ramps in and out over 176.4 samples, which is 8 ms at 22050 Hz. At i = 0 the factor is 0,
    // and at the last sample it is 1/176.4.
    const double e = std::min(1.0, std::min(i, n - i) / 176.4);
    // The decay reaches exp(-3), about 5 percent, at the end of the tone.
    const double g = decay ? std::exp(-3 * (i / r) / d) : 1.0;
    return static_cast<int>(std::lround(std::clamp(y * volume * e * g, -1.0, 1.0) * 32767));
}

struct ToneCase {
    const char* id;
    int samples;
};

class AlarmToneWav : public ::testing::TestWithParam<ToneCase> {};

TEST_P(AlarmToneWav, IsAValidMonoPcmWaveOfTheGivenLength)
{
    const auto [id, n] = GetParam();
    const QByteArray w = AlarmTones::wav(QString::fromLatin1(id));
    ASSERT_EQ(w.size(), 44 + 2 * n);
    EXPECT_EQ(w.mid(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 + 2n - 8 = 36 + 2n.
    EXPECT_EQ(u32(w, 4), static_cast<quint32>(36 + 2 * n));
    EXPECT_EQ(w.mid(8, 4), "WAVE");
    EXPECT_EQ(w.mid(12, 4), "fmt ");
    EXPECT_EQ(u32(w, 16), 16u);
    EXPECT_EQ(u16(w, 20), 1);
    EXPECT_EQ(u16(w, 22), 1);
    EXPECT_EQ(u32(w, 24), 22050u);
    // Bytes per second: 22050 samples of 2 bytes, one channel.
    EXPECT_EQ(u32(w, 28), 44100u);
    EXPECT_EQ(u16(w, 32), 2);
    EXPECT_EQ(u16(w, 34), 16);
    EXPECT_EQ(w.mid(36, 4), "data");
    EXPECT_EQ(u32(w, 40), static_cast<quint32>(2 * n));
    EXPECT_EQ(sample(w, 0), 0) << "envelope starts at 0";
    int peak = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_GE(sample(w, i), -32767) << i;
        ASSERT_LE(sample(w, i), 32767) << i;
        peak = std::max(peak, std::abs(static_cast<int>(sample(w, i))));
    }
    // No tone is louder than its volume of 0.85.
    EXPECT_LE(peak, 27852);
    // The lower bound catches a tone that is silent or far too quiet.
    EXPECT_GT(peak, 10000);
}

INSTANTIATE_TEST_SUITE_P(AllTones, AlarmToneWav,
                         ::testing::Values(ToneCase{"tone1", 27122}, ToneCase{"tone2", 35280}, ToneCase{"tone3", 26239},
                                           ToneCase{"tone4", 37484}, ToneCase{"tone5", 36383}));

TEST(AlarmToneSamples, FollowTheToneFormulaWithEnvelope)
{
    const QByteArray classic = AlarmTones::wav("tone1");
    const int n = 4851; // 0.22 s
    // The indexes 176 and 177 lie on either side of the end of the 176.4-sample ramp, and 4700 and
    // 4850 fall within the closing ramp.
    for (int i : {1, 50, 176, 177, 1000, 4700, 4850}) EXPECT_EQ(sample(classic, i), expected(960, 0.22, i)) << i;
    // Last sample of the first beep: envelope 1/176.4, small but not 0.
    EXPECT_NE(sample(classic, n - 1), 0);
    // At full swing the last sample could reach 27852 / 176.4, about 158, so 200 leaves a little
    // room.
    EXPECT_LT(std::abs(sample(classic, n - 1)), 200);
    // Silence of 1323 samples, then the low beep starts with its own envelope.
    EXPECT_EQ(sample(classic, n + 10), 0);
    for (int i : {0, 300, 2000}) EXPECT_EQ(sample(classic, n + 1323 + i), expected(760, 0.22, i)) << i;

    const QByteArray chime = AlarmTones::wav("tone4");
    // At index 7000 the decay has brought the gain down to about 0.066, so a missing decay would
    // show clearly.
    for (int i : {400, 2000, 7000}) EXPECT_EQ(sample(chime, i), expected(1319, 0.35, i, 0.85, true)) << i;

    const QByteArray klaxon = AlarmTones::wav("tone5");
    for (int i : {500, 5000}) EXPECT_EQ(sample(klaxon, i), expected(440, 0.5, i, 0.7, false, true)) << i;
    // A blast of 0.5 s is 11025 samples and the pause 4410. This index is the first sample of the
    // second blast, which is 0 because its envelope starts afresh.
    EXPECT_EQ(sample(klaxon, 11025 + 4410), 0);
    EXPECT_EQ(sample(klaxon, 11025 + 4410 + 500), expected(440, 0.5, 500, 0.7, false, true));
}

TEST(AlarmToneSamples, RapidIsSixShortBeepsAndALongPause)
{
    const QByteArray rapid = AlarmTones::wav("tone3");
    const int beep = 1764; // 0.08 s
    const int period = beep + 1323;
    for (int k = 0; k < 6; ++k) {
        for (int i : {0, 1, 100, 176, 177, 900, beep - 1})
            EXPECT_EQ(sample(rapid, k * period + i), expected(1400, 0.08, i)) << "beep " << k << " sample " << i;
        for (int i : {beep, beep + 600, period - 1}) EXPECT_EQ(sample(rapid, k * period + i), 0) << "beep " << k << " gap " << i;
    }
    // Six periods of 3087 samples plus this pause of 7717 make 26239, the full length expected for
    // tone3.
    for (int i = 6 * period; i < 6 * period + 7717; ++i) ASSERT_EQ(sample(rapid, i), 0) << i;
}

TEST(AlarmToneSamples, SirenSweepsItsFrequency)
{
    const QByteArray siren = AlarmTones::wav("tone2");
    const int n = 17640;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        // The frequency climbs from 650 to 1300 Hz over 0.8 s, so the phase has to be summed
        // sample by sample. Multiplying the current frequency by the elapsed time would give a
        // different, faster sweep.
        phase += 2 * std::numbers::pi * (650 + 650 * ((i / 22050.0) / 0.8)) / 22050;
        if (i == 3000 || i == 12345) {
            const double e = std::min(1.0, std::min(i, n - i) / 176.4);
            EXPECT_EQ(sample(siren, i), std::lround(std::sin(phase) * 0.85 * e * 32767)) << i;
        }
    }
}

TEST(AlarmToneIds, UnknownIdsFallBack)
{
    EXPECT_EQ(AlarmTones::wav("nope"), AlarmTones::wav("tone1"));
    EXPECT_EQ(AlarmTones::all().size(), 5);
    EXPECT_EQ(AlarmTones::byId("tone3")->label, "Rapid");
    EXPECT_FALSE(AlarmTones::byId("tone6"));
    EXPECT_EQ(AlarmTones::builtinFileName("tone3"), "alarm_tone_tone3_builtin.wav");
    // An unknown id is replaced by tone1 before the name is built, so none of its text ends up in
    // the file name.
    EXPECT_EQ(AlarmTones::builtinFileName("../../etc/x"), "alarm_tone_tone1_builtin.wav");
    struct Case {
        Json value;
        const char* id;
        const char* quiet;
    };
    // Unknown texts, numbers and null fall back to tone1 for the normal alarm but to tone4 for the
    // quiet one. A known id is kept for both.
    const Case cases[] = {{Json("tone5"), "tone5", "tone5"}, {Json("tone9"), "tone1", "tone4"},
                          {Json(3), "tone1", "tone4"},       {Json(nullptr), "tone1", "tone4"},
                          {Json("tone2"), "tone2", "tone2"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AlarmTones::idOf(c.value), c.id);
        EXPECT_EQ(AlarmTones::quietIdOf(c.value), c.quiet);
    }
}

// The company's tones are replaced by the people managers, whoever else holds office roles.
TEST(AlarmToneRules, ThePeopleManagersReplaceTheCompanysTones)
{
    RightsFixture f;
    EXPECT_TRUE(AlarmToneRules::canReplace(f.person("u-o", {"secretary"})));
    EXPECT_TRUE(AlarmToneRules::canReplace(f.person("u-pm", {"pilot"}, {"fn.managePeople"})));
    // The role alone would allow it, as the first check shows; taking fn.managePeople away
    // overrides the role.
    EXPECT_FALSE(AlarmToneRules::canReplace(f.person("u-o2", {"secretary"}, {}, {"fn.managePeople"})));
    EXPECT_FALSE(AlarmToneRules::canReplace(f.person("u-coc", {"coc"})));
}

} // namespace
