#include "core/ui_assets.h"

namespace tarvolis {

UiAssets& Assets() {
  static UiAssets* const assets = new UiAssets();
  return *assets;
}

}  // namespace tarvolis
