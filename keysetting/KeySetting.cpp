/*
 * Builds the key setting dialog: a grid of services by key columns, with a title row and column, a
 * drop-down that floats over whichever algorithm cell is current, and six buttons. The grid's text
 * is the working state. ReadGrid copies every cell into a KeyGrid, ComputePids, ClearPids or
 * ShowTable change that copy, and WriteGrid puts back the cells outside the title row and column.
 * table_ holds the key table last loaded or used for computing, and saving writes it to a chosen
 * .tpd file. Each opening of the dialog resets the titles, the algorithms and the current cell.
 */
#include "keysetting/KeySetting.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <exception>

#include "ui/app_context.h"

namespace orvane::keysetting {

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 291;
// The grid's width follows from this: with ten columns and a frame width of 1, it is 10*75 + 2 =
// 752, placed at (800 - 752) / 2 = 24.
constexpr int kColumnWidth = 75;
constexpr int kRowHeight = 21;
constexpr int kGridTop = 12;
constexpr int kGridFontPixels = 11;
constexpr int kButtonHeight = 31;
constexpr int kButtonGap = 8;
constexpr int kButtonMinWidth = 112;
constexpr int kButtonPadding = 24;  // room around the caption inside the frame

// The title row has room for two lines, so that a title that does not fit its column's width shows whole.
constexpr int kTitleRowHeight = 34;

// The filter is given as description, bar, pattern; filterIndex 1 selects its only entry.
constexpr const char* kDialogFilter = "*.tpd|*.tpd";
// Proposed only when a file of this name exists in the current directory.
constexpr const char* kDialogFileName = "sattpdat.tpd";

// Column 0 has no title, being the corner above the row titles.
const char* const kColumnTitles[kGridColumns] = {
    "",
    "알고리즘",
    "Key 1",
    "Key 2",
    "실제 Video PID",
    "실제 Audio PID",
    "실제 PCR PID",
    "가상 Video PID",
    "가상 Audio PID",
    "가상 PCR PID",
};

// The English meaning of each Korean caption, shown as its tooltip.
struct Meaning {
  const char* korean;
  const char* english;
};
constexpr Meaning kMeanings[] = {
    {"알고리즘", "Algorithm"},
    {"알고리즘1", "Algorithm 1"},
    {"알고리즘2", "Algorithm 2"},
    {"실제 Video PID", "Real video PID"},
    {"실제 Audio PID", "Real audio PID"},
    {"실제 PCR PID", "Real PCR PID"},
    {"가상 Video PID", "Virtual video PID"},
    {"가상 Audio PID", "Virtual audio PID"},
    {"가상 PCR PID", "Virtual PCR PID"},
    {"가상 PID 구하기", "Compute the virtual PIDs from the real ones"},
    {"실제 PID 구하기", "Compute the real PIDs from the virtual ones"},
    {"지우기", "Clear the PIDs"},
    {"키값 저장", "Save the key values into a database file (*.tpd)"},
    {"키값 로드", "Load the key values from a database file (*.tpd)"},
    {"끝내기", "Quit"},
};

// Empty for a text that is not Korean.
QString EnglishOf(const QString& text) {
  // The first exact match wins, so a text with extra spaces gets no tooltip.
  for (const Meaning& m : kMeanings)
    if (text == QString::fromUtf8(m.korean)) return QString::fromUtf8(m.english);
  return {};
}

QString Text(std::string_view s) {
  // The length is passed, so the view needs no terminating null.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsFixed(int row, int col) {
  return row == 0 || col == 0;
}

}  // namespace

