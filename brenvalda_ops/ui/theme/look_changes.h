#pragma once

// Tells of each change of the look in force, once the application has taken its palette and
// style sheet, so that screens which baked the look's colours into their widgets (a style of
// their own, a painted icon) build them again in the new look.

#include "services/display_mode.h"

#include <QObject>

#include <functional>

class LookChanges : public QObject {
    Q_OBJECT
public:
    static LookChanges& instance();

Q_SIGNALS:
    void changed(ResolvedDisplay look);
};

// Calls rebuild for each change of the look while context lives.
void onLookChange(QObject* context, std::function<void()> rebuild);
