#include "config/config_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "tests/support/fs_probe_test_support.h"
#include "tests/support/scratch_pc_test_support.h"
#include "toolkit/screen/dialog.h"

namespace {

namespace fs = std::filesystem;

class ConfigFilesTest : public ScratchPcTest {
 protected:
  void SetUp() override {
    ScratchPcTest::SetUp();
    ResetDialog();
    ResetConfig();
  }
  bool Showed(const std::string& text) {
    return dynamic_cast<testdir::RecordingHeadless&>(pc::HeadlessDevice()).Showed(text);
  }
  bool ScreenShows(const std::string& text) { return screen().Screen().find(text) != std::string::npos; }
};

TEST_F(ConfigFilesTest, CreatedFilesHoldTheDefaultBytes) {
  // 500 bytes are more than the 215 of the record, so a create that wrote over the start without
  // cutting the file would leave 285 old bytes and fail the comparison.
  WriteBytes(At("TOVE.CFG"), Bytes(500, 0xEE));  // replaced, not patched
  CreateEditorConfig();
  CreateCommandConfig();
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), EditorBytes(Cwd() + "/TOVE.CFG (New)"));
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes(Cwd() + "/ZUB.CFG (New)"));
  EXPECT_TRUE(Config.ConfigReread);
  EXPECT_EQ(Config.ConfigPath, Cwd() + "/ZUB.CFG");
  // Creating loads nothing: the next reading pass does.
  EXPECT_EQ(Config.EditorSettings.SpellChecker, "");
  EXPECT_EQ(Config.EditorFileName, "");
}

TEST_F(ConfigFilesTest, EveryFileOperationIsAnnouncedForOneSecond) {
  struct Case {
    bool (*operation)();
    std::string notice;  // followed by the path
    const char* file;
  };
  const Case cases[] = {
      {CreateEditorConfig, "Creating Default Configuration: (TOVE)-> ", "TOVE.CFG"},
      {CreateCommandConfig, "Creating Default Configuration: (ZUB) ->", "ZUB.CFG"},
      {ReadEditorConfig, "Reading Configuration: (TOVE)-> ", "TOVE.CFG"},
      {ReadCommandConfig, "Reading Configuration: (ZUB)-> ", "ZUB.CFG"},
      {WriteEditorConfig, "Writing Configuration: (TOVE)-> ", "TOVE.CFG"},
      {WriteCommandConfig, "Writing Configuration: (ZUB)-> ", "ZUB.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    std::string before = screen().Screen();
    std::uint64_t start_ms = screen().now_ms();
    c.operation();
    EXPECT_TRUE(Showed(c.notice + Cwd() + "/" + c.file));
    EXPECT_GE(screen().now_ms() - start_ms, 1000u);
    EXPECT_EQ(screen().Screen(), before);  // the notice is gone again
  }
}

TEST_F(ConfigFilesTest, MaxLinesIsLittleEndianAtOffset133) {
  Config.EditorSettings.MaxLines = 1024;
  WriteEditorConfig();
  Bytes bytes = ReadBytes(At("TOVE.CFG"));
  ASSERT_EQ(bytes.size(), 215u);
  // The offset follows from the layout: SpellChecker has its length byte at 92 and 40 characters
  // from 93 to 132, so the number takes 133 and 134. 1024 is 0x0400, stored low byte first as 00
  // 04.
  EXPECT_EQ(bytes[133], 0x00);
  EXPECT_EQ(bytes[134], 0x04);
  Config.EditorSettings.MaxLines = -2;
  WriteEditorConfig();
  ReadEditorConfig();
  EXPECT_EQ(Config.EditorSettings.MaxLines, -2);
}

TEST_F(ConfigFilesTest, ReadingCopiesEveryFieldAndCutsMenuItemsTo12) {
  Bytes editor = EditorBytes("C:/OLD/TOVE.CFG", "/usr/bin/aspell", 16000);
  editor[136] = 'W';  // EditorCommand "W"
  editor[135] = 1;
  WriteBytes(At("TOVE.CFG"), editor);
  WriteBytes(At("ZUB.CFG"), CommandBytes("ZUB.CFG", "[L]ist Files 15"));
  ReadEditorConfig();
  ReadCommandConfig();
  const EditorSettingsData& e = Config.EditorSettings;
  EXPECT_EQ(Config.EditorFileName, "C:/OLD/TOVE.CFG");
  EXPECT_EQ(e.SpellChecker, "/usr/bin/aspell");
  EXPECT_EQ(e.MaxLines, 16000);
  EXPECT_EQ(e.EditorCommand, "W");
  EXPECT_EQ(e.WordWrap, "No ");
  EXPECT_EQ(e.CreateBackups, "Yes");
  EXPECT_EQ(e.RestoreScreen, "Yes");
  EXPECT_EQ(Config.CommandFileName, "ZUB.CFG");
  EXPECT_EQ(Config.CommandSettings.HelpLine2, "Not Defined!");
  EXPECT_EQ(Config.CommandSettings.MenuItem1, "[L]ist Files");
  EXPECT_FALSE(Config.ConfigReread);

  WriteCommandConfig();
  Bytes expected = CommandBytes(Cwd() + "/ZUB.CFG", "[L]ist Files");
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), expected);
}

