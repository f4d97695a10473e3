#include "app/startup.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/dos_shell.h"
#include "app/layers.h"
#include "app/lock_dialog.h"
#include "app/main_loop.h"
#include "app/program_state.h"
#include "config/config_files.h"
#include "launcher/launcher.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/locale_text.h"
#include "platform/quoted_text.h"
#include "platform/video.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/forms_init.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/popup_menu.h"
#include "toolkit/screen/screen_init.h"

namespace {

constexpr std::uint8_t kMonochromeMode = 7;
constexpr unsigned kAbortPauseMs = 2000;
constexpr std::string_view kInvalidDirectory = "Invalid Directory! - Aborting!";

void ReportAbnormalEnd(int code) {
  pc::con::Write("press key...");
  WaitKeyAndDrain();
  pc::con::ClrScr();
  pc::con::WriteLn("An ERROR has occured!");
  pc::con::WriteLn("Please write down the number shown, and notify the Author.");
  pc::con::WriteLn("Also, please note what the program was doing");
  pc::con::WriteLn("when the error occured. Thanks!");
  pc::con::WriteLn("Error: " + std::to_string(code));
  pc::con::WriteLn();
  pc::con::WriteLn("Press any key to Exit...");
  WaitForKey();  // the key stays in the buffer
}

bool IsNew(const std::string& parameter) { return parameter == "NEW" || parameter == "new"; }

// A detail's lines as one line (the detail may end its lines with CR LF).
std::string OneLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c != '\r' && c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The words of the report that ended the program with `code`, for standard
// error: a run-time error is a configuration file's, named by its path; any
// other is the error reporter's, with its detail.
std::string LastingReportOf(int code) {
  const std::string text = ErrorText(static_cast<std::uint16_t>(code)).str();
  const std::string number = std::to_string(code);
  if (pc::RunErrorPending()) {
    std::string cause = Config.FailureCause.empty() ? "" : ": " + Config.FailureCause;
    return "tovecfg: " + pc::QuotedText(Config.ConfigPath.full()) + ": Error: " + number + " (" + text + ")" +
           cause + "\n";
  }
  std::string report = "tovecfg: Error # " + number + " (" + text + ")";
  std::string detail = OneLine(Errors.ReportedMessage.view());
  if (!detail.empty()) report += ": " + pc::QuotedText(pc::Cp437ToLocale(detail));
  return report + "\n";
}

}  // namespace

void TovecfgMain(const std::vector<std::string>& parameters) {
  ResetProgram();
  // The runtime's screen layer notes the attribute the program found.
  Program.StartTextAttr = pc::con::TextAttr();
  InitSubsystems();
  InitProgramState();
  pc::AddExitHandler(ExitHandler);
  SetLauncherSettings();
  SetToolkitDefaults();
  InstallLockDialog();
  HandleCommandLine(parameters);
  MainLoop();
}

void SetLauncherSettings() {
  Launcher.UseEms = 1;
  Launcher.UseXms = 1;
  Launcher.EmsFirst = 1;
  Launcher.QuietMemorySwap = 1;
  Launcher.FloppySwapAllowed = 0;
  Launcher.HideSwapFile = 1;
  SetSwapMessages(0);
}

void InitSubsystems() {
  InitCore();
  ToolkitInit();
  InitScreenToolkit();
  ResetPrinter();
  InitDatabase();
  InitMenusAndDialogs();
  ResetLauncher();
  SetLauncherLineWriter(WriteDosLine);
}

void InitProgramState() {
  Program.FirstPass = true;
  Program.EditorConfigChanged = false;
  Program.CommandConfigChanged = false;
  ResetConfig();
  Program.StartDirectoryPath = pc::dos::CurrentDirectory();
  Program.StartDirectory = Program.StartDirectoryPath;
  pc::dos::KeepStartDirectory();
  std::string prompt = pc::dos::GetEnv("PROMPT").value_or("");
  Program.ShellPrompt = "PROMPT=[TOVECFG] Type \"EXIT\" to Return!$_" + prompt;
  BuildChildEnvironment(Program.ShellPrompt);
  Program.StartVideoMode = static_cast<std::uint16_t>(pc::VideoMode());
}

void SetToolkitDefaults() {
  SetColors(0, 7, 15, 0);
  SetDialogColors(11, 1, 15, 1);
  SetButtonColors(0, 3, 15, 4);
  SetPopupColors(0, 7, 15, 5);
  SetActiveColor(0x74, 7);
  SetDialogTitle(8, 0xE4, " Information ");
  EnableEscape();
  SetConfirm();
  SetMenuTimeout(180);
  Program.HelpLineRow = 25;
  Program.BlankHelpLine = std::string(79, ' ');
  Menu.SideExitKeys = false;
}

std::optional<std::string> ProgramParameter(const std::vector<std::string>& parameters) {
  std::size_t first = !parameters.empty() && parameters.front() == "--" ? 1 : 0;
  if (first >= parameters.size()) return std::nullopt;
  return parameters[first];
}

bool IsInvalidParameter(const std::string& parameter) {
  return !pc::dos::IsDirectory(parameter) && !IsNew(parameter);
}

std::string InvalidParameterReport(const std::string& parameter) {
  return "tovecfg: " + pc::QuotedText(parameter) + ": " + std::string(kInvalidDirectory) + "\n";
}

void HandleCommandLine(const std::vector<std::string>& parameters) {
  // The whole parameter: a Unix path may be longer than the 79 characters a
  // shown text holds.
  std::optional<std::string> parameter = ProgramParameter(parameters);
  if (!parameter) return;
  if (pc::dos::ChangeDirectory(*parameter)) return;
  if (IsNew(*parameter)) {
    // Given up at a busy lock: the program ends, nothing written.
    if (!CreateConfigFiles()) pc::Halt(0);
    return;
  }
  pc::con::Write("\a" + std::string(kInvalidDirectory));
  pc::Delay(kAbortPauseMs);
  // A refused parameter is a failure, not the success the status 0 of old
  // made it look.
  Program.EndStatus = kInvalidParameterStatus;
  Program.LastingReport = InvalidParameterReport(*parameter);
  pc::Halt(0);
}

void ExitHandler() {
  if (pc::ExitCode() != 0) {
    Program.LastingReport = LastingReportOf(pc::ExitCode());
    ReportAbnormalEnd(pc::ExitCode());
  }
  // No error line of the runtime's own; an error report ends with 0.
  pc::RunErrorPending() = false;
  pc::ExitCode() = Program.EndStatus;
  pc::con::SetTextAttr(Program.StartTextAttr);
  pc::con::ClrScr();
  if (Program.StartVideoMode != kMonochromeMode) pc::SetVideoMode(Program.StartVideoMode);
  tovecfg::CursorOn();
  // The handlers that joined the chain earlier run after this one returns.
  // The start directory's handle finds it where its name cannot.
  if (!pc::dos::ReturnToStartDirectory()) pc::dos::ChangeDirectory(Program.StartDirectoryPath);
}
