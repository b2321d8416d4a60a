// Names of the files every run writes in the current folder, whatever the input file: the
// session files and the field-line and ray listings. The driver checks each input against
// them, so that no input is ever written over.
#pragma once

namespace zyr {

constexpr const char* kRunLogName = "ZYR_INVERSION.LOG";
constexpr const char* kMfdMessageName = "MFD_MESSAGE.LOG";
constexpr const char* kConfigSummaryName = "ZYR_NH_CFG.TXT";
// The field-line listings of the two directions along the line.
constexpr const char* kFieldLineListings[2] = {"FIELD_LINE_1.DAT", "FIELD_LINE_2.DAT"};
// The traced ray's listing, for the parallel and the antiparallel duct.
constexpr const char* kParallelRayListing = "fHRI_RAY(PARALLEL).DAT";
constexpr const char* kAntiparallelRayListing = "fHRI_RAY(UNTIPARALLEL).DAT";
// The straight ray's listing.
constexpr const char* kStraightRayListing = "fHRI_RAY.DAT";

// The session files a run writes. The straight ray's listing is not among them: every trace is
// processed as a ducted one, so no run writes it, and a link there loses nothing.
constexpr const char* kSessionFiles[] = {
    kRunLogName,           kMfdMessageName,     kConfigSummaryName,     kFieldLineListings[0],
    kFieldLineListings[1], kParallelRayListing, kAntiparallelRayListing,
};

// The list of a wildcard run's inputs, written by the caller; the run reads it and deletes it.
constexpr const char* kFileListName = "FILELIST.TMP";

}  // namespace zyr
