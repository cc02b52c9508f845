#pragma once

#include "util/json.h"

#include <cstddef>

// The memory that stored records keep their fields, texts, lists and maps in. A store holds
// millions of small blocks (a record's field table, a note, a list of two ids, a map of three
// members): kept here they sit side by side without a header each, each thread carves its own
// without a lock, and a freed block serves the next of its size, on any thread. The memory
// lives as long as the program, so a value copied out of a record stays valid after the
// record is gone.
namespace ValueMemory {

boost::json::storage_ptr storage();

// Moves the value into that memory; a value already there is left as it is.
void adopt(Json& value);
// Puts source into target, in that memory.
void place(Json& target, Json&& source);

// A block of that many bytes, aligned for any object of 8 bytes or less; given back with the
// same size.
void* allocate(std::size_t bytes);
void deallocate(void* block, std::size_t bytes) noexcept;

// A block for a record's packed fields, which is freed when the record is first read. These
// blocks sit in chunks of their own, in the order they were made, and a chunk goes back to the
// system once every block in it is freed: after a session has read every record, the packed
// form it no longer needs costs nothing. Given back with the same size.
void* allocatePacked(std::size_t bytes);
void deallocatePacked(void* block, std::size_t bytes) noexcept;

// Whether blocks are carved from the memory's own chunks; under AddressSanitizer each is the
// system's, so that the sanitizer sees every one.
bool pooled();

// Gives the part of this thread's current chunk that no block uses yet back to the system
// and leaves the rest to other threads: a thread that has done a large share of work (a
// decoder of the load) and may now sit idle calls it, so that its last chunk is not resident
// in full.
void releaseThreadRest();

// The bytes of the chunks of packed blocks the process holds now.
std::size_t packedChunkBytes();

} // namespace ValueMemory
