/*
 * Asks about a busy lock and shows the waiting notice through message dialogs, both hooked into
 * Config; one flag records whether the notice stands, so opening and closing stay paired.
 */
#include "app/lock_dialog.h"

#include <string_view>

#include "config/config_files.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "toolkit/screen/dialog.h"

namespace {

constexpr std::string_view kBusyFirstLine = "Another program is changing";
constexpr std::string_view kBusyLastLine = "Retry: wait for it again   Cancel: write nothing";
constexpr std::string_view kBusyButtons = "buttons=Retry Cancel";
constexpr std::string_view kWaitingNotice = "Waiting: another program is changing the configuration";

struct LockDialogState {
  bool NoticeShown = false;
};
LockDialogState LockDialog;
// The notice's window goes with the PC's window stack.
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc([] { LockDialog = LockDialogState{}; });

}  // namespace

bool LockBusyDialog(const std::string& what) {
  // Semicolons separate the message's lines, so the path passes through DialogLiteral: a directory
  // named a;b stays whole on the middle line.
  const std::string message = std::string(kBusyFirstLine) + ";" +
                              DialogLiteral(pc::dos::PathForDisplay(what)) + ";" + std::string(kBusyLastLine);
  return MessageDialog(message, kBusyButtons) == 'R';
}

void LockWaitingNotice(bool waiting) {
  // A repeated true stops here instead of opening a second standing dialog.
  if (waiting == LockDialog.NoticeShown) return;
  if (waiting) {
    MessageDialog(kWaitingNotice, kDialogStayOnHidden);
  } else {
    CloseStandingDialog();
  }
  LockDialog.NoticeShown = waiting;
}

// Only forgets the notice: a window still standing is not closed.
void ResetLockDialog() { LockDialog = LockDialogState{}; }

void InstallLockDialog() {
  ResetLockDialog();
  Config.LockBusy = LockBusyDialog;
  Config.LockWaiting = LockWaitingNotice;
}
