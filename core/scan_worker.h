// The scan workers: each takes addresses from the front of ScanQueue and probes them until the
// queue is empty.
#pragma once

#include "core/device_table.h"

namespace tarvolis {

// Thread body of one scan worker (ctx.slot = worker index 0 .. WorkerCount-1).
void ScanWorkerThread(TWorkerContext ctx);

}  // namespace tarvolis
