// The PC's heap: a fixed amount of memory whose largest free block the
// toolkit checks before every allocation it makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc::heap {

constexpr std::size_t kDefaultSize = 400 * 1024;

// Total size of the heap; tests make it small to reach the out-of-memory paths.
void SetSize(std::size_t bytes);
// A fresh heap of `bytes` with nothing allocated (at boot).
void Reset(std::size_t bytes = kDefaultSize);

// The largest block that can be allocated now (the heap never fragments here).
std::size_t MaxAvail();
std::size_t Used();

// Accounting for a block of `bytes`: Take fails (returns false, takes nothing)
// when the block does not fit.
bool Take(std::size_t bytes);
void Give(std::size_t bytes);

// A heap block that owns its bytes and gives them back when destroyed.
class Block {
 public:
  Block() = default;
  // Empty (Ok() false) when the block does not fit.
  explicit Block(std::size_t bytes);
  Block(Block&& other) noexcept;
  Block& operator=(Block&& other) noexcept;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block();

  bool Ok() const { return taken_; }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  void Release();
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  bool taken_ = false;
};

}  // namespace pc::heap
