// The one way a routine reports an error that ends the program: it throws a
// fatal_error, which holds everything the program prints for it and how the
// program ends. The routine itself never ends the process; the run loop's
// handler prints what the error holds, pauses when it asks to, and ends the
// program with its exit status. Output written before the error was thrown
// stays before the error's own text.
#pragma once
#include <exception>
#include <string>

namespace rt {

class fatal_error : public std::exception {
 public:
  // How the program ends once the error's texts are printed.
  enum class ending {
    // Every file closed, then the plain stop notice on standard error
    // (left out when NO_STOP_MESSAGE is set).
    stop,
    // Standard output flushed, the diagnostic on standard error, every file
    // closed (a failure to write while closing is reported in turn).
    diagnostic,
    // The I/O diagnostic: standard output flushed, the diagnostic on
    // standard error, every file closed; a failure to write while ending is
    // not reported again.
    io_failure,
  };

  // `output` on standard output, then the plain stop. The output is the
  // program's lines as they are written (each ended by '\n'), laid out at
  // the throw site with the free-format or format rules.
  static fatal_error stop(std::string output);
  // `output` on standard output, then a pause (`pause_text`, if any, on
  // standard error), then the plain stop.
  static fatal_error pause_and_stop(std::string output, std::string pause_text = {});
  // A diagnostic on standard error (lines ended by '\n'), then the end with
  // `status`.
  static fatal_error diagnostic(std::string text, int status = 1);
  // The I/O diagnostic (see rt::io_failure), then the end with status 1.
  static fatal_error io_failure(std::string text);

  const std::string& output() const { return output_; }
  bool pauses() const { return pauses_; }
  const std::string& pause_text() const { return pause_text_; }
  const std::string& diagnostic_text() const { return diagnostic_; }
  ending how() const { return how_; }
  int status() const { return status_; }
  // The diagnostic, else the output.
  const char* what() const noexcept override;

 private:
  fatal_error(ending how, std::string output, bool pauses, std::string pause_text, std::string diagnostic,
              int status);
  ending how_;
  std::string output_;
  bool pauses_;
  std::string pause_text_;
  std::string diagnostic_;
  int status_;
};

}  // namespace rt
