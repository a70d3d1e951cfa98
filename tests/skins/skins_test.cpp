// Applying the built-in skins through the embedded skin engine, with real windows offscreen.
#include "skins/skins.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "support/skin_styles.h"

namespace vn {
namespace {

using test::application_style;
using test::builtin_style;
using test::kUntouchedStyle;

// Both ends of a test reset process-wide state: the engine record and the application's style
// sheet outlive a test, so one that ran earlier would otherwise decide whether the engine still
// has to load.
class Skins : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_engine() = {};
    // The marker style differs from an empty sheet, so a test can tell that nothing was applied
    // from a sheet that was cleared.
    qApp->setStyleSheet(kUntouchedStyle);
  }
  void TearDown() override { qApp->setStyleSheet(QString()); }
};

// The name the palette file of skin n gives.
std::string source_name(int n) {
  char file[32];
  std::snprintf(file, sizeof file, "/src/skins/builtin/skin_%02d.txt", n);
  std::ifstream in(std::string(std::getenv("VN_SOURCE_DIR")) + file);
  const char* space = " \t\n\v\f\r";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("name", 0) != 0) continue;
    const auto equals = line.find_first_not_of(space, 4);
    if (equals == std::string::npos || line[equals] != '=') continue;
    const auto first = line.find_first_not_of(space, equals + 1);
    if (first == std::string::npos) continue;
    return line.substr(first, line.find_last_not_of(space) - first + 1);
  }
  // A missing file or name gives an empty string, which fails the comparison in the test, as the
  // skin's own name must not be empty.
  return {};
}

// One of each kind of control the program's windows hold, polished under the current style.
std::unique_ptr<QMainWindow> sample_windows() {
  auto window = std::make_unique<QMainWindow>();
  window->menuBar()->addMenu("界面(&J)")->addAction("下一皮肤");
  window->addToolBar("tools")->addAction("a");
  // The dialog is a child of the main window, and the layouts hand their controls to it, so the
  // returned pointer owns everything.
  auto* dialog = new QDialog(window.get());
  auto* layout = new QVBoxLayout(dialog);
  auto* group = new QGroupBox("分组");
  new QVBoxLayout(group);
  group->layout()->addWidget(new QRadioButton("单选"));
  layout->addWidget(group);
  for (QWidget* w : std::initializer_list<QWidget*>{
           new QLabel("标签"), new QLineEdit("文本"), new QPushButton("确定(&Y)"),
           new QCheckBox("记住密码"), new QComboBox, new QDateTimeEdit, new QProgressBar,
           new QPlainTextEdit("说明"), new QTreeWidget})
    layout->addWidget(w);
  // Polishing applies the style sheet without showing a window, which is what makes Qt parse it
  // and emit its warnings.
  for (QWidget* w : window->findChildren<QWidget*>()) w->ensurePolished();
  window->ensurePolished();
  dialog->ensurePolished();
  return window;
}

TEST_F(Skins, BuiltinSkinsAreWholeNamedAsTheirSourcesAndInOrder) {
  std::set<std::string> styles;
  for (int n = 1; n <= kBuiltinSkinCount; ++n) {
    SCOPED_TRACE(n);
    const SkinBlock block = builtin_skin(n);
    ASSERT_NE(block.bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.bytes), 4), ".SHE");
    const SheSkin skin = test::parsed(block);
    EXPECT_FALSE(skin.name.empty());
    EXPECT_EQ(skin.name, source_name(n));
    // Every placeholder of the template was filled.
    EXPECT_EQ(skin.style_sheet.find('@'), std::string_view::npos);
    styles.insert(std::string(skin.style_sheet));
  }
  // The set drops duplicates, so the full count proves that no two skins share a style sheet.
  EXPECT_EQ(styles.size(), static_cast<std::size_t>(kBuiltinSkinCount));
  for (int n : {0, 16, -1}) EXPECT_EQ(builtin_skin(n).bytes, nullptr) << n;
}

