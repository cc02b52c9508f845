#pragma once

// The program's own helicopter bodies for the 3D pages: a lofted fuselage with its nose,
// windows and livery stripe, the tail boom, fin and stabiliser, the engine cowling, the mast
// and the landing gear, in the model frame of the pages (metres, x forward with the tail at
// negative x, z up, the main rotor axis on z).

#include "ui/map/terrain3d_view.h"

#include <array>
#include <functional>
#include <vector>

namespace HeliMeshes {

// Where a type's parts sit; the rotors themselves are drawn by the page.
struct BodyShape {
    double noseX = 4.9;
    double tailHubX = -7.34;
    double tailHubZ = 3.55;
    double mainHubZ = 3.94;
    double cabinHalfWidth = 1.0;
    double cabinBottom = 0.55;
    double cabinTop = 2.35;
    double stabiliserSpan = 1.3;
    // Side pods that carry the main wheels.
    bool sponsons = false;
};

// The paints of a body; a type turns them into colours or palette indices.
enum class BodyPaint { body, glass, stripe, belly, gear, dark, red, green };

struct BodyMesh {
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
};

// The body of a shape, each vertex painted through the given function (r, g, b of 0 … 255, or
// r alone as a palette index).
BodyMesh body(const BodyShape& shape, const std::function<std::array<int, 3>(BodyPaint)>& paint);

} // namespace HeliMeshes
