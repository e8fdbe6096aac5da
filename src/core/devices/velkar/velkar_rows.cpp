#include "devices/velkar/velkar_rows.hpp"

#include <set>

namespace vertanum::velkar {

std::vector<unsigned> PlacesOf(const Map& map) {
    std::set<unsigned> places;
    for (const Node* node : map.ValueRows()) {
        if (!node->codec->has_place || node->place.memory != rowmap::Memory::Program) continue;
        for (std::size_t i = 0; i < node->place.length; ++i) {
            places.insert(static_cast<unsigned>(node->place.offset + i));
        }
    }
    return {places.begin(), places.end()};
}

}  // namespace vertanum::velkar
