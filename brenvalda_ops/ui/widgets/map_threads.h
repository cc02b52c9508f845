#pragma once

// The threads that draw for the maps off the interface thread: vector tiles and the pictures
// of the layers' shapes. Apart from the shared pool, which the synchronisation reads its
// answers on.

class QThreadPool;

namespace MapThreads {

QThreadPool* drawing();

} // namespace MapThreads
