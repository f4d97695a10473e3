# shellcheck shell=bash
# The one library of the end-to-end scripts, sourced by them: a private tmux
# server, the program in a clean environment, the screen as text, bounded
# waits on the screen, keys (tmux names, text, raw bytes, clicks), lanes
# side by side, and the pass/fail count.
#
#   source "$(dirname "$0")/e2e_lib.sh"
#   e2e_init NAME           # socket tovecfg-NAME-PID, scratch directory $work
#   ...
#   e2e_finish              # prints the count, exits 1 on any failure
#
# The pane is the session "e2e" of the server; every wait polls with a bound
# (twenty seconds: start-up shows notices of a second for each file, and
# parallel tests slow everything down). Nothing here sleeps a fixed time: a
# key is followed by a wait for what it should show.

e2e_init() {
  E2E_NAME="tovecfg-$1-$$"
  E2E_SOCKET=$E2E_NAME
  E2E_BASE=$E2E_NAME
  E2E_SERVERS=0
  work=$(mktemp -d)
  root=$work
  E2E_FAILURES=0
  trap e2e_cleanup EXIT
}

# Every server of the run goes: the script's, each lane's and each fresh one,
# all named after the run ($E2E_NAME, or it and a dash).
e2e_cleanup() {
  local server dir
  dir="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)"
  for server in "$dir/$E2E_NAME" "$dir/$E2E_NAME"-*; do
    [[ -S $server ]] && tmux -L "${server##*/}" kill-server 2>/dev/null
  done
  work=$root
  [[ -n ${work:-} ]] && chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work"
}

e2e_finish() {
  echo "$E2E_FAILURES failure(s)"
  exit $((E2E_FAILURES > 0))
}

tm() { tmux -L "$E2E_SOCKET" "$@"; }

pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  screen 2>/dev/null | sed "s/^/     | /"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}
check() { # check WHAT COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Starts the pane running a shell script (text) in $work, at COLUMNS x ROWS.
start_pane() {
  local columns=$1 rows=$2 script=$3
  printf '%s\n' "$script" > "$work/pane.sh"
  # A pane already there gets the new command (a server left without a
  # session would be on its way out).
  if tm has-session -t e2e 2>/dev/null; then
    tm resize-window -t e2e -x "$columns" -y "$rows"
    tm respawn-pane -k -t e2e -c "$work" "bash --norc --noprofile $work/pane.sh"
  else
    tm new-session -d -s e2e -x "$columns" -y "$rows" -c "$work" "bash --norc --noprofile $work/pane.sh"
  fi
}

# Starts BINARY in a pane whose terminal is TERM in LOCALE, with a clean
# environment; the pane records `stty -g` before and after the program and
# its exit status, then writes "PROGRAM ENDED" to $work/ended and waits.
#   start_program BINARY TERM LOCALE COLUMNS ROWS [DIRECTORY [ARGS...]]
# Optional shell words: E2E_PRE (commands first, in the program's subshell
# only), E2E_RUNNER (runs the environment and the program: another user),
# E2E_ENV (NAME=value words added to the clean environment), E2E_TOOL (runs
# the program inside the clean environment: valgrind).
start_program() {
  local binary=$1 term=$2 locale=$3 columns=$4 rows=$5 dir=${6:-$work/files}
  shift 6 2>/dev/null || shift $#
  mkdir -p "$dir"
  rm -f "$work/ended" "$work/stty.before" "$work/stty.after"
  local args=""
  (($#)) && args=$(printf " %q" "$@")
  start_pane "$columns" "$rows" "cd $(printf %q "$dir") || exit 1
stty -g > $work/stty.before
(${E2E_PRE:-} exec ${E2E_RUNNER:-} env -i HOME=$HOME PATH=/usr/bin:/bin TERM=$term LANG=$locale ${E2E_ENV:-} ${E2E_TOOL:-} $(printf %q "$binary")$args)
echo \$? > $work/status
stty -g > $work/stty.after
echo PROGRAM ENDED > $work/ended
exec sleep 600"
}

pane_pid() { tm display -p -t e2e '#{pane_pid}'; }
# (The pane's shell leads a session of its own; a tracer may stand between.)
program_pid() { pgrep -s "$(pane_pid)" -x tovecfg | head -1; }
program_gone() { [[ -z $(program_pid) ]]; }

# The screen as text, one line a row, trailing blanks dropped: cells drawn in
# the terminal's line-drawing set come out as the glyphs the terminal shows.
screen() {
  tm capture-pane -t e2e -p -e | LC_ALL=C.UTF-8 perl -CS -ne '
    BEGIN {
      %acs = ("`"=>"\x{25C6}", a=>"\x{2592}", f=>"\x{B0}", g=>"\x{B1}", j=>"\x{2518}", k=>"\x{2510}",
              l=>"\x{250C}", m=>"\x{2514}", n=>"\x{253C}", q=>"\x{2500}", t=>"\x{251C}", u=>"\x{2524}",
              v=>"\x{2534}", w=>"\x{252C}", x=>"\x{2502}", y=>"\x{2264}", z=>"\x{2265}", "{"=>"\x{3C0}",
              "}"=>"\x{A3}", "~"=>"\x{B7}", "+"=>"\x{2192}", ","=>"\x{2190}", "-"=>"\x{2191}",
              "."=>"\x{2193}", "0"=>"\x{2588}");
    }
    chomp;
    s/\e\[[0-9;:]*m//g;
    $out = "";
    for $c (split //) {
      if ($c eq "\x0e") { $set = 1; next }
      if ($c eq "\x0f") { $set = 0; next }
      $out .= ($set && exists $acs{$c}) ? $acs{$c} : $c;
    }
    $out =~ s/ +$//;
    print "$out\n";'
}
row() { screen | sed -n "${1}p"; }

# Polls a command for up to twenty seconds (start-up shows notices of a
# second for each file; parallel tests slow everything down).
wait_until() { wait_up_to 20 "$@"; }
# Polls a command for up to SECONDS, where the bound is what is checked.
wait_up_to() { # wait_up_to SECONDS COMMAND...
  local rounds=$(($1 * 20))
  shift
  for _ in $(seq "$rounds"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
on_screen() { screen | grep -qF -- "$1"; }
off_screen() { ! on_screen "$1"; }
wait_for() { wait_until on_screen "$1"; }
wait_gone() { wait_until off_screen "$1"; }
row_is() { [[ $(row "$1") == "$2" ]]; }
expect() { # expect WHAT TEXT
  if wait_for "$2"; then pass "$1"; else fail "$1: no '$2'"; fi
}
expect_row() { # expect_row WHAT ROW TEXT
  if wait_until row_is "$2" "$3"; then pass "$1"; else fail "$1: row $2 is '$(row "$2")', want '$3'"; fi
}
ended() { [[ -s $work/ended ]]; }
# The first stage of the run-time error report, written at the cursor (it
# may wrap at the screen's edge).
first_stage() { screen | tr -d '\n' | grep -qF "press key..."; }

# A process by its pid: running (a zombie left for an init that does not
# reap has ended), gone, stopped.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [[ -n $state && $state != Z* ]]
}
pid_gone() { ! alive "$1"; }
# The program has a child: the Dos shell runs. (Keys typed while the
# program hands the terminal over are thrown away with its input.)
shell_runs() { [[ -n $(pgrep -P "$(program_pid)") ]]; }
# Starts BINARY in $work (80 x 25, tmux-256color, C.UTF-8, with E2E_ENV and
# E2E_TOOL as start_program takes them) and takes it past the start-up
# message and the main menu into the Dos shell. Returns 1 when a step does
# not come, with its name in E2E_STEP (for the caller's message).
# shellcheck disable=SC2034
start_in_dos_shell() { # start_in_dos_shell BINARY
  E2E_STEP="start-up message"
  start_program "$1" tmux-256color C.UTF-8 80 25 "$work"
  wait_for "Important Message" || return 1
  key Enter
  E2E_STEP="main screen"
  wait_for "Display program information and Copyright" || return 1
  # (Keys typed while the files are still read, under their notices, would
  # go to the notices.)
  E2E_STEP="main menu with nothing over it"
  wait_until at_bar || return 1
  key d
  E2E_STEP="shell started by D"
  wait_until shell_runs
}
stopped() { [[ $(ps -o stat= -p "$1" 2>/dev/null) == T* ]]; }
# The Dos shell's swap file, in the program's directory $work (there while
# the shell runs without EMS and XMS).
swap_file() { printf '%s\n' "$work/\$TCFGSWP.\$\$\$"; }

# The Dos shell's prompt line, above every prompt, and how many of them
# the screen shows.
E2E_PROMPT_LINE='[TOVECFG] Type "EXIT" to Return!'
prompt_lines() { screen | grep -cxF -- "$E2E_PROMPT_LINE"; }
more_prompts_than() { (($(prompt_lines) > $1)); }

# A setting of the files in DIRECTORY as --show prints it, and the check
# that it holds VALUE ($binary is the program).
setting() { # setting DIRECTORY NAME
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$1" --show "$2"
}
expect_setting() { # expect_setting WHAT DIRECTORY NAME VALUE
  local got
  got=$(setting "$2" "$3")
  if [[ $got == "$4" ]]; then pass "$1"; else fail "$1: $3 is '$got', want '$4'"; fi
}

# The maximum-lines form from the main bar: N typed, accepted.
max_lines() {
  send_bytes o
  send_bytes m
  wait_for "Enter then number of lines you"
  send_bytes "$1"
  send_bytes $'\r'
  wait_gone "Enter then number of lines you"
}

# The main menu with nothing over the screen: the bar, and the rows under
# the popups, the dialogs and the file list all shaded.
E2E_BAR="  About   EdOptions   External   Colors    Help    Dos   List   Quit"
E2E_SHADE=$(printf '▒%.0s' $(seq 80))
at_bar() {
  [[ $(screen | sed -n '2p;3p;6p;10p;19p') == "$E2E_BAR"$'\n'"$E2E_SHADE"$'\n'"$E2E_SHADE"$'\n'"$E2E_SHADE"$'\n'"$E2E_SHADE" ]]
}

# What stands under each configuration file's name in a directory (type,
# mode, size, contents, link target), and what else is there.
fingerprint() { # fingerprint DIRECTORY
  local dir=$1 name
  (cd "$dir" && ls -A)
  for name in TOVE.CFG ZUB.CFG; do
    [[ -e $dir/$name || -L $dir/$name ]] || continue
    stat -c "$name %F %a %s %t:%T" "$dir/$name"
    [[ -L $dir/$name ]] && readlink "$dir/$name"
    [[ -f $dir/$name && -r $dir/$name ]] && md5sum < "$dir/$name"
  done
}

# A tmux server of its own for what comes next, the current one killed (a
# new session on the same socket can catch the old server on its way out).
fresh_server() {
  tm kill-server 2>/dev/null
  E2E_SERVERS=$((E2E_SERVERS + 1))
  E2E_SOCKET="$E2E_BASE-$E2E_SERVERS"
}

# Lanes, each with its own tmux server and scratch directory $root/LANE;
# every lane's server goes with the scratch directory, however the run
# ends. A script may switch between lanes with enter_lane, or run them side
# by side with run_lanes, whose function starts with enter_lane.
enter_lane() { # enter_lane LANE
  E2E_SOCKET="$E2E_NAME-$1"
  E2E_BASE=$E2E_SOCKET
  work=$root/$1
  mkdir -p "$work"
}
run_lanes() { # run_lanes FUNCTION LANE...: FUNCTION LANE for each, in the background
  local function=$1 lane
  shift
  for lane in "$@"; do "$function" "$lane" > "$root/$lane.log" 2>&1 & done
  wait
  for lane in "$@"; do
    cat "$root/$lane.log"
    E2E_FAILURES=$((E2E_FAILURES + $(grep -c '^FAIL' "$root/$lane.log")))
  done
}

# Keys by their tmux names (Enter, Escape, Down, C-w ...), for the pane's
# terminal; text as it stands; a line of text and Enter.
key() { tm send-keys -t e2e "$@"; }
type_text() { tm send-keys -t e2e -l "$1"; }
line() {
  type_text "$1"
  key Enter
}
# Bytes to the program exactly as given (no tmux key names).
send_bytes() {
  local hex
  hex=$(printf '%s' "$1" | od -An -v -tx1)
  # shellcheck disable=SC2086
  [[ -n $hex ]] && tm send-keys -t e2e -H $hex
}
# The terminal's own sequence for a terminfo key capability.
cap_bytes() { tput -T"$1" "$2" 2>/dev/null; }
send_cap() { send_bytes "$(cap_bytes "$1" "$2")"; }
# A left click at a 1-based cell, a press and a release as the program asked
# the terminal to report them: SGR reports, or else normal ones (each value
# + 32 in a byte; the release is button 3).
click() {
  if [[ $(pane_modes) == *1 ]]; then
    send_bytes $'\e[<0;'"$1;$2"'M'
    send_bytes $'\e[<0;'"$1;$2"'m'
  else
    local cells
    cells=$(printf '%x %x' $(($1 + 32)) $(($2 + 32)))
    # shellcheck disable=SC2086
    tm send-keys -t e2e -H 1b 5b 4d 20 $cells
    # shellcheck disable=SC2086
    tm send-keys -t e2e -H 1b 5b 4d 23 $cells
  fi
}

# What the program sends to the pane, recorded into $work/sent from its first
# byte: the pane's program waits for the recording when started with
# E2E_PRE=$(after_recording), and record_sent starts it.
after_recording() { printf 'until [ -e %q ]; do sleep 0.05; done;' "$work/recording"; }
record_sent() {
  tm pipe-pane -O -t e2e "cat >> $(printf %q "$work/sent")"
  touch "$work/recording"
}
# The recording ends and goes through the model of TERM's terminfo entry
# (entry_check): every byte must be one the entry licenses. (The pipe may
# still hold the last bytes a moment: the check is tried until it passes.)
check_sent() { # check_sent WHAT ENTRY_CHECK TERM LOCALE
  local what=$1 checker=$2 term=$3 locale=$4
  tm pipe-pane -t e2e
  # The program's own lines on standard error (the locale notice, before the
  # screen is taken and after it is given back) are no screen output.
  sent_licensed() {
    perl -0777 -pe 's/TOVECFG: [^\n]*\r?\n//g' "$work/sent" > "$work/sent.screen"
    "$checker" "$term" "$locale" "$work/sent.screen" > "$work/sent.check"
  }
  if wait_up_to 5 sent_licensed; then
    pass "$what: $(head -1 "$work/sent.check")"
  else
    fail "$what"
    sed 's/^/     /' "$work/sent.check"
  fi
}

# The pane's modes: alternate screen, cursor shown, keypad (application
# keys and cursor keys), mouse (any report, button, SGR).
pane_modes() {
  tm display -p -t e2e \
    '#{alternate_on} #{cursor_flag} #{keypad_flag}#{keypad_cursor_flag} #{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}'
}
modes_are() { [[ $(pane_modes) == "$1" ]]; }

# Whether a row shows the glyphs of EXPECTED (UTF-8): exactly, or, when
# ASCII_TOO is 1 (a terminal without UTF-8), each cell as the glyph, as the
# line-drawing cell the terminal has for it, or as its ASCII stand-in.
glyphs_match() { # glyphs_match EXPECTED ACTUAL ASCII_TOO
  LC_ALL=C.UTF-8 perl -CSA -e '
    my ($want, $got, $ascii_too) = @ARGV;
    exit($want eq $got ? 0 : 1) unless $ascii_too;
    my %alike = ("\x{2592}"=>"#", "\x{2588}"=>"#", "\x{2500}"=>"-", "\x{2502}"=>"|",
      "\x{250C}"=>"+", "\x{2510}"=>"+", "\x{2514}"=>"+", "\x{2518}"=>"+",
      "\x{2550}"=>"\x{2500}=", "\x{2551}"=>"\x{2502}|",
      "\x{2553}"=>"\x{250C}+", "\x{2556}"=>"\x{2510}+", "\x{2559}"=>"\x{2514}+", "\x{255C}"=>"\x{2518}+",
      "\x{2192}"=>">", "\x{2190}"=>"<", "\x{25BA}"=>"\x{2192}>", "\x{25C4}"=>"\x{2190}<", "\x{221A}"=>"V");
    my @w = split //, $want;
    my @g = split //, $got;
    exit 1 unless @w == @g;
    for my $i (0 .. $#w) {
      next if $w[$i] eq $g[$i];
      exit 1 unless index($alike{$w[$i]} // "", $g[$i]) >= 0;
    }
    exit 0;' "$1" "$2" "$3"
}
# The cells of a row from a column on (1-based), LENGTH of them.
cells() { # cells ROW COLUMN LENGTH
  row "$1" | LC_ALL=C.UTF-8 perl -CSA -e '$_ = <STDIN> // ""; chomp; printf "%-*s", $ARGV[1], substr($_, $ARGV[0] - 1, $ARGV[1])' \
    "$2" "$3"
}
text_length() { LC_ALL=C.UTF-8 perl -CSA -e 'print length $ARGV[0]' "$1"; }
cells_show() { glyphs_match "$3" "$(cells "$1" "$2" "$(text_length "$3")")" "${E2E_ASCII_TOO:-0}"; }
# expect_glyphs WHAT ROW [COLUMN] TEXT: the row (from COLUMN on, 1 when not
# given) shows TEXT's glyphs.
expect_glyphs() {
  local what=$1 number=$2 column=1
  (($# == 4)) && column=$3
  local text=${!#}
  if wait_until cells_show "$number" "$column" "$text"; then
    pass "$what"
  else
    fail "$what: row $number from column $column is '$(cells "$number" "$column" "$(text_length "$text")")', want '$text'"
  fi
}

# The pane's cells as they look, one a line, row after row (a line "--"
# ends each): the glyph, its foreground, background and other renditions (a
# blank's foreground, brightness and blinking show nothing, so they do not
# count). Trailing blanks are left out, as tmux leaves them out of a
# capture, unless -N is given (the terminal's cleared cells stay out).
looks() { # looks [-N]
  tm capture-pane -t e2e -p -e "$@" | LC_ALL=C.UTF-8 perl -CS -ne '
    my ($fg, $bg, %on) = ("", "");
    for my $part (split /(\e\[[0-9;:]*m)/) {
      if ($part =~ /^\e\[([0-9;:]*)m$/) {
        my @p = split /;/, ($1 eq "" ? "0" : $1);
        while (@p) {
          my $n = shift @p;
          if ($n == 0) { ($fg, $bg, %on) = ("", "") }
          elsif ($n == 38) { $fg = join ";", splice(@p, 0, $p[0] == 5 ? 2 : 4) }
          elsif ($n == 48) { $bg = join ";", splice(@p, 0, $p[0] == 5 ? 2 : 4) }
          elsif ($n == 39) { $fg = "" } elsif ($n == 49) { $bg = "" }
          elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = $n }
          elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = $n }
          elsif ($n >= 20 && $n <= 29) { delete $on{$n - 20}; delete $on{1} if $n == 22 }
          else { $on{$n} = 1 }
        }
        next;
      }
      for my $c (split //, $part) {
        next if $c eq "\n";
        my $blank = $c eq " ";
        my $flags = join ",", grep { !$blank || ($_ != 1 && $_ != 5) } sort keys %on;
        print $c, "|", ($blank ? "" : $fg), "|", $bg, "|", $flags, "\n";
      }
    }
    print "--\n";'
}
# How the cell at a 1-based row and column looks (as `looks` gives it).
look_at() { looks -N | awk -v row="$1" -v column="$2" '$0 == "--" { r++; c = 0; next } { c++ } r == row - 1 && c == column { print; exit }'; }
