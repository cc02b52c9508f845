#pragma once

// How the keyboard and the wheel work in every window, installed once on the application:
// - buttons act on Enter and Return as on Space (the toolkit does that only for the default
//   buttons of dialogs);
// - Tab leaves a multi-line text (notes, the chat's composer) for the next field instead of
//   typing a tab;
// - a drop-down, spin box or slider takes the wheel only while it has the focus: a turn over
//   one that has not scrolls the page under it, and never gives it the focus.

void installKeyboardUse();
