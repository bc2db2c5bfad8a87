/*
 * The channel database editor window shows three linked lists: the satellites, the current
 * satellite's transponders and the current transponder's channels, with menus, pop-ups, drag and
 * drop and a find bar. An edit that changes the model becomes a command pushed on the undo stack,
 * built with changes_ and the DatabaseChange it stands for. The list models and then
 * DatabaseChanged follow each reported change, and state_ decides what must be shown again.
 * Opening a file, an import or a download replaces the whole model as one step that is marked
 * clean, so the caption's unsaved mark follows the stack's clean state. Unsaved edits are asked
 * about before anything replaces them or the window closes.
 */
#include "editor/EditSatelliteTransponder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QUndoStack>
#include <algorithm>
#include <exception>

#include "common/file_io.h"
#include "common/latin1.h"
#include "editor/AnalogChannelInfomation.h"
#include "editor/EditDigitalChannel.h"
#include "editor/EditSatelliteInfomation.h"
#include "editor/EditTransponderInfo.h"
#include "editor/ImportPreview.h"
#include "editor/SelectDownSatelliteList.h"
#include "editor/database_files.h"
#include "editor/database_find.h"
#include "editor/editor_core.h"
#include "editor/editor_tools.h"
#include "editor/list_box.h"
#include "editor/list_models.h"
#include "editor/model_snapshot.h"
#include "editor/record_adapters.h"
#include "satcodx/satcodx_download.h"
#include "satcodx/satcodx_import.h"
#include "ui/app_context.h"
#include "urlfetch/include/quonel.h"

namespace core = orvane::editor;
using orvane::ui::SaveChoice;

