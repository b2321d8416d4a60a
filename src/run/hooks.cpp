/*
 * Gives the prompts, dialogs, window and font setup and plots bodies that do nothing, so the run
 * goes on without any display.
 */
#include "run/hooks.h"

namespace zyr {

void ACTION_PROMPT_DOUBLE_CLICK() {}
void ACTION_REPORT_ERROR(std::string_view) {}
void ACTION_REPORT_ATTENTION(std::string_view) {}
// Always returns true, whatever the message given.
bool ACTION_REPORT_WARNING(std::string_view) { return true; }
void DODIALOG4(int32_t&) {}
void GRAPHMODE() {}
void FONTSET(int32_t, std::string_view, std::string_view) {}
void ARRANGE_WINDOWS_IN_TILES() {}
void PLOT_GMMODEL_1() {}
void PLOT_KPATH() {}
void SHOW_SATELLITE() {}
void PLOT_TRACE_RAWDATA() {}
void PLOT_OXTRACE() {}
void PLOT_PROFILE() {}
void PLOT_REC_OXTRACE() {}
void PLOT_VALLEY_1() {}
void PLOT_PROFILE_1() {}
void PLOT_REC_OXTRACE_1() {}
void PLOT_PCOX_1() {}
void PLOT_MODELED_FH_1() {}

}  // namespace zyr
