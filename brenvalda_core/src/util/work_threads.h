#pragma once

// The threads our own long work runs on: building and drawing PDFs, preparing photos, reading
// the store and the synchronisation's answers. Kept apart from Qt's shared pool on purpose: Qt
// splits the wide fills of the window's own painting over that pool and waits for the pieces, so
// a long job of ours there holds the window still until the job ends.

#include <cstddef>
#include <functional>

class QThreadPool;

namespace WorkThreads {

QThreadPool* pool();

// Calls fn(from, to) for the runs of `run` items that make up 0..count, on the calling thread
// and on those of the pool's threads free at the call (also from one of the pool's own), and
// returns when every run is done; the first exception a run threw is thrown again then.
void inRuns(std::size_t count, std::size_t run, const std::function<void(std::size_t from, std::size_t to)>& fn);

} // namespace WorkThreads
