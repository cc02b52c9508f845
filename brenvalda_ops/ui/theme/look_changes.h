#pragma once

// Tells of each change of the look in force, once the application has taken its palette and
// style sheet, so that screens which baked the look's colours into their widgets (a style of
// their own, a painted icon) build them again in the new look.

#include "services/display_mode.h"

#include <QObject>

#include <functional>

struct DisplayTheme;
class QWidget;

class LookChanges : public QObject {
    Q_OBJECT
public:
    static LookChanges& instance();

Q_SIGNALS:
    void changed(ResolvedDisplay look);
};

// Calls rebuild for each change of the look while context lives.
void onLookChange(QObject* context, std::function<void()> rebuild);

// Calls apply with the look in force now and again at each change while context lives: for the
// colours of a part built once, which its screen does not build again (it holds what a person
// is typing, or its state).
void followLook(QObject* context, std::function<void(const DisplayTheme&)> apply);

// The widget's own style sheet made from the look in force, now and at each change.
void styleFromLook(QWidget* widget, std::function<QString(const DisplayTheme&)> style);
