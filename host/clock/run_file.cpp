/*
 * Writes a run's record as lines of text and reads it back, checking as it goes. RunFromClock
 * builds the record from a clock's log, FormatRun writes the counts, the start reading and then
 * each change as its distance from the entry before, and ParseRun adds those distances up again.
 * The parser takes its lines strictly in the order they are written, and the first fault ends it
 * with a message.
 */
#include "host/clock/run_file.h"

#include <charconv>

#include "random/clock.h"

namespace morvane::host {
namespace {

using std::string_view;

enum class Number { kGood, kNotDigits, kTooLarge };

// Digits only, at most `high`.
Number ParseNumber(string_view text, std::uint64_t high, std::uint64_t& out) {
  if (text.empty()) return Number::kNotDigits;
  for (const char c : text) {
    if (c < '0' || c > '9') return Number::kNotDigits;
  }
  // The loop has let only digits through, so an error here means the value overflows 64 bits; it
  // counts as too large, like one above `high`.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc{} || out > high) return Number::kTooLarge;
  return end == text.data() + text.size() ? Number::kGood : Number::kNotDigits;
}

// The lines of a text, each without its line end ("\n", or "\r\n").
class Lines {
 public:
  explicit Lines(string_view text) : text_(text) {}
  bool Next(string_view& line) {
    if (at_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', at_);
    const bool ended = end != string_view::npos;
    // Text after the last "\n" still comes out as a line, marked as not ended, while a text that
    // ends in "\n" gives no extra empty line: "a\nb" gives "a" and then an unended "b".
    if (!ended) end = text_.size();
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = ended ? end + 1 : end;
    ended_ = ended;
    ++number_;
    return true;
  }
  int number() const { return number_; }
  // Whether the last line had its line end: a file cut short ends in a line without one.
  bool ended() const { return ended_; }

 private:
  string_view text_;
  std::size_t at_ = 0;
  int number_ = 0;
  bool ended_ = true;
};

// "NAME VALUE" to VALUE; false when the line has another name.
bool Field(string_view line, string_view name, string_view& value) {
  // The size test comes first so that the character after the name exists. "plots " passes with an
  // empty value, which ParseNumber then refuses as not digits.
  if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
      line[name.size()] != ' ') {
    return false;
  }
  value = line.substr(name.size() + 1);
  return true;
}

// Keeps the parser's sums in range: an entry's read is below the run's reads, so adding a gap of
// at most 2^62 stays below 2^63.
constexpr std::uint64_t kMostCount = std::uint64_t{1} << 62;

}  // namespace

bool ParseReading(string_view text, std::uint32_t& hundredths) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  unsigned fields[4];
  const unsigned highs[4] = {23, 59, 59, 99};
  // The two-digit fields start at 0, 3, 6 and 9, between the separators checked above. 01:02:03.04
  // gives 3723 seconds and so 372304 hundredths.
  for (int i = 0; i < 4; ++i) {
    const char a = text[static_cast<std::size_t>(3 * i)];
    const char b = text[static_cast<std::size_t>(3 * i + 1)];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    fields[i] = static_cast<unsigned>((a - '0') * 10 + (b - '0'));
    if (fields[i] > highs[i]) return false;
  }
  hundredths = ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
  return true;
}

