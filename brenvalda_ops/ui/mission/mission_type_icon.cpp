/*
 * Picks an icon by searching the lower-cased text for the words of an ordered rule table, with one
 * special test for "sport" and a general emergency icon when nothing matches.
 */
#include "ui/mission/mission_type_icon.h"

#include <QStringList>

#include <array>

namespace {

struct MissionIconRule {
    std::initializer_list<const char*> words;
    const char* icon;
};

// First match wins: the order settles texts that hold several keywords.
const std::array<MissionIconRule, 30>& missionIconRules()
{
    // A narrower rule must stand above the wider one that would swallow it: "Fall at home" meets
    // "home" before "fall", and "cardiac arrest" comes before "cardiac". Words are written in
    // lower case, as the text is lowered before the search.
    static const std::array<MissionIconRule, 30> rules{{
        {{"road", "traffic", "vehicle"}, "car_crash_outlined"},
        {{"penetrating", "weapon", "stab", "gun"}, "healing"},
        {{"entrap", "extric"}, "construction"},
        {{"head", "spine"}, "psychology_outlined"},
        {{"fall at home", "home"}, "home_outlined"},
        {{"fall"}, "height"},
        {{"work", "farm"}, "agriculture_outlined"},
        {{"sport", "leisure"}, "sports_handball_outlined"},
        {{"cardiac arrest"}, "monitor_heart_outlined"},
        {{"cardiac", "heart", "chest"}, "favorite_border"},
        {{"stroke", "neuro"}, "psychology_alt_outlined"},
        {{"breath", "respir"}, "air"},
        {{"allerg"}, "coronavirus_outlined"},
        {{"seizure", "epilep"}, "bolt"},
        {{"diabet"}, "bloodtype_outlined"},
        {{"poison", "overdose", "intox"}, "science_outlined"},
        {{"burn"}, "local_fire_department_outlined"},
        {{"avalanche", "snow"}, "ac_unit"},
        {{"electro"}, "electric_bolt"},
        {{"fire", "smoke"}, "whatshot_outlined"},
        {{"multiple", "mass"}, "groups_outlined"},
        {{"drown", "water"}, "pool"},
        {{"mountain", "technical", "alpine"}, "terrain"},
        {{"child", "newborn", "infant"}, "child_care"},
        {{"pregnan", "birth"}, "pregnant_woman"},
        {{"transfer"}, "swap_horiz"},
        {{"search"}, "search"},
        {{"organ", "blood", "team", "transport"}, "local_shipping_outlined"},
        {{"trauma"}, "personal_injury_outlined"},
        {{"medical"}, "medical_services_outlined"},
    }};
    return rules;
}

// "sport" inside "transport" is a transport, not a sport.
bool missionIconHasSport(const QString& text)
{
    // In "patient transport" the word is found at 12 and the nine characters from 8 read
    // "transport", so the search goes on and ends false; the later "transport" rule then matches.
    // The test for 4 keeps the start of mid from going negative.
    for (qsizetype at = text.indexOf(u"sport"); at >= 0; at = text.indexOf(u"sport", at + 1))
        if (!(at >= 4 && QStringView(text).mid(at - 4, 9) == u"transport")) return true;
    return false;
}

} // namespace

QString missionTypeIcon(const QString& text)
{
    const QString lower = text.toLower();
    // The order of the rules decides, not the order of words in the text: "Trauma after fall"
    // gives "height", since "fall" stands above "trauma".
    for (const MissionIconRule& rule : missionIconRules())
        for (const char* word : rule.words) {
            const QString w = QString::fromLatin1(word);
            const bool hit = w == u"sport" ? missionIconHasSport(lower) : lower.contains(w);
            if (hit) return QString::fromLatin1(rule.icon);
        }
    return QStringLiteral("emergency_outlined");
}
