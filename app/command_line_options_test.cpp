/*
 * Runs the command line options in-process against real TOVE.CFG and ZUB.CFG files in a scratch
 * directory, and compares exit code, output, complaints and stored bytes. A typical test writes
 * records, keeps a copy of their bytes, calls Options, then reads the files again, so that it sees
 * an unwanted write as well as a wrong value. The current directory, the environment and the
 * character locale are shared by the whole process: a --dir lasts into the test's later calls, and
 * tests that switch the locale put it back, mostly before they check anything. Tests whose
 * characters need C.UTF-8 are skipped where that locale is missing.
 */
#include "app/command_line_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program_test_support.h"
#include "app/startup.h"
#include "config/config_files.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/locale_text.h"
#include "tests/support/fs_probe_test_support.h"

namespace {

namespace fs = std::filesystem;

// What one run gave. Output and complaints are kept apart, since several tests require one of them
// to be empty while the other is filled.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The settings of both default files as --show prints them.
constexpr std::string_view kDefaultShow =
    "SpellChecker=SS.EXE\n"
    "MaxLines=1024\n"
    "EditorCommand=\n"
    "WordWrap=No\n"
    "AutoSave=No\n"
    "CreateBackups=Yes\n"
    "StatusBar=Yes\n"
    "DisplayRuler=No\n"
    "RestoreScreen=Yes\n"
    "Program1=\n"
    "HelpLine1=Not Defined!\n"
    "Program2=\n"
    "HelpLine2=Not Defined!\n"
    "Program3=\n"
    "HelpLine3=Not Defined!\n"
    "MenuItem1=NONE\n"
    "MenuItem2=NONE\n"
    "MenuItem3=NONE\n";

namespace keys = pc::keys;

// Calls RunCommandLineOptions directly and so passes by WantsCommandLineOptions, which has a test
// of its own. A test may therefore hand over parameters that the program would send to the
// interactive side.
class CommandLineOptionsTest : public ProgramTest {
 protected:
  // Both strings start empty at each call, so an Outcome never carries text over from an earlier
  // run. The current directory does carry over when the parameters held a --dir.
  Outcome Options(const std::vector<std::string>& parameters) {
    std::string out, err;
    int code = RunCommandLineOptions(parameters, out, err);
    return {code, out, err};
  }
  // The names "T" and "Z" stored in the records are not the paths of the files. A save puts the
  // real path there, so unchanged bytes prove that a file was not written at all, not merely that
  // its settings stayed the same.
  void WriteDefaults() {
    WriteBytes(At("TOVE.CFG"), EditorBytes("T"));
    WriteBytes(At("ZUB.CFG"), CommandBytes("Z"));
  }
  // Counts what lies directly in the scratch directory, without descending. Zero means that a run
  // left nothing behind, neither a configuration file nor a helper file under another name.
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(scratch_.root()), fs::directory_iterator()));
  }
};

TEST_F(CommandLineOptionsTest, WhatCountsAsAnOption) {
  // Made before the cases run because WantsCommandLineOptions asks the file system about the first
  // parameter: with this directory there, "--show" is a place to enter and no longer an option.
  fs::create_directory(At("--show"));
  struct Case {
    std::vector<std::string> parameters;
    bool option;
  };
  // Only the first parameter decides. "--version extra" counts although Parse refuses it later
  // with exit 2, and "--" does not count because IsOption leaves it out: Parse knows it only as a
  // word that follows others.
  const Case cases[] = {
      {{}, false},
      {{"--help"}, true},
      {{"--version", "extra"}, true},  // an option, if a badly used one
      {{"--dir", "x", "--set", "A=1"}, true},
      {{"--show"}, false},  // a directory of that name wins
      {{"--frob"}, false},  // unknown: the interactive program refuses it
      {{"NEW"}, false},
      {{"-h"}, true},
      {{"--dir=x", "--show"}, true},
      {{"--load=settings.txt"}, true},
      {{"--"}, false},
      {{"--", "--help"}, false},  // a directory named like an option follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.empty() ? "none" : c.parameters.front());
    EXPECT_EQ(WantsCommandLineOptions(c.parameters), c.option);
  }
}

TEST_F(CommandLineOptionsTest, ADirectoryNamedLikeAnOptionIsEntered) {
  fs::create_directory(At("--help"));
  ASSERT_FALSE(WantsCommandLineOptions({"--help"}));
  // The interactive side's handling of the parameters has to take over what
  // WantsCommandLineOptions turned down, so the same word is passed on and the current directory
  // shows where it led.
  HandleCommandLine({"--help"});
  EXPECT_EQ(pc::dos::CurrentDirectory(), At("--help").string());
}