std::string FormatReading(std::uint32_t hundredths) {
  const random::ClockReading r = random::ReadingFromHundredths(hundredths);
  char text[12];
  const unsigned fields[4] = {r.hours, r.minutes, r.seconds, r.hundredths};
  for (int i = 0; i < 4; ++i) {
    text[3 * i] = static_cast<char>('0' + fields[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + fields[i] % 10);
    // The fourth pass puts a NUL at index 11, which the length of 11 below leaves out.
    text[3 * i + 2] = i == 0 || i == 1 ? ':' : i == 2 ? '.' : '\0';
  }
  return std::string(text, 11);
}

RunRecord RunFromClock(const ClockLog& log, std::uint64_t reads, std::uint64_t plots) {
  RunRecord run;
  run.plots = plots;
  run.log = log.Entries();
  if (run.log.empty()) run.log.push_back(ClockChange{});  // never read: any reading will do
  // The count must pass the last entry's read, or ParseRun would refuse the written run. A clock
  // that was never read gets one entry at read 0 and so counts 1 read.
  run.reads = reads > run.log.back().read ? reads : run.log.back().read + 1;
  return run;
}

// The first entry's own read is not written, since ParseRun puts the start reading at read 0.
std::string FormatRun(const RunRecord& run) {
  std::string text = std::string(kRunFileMagic) + " " + std::to_string(kRunFileVersion) + "\n";
  text += "plots " + std::to_string(run.plots) + "\n";
  text += "reads " + std::to_string(run.reads) + "\n";
  text += "start " + FormatReading(run.log.empty() ? 0 : run.log.front().hundredths) + "\n";
  for (std::size_t i = 1; i < run.log.size(); ++i) {
    const ClockChange& before = run.log[i - 1];
    const ClockChange& change = run.log[i];
    text += std::to_string(change.read - before.read);
    text += ' ';
    // A day is added before subtracting so that a change across midnight doesn't go below zero:
    // from 8639990 to 5 the step is 15.
    text += std::to_string((change.hundredths + random::kHundredthsPerDay - before.hundredths) %
                           random::kHundredthsPerDay);
    text += '\n';
  }
  text += "end\n";
  return text;
}

// The run is built in a local and moved to `out` only at the end, so a failed parse leaves `out`
// as it was and puts the reason in `error`.
bool ParseRun(string_view text, RunRecord& out, std::string& error) {
  Lines lines(text);
  string_view line;
  auto fail = [&](const std::string& why) {
    // A fault in a line without its line end is reported as a cut-short file, whatever `why` says,
    // because the missing rest may be the cause.
    error = lines.ended() ? "line " + std::to_string(lines.number()) + ": " + why
                          : "truncated: line " + std::to_string(lines.number()) + " is cut short";
    return false;
  };
  auto next = [&](const char* what) {
    if (lines.Next(line)) return true;
    error = std::string("truncated: it ends before ") + what;
    return false;
  };

  if (!next("its first line")) return false;
  string_view value;
  if (!Field(line, kRunFileMagic, value)) {
    error = std::string("not a run file (its first line is not '") + kRunFileMagic + " 1')";
    return false;
  }
  // A number's fault: not digits (`expected`), or beyond the largest a run can hold.
  auto number = [&](string_view digits, std::uint64_t& n, const std::string& expected) {
    switch (ParseNumber(digits, kMostCount, n)) {
      case Number::kGood:
        return true;
      case Number::kNotDigits:
        return fail(expected);
      case Number::kTooLarge:
        break;
    }
    return fail(std::string(digits) + " is too large (at most " + std::to_string(kMostCount) + ")");
  };
  std::uint64_t version = 0;
  if (!number(value, version, "not a version number")) return false;
  if (version != kRunFileVersion) {
    return fail("version " + std::to_string(version) + " is not supported (this one reads " +
                std::to_string(kRunFileVersion) + ")");
  }

  RunRecord run;
  if (!next("'plots N'")) return false;
  if (!Field(line, "plots", value)) return fail("expected 'plots N'");
  if (!number(value, run.plots, "expected 'plots N'")) return false;
  if (!next("'reads N'")) return false;
  if (!Field(line, "reads", value)) return fail("expected 'reads N', N at least 1");
  if (!number(value, run.reads, "expected 'reads N', N at least 1")) return false;
  // The start reading is itself given by read 0, so a run has at least one read.
  if (run.reads == 0) return fail("expected 'reads N', N at least 1");
  if (!next("'start HH:MM:SS.CC'")) return false;
  std::uint32_t start = 0;
  if (!Field(line, "start", value) || !ParseReading(value, start)) {
    return fail("expected 'start HH:MM:SS.CC'");
  }
  run.log.push_back(ClockChange{0, start});

  for (;;) {
    if (!next("its 'end' line")) return false;
    if (line == "end") break;
    const std::size_t space = line.find(' ');
    std::uint64_t gap = 0;
    std::uint64_t step = 0;
    const char* expected = "expected 'READS HUNDREDTHS' or 'end'";
    // This must come before the substr calls: npos + 1 wraps to 0, and the second number would be
    // taken from the whole line.
    if (space == string_view::npos) return fail(expected);
    if (!number(line.substr(0, space), gap, expected) ||
        !number(line.substr(space + 1), step, expected)) {
      return false;
    }
    if (gap == 0) return fail("reads out of order: a change 0 reads after the one before");
    // A step of 0 or of a whole day would leave the reading where it was, which is no change.
    if (step == 0 || step >= random::kHundredthsPerDay) {
      return fail("the reading moves by " + std::to_string(step) + " hundredths, not 1 to 8639999");
    }
    // `before` refers into run.log, so it is not to be used once the push_back below has run, as
    // the vector may move its entries.
    const ClockChange& before = run.log.back();
    const std::uint64_t read = before.read + gap;
    // Reads are numbered from 0, so with 10 reads the last change can be at read 9.
    if (read >= run.reads) {
      return fail("reads out of order: a change at read " + std::to_string(read) +
                  ", past the run's " + std::to_string(run.reads) + " reads");
    }
    run.log.push_back(ClockChange{
        read, static_cast<std::uint32_t>((before.hundredths + step) % random::kHundredthsPerDay)});
  }
  // Empty lines after "end" are let through, and "end" itself may lack its line end.
  while (lines.Next(line)) {
    if (!line.empty()) return fail("more after the 'end' line");
  }
  out = std::move(run);
  return true;
}

}  // namespace morvane::host
