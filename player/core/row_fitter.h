// Resampling a picture that arrives one row at a time, top to bottom: area
// averaging when shrinking, linear when enlarging. Each source row is added,
// weighted, into the output rows it falls in, and each output row is
// resampled across and written as soon as the last source row it draws on
// has arrived: a decoder can shrink a picture while it decodes it and never
// hold it whole. Integer arithmetic, with the per-row work one straight
// loop over the row's bytes, which the compiler vectorises.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace corvella::player {

class RowFitter {
 public:
  // Pixels are four 8-bit channels in a 32-bit word, each resampled on its
  // own (so colour should be premultiplied by alpha). `out` holds
  // width x height pixels, rows top-down without padding.
  RowFitter(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width, std::uint32_t height,
            std::uint32_t* out);
  RowFitter(const RowFitter&) = delete;
  RowFitter& operator=(const RowFitter&) = delete;

  // The next source row: `source_width` pixels. Rows past the last are ignored.
  void AddRow(const std::uint32_t* row);
  // Whether every output row has been written.
  bool Done() const { return finished_ == height_; }

  // The source pixels one output pixel draws on along one axis, with weights
  // in fixed point summing to exactly kOne.
  static constexpr std::uint32_t kOne = 1 << 14;
  struct Taps {
    std::uint32_t first = 0;
    std::vector<std::uint32_t> weights;
  };

 private:
  void Finish(const std::vector<std::uint32_t>& sums, std::uint32_t y);

  std::uint32_t source_width_, width_, height_;
  std::uint32_t* out_;
  std::vector<Taps> rows_;
  // The columns' taps laid flat, as the pass across reads them for every row.
  std::vector<std::uint32_t> column_first_, column_taps_, column_weights_;
  std::uint32_t next_source_ = 0, opened_ = 0, finished_ = 0;
  std::deque<std::vector<std::uint32_t>> open_;  // sums of output rows finished_ .. opened_-1
  std::vector<std::vector<std::uint32_t>> spare_;
};

}  // namespace corvella::player
