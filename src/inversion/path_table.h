// The path table: straight-ray path and interpolation along the path.
#pragma once

namespace zyr {

void FHRI_RAY_PATH();

}  // namespace zyr