TEST_F(ConfigFilesTest, LengthBytesBeyondTheirFieldReadAsTheCapacity) {
  Bytes editor = EditorBytes("x");
  editor[92] = 0xFF;  // SpellChecker claims 255 characters in a 40-character field
  for (int i = 0; i < 40; ++i) editor[93 + i] = static_cast<std::uint8_t>('a' + i % 26);
  // The field is this length byte and three characters at 212 to 214, the end of the 215-byte
  // record, so believing the 9 would read past it.
  editor[211] = 9;  // RestoreScreen, the last field
  WriteBytes(At("TOVE.CFG"), editor);
  ReadEditorConfig();
  EXPECT_EQ(Config.EditorSettings.SpellChecker.size(), 40u);
  EXPECT_EQ(Config.EditorSettings.SpellChecker[39], 'n');
  EXPECT_EQ(Config.EditorSettings.RestoreScreen, "Yes");
}

TEST_F(ConfigFilesTest, ALongerFileIsReadByItsFirstRecord) {
  Bytes editor = EditorBytes("first");
  editor.resize(600, 'z');
  WriteBytes(At("TOVE.CFG"), editor);
  ReadEditorConfig();
  EXPECT_EQ(Config.EditorFileName, "first");
}

TEST_F(ConfigFilesTest, SearchOrderAndSpelling) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // relative to the scratch directory
    std::string path;                // PATH, with @ for the scratch directory
    std::string expected;            // the hit, with @; empty: not found
  };
  // Entries that lead nowhere, like @/x and the empty one between two colons, do not stop the
  // search, and b wins over a because PATH lists it first. In the mixed spellings case neither
  // name is exact, and Tove.cfg wins because T (0x54) sorts before t (0x74).
  const Case cases[] = {
      {"current directory first", {"TOVE.CFG", "a/TOVE.CFG"}, "@/a", "TOVE.CFG"},
      {"PATH entries in order", {"a/TOVE.CFG", "b/TOVE.CFG"}, "@/x::@/b:@/a", "@/b/TOVE.CFG"},
      {"a directory is no hit", {"TOVE.CFG/", "a/TOVE.CFG"}, "@/a", "@/a/TOVE.CFG"},
      {"small letters count", {"a/tove.cfg"}, "@/a", "@/a/tove.cfg"},
      {"exact spelling first", {"Tove.Cfg", "TOVE.CFG", "tove.cfg"}, "", "TOVE.CFG"},
      {"mixed spellings: the first in name order", {"tove.cfg", "Tove.cfg"}, "", "Tove.cfg"},
      {"a relative PATH entry", {"a/TOVE.CFG"}, "a", "a/TOVE.CFG"},
      {"nowhere", {"a/ZUB.CFG"}, "@/a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testdir::Scratch scratch;
    for (const std::string& file : c.files) {
      fs::path at = scratch.root() / file;
      if (file.back() == '/') {
        fs::create_directories(at);
      } else {
        fs::create_directories(at.parent_path());
        WriteBytes(at, {1});
      }
    }
    auto expand = [&](std::string text) {
      for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, scratch.root().string());
      return text;
    };
    pc::dos::SetEnv("PATH", expand(c.path));
    auto hit = FindConfigFile("TOVE.CFG");
    if (c.expected.empty()) {
      EXPECT_FALSE(hit.has_value());
    } else {
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(*hit, expand(c.expected));
    }
  }
}

