#pragma once

// The threads that draw for the maps off the interface thread: vector tiles and the pictures
// of the layers' shapes. Apart from the other work threads (util/work_threads.h), which build
// PDFs and read the synchronisation's answers.

#include <functional>

class QThreadPool;

namespace MapThreads {

QThreadPool* drawing();

// Runs paint, and returns when it has run, on a thread of Qt's shared pool. Qt's raster engine
// splits each run of antialiased spans over that pool and waits for the pieces, unless it paints
// on one of the pool's own threads: for many small fills (the strokes of the layers' lines and
// outlines) handing out and waiting costs more than the filling. The pool is widened for these
// paints, which wait for nothing but the pool's own fills.
void paintUnsplit(const std::function<void()>& paint);

} // namespace MapThreads
