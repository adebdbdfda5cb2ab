// Arrays with explicit lower and upper bounds per dimension, stored in
// column-major order (the first index runs fastest), so that a column such as
// a(:, :, m) or a(:, m) is one contiguous block.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace rt {

template <class T, int R>
class FArray {
 public:
  using Bounds = std::array<std::pair<int, int>, R>;

  FArray() = default;
  explicit FArray(const Bounds& b) { allocate(b); }

  // Gives the array storage with bounds lo..hi per dimension (an empty
  // dimension when hi < lo). Every element is value-initialised.
  void allocate(const Bounds& b) {
    bounds_ = b;
    std::size_t n = 1;
    for (int d = 0; d < R; ++d) {
      const int ext = b[d].second - b[d].first + 1;
      extent_[d] = ext > 0 ? ext : 0;
      n *= static_cast<std::size_t>(extent_[d]);
    }
    data_.assign(n, T{});
    allocated_ = true;
  }
  void deallocate() {
    data_.clear();
    data_.shrink_to_fit();
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }

  int lbound(int d) const { return bounds_[d].first; }
  int ubound(int d) const { return bounds_[d].second; }
  int extent(int d) const { return extent_[d]; }
  std::size_t size() const { return data_.size(); }

  template <class... I>
  T& operator()(I... idx) {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    return data_[offset({static_cast<int>(idx)...})];
  }
  template <class... I>
  const T& operator()(I... idx) const {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    return data_[offset({static_cast<int>(idx)...})];
  }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

 private:
  std::size_t offset(const std::array<int, R>& idx) const {
    std::size_t off = 0, stride = 1;
    for (int d = 0; d < R; ++d) {
      const int k = idx[d] - bounds_[d].first;
      assert(k >= 0 && k < extent_[d] && "array index out of bounds");
      off += static_cast<std::size_t>(k) * stride;
      stride *= static_cast<std::size_t>(extent_[d]);
    }
    return off;
  }

  Bounds bounds_{};
  std::array<int, R> extent_{};
  std::vector<T> data_;
  bool allocated_ = false;
};

}  // namespace rt
