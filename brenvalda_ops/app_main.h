#pragma once

// The application's start behind the library's exported entry, also for a stand-in library
// that links the application's code and wraps its start (the call test's probe).

struct HostContext;

// As BrenvaldaAppEntry.
int runApplication(HostContext* host, int argc, const char* const* argv);
