/*
 * Turns the page now shown into its title-bar text. Fixed pages give a constant, the radio detail
 * page reads the tuned index from the radios, and the page for functions outside the model gives
 * the title that go() stored.
 */
#include "ui/simulator/model/aw169_state.h"

QString Aw169State::pageTitle() const
{
    switch (page) {
    case Aw169Page::home: return {};
    case Aw169Page::elec: return QStringLiteral("ELECTRIC");
    case Aw169Page::fuel: return QStringLiteral("FUEL");
    case Aw169Page::hyd: return QStringLiteral("HYDRAULICS");
    case Aw169Page::ecs: return QStringLiteral("ECS");
    case Aw169Page::light: return QStringLiteral("LIGHT");
    case Aw169Page::breakers: return QStringLiteral("BREAKERS");
    case Aw169Page::test: return QStringLiteral("TEST");
    case Aw169Page::misc: return QStringLiteral("MISC");
    case Aw169Page::tune: return QStringLiteral("TUNE");
    case Aw169Page::tuneDetail:
        // The transponder index 5 is one past the five radios, so it is handled before the list is
        // read. The clamp keeps at() in range: index 3 gives "TUNE > VHF1".
        return radios.tuneIndex == SimRadios::transponderIndex
            ? QStringLiteral("TUNE > XPDR")
            : QStringLiteral("TUNE > ") + radios.radios.at(std::clamp(radios.tuneIndex, 0, 4)).label;
    case Aw169Page::direct: return QStringLiteral("DIRECT TO");
    case Aw169Page::fpl: return QStringLiteral("ACTIVE FPL");
    case Aw169Page::maint: return QStringLiteral("MAINTENANCE > AMMS CONFIG > OPTION LIST");
    case Aw169Page::utils: return QStringLiteral("UTILITIES");
    case Aw169Page::utilsTuning: return QStringLiteral("UTILITIES > FMS TUNING PARAMETERS");
    case Aw169Page::other: return title;
    }
    // Reached only if page holds a value that is no enumerator.
    return {};
}