TEST_F(ConfigFilesTest, AFileAlongPathIsReadAndWrittenThere) {
  fs::path bin = scratch_.Dir("bin");
  WriteBytes(bin / "TOVE.CFG", EditorBytes("old name", "SP.EXE"));
  pc::dos::SetEnv("PATH", "/nonexistent:" + bin.string());
  ReadEditorConfig();
  EXPECT_EQ(Config.ConfigPath, bin.string() + "/TOVE.CFG");
  EXPECT_EQ(Config.EditorSettings.SpellChecker, "SP.EXE");
  Config.EditorSettings.MaxLines = 300;
  WriteEditorConfig();
  // The write goes back to where the search found the file. A second copy in the current directory
  // would hide that one from then on, since the current directory is searched first.
  EXPECT_FALSE(fs::exists(At("TOVE.CFG")));
  EXPECT_EQ(ReadBytes(bin / "TOVE.CFG"), EditorBytes(bin.string() + "/TOVE.CFG", "SP.EXE", 300));
}

TEST_F(ConfigFilesTest, AMissingFileIsCreatedThenReadBackAndLosesItsMarkWhenSaved) {
  ReadEditorConfig();
  // The first read finds nothing, writes the defaults to disk and leaves the settings empty; the
  // flag tells the caller to read again.
  EXPECT_TRUE(Config.ConfigReread);
  EXPECT_EQ(Config.EditorFileName, "");
  Config.ConfigReread = false;
  ReadEditorConfig();
  EXPECT_FALSE(Config.ConfigReread);
  EXPECT_EQ(Config.EditorFileName, Cwd() + "/TOVE.CFG (New)");
  EXPECT_EQ(Config.EditorSettings.SpellChecker, "SS.EXE");
  WriteEditorConfig();
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), EditorBytes(Cwd() + "/TOVE.CFG"));
  EXPECT_EQ(Config.EditorFileName, Cwd() + "/TOVE.CFG (New)");  // writing does not update it
}

TEST_F(ConfigFilesTest, AFileDeletedMeanwhileIsWrittenUnderItsBareName) {
  CreateCommandConfig();
  ReadCommandConfig();
  fs::remove(At("ZUB.CFG"));
  WriteCommandConfig();
  // A write that finds no file reports the bare name, where the create above gave the full path.
  // The settings come from the session, so they outlive the deletion.
  EXPECT_EQ(Config.ConfigPath, "ZUB.CFG");
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes("ZUB.CFG"));
}

TEST_F(ConfigFilesTest, AFileFoundThroughALinkIsReplacedBehindTheLink) {
  fs::path real = scratch_.Dir("real") / "tove-settings";
  WriteBytes(real, EditorBytes("linked"));
  fs::create_symlink(real, At("TOVE.CFG"));
  ReadEditorConfig();
  Config.EditorSettings.SpellChecker = "NEW.EXE";
  WriteEditorConfig();
  // Putting the new file over the name itself would turn the link into a regular file and leave
  // the target with the old settings. FileName still records the link's path, the name the search
  // found.
  EXPECT_TRUE(fs::is_symlink(At("TOVE.CFG")));
  EXPECT_EQ(ReadBytes(real), EditorBytes(Cwd() + "/TOVE.CFG", "NEW.EXE"));
}

