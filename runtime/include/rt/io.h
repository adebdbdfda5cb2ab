// Console and file I/O in the program's conventions: free-format (list-
// directed) writes and reads, formatted writes driven by format texts,
// output-file connections, pause, and the ways the program ends.
//
// Choices made where the conventions leave the details open:
// - Standard output is the C stream stdout (line-buffered on a terminal,
//   fully buffered otherwise). It is flushed before every line read from
//   standard input, before pause, stop and the I/O diagnostic, and at exit.
// - A line left open by a formatted write (advance = false) is continued by
//   the next write to the same unit; a free-format write that continues it
//   counts its columns from its own leading blank. A file closed with its
//   last line open gets the line end; so does standard output at exit.
// - File names given in fixed-length texts lose their trailing blanks.
// - Plain stop notice: "vardolin: program stopped" on standard error, left
//   out when NO_STOP_MESSAGE is set (to any value).
// - Pause: its text and a newline on standard error; then, when standard
//   input is a terminal, "Press Return to continue." on standard error and a
//   wait for a line (or end of input); otherwise the line
//   "(pause: not a terminal, continuing)" on standard error.
// - The I/O diagnostic, on standard error:
//     vardolin: I/O failure <n> in a READ / a WRITE / an OPEN statement
//       unit or file : <standard input | standard output | file name>
//       message      : <e.g. End of file>
//       at           : <source file>:<line> (<function>)
//   The source file is named by its path inside the source tree (the build
//   maps the tree's directory away), e.g. optics/src/compare.cpp.
//   Failure numbers: 1 bad value in a read, 2 end of file, 3 a file that
//   cannot be opened, 4 a write that fails, 5 a bad format text or an item
//   that does not suit its edit descriptor. A failing statement throws a
//   fatal_error holding the diagnostic; the handler that ends the program
//   prints it (fail), closes every connection and exits with status 1.
//   A failure while the program is already ending (inside stop, finish,
//   fail or the exit handler) is reported at once the same way.
// - Formatted infinities and not-a-numbers are written "inf", "-inf" and
//   "nan", right-justified (asterisks when the field is narrower), like the
//   free-format ones.
// - Free-format input: besides E and D, a Q exponent letter and an exponent
//   given by its sign alone ("1.5-3") are read; inf, infinity and nan are
//   read as reals; a real that overflows is a read error. Carriage returns
//   count as blanks. A quoted text may continue on the next line.
#pragma once
#include <complex>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

#include "rt/fatal_error.h"
#include "rt/text.h"

namespace rt {

// ---------------------------------------------------------------- values out
// One value of an output list. Texts are written at their full length
// (a Text<N> with its trailing blanks).
class Item {
 public:
  enum class Kind { Integer, Real8, Real4, Complex8, Logical, Chars };
  Item(int v) : kind_(Kind::Integer), i_(v) {}                       // NOLINT
  Item(long v) : kind_(Kind::Integer), i_(v) {}                      // NOLINT
  Item(double v) : kind_(Kind::Real8), d_(v) {}                     // NOLINT
  Item(float v) : kind_(Kind::Real4), f_(v) {}                      // NOLINT
  Item(std::complex<double> v) : kind_(Kind::Complex8), c_(v) {}    // NOLINT
  Item(bool v) : kind_(Kind::Logical), b_(v) {}                     // NOLINT
  Item(std::string_view s) : kind_(Kind::Chars), s_(s) {}           // NOLINT
  Item(const char* s) : kind_(Kind::Chars), s_(s) {}                // NOLINT
  Item(const std::string& s) : kind_(Kind::Chars), s_(s) {}         // NOLINT
  template <std::size_t N>
  Item(const Text<N>& t) : kind_(Kind::Chars), s_(t.view()) {}      // NOLINT

  Kind kind() const { return kind_; }
  long integer() const { return i_; }
  double real8() const { return d_; }
  float real4() const { return f_; }
  std::complex<double> complex8() const { return c_; }
  bool logical() const { return b_; }
  std::string_view chars() const { return s_; }

