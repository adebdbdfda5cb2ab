// Calls a routine of a library in the test's own process: what it writes on
// standard output and standard error (caught at the file descriptors, so
// that the plotting library's writes count too), with answers on standard
// input, and the fatal error it ends with, if any. A working directory of
// its own keeps the files a routine writes apart.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rt/runtime.h"

namespace in_process {

namespace fs = std::filesystem;

// What a call wrote and how it ended.
struct Outcome {
  std::string out;                       // standard output written by the call
  std::string err;                       // standard error written by the call
  std::optional<rt::fatal_error> error;  // the fatal error that ended it, if one did

  // Standard output as the program shows it: what the call wrote, then the
  // output of its fatal error.
  std::string screen() const { return out + (error ? error->output() : std::string()); }
};

// While it lives, the file descriptor `fd` (1 or 2) writes into a temporary
// file instead; text() gives what was written.
class FdCapture {
 public:
  explicit FdCapture(int fd) : fd_(fd) {
    std::fflush(nullptr);
    file_ = std::tmpfile();
    if (file_ == nullptr) std::abort();
    saved_ = dup(fd_);
    if (saved_ < 0 || dup2(fileno(file_), fd_) < 0) std::abort();
  }
  ~FdCapture() { restore(); }
  FdCapture(const FdCapture&) = delete;
  FdCapture& operator=(const FdCapture&) = delete;
  std::string text() {
    restore();
    std::string s;
    std::rewind(file_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
    return s;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  int fd_;
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

// Calls f() with `input` as standard input and catches standard output,
// standard error and the fatal error f ends with.
template <class F>
Outcome call(F&& f, const std::string& input = "") {
  Outcome r;
  rt::out().flush();
  FdCapture out(1), err(2);
  {
    const rt::StdinText answers(input);
    try {
      std::forward<F>(f)();
    } catch (const rt::fatal_error& e) {
      r.error = e;
    }
    rt::out().flush();
  }
  r.out = out.text();
  r.err = err.text();
  return r;
}

// The fatal error f ends with, if it ends with one (nothing is caught of
// what it writes).
template <class F>
std::optional<rt::fatal_error> fatal_error_of(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const rt::fatal_error& e) {
    return e;
  }
  return std::nullopt;
}

// The error is a stop of the program: it prints `output` on standard
// output, pauses (with `pause_text`) when `pauses`, and ends with status 1.
inline testing::AssertionResult is_stop(const std::optional<rt::fatal_error>& e, const std::string& output,
                                        bool pauses, const std::string& pause_text = "") {
  if (!e) return testing::AssertionFailure() << "no fatal error";
  if (e->how() != rt::fatal_error::ending::stop) return testing::AssertionFailure() << "not a stop: " << e->what();
  if (e->output() != output)
    return testing::AssertionFailure() << "output\n[" << e->output() << "]\ninstead of\n[" << output << "]";
  if (e->pauses() != pauses) return testing::AssertionFailure() << (pauses ? "no pause" : "a pause");
  if (e->pause_text() != pause_text) return testing::AssertionFailure() << "pause text [" << e->pause_text() << "]";
  if (e->status() != 1) return testing::AssertionFailure() << "status " << e->status();
  return testing::AssertionSuccess();
}

// The error is a diagnostic of `how` on standard error that begins with
// `text` (the whole diagnostic when `whole`), with status 1.
inline testing::AssertionResult is_diagnostic(const std::optional<rt::fatal_error>& e,
                                              rt::fatal_error::ending how, const std::string& text,
                                              bool whole = true) {
  if (!e) return testing::AssertionFailure() << "no fatal error";
  if (e->how() != how) return testing::AssertionFailure() << "another ending: " << e->what();
  const std::string& d = e->diagnostic_text();
  if (whole ? d != text : d.compare(0, text.size(), text) != 0)
    return testing::AssertionFailure() << "diagnostic\n[" << d << "]\ninstead of\n[" << text << "]";
  if (!e->output().empty() || e->pauses()) return testing::AssertionFailure() << "output or pause";
  if (e->status() != 1) return testing::AssertionFailure() << "status " << e->status();
  return testing::AssertionSuccess();
}

// The beginnings of the four lines of the I/O diagnostic of failure `number`
// in a `statement` statement on `unit`, whose message begins with `message`
// and whose source position begins with `at` (a path inside the source
// tree).
inline std::vector<std::string> io_diagnostic_lines(int number, const std::string& statement,
                                                    const std::string& unit, const std::string& message,
                                                    const std::string& at = "") {
  const bool vowel = !statement.empty() && std::string("AEIOU").find(statement[0]) != std::string::npos;
  return {"vardolin: I/O failure " + std::to_string(number) + " in " + (vowel ? "an " : "a ") + statement +
              " statement\n",
          "  unit or file : " + unit + "\n", "  message      : " + message, "  at           : " + at};
}

// Whether `text` begins with the I/O diagnostic of a write that failed on
// `unit` with `message` at a position in the runtime.
inline bool begins_with_write_failure(const std::string& text, const std::string& unit,
                                      const std::string& message) {
  std::string head;
  for (const std::string& b : io_diagnostic_lines(4, "WRITE", unit, message + "\n", "runtime/src/units.cpp:"))
    head += b;
  return text.compare(0, head.size(), head) == 0;
}

// The I/O diagnostic of failure `number` in a `statement` statement on
// `unit`, whose message begins with `message` and whose source position
// begins with `at`, with status 1.
inline testing::AssertionResult is_io_failure(const std::optional<rt::fatal_error>& e, int number,
                                              const std::string& statement, const std::string& unit,
                                              const std::string& message, const std::string& at = "") {
  const testing::AssertionResult kind = is_diagnostic(e, rt::fatal_error::ending::io_failure, "", false);
  if (!kind) return kind;
  const std::vector<std::string> begins = io_diagnostic_lines(number, statement, unit, message, at);
  const std::string& d = e->diagnostic_text();
  std::size_t line = 0;
  for (const std::string& b : begins) {
    if (d.compare(line, b.size(), b) != 0)
      return testing::AssertionFailure() << "diagnostic\n[" << d << "]\nwithout [" << b << "]";
    line = d.find('\n', line);
    if (line == std::string::npos) return testing::AssertionFailure() << "diagnostic ends early: " << d;
    ++line;
  }
  if (line != d.size()) return testing::AssertionFailure() << "more than four lines: " << d;
  return testing::AssertionSuccess();
}

// While it lives, `dir` is the working directory. Output connections are
// closed when it starts and when it ends, so that a file written under a
// name lands in this directory and is complete when the scope ends.
class WorkingDir {
 public:
  explicit WorkingDir(const fs::path& dir) : old_(fs::current_path()) {
    rt::close_all();
    fs::current_path(dir);
  }
  ~WorkingDir() {
    try {
      rt::close_all();
    } catch (const rt::fatal_error&) {
    }
    fs::current_path(old_);
  }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  fs::path old_;
};

// While it lives, the program sees no X display (DISPLAY unset): a window
// device cannot open, as in a run without a display.
class NoDisplay {
 public:
  NoDisplay() {
    if (const char* d = std::getenv("DISPLAY")) saved_ = d;
    unsetenv("DISPLAY");
  }
  ~NoDisplay() {
    if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
  }
  NoDisplay(const NoDisplay&) = delete;
  NoDisplay& operator=(const NoDisplay&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace in_process
