// The program's runtime: fixed-length texts, arrays with bounds, and I/O.
#pragma once
#include "rt/farray.h"
#include "rt/io.h"
#include "rt/text.h"
