#pragma once

#include <string_view>

namespace engine {

// Whether url is an absolute http:// or https:// address with a host and no spaces or control
// characters: the only kind worth handing to an opener, which would otherwise take "--help" as
// an option or "file:///..." as a local file to show.
bool IsWebUrl(std::string_view url);

}  // namespace engine
