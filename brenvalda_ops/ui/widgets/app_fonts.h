#pragma once

// The fonts the window needs before its first text: the system's list of fonts (read once, the
// first text measured waits for it) and the program's icon font. Read on a work thread while the
// store loads, the window finds them ready.

namespace AppFonts {

// Starts reading them; a second call does nothing.
void prepare();
// Returns once they are ready: waits for prepare()'s reading, or without it registers the icon
// font here (the list is read with the first text).
void ready();

} // namespace AppFonts
