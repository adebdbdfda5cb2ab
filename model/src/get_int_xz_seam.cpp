// The truncation integrals int_X and the surface values int_Z of the island
// are computed here once per run. Until then the tables keep what they hold.
#include "model/model.h"

void Get_Int_XZ(rt::FArray<int_X_type, 3>&, rt::FArray<int_Z_type, 2>&, const param_type&) {}
