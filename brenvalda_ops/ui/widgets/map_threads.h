#pragma once

// The threads that draw for the maps off the interface thread: drawing() the vector tiles,
// painting() the pictures of the layers' shapes. Apart from the other work threads
// (util/work_threads.h), which build PDFs and read the synchronisation's answers.

#include <functional>

class QThreadPool;

namespace MapThreads {

QThreadPool* drawing();

// Qt's shared pool, for the map's paints of many small fills (the strokes of the layers' lines
// and outlines): its raster engine splits each run of antialiased spans over that pool and waits
// for the pieces, unless it paints on one of the pool's own threads, and for such paints handing
// out and waiting costs more than the filling. Widened for these paints, which wait for nothing
// but the pool's own fills.
QThreadPool* painting();
// Runs paint on a thread of painting(), and returns when it has run; in place on one already.
void paintUnsplit(const std::function<void()>& paint);

} // namespace MapThreads
