// The screens' side of a writer that waits for another program's lock on a
// configuration file: a notice while the wait lasts, and the question of
// whether to wait again once it has lasted the whole wait. Without a screen
// (the command-line options) neither is installed, and a lock held past the
// wait is the writer's error.
#pragma once

#include <string>

// Asks about `what` (a path, shown as it is), which another program is
// changing: true for Retry, false for Cancel or Esc.
bool LockBusyDialog(const std::string& what);
// Shows (true) or removes (false) the standing notice that the program is
// waiting; a removal with none shown does nothing.
void LockWaitingNotice(bool waiting);
// No notice standing.
void ResetLockDialog();
// Makes these the writers' answers (Config.LockBusy, Config.LockWaiting),
// from a reset.
void InstallLockDialog();
