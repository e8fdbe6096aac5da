#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vertanum {

// The items of a pick row. Lists that many rows show (0 to 255, 1 to 60, the consoles' loop
// list) are made once and shared by every row that shows them.
using ItemList = std::shared_ptr<const std::vector<std::string>>;

// The numbers `first` to `last` as decimal texts; one list per range for the program's life.
ItemList NumberItems(int first, int last);

// A "none" item followed by the numbers 1 to `last`: an item's position is the number stored.
ItemList NoneThenNumbers(const std::string& none, int last);

// Two texts, as a one-bit choice shows them: the first for the bit cleared.
ItemList TwoTexts(const std::string& first, const std::string& second);

// A list kept under `key` for the program's life, made by `make` the first time it is asked for.
ItemList SharedItems(const std::string& key, const std::function<std::vector<std::string>()>& make);

// A list of its own for one row.
ItemList MakeItems(std::vector<std::string> items);

}  // namespace vertanum
