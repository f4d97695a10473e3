// The bytes a non-blocking terminal has not taken: kept in order, sent as
// it takes them, updates dropped only before they have begun.
#include "platform/output_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>

namespace {

// A pipe that takes a page at a time, its writing end non-blocking.
class OutputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_.data()), 0);
    fcntl(fds_[1], F_SETPIPE_SZ, 4096);
    fcntl(fds_[1], F_SETFL, fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
    fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  std::string Read() {
    std::string got;
    std::array<char, 4096> chunk{};
    for (ssize_t n; (n = read(fds_[0], chunk.data(), chunk.size())) > 0;)
      got.append(chunk.data(), static_cast<std::size_t>(n));
    return got;
  }
  // Reads while the queue sends, until it has nothing left.
  std::string ReadAll(pc::OutputQueue& queue) {
    std::string got;
    for (int round = 0; round < 1000 && queue.Waiting(); ++round) {
      got += Read();
      queue.Send();
    }
    return got + Read();
  }
  static std::string Chunk(char letter, std::size_t bytes) {
    std::string chunk;
    while (chunk.size() < bytes) chunk += std::string(1, letter) + "\xe2\x94\x80";  // a letter and ─
    return chunk;
  }
  std::array<int, 2> fds_{-1, -1};
};

TEST_F(OutputQueueTest, WhatTheReaderHasNotTakenGoesOutLaterInOrder) {
  pc::OutputQueue queue(fds_[1]);
  const std::string a = Chunk('a', 3000), b = Chunk('b', 3000), c = Chunk('c', 3000);
  queue.Add(a, true);
  queue.Add(b, false);
  queue.Add(c, true);
  queue.Send();
  EXPECT_TRUE(queue.Waiting());
  EXPECT_LT(queue.WaitingBytes(), a.size() + b.size() + c.size());
  EXPECT_EQ(ReadAll(queue), a + b + c);
  EXPECT_EQ(queue.WaitingBytes(), 0u);
}

// The update under way is finished and what is not an update stays; the
// updates not begun go.
TEST_F(OutputQueueTest, PastTheLimitOnlyUpdatesNotBegunAreDropped) {
  pc::OutputQueue queue(fds_[1]);
  const std::string under_way = Chunk('u', 6000), kept = Chunk('k', 500);
  queue.Add(under_way, true);
  queue.Send();  // a page of it went out
  queue.Add(kept, false);
  queue.Add(Chunk('d', 6000), true);
  EXPECT_FALSE(queue.DropUpdatesPast(1 << 20));
  EXPECT_TRUE(queue.DropUpdatesPast(1000));
  EXPECT_EQ(ReadAll(queue), under_way + kept);
  // Nothing begun yet: an update goes whole.
  queue.Add(Chunk('x', 9000), true);
  EXPECT_TRUE(queue.DropUpdatesPast(1000));
  EXPECT_FALSE(queue.Waiting());
}

TEST_F(OutputQueueTest, DrainGivesAStalledReaderItsTimeAndAFailedOneNone) {
  pc::OutputQueue queue(fds_[1]);
  queue.Add(Chunk('s', 20000), false);
  const auto start = std::chrono::steady_clock::now();
  queue.Drain(100);
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(spent, std::chrono::milliseconds(100));
  EXPECT_LT(spent, std::chrono::milliseconds(900));
  EXPECT_FALSE(queue.Waiting());

  // The reader gone: the write fails, nothing is kept for it.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  close(fds_[0]);
  fds_[0] = -1;
  queue.Add("gone", true);
  queue.Send();
  EXPECT_FALSE(queue.Waiting());
  sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
