#pragma once

#include <functional>
#include <string>

namespace vertanum::testing {

// Runs `work`, which is given the FIFO at `fifo` to read. Should it still be waiting for a writer
// after a long while, a writer is let in so that the test ends instead of hanging, and the
// result is false: the work waited on the FIFO.
bool ReturnsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& work);

}  // namespace vertanum::testing