TEST_F(ConfigFilesTest, FailedReadsEndWithTheirNumberAndLeaveTheNoticeStanding) {
  struct Case {
    const char* what;
    bool (*protect)(const fs::path&);
    int code;
  };
  // All three files hold the same short record. The protected ones fail with 5 at the open, before
  // the length that yields 100 matters, and a file that is merely read-only fails like an
  // unreadable one.
  const Case cases[] = {
      {"short file", [](const fs::path&) { return true; }, 100},
      {"read-only file", testdir::MakeReadOnly, 5},
      {"unreadable file", testdir::MakeUnreadable, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testdir::Scratch scratch;
    Bytes short_record = CommandBytes("ZUB.CFG");
    short_record.resize(385);
    fs::path file = scratch.root() / "ZUB.CFG";
    WriteBytes(file, short_record);
    // GTEST_SKIP leaves the whole test, not just this round. The short file comes first and needs
    // no protection, so it is checked in any case.
    if (!c.protect(file)) GTEST_SKIP() << "no way to protect a file here";
    Bytes before = ReadBytes(file);
    EXPECT_EQ(pc::RunUntilHalt(ReadCommandConfig), c.code);
    EXPECT_TRUE(pc::RunErrorPending());
    EXPECT_TRUE(ScreenShows("Reading Configuration: (ZUB)-> " + scratch.root().string() + "/ZUB.CFG"));
    EXPECT_EQ(ReadBytes(file), before);
    pc::ResetExitChain();
  }
}

// The program halts after a failed read with its notice standing; a PC shut
// down there and booted again must start with nothing of that run, or a
// long series of runs (a fuzz run, a test suite) grows without bound.
TEST_F(ConfigFilesTest, APcBootedAgainAfterAFailedReadHoldsNothingOfTheRunsBefore) {
  Bytes short_record = CommandBytes("ZUB.CFG");
  short_record.resize(385);
  WriteBytes(At("ZUB.CFG"), short_record);
  auto run = [this] {
    SetUp();
    EXPECT_EQ(pc::RunUntilHalt(ReadCommandConfig), 100);
    EXPECT_TRUE(ScreenShows("Reading Configuration: (ZUB)-> "));
    pc::Shutdown();
  };
  run();  // the allocator's first growth and the once-only set-ups
  // The baseline is taken after the first run. The heap must match it exactly each time, while the
  // allocator gets 16 KB of slack: over 500 runs that is about 32 bytes each, so a steady leak
  // much smaller than a notice would show too.
  const std::size_t held = pc::heap::HeldBytes(), allocated = pctest::BytesAllocated();
  constexpr int kRuns = 500;
  for (int i = 0; i < kRuns; ++i) {
    run();
    ASSERT_EQ(pc::heap::HeldBytes(), held) << "after run " << i;
  }
  // A notice's saved window and record are about 600 bytes: kept by every
  // run, they would come to 300 KB here; the allocator's own slack is far less.
  EXPECT_LT(pctest::BytesAllocated(), allocated + 16 * 1024);
  SetUp();  // for TearDown
}

TEST_F(ConfigFilesTest, AFailedCreateEndsWithTheOpenErrorAndCreatesNothing) {
  fs::path dir = scratch_.Dir("locked");
  // 5 is the DOS number for access denied, from a directory that refuses new files. Where
  // permissions do not bind the user running the test, the fallback is a place where no file can
  // be made, and the open fails with 2.
  int expected = 5;
  if (!testdir::MakeUnwritableDirectory(dir)) {
    dir = testdir::kUncreatableEverywhere;
    expected = 2;  // no such place for a new file
  }
  fs::current_path(dir);
  EXPECT_EQ(pc::RunUntilHalt(CreateCommandConfig), expected);
  EXPECT_TRUE(ScreenShows("Creating Default Configuration: (ZUB) ->" + dir.string() + "/ZUB.CFG"));
  EXPECT_FALSE(fs::exists(dir / "ZUB.CFG"));
  EXPECT_TRUE(fs::is_empty(dir) || dir == testdir::kUncreatableEverywhere);
}

TEST_F(ConfigFilesTest, AReadOnlyFileIsNeverReplaced) {
  struct Case {
    const char* what;
    bool (*operation)();
  };
  const Case cases[] = {
      {"save", WriteEditorConfig},
      {"create with defaults", CreateEditorConfig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testdir::Scratch scratch;
    fs::path file = scratch.root() / "TOVE.CFG";
    WriteBytes(file, EditorBytes("protected"));
    if (!testdir::MakeReadOnly(file)) GTEST_SKIP() << "no way to protect a file here";
    Bytes before = ReadBytes(file);
    EXPECT_EQ(pc::RunUntilHalt(c.operation), 5);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root()), fs::directory_iterator()), 1);
    pc::ResetExitChain();
  }
}

TEST_F(ConfigFilesTest, AFailedWriteLeavesTheOldFileWhole) {
  fs::path dir = scratch_.Dir("locked");
  WriteBytes(dir / "TOVE.CFG", EditorBytes("old"));
  fs::current_path(dir);
  ReadEditorConfig();
  Config.EditorSettings.MaxLines = 5;
  // The file is a link into a place where nothing can be written, neither
  // the file nor anything beside it (a directory that is merely unwritable
  // gets the file written in place).
  fs::remove(dir / "TOVE.CFG");
  fs::create_symlink(testdir::kReadOnlyEverywhere, dir / "TOVE.CFG");
  EXPECT_NE(pc::RunUntilHalt(WriteEditorConfig), 0);
  EXPECT_EQ(fs::read_symlink(dir / "TOVE.CFG"), testdir::kReadOnlyEverywhere);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_TRUE(ScreenShows("Writing Configuration: (TOVE)-> " + dir.string() + "/TOVE.CFG"));
}

