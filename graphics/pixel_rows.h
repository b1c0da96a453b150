// The per-row loops of the resampling, written so that the compiler turns
// them into vector code: contiguous float rows of interleaved R, G, B, A
// lanes with the colours premultiplied by alpha, plain loops without calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx {

class TXPixWeightMap;
struct TXContributor;

// R·A, G·A, B·A, A as floats, from `pixels` RGBA bytes.
void PremultiplyRow(const uint8_t* rgba, size_t pixels, float* out);

// Turns premultiplied sums back into RGBA bytes: each value rounded to the
// nearest integer (halves to even) and clamped to 0 … 255. Pixels whose alpha
// rounds to 0 come out as transparent black. `sums` is used as working space.
void FinishRow(float* sums, size_t pixels, uint8_t* rgba);

// The bytes FinishRow would give, premultiplied again, in place: what the
// next pass reads of a row that was rounded to bytes.
void RoundRow(float* sums, size_t pixels);

// One row through a horizontal weight table: for every destination pixel x,
// the weighted sum of the premultiplied source pixels that contribute to it.
void ResampleRow(const float* row, const TXPixWeightMap& table, float* sums);

// The weighted sum of whole rows of `lanes` floats, row r starting at
// rows + r·lanes, in the order of `contributors`; 0 without any.
void SumRows(const float* rows, size_t lanes, std::span<const TXContributor> contributors,
             float* sums);

}  // namespace vx
