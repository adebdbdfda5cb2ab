// Output connections, standard input, pause, the I/O failure diagnostic and
// the ends of the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "rt/io.h"

namespace rt {
namespace detail {
// Message of the last failed free-format read (for the diagnostic).
std::string& last_read_message() {
  // Read failures replace this text; it is printed for an Error status, and End reports "End of
  // file" instead.
  static std::string m = "Bad value during read";
  return m;
}
}  // namespace detail

namespace {

bool g_exiting = false;  // inside the exit handler or a final close
bool g_failing = false;  // inside fail: output failures are no longer reported

// Only trailing blanks are removed, so "out.dat  " and "out.dat" name the same connection and
// file.
std::string file_name(std::string_view name) {
  // File names held in fixed-length texts carry trailing blanks.
  std::size_t e = name.size();
  while (e > 0 && name[e - 1] == ' ') --e;
  return std::string(name.substr(0, e));
}

class StdoutUnit : public Unit {
 public:
  void put(std::string_view text) override {
    if (text.empty()) return;
    // A short write reports I/O failure 4; while a failure is being reported, fail does nothing,
    // so writing the report cannot recurse.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) fail();
    // Remembers whether the last text left a line open, so that ending the program can finish it
    // with a newline.
    open_line_ = text.back() != '\n';
  }
  void flush() override {
    if (std::fflush(stdout) != 0) fail();
  }
  std::string name() const override { return "standard output"; }
  // Ends a line left open by a formatted write.
  void end_open_line() {
    if (open_line_) put("\n");
  }

 private:
  void fail() {
    if (g_failing) return;
    io_failure(4, "WRITE", name(), std::strerror(errno));
  }
  bool open_line_ = false;
};

class FileUnit : public Unit {
 public:
  explicit FileUnit(std::string name) : name_(std::move(name)) {
    // A missing file is created at once; an existing one keeps its content
    // until the first write through this connection.
    struct stat st;
    // Opening uses mode "w", which empties the file, so an existing file stays unchanged if this
    // connection closes without writing.
    if (::stat(name_.c_str(), &st) != 0) open_now();
  }
  ~FileUnit() override { close(); }

  void put(std::string_view text) override {
    if (text.empty()) return;
    if (!fp_) open_now();
    if (std::fwrite(text.data(), 1, text.size(), fp_) != text.size()) fail();
    open_line_ = text.back() != '\n';
  }
  void flush() override {
    if (fp_ && std::fflush(fp_) != 0) fail();
  }
  std::string name() const override { return name_; }

  // fp_ is cleared before fclose, so a failure thrown from io_failure, or the later call from the
  // destructor, cannot close the stream twice.
  void close() {
    if (!fp_) return;
    if (open_line_) put("\n");
    std::FILE* fp = fp_;
    fp_ = nullptr;
    if (std::fclose(fp) != 0 && !g_failing) io_failure(4, "WRITE", name_, std::strerror(errno));
  }

 private:
  void open_now() {
    fp_ = std::fopen(name_.c_str(), "w");
    // io_failure does not return here (it throws or ends the program), so setvbuf is reached only
    // with an open stream.
    if (!fp_) io_failure(3, "OPEN", name_, std::strerror(errno));
    std::setvbuf(fp_, nullptr, _IOFBF, 1 << 16);
  }
  void fail() {
    if (g_failing) return;
    io_failure(4, "WRITE", name_, std::strerror(errno));
  }
  std::string name_;
  std::FILE* fp_ = nullptr;
  bool open_line_ = false;
};

bool g_ending = false;              // inside stop, finish, fail or the exit handler
StdinText* g_stdin_text = nullptr;  // the text standard input reads, if any

// g_exiting makes leave use _Exit, since calling exit again from inside an exit handler is
// undefined.
void at_exit_close() {
  g_exiting = true;
  g_ending = true;
  close_all();
}

struct Registry {
  // Runs once, on the first call to registry(), so the exit handler is registered before any file
  // is opened.
  Registry() { std::atexit(at_exit_close); }
  StdoutUnit out;
  std::map<std::string, std::unique_ptr<FileUnit>> files;
};

// Never destroyed: the exit handler still needs it after static destructors.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

class StdinUnit : public InUnit {
 public:
  bool next_line(std::string& line) override {
    // Standard output is flushed before reading, so a prompt written without a newline is visible.
    registry().out.flush();
    if (g_stdin_text != nullptr) return g_stdin_text->next_line(line);
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
      any = true;
      if (c == '\n') return true;
      line.push_back(static_cast<char>(c));
    }
    // A last line without a newline is still returned; false only when nothing at all was read.
    return any;
  }
  std::string name() const override { return "standard input"; }
};

void flush_stdout_quietly() {
  // The result is ignored, so a failing flush while ending cannot start another report.
  std::fflush(stdout);
}

// Files are closed first; g_ending is set so that a failure during that closing is printed and
// ends the program instead of throwing.
[[noreturn]] void leave(int status) {
  g_ending = true;
  close_all();
  if (g_exiting) std::_Exit(status);
  std::exit(status);
}

}  // namespace

Unit& out() { return registry().out; }

InUnit& in() {
  static StdinUnit u;
  return u;
}

// A second open of the same name returns the existing unit, so both share one stream and
// open_line_ state.
Unit& open_out(const std::string& name) {
  Registry& r = registry();
  const std::string key = file_name(name);
  auto it = r.files.find(key);
  if (it != r.files.end()) return *it->second;
  auto unit = std::make_unique<FileUnit>(key);
  FileUnit& ref = *unit;
  r.files.emplace(key, std::move(unit));
  return ref;
}

