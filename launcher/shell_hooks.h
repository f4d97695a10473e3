// The command processor, and the start-up hooks that make a Unix shell show
// the prompt line above every prompt and know EXIT: each common shell's own
// start-up file, written to a private directory that lives while it runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"

// The line every prompt of the shell starts with.
inline constexpr const char* kPromptLine = "[TOVECFG] Type \"EXIT\" to Return!";
// Under the title line instead, when the hooks could not be written.
inline constexpr const char* kNoHooksLine = "Prompt line and EXIT unavailable - Type \"exit\" to Return!";

// COMSPEC when set, else the user's SHELL, else /bin/sh.
std::string CommandProcessor();

// The hook files of one shell start; removed with this object.
class ShellHooks {
 public:
  ShellHooks() = default;
  ShellHooks(const ShellHooks&) = delete;
  ShellHooks& operator=(const ShellHooks&) = delete;
  ~ShellHooks();

  // A file of the private directory (made on first use); false when it
  // cannot be written.
  bool Write(const std::string& name, const std::string& text);
  std::string PathOf(const std::string& name) const;

 private:
  struct Held {
    std::string path;
    int token;
  };
  std::string directory_;
  int directory_token_ = -1;
  std::vector<Held> files_;
};

// Adds the hook of the interactive shell the request starts (told by the
// program's name: bash, sh, dash, zsh, fish) to its arguments and, for the
// hook variables alone, its environment. Other programs are left as they are.
// Null when such a shell's hook files cannot be written (no private
// directory): the request is then left as it was.
std::unique_ptr<ShellHooks> AddShellHooks(pc::process::ChildRequest& request);

// `text` quoted for a POSIX shell (and zsh) as one word.
std::string ShellQuote(const std::string& text);
