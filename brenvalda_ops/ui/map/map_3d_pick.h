#pragma once

// What the 3D view gets from the map's pick and procedures: the procedures of the phase shown
// (none while a pick is served), taps that pick while one is, and tapped procedures opened.

class MapHost;
class Repo;
struct Terrain3dEvents;
struct Terrain3dInputs;

void map3dProcedureInputs(MapHost& host, Repo& repo, Terrain3dInputs& inputs);
// Wraps the handlers already set: a served pick takes the taps first.
void map3dPickEvents(MapHost& host, Repo& repo, Terrain3dEvents& events);
