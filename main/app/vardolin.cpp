// vardolin: optical response of a substrate covered by supported islands.
#include "run/run.h"

int main() { vardolin::run::run_loop(); }
