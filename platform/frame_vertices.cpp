// Vertices from frame records.
#include "platform/frame_vertices.h"

namespace tarvolis::render {

// Expands recorded quads, sprite runs and boxes into lists of separate triangles, six vertices for
// each quad. Whole batches and single pieces take the same path: runs go through the sprite
// expansion, the frame's own quads through the entry walk, and both end in one function that emits
// the corners. Everything is appended to the caller's vector, which is never cleared here, and
// positions keep the units they were recorded in.
TexRect TexelsToTexture(PageSize page, int tx0, int ty0, int tx1, int ty1) {
  return {static_cast<float>(tx0) / page.w, static_cast<float>(ty0) / page.h, static_cast<float>(tx1) / page.w,
          static_cast<float>(ty1) / page.h};
}

void AddQuadTriangles(std::vector<Vertex>& out, const Corners& c, const TexRect& uv, const uint8_t colour[4]) {
  const auto corner = [&](int i, float u, float v) {
    out.push_back(Vertex{c.x[i], c.y[i], u, v, colour[0], colour[1], colour[2], colour[3]});
  };
  // Triangles 0-1-2 and 1-3-2 share the diagonal 1-2 and wind the same way.
  corner(0, uv.u0, uv.v0);
  corner(1, uv.u1, uv.v0);
  corner(2, uv.u0, uv.v1);
  corner(1, uv.u1, uv.v0);
  corner(3, uv.u1, uv.v1);
  corner(2, uv.u0, uv.v1);
}

// The positions are in drawable pixels, not the logical units of the other shapes.
void AddBoxTriangles(std::vector<Vertex>& out, const Box& box, const uint8_t colour[4]) {
  AddQuadTriangles(out, BoxCorners(box), TexRect{}, colour);
}

void AddSpriteTriangles(std::vector<Vertex>& out, PageSize page, std::span<const SpriteQuad> sprites,
                        const uint8_t colour[4]) {
  for (const SpriteQuad& q : sprites)
    AddQuadTriangles(out, RectCorners(q.x0, q.y0, q.x1, q.y1), TexelsToTexture(page, q.tx0, q.ty0, q.tx1, q.ty1),
                     colour);
}

void AddQuadsTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, size_t first, size_t end) {
  for (size_t i = first; i < end; ++i) {
    // The walk steps one entry at a time even over lines: for a line in entries 5 and 6, index 5
    // emits the whole line and index 6 yields 0 and is skipped.
    const uint32_t entries = PieceEntries(f.quads.data(), i, end);
    if (entries == 0) continue;
    const Quad& q = f.quads[i];
    TexRect uv;
    // In untextured quads and lines tx0 holds a tag, not a texel, so they keep the default
    // coordinates. For a sprite, texel 64 on a page 256 wide becomes 0.25.
    if (entries == 1 && !IsUntextured(q)) uv = TexelsToTexture(page, q.shape.tx0, q.shape.ty0, q.shape.tx1, q.shape.ty1);
    AddQuadTriangles(out, PieceCorners(&q, entries), uv, q.colour);
  }
}

// Valid only for a run's item: the frame's own quads have a null pointer here beside a nonzero
// count.
std::span<const SpriteQuad> ItemSprites(const DrawList& f, size_t item) {
  return {f.runSprites[item], f.items[item].count};
}

void AddBatchTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, const Batch& b) {
  for (size_t i = b.first; i < b.first + b.count; ++i) {
    const Item& item = f.items[i];
    if (item.run != 0) AddSpriteTriangles(out, page, ItemSprites(f, i), item.colour);
    else AddQuadsTriangles(out, page, f, item.first, size_t{item.first} + item.count);
  }
}

void AddPieceTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, const Piece& p) {
  if (p.isRun) {
    AddSpriteTriangles(out, page, ItemSprites(f, p.index), f.items[p.index].colour);
  } else {
    // The range must take in a line's second entry; with an end one past the first, PieceEntries
    // would give 0 and the line would not be drawn.
    AddQuadsTriangles(out, page, f, p.index, p.index + (IsSlantedLine(f.quads[p.index]) ? 2 : 1));
  }
}

}  // namespace tarvolis::render