TfrmKeySetting::TfrmKeySetting(ui::AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName("frmKeySetting");
  setWindowTitle("Key Setting Tool");
  setFixedSize(kClientWidth, kClientHeight);

  sgKeysetting = new QTableWidget(kGridRows, kGridColumns, this);
  sgKeysetting->setObjectName("sgKeysetting");
  // Row 0 and column 0 are the grid's own fixed cells, so that cell coordinates are those of the table.
  sgKeysetting->horizontalHeader()->hide();
  sgKeysetting->verticalHeader()->hide();
  // Lowered to 1 so that no style minimum can enlarge the fixed 75 and 21 pixel sections.
  sgKeysetting->horizontalHeader()->setMinimumSectionSize(1);
  sgKeysetting->verticalHeader()->setMinimumSectionSize(1);
  sgKeysetting->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  sgKeysetting->verticalHeader()->setDefaultSectionSize(kRowHeight);
  sgKeysetting->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  sgKeysetting->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The grid is sized to show every row and column, so scrolling is never needed.
  sgKeysetting->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgKeysetting->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgKeysetting->setShowGrid(true);
  // A string grid clips what does not fit; the small grid font lets the row titles fit their 75 pixels.
  sgKeysetting->setTextElideMode(Qt::ElideNone);
  QFont gridFont = sgKeysetting->font();
  gridFont.setPixelSize(kGridFontPixels);
  sgKeysetting->setFont(gridFont);
  sgKeysetting->setSelectionMode(QAbstractItemView::SingleSelection);
  // Typing any key starts editing, as in a string grid.
  sgKeysetting->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  const QBrush fixedBack = palette().button();
  const QBrush fixedText = palette().buttonText();
  for (int row = 0; row < kGridRows; ++row) {
    for (int col = 0; col < kGridColumns; ++col) {
      auto* item = new QTableWidgetItem;
      if (IsFixed(row, col)) {
        // Not enabled, so neither a click nor the cursor keys make it current; drawn in normal text.
        item->setFlags(Qt::NoItemFlags);
        item->setBackground(fixedBack);
        item->setForeground(fixedText);
      } else if (col == column::kAlgorithm) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // chosen with cbAlgorithm
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      }
      sgKeysetting->setItem(row, col, item);
    }
  }
  // Word wrap lets a title break onto the taller title row's second line.
  sgKeysetting->setWordWrap(true);
  sgKeysetting->setRowHeight(0, kTitleRowHeight);
  for (int col = 0; col < kGridColumns; ++col) sgKeysetting->item(0, col)->setTextAlignment(Qt::AlignCenter);
  // Each Korean text says in English what it means, also in the algorithm cells as they change.
  connect(sgKeysetting, &QTableWidget::itemChanged, this,
          [](QTableWidgetItem* item) { item->setToolTip(EnglishOf(item->text())); });
  const int frame = 2 * sgKeysetting->frameWidth();
  const int gridWidth = kGridColumns * kColumnWidth + frame;
  // Only the title row is taller; every other row keeps kRowHeight.
  const int gridHeight = kTitleRowHeight + (kGridRows - 1) * kRowHeight + frame;
  sgKeysetting->setGeometry((kClientWidth - gridWidth) / 2, kGridTop, gridWidth, gridHeight);

  // Over the grid, so created after it.
  cbAlgorithm = new QComboBox(this);
  cbAlgorithm->setObjectName("cbAlgorithm");
  cbAlgorithm->addItems({Text(kNoneText), Text(kAlgorithm1Text), Text(kAlgorithm2Text)});
  for (int i = 0; i < cbAlgorithm->count(); ++i)
    cbAlgorithm->setItemData(i, EnglishOf(cbAlgorithm->itemText(i)), Qt::ToolTipRole);
  cbAlgorithm->setFont(gridFont);
  // Hidden until an algorithm cell in a service row becomes current.
  cbAlgorithm->hide();

  struct ButtonDef {
    QPushButton** button;
    const char* name;
    const char* caption;
  };
  // The list's order is the buttons' order from left to right.
  const ButtonDef buttons[] = {
      {&Button1, "Button1", "가상 PID 구하기"}, {&Button6, "Button6", "실제 PID 구하기"},
      {&Button5, "Button5", "지우기"},          {&Button2, "Button2", "키값 저장"},
      {&Button4, "Button4", "키값 로드"},       {&Button3, "Button3", "끝내기"},
  };
  // One width for all six, wide enough for the longest caption in the font at hand.
  int width = kButtonMinWidth;
  for (const ButtonDef& s : buttons)
    width = std::max(width, fontMetrics().horizontalAdvance(QString::fromUtf8(s.caption)) + kButtonPadding);
  const int count = static_cast<int>(std::size(buttons));
  // For example, six buttons at the minimum width give 6*112 + 5*8 = 712, so the row starts at
  // (800 - 712) / 2 = 44.
  const int rowWidth = count * width + (count - 1) * kButtonGap;
  int left = (kClientWidth - rowWidth) / 2;
  const int gridBottom = kGridTop + gridHeight;
  // Centres the buttons vertically in the space between the grid's bottom and the dialog's bottom.
  const int top = gridBottom + (kClientHeight - gridBottom - kButtonHeight) / 2;
  for (const ButtonDef& s : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(s.caption), this);
    b->setObjectName(s.name);
    // Not auto-default, so Enter while editing a cell presses no button.
    b->setAutoDefault(false);
    b->setGeometry(left, top, width, kButtonHeight);
    b->setToolTip(EnglishOf(b->text()));
    left += width + kButtonGap;
    *s.button = b;
  }

  for (ui::FileDialogRequest* d : {&SaveDialog1, &OpenDialog1}) {
    d->filter = kDialogFilter;
    d->filterIndex = 1;
    d->initialDir = ".";
  }
  // The table is patched into a database file that exists; the dialog asks nothing about replacing it.
  SaveDialog1.existingFile = true;
  SaveDialog1.defaultSuffix = "tpd";

  // The signal gives row then column, while the handler takes column then row; the lambda swaps
  // them.
  connect(sgKeysetting, &QTableWidget::currentCellChanged, this,
          [this](int row, int col, int, int) { sgKeysettingSelectCell(col, row); });
  // activated comes only from a user's choice, so the setCurrentIndex calls in the selection
  // handler write nothing back into the cell.
  connect(cbAlgorithm, &QComboBox::activated, this, [this] { cbAlgorithmChange(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TfrmKeySetting::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Each opening, not each return of the focus (after a file dialog or a message the algorithms must stay).
  if (!e->spontaneous()) {
    // Centres the dialog on the screen's free area; a dialog with no screen stays where it is.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormActivate();
  }
}

void TfrmKeySetting::FormActivate() {
  for (int col = 0; col < kGridColumns; ++col)
    sgKeysetting->item(0, col)->setText(QString::fromUtf8(kColumnTitles[col]));
  for (int row = 1; row <= kServiceCount; ++row)
    sgKeysetting->item(row, 0)->setText(QString::asprintf("Service ID %d", row));
  // If the text is not found, findText gives -1 and the drop-down shows no choice.
  cbAlgorithm->setCurrentIndex(cbAlgorithm->findText(Text(kNoneText)));
  for (int row = 1; row <= kServiceCount; ++row)
    sgKeysetting->item(row, column::kAlgorithm)->setText(Text(kNoneText));
  {
    const QSignalBlocker block(sgKeysetting);  // the selection handler runs once, below, even when unchanged
    sgKeysetting->setCurrentCell(1, column::kKey1);
  }
  // Called directly because the blocked change above may not have signalled, and the drop-down
  // must be placed or hidden now.
  sgKeysettingSelectCell(column::kKey1, 1);
}

// Remembers the cell for cbAlgorithmChange. Any cell other than an algorithm cell in a service row
// hides the drop-down.
void TfrmKeySetting::sgKeysettingSelectCell(int ACol, int ARow) {
  selectedCol_ = ACol;
  selectedRow_ = ARow;
  // ARow is below 1 for the title row and for -1, when no cell is current.
  if (ACol != column::kAlgorithm || ARow < 1) {
    cbAlgorithm->hide();
    return;
  }
  // visualRect is in viewport coordinates; mapping its corner into the dialog puts the drop-down
  // exactly over the cell.
  const QRect cell = sgKeysetting->visualRect(sgKeysetting->model()->index(ARow, ACol));
  cbAlgorithm->setGeometry(QRect(sgKeysetting->viewport()->mapTo(this, cell.topLeft()), cell.size()));
  cbAlgorithm->setCurrentIndex(cbAlgorithm->findText(sgKeysetting->item(ARow, ACol)->text()));
  cbAlgorithm->setEnabled(true);
  cbAlgorithm->show();
  cbAlgorithm->raise();
  // Focus goes to the drop-down so that the keyboard chooses the algorithm.
  cbAlgorithm->setFocus();
}

void TfrmKeySetting::cbAlgorithmChange() {
  // item gives null for a position outside the table, and then nothing is written.
  if (QTableWidgetItem* cell = sgKeysetting->item(selectedRow_, selectedCol_))
    cell->setText(cbAlgorithm->currentText());
}

KeyGrid TfrmKeySetting::ReadGrid() const {
  KeyGrid grid;
  // The title row and column are read too, so that ShowTable and the computations see the whole
  // table.
  for (int row = 0; row < kGridRows; ++row)
    for (int col = 0; col < kGridColumns; ++col)
      grid.at(row, col) = sgKeysetting->item(row, col)->text().toStdString();
  return grid;
}

void TfrmKeySetting::WriteGrid(const KeyGrid& grid) {
  for (int row = 1; row < kGridRows; ++row) {
    for (int col = 1; col < kGridColumns; ++col) {
      const QString text = QString::fromStdString(grid.at(row, col));
      QTableWidgetItem* cell = sgKeysetting->item(row, col);
      // Only changed cells are set, so itemChanged, and with it the tooltip update, fires only for
      // real changes.
      if (cell->text() != text) cell->setText(text);
    }
  }
}

void TfrmKeySetting::Compute(Direction direction) {
  KeyGrid grid = ReadGrid();
  ComputePids(grid, table_, direction);
  WriteGrid(grid);
}

void TfrmKeySetting::Button1Click() {
  Compute(Direction::RealToVirtual);
}

void TfrmKeySetting::Button6Click() {
  Compute(Direction::VirtualToReal);
}

void TfrmKeySetting::Button5Click() {
  KeyGrid grid = ReadGrid();
  ClearPids(grid);
  WriteGrid(grid);
}

// Prefers the file last saved or loaded, then the default name if it exists, else an empty name.
QString TfrmKeySetting::ProposedFile() const {
  if (!lastFile_.isEmpty()) return lastFile_;
  return QFileInfo::exists(kDialogFileName) ? QString(kDialogFileName) : QString();
}

void TfrmKeySetting::Button2Click() {
  SaveDialog1.fileName = ProposedFile();
  const auto name = app_.prompts().ChooseSaveFile(SaveDialog1);
  if (!name) return;
  SaveDialog1.fileName = *name;
  // The marker is set before the computation and the write, so the file always carries it.
  table_.marker = kMarker;
  // Runs the real-to-virtual computation with table_, so the write follows the grid as it now
  // stands.
  Button1Click();
  try {
    WriteKeyTable(name->toLocal8Bit().toStdString(), table_);
  } catch (const std::exception& e) {
    // On failure lastFile_ keeps its previous value, so the next proposal is unchanged.
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
    return;
  }
  lastFile_ = *name;
  app_.prompts().Message(QStringLiteral("The key values were saved in %1.").arg(*name));
}

void TfrmKeySetting::Button4Click() {
  OpenDialog1.fileName = ProposedFile();
  const auto name = app_.prompts().ChooseOpenFile(OpenDialog1);
  if (!name) return;
  OpenDialog1.fileName = *name;
  try {
    // table_ is replaced only if ReadKeyTable returns; an exception leaves it as it was.
    table_ = ReadKeyTable(name->toLocal8Bit().toStdString());
  } catch (const std::exception& e) {
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
    return;  // the grid and the table stay as they were
  }
  lastFile_ = *name;
  // The grid is read first, so the titles and any cells ShowTable does not set keep their text
  // when written back.
  KeyGrid grid = ReadGrid();
  ShowTable(table_, grid);
  WriteGrid(grid);
}

// Closing only hides the dialog; the next non-spontaneous show runs FormActivate again.
void TfrmKeySetting::Button3Click() {
  close();
}

}  // namespace orvane::keysetting
