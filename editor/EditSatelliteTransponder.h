// The channel database editor window: satellites, the transponders of the current satellite and the channels
// of the current transponder side by side; file commands, the SatCoDX import and download, and the pop-up
// menus of the three lists. The algorithms live in editor_core and what is current in EditorState; the lists'
// models follow every change of the model; this class owns the components.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channeldb/records.h"
#include "editor/database_find.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QUndoStack;
class OrvaneListBox;
class TfrmEditSatelliteInfomation;
class TfrmEditTransponderInfo;
class TfrmEditDigitalChannel;
class TfrmAnalogChannelInfomation;
class TfrmSelectSatelliteList;
namespace orvane::ui {
class AppContext;
}
namespace orvane::editor {
class DatabaseChanges;
class FindBar;
class SatelliteListModel;
class TransponderListModel;
class ChannelListModel;
}  // namespace orvane::editor

namespace orvane::satcodx {
struct DownloadBuffer;
struct DownloadReport;
}  // namespace orvane::satcodx

class TfrmEditSatTP : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmEditSatTP(orvane::ui::AppContext& app, QWidget* parent = nullptr);
  ~TfrmEditSatTP() override;

  // ---- Handlers ----
  void FormActivate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Bysatcodx1Click();
  void DownloadandLoad1Click();
  void Open1Click();
  void Saveas1Click();
  void Exut1Click();
  void SelectDuplicates1Click();
  void ExportCSV1Click();
  void Comparewith1Click();
  void Import1Click();
  // A match of the find bar: its satellite, transponder and channel become current, their rows selected.
  void findBarMatchChosen(orvane::editor::FindMatch match);

  void lbSatelliteNameListMouseDown(Qt::MouseButton button, QPoint globalPosition);
  void lbSatelliteNameListKeyUp();
  void lbTransponderListMouseDown(Qt::MouseButton button, QPoint globalPosition);
  void lbTransponderListKeyUp();
  void lbManualAnalogChannelListMouseDown(Qt::MouseButton button, QPoint globalPosition);
  void lbSatelliteNameListDragDrop(int row);
  void lbTransponderListDragDrop(int row);
  void lbManualAnalogChannelListDragDrop(int row);

  // Satellite pop-up menu.
  void Edit1Click();
  void Add3Click();
  void Delete1Click();
  void Move2Click();
  void Sortbyname1Click();
  void Sortbydegree2Click();
  // Transponder pop-up menu.
  void pmEditTransponderClick();
  void Add2Click();
  void DeleteTpClick();
  void Move1Click();
  void Sortbyfrequency1Click();
  void SorybyKUC1Click();
  void SortbyAD1Click();
  void SortbyDA1Click();
  void CopyAllTPs1Click();
  void PasteTPs1Click();
  // Channel pop-up menu.
  void Edit2Click();
  void Add1Click();
  void Delete2Click();
  void Move3Click();

  // ---- State, for the handlers and for tests ----
  int currentSatellite() const { return state_.Satellite(); }
  int currentTransponder() const { return state_.Transponder(); }
  bool currentTransponderIsAnalog() const { return state_.TransponderIsAnalog(); }
  int dragMode() const { return state_.Drag(); }
  const std::vector<int>& satelliteRowSlots() const;
  const DATABASESATELLITEINFO& transponderClipboard() const { return state_.Clipboard(); }
  // Whether a menu or pop-up opens its menus for real; tests turn it off and call the handlers.
  bool showPopupMenus = true;
  // The pop-up menu the last right click or pop-up key asked for (also when showPopupMenus is off).
  QMenu* lastPopupMenu() const { return lastPopup_; }
  // The caption without the modified mark, and whether edits are unsaved.
  QString caption() const { return caption_; }
  bool hasUnsavedEdits() const;
  // Where the model came from. Showing the editor imports the downloaded data again only over the import's
  // own model while it is unedited; a model opened from or saved to a file, or edited, is the user's and
  // stays.
  enum class ModelSource { Import, File };
  ModelSource modelSource() const { return source_; }
  // Sizes of what the undo history keeps, in bytes.
  std::size_t UndoHistoryBytes() const;

  // The models behind the three lists.
  orvane::editor::SatelliteListModel* satelliteModel() const { return satellites_; }
  orvane::editor::TransponderListModel* transponderModel() const { return transponders_; }
  orvane::editor::ChannelListModel* channelModel() const { return channels_; }

  // The lists follow every step by themselves. These show the model again after it was changed outside the
  // steps (all satellites, then the transponders of the first row; or with `place` current as far as it still
  // exists), and make a satellite (the channels of its transponder 0) or a transponder current.
  void RefillSatelliteList();
  void ShowPlace(const orvane::editor::EditorPlace& place);
  void RefillTransponderList(int satelliteSlot);
  void RefillChannelList(int satelliteSlot, int transponderSlot);
  void UpdateStatusLine();

  // ---- Components ----
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Open1;
  QAction* Saveas1;
  QAction* ExportCSV1;
  QAction* Comparewith1;
  QAction* Import1;  // "Import...": today's channel data through the import preview
  QAction* Exut1;
  QAction* Find1;      // Ctrl+F: the find bar
  QAction* FindNext1;  // F3
  orvane::editor::FindBar* findBar = nullptr;
  QMenu* Edit3;
  QAction* Undo1;
  QAction* Redo1;
  QUndoStack* undoStack;
  QMenu* SatCoDX1;
  QAction* Bysatcodx1;
  QAction* DownloadandLoad1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QLabel* pnSatelliteList;
  OrvaneListBox* lbSatelliteNameList;
  QLabel* pnTransponderList;
  OrvaneListBox* lbTransponderList;
  QLabel* pnManualAnalogChannelList;
  OrvaneListBox* lbManualAnalogChannelList;
  QLabel* pnStatusInfo;
  QMenu* pmSatelliteList;
  QAction* Edit1;
  QAction* Add3;
  QAction* Delete1;
  QAction* Move2;
  QAction* Sortbyname1;
  QAction* Sortbydegree2;
  QMenu* pmTransponderPopupMenu;
  QAction* pmEditTransponder;
  QAction* Add2;
  QAction* DeleteTp;
  QAction* Move1;
  QAction* Sortbyfrequency1;
  QAction* SorybyKUC1;
  QAction* SortbyAD1;
  QAction* SortbyDA1;
  QAction* CopyAllTPs1;
  QAction* PasteTPs1;
  QAction* SelectDuplicates1;
  QMenu* pmManualAnalogChannel;
  QAction* Edit2;
  QAction* Add1;
  QAction* Delete2;
  QAction* Move3;

  // The save dialog's file name, as the last Save left it ("Update channel data" shows it as the caption).
  QString SaveDialog1FileName;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  orvane::ui::AppContext& app_;
  DATABASESATELLITETABLE& db();
  DATABASESATELLITEINFO& satellite();
  DATABASETRANSPONDERINFO& transponder();

  // Follows a change of the model: what is current, the lists right of the change, the status line.
  void DatabaseChanged(const orvane::editor::DatabaseChange& change);
  // The transponder and channel lists show the current satellite and transponder.
  void ShowCurrentSatellite();
  void ShowCurrentTransponder();
  void MakeSatelliteCurrent();
  void MakeTransponderCurrent();
  void RunImport();
  void PlaceComponents(int width, int height);
  // Caption handling: the caption as the commands set it, with the modified mark added while edits are
  // unsaved.
  void SetCaption(const QString& caption);
  void UpdateCaption();
  // Asks whether to save unsaved edits before they are replaced; false when the user cancels (or the save
  // was cancelled or failed). True at once when nothing is unsaved. Discard leaves them to the load that
  // follows, or, when `closing`, drops them at once (DiscardEdits).
  bool MaySetEditsAside(bool closing = false);
  // The model back to what was last loaded or saved, so that the next showing neither asks about the edits
  // again nor shows them again.
  void DiscardEdits();
  // Opens a database file into the model (refusing one that is not sound, with a message); true when opened.
  bool OpenFile(const QString& path);
  // Before the import that ends a download: true at once when every listing was fetched; otherwise says, per
  // satellite, what was fetched and why the others failed, and asks whether to import anyway.
  bool MayImportAfter(const orvane::satcodx::DownloadReport& report);
  // Save through the save dialog; true when the chosen file was written.
  bool SaveWithDialog();
  orvane::editor::EditorPlace Place() const { return state_.Place(); }
  void Push(std::unique_ptr<orvane::editor::ModelCommand> command);
  // A command that found nothing to change makes no step, but shows the list it works on anew all the same (a
  // sort, move or delete refills its list, a saved record is shown again).
  void ShowAnew(const orvane::editor::DatabaseChange& change);
  // A step that replaced the whole model: pushed as done and marked as matching what was loaded.
  void PushLoaded(const std::string& before, const QString& text);
  // A step that reworks the current satellite's transponders, or the current transponder's channels: worked
  // on a copy, kept when it changed something.
  void ChangeSatellite(const QString& text, const std::function<void(DATABASESATELLITEINFO&)>& change);
  void ChangeTransponder(const QString& text, const std::function<void(DATABASETRANSPONDERINFO&)>& change);
  void OpenPopup(OrvaneListBox* list, QMenu* menu, QPoint globalPosition, bool evenWhenEmpty);
  void StartMove(OrvaneListBox* list, orvane::editor::DragMode mode);
  // Converts and saves; false when nothing was written (the user was told why, or chose so). `reportLosses`:
  // what the file cannot hold is said first, and written only on the user's word. `keepPrevious`: a file
  // already there is first copied to NAME.bak, and nothing is written when that copy cannot be made.
  bool SaveTo(const QString& path, bool reportLosses, bool keepPrevious = false);
  template <class Order>
  void SortSatellites(Order order, const QString& text);
  template <class Sort>
  void SortTransponders(Sort sort, const QString& text);

  // The record dialogs' calling order: a record's values in (or, to add one, Clear), shown modally; whether
  // it was saved.
  template <class Dialog, class Record>
  bool Saved(Dialog& dialog, const Record& record);
  template <class Dialog>
  bool Saved(Dialog& dialog);
  // A channel (nullptr: a new one) through the dialog of the current transponder's kind, analog or digital;
  // what the editor stores, or nothing when the dialog was not saved.
  std::optional<DATABASECHANNELINFO> ChannelDialog(const DATABASECHANNELINFO* channel);
  TfrmEditSatelliteInfomation* satelliteDialog() const;
  TfrmEditTransponderInfo* transponderDialog() const;
  TfrmEditDigitalChannel* digitalDialog() const;
  TfrmAnalogChannelInfomation* analogDialog() const;
  TfrmSelectSatelliteList* selectionWindow() const;

  orvane::editor::EditorState state_;
  // The one change signal of the model; the lists' models follow it (the satellite model maps its rows to
  // slots).
  orvane::editor::DatabaseChanges* changes_ = nullptr;
  orvane::editor::SatelliteListModel* satellites_ = nullptr;
  orvane::editor::TransponderListModel* transponders_ = nullptr;
  orvane::editor::ChannelListModel* channels_ = nullptr;
  std::unique_ptr<orvane::satcodx::DownloadBuffer> downloadBuffer_;
  QMenu* lastPopup_ = nullptr;
  QString caption_;
  bool holdCaption_ = false;
  ModelSource source_ = ModelSource::Import;
  QString sourceFile_;         // the file of a model from a file
  bool reloadOnShow_ = false;  // discarded edits whose loaded model has left the history: load it again
  // Snapshots of the whole model, for the steps that replace it; kept so that their storage is reused.
  std::string snapshotBefore_, snapshotScratch_;  // while a load pushes its step, so the caption changes once
};
