// Chinese for everything Qt draws itself (file, print and colour dialogs, standard buttons).
#pragma once

class QApplication;

namespace vn {

// Makes Chinese the locale Qt takes for the system's, whatever the environment says; call it
// before the QApplication is made. Qt reads the environment's locale once and keeps it, and its
// own dialogs follow that system locale (the file dialog's dates), not the default one. The
// environment itself is left as it was, for the C library and the processes we start.
void use_chinese_locale();

// Loads Qt's own Chinese translations and picks a CJK font when one is installed.
// Returns false when the translations were not found (the program still runs).
bool install_chinese_ui(QApplication& app);

}  // namespace vn
