#include "launcher/shell_hooks.h"

#include <optional>
#include <string_view>

#include "platform/dos.h"
#include "platform/private_dir.h"
#include "platform/temp_files.h"

namespace {

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> RequestVariable(const pc::process::ChildRequest& request, std::string_view name) {
  for (const auto& entry : request.environment)
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  return std::nullopt;
}

void SetRequestVariable(pc::process::ChildRequest& request, std::string_view name, const std::string& value) {
  std::string entry = std::string(name) + "=" + value;
  for (auto& old : request.environment) {
    if (old.size() > name.size() && old.starts_with(name) && old[name.size()] == '=') {
      old = entry;
      return;
    }
  }
  request.environment.push_back(entry);
}

// Puts a variable of the user's back as it was (or unsets it) inside the
// shell, so that shells started from it are not hooked too.
std::string RestoreVariable(std::string_view name, const std::optional<std::string>& value) {
  std::string n(name);
  if (!value) return "unset " + n + "\n";
  return n + "=" + ShellQuote(*value) + "\nexport " + n + "\n";
}

std::string PromptLineQuoted() { return ShellQuote(kPromptLine); }

// `exit` under another name. An alias, not a function: bash lets a second
// `exit` leave a shell with stopped jobs only straight after the first, and
// counts a function's `exit` as a new attempt each time.
constexpr const char* kExitAlias = "alias EXIT=exit\n";

// bash reads /etc/bash.bashrc itself; --rcfile replaces only ~/.bashrc.
// Prompt frameworks rebuild PS1 before every prompt, so the line comes from
// PROMPT_COMMAND (whose first element, should it be an array), handing the
// last command's status on to the user's part of it.
// bash hangs up its jobs when the hang-up signal reaches it; but not
// leading the session, it has the signal only from us, and the kernel's
// hang-up may end its foreground command, or its read of the terminal,
// first: then it ends on the end of input (the signal, should it come
// meanwhile, ends it outright) and keeps its jobs. So it lists them, before
// each prompt and once more on its way out (added to the list, which a
// shell ended halfway through writing would otherwise lose), without a
// fork; disowned ones are left out, as bash leaves them. Once it has ended
// after a hang-up, the program hangs up those left.
bool HookBash(pc::process::ChildRequest& request, ShellHooks& hooks) {
  if (!hooks.Write("jobs", "")) return false;
  const std::string jobs = ShellQuote(hooks.PathOf("jobs"));
  std::string text =
      "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
      "__tovecfg_prompt_line() { local s=$?; printf '%s\\n' " +
      PromptLineQuoted() + "; jobs -p >| " + jobs +
      " 2>/dev/null; return \"$s\"; }\n"
      "PROMPT_COMMAND=\"__tovecfg_prompt_line${PROMPT_COMMAND:+;$PROMPT_COMMAND}\"\n"
      "__tovecfg_list_jobs() { local s=$?; jobs -p >> " +
      jobs +
      " 2>/dev/null; return \"$s\"; }\n"
      "__tovecfg_user_exit_trap() { __tovecfg_user_exit=${3-}; }\n"
      "eval \"__tovecfg_user_exit_trap $(trap -p EXIT)\"\n"
      "trap '__tovecfg_list_jobs; eval \"$__tovecfg_user_exit\"' EXIT\n" +
      kExitAlias;
  if (!hooks.Write("bashrc", text)) return false;
  request.arguments = {"--rcfile", hooks.PathOf("bashrc")};
  request.jobs_file = hooks.PathOf("jobs");
  return true;
}

// An interactive POSIX shell reads the file ENV names. bash as sh is in
// POSIX mode, where "!" in PS1 is the history number and "!!" a "!".
bool HookSh(pc::process::ChildRequest& request, ShellHooks& hooks) {
  std::string line = kPromptLine;
  std::string text = RestoreVariable("ENV", RequestVariable(request, "ENV")) +
                     "if [ -n \"${ENV-}\" ] && [ -r \"$ENV\" ]; then . \"$ENV\"; fi\n" + kExitAlias +
                     "if [ -n \"${BASH_VERSION-}\" ]; then __tovecfg_line=" +
                     ShellQuote(line.replace(line.find('!'), 1, "!!")) +
                     "; else __tovecfg_line=" + PromptLineQuoted() +
                     "; fi\n"
                     "PS1=\"$__tovecfg_line\n${PS1-\\$ }\"\n"
                     "unset __tovecfg_line\n";
  if (!hooks.Write("shrc", text)) return false;
  SetRequestVariable(request, "ENV", hooks.PathOf("shrc"));
  request.arguments.clear();
  return true;
}

// zsh starts from $ZDOTDIR/.zshenv and .zshrc: ours chain the user's (with
// the user's ZDOTDIR, which .zshenv may itself change) and leave ZDOTDIR as
// the user had it. zsh takes $PROMPT as its prompt: the DOS prompt text is
// not one, so the shell starts from its default prompt.
// zsh with its HUP option hangs up its running jobs as it ends, but only
// while job control holds; handing the terminal to a command or back fails
// once the terminal has hung up, which ends job control, and the hang-up
// signal comes from us, not leading the session, often after that. So a
// shell that ends with its terminal gone hangs them up itself.
bool HookZsh(pc::process::ChildRequest& request, ShellHooks& hooks) {
  std::string zshenv =
      "__tovecfg_dir=$ZDOTDIR\n"
      "PS1='%m%# '\n" +
      RestoreVariable("ZDOTDIR", RequestVariable(request, "ZDOTDIR")) +
      "[[ -f ${ZDOTDIR:-$HOME}/.zshenv ]] && source ${ZDOTDIR:-$HOME}/.zshenv\n"
      "__tovecfg_user_zdotdir=${ZDOTDIR-}\n"
      "__tovecfg_user_zdotdir_set=${ZDOTDIR+1}\n"
      "ZDOTDIR=$__tovecfg_dir\n";
  std::string zshrc =
      "if [[ -n $__tovecfg_user_zdotdir_set ]]; then ZDOTDIR=$__tovecfg_user_zdotdir; else unset ZDOTDIR; "
      "fi\n"
      "unset __tovecfg_dir __tovecfg_user_zdotdir __tovecfg_user_zdotdir_set\n"
      "[[ -f ${ZDOTDIR:-$HOME}/.zshrc ]] && source ${ZDOTDIR:-$HOME}/.zshrc\n" +
      std::string(kExitAlias) + "__tovecfg_prompt_line() { print -r -- " + PromptLineQuoted() +
      "; }\n"
      "precmd_functions+=(__tovecfg_prompt_line)\n"
      "__tovecfg_hang_up_jobs() {\n"
      "  [[ -o hup && ! -t 0 ]] || return 0\n"
      "  local job\n"
      "  for job in ${(k)jobstates}; do [[ $jobstates[$job] == running:* ]] && kill -HUP %$job; done "
      "2>/dev/null\n"
      "  return 0\n"
      "}\n"
      "zshexit_functions+=(__tovecfg_hang_up_jobs)\n";
  if (!hooks.Write(".zshenv", zshenv) || !hooks.Write(".zshrc", zshrc)) return false;
  SetRequestVariable(request, "ZDOTDIR", hooks.PathOf(""));
  request.arguments.clear();
  return true;
}

// fish runs --init-command after its configuration. Its `exit` in a
// function is the shell's own: the second attempt with jobs still leaves.
// The user's prompt gets the last command's status back, to show it.
bool HookFish(pc::process::ChildRequest& request, ShellHooks& hooks) {
  std::string text =
      "function EXIT; exit $argv; end\n"
      "functions -c fish_prompt __tovecfg_user_prompt\n"
      "function __tovecfg_status; return $argv[1]; end\n"
      "function fish_prompt; set -l s $status; echo " +
      PromptLineQuoted() + "; __tovecfg_status $s; __tovecfg_user_prompt; end\n";
  if (!hooks.Write("hook.fish", text)) return false;
  request.arguments = {"--init-command", "source " + ShellQuote(hooks.PathOf("hook.fish"))};
  return true;
}

}  // namespace

