#pragma once

// Buttons act on Enter and Return as on Space, wherever they are (the toolkit does that only
// for the default buttons of dialogs). Installed once on the application.

void installKeyboardUse();
