// The fourth step of a frame: its vertices drawn with GL. Owns the shaders, the vertex buffer and
// the atlas pages' textures; draws whole batches, or a redraw plan inside its boxes. Knows nothing
// of how frames are compared or presented. Only with a current GL context.
#pragma once

#include <vector>

#include "platform/atlas.h"
#include "platform/frame_record.h"
#include "platform/frame_vertices.h"
#include "platform/redraw_plan.h"

namespace tarvolis::render {

// Reads and drops every GL error recorded so far.
void DrainGlErrors();

class GlDrawer {
 public:
  // A new context is current (after Forget of the old one): entry points, shaders, buffers.
  // False when it cannot draw.
  bool Start();
  // The context is gone and every GL object with it.
  void Forget();

  // Clears the w x h drawable of the framebuffer bound to the clear colour (opaque black).
  void Clear(int w, int h);
  // Draws everything the batch of the frame draws.
  void DrawBatch(const DrawList& f, const Batch& b, Atlas& atlas);
  // Draws the plan of the frame: its confined ranges at once, then each scissored box under its
  // scissor. `clearState` is the state of the clears' ranges.
  void DrawPlan(const RedrawPlan& plan, const DrawList& f, const Batch& clearState, Atlas& atlas);

 private:
  void UploadDirtyPages(Atlas& atlas);
  void UseBatchState(const Batch& b);
  void UploadVertices(const std::vector<Vertex>& vertices);
  void SetupAttributes();

  bool core_ = true;  // GL 3.3 core; else 2.1
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uViewport_ = -1, uSolid_ = -1, uSampler_ = -1;
  std::vector<unsigned> textures_;  // each atlas page's, 0 until uploaded
  std::vector<Vertex> vertices_;    // a batch's triangles (reused)
};

}  // namespace tarvolis::render