 private:
  Kind kind_;
  long i_ = 0;
  double d_ = 0;
  float f_ = 0;
  std::complex<double> c_{};
  bool b_ = false;
  std::string_view s_{};
};
using Items = std::initializer_list<Item>;

// ------------------------------------------------------------- output units
// An output connection: standard output or a file in the working directory.
class Unit {
 public:
  virtual ~Unit() = default;
  // Appends text to the current line / record stream.
  virtual void put(std::string_view text) = 0;
  virtual void flush() = 0;
  virtual std::string name() const = 0;
};

// Standard output.
Unit& out();

// Connects the file `name` for sequential formatted writing, or returns the
// existing connection when the file is still connected (its position is then
// kept). A new connection does not touch the file until its first write; that
// write replaces the file's previous content.
Unit& open_out(const std::string& name);
// Closes the connection of `name` (flushed, kept on disk); nothing if none.
void close_out(const std::string& name);
bool is_connected(const std::string& name);
// Flushes and closes every connection (done by stop, finish and fail).
void close_all();

// ------------------------------------------------------ free-format output
// One free-format write: leading blank, values separated by one blank, two
// texts in a row joined, complex values not at the start of a line with one
// blank more, the 80-column break, integers in 12 columns, logicals " T"/" F",
// doubles in 25 columns, singles in 15, inf and nan. Ends its line (a write
// without values writes an empty line).
// Layout: a logical is its own blank and letter after the separator blank
// ("  T" alone on a line). The 80-column break applies to each blank and each
// value on its own: a separator blank that fits stays at the end of its line
// when the value after it moves to the next line; a separator that would
// itself reach column 80 becomes the new line's leading blank. A value longer
// than a line is placed whole on a line of its own.
void list_write(Unit& u, Items items);
inline void list_write(Items items) { list_write(out(), items); }
// The lines such a write produces, each ended by '\n'.
std::string list_format(Items items);
// Free-format write into a text variable of length n: the variable is blanked
// first, no line end is written and n is the line limit (a piece that would
// reach column n ends the write: what does not fit is left out).
std::string list_format_text(Items items, std::size_t n);
template <std::size_t N>
void list_write_text(Text<N>& t, Items items) { t = list_format_text(items, N); }

// Single values in their free-format field (without the leading blank of a
// line): 25 columns for a double, 15 for a single, 12 for an integer.
std::string list_real8(double v);
std::string list_real4(float v);
std::string list_integer(long v);

// The decimal number that the free-format text of a finite double shows:
// (-1)^negative x mantissa x 10^exp10, the text's 16 (fixed form) or 17
// (exponent form) significant digits read as the integer mantissa. Zero, of
// either sign, is written unsigned: mantissa 0, not negative.
struct ListDecimal {
  bool negative = false;
  std::uint64_t mantissa = 0;
  int exp10 = 0;
};
ListDecimal list_real8_decimal(double v);

// --------------------------------------------------------- formatted output
// Formatted write with a format text such as "(a,f8.3)": edit descriptors a,
// aw, iw, fw.d, Ew.d, nx, repeat counts, parenthesised groups and format
// reversion. Ends its line unless `advance` is false (the line stays open for
// the next write to the same unit, e.g. before reading an answer).
void fmt_write(Unit& u, std::string_view format, Items items, bool advance = true);
inline void fmt_write(std::string_view format, Items items, bool advance = true) {
  fmt_write(out(), format, items, advance);
}
// The text such a write produces; lines ended by '\n' (no final '\n' when
// `advance` is false).
std::string fmt_format(std::string_view format, Items items, bool advance = true);

// ------------------------------------------------------------------ input
enum class ReadStatus { Ok, Error, End };

// A variable of an input list.
class Target {
 public:
  enum class Kind { Integer, Real8, Real4, Complex8, Logical, Chars };
  Target(int& v) : kind_(Kind::Integer), p_(&v) {}                         // NOLINT
  Target(double& v) : kind_(Kind::Real8), p_(&v) {}                        // NOLINT
  Target(float& v) : kind_(Kind::Real4), p_(&v) {}                         // NOLINT
  Target(std::complex<double>& v) : kind_(Kind::Complex8), p_(&v) {}       // NOLINT
  Target(bool& v) : kind_(Kind::Logical), p_(&v) {}                        // NOLINT
  template <std::size_t N>
  Target(Text<N>& t) : kind_(Kind::Chars), p_(t.data()), len_(N) {}         // NOLINT

