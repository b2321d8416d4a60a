// Field-line tracing from the satellite into the path table.
#pragma once

namespace zyr {

void FHRI_FIELD_LINE();

}  // namespace zyr
