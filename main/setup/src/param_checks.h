// Values of the parameter file that no run can use are refused as soon as
// the file is read, before any table is read or any file written: names that
// hold control characters, keywords outside their lists, numbers out of
// their ranges. Each refusal names the field, its line in "Vardolin.inc",
// the value read and what is accepted, in the fatal error it raises (the
// message, a pause, then the stop).
#pragma once
#include <string_view>

#include "record/param.h"

namespace vardolin::setup {

// The parameter record and the records shared by the libraries.
using namespace record;

namespace detail {

// The value of file line `line` (1 to 31) was found on line `where` of the
// file; the two differ when blank lines come before it. The refusals name
// the line where the value was found.
void note_value_line(int line, int where);

// Refuses (raises the fatal error) the name read for file line `line` when
// it holds a control character (a byte below 32, or 127): such a name would
// be cut or garbled where it names a file.
void refuse_control_characters(int line, std::string_view value);

// Refuses (raises the fatal error) the first value of `param`, in the order
// of the file's lines, that no run can compute with.
void refuse_unusable_values(const param_type& param);

}  // namespace detail

}  // namespace vardolin::setup
