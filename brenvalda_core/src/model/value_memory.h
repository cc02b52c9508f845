#pragma once

#include "util/json.h"

// The memory that stored field values keep their texts, lists and maps in. A store holds
// millions of small blocks (a note, a list of two ids, a map of three members): kept here they
// sit side by side without a header each and a freed block serves the next of its size, on
// any thread. The memory lives as long as the program, so a value copied out of a record
// stays valid after the record is gone.
namespace ValueMemory {

boost::json::storage_ptr storage();

// Moves the value into that memory; a value already there is left as it is.
void adopt(Json& value);
// Puts source into target, in that memory.
void place(Json& target, Json&& source);

} // namespace ValueMemory
