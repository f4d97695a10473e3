// The terminal key decoder on any bytes, delivered in two reads split at any
// point: every call consumes something or asks for more, and never more than
// it was given. The same bytes as a paste's: its text holds no control
// character, and the paste takes no more than it was given, up to its bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bracketed_paste.h"
#include "platform/key_decoder.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

// Feeds `bytes` as the terminal would: `split` bytes in a first read, the
// rest in a second; an unfinished sequence at the end of the first waits for
// the second, and after the last the Esc delay passes.
void Decode(pc::KeyDecoder decoder, std::string_view bytes, std::size_t split) {
  std::string pending;
  const std::string_view reads[] = {bytes.substr(0, split), bytes.substr(split)};
  for (std::string_view read : reads) {
    const bool last = read.data() == reads[1].data();
    pending += read;
    while (!pending.empty()) {
      pc::DecodedInput in = decoder.Decode(pending, false);
      if (in.kind == pc::DecodedInput::Kind::kNeedMore) {
        Check(in.consumed == 0, "consumed bytes while asking for more");
        if (!last) break;
        in = decoder.Decode(pending, true);
        Check(in.kind != pc::DecodedInput::Kind::kNeedMore, "asks for more after the Esc delay");
      }
      Check(in.consumed > 0 && in.consumed <= pending.size(), "consumed nothing or more than it was given");
      pending.erase(0, in.consumed);
    }
  }
}

void Paste(pc::KeyDecoder decoder, std::string_view bytes, std::size_t split) {
  const pc::Paste paste = decoder.PasteText(bytes);
  Check(paste.text.size() <= bytes.size(), "a paste's text longer than its bytes");
  for (char c : paste.text)
    Check(static_cast<unsigned char>(c) >= 0x20, "a control character in a paste's text");

  pc::PasteCollector collector;
  collector.Begin(0);
  std::size_t taken = collector.Take(bytes.substr(0, split), 1);
  Check(taken <= split, "the paste took more than it was given");
  if (taken == split) taken += collector.Take(bytes.substr(split), 2);
  Check(taken <= bytes.size(), "the paste took more than it was given");
  collector.Expire(2 + pc::PasteCollector::kIdleMs);
  Check(!collector.Active(), "a paste outlived its second");
  if (std::optional<std::string> text = collector.TakeEnded())
    Check(text->size() <= pc::PasteCollector::kMaxBytes && text->size() <= taken, "a paste beyond its bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  pc::KeyDecoder::Options options;
  options.flavour = static_cast<pc::TerminalFlavour>(data[0] % 3);
  options.utf8 = (data[0] & 4) == 0;
  const std::size_t split = data[1] % (size - 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const pc::KeyDecoder decoder(options);
  Decode(decoder, bytes, split);
  Paste(decoder, bytes, split);
  return 0;
}
