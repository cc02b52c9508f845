#pragma once

// The cameras of the card scanner (and the building scan's capture): the computer's own through
// Qt Multimedia, and where it has none, a photo of the card taken from a file and offered as the
// camera's frames.

#include "ui/people/card_scanner.h"

#include <memory>

namespace CardCameras {

// Whether the computer lists any camera.
bool present();

// The back camera, else the first one; fails to open with "No camera found on this device."
// when there is none.
std::unique_ptr<CardCamera> system();

// The picture in the file at path, shown as the preview and handed on as a frame four times a
// second; fails to open when the file is no picture.
std::unique_ptr<CardCamera> photo(const QString& path);

} // namespace CardCameras
