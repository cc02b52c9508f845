/*
 * Passes each input to logbookCsv, which traps on a broken promise.
 */
#include "logbook_csv_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBodies::logbookCsv(data, size);
    return 0;
}
