#include "app/main_loop.h"

#include "app/startup.h"
#include "config/config_files.h"
#include "platform/halt.h"

void ReadConfigFiles() {
  // A reader that creates its file sets ConfigReread instead of loading it;
  // the second pass finds both files.
  do {
    Config.ConfigReread = false;
    ReadEditorConfig();
    ReadCommandConfig();
  } while (Config.ConfigReread);
}

void MainLoop() {
  if (Program.FirstPass) {
    ReadConfigFiles();
    Program.FirstPass = false;
  }
  // Until the main screen and its menu exist, a key ends the program.
  WaitKeyAndDrain();
  pc::Halt(0);
}
