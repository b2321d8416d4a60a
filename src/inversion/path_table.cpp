// Placeholder bodies until this group is built.
#include "inversion/path_table.h"

namespace zyr {

void FHRI_RAY_PATH() {}

void GET_FHRI(float, float& FH, float& RI) {
    FH = 0.0f;
    RI = 0.0f;
}

void GET_RAY_GSM(float, float& X, float& Y, float& Z) {
    X = 0.0f;
    Y = 0.0f;
    Z = 0.0f;
}

}  // namespace zyr
