// Signal handling for the terminal device (private to platform/).
#pragma once

namespace pc {

// What gives the terminal back from a signal handler: async-signal-safe.
using RestoreCallback = void (*)();

// Installs our handlers, keeping the previous ones; a signal that was being
// ignored stays ignored. Every signal whose default ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 ... and the crashing ones) restores the
// terminal (`restore`, when there is one), removes the held temporary paths,
// and then takes its previous course: the previous handler, or the default
// end. SIGTSTP restores the terminal and stops; SIGWINCH and SIGCONT (also
// after such a stop) write their signal number as one byte to `wake_fd`, a
// non-blocking pipe the device polls.
void InstallTerminalSignals(int wake_fd, RestoreCallback restore);

// Whether SIGWINCH or SIGCONT came since the last call (their bytes still
// wait in the pipe): lets the device catch a resize before it draws.
bool WakeSignalArrived();

// While a child program has the terminal, the keyboard's signals (SIGINT,
// SIGQUIT, SIGTSTP) that reach us as well are meant for the child: ours
// then only return.
void SetTerminalLent(bool lent);

// The child program running on the lent terminal (0: none), and the file it
// lists its jobs in (see HangUpListedJobs; null: none). SIGTERM and SIGHUP
// then hang it up and wait for it, and the held temporary paths are
// removed, before the signal takes its course.
void SetChildRunning(int pid, const char* jobs_file = nullptr);

// SIGHUP and SIGCONT, as a terminal's hang-up brings them, to a process (or,
// negative, a process group). Safe in a signal handler.
void HangUp(int pid);

// SIGHUP and SIGCONT, as a hang-up brings, to each process group listed in
// the file (one number a line) whose leader is still in our session and not
// in our group: a shell's jobs, for when it ended without hanging them up
// (how it ended does not tell: bash ends by the signal without doing so
// when the signal finds it on its way out). Safe in a signal handler.
void HangUpListedJobs(const char* path);

// Puts the previous handlers back, each only where ours is still installed.
void RemoveTerminalSignals();

}  // namespace pc
