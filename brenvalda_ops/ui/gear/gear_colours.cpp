#include "ui/gear/gear_colours.h"

#include "ui/widgets/gear_colours.h"

QColor GearColours::of(GearLists::GearTone tone)
{
    switch (tone) {
    case GearLists::GearTone::alert: return alert();
    case GearLists::GearTone::caution: return caution();
    case GearLists::GearTone::ok: return ok();
    case GearLists::GearTone::neutral: return neutral();
    }
    return neutral();
}
