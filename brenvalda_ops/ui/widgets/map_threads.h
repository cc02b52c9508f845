#pragma once

// The threads that draw for the maps off the interface thread: vector tiles and the pictures
// of the layers' shapes. Apart from the other work threads (util/work_threads.h), which build
// PDFs and read the synchronisation's answers.

class QThreadPool;

namespace MapThreads {

QThreadPool* drawing();

} // namespace MapThreads
