#pragma once
// Pictures built into the programs as JPEG resources (":/JPG/<name>"), decoded with libjpeg.
// The resources of the shared code ("about_bgr") are registered here; a program registers its own
// before it reads them.
#include <string>

#include "platform/dib.h"

// The resource as a 24-bit picture. TFileError when it is missing or damaged.
TDIB ReadJpegResource(const std::string& name);
