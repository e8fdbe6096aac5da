#pragma once

#include "devices/velkar/velkar_family_editor.hpp"
#include "devices/velkar/velkar_rows.hpp"

namespace vertanum::velkar {

// The loop parameters of the Velkar panels (category "Параметры шлейфов"): purposes, detector
// types, the fire loops' power-off time, readiness times and the two delays of security loops.
// The panel with МЗАСП has fire loops only, and fewer of them.
struct LoopsVariant {
    int loops;
    bool security;  // purposes and delays of security loops
};

// Steps: `heading` after the category, `row` after each group of loop rows.
Row& AddLoopParameters(RowModel& rows, const Image& image, const LoopsVariant& variant,
                       const Steps& step, Pace pace);
// A purpose edit arms the map's rules.
NamePatterns LoopPatterns(const LoopsVariant& variant);

}  // namespace vertanum::velkar
