#pragma once

// Runs the host program: 0 after a normal close, 1 when the window or the application
// library cannot be created.
int runHost(int argc, char** argv);