// Both actions return before the directory change and before ResetConfig, so they work in an empty
// directory. The count of entries at the end shows that no default file was created on the way.
TEST_F(CommandLineOptionsTest, HelpAndVersionNeedNothingAndTouchNothing) {
  Outcome help = Options({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* text : {"Usage: tovecfg", "--show [NAME]", "--set NAME=VALUE", "--dir DIRECTORY",
                           "TOVE.CFG", "ZUB.CFG", "PATH", "NO_COLOR", "TOVECFG_MONO", "Exit status"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  for (const char* text : {"--load FILE", "-h"}) EXPECT_NE(help.out.find(text), std::string::npos) << text;
  EXPECT_EQ(Options({"-h"}).out, help.out);
  Outcome version = Options({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "TOVECFG 1.0\n");
  // Joining the two error texts checks both at once: the sum is empty only when each of them is.
  EXPECT_EQ(help.err + version.err, "");
  EXPECT_EQ(Entries(), 0u);
}

TEST_F(CommandLineOptionsTest, BadUsageIsExitTwo) {
  // Most cases fail in Parse: "--dir ." ends with no action chosen, and "--load=a b" gathers two
  // operands, one from the word itself and one after it. "--show --frob" gets through Parse,
  // because after the action any word but "--" and the --dir forms is an operand; it fails when no
  // setting has that name. No configuration file is needed, since each refusal comes before one is
  // looked for.
  const std::vector<std::vector<std::string>> cases = {
      {"--help", "more"},
      {"--dir"},
      {"--dir", "."},
      {"--dir", ".", "--dir", ".", "--show"},
      {"--show", "MaxLines", "WordWrap"},
      {"--set"},
      {"--show", "--frob"},
      {"--show", "Header"},
      {"--load"},
      {"--load", "a", "b"},
      {"--load=a", "b"},
      {"--dir=.", "--dir", ".", "--show"},
  };
  for (const auto& parameters : cases) {
    SCOPED_TRACE(parameters.back());
    Outcome outcome = Options(parameters);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("Usage: tovecfg"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(CommandLineOptionsTest, ShowPrintsEverySettingInTheFilesOrder) {
  WriteDefaults();
  Outcome all = Options({"--show"});
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.out, kDefaultShow);
  EXPECT_EQ(all.err, "");
  // The name is matched in any case of letters. With a single name the value is printed bare,
  // without "MenuItem2=", so that a script can use the line as it is.
  Outcome one = Options({"--show", "menuitem2"});
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out, "NONE\n");
  EXPECT_EQ(Options({"--dir=.", "--show", "--", "MaxLines"}).out, "1024\n");
}

TEST_F(CommandLineOptionsTest, ShowNamesAMissingOrUnreadableFileAndCreatesNothing) {
  // TOVE.CFG is left out on purpose. Show catches the failure of each file separately, so the
  // settings of ZUB.CFG must still be printed although the exit code is 1.
  WriteBytes(At("ZUB.CFG"), CommandBytes("Z", "[L]ist Files 15"));
  Outcome outcome = Options({"--show"});
  EXPECT_EQ(outcome.code, 1);
  // The expected text starts at Program1, the first setting of ZUB.CFG, because nothing of the
  // missing file is printed. The 14 below is the length of "MenuItem1=NONE": nine letters and
  // digits, the equals sign and four more letters.
  std::string zub(kDefaultShow.substr(kDefaultShow.find("Program1=")));
  zub.replace(zub.find("MenuItem1=NONE"), 14, "MenuItem1=[L]ist Files 15");  // as stored: all 15
  EXPECT_EQ(outcome.out, zub);
  EXPECT_NE(outcome.err.find("TOVE.CFG"), std::string::npos);
  EXPECT_FALSE(fs::exists(At("TOVE.CFG")));
  EXPECT_EQ(Options({"--show", "MaxLines"}).code, 1);

  Bytes short_record = EditorBytes("T");
  // A whole record has 215 bytes. One cut to 100 is found but cannot be read in full, which takes
  // the path through ReadConfigShared's error code rather than the one for a file not found.
  short_record.resize(100);
  WriteBytes(At("TOVE.CFG"), short_record);
  Outcome short_file = Options({"--show", "MaxLines"});
  EXPECT_EQ(short_file.code, 1);
  EXPECT_NE(short_file.err.find(Cwd() + "/TOVE.CFG\": Disk read error"), std::string::npos);
}

TEST_F(CommandLineOptionsTest, SetWritesWhatTheFormsAndSaveWrite) {
  // The interactive program from no files: maximum lines 16000, word wrap
  // switched on, the second program named, then Quit and Save.
  device().Key(keys::kEnter);
  device().Type("om16000");
  device().Key(keys::kEnter);
  device().Type("op");
  device().Keys({keys::kSpace, keys::kCtrlEnd});
  device().Type("eu");
  device().Keys({keys::kDown, keys::kDown, keys::kDown});
  device().Type("MYTOOL.EXE");
  device().Key(keys::kCtrlEnd);
  device().Type("q");
  device().Key(keys::kEnter);
  ASSERT_EQ(Run(), 0);
  Bytes editor = ReadBytes(At("TOVE.CFG"));
  Bytes command = ReadBytes(At("ZUB.CFG"));
  // Makes sure the keys did what they were meant to before their result serves as the model. Byte
  // 135 is the length of EditorCommand, here 6, and the six characters " WRAP " follow it, seven
  // bytes in all. Were a menu to change, the test would stop here and not at a puzzling difference
  // further down.
  ASSERT_EQ(std::string(editor.begin() + 135, editor.begin() + 142), "\6 WRAP ");
  // Both files go, so that --set has to start from the defaults just as the interactive run did.
  // Otherwise it would find its values stored already and write nothing.
  fs::remove(At("TOVE.CFG"));
  fs::remove(At("ZUB.CFG"));

  Outcome set = Options({"--set", "MaxLines=16000", "WordWrap=Yes", "Program2=MYTOOL.EXE"});
  EXPECT_EQ(set.code, 0);
  EXPECT_EQ(set.out + set.err, "");
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
  // The READ stores every field it passes through blank-padded, so the
  // fields the keys went through on the way to Program2 differ; Program2
  // itself is stored as the form stores it, and nothing else is touched.
  Bytes zub = ReadBytes(At("ZUB.CFG"));
  // Cuts out Program2: its length byte at 174 and its 40 characters, up to 215 where the next
  // field begins.
  const auto field = [](const Bytes& bytes) { return Bytes(bytes.begin() + 174, bytes.begin() + 215); };
  EXPECT_EQ(field(zub), field(command));
  // The model for the rest of the file is a default record that bears its own path, as a save
  // stores it. Program2 alone is then copied in from the file the form wrote, so a change to any
  // other byte shows up.
  Bytes expected = CommandBytes(Cwd() + "/ZUB.CFG");
  std::copy(command.begin() + 174, command.begin() + 215, expected.begin() + 174);
  EXPECT_EQ(zub, expected);
  Outcome show = Options({"--show"});
  // EditorCommand keeps its blanks at both ends here, because Shown trims the other texts but
  // leaves the derived command as stored.
  EXPECT_NE(show.out.find("MaxLines=16000\nEditorCommand= WRAP \nWordWrap=Yes\n"), std::string::npos);
  EXPECT_NE(show.out.find("Program2=MYTOOL.EXE\n"), std::string::npos);  // shown without the padding
}

TEST_F(CommandLineOptionsTest, SetFollowsTheFormsRules) {
  Bytes editor = EditorBytes("T");
  editor[135] = 6;  // an EditorCommand of the user's own
  for (int i = 0; i < 6; ++i) editor[136 + i] = "CUSTOM"[i];
  WriteDefaults();
  // Has to come after WriteDefaults, which writes a TOVE.CFG of its own and would replace the
  // record with the custom command.
  WriteBytes(At("TOVE.CFG"), editor);

  // Neither setting is one of the six options, so OptionChanged stays false and BuildEditorCommand
  // is not called. The user's own command must survive, while the spelling checker's name is
  // turned to capitals.
  ASSERT_EQ(Options({"--set", "maxlines=7", "SpellChecker=/usr/bin/ispell"}).code, 0);
  EXPECT_EQ(Options({"--show", "EditorCommand"}).out, "CUSTOM\n");  // no option named: kept
  EXPECT_EQ(Options({"--show", "SpellChecker"}).out, "/USR/BIN/ISPELL\n");
  // "/USR/BIN/ISPELL" has 15 characters, yet the length byte at 92 says 40: Checked pads the text
  // with blanks to the width of the field, and --show trims them off again.
  EXPECT_EQ(ReadBytes(At("TOVE.CFG"))[92], 40);  // stored padded, as the form stores it
  EXPECT_EQ(Options({"--show", "MaxLines"}).out, "7\n");

  ASSERT_EQ(
      Options({"--set", "CreateBackups=NO", "StatusBar=no", "RestoreScreen=yes", "MenuItem1=[E]dit 13 char"})
          .code,
      0);
  Bytes stored = ReadBytes(At("TOVE.CFG"));
  // CreateBackups takes four bytes from 199 on: the length 3, then "No" and a blank. The length is
  // passed to the string explicitly to state that all four count.
  EXPECT_EQ(std::string(stored.begin() + 199, stored.begin() + 203), std::string("\3No ", 4));
  // An option that changes rebuilds the whole command from the six of them, so "CUSTOM" is gone
  // and not merely added to. RestoreScreen=yes repeats the stored value and adds no switch.
  EXPECT_EQ(Options({"--show", "EditorCommand"}).out, "NOBACKUP NOSTATUS \n");
  // The value has 14 characters and passes the limit of 15, which is the width in the file. The
  // settings hold 12, so "[E]dit 13 char" loses its last two characters.
  EXPECT_EQ(Options({"--show", "MenuItem1"}).out, "[E]dit 13 ch\n");  // cut to 12 as the form cuts
  EXPECT_EQ(Options({"--show", "MenuItem2"}).out, "NONE\n");

  ASSERT_EQ(Options({"--set", "HelpLine3=a=b"}).code, 0);  // split at the first '='
  EXPECT_EQ(Options({"--show", "HelpLine3"}).out, "a=b\n");
}

TEST_F(CommandLineOptionsTest, ABadNameOrValueTouchesNoFile) {
  WriteDefaults();
  Bytes editor = ReadBytes(At("TOVE.CFG"));
  Bytes command = ReadBytes(At("ZUB.CFG"));
  struct Case {
    std::vector<std::string> parameters;
    std::string named;  // what the message names
  };
  // Each case breaks one rule. " 5" is refused because from_chars skips no leading blank, and -1
  // is read as a number but lies below the range. 41 and 16 characters are one more than Program1
  // and MenuItem3 take. FileName is in the record but is no setting, so its name is unknown here.
  const Case cases[] = {
      {{"--set", "MaxLines=0"}, "MaxLines=\"0\""},
      {{"--set", "MaxLines=16001"}, "MaxLines=\"16001\""},
      {{"--set", "MaxLines= 5"}, "MaxLines=\" 5\""},
      {{"--set", "Nope=1"}, "Nope"},
      {{"--set", "WordWrap=Maybe"}, "WordWrap=\"Maybe\""},
      {{"--set", "EditorCommand= WRAP "}, "EditorCommand"},
      {{"--set", "FileName=x"}, "FileName"},
      {{"--set", "Program1=" + std::string(41, 'P')}, "Program1"},
      {{"--set", "MenuItem3=" + std::string(16, 'M')}, "MenuItem3"},
      {{"--set", "WordWrap"}, "WordWrap"},
      {{"--set", "Program1=OK.EXE", "MaxLines=-1"}, "MaxLines=\"-1\""},  // the good one is not written either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    Outcome outcome = Options(c.parameters);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
    EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);
  }
  // With the file gone, a refusal must not create it. Set checks every value before
  // WriteAssignments is called, and the defaults are written no earlier than there.
  fs::remove(At("TOVE.CFG"));
  EXPECT_EQ(Options({"--set", "MaxLines=0"}).code, 2);
  EXPECT_FALSE(fs::exists(At("TOVE.CFG")));
}

TEST_F(CommandLineOptionsTest, AFileThatCannotBeWrittenIsExitOneAndStaysWhole) {
  WriteDefaults();
  if (!testdir::MakeReadOnly(At("TOVE.CFG"))) GTEST_SKIP() << "no way to protect a file here";
  // Read after the protection, not before it: MakeReadOnly may have put another file in place of
  // the first, and the comparison needs the bytes that stand there now.
  Bytes before = ReadBytes(At("TOVE.CFG"));
  Outcome outcome = Options({"--set", "MaxLines=9"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find(Cwd() + "/TOVE.CFG\": File access denied"), std::string::npos) << outcome.err;
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), before);
  // Showing only reads: a file that may not be written is still shown
  // (where the bits protect it; otherwise it is now a kernel file).
  if (!fs::is_symlink(At("TOVE.CFG"))) {
    Outcome shown = Options({"--show", "MaxLines"});
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.out, "1024\n");
  }
}

TEST_F(CommandLineOptionsTest, SetWaitsForAnotherWritersLockAndGivesUpAfterFiveSecondsChangingNothing) {
  WriteDefaults();
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  // The wait is measured on the device's clock. Taking the time after the lock is held leaves just
  // the run itself between the two readings.
  const std::uint64_t start_ms = device().now_ms();
  Outcome outcome = Options({"--set", "MaxLines=9", "Program1=X"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_GE(device().now_ms() - start_ms, 5000u);
  EXPECT_EQ(outcome.err, "tovecfg: \"" + Cwd() +
                             "/TOVE.CFG\": File lock violation (another writer held the lock for 5 s); "
                             "nothing was changed\n");
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), EditorBytes("T"));
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes("Z"));
  // Over files that are not there yet, nothing is created either.
  fs::remove(At("TOVE.CFG"));
  fs::remove(At("ZUB.CFG"));
  // The missing files would be created under the same lock, so without it not even the defaults
  // may appear. The entry count would also reveal a temporary file left behind.
  EXPECT_EQ(Options({"--set", "MaxLines=9"}).code, 1);
  EXPECT_EQ(Entries(), 0u);
}

// The message names the file whose lock was kept, not the first asked for.
TEST_F(CommandLineOptionsTest, ALockKeptOnTheSecondFilesDirectoryNamesThatFile) {
  fs::path tools = scratch_.Dir("tools");
  WriteBytes(At("TOVE.CFG"), EditorBytes("T"));
  WriteBytes(tools / "ZUB.CFG", CommandBytes("Z"));
  // Puts the two files in different directories: TOVE.CFG is found in the current one, whose lock
  // is free, and ZUB.CFG along PATH in the one that is held. The message must therefore name a
  // path under tools.
  pc::dos::SetEnv("PATH", tools.string());
  OtherWritersLock other(tools);
  ASSERT_TRUE(other.Take());
  Outcome outcome = Options({"--set", "MaxLines=9", "Program1=X"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err.substr(0, outcome.err.find(": File lock")),
            "tovecfg: \"" + (tools / "ZUB.CFG").string() + "\"");
}

TEST_F(CommandLineOptionsTest, ADirectoryThatCannotBeLockedIsWrittenAfterOneWarning) {
  // ZUB.CFG lies, through a link, in a directory this user may enter and
  // write but not read: no lock can be had on it.
  fs::path hidden = scratch_.Dir("hidden");
  WriteBytes(hidden / "ZUB.CFG", CommandBytes("Z"));
  fs::create_symlink(hidden / "ZUB.CFG", At("ZUB.CFG"));
  WriteBytes(At("TOVE.CFG"), EditorBytes("T"));
  // Write and enter permission are enough to replace the file, but the directory can no longer be
  // opened for reading, which the lock needs.
  fs::permissions(hidden, fs::perms::owner_write | fs::perms::owner_exec);
  testdir::PermissionBitsBind bits;
  // Some users, root among them, are not bound by permission bits. The lock would then succeed and
  // there would be no warning to check.
  if (testdir::CanRead(hidden)) GTEST_SKIP() << "permission bits do not stop this user";
  Outcome outcome = Options({"--set", "MaxLines=9", "Program1=X"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err, "tovecfg: \"" + hidden.string() +
                             "\": cannot be locked (Permission denied), written without a lock\n");
  EXPECT_EQ(Options({"--show", "Program1"}).out, "X\n");
}

TEST_F(CommandLineOptionsTest, TheFilesAreSearchedFromTheGivenDirectoryThenAlongPath) {
  fs::path work = scratch_.Dir("work");
  fs::path bin = scratch_.Dir("bin");
  // Found from "work" along PATH and under a name in small letters. The save must go to this very
  // file and keep its spelling, and not create a TOVE.CFG in the current directory.
  WriteBytes(bin / "tove.cfg", EditorBytes("T"));
  pc::dos::SetEnv("PATH", bin.string());
  ASSERT_EQ(Options({"--dir", "work", "--set", "MaxLines=77", "MenuItem1=[R]un"}).code, 0);
  EXPECT_EQ(pc::dos::CurrentDirectory(), work.string());
  EXPECT_EQ(ReadBytes(bin / "tove.cfg"), EditorBytes(bin.string() + "/tove.cfg", "SS.EXE", 77));
  // No ZUB.CFG exists anywhere, so it is created in the directory --dir named. "[R]un" is padded
  // to the 15 characters of the file's field and then cut to the 12 of the settings, which leaves
  // seven blanks.
  EXPECT_EQ(ReadBytes(work / "ZUB.CFG"), CommandBytes(work.string() + "/ZUB.CFG", "[R]un       "));
  // The process is still in "work" from the call before, and "nowhere" is looked up from there. A
  // directory that does not exist is exit 1, a failure of files, and not bad usage.
  EXPECT_EQ(Options({"--dir", "nowhere", "--show"}).code, 1);
}

TEST_F(CommandLineOptionsTest, ValuesPassThroughTheLocalesEncoding) {
  WriteDefaults();
  // Copied into a string because the pointer setlocale returns may be overwritten by the next
  // call.
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  Outcome set = Options({"--set", "HelpLine1=Größe ½ ░"});
  Outcome lacking = Options({"--set", "HelpLine2=5 €"});
  Outcome shown = Options({"--show", "HelpLine1"});
  // The same stored value is shown again under a plain ASCII locale, to reach the branch that
  // refuses to print a character the locale lacks. Resetting the locale first would leave the
  // result to the machine's own setting.
  std::setlocale(LC_CTYPE, "C");
  Outcome ascii = Options({"--show", "HelpLine1"});
  std::setlocale(LC_CTYPE, saved.c_str());

  EXPECT_EQ(set.code, 0);
  Bytes stored = ReadBytes(At("ZUB.CFG"));
  // Byte 133 is the length of HelpLine1, 0x28 or 40 because of the padding, and the nine
  // characters given follow it, one byte each. The literal is split before the "e", which would
  // otherwise be read as a further digit of the escape \xE1.
  EXPECT_EQ(std::string(stored.begin() + 133, stored.begin() + 143),
            "\x28Gr\x94\xE1"
            "e \xAB \xB0");
  EXPECT_EQ(lacking.code, 2);
  EXPECT_NE(lacking.err.find("HelpLine2=\"5 €\": \"€\" (U+20AC) is not in the PC's code page"),
            std::string::npos)
      << lacking.err;
  EXPECT_EQ(shown.out, "Größe ½ ░\n");
  // Where the locale cannot spell a character, a look-alike would be given
  // back as another value: the setting is named instead of printed.
  EXPECT_EQ(ascii.code, 1);
  EXPECT_EQ(ascii.out, "");
  EXPECT_EQ(ascii.err,
            "tovecfg: HelpLine1: not shown: its character U+00F6 cannot be written in the locale's character "
            "set (ANSI_X3.4-1968)\n");
}

class SettingsTextTest : public CommandLineOptionsTest {
 protected:
  // Writes the text exactly as given, adding no line end, so that a case can leave out the last
  // one or put a carriage return before it.
  void WriteText(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    WriteBytes(At("settings.txt"), bytes);
  }
};

TEST_F(SettingsTextTest, LoadGivesBackWhatShowPrintedByteForByte) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  // First the defaults as Save writes them, their texts unpadded; then what
  // --set made of them: padded texts, two options on, characters past ASCII.
  WriteBytes(At("TOVE.CFG"), EditorBytes(Cwd() + "/TOVE.CFG"));
  WriteBytes(At("ZUB.CFG"), CommandBytes(Cwd() + "/ZUB.CFG"));
  struct Round {
    std::vector<std::string> set_first;  // what the files are made of
    std::vector<std::string> set_between;
    std::string load;
  };
  // The first round changes switches and a number and no text, because a text set anew comes back
  // blank-padded and could not match the unpadded defaults. The second starts from padded texts
  // and may change them. The rounds also use the two spellings of --load, the file as a word of
  // its own and after the equals sign.
  const Round rounds[] = {
      {{}, {"--set", "WordWrap=No", "AutoSave=Yes", "MaxLines=77"}, "settings.txt"},
      {{"--set", "WordWrap=Yes", "CreateBackups=No", "SpellChecker=ispell", "HelpLine1=Größe ½ ░",
        "MenuItem2=[E]dit  ", "MaxLines=9"},
       {"--set", "WordWrap=No", "AutoSave=Yes", "SpellChecker=X", "HelpLine1=x", "MenuItem2=M"},
       "--load=settings.txt"},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.load);
    if (!round.set_first.empty()) {
      ASSERT_EQ(Options(round.set_first).code, 0);
    }
    const Bytes editor = ReadBytes(At("TOVE.CFG")), command = ReadBytes(At("ZUB.CFG"));
    const std::string shown = Options({"--show"}).out;
    WriteText(shown);
    ASSERT_EQ(Options(round.set_between).code, 0);
    // Without a real difference here the load would have nothing to restore, and the comparisons
    // below would pass even if it did nothing.
    ASSERT_NE(Options({"--show"}).out, shown);

    Outcome load = round.load == "settings.txt" ? Options({"--load", "settings.txt"}) : Options({round.load});
    EXPECT_EQ(load.code, 0) << load.err;
    EXPECT_EQ(load.out + load.err, "");
    EXPECT_EQ(Options({"--show"}).out, shown);
    // The bytes are compared as well as the printed text, since padding and the length bytes do
    // not show in what --show prints.
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
    EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(SettingsTextTest, ABadLineWritesNothing) {
  WriteDefaults();
  const Bytes editor = ReadBytes(At("TOVE.CFG")), command = ReadBytes(At("ZUB.CFG"));
  struct Case {
    std::string text;
    std::string message;  // where and what
  };
  const Case cases[] = {
      {"MaxLines=7\nWordWrap\n", "\"settings.txt\":2: not NAME=VALUE: \"WordWrap\""},
      {"MaxLines=7\n\n# a comment\nNope=1\n", "\"settings.txt\":4: no setting is called \"Nope\""},
      {"Program1=OK.EXE\nMaxLines=0", "\"settings.txt\":2: MaxLines=\"0\": not a whole number"},
      {"maxlines=7\nMaxLines=7\n", "\"settings.txt\":2: MaxLines given twice, first at \"settings.txt\":1"},
      {"FileName=x\n", "\"settings.txt\":1: no setting is called \"FileName\""},
      // The command is derived: it must be what the options give.
      {"WordWrap=Yes\nEditorCommand=\n",
       "\"settings.txt\":2: EditorCommand=\"\": built from the six options"},
      {"EditorCommand= WRAP \n",
       "\"settings.txt\":1: EditorCommand=\" WRAP \": built from the six options, which give \"\""},
      {"Program1=a\x1b]2;X\ab\n",
       "\"settings.txt\":1: Program1=\"a\\e]2;X\\ab\": \"\\e\" (U+001B) is a control"},
      {"HelpLine1=x\r\n", "\"settings.txt\":1: HelpLine1=\"x\\r\": \"\\r\" (U+000D) is a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteText(c.text);
    Outcome outcome = Options({"--load", "settings.txt"});
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("tovecfg: " + c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Usage:"), std::string::npos);  // the text is at fault, not the command
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
    EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);
  }
  // The same refusal with no file to check against: CheckOnMissingFiles applies the text to
  // defaults in memory first. WordWrap=Yes gives " WRAP ", which is not "NOSTATUS", so the run
  // ends before anything is created.
  fs::remove(At("TOVE.CFG"));
  WriteText("WordWrap=Yes\nEditorCommand=NOSTATUS\n");
  EXPECT_EQ(Options({"--load", "settings.txt"}).code, 2);
  EXPECT_FALSE(fs::exists(At("TOVE.CFG")));
}

TEST_F(SettingsTextTest, CommentsBlankLinesAnyCaseAndOnlyTheNamedFileWritten) {
  WriteDefaults();
  const Bytes command = ReadBytes(At("ZUB.CFG"));
  // Indentation counts only in deciding whether a line is blank or a comment. The command line is
  // checked after the options are applied, so "WRAP" is compared with the " WRAP " that
  // wordwrap=yes gives, and the last line has to be taken without its line feed.
  WriteText(
      "# my editor\n"
      "\n"
      "   # an indented comment\n"
      "  \t\n"
      "wordwrap=yes\n"
      "EditorCommand=WRAP\n"  // blanks trimmed at both ends
      "MAXLINES=500");        // no line end
  Outcome load = Options({"--load", "settings.txt"});
  EXPECT_EQ(load.code, 0) << load.err;
  EXPECT_EQ(Options({"--show", "EditorCommand"}).out, " WRAP \n");
  EXPECT_EQ(Options({"--show", "MaxLines"}).out, "500\n");
  // No line names a setting of ZUB.CFG, so it is neither locked nor saved and keeps even its "Z".
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);
}

TEST_F(SettingsTextTest, ATextThatCannotBeReadIsExitOne) {
  WriteDefaults();
  const Bytes editor = ReadBytes(At("TOVE.CFG"));
  fs::create_directory(At("folder"));
  for (const char* name : {"missing.txt", "folder"}) {
    SCOPED_TRACE(name);
    Outcome outcome = Options({"--load", name});
    EXPECT_EQ(outcome.code, 1);
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix. What follows is the system's own reason and is left open.
    EXPECT_EQ(outcome.err.rfind(std::string("tovecfg: \"") + name + "\": ", 0), 0u) << outcome.err;
  }
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
}

// A missing UTF-8 locale reads as C.UTF-8 would; where the locale cannot
// read a value at all, the refusal says so rather than blaming the code page.
TEST_F(CommandLineOptionsTest, AValueIsReadInTheLocaleThatStandsIn) {
  WriteDefaults();
  const char* lc_all = std::getenv("LC_ALL");
  // A copy is needed because setenv may invalidate what getenv returned. After that the pointer
  // itself serves just to tell an unset variable from an empty one, which the end of the test
  // restores differently.
  const std::string saved = lc_all ? lc_all : "";
  setenv("LC_ALL", "xx_XX.UTF-8", 1);
  pc::UseCharacterLocale();
  Outcome stood_in = Options({"--set", "Program3=\xc3\xa9"});
  setenv("LC_ALL", "C", 1);
  pc::UseCharacterLocale();
  Outcome unreadable = Options({"--set", "Program2=\xc3\xa9"});
  if (lc_all) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  pc::ResetCharacterLocale();

  EXPECT_EQ(stood_in.code, 0) << stood_in.err;
  // Read after both runs, so it covers both. The two bytes of the UTF-8 letter became the single
  // byte 0x82 at 257, after the padded length 40 at 256, and the length of Program2 at 174 is
  // still 0 because its value was refused.
  Bytes stored = ReadBytes(At("ZUB.CFG"));
  EXPECT_EQ(stored[256], 40);
  EXPECT_EQ(stored[257], 0x82);
  EXPECT_EQ(unreadable.code, 2);
  EXPECT_EQ(unreadable.err.find("code page"), std::string::npos) << unreadable.err;
  EXPECT_NE(unreadable.err.find("Program2=\"\\xC3\\xA9\": \"\\xC3\" is not readable in the locale's "
                                "character set (ANSI_X3.4-1968)\n"),
            std::string::npos)
      << unreadable.err;
  EXPECT_EQ(stored[174], 0);
}

}  // namespace

namespace {

// A counted string's bytes at `offset` of a record.
void PutText(Bytes& record, std::size_t offset, std::string_view text) {
  // The length goes into the first byte and the characters after it; the rest of the field keeps
  // what it held. The text must fit the field, as nothing here keeps it from running into the next
  // one.
  record[offset] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

}  // namespace

// Files written elsewhere may hold what no form stores: a number out of
// range, a control byte, a Yes/No that is neither, a FileName that is not
// their path. Their own settings text goes back without a byte changed.
TEST_F(SettingsTextTest, AValueTheFileHoldsGoesBackWhateverItIs) {
  // Three values no form would store: a carriage return inside the spelling checker's name, 30000
  // lines where 16000 is the limit, and, put in at 191 below, a WordWrap of "es".
  Bytes editor = EditorBytes("C:\\TOVE.CFG", "A\rB", 30000);
  PutText(editor, 191, "es");
  Bytes command = CommandBytes("C:\\ZUB.CFG", "[L]ist Files 15");
  // Program1 begins at 92. Its six characters are an escape, "[1mX" and the byte 0x7F, so the text
  // starts and ends with a control code.
  PutText(command, 92, std::string("\x1b[1mX\x7f", 6));
  WriteBytes(At("TOVE.CFG"), editor);
  WriteBytes(At("ZUB.CFG"), command);
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  Outcome shown = Options({"--show"});
  WriteText(shown.out);
  Outcome load = Options({"--load", "settings.txt"});
  struct Case {
    std::string text;
    int code;
    std::string message;
  };
  // Each text is held against the stored value first and against the forms' rules after that.
  // 30000 would pass and 30001 does not, because it is neither the stored number nor within the
  // range. "A♪B" turns back into the stored byte 0x0D and is accepted, while "A♪C" differs and
  // falls under the rule on control codes.
  const Case cases[] = {
      {"MaxLines=30001\n", 2, "MaxLines=\"30001\": not a whole number from 1 to 16000"},
      {"WordWrap=es \n", 0, ""},  // trailing blanks do not count
      {"WordWrap=e\n", 2, "WordWrap=\"e\": neither Yes nor No"},
      {"SpellChecker=A♪B\n", 0, ""},
      {"SpellChecker=A♪C\n", 2,
       "\"♪\" (U+266A) is the code page's control code 0x0D, which the forms refuse"},
  };
  // The runs need the UTF-8 locale and the checks do not, so the results are gathered first and
  // the locale is put back before any of them is judged.
  std::vector<Outcome> outcomes;
  for (const Case& c : cases) {
    WriteText(c.text);
    outcomes.push_back(Options({"--load", "settings.txt"}));
  }
  std::setlocale(LC_CTYPE, saved.c_str());

  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("MaxLines=30000\n"), std::string::npos);
  EXPECT_NE(shown.out.find("SpellChecker=A♪B\n"), std::string::npos);
  EXPECT_EQ(load.code, 0) << load.err;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(outcomes[i].code, cases[i].code);
    EXPECT_NE(outcomes[i].err.find(cases[i].message), std::string::npos) << outcomes[i].err;
  }
  // Covers the load of the full text and the five cases after it: those accepted found their value
  // stored already, and those refused stopped before a save.
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);

  // A changed line beside them writes its own change and keeps the rest.
  WriteText("MaxLines=30000\nWordWrap=es\nAutoSave=Yes\n");
  // AutoSave makes this a real save, yet the odd values beside it are still accepted, since each
  // equals what the file holds. They must come out of the rewritten file as they went in.
  ASSERT_EQ(Options({"--load", "settings.txt"}).code, 0);
  EXPECT_EQ(Options({"--show", "MaxLines"}).out, "30000\n");
  EXPECT_EQ(Options({"--show", "WordWrap"}).out, "es\n");
  EXPECT_EQ(Options({"--show", "AutoSave"}).out, "Yes\n");
}

