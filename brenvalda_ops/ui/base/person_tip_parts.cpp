#include "ui/base/person_tip_parts.h"

