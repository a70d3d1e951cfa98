// The update window offscreen, loaded from the check's own thread as at start-up, against a
// real HTTP server on 127.0.0.1; ending the program and running the script are recorded.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/text/text.h"
#include "platform/ui/modal.h"
#include "settings/program_config.h"
#include "support/file_checks.h"
#include "support/http_test_server.h"
#include "support/update_publisher.h"
#include "support/zip_maker.h"
#include "update/update_check.h"
#include "update/update_downloads.h"
#include "update/update_info.h"
#include "update/update_install.h"
#include "update/update_session.h"
#include "update/update_window.h"

namespace vn {
namespace {

using test_support::exists;
using test_support::read_bytes;
using test_support::TempFolder;
using test_support::TestHttpServer;
using test_support::TestResponse;
using test_support::write_bytes;

// The update window a modal answer is handed.
UpdateWindow& update_window(QWidget* window) { return *dynamic_cast<UpdateWindow*>(window); }

// Deferred deletes wait in the event queue until an event loop or a call like this one delivers
// them; the null receiver stands for all objects. It follows close() so that the old window is
// really gone before the next one is loaded or looked for.
void flush_closed_windows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// SetUp replaces the session's two final acts with recorders, so ended_with and script_run tell
// how far an update came. Neither they nor the server's list of requests are cleared between the
// cases of one test, so a loop that checks them must put the cases expecting nothing first.
class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.set_environment(publisher.environment(folder.path()));
    // These bytes are the baseline: tests read the file back to see whether the program itself was
    // replaced.
    write_bytes(folder.file("vornetic"), "old program");
    session.set_end_program([this](int code) { ended_with = code; });
    session.set_script_runner([this](const std::string& path) {
      script_run = path;
      return true;
    });
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave its window open. It is closed and deleted
    // here while the session it was loaded with still exists, and only then are the downloads
    // ended.
    if (UpdateWindow* open = live_window<UpdateWindow>()) open->close();
    flush_closed_windows();
    session.end_downloads();
  }

  // Serves a file together with a signature made over the same bytes, so the pair passes the check
  // unless a test overwrites one of them afterwards. The hold applies to the file alone; the
  // signature is answered in full at once.
  void offer(const std::string& name, const std::string& bytes, bool hold = false) {
    TestResponse file{200, bytes, ""};
    file.hold = hold;
    server.set("/xiaz/" + name, file);
    server.set("/xiaz/" + name + ".minisig", {200, publisher.sign_release(name, bytes), ""});
  }
  void set_offer(const std::vector<std::string>& files, const std::string& notes,
                 const std::string& auto_start, const std::string& title) {
    // The order inside the braces differs from the parameters: auto_start comes before notes. The
    // offer goes straight into the session, so a test can load the window without asking the
    // server for a page.
    session.set_offer({"2.0.0.1", files, auto_start, notes, server.base_url() + "/xiaz/", title});
  }
  std::string page_address() const { return server.base_url() + "/gxxt/Dgxsj.asp?id=17"; }
  // Test literals are UTF-8 while the page is served as GBK bytes, hence the conversion. The path
  // and query must equal those in page_address(), or the check would ask for a page that was not
  // set.
  void serve_page(const std::string& page) {
    server.set("/gxxt/Dgxsj.asp?id=17", {200, utf8_to_gbk(page), ""});
  }
  // fetch_update_info on its own thread, as the program runs it; the GUI thread serves the
  // window meanwhile.
  std::string run_check(std::string* fifth = nullptr) {
    std::string result, field;
    // Set as the thread's last act, after result and field are written, so a true value means that
    // the check has returned.
    std::atomic<bool> done{false};
    std::thread check([&] {
      result = fetch_update_info(session, kProgramVersion, page_address(),
                                 server.base_url() + "/xiaz/", kUpdateWindowCaption, field);
      done = true;
    });
    // qWaitFor keeps processing events while it waits. A plain join here would block the GUI
    // thread, and a window that the check is waiting for could not be shown or clicked.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 60000);
    // The thread writes to locals of this function by reference, so it has to end before they are
    // read or go out of scope. The expectation on finished therefore comes after the join.
    check.join();
    EXPECT_TRUE(finished);
    if (fifth) *fifth = field;
    return result;
  }
  // Compares whole targets, so "/xiaz/vornetic" does not match the request for its ".minisig". A
  // target asked for once stays in the list for the rest of the test.
  bool requested(const std::string& target) const {
    for (const std::string& t : server.targets())
      if (t == target) return true;
    return false;
  }
  int applied() { return session.applied() ? 1 : 0; }

