// Draws the program's own screens as SVG pictures: the whole program runs on
// the headless PC from a fresh directory, and the cells of video memory are
// drawn with the code page 437 glyphs in the PC's 16 colours.
//
//   screen_pictures OUTPUT_DIR   # writes main_screen.svg and settings_form.svg
//
// The README shows the two pictures; a test compares them with what this
// draws today.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/bios.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "tools/screen_svg.h"

namespace {

namespace fs = std::filesystem;

// Keeps video memory as it stood each time the program waited for the next
// scripted step.
class PictureDevice : public pc::Headless {
 public:
  void WaitInput(int timeout_ms) override {
    const bool idle = pc::KeysBuffered() == 0 && !pc::MouseReportArrived();
    const std::uint8_t* ram = pc::VideoRamView();
    std::vector<std::uint8_t> now(ram, ram + 25 * pc::kRowBytes);
    pc::Headless::WaitInput(timeout_ms);
    if (idle && (pc::KeysBuffered() > 0 || pc::MouseReportArrived())) shots_.push_back(std::move(now));
  }
  const std::vector<std::vector<std::uint8_t>>& shots() const { return shots_; }

 private:
  std::vector<std::vector<std::uint8_t>> shots_;
};

// A directory of our own for the files the program creates, removed after.
class Scratch {
 public:
  Scratch() {
    std::random_device random;
    for (;;) {
      path_ = fs::temp_directory_path() / ("tovecfg-pictures-" + std::to_string(random()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Picture {
  const char* file;
  std::size_t step;  // the scripted step whose screen it shows
};

bool Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (out) return true;
  std::cerr << "screen_pictures: cannot write " << path.string() << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: screen_pictures OUTPUT_DIR\n";
    return 2;
  }
  const fs::path out_dir = fs::absolute(argv[1]);
  Scratch scratch;
  const fs::path start = fs::current_path();
  fs::current_path(scratch.path());

  // A fixed environment, so the pictures do not depend on who draws them.
  pc::BootOptions boot;
  boot.use_process_environment = false;
  boot.environment = {"LANG=C.UTF-8"};
  auto device = std::make_unique<PictureDevice>();
  PictureDevice& pictures = *device;
  pc::Boot(std::move(device), boot);
  namespace keys = pc::keys;
  pictures.Key(keys::kEnter);  // past the start-up message: the main screen
  pictures.Type("op");         // the editor's start-up options form
  pictures.Key(keys::kEsc);
  pictures.Type("qn");
  const int status = pc::RunUntilHalt([] { TovecfgMain({}); });
  const std::vector<std::vector<std::uint8_t>> shots = pictures.shots();
  pc::Shutdown();
  fs::current_path(start);

  constexpr Picture kPictures[] = {{"main_screen.svg", 1}, {"settings_form.svg", 3}};
  if (status != 0 || shots.size() <= kPictures[1].step) {
    std::cerr << "screen_pictures: the program ended early (status " << status << ")\n";
    return 1;
  }
  for (const Picture& picture : kPictures) {
    if (!Write(out_dir / picture.file, ScreenSvg(shots[picture.step]))) return 1;
  }
  return 0;
}