  Kind kind() const { return kind_; }
  void* ptr() const { return p_; }
  std::size_t length() const { return len_; }

 private:
  Kind kind_;
  void* p_;
  std::size_t len_ = 0;
};
using Targets = std::initializer_list<Target>;

// An input connection: standard input or a file opened for reading.
class InUnit {
 public:
  virtual ~InUnit() = default;
  // Next line without its line end; false at end of input.
  virtual bool next_line(std::string& line) = 0;
  virtual std::string name() const = 0;
};

// Standard input (standard output is flushed before each line is read).
InUnit& in();

// A file opened for reading. A file that cannot be opened (missing, without
// read permission, a directory) is the I/O failure 3 (an OPEN statement) at
// the caller's position; `ok()` is false only after close().
class InFile : public InUnit {
 public:
  explicit InFile(const std::string& path,
                  std::source_location where = std::source_location::current());
  ~InFile() override;
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  bool ok() const { return fp_ != nullptr; }
  bool next_line(std::string& line) override;
  std::string name() const override { return path_; }
  void close();

 private:
  std::string path_;
  std::FILE* fp_ = nullptr;
};

// Whether anything of that name exists, a directory included (opening a
// directory for reading is then the I/O diagnostic, not "non existing").
bool file_exists(const std::string& path);

// One free-format read: starts at a new line, takes as many lines as the
// values need, skips the rest of the last line used. A slash ends the read and
// leaves the remaining variables unchanged; an empty value leaves its variable
// unchanged; r*value repeats; quoted or bare texts; logical words T.../F...
// (optionally after a point); E or D exponents. Returns Error for a value that
// cannot be converted, End at end of input before the list is satisfied.
ReadStatus list_read(InUnit& u, Targets targets);

// As list_read, but an Error or End is the I/O failure of a READ statement.
void list_read_or_fail(InUnit& u, Targets targets,
                       std::source_location where = std::source_location::current());

// ------------------------------------------------------------ test hook
// While it lives, standard input (in()) gives the lines of `text` and then
// the end of input, instead of reading the process's standard input, and a
// pause does not wait for a line: a test calls a routine that asks
// questions in its own process. The innermost one holds while several live.
class StdinText {
 public:
  explicit StdinText(std::string text);
  ~StdinText();
  StdinText(const StdinText&) = delete;
  StdinText& operator=(const StdinText&) = delete;
  bool next_line(std::string& line);

 private:
  std::string text_;
  std::size_t next_ = 0;
  StdinText* outer_;
};

// ------------------------------------------------------------ I/O failures
// The I/O failure of a statement: throws the fatal_error that holds the
// diagnostic (failure number, kind of statement, unit or file, message,
// source position). While the program is already ending, the diagnostic is
// printed at once instead and the program exits with status 1.
[[noreturn]] void io_failure(ReadStatus status, std::string_view statement, const std::string& unit,
                             std::source_location where = std::source_location::current());
[[noreturn]] void io_failure(int number, std::string_view statement, const std::string& unit,
                             std::string_view message,
                             std::source_location where = std::source_location::current());

// ---------------------------------------------------- ending the program
// Only the program's error handler and its main loop end the process; the
// libraries throw a fatal_error instead.
//
// Pause: the text, if any, on standard error; on a terminal waits for a
// newline (or end of input); otherwise writes a short "continuing" line.
void pause(std::string_view text = {});
// Every stop of the program follows an error message: both stops end the
// process with exit status 1, so that a script can tell a failed run from a
// finished one (the normal end is finish(0)).
// Stop with a text: the text and a newline on standard error; exit status 1.
[[noreturn]] void stop(std::string_view text);
// Plain stop: a one-line notice on standard error unless NO_STOP_MESSAGE is
// set; exit status 1.
[[noreturn]] void stop();
// Normal end of the program: flush and close everything, exit with `status`.
[[noreturn]] void finish(int status = 0);
// End after the I/O diagnostic `text`: standard output flushed, the text on
// standard error, every connection closed, exit with `status`; a failure to
// write while doing so is not reported again.
[[noreturn]] void fail(std::string_view text, int status = 1);

}  // namespace rt
