// The cache folder CACHE beside the program, and the move of older cache files into it.
// Not built yet: nothing is moved.
#pragma once

namespace tarvolis {

// Moves old cache files into the cache folder, once, before anything is loaded.
void MigrateCacheFiles();

}  // namespace tarvolis
