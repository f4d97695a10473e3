/*
 * Keeps a deque of chunks that Send writes in batches from the front, each chunk remembering how
 * far it got. Adding, sending and dropping all keep bytes_ equal to the unsent bytes, and only the
 * front chunk can be partly sent. Drain alternates Send with poll until a deadline.
 */
#include "platform/output_queue.h"

#include <poll.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace pc {
namespace {

// Chunks handed to one writev (a backlog of many goes in several rounds).
constexpr std::size_t kChunksPerWrite = 64;

}  // namespace

void OutputQueue::Add(std::string bytes, bool update) {
  // An empty chunk alone would make writev return 0, which Send takes for failure and answers by
  // discarding.
  if (bytes.empty()) return;
  bytes_ += bytes.size();
  chunks_.push_back({std::move(bytes), 0, update});
}

void OutputQueue::Discard() {
  chunks_.clear();
  bytes_ = 0;
}

void OutputQueue::Send() {
  while (!chunks_.empty()) {
    std::array<iovec, kChunksPerWrite> parts{};
    const std::size_t count = std::min(chunks_.size(), parts.size());
    for (std::size_t i = 0; i < count; ++i) {
      Chunk& chunk = chunks_[i];
      parts[i] = {chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent};
    }
    ssize_t n = ::writev(fd_, parts.data(), static_cast<int>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Discard();
      return;
    }
    auto taken = static_cast<std::size_t>(n);
    bytes_ -= taken;
    // With three chunks of 3000 and 4096 taken, the first is popped, the second gets sent = 1096
    // and bytes_ is 4904.
    while (taken > 0) {
      Chunk& front = chunks_.front();
      const std::size_t rest = front.bytes.size() - front.sent;
      if (taken < rest) {
        front.sent += taken;
        break;
      }
      taken -= rest;
      chunks_.pop_front();
    }
  }
}

void OutputQueue::Drain(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (Send(); Waiting(); Send()) {
    // Rounded up, so a last fraction of a millisecond is waited for instead of counting as 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    struct pollfd p = {fd_, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  Discard();
}

bool OutputQueue::DropUpdatesPast(std::size_t limit) {
  if (bytes_ <= limit) return false;
  bool dropped = false;
  for (auto chunk = chunks_.begin(); chunk != chunks_.end();) {
    // An unbegun chunk still counts whole in bytes_, so its full size comes off.
    if (chunk->update && chunk->sent == 0) {
      bytes_ -= chunk->bytes.size();
      chunk = chunks_.erase(chunk);
      dropped = true;
    } else {
      ++chunk;
    }
  }
  return dropped;
}

}  // namespace pc
