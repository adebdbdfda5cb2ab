// The program's runtime: fixed-length texts, arrays with bounds, I/O, and
// the error that ends the program.
#pragma once
#include "rt/farray.h"
#include "rt/fatal_error.h"
#include "rt/io.h"
#include "rt/text.h"
