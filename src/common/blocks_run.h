// Shared blocks owned by run control: the run's settings and status, its file names, the
// tilt and pi constants, the observation time, the satellite orbit, the traces read and
// the start frequencies. All zero at start (static storage); text fields then hold NULs.
#pragma once
#include <cstdint>

#include "common/arrays.h"
#include "common/ftext.h"

namespace zyr {

struct RunControlBlock {
    float FCE_MODEL_SAT;     // model gyrofrequency at the satellite, kHz
    float FH_SAT;            // gyrofrequency at the satellite used for the cut-offs, kHz
    float RAY_B_ANGLE;       // ray-field angle at the satellite, rad
    float RAY_B_ANGLE_DEG;
    float RI_SAT;            // dip at the satellite, rad
    float RI_SAT_DEG;
    float FCE_SCALE;         // measured over model gyrofrequency
    float FH_CHECK;          // gyrofrequency at the point examined for a Z resonance, kHz
    float RI_CHECK;          // dip at that point, rad
    float FHSTART;           // gyrofrequency at the profile start, kHz
    float RISTART;
    float FHEND;
    float RIEND;
    float TFHR;              // gyrofrequency at the reflection point, kHz
    float RIR;               // dip at the reflection point, rad
    Vec<float, 16> TFH;      // gyrofrequency at the 16 quadrature points
    Vec<float, 16> RI;       // dip at the 16 quadrature points
    float FCE_ACTUAL;        // measured gyrofrequency, -9999 when absent
    int32_t IDEBUG;
    int32_t TRACE_READ_STATUS;
    int32_t INVERSION_ERR;
    int32_t PROCESS_MODE;
    int32_t DUCT_MODE;
    int32_t NCOEF_MAX;
    float KP_INDEX;
    Vec<float, 10> MODEL_PARAMS;  // Pdyn, Dst, By, Bz, G1, G2 (7..10 unused)
    FText<256> INPUT_FILE;
    FText<256> OUT_FILE;
};

struct RunFilesBlock {
    FText<256> INPUT_DIR;
    FText<256> INPUT_NAME;
    FText<10> INPUT_EXT;
    FText<2> INPUT_DRIVE;
    FText<4> FIELD_MODEL;
    PathText DST_FILE;
    PathText IMF_FILE;
    PathText SW_FILE;
    PathText GEOSPACE_DIR;
    FText<6> PLOT_OPTION;
    FText<3> PRESPECIFIED_FILES;
    FText<10> KP_TEXT;
    bool BATCH_MODE;
};

struct TiltPiBlock {
    double PSI8;      // dipole tilt of the observation time, rad
    double PI8;
    double HALF_PI8;
    double DEG2RAD8;
};

struct UtTimeBlock {
    int32_t YEAR;
    int32_t IDAY;
    int32_t MONTH;
    int32_t DATE;
    int32_t HOUR;
    int32_t MIN;
    int32_t SEC;
    int32_t MSEC;
};

struct SatOrbitBlock {
    Vec<float, 3> SAT_GEI;
    Vec<float, 3> SATZ_GEI;
    Vec<float, 3> SAT_GSM;
    Vec<float, 3> SATZ_GSM;
    Vec<float, 3> SAT_SM;
    Vec<float, 3> SATZ_SM;
    Vec<float, 3> SAT_MAG;
    float GEO_LON;
    float GEO_LAT;
    float SAT_MLON;
    float SAT_MLAT;
    float SAT_MLT;
    float LSHELL;
    float INV_LAT;
    float RSAT;
    Mat<float, 3, 3> SAT_FRAME;
    float KM_PER_RE;
};

constexpr int kMaxTraces = 10;
constexpr int kMaxPoints = 512;

struct TraceBlock {
    FText<256> LASTLINE;
    Vec<int32_t, kMaxTraces> NPTS;
    int32_t NTRACE;
    int32_t ITRACE;
    Mat<float, kMaxTraces, kMaxPoints> FREQ;   // (trace, point), kHz
    Mat<float, kMaxTraces, kMaxPoints> RANGE;  // (trace, point), Earth radii
};

struct StartFreqBlock {
    float FN_SAT;
    float FX_SAT;
    float FZ_SAT;
    Vec<float, 10> TRACE_FSTART;
    Vec<float, 10> TRACE_FEND;
    float FEND_CUR;
    Vec<float, kMaxPoints> FREQ_W;
    Vec<float, kMaxPoints> RANGE_W;
    Vec<float, kMaxPoints> RANGE_O;
    Vec<float, kMaxPoints> RANGE_X;
    Vec<float, kMaxPoints> RANGE_Z;
};

inline RunControlBlock RUN_CONTROL_BLOCK;
inline RunFilesBlock RUN_FILES_BLOCK;
inline TiltPiBlock TILT_PI_BLOCK;
inline UtTimeBlock UT_TIME_BLOCK;
inline SatOrbitBlock SAT_ORBIT_BLOCK;
inline TraceBlock TRACE_BLOCK;
inline StartFreqBlock START_FREQ_BLOCK;

}  // namespace zyr