// By the one rule for "changed", a --set to the value stored changes
// nothing: the file keeps its bytes (its FileName, a menu item's last three
// characters) and the editor command its own switches.
TEST_F(CommandLineOptionsTest, ASetToTheStoredValueWritesNothing) {
  Bytes editor = EditorBytes("C:\\TOVE.CFG", "ispell");
  PutText(editor, 135, "CUSTOM");
  Bytes command = CommandBytes("C:\\ZUB.CFG", "[L]ist Files 15");
  WriteBytes(At("TOVE.CFG"), editor);
  WriteBytes(At("ZUB.CFG"), command);
  // The first element names its type so that the type of the list can be deduced; the others are
  // bare braces. "ispell" matches as given, before capitals are applied. The menu item matches
  // only once it is cut to "[L]ist Files", the 12 characters the settings hold; a save would lose
  // the " 15" that the file still has.
  for (const std::vector<std::string>& parameters :
       {std::vector<std::string>{"--set", "WordWrap=no", "CreateBackups=Yes"},
        {"--set", "SpellChecker=ispell", "MaxLines=1024"},
        {"--set", "MenuItem1=[L]ist Files 15", "HelpLine2=Not Defined!  "}}) {
    SCOPED_TRACE(parameters[1]);
    Outcome outcome = Options(parameters);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
    EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);
  }
  // A file none of whose settings changes is not written beside the other.
  ASSERT_EQ(Options({"--set", "MaxLines=7", "MenuItem1=[L]ist Files 15"}).code, 0);
  EXPECT_EQ(Options({"--show", "MaxLines"}).out, "7\n");
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), command);
  // A fresh copy, because the run before did save TOVE.CFG. In the next one both files are named
  // but AutoSave already holds No, so the change is narrowed to ZUB.CFG and these bytes must stay.
  const Bytes seven = ReadBytes(At("TOVE.CFG"));
  ASSERT_EQ(Options({"--set", "AutoSave=No", "Program1=X"}).code, 0);
  EXPECT_EQ(Options({"--show", "Program1"}).out, "X\n");
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), seven);
  EXPECT_EQ(Options({"--show", "EditorCommand"}).out, "CUSTOM\n");  // no option changed
}

