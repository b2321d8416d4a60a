// Finding the geospace data files of a date: <GEOSPACE_DIR>/YYYY-MM/ holds the month's Dst file
// "DstYYYY-MM.txt" and the daily ACE files "ac_h0_mfi_YYYYMMDD_v*.cdf", "ac_h0_swe_YYYYMMDD_v*.cdf".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ftext.h"

namespace zyr {

// Reads GEOSPACE_DIR and the date of UT_TIME_BLOCK; sets DST_FILE, IMF_FILE, SW_FILE. Sets
// exit_code to 18 (no month folder), 4 or 2 (search error of the IMF or solar-wind files) or 8
// (no Dst file); never clears it. A missing ACE file leaves its name blank.
void GET_DEFAULT_FNAMES(int32_t& exit_code);
// Why the last GET_DEFAULT_FNAMES set the exit code it left: no folder given, or what it looked
// for and did not find; "" when it set none.
const std::string& discovery_failure();

// The pattern the last GET_DEFAULT_FNAMES searched for the IMF (imf true) or solar-wind files,
// "<folder>/YYYY-MM/ac_h0_mfi_YYYYMMDD_v*.cdf"; "" when it searched none.
const std::string& ace_pattern(bool imf);
// True when name is a month folder's as the discovery builds it: four digits, "-" and two
// digits ("2005-03"). No other folder under the data folder is ever looked into.
bool is_month_folder_name(std::string_view name);
// True when name, in the month folder month ("YYYY-MM"), is one the discovery looks for: the
// month's Dst file or a daily ACE file of any date and version.
bool is_data_file_name(std::string_view month, std::string_view name);
// Day of year of a date (every fourth year a leap year).
void DAYNO(int32_t year, int32_t month, int32_t day, int32_t& doy);

// Replaces the date YYYYMMDD after the ten-character prefix of a daily file name by the previous
// day's date; returns that day's year and day of year. A name without a readable date becomes
// blank (year and day 0).
void GET_FILENAME(PathText& name, int32_t& year, int32_t& doy);

// The previous day's file of a daily file name, as GET_FILENAME builds it; when that file does not
// exist, the last version (by name) of the same date in the previous day's own month folder, if any.
void previous_day_file(PathText& name, int32_t& year, int32_t& doy);
// The places the last previous_day_file searched in vain, as searched: "<name built> and
// <pattern>" (the pattern alone when the two month folders are one), when file is the name it
// left; "" otherwise.
std::string previous_day_patterns(const std::string& file);

}  // namespace zyr
