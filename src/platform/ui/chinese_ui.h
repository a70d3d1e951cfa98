// Chinese for everything Qt draws itself (file, print and colour dialogs, standard buttons).
#pragma once

class QApplication;

namespace vn {

// Loads Qt's own Chinese translations and picks a CJK font when one is installed.
// Returns false when the translations were not found (the program still runs).
bool install_chinese_ui(QApplication& app);

}  // namespace vn