  TempFolder folder;
  TestHttpServer server;
  test_support::Publisher publisher;
  // Empty until the session ends the program, which keeps "not ended" apart from an end with code
  // 0.
  std::optional<int> ended_with;
  std::string script_run;
  UpdateSession session;  // last: it ends its downloads before the server goes
};

// The notes arrive with a backslash and an n written as two characters. The box shows them as line
// breaks, while the session keeps the text with CR LF. Empty notes show a placeholder but stay
// empty in the session, and an empty title gives the default caption.
TEST_F(UpdateWindowTest, ShowsTheOfferAndItsNotes) {
  struct Case {
    std::string title, notes, caption, shown, kept;
  } cases[] = {
      {"Vornetic--自动更新", "", "Vornetic--自动更新", "无说明", ""},
      {"", "修复\\n两处\\n错误", "vornetic——自动更新", "修复\n两处\n错误", "修复\r\n两处\r\n错误"},
      {"T", "one line", "T", "one line", "one line"},
  };
  for (const Case& c : cases) {
    set_offer({"vornetic"}, c.notes, "", c.title);
    UpdateWindow* window = load_window<UpdateWindow>(nullptr, false, session);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(window->version_label->text(), "2.0.0.1");
    EXPECT_EQ(window->notes_box->toPlainText().toStdString(), c.shown);
    EXPECT_TRUE(window->download_button->isEnabled());
    EXPECT_FALSE(window->progress_bar->isVisible());
    EXPECT_EQ(session.offer().notes, c.kept);
    window->close();
    flush_closed_windows();
  }
}

