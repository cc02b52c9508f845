#pragma once

#include "mb/mb_definition.h"

// The built-in sample definition: blank templates print it, and a new cabin configuration that
// is not copied from another starts from it.
MbDefinition sampleMbDefinition();
