// Kept only for test binaries that still list this file among their sources; the others link
// vn_test_qt_app. Remove once none names it.
#include "../../support/qt_app.cpp"
