#include "ui/theme/look_changes.h"

LookChanges& LookChanges::instance()
{
    static LookChanges changes;
    return changes;
}

void onLookChange(QObject* context, std::function<void()> rebuild)
{
    QObject::connect(&LookChanges::instance(), &LookChanges::changed, context, [rebuild = std::move(rebuild)](ResolvedDisplay) { rebuild(); });
}
