#include "screen/ui_assets.h"

namespace tarvolis {

UiAssets& Assets() {
  static UiAssets* const assets = new UiAssets();
  return *assets;
}

}  // namespace tarvolis
