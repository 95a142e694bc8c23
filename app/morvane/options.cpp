/*
 * Turns the command line into an Options and writes the help text, both from one table of flags.
 * ParseOptions goes through the arguments once: FindFlag picks the table entry and splits off a
 * value after '=', ParseOptions takes the next argument instead where the entry asks for one, and
 * the entry's own function stores the result. HelpText walks the same table in order, so an entry
 * is parsed and listed together. The rest of the help is fixed text, to be kept in step by hand.
 */
#include "app/morvane/options.h"

#include <algorithm>
#include <array>

#include "host/clock/shown.h"
#include "host/view/pace.h"

namespace morvane::app {
namespace {

using Apply = bool (*)(Options& options, std::string_view value, std::string& error);

// One flag: its name, what follows it ("" nothing, "FILE" or "P" the next argument, "[=WAY]" an
// optional value after '='), its help, and what it does.
struct Flag {
  std::string_view name;
  // Compared literally: ParseOptions takes a following argument only for "FILE" and "P", and
  // FindFlag accepts '=' only after a "[=" form. A new placeholder word would show in the help but
  // take no argument.
  std::string_view value;
  // Lines are split at '\n' by HelpText, which indents them; the last needs no newline.
  std::string_view help;
  // A plain function pointer, so the lambdas capture nothing and reach the parse only through
  // their parameters. One that returns false must have set error.
  Apply apply;
};

// The order here is the order in the help. The count has to equal the entries: a larger one would
// leave flags with an empty name and a null function, which an empty argument would match.
constexpr std::array<Flag, 5> kFlags = {{
    {"--run", "FILE",
     "replay a run: a screenshot, or a run file; the walk draws it unpaced\n"
     "up to its picture, holds there, and goes on at the pace after a key;\n"
     "when a screenshot's run does not draw its picture the status says so,\n"
     "and the exit code is 2",
     [](Options& o, std::string_view value, std::string&) {
       o.runFile = std::string(value);
       return true;
     }},
    {"--paced-replay", "", "with --run: the replay drawn at the pace, as it was watched",
     [](Options& o, std::string_view, std::string&) { return o.pacedReplay = true; }},
    {"--pace", "P",
     "points a second: a preset (60, 600, 2000, 6000, 20000, 60000,\n"
     "600000), any number from 1 to 100000000, or max; 6000 by default",
     [](Options& o, std::string_view value, std::string& error) {
       o.pace = host::ParsePace(value);
       // Tests whether a pace was parsed, not its value: max is stored as 0 and has to pass.
       if (!o.pace)
         error = "--pace: '" + host::Shown(value) + "' is not a pace (see morvane --help)";
       return o.pace.has_value();
     }},
    {"--square-pixels", "", "start with square pixels (640 x 350), not the 4:3 picture",
     [](Options& o, std::string_view, std::string&) { return o.squarePixels = true; }},
    {"--terminal", "[=WAY]", "the walk in the terminal (below)",
     [](Options& o, std::string_view value, std::string& error) {
       // Two fields, because main also sets terminal from the environment; terminalNamed records
       // that the flag itself chose it.
       o.terminal = o.terminalNamed = true;
       // Plain --terminal leaves way unset, so no particular way is asked for. "--terminal=" does
       // not get this far; ParseOptions rejects it first.
       if (value.empty()) return true;
       o.way = host::ParseTerminalWay(value);
       if (!o.way) {
         error = "unknown argument '--terminal=" + host::Shown(value) +
                 "'; the terminal's ways are symbols, sixel, kitty and iterm2 (see morvane --help)";
       }
       return o.way.has_value();
     }},
}};

constexpr const char* kAbout =
    "Shows the random walk in a window, or with --terminal in the terminal. Walkers leave a\n"
    "circle of radius 100 around a white seed point, step in eight directions with a yellow\n"
    "head and a fading trail, and are wiped out when they leave the circle.\n";

constexpr const char* kHelpRest =
    "Keys in the window, the program's:\n"
    "  Ctrl+Pause or Ctrl+Scroll Lock   break: end the run (Ctrl+F9 on keyboards without them)\n"
    "  Pause or Ctrl+Num Lock           pause: hold the walk until another key (Ctrl+F10)\n"
    "and the window's own, which the program never sees:\n"
    "  Ctrl+F5                          screenshot: PNG files in the pictures folder\n"
    "  Alt+Enter                        full screen on and off\n"
    "  Ctrl+F7                          4:3 picture or square pixels\n"
    "  Ctrl+F11, Ctrl+F12               slower, faster (60 points a second to max)\n"
    "  Ctrl+Shift+F5                    recording: an MP4 in the pictures folder\n"
    "Closing the window is a break.\n"
    "\n"
    "--terminal[=WAY] (or MORVANE_DISPLAY=terminal) shows the walk in the terminal it runs in,\n"
    "over SSH too. WAY is symbols (half blocks in colour), sixel, kitty or iterm2; without it the\n"
    "terminal's best: kitty graphics or sixel when it answers that it has them, else symbols in\n"
    "truecolour (COLORTERM=truecolor), 256 colours (TERM=*256color*) or 16 colours (also for a\n"
    "terminal that declares nothing). The picture keeps 4:3, centred, and follows the terminal's\n"
    "size; below 40 x 15 cells a notice stands in its place until the terminal grows. Keys there:\n"
    "  Ctrl+C or Ctrl+F9                break: end the run\n"
    "  Ctrl+F10                         pause: hold the walk until another key\n"
    "  Ctrl+F5, Ctrl+F11, Ctrl+F12      screenshot, slower, faster, as in the window\n"
    "  Ctrl+Shift+F5                    recording, as in the window\n"
    "  Ctrl+Z                           suspend (the terminal is given back meanwhile)\n"
    "The report and the key prompt stand on the picture; once the terminal is given back as it\n"
    "was found, they are written to it too. When standard input or output is not a terminal (a\n"
    "pipe, a file) or TERM is dumb, there is no picture: line 10 reports error 5, as with no\n"
    "display, and standard error says why.\n"
    "\n"
    "A screenshot is two files: NAME.png, the 640 x 350 screen in its 16 colours, and\n"
    "NAME-4x3.png, the picture as the 4:3 display shows it (640 x 480), each carrying the\n"
    "run that drew it (morvane --run NAME.png, or morvane-record --run NAME.png). NAME is\n"
    "morvane-YEAR-MM-DD-HH-MM-SS, with -2, -3, ... added when taken. They go to\n"
    "XDG_PICTURES_DIR (user-dirs.dirs), or the current directory; the status says where.\n"
    "\n"
    "Environment:\n"
    "  MORVANE_DISPLAY=WHERE   window (the default) or terminal\n"
    "  MORVANE_PACE_REPORT=1   at each pace change and at the end, write the time and the\n"
    "                          points plotted so far to standard error\n"
    "  MORVANE_CLOCK_START=HH:MM:SS.CC   the time of day starts there and runs on\n"
    "  MORVANE_PRESENT=WAY     renderer: always draw through SDL's renderer; software: always\n"
    "                          scale in software and send only what changed (the way chosen\n"
    "                          when the renderer is a software one)\n"
    "\n"
    "Signals: SIGINT is the break; SIGTERM, SIGHUP and SIGQUIT end the run at once, with no\n"
    "key prompt.\n"
    "\n"
    "Exit codes: 0 after a break or a report; 2 for a wrong argument, or a replay that does not\n"
    "match its picture; 3 when the display connection was lost; 128 + N after SIGTERM, SIGHUP\n"
    "or SIGQUIT (signal N).\n";

// The entry that argument names, or null. On a match, value is empty or a view into argument, so
// it lives as long as argument's characters do; without a match it is left as it was.
const Flag* FindFlag(std::string_view argument, std::string_view& value) {
  for (const Flag& flag : kFlags) {
    if (argument == flag.name) {
      value = {};
      return &flag;
    }
    // Only an entry with an optional value takes '='. "--terminal=sixel" leaves "=sixel" after the
    // 10 characters of the name, so the value is "sixel"; "--pace=600" matches nothing and is
    // reported as unknown.
    if (flag.value.starts_with("[=") && argument.starts_with(flag.name) &&
        argument.substr(flag.name.size()).starts_with("=")) {
      value = argument.substr(flag.name.size() + 1);
      return &flag;
    }
  }
  return nullptr;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  // The assignment's value, true, is also the result. --help and --version are not in the table,
  // so beside any other argument they are unknown.
  if (argc == 2 && std::string_view(argv[1]) == "--help") return options.help = true;
  if (argc == 2 && std::string_view(argv[1]) == "--version") return options.version = true;
  // The names met so far, each followed by a space. The space ends the name: after "--paced-replay
  // " a search for "--pace " finds nothing, so the two flags can be given together.
  std::string seen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    std::string_view value;
    const Flag* flag = FindFlag(argument, value);
    // A repeated flag gets the same message as an unknown one.
    if (flag == nullptr || seen.find(std::string(flag->name) + " ") != std::string::npos) {
      error = "unknown argument '" + host::Shown(argument) + "' (see morvane --help)";
      return false;
    }
    seen += std::string(flag->name) + " ";
    // Catches "--terminal=", which is longer than its name yet has no value. It must come before
    // apply, which would take the empty value for plain --terminal.
    if (argument.size() > flag->name.size() && value.empty()) {
      error = "unknown argument '" + host::Shown(argument) +
              "'; the terminal's ways are symbols, sixel, kitty and iterm2 (see morvane --help)";
      return false;
    }
    if (flag->value == "FILE" || flag->value == "P") {
      if (i + 1 >= argc) {
        error = std::string(flag->name) + ": needs " +
                (flag->value == "FILE" ? "one file name" : "a pace") + " (see morvane --help)";
        return false;
      }
      // The next argument is taken whatever it looks like, even if it starts with "--"; moving i
      // keeps the loop from reading it as a flag.
      value = argv[++i];
    }
    // The first failure ends the parse; what earlier flags stored stays in options.
    if (!flag->apply(options, value, error)) return false;
  }
  // Checked after the loop, so --paced-replay may stand before or after --run.
  if (options.pacedReplay && options.runFile.empty()) {
    error = "--paced-replay goes with --run (see morvane --help)";
    return false;
  }
  return true;
}

std::string HelpText() {
  std::string text = "Usage: morvane [FLAG...] | --help | --version\n\n";
  text += kAbout;
  text += "\n";
  for (const Flag& flag : kFlags) {
    std::string head = "  " + std::string(flag.name);
    // "[=WAY]" joins the name directly, as it is typed; the other values follow a space.
    if (!flag.value.empty())
      head += (flag.value.starts_with("[") ? "" : " ") + std::string(flag.value);
    // Help starts in column 21, or one space after a longer head. "  --terminal[=WAY]" has 18
    // characters and gets three spaces.
    head.resize(std::max<std::size_t>(head.size() + 1, 21), ' ');
    std::string_view help = flag.help;
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t end = help.find('\n');
      text += (first ? head : std::string(21, ' ')) + std::string(help.substr(0, end)) + "\n";
      // The last line has no newline, so end is npos; npos + 1 would wrap to 0 and repeat that
      // line without end.
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  text += "\n";
  text += kHelpRest;
  return text;
}

}  // namespace morvane::app
