// The PC's heap: a fixed amount of memory whose largest free block the
// toolkit checks before every allocation it makes. Its used part is the
// program's memory image, which the launcher copies away while a child runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc::heap {

constexpr std::size_t kDefaultSize = 400 * 1024;
// What a swapped-out image reads as until it is brought back.
constexpr std::uint8_t kPoison = 0xDB;

// Total size of the heap; tests make it small to reach the out-of-memory paths.
void SetSize(std::size_t bytes);
// A fresh heap of `bytes` with nothing allocated (at boot).
void ResetHeap(std::size_t bytes = kDefaultSize);

// The largest block that can be allocated now (the heap never fragments
// here); 0 while the program's memory block is shrunk.
std::size_t MaxAvail();
std::size_t Used();
// Bytes still held by blocks of this heap and of every heap reset before it:
// what the blocks cost the process, which a reset alone does not bring down.
std::size_t HeldBytes();

// Accounting for bytes taken without a block of their own (they still get
// storage, so the image is whole): Take fails (returns false, takes nothing)
// when they do not fit.
bool Take(std::size_t bytes);
void Give(std::size_t bytes);

// --- the used part as one image of Used() bytes: every live block, in
// address order, then the loosely taken bytes. Nothing may be allocated or
// freed between copying it out and copying it back.
void ReadImage(std::size_t offset, std::uint8_t* out, std::size_t bytes);
void WriteImage(std::size_t offset, const std::uint8_t* in, std::size_t bytes);
// Fills the whole image with kPoison.
void PoisonImage();

// --- the program's memory block, shrunk to the resident core while a child
// runs. Each returns false when the system refuses.
bool ShrinkProgramBlock();
bool GrowProgramBlock();
// For tests: make the next shrink or grow fail.
void FailNextResize(bool shrink, bool grow);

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
