#pragma once

// The identity-card data the chip service fills from a chip: the same record the card photo
// reading gives.

#include "personnel/id_card.h"