TEST_F(CommandLineOptionsTest, SetRefusesANameGivenTwiceAndAControlCode) {
  WriteDefaults();
  const Bytes editor = ReadBytes(At("TOVE.CFG"));
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  // The second name differs in its letters. Set compares the names as the record spells them, so
  // both are MaxLines, and the message quotes each argument as it was typed.
  Outcome twice = Options({"--set", "MaxLines=3", "maxlines=4"});
  // The note and the arrow both stand for control codes, and the message names the first. The
  // echoed value keeps its small letters because the check comes before they are turned to
  // capitals.
  Outcome note = Options({"--set", "SpellChecker=a♪b←c"});
  Outcome house = Options({"--set", "SpellChecker=⌂"});
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(twice.code, 2);
  EXPECT_NE(twice.err.find("tovecfg: MaxLines given twice: \"MaxLines=3\" and \"maxlines=4\"\n"),
            std::string::npos)
      << twice.err;
  EXPECT_EQ(note.code, 2);
  EXPECT_NE(
      note.err.find("SpellChecker=\"a♪b←c\": \"♪\" (U+266A) is the code page's control code 0x0D, which the "
                    "forms refuse\n"),
      std::string::npos)
      << note.err;
  EXPECT_EQ(house.code, 2);
  EXPECT_NE(house.err.find("(U+2302) is the code page's control code 0x7F"), std::string::npos) << house.err;
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), editor);
}

