// Orvane: creates every window once, in order, shows the main window and runs until it closes.
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <string_view>

#include "shell/window_set.h"
#include "ui/app_context.h"

namespace {

struct Options {
  QCommandLineParser parser;
  QCommandLineOption allTools{
      QStringLiteral("all-tools"),
      QStringLiteral(
          "Show the second main window instead of the usual one: besides the editor and the picture "
          "tool it reaches the data area download tool (IRD Download) and the key setting tool.")};

  Options() {
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    parser.setApplicationDescription(
        QStringLiteral("Maintenance tool for the satellite receiver: channel database editor, pictures, "
                       "software update."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(allTools);
  }
};

// Help and version are text only: they are answered without a display, which a window would need.
bool AsksForTextOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForTextOnly(argc, argv)) {
    QCoreApplication text(argc, argv);
    Options options;
    options.parser.process(text);  // prints and ends the process
    return 0;
  }
  QApplication app(argc, argv);
  // Hidden tool windows must not keep the program alive once the main window is gone.
  QApplication::setQuitOnLastWindowClosed(true);
  Options options;
  options.parser.process(app);

  // Everything the windows share for this run; it deletes the windows before the application goes.
  orvane::ui::AppContext context;
  orvane::shell::DeclareWindows(context);
  context.windows().CreateAll();
  // The program ends when the window it shows closes, whichever of the two that is.
  orvane::shell::ShowMainWindow(context, options.parser.isSet(options.allTools),
                                [] { QApplication::quit(); });
  return QApplication::exec();
}
