// Placeholder until the field entry is built.
#include "field/field_entry.h"

namespace zyr {

void CAL_GMMODEL(double, const Vec<double, 3>&, Vec<double, 3>& B, Mat<double, 3, 3>& DB) {
    B = Vec<double, 3>{};
    DB = Mat<double, 3, 3>{};
}

}  // namespace zyr
