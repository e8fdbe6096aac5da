#pragma once

#include <string>
#include <string_view>

namespace vertanum::text {

// Appends `text` as a JSON string: quoted, with quotes, backslashes and control characters
// escaped. The bytes are taken as UTF-8 and passed on as they are.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace vertanum::text