// An unknown name is ignored; the entry is removed before close, so a close that throws leaves no
// connection behind.
void close_out(const std::string& name) {
  Registry& r = registry();
  auto it = r.files.find(file_name(name));
  if (it == r.files.end()) return;
  std::unique_ptr<FileUnit> unit = std::move(it->second);
  r.files.erase(it);
  unit->close();
}

bool is_connected(const std::string& name) { return registry().files.count(file_name(name)) != 0; }

void close_all() {
  Registry& r = registry();
  // Each unit leaves the map before it is closed, so a failure while closing one does not make the
  // loop close it again.
  while (!r.files.empty()) {
    auto it = r.files.begin();
    std::unique_ptr<FileUnit> unit = std::move(it->second);
    r.files.erase(it);
    unit->close();
  }
  r.out.end_open_line();
  flush_stdout_quietly();
}

InFile::InFile(const std::string& path, std::source_location where) : path_(file_name(path)) {
  fp_ = std::fopen(path_.c_str(), "r");
  int err = fp_ ? 0 : errno;
  // A directory opens for reading on this system but yields no line: it is
  // a file that cannot be opened, like one without read permission.
  struct stat st;
  if (fp_ && ::fstat(::fileno(fp_), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(fp_);
    fp_ = nullptr;
    err = EISDIR;
  }
  // When no error number is set, "No such file or directory" is reported.
  if (!fp_) io_failure(3, "OPEN", path_, std::strerror(err != 0 ? err : ENOENT), where);
}

InFile::~InFile() { close(); }

void InFile::close() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
}

bool InFile::next_line(std::string& line) {
  line.clear();
  if (!fp_) return false;
  int c;
  bool any = false;
  while ((c = std::getc(fp_)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

bool file_exists(const std::string& path) {
  struct stat st;
  const std::string p = file_name(path);
  return ::stat(p.c_str(), &st) == 0;
}

void list_read_or_fail(InUnit& u, Targets targets, std::source_location where) {
  const ReadStatus s = list_read(u, targets);
  if (s != ReadStatus::Ok) io_failure(s, "READ", u.name(), where);
}

void io_failure(ReadStatus status, std::string_view statement, const std::string& unit,
                std::source_location where) {
  // The int overload does not return, so the Error branch below runs only for non-End statuses.
  if (status == ReadStatus::End) io_failure(2, statement, unit, "End of file", where);
  io_failure(1, statement, unit, detail::last_read_message(), where);
}

void io_failure(int number, std::string_view statement, const std::string& unit,
                std::string_view message, std::source_location where) {
  // Picks the article from the statement's first letter: "an OPEN statement" but "a READ
  // statement".
  const bool vowel = !statement.empty() && std::strchr("AEIOUaeiou", statement[0]) != nullptr;
  const std::string text = "vardolin: I/O failure " + std::to_string(number) + " in " + (vowel ? "an " : "a ") +
                           std::string(statement) + " statement\n" +
                           "  unit or file : " + unit + "\n" +
                           "  message      : " + std::string(message) + "\n" +
                           "  at           : " + where.file_name() + ":" + std::to_string(where.line()) + " (" +
                           where.function_name() + ")\n";
  // The program is already ending: nothing is left to catch the error.
  if (g_ending) fail(text);
  throw fatal_error::io_failure(text);
}

void fail(std::string_view text, int status) {
  if (g_failing) std::_Exit(1);  // a failure while reporting one
  g_failing = true;
  g_ending = true;
  // Standard output is flushed first so the diagnostic on standard error follows the output
  // already written.
  flush_stdout_quietly();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  leave(status);
}

// Texts nest like a stack: the constructor installs this one and remembers the outer one, and the
// destructor restores it, so they must be destroyed in reverse order of creation.
StdinText::StdinText(std::string text) : text_(text), outer_(g_stdin_text) { g_stdin_text = this; }

StdinText::~StdinText() { g_stdin_text = outer_; }

// "a\nb" gives the lines "a" and "b"; "a\n" gives only "a", since nothing after the last newline
// forms no further line.
bool StdinText::next_line(std::string& line) {
  line.clear();
  if (next_ >= text_.size()) return false;
  const std::size_t end = text_.find('\n', next_);
  if (end == std::string::npos) {
    line = text_.substr(next_);
    next_ = text_.size();
  } else {
    line = text_.substr(next_, end - next_);
    next_ = end + 1;
  }
  return true;
}

void pause(std::string_view text) {
  registry().out.flush();
  if (!text.empty()) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  // Waits for Return only on a terminal with no StdinText installed; reading stops at a newline or
  // end of input.
  if (g_stdin_text == nullptr && ::isatty(STDIN_FILENO)) {
    std::fputs("Press Return to continue.\n", stderr);
    std::fflush(stderr);
    int c;
    while ((c = std::getc(stdin)) != EOF && c != '\n') {
    }
  } else {
    std::fputs("(pause: not a terminal, continuing)\n", stderr);
    std::fflush(stderr);
  }
}

void stop(std::string_view text) {
  g_ending = true;
  close_all();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  leave(1);
}

void stop() {
  g_ending = true;
  close_all();
  // Setting NO_STOP_MESSAGE to any value suppresses the message; the status is 1 either way.
  if (std::getenv("NO_STOP_MESSAGE") == nullptr) {
    std::fputs("vardolin: program stopped\n", stderr);
    std::fflush(stderr);
  }
  leave(1);
}

// Goes through leave, so open files are closed and a pending output line is ended before exit.
void finish(int status) { leave(status); }

}  // namespace rt
