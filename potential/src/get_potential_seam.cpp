// The potential map around the island at the chosen photon energy is built
// here: the plane cut asked at the terminal, the potential on its grid, the
// two map files and the map display. Until then the run goes on without it.
#include "potential/potential.h"

void Get_Potential(const rt::FArray<cplx, 2>&, const rt::FArray<int_X_type, 3>&,
                   const rt::FArray<int_Z_type, 2>&, int, param_type&) {}
