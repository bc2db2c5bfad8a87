/*
 * Fills the window registry in a fixed order and shows the program's one main window.
 * DeclareWindows has to run before the registry creates windows. It also sets app.softwareUpdate,
 * which fetches the upload window, sets its mode and shows it modally. ShowMainWindow shows the
 * Korea tool window when allTools is set and the IRD tool window otherwise. It attaches a
 * ClosedWatcher that calls `closed` when the program hides that window.
 */
#include "shell/window_set.h"

#include <QEvent>
#include <QObject>

#include "editor/editor_windows.h"
#include "keysetting/KeySetting.h"
#include "pictures/UploadMain.h"
#include "shell/EditSatTp.h"
#include "shell/KoreaIRDTool.h"
#include "transfer/DownloadMain.h"
#include "transfer/simpleupload.h"
#include "ui/app_context.h"

namespace orvane::shell {

namespace {

// Runs `closed` when the watched window is hidden by the program (closed), not when the window system hides
// it (minimised).
class ClosedWatcher : public QObject {
 public:
  // Parented to the window, so it is deleted together with it.
  ClosedWatcher(QWidget* window, std::function<void()> closed) : QObject(window), closed_(std::move(closed)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous() && closed_) closed_();
    // The base filter returns false, so the Hide event still reaches the window.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closed_;
};

}  // namespace

QWidget& ShowMainWindow(ui::AppContext& app, bool allTools, std::function<void()> closed) {
  auto& r = app.windows();
  // The cast gives both arms of the conditional the type QWidget&.
  QWidget& w = allTools ? static_cast<QWidget&>(r.Get<TfrmKoreaIRDTool>()) : r.Get<TfrmIRDTool>();
  new ClosedWatcher(&w, std::move(closed));
  w.show();
  return w;
}

void DeclareWindows(ui::AppContext& app) {
  using orvane::keysetting::TfrmKeySetting;
  using orvane::pictures::TfrmIRDUploader;
  using orvane::transfer::TfrmIrdDownload;
  using orvane::transfer::TfrmSimpleupload;
  // Mode 0 from the main window (a software image), mode 1 from the editor (the saved channel data).
  app.softwareUpdate = [&app](int mode) {
    auto& w = app.windows().Get<TfrmSimpleupload>();
    w.SetUpdateMode(mode);
    app.ShowModal(w);
  };
  auto& r = app.windows();
  r.Declare<TfrmIRDTool>(QStringLiteral("IRD Tool"));
  r.Declare<TfrmKoreaIRDTool>(QStringLiteral("IRD Tool"));
  editor::DeclareEditorWindows(app);
  r.Declare<TfrmIRDUploader>(QStringLiteral("Upload picture"));
  r.Declare<TfrmIrdDownload>(QStringLiteral("Download"));
  r.Declare<TfrmKeySetting>(QStringLiteral("Key Setting Tool"));
  r.Declare<TfrmSimpleupload>(QStringLiteral("Upload data"));
  editor::DeclareSelectionWindow(app);
}

}  // namespace orvane::shell
