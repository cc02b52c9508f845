#pragma once

// The threads our own long work runs on: building and drawing PDFs, preparing photos, reading
// the store and the synchronisation's answers. Kept apart from Qt's shared pool on purpose: Qt
// splits the wide fills of the window's own painting over that pool and waits for the pieces, so
// a long job of ours there holds the window still until the job ends.

class QThreadPool;

namespace WorkThreads {

QThreadPool* pool();

} // namespace WorkThreads