TEST_F(Skins, EachNumberAttachesItsSkinThroughOneMappedEngine) {
  for (int n = 1; n <= kBuiltinSkinCount; ++n) {
    SCOPED_TRACE(n);
    // Starts collecting before the skin is applied, so messages from both applying and polishing
    // are caught.
    test::QtWarnings warnings;
    apply_skin_number(n);
    EXPECT_EQ(application_style(), builtin_style(n));
    // Qt parses the style sheet when it polishes a widget: a broken skin shows up here.
    const auto windows = sample_windows();
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join("\n").toStdString();
  }
  const SkinEngine& state = skin_engine();
  EXPECT_EQ(state.skin_engine_loaded, 1);
  EXPECT_NE(state.skin_engine_module, nullptr);
  EXPECT_NE(state.skin_attach_function, nullptr);
}

TEST_F(Skins, NumbersOutsideTheSkinsDoNothingAndLoadNoEngine) {
  for (int n : {0, 16, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    apply_skin_number(n);
    EXPECT_EQ(application_style(), kUntouchedStyle);
    EXPECT_EQ(skin_engine().skin_engine_loaded, 0);
    EXPECT_EQ(skin_engine().skin_engine_module, nullptr);
  }
}

// Global because the engine's export is called through a plain function pointer, which cannot
// carry state of its own.
std::vector<std::intptr_t> recorded_arguments;

std::intptr_t recording_attach(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                               std::intptr_t e, std::intptr_t f) {
  recorded_arguments = {a, b, c, d, e, f};
  return 0;
}

TEST_F(Skins, TheEngineIsLoadedOnceAndLaterSkinsGoStraightToItsExport) {
  apply_skin_number(2);
  SkinEngine& state = skin_engine();
  ASSERT_EQ(state.skin_engine_loaded, 1);
  void* const engine = state.skin_engine_module;
  ASSERT_NE(engine, nullptr);
  // A second load or lookup would replace the function put in its place here.
  state.skin_attach_function = reinterpret_cast<void*>(&recording_attach);
  recorded_arguments.clear();
  apply_skin_number(7);
  const SkinBlock seven = builtin_skin(7);
  EXPECT_EQ(recorded_arguments,
            (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(seven.bytes),
                                        static_cast<std::intptr_t>(seven.size), 0, 0, 0, 0}));
  EXPECT_EQ(state.skin_engine_module, engine);
  // The recorder attaches nothing, so the style of skin 2 staying on screen shows that skin 7 went
  // to the replaced function alone.
  EXPECT_EQ(application_style(), builtin_style(2));
}

TEST_F(Skins, AnEngineThatFailedToLoadIsNotTriedAgain) {
  SkinEngine& state = skin_engine();
  state.skin_engine_loaded = 1;  // as after a failed load: no module, no export
  apply_skin_number(5);
  EXPECT_EQ(state.skin_engine_module, nullptr);
  EXPECT_EQ(application_style(), kUntouchedStyle);
}

// The mask drops the alpha byte, so the result compares directly with a colour such as 0x123456.
// The labels have no text, so their centre pixel is background.
QRgb centre_colour(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

TEST_F(Skins, WindowsOpenBeforeAndAfterASkinAreDrawnWithIt) {
  qApp->setStyleSheet(QString());
  QLabel before;
  before.resize(80, 40);
  before.show();
  // The block passed on the next line only points into this string, which therefore has to outlive
  // the call.
  const std::string skin = encode_she("test", "QLabel { background-color: #123456; }");
  attach_skin({reinterpret_cast<const unsigned char*>(skin.data()), skin.size()});
  QLabel after;
  after.resize(80, 40);
  after.show();
  // This label was shown before the skin came, so it has the colour only if attaching restyles
  // open windows too.
  EXPECT_EQ(centre_colour(before), 0x123456u);
  EXPECT_EQ(centre_colour(after), 0x123456u);
}

}  // namespace
}  // namespace vn
