#pragma once

#include "model/person.h"
#include "util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One of the five built-in alarm tones a person can choose.
struct AlarmTone {
    QString id;
    QString label;
    bool operator==(const AlarmTone&) const = default;
};

// The built-in tones, synthesised as complete WAV files (22050 Hz, mono, 16-bit PCM) so a
// device can ring without any sound asset.
namespace AlarmTones {

inline constexpr int sampleRate = 22050;

// The five tones in profile order.
const QList<AlarmTone>& all();
// The WAV bytes of the tone; any id other than "tone2" … "tone5" gives the "tone1" sound.
QByteArray wav(const QString& id);
std::optional<AlarmTone> byId(const QString& id);
// The id of a known tone when the value is a text naming one; "tone1" otherwise.
QString idOf(const Json& value);
// As idOf, with "tone4" as the fallback (the quiet alarm tone).
QString quietIdOf(const Json& value);
// The file a device caches the built-in sound under: "alarm_tone_" + id + "_builtin.wav".
// Ids that name no tone give the "tone1" file, the sound they ring with, so a stored value
// never reaches the path.
QString builtinFileName(const QString& id);

} // namespace AlarmTones

namespace AlarmToneRules {
// Puts a sound file in place of a company tone, or back to the built-in sound: the people
// managers.
bool canReplace(const Person& person);
} // namespace AlarmToneRules
