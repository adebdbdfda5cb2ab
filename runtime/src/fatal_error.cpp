// The error that ends the program.
#include "rt/fatal_error.h"

#include <utility>

namespace rt {

// Stores every part of the ending as given; the named constructors below choose the kind, the
// status and which texts are set.
fatal_error::fatal_error(ending how, std::string output, bool pauses, std::string pause_text,
                         std::string diagnostic, int status)
    : how_(how),
      output_(std::move(output)),
      pauses_(pauses),
      pause_text_(std::move(pause_text)),
      diagnostic_(std::move(diagnostic)),
      status_(status) {}

fatal_error fatal_error::stop(std::string output) {
  // A plain stop carries only the output, no pause, and status 1.
  return fatal_error(ending::stop, std::move(output), false, {}, {}, 1);
}

fatal_error fatal_error::pause_and_stop(std::string output, std::string pause_text) {
  return fatal_error(ending::stop, std::move(output), true, std::move(pause_text), {}, 1);
}

fatal_error fatal_error::diagnostic(std::string text, int status) {
  return fatal_error(ending::diagnostic, {}, false, {}, std::move(text), status);
}

fatal_error fatal_error::io_failure(std::string text) {
  return fatal_error(ending::io_failure, {}, false, {}, std::move(text), 1);
}

const char* fatal_error::what() const noexcept {
  // The diagnostic text wins whenever it is non-empty; otherwise the stop output is reported.
  return diagnostic_.empty() ? output_.c_str() : diagnostic_.c_str();
}

}  // namespace rt
