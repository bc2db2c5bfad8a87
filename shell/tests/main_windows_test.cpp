/*
 * Exercises the shell's windows inside a Qt application. The fixture gives each test its own
 * temporary directory as the current directory and points ORVANE_WINDIR at a "windows" path inside
 * it. It then declares every window and creates them all before the test body runs. Messages are
 * recorded in `prompts`, and modal dialogs go to ScopedModalDriver callbacks, so nothing waits for
 * a user. The tests check the declared order and captions, the parameter file orbelimg.dat written
 * when a main window is shown, which tool each button opens, the `closed` callback from
 * ShowMainWindow, and that the built program prints help and version with no display.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/EditSatelliteTransponder.h"
#include "shell/EditSatTp.h"
#include "shell/KoreaIRDTool.h"
#include "shell/encoder_parameter_file.h"
#include "shell/window_set.h"
#include "transfer/simpleupload.h"
#include "ui/app_context.h"
#include "ui/tests/qt_app.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A missing file opens in a failed state and yields an empty
// string, so a comparison fails instead of throwing.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the expected file content: every parameter line followed by "\r\n", the last one
// included. Two lines "a" and "b" give "a\r\nb\r\n".
std::string ExpectedParameterFile() {
  std::string text;
  for (auto line : orvane::encoder::kParameterLines) text += std::string(line) + "\r\n";
  return text;
}

class MainWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // mkdtemp rewrites the trailing XXXXXX in place inside `t`, and the pointer it returns names
    // the directory it created.
    std::string t = (fs::temp_directory_path() / "orvane-shell-XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
    previous_ = fs::current_path();
    // The current directory moves into the temporary one because the editor's LastestTP.Dat is
    // checked relative to it. TearDown switches back before deleting the directory.
    fs::current_path(dir_);
    // Tests read orbelimg.dat from winDir, the path handed to the windows through ORVANE_WINDIR.
    winDir = dir_ / "windows";
    ::setenv("ORVANE_WINDIR", winDir.c_str(), 1);
    // Declaration order becomes the registry order checked below. CreateAll then builds every
    // window, so each test starts with all of them existing and hidden.
    orvane::shell::DeclareWindows(app);
    app.windows().CreateAll();
  }
  void TearDown() override {
    // The windows go first, before the environment and directory they were made with are undone.
    app.windows().Clear();
    ::unsetenv("ORVANE_WINDIR");
    fs::current_path(previous_);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  orvane::ui::WindowRegistry& Windows() { return app.windows(); }

  orvane::ui::AppContext app;
  orvane::ui::RecordingPrompts prompts;
  // Declared after app and prompts, so it is built after both and destroyed before them.
  orvane::ui::ScopedPrompts scoped_{app, prompts};
  fs::path winDir;

 private:
  fs::path dir_, previous_;
};

}  // namespace

TEST_F(MainWindows, AllWindowsAreCreatedInOrderBeforeAnyIsShown) {
  // Order and captions follow DeclareWindows. The editor windows and the selection window come
  // from the editor's declare functions.
  const std::vector<std::pair<QString, QString>> expected = {
      {"TfrmIRDTool", "IRD Tool"},
      {"TfrmKoreaIRDTool", "IRD Tool"},
      {"TfrmEditSatTP", "None"},
      {"TfrmEditSatelliteInfomation", "Satellite Information"},
      {"TfrmEditTransponderInfo", "Transponder Infomation"},
      {"TfrmEditDigitalChannel", "Digital Channel Infomation"},
      {"TfrmAnalogChannelInfomation", "Analog Channel Infomation"},
      {"TfrmIRDUploader", "Upload picture"},
      {"TfrmIrdDownload", "Download"},
      {"TfrmKeySetting", "Key Setting Tool"},
      {"TfrmSimpleupload", "Upload data"},
      {"TfrmSelectSatelliteList", "Select satellites to download"},
  };
  const auto& entries = Windows().entries();
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Classes of other folders carry their namespace.
    EXPECT_EQ(entries[i].className.split("::").back(), expected[i].first);
    EXPECT_EQ(entries[i].caption, expected[i].second);
    QWidget* w = entries[i].window.get();
    ASSERT_NE(w, nullptr) << i;
    // The registry's className is the full Qt meta class name, namespace included.
    EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), entries[i].className);
    EXPECT_EQ(w->windowTitle(), expected[i].second);
    // CreateAll must not show anything.
    EXPECT_FALSE(w->isVisible()) << i;
  }
  EXPECT_FALSE(fs::exists(winDir / "orbelimg.dat"));  // nothing shown, nothing written
}

TEST_F(MainWindows, ShowingTheMainWindowWritesTheParameterFileOnce) {
  auto* main = &Windows().Get<TfrmIRDTool>();
  EXPECT_EQ(main->size(), QSize(645, 56));
  // The memo is filled at construction and kept hidden inside the main window.
  EXPECT_EQ(main->Memo1->toPlainText().split('\n').size(), 55);
  EXPECT_FALSE(main->Memo1->isVisibleTo(main));
  main->show();
  // Showing is what writes the parameter file; before any show, the first test found no file.
  EXPECT_EQ(Read(winDir / "orbelimg.dat"), ExpectedParameterFile());
  EXPECT_TRUE(main->btnOrvane->isEnabled());
  EXPECT_TRUE(main->btnIRDUpload->isEnabled());

  // The editor opens modally from the main window; coming back does not write the file again.
  fs::remove(winDir / "orbelimg.dat");
  int shown = 0;
  {
    // The callback runs in place of a blocking modal loop. It shows and hides the dialog as a user
    // would and counts the calls.
    orvane::ui::ScopedModalDriver driver(app, [&](QDialog& d) {
      ++shown;
      d.show();
      EXPECT_EQ(&d, &Windows().Get<TfrmEditSatTP>());
      d.hide();
    });
    main->btnOrvane->click();
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(prompts.Messages(), QStringList{"File not found"});  // the editor's import: no index here
  EXPECT_FALSE(fs::exists(winDir / "orbelimg.dat"));

  main->btnProgreamExit->click();
  // The exit button hides the main window.
  EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindows, AParameterFileErrorIsShownAndTheWindowStaysUsable) {
  // Creates a regular file named plain, then sets ORVANE_WINDIR to plain/sub. No directory can
  // exist below a file, so writing the parameter file has to fail.
  std::ofstream(winDir.parent_path() / "plain") << "x";
  ::setenv("ORVANE_WINDIR", (winDir.parent_path() / "plain" / "sub").c_str(), 1);
  auto* main = &Windows().Get<TfrmIRDTool>();
  main->show();
  // Exactly one message is expected, and it is an error. The window still shows and its buttons
  // stay enabled.
  ASSERT_EQ(prompts.Messages().size(), 1);
  EXPECT_EQ(prompts.log[0].kind, orvane::ui::MessageKind::Error);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->btnOrvane->isEnabled());
  main->hide();
}

TEST_F(MainWindows, TheSecondMainWindowReachesItsFourTools) {
  auto* korea = &Windows().Get<TfrmKoreaIRDTool>();
  EXPECT_EQ(korea->size(), QSize(573, 66));
  EXPECT_EQ(korea->btnOrvane->text(), "Edit TP/SAT");
  korea->show();
  EXPECT_EQ(Read(winDir / "orbelimg.dat"), ExpectedParameterFile());
  struct Case {
    QPushButton* button;
    const char* opens;
  };
  // Windows from other folders are found under their namespace-qualified class names.
  const Case cases[] = {{korea->btnOrvane, "TfrmEditSatTP"},
                        {korea->btnIRDUpload, "orvane::pictures::TfrmIRDUploader"},
                        {korea->btnIRDDownload, "orvane::transfer::TfrmIrdDownload"},
                        {korea->btnKeySetting, "orvane::keysetting::TfrmKeySetting"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(c.button->isEnabled()) << c.opens;
    QDialog* shown = nullptr;
    // The driver only records the dialog it is given. Nothing is shown, so the next case starts
    // clean.
    orvane::ui::ScopedModalDriver driver(app, [&](QDialog& d) { shown = &d; });
    c.button->click();
    EXPECT_EQ(shown, &Windows().Find(QString::fromLatin1(c.opens))) << c.opens;
  }
  korea->btnProgreamExit->click();
  EXPECT_FALSE(korea->isVisible());
}

// The program shows one main window; closing that one ends it, opening and closing tools does not.
TEST_F(MainWindows, TheShownMainWindowEndsTheProgramWhenItCloses) {
  // false shows TfrmIRDTool and true shows TfrmKoreaIRDTool; the other main window must stay
  // hidden.
  for (bool allTools : {false, true}) {
    SCOPED_TRACE(allTools);
    // Each round rebuilds the windows, so it starts from freshly created, hidden ones.
    Windows().Clear();
    orvane::shell::DeclareWindows(app);
    Windows().CreateAll();
    int ended = 0;
    QWidget* shown = &orvane::shell::ShowMainWindow(app, allTools, [&] { ++ended; });
    QWidget* main = &Windows().Get<TfrmIRDTool>();
    QWidget* korea = &Windows().Get<TfrmKoreaIRDTool>();
    QWidget* other = allTools ? main : korea;
    EXPECT_EQ(shown, allTools ? korea : main);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(other->isVisible());
    {
      orvane::ui::ScopedModalDriver driver(app, [](QDialog& d) {
        d.show();
        d.hide();
      });
      // Opening and hiding a tool dialog must not count as the main window closing.
      shown->findChild<QPushButton*>("btnIRDUpload")->click();
    }
    EXPECT_EQ(ended, 0);
    // The exit button hides the shown window from within the program, which is the kind of hide
    // that ends it.
    shown->findChild<QPushButton*>("btnProgreamExit")->click();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(ended, 1);
  }
}

TEST_F(MainWindows, SoftwareUpdateOpensInMode0FromTheMainWindowAndMode1FromTheEditor) {
  using orvane::transfer::TfrmSimpleupload;
  auto* main = &Windows().Get<TfrmIRDTool>();
  main->show();
  ASSERT_TRUE(main->btnIRDDownload->isEnabled());
  std::vector<int> modes;
  // Records the UpdateMode of every modal upload window, in call order.
  orvane::ui::ScopedModalDriver driver(app, [&](QDialog& d) {
    if (auto* w = qobject_cast<TfrmSimpleupload*>(&d)) modes.push_back(w->UpdateMode);
  });
  // From the main window, this button asks for mode 0.
  main->btnIRDDownload->click();

  auto* editor = &Windows().Get<TfrmEditSatTP>();
  ASSERT_TRUE(editor->Button3->isEnabled());
  // The editor's button asks for mode 1, and LastestTP.Dat is in the current directory afterwards.
  editor->Button3->click();
  EXPECT_EQ(modes, (std::vector<int>{0, 1}));
  EXPECT_EQ(fs::file_size("LastestTP.Dat"), 65536u);
  EXPECT_EQ(editor->windowTitle(), "");  // the save dialog's file name, empty before any Save
  main->hide();
}

// Help and version are text: they need no display. (The environment is emptied of every way to one.)
TEST(Program, HelpAndVersionWorkWithoutADisplay) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c :
       {Case{"--help", "--all-tools"}, Case{"-h", "--version"}, Case{"--version", "Orvane "}}) {
    // env -u drops every variable that could name a display. timeout stops a hung run after 20
    // seconds, and 2>&1 also captures usage text written to stderr.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 ") +
        ORVANE_PROGRAM_PATH + " " + c.args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    // Reads until the pipe reports end of file.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    // pclose returns a wait status; a run that was killed or ended by timeout fails this check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.args << "\n" << out;
    // Each argument has a phrase it must print: --help must mention --all-tools, -h must mention
    // --version, and --version must print "Orvane ".
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
}
