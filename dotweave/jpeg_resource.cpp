#include "dotweave/jpeg_resource.h"

#include <QResource>

#include "shared/ui/jpeg_resource.h"

// The resources live in a static library; they must be registered by hand before first use.
static void InitDotweaveResources() { Q_INIT_RESOURCE(dotweave); }

void LoadJpegResource(const std::string& name, TDIB& target) {
  static const bool registered = (InitDotweaveResources(), true);
  (void)registered;
  target = ReadJpegResource(name);
}
