// Read-only access to CDF files: the few library operations the ACE readers use (open, attribute
// and variable numbers by name, one global attribute entry, one value of a variable, EPOCH
// breakdown, close). Our own reader of the file format: versions 2.5 to 3.x, both IEEE byte
// orders, rVariables and zVariables, plain and compressed records. Every failure is a non-zero
// (negative) status; a damaged file never crashes the program.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "common/ftext.h"

namespace zyr::cdf {

// Statuses (0 = success).
enum CdfStatus : long {
    CDF_OK = 0,
    CDF_NO_SUCH_FILE = -1,      // cannot be opened or read from the file system
    CDF_NOT_A_CDF = -2,         // no CDF magic number
    CDF_UNSUPPORTED = -3,       // older version, multi-file, VAX encoding, unknown compression,
                                // or beyond the size limits of the reader
    CDF_CORRUPT = -4,           // an offset, size or count that the file cannot hold
    CDF_BAD_ID = -5,            // identifier not of an open file
    CDF_NO_SUCH_ATTR = -6,
    CDF_NOT_GLOBAL = -7,        // attribute is of variable scope
    CDF_NO_SUCH_ENTRY = -8,
    CDF_BAD_ENTRY_TYPE = -9,    // entry is not text
    CDF_NO_SUCH_VAR = -10,
    CDF_NO_SUCH_RECORD = -11,   // beyond the variable's last record, or not written
    CDF_NO_SUCH_ELEMENT = -12,
    CDF_BAD_DATA_TYPE = -13,    // value is not numeric
};

// Data type codes as stored in the file.
enum CdfDataType : long {
    CDF_INT1 = 1, CDF_INT2 = 2, CDF_INT4 = 4, CDF_INT8 = 8,
    CDF_UINT1 = 11, CDF_UINT2 = 12, CDF_UINT4 = 14,
    CDF_REAL4 = 21, CDF_REAL8 = 22, CDF_EPOCH = 31, CDF_EPOCH16 = 32, CDF_TIME_TT2000 = 33,
    CDF_BYTE = 41, CDF_FLOAT = 44, CDF_DOUBLE = 45, CDF_CHAR = 51, CDF_UCHAR = 52,
};

struct CdfFile;
// Identifier of an open file (nullptr: none).
using CdfId = CdfFile*;

// Opens a file read-only. Given: path (trailing blanks ignored). Returned: id (nullptr on
// failure); status 0 when the file is open for reading.
long CDF_open(std::string_view path, CdfId& id);
// The same for a file image in memory (copied; the caller's bytes may go away).
long CDF_open_memory(const void* data, size_t size, CdfId& id);

// Closes the file and frees id's resources; id becomes nullptr. Returns a status.
long CDF_close(CdfId& id);

// Number (1 or more) of the attribute named name, or a negative status when there is none.
long CDF_get_attr_num(CdfId id, std::string_view name);

// Entry entry_num (from 1) of global attribute attr_num as text: up to 100 characters,
// blank-filled. Returns 0, or a non-zero status (an attribute of variable scope is one).
long CDF_get_attr_gentry(CdfId id, long attr_num, long entry_num, FText<100>& text);

// Number (1 or more) of the variable named name, looked up among rVariables and zVariables;
// 0 or less when there is none. The number identifies the variable in the calls below.
long CDF_get_var_num(CdfId id, std::string_view name);

// One value of variable var_num at record (from 1) and element (from 1 in the record's
// values in row-major order; 1 for a scalar), converted to the type asked for. Returns 0, or a
// non-zero status: no such variable, record beyond the variable's last one or not written,
// element outside the record, value not numeric, or damaged data. A dimension without variance
// gives every element along it the one stored value; a variable without record variance gives
// every record the one stored record.
long CDF_get_var_value(CdfId id, long var_num, long record, long element, double& value);
long CDF_get_var_value(CdfId id, long var_num, long record, long element, float& value);

// What a caller may ask about a variable: name, whether it is a zVariable, data type code,
// values per record (dimension sizes multiplied) and last record (from 1; 0 when none).
struct CdfVarInfo {
    std::string name;
    bool z = false;
    long data_type = 0;
    long values_per_record = 0;
    long last_record = 0;
};
// Number of variables (rVariables and zVariables) of an open file, or a negative status.
long CDF_get_num_vars(CdfId id);
long CDF_inquire_var(CdfId id, long var_num, CdfVarInfo& info);

// Breaks an EPOCH value (milliseconds since 0000-01-01 00:00:00.000, proleptic Gregorian
// calendar) into its date and time. An EPOCH of 0 gives year 0 (0000-01-01 00:00:00.000); a
// negative or non-finite one, or one past the year 9999, gives all fields 0.
void EPOCH_breakdown(double epoch, long& year, long& month, long& day, long& hour, long& minute,
                     long& second, long& msec);

}  // namespace zyr::cdf
