// Shared blocks owned by the profile inversion: geometry at the satellite, the traced field
// line, the path table of the current trace, the valley, the profile model and its accepted
// copy, the resonance frequencies and the kernel rows. All zero at start.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

// Caps every field-line table's column count and every path vector's length; with ZYR_CHECK_BOUNDS
// defined, an index past 8192 aborts instead of writing beyond the array.
constexpr int kMaxPathPoints = 8192;
constexpr int kMaxCoef = 10;
// Equals kMaxPoints of the run blocks (512), so one trace's points fit the fit-point vectors and
// kernel columns.
constexpr int kMaxFitPoints = 512;

struct SatRayGeometry {
    Vec<double, 3> B_UNIT_SAT;     // unit field vector at the satellite, GSM
    Vec<float, 3> B_GSM_ANGLES;    // degrees
    float RAY_AZ;                  // degrees, satellite frame
    float RAY_EL;                  // degrees
    Vec<float, 3> RAY_SAT_ANGLES;  // degrees
    Vec<float, 3> RAY_GSM_ANGLES;  // degrees
    // Two angles in radians, unlike the degree fields around them.
    Vec<double, 2> RAY_THETA_PHI;  // rad
    Vec<double, 3> RAY_DIR_SAT;
    Vec<double, 3> RAY_DIR_GSM;
};

// Each table is column-major 2 by kMaxPathPoints, so both rows of point j sit side by side:
// element (2, 5) is at index (5-1)*2 + (2-1) = 9. One double table takes 2*8192*8 = 131072 bytes.
struct FieldLineTables {
    Mat<double, 2, kMaxPathPoints> FL_XGSM;
    Mat<double, 2, kMaxPathPoints> FL_YGSM;
    Mat<double, 2, kMaxPathPoints> FL_ZGSM;
    Mat<float, 2, kMaxPathPoints> FL_DIST;
    Mat<float, 2, kMaxPathPoints> FL_FH;
    Mat<float, 2, kMaxPathPoints> FL_RI;
    Mat<float, 2, kMaxPathPoints> FL_XMAG;
    Mat<float, 2, kMaxPathPoints> FL_YMAG;
    Mat<float, 2, kMaxPathPoints> FL_ZMAG;
    Mat<float, 2, kMaxPathPoints> FL_MLON;
    Mat<float, 2, kMaxPathPoints> FL_MLAT;
    // Two counts, one for each row of the tables above.
    Vec<int32_t, 2> FL_NPTS;
};

// Holds one row's worth of the quantities that FieldLineTables holds in two rows, with the same
// kMaxPathPoints length.
struct RayPathTable {
    Vec<double, kMaxPathPoints> PATH_XGSM;
    Vec<double, kMaxPathPoints> PATH_YGSM;
    Vec<double, kMaxPathPoints> PATH_ZGSM;
    double TILT_RAD;
    float TILT_DEG;
    Vec<float, kMaxPathPoints> PATH_DIST;
    Vec<float, kMaxPathPoints> PATH_FH;
    Vec<float, kMaxPathPoints> PATH_RI;
    Vec<float, kMaxPathPoints> PATH_XMAG;
    Vec<float, kMaxPathPoints> PATH_YMAG;
    Vec<float, kMaxPathPoints> PATH_ZMAG;
    Vec<float, kMaxPathPoints> PATH_MLON;
    Vec<float, kMaxPathPoints> PATH_MLAT;
    int32_t NFL;
};

struct ValleyBlock {
    float VALLEY_S0;
    float FVM;
    float FVM_SQ;
    float NE_FVM;
    float FH_EQUATOR;
    float WIDTH;
    float HALF_WIDTH1;
    float FVS1;
    float FVS1_SQ;
    float NE_FVS1;
    float HALF_WIDTH2;
    float FVS2;
    float FVS2_SQ;
    float NE_FVS2;
    float FH_VALLEY_END;
    float VALLEY_EXP;
    float VALLEY_EXP_INV;
};

struct ProfileModelBlock {
    int32_t NCOEF;
    float RS;
    float RM;
    Vec<float, kMaxCoef> A;
    float ERR_PER_POINT;
    int32_t ITR;
    float FSTART;
    float FEND;
    float FSTART2;
    float FEND2;
    float FXSTART;
    float FXEND;
    float FZSTART;
    float FZEND;
    Vec<float, kMaxFitPoints> FQ;
    int32_t NFQO;
    Vec<float, kMaxFitPoints> RO;
    int32_t NFQX;
    Vec<float, kMaxFitPoints> RX;
    int32_t NFQZ;
    Vec<float, kMaxFitPoints> RZ;
    float RM_MAX;
    Vec<float, kMaxFitPoints> PCO_V;
    Vec<float, kMaxFitPoints> PCX_V;
    Vec<float, kMaxFitPoints> PCZ_V;
    Vec<float, kMaxFitPoints> PPO;
    Vec<float, kMaxFitPoints> PPX;
    Vec<float, kMaxFitPoints> PPZ;
};

// Each field carries the name of a ProfileModelBlock or RunControlBlock field with _EFF added;
// A_EFF has the same kMaxCoef length as A.
struct EffectParameters {
    int32_t NCOEF_EFF;
    float FSTART_EFF;
    float FEND_EFF;
    float FSTART2_EFF;
    float FXSTART_EFF;
    float FXEND_EFF;
    float FZSTART_EFF;
    float FZEND_EFF;
    float RS_EFF;
    float RM_EFF;
    Vec<float, kMaxCoef> A_EFF;
    float FHSTART_EFF;
    float FHEND_EFF;
    float RISTART_EFF;
    float RIEND_EFF;
};

struct ResonanceBlock {
    float FUH_START;
    float FUH_END;
    Vec<float, 10> RES_FH;
    float RES_FZ;
    float RES_FN;
    float RES_FT;
    float RES_FX;
    float RES_MIN;
};

// Stored by columns, the kMaxCoef values of one point are contiguous: DPO(3, 2) sits at (2-1)*10 +
// (3-1) = 12.
struct SensitivityBlock {
    Mat<float, kMaxCoef, kMaxFitPoints> DPO;  // (coefficient, point)
    Mat<float, kMaxCoef, kMaxFitPoints> DPX;
    Mat<float, kMaxCoef, kMaxFitPoints> DPZ;
    Vec<float, kMaxCoef> DPKO;
    Vec<float, kMaxCoef> DPKX;
    Vec<float, kMaxCoef> DPKZ;
};

// Inline variables give one shared object to every file that includes this header, so a write in
// one translation unit is seen by all the others.
inline SatRayGeometry SAT_RAY_GEOMETRY;
inline FieldLineTables FIELD_LINE_TABLES;
inline RayPathTable RAY_PATH_TABLE;
inline ValleyBlock VALLEY_BLOCK;
inline float DR_DFN2;  // ds/d(fN^2) of a profile at its start, Earth radii per kHz^2
inline ProfileModelBlock PROFILE_MODEL_BLOCK;
inline EffectParameters EFFECT_PARAMETERS;
inline ResonanceBlock RESONANCE_BLOCK;
inline SensitivityBlock SENSITIVITY_BLOCK;

}  // namespace zyr
