// The menu engine: runs a bar or vertical menu over a rectangle that is
// already on the screen, finding the items and their hot keys by reading the
// cells. Results are left in the globals below for the caller to read.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/core/counted_string.h"
#include "toolkit/core/key_codes.h"

// Called whenever the highlight lands on an item; empty means none.
using MenuProc = std::function<void()>;

// The zone of the whole menu (right-button release cancels it).
constexpr std::int16_t kWholeMenuZone = -32767;
// A vertical-menu row that cannot be selected has this hot key.
constexpr char kNotSelectable = 0x01;
constexpr int kMaxBarItems = 24;

// Exit codes: the control characters of the movement keys.
enum MenuExitCodes : std::uint8_t {
  kMenuExitHome = kCtrlA,   // Home
  kMenuExitPgDn = kCtrlC,   // PgDn
  kMenuExitRight = kCtrlD,  // Right (vertical menus)
  kMenuExitUp = kCtrlE,     // Up
  kMenuEnter = kEnter,      // or a mouse selection
  kMenuExitPgUp = kCtrlR,   // PgUp
  kMenuExitLeft = kCtrlS,   // Left (vertical menus)
  kMenuExitDown = kCtrlX,   // Down
  kMenuExitEnd = kCtrlZ,    // End
  kMenuEsc = kEsc,          // the idle time-out, a right-button release
};

// One item of a bar: its columns on the menu row and its hot key.
struct MenuItem {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
  char hot_key = ' ';
};

struct MenuState {
  // Results of the last run; while a menu runs they describe the
  // highlighted item.
  std::uint16_t MenuChoice = 0;  // 1-based; 0 after Esc
  char MenuHotKey = ' ';         // upper case; blank after Esc
  String255 MenuChoiceText;      // upper-cased; empty after Esc
  std::uint8_t MenuLastKey = 0;  // 13, 27, an exit code or the hot-key letter

  // Settings the engine reads.
  std::int16_t MenuStartItem = 1;  // written back after a selection
  MenuProc HighlightProc;
  std::uint8_t MenuTimeout = 0;        // seconds; 0 waits for ever
  std::uint8_t MenuHighlightAttr = 0;  // 0: XOR 0x77 with the cells' own
  bool EscAllowed = true;
  bool BarExitKeys = true;   // Up, Down, PgUp, PgDn, Home, End end a bar
  bool SideExitKeys = true;  // Left and Right end a vertical menu
};
extern MenuState Menu;

// The settings and results as at program start.
void ResetMenu();

void SetHighlightProc(MenuProc proc);
void SetMenuTimeout(std::uint8_t seconds);

// MenuHighlightAttr := fg + 16 * bg, then RunMenuArea.
void MenuAreaRun(int left, int top, int right, int bottom, std::uint8_t fg, std::uint8_t bg);
// A one-row rectangle runs as a bar menu, a taller one as a vertical menu
// (error 254 when none of its rows can be selected). The keyboard's lock
// states are put back afterwards on keyboards without the enhanced flag.
void RunMenuArea(int left, int top, int right, int bottom);

// How the engine reads the screen (absolute rows and columns from 1).
// The words of a bar row, at most kMaxBarItems.
std::vector<MenuItem> FindBarItems(int row, int left, int right);
// The hot key of one vertical-menu row, upper case, or kNotSelectable.
char FindRowHotKey(int row, int left, int right);
