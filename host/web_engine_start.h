#pragma once

// Process-wide settings of the web engine, made once before the first web view: the engine
// reads them when it starts and never again.

namespace WebEngineStart {

// The engine's sandbox cannot be set up for the root user, and the engine then ends the whole
// program (with its unsent changes). Run as root, the pages go without the sandbox; for every
// other user, or when the environment already chose, nothing changes. Call at the start of the
// program, before the web engine starts.
void prepare();

} // namespace WebEngineStart
