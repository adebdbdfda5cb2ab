// Helpers of the runtime tests: an input unit over a text, files and
// temporary directories.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/io.h"

namespace rt_test {

// Lines of a text as an input unit.
class StringIn : public rt::InUnit {
 public:
  explicit StringIn(const std::string& text) {
    std::size_t b = 0;
    while (b < text.size()) {
      const std::size_t e = text.find('\n', b);
      if (e == std::string::npos) {
        lines_.push_back(text.substr(b));
        break;
      }
      lines_.push_back(text.substr(b, e - b));
      b = e + 1;
    }
  }
  bool next_line(std::string& line) override {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  std::string name() const override { return "text"; }
  std::size_t lines_used() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A fresh temporary directory.
inline std::string temp_dir() {
  char tmpl[] = "/tmp/vardolin_rt_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? std::string(d) : std::string("/tmp");
}

}  // namespace rt_test
