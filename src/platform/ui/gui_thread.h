// Qt windows live on the GUI thread only; other threads hand their window work over.
#pragma once

#include <functional>

namespace vn {

bool on_gui_thread();

// Runs fn on the GUI thread and waits for it; at once when called there. The GUI thread must
// not be waiting for the calling thread meanwhile.
void run_on_gui_thread(const std::function<void()>& fn);

}  // namespace vn
