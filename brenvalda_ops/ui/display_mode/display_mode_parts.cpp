#include "ui/display_mode/display_mode_parts.h"