TEST_F(UpdateWindowTest, StartsByItselfOnlyForExactlyOne) {
  offer("vornetic", std::string(2048, 'n'), true);  // stays half-way while the window is checked
  // "1" comes last because its request stays in the server's list and would spoil the negative
  // checks of the other flags. "1 " shows that the flag is compared untrimmed.
  for (const char* flag : {"1 ", "true", "", "1"}) {
    set_offer({"vornetic"}, "", flag, "T");
    UpdateWindow* window = load_window<UpdateWindow>(nullptr, false, session);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const bool starts = std::string(flag) == "1";
    if (starts) {
      // The download starts asynchronously, so the request is awaited before the window's state is
      // read. The other flags have no such event to wait for and get one round of event processing
      // instead.
      ASSERT_TRUE(QTest::qWaitFor([&] { return requested("/xiaz/vornetic"); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window->download_button->isEnabled(), !starts) << flag;
    EXPECT_EQ(window->progress_bar->isVisible(), starts) << flag;
    // The file is held half-way, so a signature request seen here cannot have waited for the file
    // to be complete.
    EXPECT_EQ(requested("/xiaz/vornetic.minisig"), starts) << flag;
    window->close();
    flush_closed_windows();
  }
}

// The page's fields are version, file list, notes, start flag and a fifth text handed back to the
// caller. With the flag at 1 no button is pressed: helper.dll is installed under its own name, the
// last file waits as a .tmp, the script is run and the program ends with code 0.
TEST_F(UpdateWindowTest, AnAutomaticUpdateRunsFromTheCheckThreadToTheEnd) {
  serve_page("2.0.0.1|helper.dll,vornetic|新的\\n说明|1|x");
  offer("helper.dll", "new helper");
  offer("vornetic", "new program");
  std::string fifth;
  EXPECT_EQ(run_check(&fifth), "2.0.0.1");
  EXPECT_EQ(fifth, "x");
  EXPECT_EQ(applied(), 1);
  EXPECT_EQ(ended_with, 0);
  EXPECT_EQ(script_run, folder.file(kUpdateScriptName));
  EXPECT_TRUE(exists(script_run));
  EXPECT_EQ(read_bytes(folder.file("helper.dll")), "new helper");
  EXPECT_EQ(read_bytes(folder.file("vornetic.tmp")), "new program");
  EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");  // the script replaces it
  EXPECT_EQ(live_window<UpdateWindow>(), nullptr);
}

// The body has no end, so the download can finish only by being cut off. The signature belongs to
// other bytes, and the folder must hold nothing but the old program afterwards, without a partial
// .tmp.
TEST_F(UpdateWindowTest, AnEndlessLastFileIsStoppedAndNothingReplacesTheProgram) {
  serve_page("2.0.0.1|vornetic||1");
  TestResponse endless;
  endless.endless = true;
  server.set("/xiaz/vornetic", endless);
  server.set("/xiaz/vornetic.minisig",
             {200, publisher.sign_release("vornetic", "new program"), ""});
  ModalResponder responder;
  responder.answer_window([&](QWidget* window) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return update_window(window).refusal_label->isVisible(); }));
  });
  // The installation stage ran and refused; the program runs on.
  EXPECT_EQ(run_check(), "2.0.0.1");
  EXPECT_FALSE(ended_with.has_value());
  EXPECT_TRUE(script_run.empty());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"vornetic"});
  EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");
}

TEST_F(UpdateWindowTest, TheButtonsStartOrDecline) {
  struct Case {
    QPushButton* UpdateWindow::*button;
    const char* name;
    bool updates;
  } cases[] = {{&UpdateWindow::later_button, "按钮2", false},
               {&UpdateWindow::download_button, "按钮_更新", true}};
  // There is no fourth field, so the update does not start by itself and the clicked button alone
  // decides.
  serve_page("2.0.0.1|vornetic|notes");
  offer("vornetic", "new program");
  // Declining comes first: ended_with and the list of requests keep what the accepting case leaves
  // in them.
  for (const Case& c : cases) {
    ModalResponder responder;
    responder.answer_window([&](QWidget* window) {
      QTest::mouseClick(update_window(window).*c.button, Qt::LeftButton);
      // Accepting ends in the recorded program end, declining in a hidden window; waiting for
      // either lets one answer serve both cases.
      EXPECT_TRUE(QTest::qWaitFor([&] { return ended_with.has_value() || !window->isVisible(); }));
    });
    EXPECT_EQ(run_check(), c.updates ? "2.0.0.1" : "") << c.name;
    EXPECT_EQ(applied(), c.updates ? 1 : 0) << c.name;
    EXPECT_EQ(ended_with.has_value(), c.updates) << c.name;
    EXPECT_EQ(requested("/xiaz/vornetic"), c.updates) << c.name;
  }
}

