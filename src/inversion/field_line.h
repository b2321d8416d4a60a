// Field-line tracing from the satellite down to the Earth both ways, the path table of a
// ducted trace, and the field-line listing files.
#pragma once
#include <cstdint>

namespace zyr {

// Reads ITRACE, SAT_MAG, B_UNIT_SAT, DUCT_MODE, FCE_SCALE, IDEBUG, INPUT_FILE, PSI8,
// TILT_RAD, TILT_DEG. First trace: traces both directions into FIELD_LINE_TABLES and sets
// LSHELL, INV_LAT and the listing files; every trace: copies its direction into
// RAY_PATH_TABLE and writes the path listing.
void FHRI_FIELD_LINE();

// One fourth-order Runge-Kutta step along the field, in the GSM coordinate where the field
// is strongest. PS: dipole tilt (rad); X, Y, Z: start (GSM, Earth radii); FCE: 0.028*|B| at
// the start (kHz); H: signed step (Earth radii, +H along +B); XN, YN, ZN: end point. At a
// point without field (or with a field that is not finite) the step is refused: the end
// point is the start point.
void RUNG_KUT_4(double& PS, double& X, double& Y, double& Z, double& FCE, double& H, double& XN, double& YN,
                double& ZN);

// Turns the step (X0, Z0) -> (X1, Z1) by ANG (rad) in the x-z plane and shortens it to
// L*cos(ANG); X1, Z1 are replaced.
void CHANGE_ANGLE(double& X0, double& Z0, double& X1, double& Z1, double& ANG);

// The one-direction tracer in the satellite's magnetic meridian plane: fills RAY_PATH_TABLE
// directly, sets LSHELL and INV_LAT, writes the path listing when IDEBUG > 0.
void FHRI_FIELD_LINEP();

// Listing files of the traced line from FIELD_LINE_TABLES: "FIELD_LINE_1.DAT",
// "FIELD_LINE_2.DAT" and the ".FDL" file of INPUT_FILE; imax is the farthest point of
// direction 2.
void write_field_line_listings(int32_t imax);
// The path listing of RAY_PATH_TABLE, named after DUCT_MODE.
void write_path_listing();

}  // namespace zyr
