// The bytes for the terminal that it has not taken yet (private to
// platform/). A terminal whose file description a parent left non-blocking
// takes only what fits; the rest waits here, in order, and goes out as the
// terminal takes it, so nothing is lost from inside a sequence or a
// character.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace pc {

class OutputQueue {
 public:
  explicit OutputQueue(int fd) : fd_(fd) {}

  // Queues bytes after those waiting; `update`: a screen update, which the
  // writer can draw again and so may be dropped before it has begun.
  void Add(std::string bytes, bool update);
  // Sends what the terminal takes now, without waiting. A terminal that
  // fails outright takes nothing any more: everything is forgotten.
  void Send();
  // Sends everything, waiting up to `ms` for the terminal in all; what it
  // has not taken by then is forgotten.
  void Drain(int ms);
  bool Waiting() const { return !chunks_.empty(); }
  std::size_t WaitingBytes() const { return bytes_; }
  // With more than `limit` bytes waiting, drops every update not begun yet
  // (the one going out is finished, so no sequence is cut); true when it
  // dropped one: what the terminal shows is not what was drawn.
  bool DropUpdatesPast(std::size_t limit);
  // Forgets everything waiting: the terminal was given back meanwhile, and
  // what was drawn for the program's screen would land on another's.
  void Discard();

 private:
  struct Chunk {
    std::string bytes;
    std::size_t sent = 0;
    bool update = false;
  };

  int fd_;
  std::deque<Chunk> chunks_;
  std::size_t bytes_ = 0;  // waiting in chunks_, less what went out
};

}  // namespace pc