// Each way an offered update is refused: the window says so, offers only closing, and the
// program stays as it was.
TEST_F(UpdateWindowTest, ARefusedUpdateSaysSoAndOffersOnlyClosing) {
  // Holds another key, so its signature covers the right bytes but does not come from the
  // publisher the session was set up with.
  test_support::Publisher stranger;
  // The result tells which stage refused. A failure of the last file still returns the version,
  // because the installation stage was reached; a failure of an earlier file ends the chain with
  // an empty result. The refusal text counts the files already installed, which is 1 in the third
  // case.
  struct Case {
    const char* what;
    std::string page;
    std::string helper_signature;  // empty: the publisher's
    bool program_altered;
    const char* says;
    const char* result;
  } cases[] = {
      {"the last file fails its check", "2.0.0.1|vornetic||1", "", true,
       "更新被拒绝，没有安装任何文件。", "2.0.0.1"},
      {"the first file's signature is not the publisher's", "2.0.0.1|helper.dll,vornetic||1",
       stranger.sign_release("helper.dll", "new helper"), false, "更新被拒绝，没有安装任何文件。",
       ""},
      {"the last file fails after another was installed", "2.0.0.1|helper.dll,vornetic||1", "",
       true, "更新被拒绝，程序没有被替换；此前已安装 1 个文件。", "2.0.0.1"},
  };
  for (const Case& c : cases) {
    // The third case installs helper.dll, and the flag belongs to the session all cases share, so
    // both are put back before each case.
    std::filesystem::remove(folder.file("helper.dll"));
    session.set_applied(false);
    serve_page(c.page);
    offer("helper.dll", "new helper");
    if (!c.helper_signature.empty())
      server.set("/xiaz/helper.dll.minisig", {200, c.helper_signature, ""});
    offer("vornetic", "new program");
    // Replaces the file after offer() has signed the real bytes. The altered text is also 11
    // characters long, so its size gives nothing away and only the signature check can refuse it.
    if (c.program_altered) server.set("/xiaz/vornetic", {200, "new progran", ""});
    // Copied out while the window is open, since it may no longer exist once run_check() returns.
    QString said, button;
    bool update_offered = true;
    ModalResponder responder;
    responder.answer_window([&](QWidget* window) {
      UpdateWindow& w = update_window(window);
      EXPECT_TRUE(QTest::qWaitFor([&] { return w.refusal_label->isVisible(); })) << c.what;
      said = w.refusal_label->text();
      button = w.later_button->text();
      update_offered = w.download_button->isVisible() || w.progress_bar->isVisible();
      QTest::mouseClick(w.later_button, Qt::LeftButton);
    });
    EXPECT_EQ(run_check(), c.result) << c.what;
    EXPECT_EQ(said.toStdString(), c.says) << c.what;
    EXPECT_EQ(button.toStdString(), "关闭") << c.what;
    EXPECT_FALSE(update_offered) << c.what;
    EXPECT_FALSE(ended_with.has_value()) << c.what;
    EXPECT_TRUE(script_run.empty()) << c.what;
    EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program") << c.what;
    std::vector<std::string> left = folder.entries();
    // helper.dll may rightly remain where it was installed before the refusal. Taking it out of
    // the list lets one expectation cover all cases: beside the old program no .tmp or signature
    // file is left.
    left.erase(std::remove(left.begin(), left.end(), std::string("helper.dll")), left.end());
    EXPECT_EQ(left, std::vector<std::string>{"vornetic"}) << c.what;
  }
}

TEST_F(UpdateWindowTest, ClosingTheWindowDuringADownloadEndsTheChain) {
  serve_page("2.0.0.1|vornetic");
  // The held response delivers 2048 of the 4096 bytes, which is the 50 percent awaited below.
  offer("vornetic", std::string(4096, 'p'), true);
  ModalResponder responder;
  responder.answer_window([&](QWidget* window) {
    QTest::mouseClick(update_window(window).download_button, Qt::LeftButton);
    auto* progress = update_window(window).progress_bar;
    // The progress timer shows half of the file, which is all the server sends for now.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->value() == 50; }, 20000));
    QTest::mouseClick(update_window(window).later_button, Qt::LeftButton);
  });
  EXPECT_EQ(run_check(), "");
  // The rest of the file is let go only after the check has returned, so closing the window cannot
  // have relied on the download finishing.
  server.release();
  EXPECT_EQ(applied(), 0);
  EXPECT_FALSE(ended_with.has_value());
  EXPECT_TRUE(script_run.empty());
  // What had arrived of the download goes with the chain.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"vornetic"});
}