namespace {

// The designed window size in pixels, which is also the minimum size.
constexpr int kWidth = 758;
constexpr int kHeight = 595;
constexpr int kMargin = 6;
// The buttons share one row at top 30: button i starts at 6 + i × (170 + 6), so the third button
// starts at 358.
constexpr int kButtonTop = 30;
constexpr int kButtonHeight = 30;
constexpr int kButtonWidth = 170;
// Captions start under the buttons at 30 + 30 + 6 = 66, and the lists start under the captions at
// 66 + 24 + 2 = 92.
constexpr int kCaptionTop = kButtonTop + kButtonHeight + kMargin;
constexpr int kCaptionHeight = 24;
constexpr int kListTop = kCaptionTop + kCaptionHeight + 2;
constexpr int kStatusHeight = 24;
// These are the widths at the designed size; the channel list gets the rest, 758 − 4 × 6 − 290 −
// 212 = 232.
constexpr int kSatelliteWidth = 290;
constexpr int kTransponderWidth = 212;
// Of the width the window gains when it grows, the satellite list takes 2/5, the transponder list 1/4 and the
// channel list the rest; the lists take all of the height it gains.
constexpr int kSatelliteShare = 40;
// The shares round down in integer division, and the channel list takes what is left, so nothing
// is lost: with 3 pixels extra the satellite list gains 1, the transponder list 0 and the channel
// list 2.
constexpr int kTransponderShare = 25;
// The undo history keeps this many steps.
constexpr int kUndoSteps = 100;

// Asked by MaySetEditsAside whenever unsaved edits would be replaced or the window would close.
constexpr char kSaveQuestion[] = "The channel database has changes that are not saved. Save them first?";

// Turns a Latin-1 byte string from the database or the core into a QString for captions and the
// status line.
QString Latin1(const std::string& s) {
  return orvane::text::FromLatin1(s);
}

// Makes a raised, centred caption label in the caption row; PlaceComponents later sets its left
// and width again as the window grows.
QLabel* CaptionPanel(QWidget* parent, const char* name, const char* caption, int left, int width) {
  auto* panel = new QLabel(QString::fromLatin1(caption), parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setGeometry(left, kCaptionTop, width, kCaptionHeight);
  return panel;
}

// The working cursor while a sort runs.
struct WaitCursor {
  // The cursor is set on construction and cleared on destruction, so each return from a sort,
  // including an early one, restores it.
  explicit WaitCursor(QWidget* w) : widget(w) { widget->setCursor(Qt::BusyCursor); }
  ~WaitCursor() { widget->unsetCursor(); }
  QWidget* widget;
};

}  // namespace

// Builds every child widget, menu, model and connection; state_ is made from the program's
// database, and the download buffer lives as long as the window.
TfrmEditSatTP::TfrmEditSatTP(orvane::ui::AppContext& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      state_(app.program().database),
      downloadBuffer_(std::make_unique<orvane::satcodx::DownloadBuffer>()) {
  setObjectName(QStringLiteral("frmEditSatTP"));
  // The caption stays "None" until a file, an import or a download gives it one.
  caption_ = QStringLiteral("None");
  setWindowTitle(caption_);
  // The designed size is the first and the smallest; the lists grow with the window.
  setMinimumSize(kWidth, kHeight);
  resize(kWidth, kHeight);
  setSizeGripEnabled(true);

  // hasUnsavedEdits reads this stack's clean state, so cleanChanged is what updates the caption's
  // unsaved mark.
  undoStack = new QUndoStack(this);
  undoStack->setObjectName(QStringLiteral("undoStack"));
  undoStack->setUndoLimit(kUndoSteps);
  connect(undoStack, &QUndoStack::cleanChanged, this, &TfrmEditSatTP::UpdateCaption);

  // Main menu.
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // The menu bar is drawn inside the window, and PlaceComponents gives it the full width at the
  // top.
  MainMenu1->setNativeMenuBar(false);
  File1 = MainMenu1->addMenu(QStringLiteral("File"));
  File1->setObjectName(QStringLiteral("File1"));
  // Adds a named action to a menu; a null handler leaves it unconnected, as for Find and Find
  // next, which are connected to the find bar further down.
  auto action = [this](QMenu* menu, const char* name, const char* caption, void (TfrmEditSatTP::*handler)()) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  Open1 = action(File1, "Open1", "Open", &TfrmEditSatTP::Open1Click);
  Saveas1 = action(File1, "Saveas1", "Save", &TfrmEditSatTP::Saveas1Click);
  ExportCSV1 = action(File1, "ExportCSV1", "Export CSV...", &TfrmEditSatTP::ExportCSV1Click);
  Comparewith1 = action(File1, "Comparewith1", "Compare with...", &TfrmEditSatTP::Comparewith1Click);
  Exut1 = action(File1, "Exut1", "Exit", &TfrmEditSatTP::Exut1Click);
  File1->insertSeparator(ExportCSV1);
  File1->insertSeparator(Exut1);
  // Import is added last but inserted before Export CSV, so the menu reads Open, Save, separator,
  // Import, Export CSV, Compare with, separator, Exit.
  Import1 = action(File1, "Import1", "Import...", &TfrmEditSatTP::Import1Click);
  File1->insertAction(ExportCSV1, Import1);
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Saveas1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Edit3 = MainMenu1->addMenu(QStringLiteral("Edit"));
  Edit3->setObjectName(QStringLiteral("Edit3"));
  // The stack's own actions follow it: they are disabled when there is nothing to undo or redo and
  // carry the text of the step they would take.
  Undo1 = undoStack->createUndoAction(this, QStringLiteral("Undo"));
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  Redo1 = undoStack->createRedoAction(this, QStringLiteral("Redo"));
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  Edit3->addAction(Undo1);
  Edit3->addAction(Redo1);
  Edit3->addSeparator();
  Find1 = action(Edit3, "Find1", "Find...", nullptr);
  Find1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNext1 = action(Edit3, "FindNext1", "Find next", nullptr);
  FindNext1->setShortcut(QKeySequence(Qt::Key_F3));
  SatCoDX1 = MainMenu1->addMenu(QStringLiteral("SatCoDX"));
  SatCoDX1->setObjectName(QStringLiteral("SatCoDX1"));
  Bysatcodx1 = action(SatCoDX1, "Bysatcodx1", "Load downloaded data", &TfrmEditSatTP::Bysatcodx1Click);
  DownloadandLoad1 =
      action(SatCoDX1, "DownloadandLoad1", "Internet download", &TfrmEditSatTP::DownloadandLoad1Click);
  // Disabled by design: the buttons reach the same commands.
  SatCoDX1->setEnabled(false);
  SatCoDX1->menuAction()->setEnabled(false);

  // Buttons.
  auto button = [this](const char* name, const char* caption, int index, void (TfrmEditSatTP::*handler)()) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setGeometry(kMargin + index * (kButtonWidth + kMargin), kButtonTop, kButtonWidth, kButtonHeight);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  Button1 = button("Button1", "Load downloaded data", 0, &TfrmEditSatTP::Button1Click);
  Button2 = button("Button2", "Internet download", 1, &TfrmEditSatTP::Button2Click);
  Button3 = button("Button3", "Update channel data", 2, &TfrmEditSatTP::Button3Click);

  // The three lists with their caption panels.
  const QFont fixed = FixedPitchFont();
  auto list = [this, &fixed](const char* name) {
    auto* l = new OrvaneListBox(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(fixed);
    return l;
  };
  // Designed lefts are 6, 302 and 520, and the channel list starts 232 wide; PlaceComponents at
  // the end of the constructor sets all of this geometry again.
  const int satLeft = kMargin;
  const int tpLeft = satLeft + kSatelliteWidth + kMargin;
  const int chLeft = tpLeft + kTransponderWidth + kMargin;
  pnSatelliteList = CaptionPanel(this, "pnSatelliteList", "Satellite list", satLeft, kSatelliteWidth);
  lbSatelliteNameList = list("lbSatelliteNameList");
  pnTransponderList = CaptionPanel(this, "pnTransponderList", "Transponder list", tpLeft, kTransponderWidth);
  lbTransponderList = list("lbTransponderList");
  pnManualAnalogChannelList =
      CaptionPanel(this, "pnManualAnalogChannelList", "Manual/Analog channel list", chLeft,
                   kWidth - 4 * kMargin - kSatelliteWidth - kTransponderWidth);
  lbManualAnalogChannelList = list("lbManualAnalogChannelList");
  // The models follow every change first; then the window, for what is current and the status line.
  changes_ = new core::DatabaseChanges(db(), this);
  satellites_ = new core::SatelliteListModel(*changes_, this);
  satellites_->setObjectName(QStringLiteral("satelliteModel"));
  transponders_ = new core::TransponderListModel(*changes_, this);
  transponders_->setObjectName(QStringLiteral("transponderModel"));
  channels_ = new core::ChannelListModel(*changes_, this);
  channels_->setObjectName(QStringLiteral("channelModel"));
  // Connected after the three models are made from changes_; Qt calls the slots of one signal in
  // the order they were connected.
  connect(changes_, &core::DatabaseChanges::Changed, this, &TfrmEditSatTP::DatabaseChanged);
  lbSatelliteNameList->setModel(satellites_);
  lbTransponderList->setModel(transponders_);
  lbManualAnalogChannelList->setModel(channels_);
  // Transponders and channels shown anew start at their first row; the satellite list then has no row
  // selected (the status line's last count is 0).
  lbTransponderList->SetFirstRowCurrentOnReset(true);
  lbManualAnalogChannelList->SetFirstRowCurrentOnReset(true);

  // The status line under the lists; UpdateStatusLine fills it with the text state_ makes.
  pnStatusInfo = new QLabel(this);
  pnStatusInfo->setObjectName(QStringLiteral("pnStatusInfo"));
  pnStatusInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  // Pop-up menus.
  pmSatelliteList = new QMenu(this);
  pmSatelliteList->setObjectName(QStringLiteral("pmSatelliteList"));
  Edit1 = action(pmSatelliteList, "Edit1", "Edit", &TfrmEditSatTP::Edit1Click);
  Add3 = action(pmSatelliteList, "Add3", "Add", &TfrmEditSatTP::Add3Click);
  Delete1 = action(pmSatelliteList, "Delete1", "Delete", &TfrmEditSatTP::Delete1Click);
  Move2 = action(pmSatelliteList, "Move2", "Move", &TfrmEditSatTP::Move2Click);
  Sortbyname1 = action(pmSatelliteList, "Sortbyname1", "Sort by name", &TfrmEditSatTP::Sortbyname1Click);
  Sortbydegree2 =
      action(pmSatelliteList, "Sortbydegree2", "Sort by degree", &TfrmEditSatTP::Sortbydegree2Click);

  pmTransponderPopupMenu = new QMenu(this);
  pmTransponderPopupMenu->setObjectName(QStringLiteral("pmTransponderPopupMenu"));
  pmEditTransponder =
      action(pmTransponderPopupMenu, "pmEditTransponder", "Edit", &TfrmEditSatTP::pmEditTransponderClick);
  Add2 = action(pmTransponderPopupMenu, "Add2", "Add", &TfrmEditSatTP::Add2Click);
  DeleteTp = action(pmTransponderPopupMenu, "DeleteTp", "Delete", &TfrmEditSatTP::DeleteTpClick);
  Move1 = action(pmTransponderPopupMenu, "Move1", "Move", &TfrmEditSatTP::Move1Click);
  Sortbyfrequency1 = action(pmTransponderPopupMenu, "Sortbyfrequency1", "Sort by frequency",
                            &TfrmEditSatTP::Sortbyfrequency1Click);
  SorybyKUC1 = action(pmTransponderPopupMenu, "SorybyKUC1", "Sory by KU->C", &TfrmEditSatTP::SorybyKUC1Click);
  SortbyAD1 = action(pmTransponderPopupMenu, "SortbyAD1", "Sort by AD", &TfrmEditSatTP::SortbyAD1Click);
  SortbyDA1 = action(pmTransponderPopupMenu, "SortbyDA1", "Sort by DA", &TfrmEditSatTP::SortbyDA1Click);
  CopyAllTPs1 =
      action(pmTransponderPopupMenu, "CopyAllTPs1", "Copy All TPs", &TfrmEditSatTP::CopyAllTPs1Click);
  PasteTPs1 = action(pmTransponderPopupMenu, "PasteTPs1", "Paste TPs", &TfrmEditSatTP::PasteTPs1Click);
  SelectDuplicates1 = action(pmTransponderPopupMenu, "SelectDuplicates1", "Select duplicates",
                             &TfrmEditSatTP::SelectDuplicates1Click);

  pmManualAnalogChannel = new QMenu(this);
  pmManualAnalogChannel->setObjectName(QStringLiteral("pmManualAnalogChannel"));
  Edit2 = action(pmManualAnalogChannel, "Edit2", "Edit", &TfrmEditSatTP::Edit2Click);
  Add1 = action(pmManualAnalogChannel, "Add1", "Add", &TfrmEditSatTP::Add1Click);
  Delete2 = action(pmManualAnalogChannel, "Delete2", "Delete", &TfrmEditSatTP::Delete2Click);
  Move3 = action(pmManualAnalogChannel, "Move3", "Move", &TfrmEditSatTP::Move3Click);

  // List events.
  connect(lbSatelliteNameList, &OrvaneListBox::MouseDown, this, &TfrmEditSatTP::lbSatelliteNameListMouseDown);
  connect(lbSatelliteNameList, &OrvaneListBox::KeyUp, this, &TfrmEditSatTP::lbSatelliteNameListKeyUp);
  connect(lbTransponderList, &OrvaneListBox::MouseDown, this, &TfrmEditSatTP::lbTransponderListMouseDown);
  connect(lbTransponderList, &OrvaneListBox::KeyUp, this, &TfrmEditSatTP::lbTransponderListKeyUp);
  connect(lbManualAnalogChannelList, &OrvaneListBox::MouseDown, this,
          &TfrmEditSatTP::lbManualAnalogChannelListMouseDown);
  // A double click runs the same edit command as the pop-up menu's Edit, on the current row.
  connect(lbSatelliteNameList, &QAbstractItemView::doubleClicked, this, &TfrmEditSatTP::Edit1Click);
  connect(lbTransponderList, &QAbstractItemView::doubleClicked, this, &TfrmEditSatTP::pmEditTransponderClick);
  connect(lbManualAnalogChannelList, &QAbstractItemView::doubleClicked, this, &TfrmEditSatTP::Edit2Click);
  // Whether a list accepts dragged rows is state_.Accepts with that list's own kind; StartMove
  // sets the kind with state_.StartDrag for the length of a drag.
  auto dragOver = [this](OrvaneListBox* l, core::DragMode mode) {
    connect(l, &OrvaneListBox::DragOver, this,
            [this, mode](int, bool* accept) { *accept = state_.Accepts(mode); });
  };
  dragOver(lbSatelliteNameList, core::kDragSatellites);
  dragOver(lbTransponderList, core::kDragTransponders);
  dragOver(lbManualAnalogChannelList, core::kDragChannels);
  // Each drop handler gets the row dropped on and turns the move into at most one undo step.
  connect(lbSatelliteNameList, &OrvaneListBox::DragDrop, this, &TfrmEditSatTP::lbSatelliteNameListDragDrop);
  connect(lbTransponderList, &OrvaneListBox::DragDrop, this, &TfrmEditSatTP::lbTransponderListDragDrop);
  connect(lbManualAnalogChannelList, &OrvaneListBox::DragDrop, this,
          &TfrmEditSatTP::lbManualAnalogChannelListDragDrop);
  // The keyboard reaches the same commands as the mouse: Delete, and the pop-up menu at the current row.
  connect(lbSatelliteNameList, &OrvaneListBox::DeleteKey, this, &TfrmEditSatTP::Delete1Click);
  connect(lbTransponderList, &OrvaneListBox::DeleteKey, this, &TfrmEditSatTP::DeleteTpClick);
  connect(lbManualAnalogChannelList, &OrvaneListBox::DeleteKey, this, &TfrmEditSatTP::Delete2Click);
  // The key opens the pop-up as a right click at the given point does, so the same emptiness
  // checks and current-row choice run.
  connect(lbSatelliteNameList, &OrvaneListBox::PopupKey, this,
          [this](QPoint at) { lbSatelliteNameListMouseDown(Qt::RightButton, at); });
  connect(lbTransponderList, &OrvaneListBox::PopupKey, this,
          [this](QPoint at) { lbTransponderListMouseDown(Qt::RightButton, at); });
  connect(lbManualAnalogChannelList, &OrvaneListBox::PopupKey, this,
          [this](QPoint at) { lbManualAnalogChannelListMouseDown(Qt::RightButton, at); });

  // The find bar under the lists, hidden until asked for; the lists give it room while it shows.
  findBar = new core::FindBar(this);
  // The bar searches the program's database itself, and each Changed report calls its Invalidate.
  findBar->SetDatabase(&db());
  findBar->hide();
  // The event filter sees the bar show and hide, and the lists are laid out again around it.
  findBar->installEventFilter(this);
  connect(Find1, &QAction::triggered, findBar, &core::FindBar::Activate);
  connect(FindNext1, &QAction::triggered, findBar, &core::FindBar::FindNext);
  connect(findBar, &core::FindBar::MatchChosen, this, &TfrmEditSatTP::findBarMatchChosen);
  connect(changes_, &core::DatabaseChanges::Changed, findBar, &core::FindBar::Invalidate);

  // The first layout is at the designed size; later sizes come through resizeEvent.
  PlaceComponents(kWidth, kHeight);

  // "Update channel data" ends in the software update tool; a context without one (the editor on its own, as
  // its tests build it) has nothing to send the file with, and the button would only pretend.
  if (!app_.softwareUpdate) Button3->setEnabled(false);
}

TfrmEditSatTP::~TfrmEditSatTP() {
  // The history is deleted with the other children, and clearing itself on the way out it reports the clean
  // state and index once more: that must not reach this half-destroyed window.
  undoStack->disconnect();
}

// ---- Lookups
// ------------------------------------------------------------------------------------------------

DATABASESATELLITETABLE& TfrmEditSatTP::db() {
  // The program's current database, looked up again on each call.
  return app_.program().database;
}
DATABASESATELLITEINFO& TfrmEditSatTP::satellite() {
  // The slot is used unchecked, so state_.Satellite() must be a valid index into db().satellites
  // when this is called.
  return db().satellites[static_cast<std::size_t>(state_.Satellite())];
}
DATABASETRANSPONDERINFO& TfrmEditSatTP::transponder() {
  // Also unchecked: state_.Transponder() must index the current satellite's transponders.
  return satellite().transponders[static_cast<std::size_t>(state_.Transponder())];
}
TfrmEditSatelliteInfomation* TfrmEditSatTP::satelliteDialog() const {
  // Each dialog is the window the app's registry holds for its type; taken from a reference, the
  // pointer is never null.
  return &app_.windows().Get<TfrmEditSatelliteInfomation>();
}
TfrmEditTransponderInfo* TfrmEditSatTP::transponderDialog() const {
  return &app_.windows().Get<TfrmEditTransponderInfo>();
}
TfrmEditDigitalChannel* TfrmEditSatTP::digitalDialog() const {
  return &app_.windows().Get<TfrmEditDigitalChannel>();
}
TfrmAnalogChannelInfomation* TfrmEditSatTP::analogDialog() const {
  return &app_.windows().Get<TfrmAnalogChannelInfomation>();
}
TfrmSelectSatelliteList* TfrmEditSatTP::selectionWindow() const {
  return &app_.windows().Get<TfrmSelectSatelliteList>();
}

// ---- The record dialogs, in the order the editor uses them
// ----------------------------------------------------

template <class Dialog, class Record>
bool TfrmEditSatTP::Saved(Dialog& dialog, const Record& record) {
  // The record fills the dialog, which runs modally; the edit counts as saved only when EditResult
  // is 0.
  core::Fill(dialog, record);
  app_.ShowModal(dialog);
  return dialog.EditResult == 0;
}

template <class Dialog>
bool TfrmEditSatTP::Saved(Dialog& dialog) {
  // For adding: the dialog is cleared instead of filled, with the same saved test.
  dialog.Clear();
  app_.ShowModal(dialog);
  return dialog.EditResult == 0;
}

// Gives the edited or new channel, or nothing when the dialog is not saved; Read starts from the
// existing channel, or from a default-built one when adding.
std::optional<DATABASECHANNELINFO> TfrmEditSatTP::ChannelDialog(const DATABASECHANNELINFO* channel) {
  auto run = [&](auto& dialog) -> std::optional<DATABASECHANNELINFO> {
    if (!(channel ? Saved(dialog, *channel) : Saved(dialog))) return std::nullopt;
    return core::Read(dialog, channel ? *channel : DATABASECHANNELINFO{});
  };
  // The current transponder decides the dialog: the analog one for an analog transponder, else the
  // digital one, so transponder() must be valid here.
  return transponder().analog() ? run(*analogDialog()) : run(*digitalDialog());
}

// ---- Showing the model
// ------------------------------------------------------------------------------------------

const std::vector<int>& TfrmEditSatTP::satelliteRowSlots() const {
  // Maps each satellite row to its database slot; the two need not be equal, so a row is mapped
  // through this before it indexes db().satellites.
  return satellites_->RowSlots();
}

// Nothing is redrawn directly: the report goes through changes_ to the models and then to
// DatabaseChanged, as an edit's change does.
void TfrmEditSatTP::RefillSatelliteList() {
  changes_->Report(core::DatabaseChange::SatellitesReworked());
}

void TfrmEditSatTP::ShowPlace(const core::EditorPlace& place) {
  changes_->Report(core::DatabaseChange::SatellitesShownAt(place));
}

// Makes the slot current in state_, shows its transponders and through them the current
// transponder's channels, then updates the status line.
void TfrmEditSatTP::RefillTransponderList(int satelliteSlot) {
  state_.ShowSatellite(satelliteSlot);
  ShowCurrentSatellite();
  UpdateStatusLine();
}

// Makes the transponder current in state_ and shows its channels; the status line is left as it
// is.
void TfrmEditSatTP::RefillChannelList(int satelliteSlot, int transponderSlot) {
  state_.ShowTransponder(satelliteSlot, transponderSlot);
  ShowCurrentTransponder();
}

// Row 0 needs no call, since the transponder list makes its first row current when shown anew; a
// later transponder is set as the current row here.
void TfrmEditSatTP::ShowCurrentSatellite() {
  transponders_->ShowSatellite(state_.Satellite());
  if (state_.Transponder() > 0) lbTransponderList->SetCurrentRow(state_.Transponder());
  ShowCurrentTransponder();
}

void TfrmEditSatTP::ShowCurrentTransponder() {
  channels_->ShowTransponder(state_.Satellite(), state_.Transponder());
}

// state_.Follow weighs the change against the current rows: the transponders are shown again (and
// with them the channels), only the channels, or nothing; the status line is updated in each case.
void TfrmEditSatTP::DatabaseChanged(const core::DatabaseChange& change) {
  switch (state_.Follow(change, satellites_->RowSlots())) {
    case core::EditorState::Reshow::Transponders:
      // Shown again at a place: its satellite's row is selected, as a click selects it.
      if (change.place)
        if (const int row = satellites_->RowOf(change.place->satellite); row >= 0)
          lbSatelliteNameList->SetCurrentRow(row);
      ShowCurrentSatellite();
      break;
    case core::EditorState::Reshow::Channels:
      ShowCurrentTransponder();
      break;
    case core::EditorState::Reshow::Nothing:
      break;
  }
  UpdateStatusLine();
}

// The selected satellite is the current row when that row is selected, else the first selected
// row, and -1 when none is. E.g. rows mapping to slots {4, 0, 7}, current row 1 unselected and row
// 2 selected: slot 7.
void TfrmEditSatTP::UpdateStatusLine() {
  int selectedSlot = -1;
  const auto& rowSlots = satellites_->RowSlots();
  const int current = lbSatelliteNameList->CurrentRow();
  if (current >= 0 && current < static_cast<int>(rowSlots.size()) &&
      lbSatelliteNameList->IsRowSelected(current)) {
    selectedSlot = rowSlots[static_cast<std::size_t>(current)];
  } else {
    const auto selected = lbSatelliteNameList->SelectedRows();
    const auto it = std::find(selected.begin(), selected.end(), true);
    if (it != selected.end() && it - selected.begin() < static_cast<std::ptrdiff_t>(rowSlots.size()))
      selectedSlot = rowSlots[static_cast<std::size_t>(it - selected.begin())];
  }
  // state_ makes the text from the number of satellite rows and the selected slot.
  pnStatusInfo->setText(Latin1(state_.StatusLine(lbSatelliteNameList->RowCount(), selectedSlot)));
}

// A current row of -1, or one that has no slot in RowSlots, changes nothing.
void TfrmEditSatTP::MakeSatelliteCurrent() {
  const int row = lbSatelliteNameList->CurrentRow();
  const auto& rowSlots = satellites_->RowSlots();
  if (row < 0 || row >= static_cast<int>(rowSlots.size())) return;
  RefillTransponderList(rowSlots[static_cast<std::size_t>(row)]);
}

// Transponder rows are used as transponder indexes as they are, with no mapping as for satellite
// rows.
void TfrmEditSatTP::MakeTransponderCurrent() {
  const int row = lbTransponderList->CurrentRow();
  if (row < 0 || row >= lbTransponderList->RowCount()) return;
  RefillChannelList(state_.Satellite(), row);
}

// ---- Geometry, caption, keys, closing
// ------------------------------------------------------------------------

// At the designed size every component sits where it was designed to; a larger window gives the extra width
// to the three lists and the extra height to all of them.
void TfrmEditSatTP::PlaceComponents(int width, int height) {
  MainMenu1->setGeometry(0, 0, width, MainMenu1->sizeHint().height());
  // The max keeps the lists at their designed widths when the width is below 758.
  const int extra = std::max(0, width - kWidth);
  // E.g. width 858: extra 100, satellite list 290 + 40 = 330, transponder list 212 + 25 = 237,
  // channel list 858 − 24 − 330 − 237 = 267.
  const int satWidth = kSatelliteWidth + extra * kSatelliteShare / 100;
  const int tpWidth = kTransponderWidth + extra * kTransponderShare / 100;
  const int chWidth = width - 4 * kMargin - satWidth - tpWidth;
  const int satLeft = kMargin;
  const int tpLeft = satLeft + satWidth + kMargin;
  const int chLeft = tpLeft + tpWidth + kMargin;
  // At height 595 the status line starts at 595 − 6 − 24 = 565 and the lists are 565 − 6 − 92 =
  // 467 high.
  const int statusTop = height - kMargin - kStatusHeight;
  int listHeight = statusTop - kMargin - kListTop;
  // isVisibleTo(this) counts the bar as shown even while the window itself is hidden; the lists
  // give up the bar's height plus a margin and the bar sits under them.
  if (findBar && findBar->isVisibleTo(this)) {
    const int barHeight = findBar->sizeHint().height();
    listHeight -= barHeight + kMargin;
    findBar->setGeometry(kMargin, kListTop + listHeight + kMargin, width - 2 * kMargin, barHeight);
  }
  pnSatelliteList->setGeometry(satLeft, kCaptionTop, satWidth, kCaptionHeight);
  lbSatelliteNameList->setGeometry(satLeft, kListTop, satWidth, listHeight);
  pnTransponderList->setGeometry(tpLeft, kCaptionTop, tpWidth, kCaptionHeight);
  lbTransponderList->setGeometry(tpLeft, kListTop, tpWidth, listHeight);
  pnManualAnalogChannelList->setGeometry(chLeft, kCaptionTop, chWidth, kCaptionHeight);
  lbManualAnalogChannelList->setGeometry(chLeft, kListTop, chWidth, listHeight);
  pnStatusInfo->setGeometry(kMargin, statusTop, width - 2 * kMargin, kStatusHeight);
}

// The filter is installed on the find bar only; its Show and Hide lay the window out again, so the
// lists give up or take back the bar's room.
bool TfrmEditSatTP::eventFilter(QObject* watched, QEvent* event) {
  if (watched == findBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
    PlaceComponents(width(), height());
  return QDialog::eventFilter(watched, event);
}

void TfrmEditSatTP::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The layout uses the size the event reports, the new one.
  PlaceComponents(event->size().width(), event->size().height());
}

void TfrmEditSatTP::keyPressEvent(QKeyEvent* event) {
  // Escape would close the editor as a dialog; its edits would then be gone at the next showing.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  // Escape with a modifier, and any other key, gets the dialog's usual handling.
  QDialog::keyPressEvent(event);
}

void TfrmEditSatTP::closeEvent(QCloseEvent* event) {
  // The window stays open when the question is cancelled or the save it led to failed; passing
  // true lets Discard roll the edits back.
  if (!MaySetEditsAside(true)) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

bool TfrmEditSatTP::hasUnsavedEdits() const {
  // Unsaved means the stack is not at its clean index; undoing back to the state after the last
  // load or save counts as saved again.
  return !undoStack->isClean();
}

void TfrmEditSatTP::SetCaption(const QString& caption) {
  // The caption is kept apart from the unsaved mark, which UpdateCaption adds.
  caption_ = caption;
  UpdateCaption();
}

void TfrmEditSatTP::UpdateCaption() {
  // PushLoaded holds the caption while it pushes, so the step does not show the mark for a moment
  // before setClean.
  if (holdCaption_) return;
  const bool modified = hasUnsavedEdits();
  // " [*]" is the placeholder where Qt shows its modified mark while setWindowModified is true.
  setWindowTitle(modified ? caption_ + QStringLiteral(" [*]") : caption_);
  setWindowModified(modified);
}

bool TfrmEditSatTP::MaySetEditsAside(bool closing) {
  // True when the caller may go on: nothing unsaved, a save that succeeded, or Discard. Discard
  // rolls back only on closing; otherwise the caller replaces the model next, as a new step, and
  // the edits stay reachable by undo.
  if (!hasUnsavedEdits()) return true;
  switch (app_.prompts().AskSaveDiscardCancel(QString::fromLatin1(kSaveQuestion), caption_)) {
    case SaveChoice::Save:
      return SaveWithDialog();
    case SaveChoice::Discard:
      if (closing) DiscardEdits();
      return true;
    case SaveChoice::Cancel:
      break;
  }
  return false;
}

void TfrmEditSatTP::DiscardEdits() {
  // Undoing to the clean index brings back the model as last loaded or saved, and the caption
  // loses its mark.
  if (undoStack->cleanIndex() >= 0) {
    undoStack->setIndex(undoStack->cleanIndex());
    return;
  }
  reloadOnShow_ = true;  // an undo below it and a new step, or a full history, dropped it
}

// ---- Undo and redo
// -------------------------------------------------------------------------------------------

void TfrmEditSatTP::Push(std::unique_ptr<core::ModelCommand> command) {
  // The stack takes ownership of the command, and QUndoStack::push runs its redo at once, which is
  // where the model changes.
  undoStack->push(command.release());
}

void TfrmEditSatTP::PushLoaded(const std::string& before, const QString& text) {
  // For a model already replaced in place: the step is built from the snapshot taken before, and
  // the stack is marked clean at it, since the new model is what was loaded.
  holdCaption_ = true;
  Push(core::ReplacedModel(*changes_, before, snapshotScratch_, text, Place(),
                           core::DatabaseChange::SatellitesReworked()));
  undoStack->setClean();
  holdCaption_ = false;
}

std::size_t TfrmEditSatTP::UndoHistoryBytes() const {
  // Sums HeldBytes over the commands in the stack; a command of another type adds nothing.
  std::size_t bytes = 0;
  for (int i = 0; i < undoStack->count(); ++i)
    if (const auto* c = dynamic_cast<const core::ModelCommand*>(undoStack->command(i)))
      bytes += c->HeldBytes();
  return bytes;
}

void TfrmEditSatTP::ShowAnew(const core::DatabaseChange& change) {
  // Reports a change without an undo step, for edits that turn out to change nothing, so the lists
  // are still shown again.
  changes_->Report(change);
}

void TfrmEditSatTP::ChangeSatellite(const QString& text,
                                    const std::function<void(DATABASESATELLITEINFO&)>& change) {
  // The change works on a copy, and only a copy that differs from the stored satellite becomes a
  // step; an equal one gives only a redraw.
  auto after = std::make_unique<DATABASESATELLITEINFO>(satellite());
  change(*after);
  const auto reworked = core::DatabaseChange::TranspondersReworked(state_.Satellite());
  if (*after == satellite()) return ShowAnew(reworked);
  Push(core::SetSatellite(*changes_, std::move(after), reworked, text, Place()));
}

void TfrmEditSatTP::ChangeTransponder(const QString& text,
                                      const std::function<void(DATABASETRANSPONDERINFO&)>& change) {
  // As ChangeSatellite, for the current transponder: a copy is edited, and an unchanged copy gives
  // only a redraw.
  DATABASETRANSPONDERINFO after = transponder();
  change(after);
  const auto reworked = core::DatabaseChange::ChannelsReworked(state_.Satellite(), state_.Transponder());
  if (after == transponder()) return ShowAnew(reworked);
  Push(core::SetTransponder(*changes_, std::move(after), reworked, text, Place()));
}

// ---- Activation, import, download
// --------------------------------------------------------------------------

void TfrmEditSatTP::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as restoring a minimized window; only a
  // show the program asks for runs FormActivate.
  if (!event->spontaneous()) FormActivate();
}

void TfrmEditSatTP::FormActivate() {
  // Runs on each showing the program asks for: state_.EmptyClipboard is called, then the model is
  // reloaded, imported again or only shown, as the steps below decide.
  state_.EmptyClipboard();
  const bool reload = reloadOnShow_;
  // Cleared before the reload is tried, so a refused reload is not tried again at the next
  // showing.
  reloadOnShow_ = false;
  if (reload && source_ == ModelSource::File) {
    if (!OpenFile(sourceFile_)) ShowPlace(Place());  // refused: the edits stay, unsaved, and are shown
    return;
  }
  // The downloaded data are loaded again over the import's own model only; anything else the user chose
  // stays.
  if (reload || (source_ == ModelSource::Import && !hasUnsavedEdits())) {
    RunImport();
    return;
  }
  ShowPlace(Place());
}

void TfrmEditSatTP::Button1Click() {
  // The button runs the same command as the SatCoDX menu's entry.
  Bysatcodx1Click();
}

// Index lines the import passed over for a file name that is a path, one warning for all.
static void WarnRefusedNames(orvane::ui::Prompts& prompts, const std::vector<std::string>& refused) {
  // Nothing to warn about: no message box.
  if (refused.empty()) return;
  QStringList lines;
  for (const auto& r : refused) lines << QString::fromLocal8Bit(r);
  prompts.Message(QStringLiteral("Passed over:\n") + lines.join('\n'), orvane::ui::MessageKind::Warning);
}

void TfrmEditSatTP::Bysatcodx1Click() {
  // Asked first, so a cancelled question leaves the model as it is and imports nothing.
  if (!MaySetEditsAside()) return;
  RunImport();
}

// The import replaces the model, also when it fails part-way (the lists then show what it left): either way
// it is one step that undo takes back, and the model then matches what is on disk.
void TfrmEditSatTP::RunImport() {
  // The snapshot is taken before ImportSatcodx changes db(), since the undo step needs the model
  // as it was.
  core::SnapshotModel(db(), snapshotBefore_);
  // A reference to a member buffer reused by each load; it holds the snapshot until PushLoaded has
  // taken it.
  const std::string& before = snapshotBefore_;
  orvane::satcodx::ImportReport report;
  try {
    report = orvane::satcodx::ImportSatcodx(db(), ".");
  } catch (const std::exception& e) {
    // The failed import is still pushed and marked clean; UpdateCaption, not SetCaption, keeps the
    // caption's text and only refreshes its mark.
    PushLoaded(before, QStringLiteral("Load downloaded data"));
    source_ = ModelSource::Import;
    UpdateCaption();
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
    return;
  }
  PushLoaded(before, QStringLiteral("Load downloaded data"));
  source_ = ModelSource::Import;
  WarnRefusedNames(app_.prompts(), report.refusedNames);
  // After a successful import the caption becomes the import's own text.
  SetCaption(QString::fromLatin1(orvane::satcodx::kImportCaption));
}

void TfrmEditSatTP::Button2Click() {
  // The button shows the satellite selection window first and then downloads what is marked there;
  // the menu command uses the marks as they stand.
  if (auto* w = selectionWindow()) app_.ShowModal(*w);
  DownloadandLoad1Click();
}

void TfrmEditSatTP::DownloadandLoad1Click() {
  std::vector<bool> marked;
  // One flag per row of the selection window; no window leaves the list empty.
  if (auto* w = selectionWindow()) marked = w->MarkedRows();
  // Nothing marked: nothing is fetched or imported, so nothing would be lost either.
  if (std::find(marked.begin(), marked.end(), true) == marked.end()) return;
  if (!MaySetEditsAside()) return;
  orvane::satcodx::DownloadHooks hooks;
  // During the download the caption shows what the download reports, and processEvents keeps the
  // window repainting between its steps.
  hooks.setCaption = [this](const std::string& caption) { SetCaption(Latin1(caption)); };
  hooks.processEvents = [] { QApplication::processEvents(); };
  // beforeImport is answered by MayImportAfter, which asks the user only when a fetch failed.
  hooks.beforeImport = [this](const orvane::satcodx::DownloadReport& r) { return MayImportAfter(r); };
  // Kept so the caption can be put back when the download changed it but imported nothing.
  const QString captionBefore = caption_;
  // The snapshot is taken before DownloadAndLoad, which may change db() in its import at the end.
  core::SnapshotModel(db(), snapshotBefore_);
  const std::string& before = snapshotBefore_;
  orvane::satcodx::DownloadReport report;
  try {
    report = orvane::satcodx::DownloadAndLoad(db(), marked, *downloadBuffer_, &OpenUrl, hooks, ".");
  } catch (const std::exception& e) {
    // The import at the end may have failed part-way: the lists show what the model holds.
    PushLoaded(before, QStringLiteral("Internet download"));
    source_ = ModelSource::Import;
    UpdateCaption();
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
    return;
  }
  if (report.marked == 0) return;  // nothing marked: nothing fetched, imported or captioned
  if (!report.imported) {          // the user keeps the model after failed fetches
    SetCaption(captionBefore);
    return;
  }
  // Only an import that ran becomes a step, marked clean like an opened file.
  PushLoaded(before, QStringLiteral("Internet download"));
  source_ = ModelSource::Import;
  WarnRefusedNames(app_.prompts(), report.import.refusedNames);
  SetCaption(QString::fromLatin1(orvane::satcodx::kImportCaption));
}

bool TfrmEditSatTP::MayImportAfter(const orvane::satcodx::DownloadReport& report) {
  // With no failed fetch the import goes on without a question.
  if (report.failed() == 0) return true;
  QStringList lines;
  for (const auto& f : report.fetches) {
    // Each fetch, failed or not, is named by its row's text in the selection window, or by its
    // file name when that text is empty; an empty failure text means it was fetched.
    QString name = selectionWindow()->RowText(f.row);
    if (name.isEmpty()) name = Latin1(f.fileName);
    const std::string why = orvane::satcodx::FetchFailure(f);
    lines << name + QStringLiteral(": ") +
                 (why.empty() ? QStringLiteral("fetched")
                              : QStringLiteral("failed, ") + QString::fromLocal8Bit(why));
  }
  // E.g. 2 failed fetches out of 7 read "2 of 7 listings could not be fetched."; the per-listing
  // lines go in the question's details.
  const QString text =
      QStringLiteral(
          "%1 of %2 listings could not be fetched. Import the listings on disk anyway? Where a listing "
          "failed, an older copy on disk is imported in its place.")
          .arg(report.failed())
          .arg(report.fetches.size());
  // Yes lets the import run over the listings on disk.
  return app_.prompts().AskYesNo(text, {}, lines.join(QLatin1Char('\n')));
}

// ---- File commands
// --------------------------------------------------------------------------------------------

void TfrmEditSatTP::Open1Click() {
  // Asked before the file dialog, so a cancelled question opens nothing.
  if (!MaySetEditsAside()) return;
  orvane::ui::FileDialogRequest request;
  request.filter = QStringLiteral("*.tpd|*.tpd");
  request.fileName = QStringLiteral("sattpdat.tpd");
  request.initialDir = QStringLiteral(".");
  // A cancelled file dialog gives no path and nothing is opened.
  if (const auto path = app_.prompts().ChooseOpenFile(request)) OpenFile(*path);
}

bool TfrmEditSatTP::OpenFile(const QString& path) {
  auto& p = app_.program();
  // The snapshot is taken before OpenDatabaseFile loads into the program's database and tables.
  core::SnapshotModel(db(), snapshotBefore_);
  const std::string& before = snapshotBefore_;
  const std::string refused = core::OpenDatabaseFile(path.toLocal8Bit().toStdString(), p.database,
                                                     p.satelliteImage, p.satelliteNameTable, p.channelTable);
  // A non-empty text is the refusal reason; no step is pushed and the source stays as it was, and
  // false lets FormActivate show the edits that remain.
  if (!refused.empty()) {
    app_.prompts().Message(QStringLiteral("Cannot open ") + path, orvane::ui::MessageKind::Error, {},
                           QString::fromLocal8Bit(refused.c_str()));
    return false;
  }
  PushLoaded(before, QStringLiteral("Open"));
  // Remembered so that FormActivate can open this file again after a Discard that could not roll
  // back.
  source_ = ModelSource::File;
  sourceFile_ = path;
  SetCaption(path);
  return true;
}

// Losses are said for the first file of a Save only: the second holds the same.
bool TfrmEditSatTP::SaveTo(const QString& path, bool reportLosses, bool keepPrevious) {
  auto& p = app_.program();
  const std::string file = path.toLocal8Bit().toStdString();
  // The file is built from the satellites' slots in the order the list shows them, and the
  // program's image and tables.
  core::SaveOutcome outcome =
      core::PrepareDatabaseFile(db(), core::NamedSatelliteSlots(satellites_->RowSlots()), p.satelliteImage,
                                p.satelliteNameTable, p.channelTable);
  // What the file cannot hold is said before anything is written, and written only on the user's word.
  if (reportLosses) {
    QStringList losses;
    for (const auto& text : core::SaveLossTexts(file, outcome))
      losses << QString::fromLocal8Bit(text.c_str());
    if (!losses.isEmpty() &&
        !app_.prompts().AskYesNo(
            path + QStringLiteral(" cannot hold the whole channel database. Save anyway?"), {},
            losses.join(QLatin1Char('\n'))))
      return false;
  }
  // The old file is copied to its name plus ".bak" first, e.g. sattpdat.tpd.bak; when that copy
  // fails nothing is written, and a missing old file is no error.
  if (keepPrevious) {
    const std::string backup = file + ".bak";
    try {
      orvane::files::BackUpFile(file, backup);
    } catch (const orvane::files::FileError& e) {
      app_.prompts().Error(QString::fromLocal8Bit(("Could not keep the previous " + file + " as " + backup +
                                                   ": " + e.reason() + ". Nothing was written.")
                                                      .c_str()));
      return false;
    }
  }
  // Whether the write worked is read from the outcome afterwards, and its failure text names the
  // file.
  core::WriteDatabaseFile(file, outcome, p.satelliteImage, p.satelliteNameTable, p.channelTable);
  if (!outcome.ok()) {
    app_.prompts().Error(QString::fromLocal8Bit(core::SaveFailureText(file, outcome).c_str()));
    return false;
  }
  return true;
}

bool TfrmEditSatTP::SaveWithDialog() {
  // The dialog starts from the default database path each time, not from the last file chosen.
  SaveDialog1FileName = QString::fromLatin1(core::kDefaultDatabasePath);
  orvane::ui::FileDialogRequest request;
  request.filter = QStringLiteral("*.tpd|*.tpd");
  request.filterIndex = 1;
  request.initialDir = QStringLiteral(".");
  request.fileName = SaveDialog1FileName;
  request.defaultSuffix = QStringLiteral("tpd");
  const auto path = app_.prompts().ChooseSaveFile(request);
  if (!path) return false;
  SaveDialog1FileName = *path;
  // The chosen file is written with its losses reported and the previous file kept; only then does
  // the stack become clean and the file the source.
  if (!SaveTo(*path, true, true)) return false;
  undoStack->setClean();
  source_ = ModelSource::File;
  sourceFile_ = *path;
  SetCaption(*path);
  // Also written to the latest-database path without a loss question; its result is ignored, as
  // the user's file is already saved.
  SaveTo(QString::fromLatin1(core::kLatestDatabasePath), false);
  return true;
}

void TfrmEditSatTP::Saveas1Click() {
  SaveWithDialog();
}

void TfrmEditSatTP::Button3Click() {
  if (!SaveTo(QString::fromLatin1(core::kLatestDatabasePath), true)) return;  // never send a stale file
  // This save leaves the unsaved mark as it was; the caption shows the last file chosen in the
  // save dialog, and the update tool is called only when one is set.
  SetCaption(SaveDialog1FileName);
  if (auto& launch = app_.softwareUpdate) launch(1);
}

void TfrmEditSatTP::Exut1Click() {
  // Goes through closeEvent, so unsaved edits are asked about as with the window's own close
  // button.
  close();
}

void TfrmEditSatTP::ExportCSV1Click() {
  // The export works on the current model as it stands, saved or not.
  core::ExportCsvDialog(app_, db());
}

void TfrmEditSatTP::Comparewith1Click() {
  // The comparison is against the current model, with this window as the parent.
  core::CompareWithDialog(app_, db(), this);
}

// The preview reads and plans; what it shows is applied as one step, and the model is then unsaved.
void TfrmEditSatTP::Import1Click() {
  // The preview is given the program's database and ReadSources, which it reads the sources with.
  TfrmImportPreview preview(app_, db(), orvane::channelimport::ReadSources, this);
  app_.ShowModal(preview);
  // A cancelled preview, or a plan that changes no slot, pushes nothing.
  if (preview.result() != QDialog::Accepted || preview.plan().changedSlots.empty()) return;
  // The snapshot is taken after the preview and just before ApplyImport changes db().
  core::SnapshotModel(db(), snapshotBefore_);
  orvane::channelimport::ApplyImport(preview.plan(), db());
  Push(core::ReplacedModel(*changes_, snapshotBefore_, snapshotScratch_, QStringLiteral("Import"), Place(),
                           core::DatabaseChange::SatellitesShownAt(Place())));
}

void TfrmEditSatTP::findBarMatchChosen(core::FindMatch match) {
  // A match names a satellite slot, which RowOf turns into the list row that shows it, -1 when
  // none does.
  int row = satellites_->RowOf(match.satellite);
  if (row < 0) {
    // The rows may be older than the model (changed behind the lists' back): show it again and look once
    // more.
    RefillSatelliteList();
    row = satellites_->RowOf(match.satellite);
    if (row < 0) return;
  }
  lbSatelliteNameList->SetCurrentRow(row);
  // The satellite becomes current, then its transponder when the index lies within the satellite's
  // rows, then the channel row; an index out of range stops at the level above.
  state_.ShowSatellite(match.satellite);
  const bool onTransponder =
      match.transponder >= 0 && match.transponder < core::TransponderRowCount(satellite());
  if (onTransponder) state_.ShowTransponder(match.satellite, match.transponder);
  ShowCurrentSatellite();
  // The channel is checked against the list's row count after ShowCurrentSatellite has refilled
  // it.
  if (onTransponder && match.channel >= 0 && match.channel < lbManualAnalogChannelList->RowCount())
    lbManualAnalogChannelList->SetCurrentRow(match.channel);
  UpdateStatusLine();
}

// ---- Mouse, keys, pop-ups, drag and drop
// -----------------------------------------------------------------------

void TfrmEditSatTP::OpenPopup(OrvaneListBox* list, QMenu* menu, QPoint globalPosition, bool evenWhenEmpty) {
  // The satellite menu needs rows; the other two open on an empty list as well. With rows but
  // nothing selected, row 0 is made current first, and with showPopupMenus off the menu is only
  // recorded in lastPopup_.
  if (list->RowCount() == 0 && !evenWhenEmpty) return;
  if (list->RowCount() > 0 && list->selectionModel()->selectedIndexes().isEmpty()) list->SetCurrentRow(0);
  lastPopup_ = menu;
  if (showPopupMenus) menu->popup(globalPosition);
}

void TfrmEditSatTP::lbSatelliteNameListMouseDown(Qt::MouseButton button, QPoint globalPosition) {
  if (button == Qt::RightButton) {
    OpenPopup(lbSatelliteNameList, pmSatelliteList, globalPosition, false);
    return;
  }
  // Any other button makes the current row's satellite the shown one.
  MakeSatelliteCurrent();
}

void TfrmEditSatTP::lbSatelliteNameListKeyUp() {
  // A key release refills the lists only when there are satellite rows.
  if (lbSatelliteNameList->RowCount() > 0) MakeSatelliteCurrent();
}

void TfrmEditSatTP::lbTransponderListMouseDown(Qt::MouseButton button, QPoint globalPosition) {
  if (button == Qt::RightButton) {
    OpenPopup(lbTransponderList, pmTransponderPopupMenu, globalPosition, true);
    return;
  }
  // Any other button makes the current row's transponder the shown one.
  MakeTransponderCurrent();
}

void TfrmEditSatTP::lbTransponderListKeyUp() {
  // MakeTransponderCurrent itself ignores a current row outside the list.
  MakeTransponderCurrent();
}

void TfrmEditSatTP::lbManualAnalogChannelListMouseDown(Qt::MouseButton button, QPoint globalPosition) {
  // The channel list has no current-row step: only the right button does something here.
  if (button == Qt::RightButton)
    OpenPopup(lbManualAnalogChannelList, pmManualAnalogChannel, globalPosition, true);
}

void TfrmEditSatTP::StartMove(OrvaneListBox* list, core::DragMode mode) {
  // The kind set here is what the DragOver connections test with state_.Accepts, so only this
  // list's own rows are accepted while the drag runs.
  state_.StartDrag(mode);
  list->StartDrag();
  state_.EndDrag();  // a drag given up without a drop ends here as well
}

void TfrmEditSatTP::lbSatelliteNameListDragDrop(int row) {
  // Each drop ends the drag in state_ before the row is checked, so a drop outside the rows ends
  // it too.
  state_.EndDrag();
  if (row < 0 || row >= lbSatelliteNameList->RowCount()) return;
  const auto selected = lbSatelliteNameList->SelectedRows();
  // A selection whose size differs from RowSlots is ignored.
  if (selected.size() != satellites_->RowSlots().size()) return;
  // DropOrder turns the selection and the drop row into a new row order; an empty one, or one that
  // leaves each row in place, gives only a redraw.
  auto order = core::DropOrder(selected, row);
  if (order.empty() || core::IsIdentityOrder(order))
    return ShowAnew(core::DatabaseChange::SatellitesReworked());
  Push(core::ReorderSatellites(*changes_, satellites_->RowSlots(), std::move(order),
                               QStringLiteral("Move satellites"), Place()));
}

void TfrmEditSatTP::lbTransponderListDragDrop(int row) {
  state_.EndDrag();
  if (row < 0 || row >= lbTransponderList->RowCount()) return;
  const auto selected = lbTransponderList->SelectedRows();
  // A transponder move is an edit of the whole satellite record through ChangeSatellite, so an
  // unchanged result pushes no step.
  ChangeSatellite(QStringLiteral("Move transponders"),
                  [&](DATABASESATELLITEINFO& sat) { core::DropTransponders(sat, selected, row); });
}

void TfrmEditSatTP::lbManualAnalogChannelListDragDrop(int row) {
  state_.EndDrag();
  if (row < 0 || row >= lbManualAnalogChannelList->RowCount()) return;
  const auto selected = lbManualAnalogChannelList->SelectedRows();
  // A channel move is an edit of the whole transponder record through ChangeTransponder, so an
  // unchanged result pushes no step.
  ChangeTransponder(QStringLiteral("Move channels"),
                    [&](DATABASETRANSPONDERINFO& tp) { core::DropChannels(tp, selected, row); });
}

// ---- Satellites
// ---------------------------------------------------------------------------------------------

void TfrmEditSatTP::Edit1Click() {
  const int row = lbSatelliteNameList->CurrentRow();
  // A current row of -1, or one that has no slot, opens no dialog.
  if (row < 0 || row >= static_cast<int>(satellites_->RowSlots().size())) return;
  const int slot = satellites_->RowSlots()[static_cast<std::size_t>(row)];
  const auto& sat = db().satellites[static_cast<std::size_t>(slot)];
  auto& dialog = *satelliteDialog();
  if (!Saved(dialog, sat)) return;
  core::SatelliteHeader after = core::Read(dialog);
  // Only name, DiSEqC code and east position are compared: a dialog saved without a change to
  // these pushes nothing. The step's place is the edited row's slot, which need not be state_'s
  // satellite.
  if (after.name != sat.name || after.diseqc != sat.diseqc || after.eastPosition != sat.eastPosition)
    Push(core::SetSatelliteHeader(*changes_, std::move(after), core::DatabaseChange::SatelliteEdited(slot),
                                  QStringLiteral("Edit satellite"), {slot, state_.Transponder()}));
}

void TfrmEditSatTP::Add3Click() {
  auto& dialog = *satelliteDialog();
  // The dialog runs first; a full satellite list then adds nothing.
  if (!Saved(dialog) || lbSatelliteNameList->RowCount() >= kSatelliteSlots) return;
  // The first slot that is neither used nor shown by a row: slot "number of rows" while the used slots come
  // first, as they do after every refill.
  int slot = -1;
  // E.g. rows showing slots 0, 1 and 2 and slot 3 unused: slot 3 is taken.
  for (int s = 0; s < kSatelliteSlots && slot < 0; ++s) {
    const bool shown = satellites_->RowOf(s) >= 0;
    if (!shown && !SatelliteSlotUsed(db().satellites[static_cast<std::size_t>(s)])) slot = s;
  }
  // No slot both free and unshown: nothing is added.
  if (slot < 0) return;
  Push(core::SetSatelliteHeader(*changes_, core::Read(dialog), core::DatabaseChange::SatelliteAppended(slot),
                                QStringLiteral("Add satellite"), Place()));
}

void TfrmEditSatTP::Delete1Click() {
  if (lbSatelliteNameList->RowCount() == 0) return;
  const auto selected = lbSatelliteNameList->SelectedRows();
  // A selection whose size differs from RowSlots is ignored, and with nothing selected there is
  // only a redraw; the deletion of all selected rows is one step.
  if (selected.size() != satellites_->RowSlots().size()) return;
  if (std::find(selected.begin(), selected.end(), true) == selected.end())
    return ShowAnew(core::DatabaseChange::SatellitesReworked());
  Push(core::DeleteSatelliteRows(*changes_, satellites_->RowSlots(), selected,
                                 QStringLiteral("Delete satellites"), Place()));
}

void TfrmEditSatTP::Move2Click() {
  // An empty list has nothing to move.
  if (lbSatelliteNameList->RowCount() == 0) return;
  StartMove(lbSatelliteNameList, core::kDragSatellites);
}

template <class Order>
void TfrmEditSatTP::SortSatellites(Order order, const QString& text) {
  // The order function gives the new row order over RowSlots; an order that leaves each row in
  // place gives only a redraw, with no step.
  if (lbSatelliteNameList->RowCount() == 0) return;
  WaitCursor wait(lbSatelliteNameList);
  auto rows = order(db(), satellites_->RowSlots());
  if (core::IsIdentityOrder(rows)) return ShowAnew(core::DatabaseChange::SatellitesReworked());
  Push(core::ReorderSatellites(*changes_, satellites_->RowSlots(), std::move(rows), text, Place()));
}

void TfrmEditSatTP::Sortbyname1Click() {
  SortSatellites(core::SatelliteNameOrder, QStringLiteral("Sort by name"));
}
void TfrmEditSatTP::Sortbydegree2Click() {
  SortSatellites(core::SatelliteDegreeOrder, QStringLiteral("Sort by degree"));
}

// ---- Transponders
// -------------------------------------------------------------------------------------------

void TfrmEditSatTP::pmEditTransponderClick() {
  // The check keeps transponder() from indexing past the listed rows.
  if (lbTransponderList->RowCount() == 0 || state_.Transponder() >= lbTransponderList->RowCount()) return;
  auto& dialog = *transponderDialog();
  const auto& tp = transponder();
  if (!Saved(dialog, tp)) return;
  const core::TransponderFields before = core::FieldsOf(tp);
  const core::TransponderFields after = core::Read(dialog, before);
  // A changed symbol rate can turn the transponder analog or digital: its channels then read the other way.
  const auto edited = core::DatabaseChange::TransponderEdited(state_.Satellite(), state_.Transponder());
  // Only frequency, symbol rate, polarity and FEC are compared; an unchanged transponder is still
  // shown again through the same change.
  if (after.frequency == before.frequency && after.symbolRate == before.symbolRate &&
      after.polarity == before.polarity && after.fec == before.fec)
    return ShowAnew(edited);
  Push(core::SetTransponderFields(*changes_, after, edited, QStringLiteral("Edit transponder"), Place()));
}

void TfrmEditSatTP::Add2Click() {
  const int n = lbTransponderList->RowCount();
  // No satellite row, or a full transponder list, adds nothing; the dialog is not shown then.
  if (lbSatelliteNameList->RowCount() == 0 || n >= kTransponderSlots) return;
  auto& dialog = *transponderDialog();
  if (!Saved(dialog)) return;
  // The new transponder is row n, the first after the listed ones: with 12 rows the step is
  // TranspondersAppended(satellite, 12, 1).
  Push(core::SetTransponderFields(*changes_, core::Read(dialog, core::TransponderFields{}),
                                  core::DatabaseChange::TranspondersAppended(state_.Satellite(), n, 1),
                                  QStringLiteral("Add transponder"), Place()));
}

void TfrmEditSatTP::DeleteTpClick() {
  if (lbTransponderList->RowCount() == 0) return;
  // The selected rows are deleted from a copy of the satellite, so deleting nothing pushes no
  // step.
  const auto selected = lbTransponderList->SelectedRows();
  ChangeSatellite(QStringLiteral("Delete transponders"),
                  [&](DATABASESATELLITEINFO& sat) { core::DeleteTransponders(sat, selected); });
}

void TfrmEditSatTP::Move1Click() {
  // An empty list has nothing to move.
  if (lbTransponderList->RowCount() == 0) return;
  StartMove(lbTransponderList, core::kDragTransponders);
}

template <class Sort>
void TfrmEditSatTP::SortTransponders(Sort sort, const QString& text) {
  if (lbTransponderList->RowCount() == 0) return;
  // The cursor shows the sort is running for as long as the sort and its step take.
  WaitCursor wait(lbTransponderList);
  // The sort is given the list's row count with the satellite copy.
  const int rows = lbTransponderList->RowCount();
  ChangeSatellite(text, [&](DATABASESATELLITEINFO& sat) { sort(sat, rows); });
}

void TfrmEditSatTP::Sortbyfrequency1Click() {
  SortTransponders(core::SortTranspondersByFrequency, QStringLiteral("Sort by frequency"));
}
void TfrmEditSatTP::SorybyKUC1Click() {
  SortTransponders(core::SortTranspondersKuToC, QStringLiteral("Sory by KU->C"));
}
void TfrmEditSatTP::SortbyAD1Click() {
  SortTransponders(core::SortTranspondersAnalogFirst, QStringLiteral("Sort by AD"));
}
void TfrmEditSatTP::SortbyDA1Click() {
  SortTransponders(core::SortTranspondersDigitalFirst, QStringLiteral("Sort by DA"));
}

void TfrmEditSatTP::CopyAllTPs1Click() {
  // The copy is taken into state_; PasteTPs reads it back through state_.Clipboard, and
  // FormActivate empties it at each showing.
  state_.CopyCurrentSatellite();
}

void TfrmEditSatTP::PasteTPs1Click() {
  // Pasted transponders go after the listed rows: with 5 rows and 3 pasted the step is
  // TranspondersAppended(satellite, 5, 3); nothing pasted pushes nothing.
  const int from = lbTransponderList->RowCount();
  auto after = std::make_unique<DATABASESATELLITEINFO>(satellite());
  const int pasted = core::PasteTransponders(*after, from, state_.Clipboard());
  if (pasted == 0) return;
  Push(core::SetSatellite(*changes_, std::move(after),
                          core::DatabaseChange::TranspondersAppended(state_.Satellite(), from, pasted),
                          QStringLiteral("Paste TPs"), Place()));
}

// Selects the rows that repeat an earlier kept row, ready for Delete; the current row stays the current one.
void TfrmEditSatTP::SelectDuplicates1Click() {
  if (lbTransponderList->RowCount() == 0) return;
  // The rows come from the satellite record; rows outside the list's range are not selected.
  const std::vector<int> rows = core::DuplicateTransponderRows(satellite());
  lbTransponderList->clearSelection();
  for (int r : rows)
    if (r >= 0 && r < lbTransponderList->RowCount()) lbTransponderList->SetRowSelected(r, true);
  // With no duplicates the selection stays cleared and the user is told.
  if (rows.empty())
    app_.prompts().Message(QStringLiteral("No transponder of this satellite repeats another one."));
}

// ---- Channels
// -------------------------------------------------------------------------------------------------

void TfrmEditSatTP::Edit2Click() {
  const int row = lbManualAnalogChannelList->CurrentRow();
  // Channel row r is index r in the current transponder's channels.
  if (row < 0 || row >= lbManualAnalogChannelList->RowCount()) return;
  const auto& ch = transponder().channels[static_cast<std::size_t>(row)];
  auto after = ChannelDialog(&ch);
  // A cancelled dialog, or a channel saved unchanged, pushes nothing.
  if (after && *after != ch)
    Push(core::SetChannel(*changes_, std::move(*after),
                          core::DatabaseChange::ChannelEdited(state_.Satellite(), state_.Transponder(), row),
                          QStringLiteral("Edit channel"), Place()));
}

void TfrmEditSatTP::Add1Click() {
  if (lbSatelliteNameList->RowCount() == 0 || lbTransponderList->RowCount() == 0 ||
      lbManualAnalogChannelList->RowCount() >= kChannelSlots)
    return;
  // The channel list is refilled from the transponder list's current row, which can change its
  // count, so the limit is checked again after it.
  MakeTransponderCurrent();
  // The new channel's row is the first after the listed ones, e.g. 4 for a list of four.
  const int m = lbManualAnalogChannelList->RowCount();
  if (m >= kChannelSlots) return;
  auto after = ChannelDialog(nullptr);
  if (!after) return;
  Push(core::SetChannel(*changes_, std::move(*after),
                        core::DatabaseChange::ChannelAppended(state_.Satellite(), state_.Transponder(), m),
                        QStringLiteral("Add channel"), Place()));
}

void TfrmEditSatTP::Delete2Click() {
  // On an empty list there is nothing selected to delete; clearing the slots would wipe unlisted channels.
  if (lbManualAnalogChannelList->RowCount() == 0) return;
  // The selected rows are deleted from a copy of the transponder, so deleting nothing pushes no
  // step.
  const auto selected = lbManualAnalogChannelList->SelectedRows();
  ChangeTransponder(QStringLiteral("Delete channels"),
                    [&](DATABASETRANSPONDERINFO& tp) { core::DeleteChannels(tp, selected); });
}

void TfrmEditSatTP::Move3Click() {
  // An empty list has nothing to move.
  if (lbManualAnalogChannelList->RowCount() == 0) return;
  StartMove(lbManualAnalogChannelList, core::kDragChannels);
}