// Every failure of the options names its cause and what it found, each
// echoed text quoted and a long one cut; bad usage is status 2, with the
// usage where the command line is at fault.
TEST_F(SettingsTextTest, EachFailureNamesItsCause) {
  WriteDefaults();
  // "Nope" and 100 letters make 104 bytes. Echo keeps 80 characters, which are "Nope" and 76
  // letters, and then gives the full length.
  WriteText("Nope" + std::string(100, 'y') + "\n");
  const std::string long_value(100, 'x');
  std::string accented;  // cut on a character boundary: 80 characters, 160 bytes
  // Two bytes to a letter: 100 of them are 200 bytes, and the 80 that are echoed end at byte 160.
  // A cut counted in bytes would show half as many.
  for (int i = 0; i < 100; ++i) accented += "é";
  struct Case {
    std::vector<std::string> parameters;
    int code;
    std::string message;  // the first line of standard error
    bool usage;
  };
  // "--load=" reaches the same message as an empty word after --load, because Parse pushes the
  // empty rest as an operand and finds it empty afterwards. The last column tells whose fault it
  // was: the usage follows errors of the command line, not a bad line in a text or a file that
  // cannot be had.
  const Case cases[] = {
      {{"--load="}, 2, "--load needs a FILE, not \"\"", true},
      {{"--load", ""}, 2, "--load needs a FILE, not \"\"", true},
      {{"--dir=", "--show"}, 2, "--dir needs a DIRECTORY, not \"\"", true},
      {{"--dir", "", "--show"}, 2, "--dir needs a DIRECTORY, not \"\"", true},
      {{"--set", ""}, 2, "not NAME=VALUE: \"\"", true},
      {{"--set", "=v"}, 2, "no NAME before the \"=\": \"=v\"", true},
      {{"--show", "Nope"}, 2, "no setting is called \"Nope\"", true},
      {{"--set", "MaxLines=3", "maxlines=4"},
       2,
       "MaxLines given twice: \"MaxLines=3\" and \"maxlines=4\"",
       true},
      {{"--set", "Program1=😀"}, 2, "Program1=\"😀\": \"😀\" (U+1F600) is not in the PC's code page", true},
      {{"--set", "HelpLine1=a\tb"}, 2, "HelpLine1=\"a\\tb\": \"\\t\" (U+0009) is a control character", true},
      {{"--set", "Program1=" + long_value},
       2,
       "Program1=\"" + std::string(80, 'x') + "\"… (100 bytes): longer than 40 characters",
       true},
      {{"--set", "HelpLine1=" + accented},
       2,
       "HelpLine1=\"" + accented.substr(0, 160) + "\"… (200 bytes): longer than 40 characters",
       true},
      {{"--load", "settings.txt"},
       2,
       "\"settings.txt\":1: not NAME=VALUE: \"Nope" + std::string(76, 'y') + "\"… (104 bytes)",
       false},
      {{"--dir", "nowhere", "--show"}, 1, "\"nowhere\": Path not found", false},
      {{"--load", "missing.txt"}, 1, "\"missing.txt\": No such file or directory", false},
  };
  std::vector<Outcome> outcomes;
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  for (const Case& c : cases) outcomes.push_back(Options(c.parameters));
  std::setlocale(LC_CTYPE, saved.c_str());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.message);
    EXPECT_EQ(outcomes[i].code, c.code);
    const std::string& err = outcomes[i].err;
    // Takes the first line with its line feed, so that the whole message is compared and nothing
    // may follow it on that line. The usage, where there is one, begins on the next.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "tovecfg: " + c.message + "\n");
    EXPECT_EQ(err.find("Usage: tovecfg") != std::string::npos, c.usage) << err;
  }
}