TEST_F(UpdateWindowTest, AStartRemovesWhatAKilledUpdateLeft) {
  // The nested folder with a file in it needs a recursive removal; deleting an empty directory
  // would not be enough.
  std::filesystem::create_directories(folder.file("lsml/sub"));
  write_bytes(folder.file("lsml/sub/big.bin"), std::string(4096, 'x'));
  for (const char* name : {"vornetic.tmp", "new.zip.tmp", "a.dll.tmp", "a.dll.minisig.tmp"})
    write_bytes(folder.file(name), "cut");
  // It ends in .tmp as well but must survive, so the clean-up may not simply take everything with
  // that ending.
  write_bytes(folder.file(".kqbpz.ini.4242.0.tmp"), "another writer's");
  check_for_update(session, folder.path());  // no configuration: no check, only the clean-up
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{".kqbpz.ini.4242.0.tmp", "vornetic"}));
}

TEST_F(UpdateWindowTest, AnArchiveThatCannotBeUnpackedIsNamedAndTheProgramRunsOn) {
  serve_page("2.0.0.1|new.zip||1");
  // The signature is valid for these damaged bytes, so the archive passes the check and fails only
  // when it is unpacked.
  offer("new.zip", "damaged archive bytes");
  ModalResponder responder;
  // Keeps the update window open until the message has appeared. The message is a second modal
  // window with its own answer, given below.
  responder.answer_window([&](QWidget*) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !responder.messages().isEmpty(); }));
  });
  responder.answer_message(kButtonOk);
  EXPECT_EQ(run_check(), "2.0.0.1");
  EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("解压文件 new.zip 失败！")});
  EXPECT_FALSE(ended_with.has_value());
  // The chain has ended: neither the archive nor the unpack folder stays.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"vornetic"});
}

// Each page must be turned down before a window opens or a download begins. The first two cases
// offer nothing newer; the others carry a file list that is refused, an error status, or no answer
// at all.
TEST_F(UpdateWindowTest, NothingOfferedShowsNothing) {
  struct Case {
    const char* what;
    TestResponse page;
    bool reachable;
  } cases[] = {
      {"own version", {200, "1.2.0.0|vornetic", ""}, true},
      {"older version", {200, "1.1.0.0|vornetic||1", ""}, true},
      {"the database under its name", {200, "9.9.9.9|lumosj.mdb,vornetic|x|1", ""}, true},
      {"server error page", {500, "Internal Server Error", ""}, true},
      {"bad name", {200, "2.0.0.1|../vornetic", ""}, true},
      {"a help text as the program", {200, "2.0.0.1|help.txt||1", ""}, true},
      {"a library as the program", {200, "2.0.0.1|vornetic,a.dll||1", ""}, true},
      {"no page", {404, "", ""}, true},
      {"unreachable", {}, false},
  };
  // Stands in the program folder under the name one page offers, so a download that was wrongly
  // accepted would show as changed content.
  write_bytes(folder.file("lumosj.mdb"), "the attendance database");
  for (const Case& c : cases) {
    ModalResponder responder;
    server.set("/xiaz/lumosj.mdb", {200, "a signed readme", ""});
    server.set("/gxxt/Dgxsj.asp?id=17", c.page);
    const std::string address =
        c.reachable ? page_address()
                    : "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/gxxt/x";
    std::string fifth;
    // Called directly on the GUI thread, unlike run_check(): no window is expected, so nothing
    // needs this thread meanwhile.
    EXPECT_EQ(fetch_update_info(session, kProgramVersion, address, server.base_url() + "/xiaz/",
                                "title", fifth),
              "")
        << c.what;
    EXPECT_TRUE(responder.shown().empty()) << c.what;
    EXPECT_FALSE(requested("/xiaz/lumosj.mdb.minisig")) << c.what;
  }
  EXPECT_EQ(read_bytes(folder.file("lumosj.mdb")), "the attendance database");
}

