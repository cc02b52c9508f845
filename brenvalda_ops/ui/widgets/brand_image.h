#pragma once

#include <QPixmap>

// The company's mark image, as the side bar, the home page and the people chart show it. Its
// first read loads the image readers as well: started on a work thread while the store loads,
// the first frame finds it ready.

namespace BrandImage {

// Starts reading it; a second call does nothing.
void prepare();
// Returns once prepare()'s reading is over (at once without it).
void ready();
// The mark, read once (here, unless prepare() read it); a null pixmap when the asset is missing.
const QPixmap& mark();

} // namespace BrandImage
