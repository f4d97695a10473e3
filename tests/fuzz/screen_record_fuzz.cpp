// The screen-record decoder on any record: the first byte picks a screen of
// the program's library, whose record is replaced by the rest of the input
// (the directory entry pointing at it); then the screen is shown by name,
// its menu, if any, run with the endless leaving keys.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tests/fuzz/fuzz_pc.h"
#include "toolkit/screen/screen_library.h"
#include "toolkit/screen/sqz_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> library = ScreenLibrary();
  const std::size_t screens = sqz::Get16(&library[sqz::kCountOffset]);
  if (screens == 0) return 0;
  const std::size_t slot = data[0] % screens;
  const std::span<const std::uint8_t> record(data + 1, size - 1);

  // An image of exactly its size, so a read past the end is caught.
  const std::size_t image_size = library.size() + record.size();
  const auto image = std::make_unique<std::uint8_t[]>(image_size);
  std::copy(library.begin(), library.end(), image.get());
  std::copy(record.begin(), record.end(), image.get() + library.size());
  std::uint8_t* entry = image.get() + sqz::kDirectoryOffset + slot * sqz::kEntryBytes;
  sqz::WritePackedBcd(static_cast<std::uint32_t>(library.size()), entry + sqz::kEntryOffsetAt);
  sqz::Put32(entry + sqz::kEntrySizeAt, static_cast<std::uint32_t>(record.size()));
  sqz::WritePackedBcd(static_cast<std::uint32_t>(image_size), image.get() + sqz::kUsedEndOffset);
  const std::string name(reinterpret_cast<const char*>(entry), sqz::kNameBytes);

  fuzz::RunOnFreshPc({}, [&] {
    ResetScreenLib();
    PopLibMem({image.get(), image_size}, name);
  });
  return 0;
}