// A name that is not a regular file is passed over by the search, and the
// file created in its place is refused rather than put over it.
TEST_F(ConfigFilesTest, AFifoOrALinkToOneIsNeitherReadNorReplaced) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "link to a fifo" : "fifo");
    testdir::Scratch scratch;
    fs::path fifo = scratch.root() / (linked ? "fifo" : "TOVE.CFG");
    ASSERT_TRUE(MakeFifo(fifo));
    if (linked) fs::create_symlink(fifo, scratch.root() / "TOVE.CFG");
    // A plain open of a fifo for reading waits until a writer comes, so a search that opened it
    // instead of asking its kind would hang here. The 5 comes from the create that follows the
    // search.
    EXPECT_EQ(pc::RunUntilHalt(ReadEditorConfig), 5);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root()), fs::directory_iterator()),
              linked ? 2 : 1);
    pc::ResetExitChain();
  }
}

// However often and under whatever names PATH gives a directory, it is read
// once per search.
TEST_F(ConfigFilesTest, EachDirectoryAlongPathIsSearchedOnce) {
  fs::path bin = scratch_.Dir("bin");
  fs::create_directory_symlink(bin, At("alias"));
  // Two names for the current directory, then 300 entries that all lead to bin: its own name, a
  // link to it, and its name with /. added. Comparing the names alone would read bin three times.
  std::string path = Cwd() + ":.";
  for (int i = 0; i < 100; ++i)
    path += ":" + bin.string() + ":" + At("alias").string() + ":" + bin.string() + "/.";
  pc::dos::SetEnv("PATH", path);
  DirectoryOpens here(scratch_.root()), there(bin);
  EXPECT_EQ(FindConfigFile("TOVE.CFG"), std::nullopt);
  EXPECT_EQ(here.Count(), 1);
  EXPECT_EQ(there.Count(), 1);
  // Made after a search that found nothing, so the hit below shows that a directory's contents are
  // not remembered between searches. The path returned uses the first spelling in PATH, not the
  // alias.
  WriteBytes(bin / "tove.cfg", EditorBytes("found"));
  EXPECT_EQ(FindConfigFile("TOVE.CFG"), bin.string() + "/tove.cfg");
}

// A path is shown as it is, whatever it holds, on the notice's one line; a
// deep one keeps its end, where the file's name is.
TEST_F(ConfigFilesTest, TheNoticeShowsThePathAsItIsOnItsLine) {
  const std::string notice = "Reading Configuration: (TOVE)-> ";
  for (const std::string& name :
       {std::string("a;b"), std::string("x CENTERTEXT timeout=3"), std::string(70, 'd')}) {
    SCOPED_TRACE(name);
    testdir::Scratch scratch;
    const fs::path dir = scratch.Dir(name);
    WriteBytes(dir / "TOVE.CFG", EditorBytes("old"));
    fs::current_path(dir);
    ReadEditorConfig();
    const std::string path = dir.string() + "/TOVE.CFG";
    const std::size_t room = kDialogLineWidth - notice.size();
    const std::string shown = path.size() <= room ? path : "..." + path.substr(path.size() - (room - 3));
    EXPECT_TRUE(Showed(notice + shown));
  }
}

// Paths are shown in the locale's spelling, code page 437 where it has the
// character, and stored as their bytes.
TEST_F(ConfigFilesTest, APathIsShownInTheLocalesSpellingAndStoredAsItsBytes) {
  // The literal is split because a hex escape takes every hex digit that follows: without the
  // break, the c after \xaf would become part of the escape.
  const std::string name =
      "\xc3\xbcn\xc3\xaf"
      "c\xc3\xb8"
      "d\xc3\xa9";  // "ünïcødé" in UTF-8
  struct Case {
    const char* locale;
    std::string shown;  // the screen's glyphs, in UTF-8
  };
  // Where the locale can decode the name, a character that cannot be shown gives one question
  // mark, as ø does. In the C locale each byte gives its own, so the two bytes of ü become two.
  const Case cases[] = {
      {"de_DE.UTF-8",
       "\xc3\xbcn\xc3\xaf"
       "c?d\xc3\xa9"},       // ü ï é are in the code page, ø is not
      {"C", "??n??c??d??"},  // no character set beyond ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    pc::dos::SetEnv("LC_ALL", c.locale);
    testdir::Scratch scratch;
    fs::path dir = scratch.Dir(name);
    WriteBytes(dir / "TOVE.CFG", EditorBytes("old"));
    fs::current_path(dir);
    ReadEditorConfig();
    EXPECT_TRUE(
        Showed("Reading Configuration: (TOVE)-> " + scratch.root().string() + "/" + c.shown + "/TOVE.CFG"));
    WriteEditorConfig();
    EXPECT_EQ(ReadBytes(dir / "TOVE.CFG"), EditorBytes(dir.string() + "/TOVE.CFG"));
  }
}

}  // namespace
