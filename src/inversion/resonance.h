// Resonance and cut-off frequencies at the satellite for the run log.
#pragma once

namespace zyr {

void RESONANCE();

}  // namespace zyr
