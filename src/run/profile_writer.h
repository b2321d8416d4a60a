// The profile writer: the inversion section of the output file, the .PRO and .POS files and the listing.
#pragma once

namespace zyr {

void WRITE_PROFILE_DATA();

}  // namespace zyr
