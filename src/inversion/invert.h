// The inversion of one trace into a Chebyshev profile.
#pragma once

namespace zyr {

void INVERT();

}  // namespace zyr