TEST_F(UpdateWindowTest, TheCheckAsksOnlyWithAnAddressAndAKey) {
  // The page names no newer version, so even the case that asks opens no window; the request
  // itself is the evidence.
  serve_page("1.2.0.0|vornetic");
  struct Case {
    const char* what;
    std::string config;
    bool asks;
  } cases[] = {
      {"no key", "update_server_address=" + server.base_url() + "\r\nupdate_program_number=17\r\n",
       false},
      {"no address", "update_public_key=" + publisher.public_key_line() + "\r\n", false},
      {"an old raw key",
       "update_server_address=" + server.base_url() +
           "\r\nupdate_program_number=17\r\nupdate_public_key=" + std::string(64, 'a') + "\r\n",
       false},
      {"both",
       "update_server_address=" + server.base_url() +
           "/\r\nupdate_program_number=17\r\nupdate_public_key=" + publisher.public_key_line() +
           "\r\n",
       true},
  };
  // The case that asks has to stay last, because its request remains in the server's list. Its
  // address ends in a slash, yet the target must still contain a single one.
  for (const Case& c : cases) {
    write_bytes(folder.file(kProgramConfigFileName), "[config]\r\n" + c.config);
    ModalResponder responder;
    check_for_update(session, folder.path());
    EXPECT_EQ(requested("/gxxt/Dgxsj.asp?id=17"), c.asks) << c.what;
    EXPECT_TRUE(responder.shown().empty()) << c.what;
  }
}

// A window handed no session checks nothing: only the check with a session asks the server.
TEST_F(UpdateWindowTest, AStartWithoutASessionChecksNothing) {
  write_bytes(folder.file(kProgramConfigFileName),
              "[config]\r\nupdate_server_address=" + server.base_url() +
                  "\r\nupdate_program_number=17\r\nupdate_public_key=" +
                  publisher.public_key_line() + "\r\n");
  serve_page("1.2.0.0|vornetic");
  // Runs before the real start on the same folder, so a request it made would appear as a second
  // target in the final comparison.
  start_update_check(nullptr, folder.path());
  auto program_share = std::make_shared<UpdateSession>();
  start_update_check(program_share, folder.path());
  ASSERT_TRUE(
      test_support::wait_until([&] { return program_share->offer().newest_version == "1.2.0.0"; }));
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/gxxt/Dgxsj.asp?id=17"});
}

TEST_F(UpdateWindowTest, ACheckStillWaitingOnTheServerKeepsItsSessionPastTheProgramsEnd) {
  write_bytes(folder.file(kProgramConfigFileName),
              "[config]\r\nupdate_server_address=" + server.base_url() +
                  "\r\nupdate_program_number=17\r\nupdate_public_key=" +
                  publisher.public_key_line() + "\r\n");
  // Nothing newer, so no window: the check only writes the newest version into the session.
  TestResponse page{200, "1.2.0.0|vornetic", ""};
  // Keeps the check waiting in the middle of the answer until release(), which fixes the moment at
  // which the program lets go of the session.
  page.hold = true;
  server.set("/gxxt/Dgxsj.asp?id=17", page);
  auto program_share = std::make_shared<UpdateSession>();
  const std::weak_ptr<UpdateSession> watched = program_share;
  start_update_check(program_share, folder.path());
  // Without this wait the session could be dropped before the check had even reached the server,
  // and the test would not cover a check in progress.
  ASSERT_TRUE(test_support::wait_until([&] { return requested("/gxxt/Dgxsj.asp?id=17"); }));
  // The program's exit routine, while the page is still on its way.
  program_share->end_downloads();
  // From here on the check's own shared pointer alone keeps the session alive; the weak pointer
  // observes that without adding an owner.
  program_share.reset();
  EXPECT_FALSE(watched.expired()) << "the waiting check holds it";
  server.release();
  EXPECT_TRUE(test_support::wait_until([&] { return watched.expired(); }))
      << "freed once the check is done";
}

}  // namespace
}  // namespace vn
