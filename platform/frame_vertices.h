// Triangles of what a frame records: the vertices that GL draws, built on the CPU from quads,
// sprite runs and pieces. Texel positions become texture coordinates by the size of the page
// they come from. Plain functions: no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame_record.h"

namespace tarvolis::render {

// A vertex as the shaders take it: position in logical units, texture coordinates, colour.
struct Vertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

// Texture coordinate that marks a vertex as untextured (the shaders skip the texture fetch).
constexpr float kUntextured = -1.0f;

// The size of an atlas page in texels.
struct PageSize {
  int w = 0, h = 0;
};

// A rectangle of texture coordinates; all kUntextured for an untextured quad.
struct TexRect {
  float u0 = kUntextured, v0 = kUntextured, u1 = kUntextured, v1 = kUntextured;
};
TexRect TexelsToTexture(PageSize page, int tx0, int ty0, int tx1, int ty1);

// Adds the two triangles of a quad: corners 0-1-2 and 1-3-2, corner 0 at the top-left of the
// texture rectangle.
void AddQuadTriangles(std::vector<Vertex>& out, const Corners& c, const TexRect& uv, const uint8_t colour[4]);
// An untextured rectangle covering the box's pixels exactly, in pixel units.
void AddBoxTriangles(std::vector<Vertex>& out, const Box& box, const uint8_t colour[4]);
// The sprites in one colour.
void AddSpriteTriangles(std::vector<Vertex>& out, PageSize page, std::span<const SpriteQuad> sprites,
                        const uint8_t colour[4]);
// The frame's own quads [first, end).
void AddQuadsTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, size_t first, size_t end);
// Everything the batch draws.
void AddBatchTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, const Batch& b);
// One piece of the frame.
void AddPieceTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, const Piece& p);

// The sprites of a run item.
std::span<const SpriteQuad> ItemSprites(const DrawList& f, size_t item);

}  // namespace tarvolis::render
