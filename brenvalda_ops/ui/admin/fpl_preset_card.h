#pragma once

// The helicopter's own values of the ICAO flight plan, edited in place on its record: every
// control writes its "fpl." field at once; the type's defaults show under the controls and
// what no source gives is listed as still to fill in.

#include "model/helicopter.h"

class QWidget;
class Repo;

// Built with the helicopter editor and rebuilt with it on every store change.
QWidget* fplPresetCard(Repo& repo, const Helicopter& helicopter);
