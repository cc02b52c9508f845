#pragma once

#include <cstdint>
#include <string_view>

// A 64-bit checksum of bytes, the same on every machine and in every version of the program:
// stored beside data to tell whether it still holds what was written. It is the XXH64 hash
// (seed 0), read at several bytes a cycle; it tells damage apart, not a forgery.
namespace Checksum {

std::uint64_t of(std::string_view bytes);

} // namespace Checksum
