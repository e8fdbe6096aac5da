#pragma once

#include <string>
#include <string_view>

namespace vertanum::text {

// Upper case of a UTF-8 text, Latin and Cyrillic letters ("автономный ё" gives "АВТОНОМНЫЙ Ё");
// other characters and malformed bytes are kept as they are.
std::string UpperCase(std::string_view utf8);

}  // namespace vertanum::text
