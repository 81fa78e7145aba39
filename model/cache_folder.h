// The cache folder CACHE beside the program, and the move of older cache files into it.
#pragma once

#include <string>

namespace tarvolis {

// Creates the cache folder when nothing is there and moves each cache and state file of an
// older installation from the program's folder into it, unless the folder already holds one
// of that name. Runs once at start-up, before anything is loaded.
void MigrateCacheFiles();
// Moves one file from the program's folder into the cache folder when the source is a file and
// the target is not; a failed rename is ignored.
void MigrateCacheFile(const std::string& name);

}  // namespace tarvolis