// Where no file is found, what stands under the name instead is named; a
// file shorter than its record says how short.
TEST_F(CommandLineOptionsTest, AFileThatIsNotThereOrShortSaysWhatIsThere) {
  fs::path bin = scratch_.Dir("bin");
  pc::dos::SetEnv("PATH", bin.string());
  // Sets up four things that bear the right names and are no regular files: a FIFO and a dangling
  // link in the current directory, a directory and a link to a device along PATH. The search must
  // pass over each of them and still tell what it saw.
  ASSERT_TRUE(MakeFifo(At("TOVE.CFG")));
  fs::create_directory(bin / "tove.cfg");
  fs::create_symlink("/dev/null", bin / "Tove.Cfg");
  fs::create_symlink(At("gone"), At("ZUB.CFG"));
  Outcome missing = Options({"--show"});
  EXPECT_EQ(missing.code, 1);
  // A candidate in the current directory is a bare name and gets the words "in the current
  // directory", while those along PATH show their full path. The first is set off by a semicolon
  // and later ones by commas.
  EXPECT_EQ(missing.err,
            "tovecfg: TOVE.CFG: not found in the current directory or along PATH; \"TOVE.CFG\" in the "
            "current directory is a FIFO, \"" +
                bin.string() + "/Tove.Cfg\" is a link to a character device, \"" + bin.string() +
                "/tove.cfg\" is a directory\n"
                "tovecfg: ZUB.CFG: not found in the current directory or along PATH; \"ZUB.CFG\" in the "
                "current directory is a link to nothing\n");
  // A dangling link still leads a writer to its target, created there.
  ASSERT_EQ(Options({"--set", "Program1=X"}).code, 0);
  EXPECT_TRUE(fs::is_regular_file(At("gone")));
  EXPECT_EQ(Options({"--show", "Program1"}).out, "X\n");

  fs::remove(At("TOVE.CFG"));
  Bytes record = EditorBytes("T");
  // One byte short of the 215 is enough to fail, and the message gives both numbers.
  record.pop_back();
  WriteBytes(At("TOVE.CFG"), record);
  const std::string shorter =
      "\"" + Cwd() + "/TOVE.CFG\": Disk read error (the file holds 214 bytes of the 215 its record needs)\n";
  // Reading for --show and changing for --set fail in different functions but build their text
  // with the same one, so the complaint must be identical. The write must also leave the short
  // file as it is and not complete it from the defaults.
  for (const std::vector<std::string>& parameters :
       {std::vector<std::string>{"--show", "MaxLines"}, {"--set", "MaxLines=7"}}) {
    SCOPED_TRACE(parameters.front());
    Outcome outcome = Options(parameters);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "tovecfg: " + shorter);
  }
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), record);
}
