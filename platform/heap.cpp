#include "platform/heap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace pc::heap {
namespace {

struct HeapState {
  std::size_t size = kDefaultSize;
  std::size_t used = 0;
  std::map<std::uint8_t*, std::size_t> blocks;  // live blocks by address
  std::vector<std::uint8_t> loose;              // storage of bytes taken without a block
  bool shrunk = false;
  bool fail_shrink = false;
  bool fail_grow = false;
};

// Never destroyed: blocks held by other modules' static state are given
// back after the end of main.
HeapState& State() {
  static HeapState& state = *new HeapState;
  return state;
}

// Outside HeapState: a reset forgets the blocks, not the memory they hold.
std::size_t& Held() {
  static std::size_t held = 0;
  return held;
}

bool Fits(std::size_t bytes) { return bytes <= MaxAvail(); }

// Calls visit(piece, piece_bytes, image_offset) for each piece of the image
// that overlaps [offset, offset + bytes), clipped to it.
template <typename Visit>
void ForImage(std::size_t offset, std::size_t bytes, Visit visit) {
  std::size_t at = 0;
  auto piece = [&](std::uint8_t* data, std::size_t size) {
    std::size_t from = std::max(offset, at), to = std::min(offset + bytes, at + size);
    if (from < to) visit(data + (from - at), to - from, from - offset);
    at += size;
  };
  for (auto& [data, size] : State().blocks) piece(data, size);
  piece(State().loose.data(), State().loose.size());
}

}  // namespace

void SetSize(std::size_t bytes) {
  State().size = bytes;
  State().used = std::min(State().used, bytes);
}
void ResetHeap(std::size_t bytes) {
  State() = HeapState{};
  State().size = bytes;
}
std::size_t Used() { return State().used; }
std::size_t HeldBytes() { return Held(); }
std::size_t MaxAvail() { return State().shrunk ? 0 : State().size - State().used; }

bool Take(std::size_t bytes) {
  if (!Fits(bytes)) return false;
  State().used += bytes;
  State().loose.resize(State().loose.size() + bytes);
  return true;
}

void Give(std::size_t bytes) {
  std::size_t loose = std::min(bytes, State().loose.size());
  State().loose.resize(State().loose.size() - loose);
  State().used -= std::min(loose, State().used);
}

void ReadImage(std::size_t offset, std::uint8_t* out, std::size_t bytes) {
  ForImage(offset, bytes,
           [&](std::uint8_t* piece, std::size_t n, std::size_t at) { std::memcpy(out + at, piece, n); });
}

void WriteImage(std::size_t offset, const std::uint8_t* in, std::size_t bytes) {
  ForImage(offset, bytes,
           [&](std::uint8_t* piece, std::size_t n, std::size_t at) { std::memcpy(piece, in + at, n); });
}

void PoisonImage() {
  ForImage(0, Used(),
           [](std::uint8_t* piece, std::size_t n, std::size_t) { std::memset(piece, kPoison, n); });
}

bool ShrinkProgramBlock() {
  if (std::exchange(State().fail_shrink, false)) return false;
  State().shrunk = true;
  return true;
}

bool GrowProgramBlock() {
  if (std::exchange(State().fail_grow, false)) return false;
  State().shrunk = false;
  return true;
}

void FailNextResize(bool shrink, bool grow) {
  State().fail_shrink = shrink;
  State().fail_grow = grow;
}

Block::Block(std::size_t bytes) {
  if (!Fits(bytes)) return;
  data_ = std::make_unique<std::uint8_t[]>(bytes == 0 ? 1 : bytes);
  State().used += bytes;
  State().blocks.emplace(data_.get(), bytes);
  Held() += bytes;
  taken_ = true;
  size_ = bytes;
}

Block::Block(Block&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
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
  // A block of a heap since reset (a PC booted again) is no longer counted.
  if (taken_ && State().blocks.erase(data_.get()) == 1) State().used -= std::min(size_, State().used);
  if (taken_) Held() -= size_;
  data_.reset();
  size_ = 0;
  taken_ = false;
}

}  // namespace pc::heap