std::string CommandProcessor() {
  // Set but empty names no program: as good as unset.
  for (const char* name : {"COMSPEC", "SHELL"})
    if (auto value = pc::dos::GetEnv(name); value && !value->empty()) return *value;
  return "/bin/sh";
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ShellHooks::~ShellHooks() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    pc::RemovePath(it->path);
    pc::DropTempPath(it->token);
  }
  if (!directory_.empty()) {
    pc::RemovePath(directory_);
    pc::DropTempPath(directory_token_);
  }
}

std::string ShellHooks::PathOf(const std::string& name) const {
  return name.empty() ? directory_ : pc::dos::JoinPath(directory_, name);
}

bool ShellHooks::Write(const std::string& name, const std::string& text) {
  if (directory_.empty()) {
    directory_ = pc::MakePrivateDirectory("tovecfg-shell-");
    if (directory_.empty()) return false;
    directory_token_ = pc::HoldTempPath(directory_, true);
  }
  std::string path = PathOf(name);
  // Held before it exists, so a signal in between cannot leave it behind.
  files_.push_back(Held{path, pc::HoldTempPath(path, false)});
  return pc::WritePrivateFile(path, text);
}

std::unique_ptr<ShellHooks> AddShellHooks(pc::process::ChildRequest& request) {
  auto hooks = std::make_unique<ShellHooks>();
  std::string shell = BaseName(request.program);
  bool hooked = true;
  if (shell == "bash")
    hooked = HookBash(request, *hooks);
  else if (shell == "sh" || shell == "dash")
    hooked = HookSh(request, *hooks);
  else if (shell == "zsh")
    hooked = HookZsh(request, *hooks);
  else if (shell == "fish")
    hooked = HookFish(request, *hooks);
  // Without its hook the shell still runs, with the environment alone.
  if (!hooked) return nullptr;
  return hooks;
}
