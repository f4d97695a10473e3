#include "platform/heap.h"

#include <algorithm>
#include <utility>

namespace pc::heap {
namespace {

struct HeapState {
  std::size_t size = kDefaultSize;
  std::size_t used = 0;
};

HeapState& State() {
  static HeapState state;
  return state;
}

}  // namespace

void SetSize(std::size_t bytes) {
  State().size = bytes;
  State().used = std::min(State().used, bytes);
}
void Reset(std::size_t bytes) { State() = HeapState{bytes, 0}; }
std::size_t Used() { return State().used; }
std::size_t MaxAvail() { return State().size - State().used; }

bool Take(std::size_t bytes) {
  if (bytes > MaxAvail()) return false;
  State().used += bytes;
  return true;
}

void Give(std::size_t bytes) { State().used -= std::min(bytes, State().used); }

Block::Block(std::size_t bytes) {
  if (!Take(bytes)) return;
  taken_ = true;
  size_ = bytes;
  data_ = std::make_unique<std::uint8_t[]>(bytes == 0 ? 1 : bytes);
}

Block::Block(Block&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)),
      taken_(std::exchange(other.taken_, false)) {}

Block& Block::operator=(Block&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    taken_ = std::exchange(other.taken_, false);
  }
  return *this;
}

Block::~Block() { Release(); }

void Block::Release() {
  if (taken_) Give(size_);
  data_.reset();
  size_ = 0;
  taken_ = false;
}

}  // namespace pc::heap
