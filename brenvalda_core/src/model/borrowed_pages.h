#pragma once

// The pages of a file mapped for good whose bytes records read in place (FieldMap's borrowed
// packed form): a page goes back to the system once no record reads its bytes there any more
// (each record's bytes are read once, when the record is first unpacked, or never). A page
// given back is read from the file again should anything touch it, so a count that is off
// costs a read, never a wrong byte.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BorrowedPages {

// The system's page size.
std::size_t pageBytes();

// Counts bytes bytes from offset into live, the bytes read in place on each page (as hold takes
// them).
void countLive(std::vector<std::uint32_t>& live, std::size_t offset, std::size_t bytes);

// Registers the mapping at base (page-aligned) of size bytes, where live[i] bytes of page i
// are read in place; pages with none are given back at once. A few mappings at most: past
// them, a mapping stays whole.
void hold(const char* base, std::size_t size, const std::vector<std::uint32_t>& live);

// Those bytes, within a held mapping, are no longer read in place; bytes of no held mapping
// are let be.
void release(const char* bytes, std::size_t size) noexcept;

} // namespace BorrowedPages
