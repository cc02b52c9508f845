#pragma once

// The fonts and the logo of every PDF the program makes: loaded at the first PDF asked for and
// shared read-only for the rest of the program's life, so that the fonts are registered once.

#include "pdf/resources.h"

const PdfResources& appPdfResources();
