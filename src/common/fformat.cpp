// Placeholder: the layout interpreter is being written.
#include "common/fformat.h"

namespace zyr {
std::string format_record(std::string_view, const FArg*, size_t) { return {}; }
std::string list_record(const FArg*, size_t) { return {}; }
int read_record(std::string_view, std::string_view, const FRef*, size_t) { return 1; }
int read_free(std::string_view, int&) { return 1; }
int read_free(std::string_view, float&) { return 1; }
int read_free(std::string_view, double&) { return 1; }
}  // namespace zyr
