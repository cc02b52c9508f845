#pragma once

// What the 3D view gets from the map's pick and procedures: the procedures of the phase shown
// (none while a pick is served), taps that pick while one is, and tapped procedures opened.

class MapScreen;
struct Terrain3dEvents;
struct Terrain3dInputs;

void map3dProcedureInputs(MapScreen& screen, Terrain3dInputs& inputs);
// Wraps the handlers already set: a served pick takes the taps first.
void map3dPickEvents(MapScreen& screen, Terrain3dEvents& events);
