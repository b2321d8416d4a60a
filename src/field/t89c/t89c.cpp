// Placeholder until the model is built: no external field.
#include "field/external_models.h"

namespace zyr {

void T89C(int32_t, const Vec<float, 10>&, float, float, float, float, float& BX, float& BY, float& BZ) {
    BX = BY = BZ = 0.0f;
}

}  // namespace zyr
