#include "row_fitter.h"

#include <algorithm>
#include <cmath>

namespace corvella::player {
namespace {

std::vector<RowFitter::Taps> AxisTaps(std::uint32_t source, std::uint32_t target) {
  std::vector<RowFitter::Taps> taps(target);
  const double scale = double(source) / target;
  std::vector<double> weights;
  for (std::uint32_t i = 0; i < target; ++i) {
    RowFitter::Taps& t = taps[i];
    weights.clear();
    if (scale >= 1.0) {
      // Shrinking: each output pixel averages the source area it covers.
      const double low = i * scale, high = std::min<double>((i + 1) * scale, source);
      t.first = std::uint32_t(low);
      const auto last = std::min<std::uint32_t>(source - 1, std::uint32_t(std::ceil(high)) - 1);
      for (std::uint32_t j = t.first; j <= last; ++j) {
        const double overlap = std::min<double>(j + 1, high) - std::max<double>(j, low);
        weights.push_back(std::max(0.0, overlap) / (high - low));
      }
    } else {
      // Enlarging: linear between the two nearest source pixels.
      const double x = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source - 1));
      t.first = std::min<std::uint32_t>(std::uint32_t(x), source - 1);
      const double f = x - t.first;
      weights.push_back(1.0 - f);
      if (t.first + 1 < source) weights.push_back(f);
    }
    // In fixed point, the rounding's remainder given to the heaviest tap so
    // that a flat colour stays exactly itself.
    std::uint32_t total = 0;
    std::size_t heaviest = 0;
    for (std::size_t k = 0; k < weights.size(); ++k) {
      t.weights.push_back(std::uint32_t(std::lround(weights[k] * RowFitter::kOne)));
      total += t.weights.back();
      if (weights[k] > weights[heaviest]) heaviest = k;
    }
    t.weights[heaviest] += RowFitter::kOne - total;
  }
  return taps;
}

// Written as 16-bit by 16-bit products (a weight is at most kOne, a byte
// 255), which the vector units multiply in one step.
void AddWeighted(std::uint32_t* __restrict sums, const std::uint8_t* __restrict bytes, std::size_t n,
                 std::uint32_t w, bool first) {
  const auto weight = std::int16_t(w);
  if (first) {
    for (std::size_t i = 0; i < n; ++i) sums[i] = std::uint32_t(std::int32_t(weight) * std::int16_t(bytes[i]));
  } else {
    for (std::size_t i = 0; i < n; ++i) sums[i] += std::uint32_t(std::int32_t(weight) * std::int16_t(bytes[i]));
  }
}

}  // namespace

RowFitter::RowFitter(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width,
                     std::uint32_t height, std::uint32_t* out)
    : source_width_(source_width), width_(width), height_(height), out_(out) {
  if (source_width == 0 || source_height == 0 || width == 0 || height == 0) {
    height_ = 0;
    return;
  }
  rows_ = AxisTaps(source_height, height);
  for (const Taps& column : AxisTaps(source_width, width)) {
    column_first_.push_back(column.first);
    column_taps_.push_back(std::uint32_t(column.weights.size()));
    column_weights_.insert(column_weights_.end(), column.weights.begin(), column.weights.end());
  }
}

void RowFitter::AddRow(const std::uint32_t* row) {
  if (Done()) return;
  const std::uint32_t r = next_source_++;
  // Open every output row that starts drawing on this source row (their first taps only grow)...
  while (opened_ < height_ && rows_[opened_].first <= r) {
    // Not cleared: the row's first source row sets it.
    if (spare_.empty()) {
      open_.emplace_back(std::size_t(source_width_) * 4);
    } else {
      open_.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    ++opened_;
  }
  // ...add the row's bytes, weighted, to every open one that draws on it
  // (each sum at most 255 << 14)...
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
  const std::size_t n = std::size_t(source_width_) * 4;
  for (std::uint32_t y = finished_; y < opened_; ++y) {
    const Taps& taps = rows_[y];
    if (r < taps.first || r - taps.first >= taps.weights.size()) continue;
    const std::uint32_t w = taps.weights[r - taps.first];
    AddWeighted(open_[y - finished_].data(), bytes, n, w, r == taps.first);
  }
  // ...and write those this row completes.
  while (finished_ < opened_ && rows_[finished_].first + rows_[finished_].weights.size() <= r + 1) {
    Finish(open_.front(), finished_++);
    spare_.push_back(std::move(open_.front()));
    open_.pop_front();
  }
}

void RowFitter::Finish(const std::vector<std::uint32_t>& sums, std::uint32_t y) {
  auto* target = reinterpret_cast<std::uint8_t*>(out_ + std::size_t(y) * width_);
  const std::uint32_t* weight = column_weights_.data();
  for (std::uint32_t x = 0; x < width_; ++x, target += 4) {
    const std::uint32_t* in = &sums[std::size_t(column_first_[x]) * 4];
    std::uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (std::uint32_t k = column_taps_[x]; k > 0; --k, in += 4) {
      const std::uint64_t w = *weight++;
      c0 += w * in[0];
      c1 += w * in[1];
      c2 += w * in[2];
      c3 += w * in[3];
    }
    constexpr std::uint64_t kHalf = std::uint64_t(1) << 27;
    target[0] = std::uint8_t(std::min<std::uint64_t>((c0 + kHalf) >> 28, 255));
    target[1] = std::uint8_t(std::min<std::uint64_t>((c1 + kHalf) >> 28, 255));
    target[2] = std::uint8_t(std::min<std::uint64_t>((c2 + kHalf) >> 28, 255));
    target[3] = std::uint8_t(std::min<std::uint64_t>((c3 + kHalf) >> 28, 255));
  }
}

}  // namespace corvella::player
