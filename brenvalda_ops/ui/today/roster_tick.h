#pragma once

// The green check-circle that marks the Duty tab's choice matching the person's roster. On a
// chosen (filled) chip or segment it takes the fill's text colour, where green would vanish
// into a green fill; both follow the look in force when drawn.

#include <QIcon>

QIcon rosterTickIcon();
