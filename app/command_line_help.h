// The usage line and the help text of the command line.
#pragma once

#include <string_view>

// Holds the two texts the command line prints about itself, as compile-time constants shared by
// the sources that include them. For --help, RunCommandLineOptions appends both to its output, the
// usage first; when the command line itself is at fault it appends the usage alone after the
// complaint. A complaint about a line of a --load text goes without it. The tests search the
// output for phrases of both texts, so rewording one may mean changing a test.
inline constexpr std::string_view kUsage =
    "Usage: tovecfg [--] [DIRECTORY | NEW]\n"
    "       tovecfg [--dir DIRECTORY] --show [NAME]\n"
    "       tovecfg [--dir DIRECTORY] --set NAME=VALUE...\n"
    "       tovecfg [--dir DIRECTORY] --load FILE\n"
    "       tovecfg --help | -h | --version\n";

// Starts with a line break because kUsage already ends in one: together they leave a blank line
// between the two. The figures are typed in and follow no constant, so a change of kMaxMaxLines,
// kLockWaitMs or the kOptions exit codes has to be repeated here by hand.
inline constexpr std::string_view kHelpText =
    "\n"
    "Edits TOVE.CFG and ZUB.CFG, the configuration files of the TOVE editor and\n"
    "its companion ZUB, on a full screen; or shows and changes their settings\n"
    "from the command line without a terminal.\n"
    "\n"
    "  DIRECTORY         work in DIRECTORY\n"
    "  NEW               create both files afresh with defaults (also: new)\n"
    "  --show            print every setting as NAME=value\n"
    "  --show NAME       print the value of one setting\n"
    "  --set NAME=VALUE  change settings and write the file (created from the\n"
    "                    defaults when missing)\n"
    "  --load FILE       set what FILE's NAME=value lines say, as --show prints\n"
    "                    them (- for standard input; # starts a comment line)\n"
    "  --dir DIRECTORY   work in DIRECTORY first (with --show, --set, --load)\n"
    "  --help, -h        print this help\n"
    "  --version         print the program's name and version\n"
    "  --                end of the options: a DIRECTORY named like one follows\n"
    "\n"
    "Settings of TOVE.CFG: SpellChecker, MaxLines (1 to 16000), EditorCommand\n"
    "(built from the options, not set), and the options WordWrap, AutoSave,\n"
    "CreateBackups, StatusBar, DisplayRuler, RestoreScreen (Yes or No).\n"
    "Settings of ZUB.CFG: Program1..3, HelpLine1..3 (up to 40 characters),\n"
    "MenuItem1..3 (up to 15, kept as 12).\n"
    "\n"
    "Files: TOVE.CFG and ZUB.CFG, searched in the current directory, then in\n"
    "each directory of PATH, in any case of letters.\n"
    "\n"
    "Environment: PATH, TERM, LANG/LC_ALL/LC_CTYPE, COUNTRY, PROMPT, COMSPEC,\n"
    "SHELL, HOME, TMPDIR, ENV, ZDOTDIR, TOVECFG_ESCDELAY, TOVECFG_MONO,\n"
    "NO_COLOR, TOVECFG_SHOW_FOCUS, TOVECFG_EMS, TOVECFG_XMS. See tovecfg(1).\n"
    "\n"
    "Exit status: 0 done; 1 a file missing or unreadable, a setting --show\n"
    "cannot print in the locale, the files' lock held by another writer for\n"
    "5 s, a failed write of standard output, or no terminal; 2 bad usage or\n"
    "value.\n";
