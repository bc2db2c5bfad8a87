/*
 * Builds a fixed-size dialog with a banner, a visible list of satellites, a hidden list and three
 * buttons, and fills both lists from the satellite index each time the program shows it. Row r of
 * the visible list holds a row's display text and row r of the hidden list its raw line, so the
 * two stay paired by index. The buttons copy the user's choice into the hidden list's selection
 * and close the dialog. After it closes, MarkedRows reads the marks from the hidden list and
 * RowText reads the visible text.
 */
#include "editor/SelectDownSatelliteList.h"

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <exception>

#include "common/latin1.h"
#include "editor/list_box.h"
#include "satcodx/satcodx_import.h"
#include "ui/app_context.h"

namespace {
constexpr int kWidth = 460;
constexpr int kHeight = 520;
constexpr int kMargin = 8;
constexpr int kPanelHeight = 28;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 30;

// Index rows are bytes; they are turned into QString as Latin-1 through FromLatin1.
QString Latin1(const std::string& s) {
  return orvane::text::FromLatin1(s);
}
}  // namespace

TfrmSelectSatelliteList::TfrmSelectSatelliteList(orvane::ui::AppContext& app, QWidget* parent)
    : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("frmSelectSatelliteList"));
  setWindowTitle(QStringLiteral("Select satellites to download"));
  setFixedSize(kWidth, kHeight);

  Panel2 = new QLabel(QStringLiteral("Press CTRL KEY + Mouse Left Button to select "), this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setGeometry(0, 0, kWidth, kPanelHeight);

  // The list fills the space between banner and buttons: listTop = 28 + 8 = 36, buttonTop = 520 -
  // 8 - 30 = 482, so the list is 444 wide and 482 - 8 - 36 = 438 high.
  const int listTop = kPanelHeight + kMargin;
  const int buttonTop = kHeight - kMargin - kButtonHeight;
  lbSelectSatelliteList = new QListWidget(this);
  lbSelectSatelliteList->setObjectName(QStringLiteral("lbSelectSatelliteList"));
  lbSelectSatelliteList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbSelectSatelliteList->setFont(FixedPitchFont());
  lbSelectSatelliteList->setGeometry(kMargin, listTop, kWidth - 2 * kMargin, buttonTop - kMargin - listTop);

  lbHideSelectSatelliteList = new QListWidget(this);
  lbHideSelectSatelliteList->setObjectName(QStringLiteral("lbHideSelectSatelliteList"));
  // MultiSelection lets Button1Click select one row after another without dropping the rows it
  // selected before.
  lbHideSelectSatelliteList->setSelectionMode(QAbstractItemView::MultiSelection);
  lbHideSelectSatelliteList->setVisible(false);

  auto button = [this, buttonTop](const char* name, const char* caption, int index) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Without this, a focused button could become the dialog's default and be pressed by Enter.
    b->setAutoDefault(false);
    // The three buttons share the spare width as four equal gaps: (460 - 3 * 130) / 4 = 17,
    // placing them at x = 17, 164 and 311.
    const int gap = (kWidth - 3 * kButtonWidth) / 4;
    b->setGeometry(gap + index * (kButtonWidth + gap), buttonTop, kButtonWidth, kButtonHeight);
    return b;
  };
  Button1 = button("Button1", "Select SAT down", 0);
  Button2 = button("Button2", "All SAT down", 1);
  Button3 = button("Button3", "Cancel", 2);
  connect(Button1, &QPushButton::clicked, this, &TfrmSelectSatelliteList::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmSelectSatelliteList::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmSelectSatelliteList::Button3Click);
}

void TfrmSelectSatelliteList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimized window;
  // refilling only on the program's own show() keeps the user's selection in that case.
  if (!event->spontaneous()) FormActivate();
}

void TfrmSelectSatelliteList::FormActivate() {
  // Both lists are cleared together so that row r of one still matches row r of the other.
  lbSelectSatelliteList->clear();
  lbHideSelectSatelliteList->clear();
  try {
    // The index is read from the current working directory. Each row adds one item to each list in
    // the same call, which keeps the indexes paired.
    orvane::satcodx::ReadSelectionRows(".", [this](const orvane::satcodx::SelectionRow& row) {
      lbHideSelectSatelliteList->addItem(Latin1(row.line));
      lbSelectSatelliteList->addItem(Latin1(row.text));
    });
  } catch (const std::exception& e) {
    // The rows read before the failure stay.
    app_.prompts().Error(QString::fromLocal8Bit(e.what()));
  }
}

void TfrmSelectSatelliteList::Button1Click() {
  // The smaller count keeps item(r) inside both lists. Hidden rows start unselected after
  // FormActivate, so only the rows selected now end up marked.
  const int n = std::min(lbSelectSatelliteList->count(), lbHideSelectSatelliteList->count());
  for (int r = 0; r < n; ++r)
    if (lbSelectSatelliteList->item(r)->isSelected()) lbHideSelectSatelliteList->item(r)->setSelected(true);
  accept();
}

void TfrmSelectSatelliteList::Button2Click() {
  // Both lists are selected, so MarkedRows returns all true and the visible list shows that
  // choice.
  lbSelectSatelliteList->selectAll();
  lbHideSelectSatelliteList->selectAll();
  accept();
}

void TfrmSelectSatelliteList::Button3Click() {
  reject();
}

std::vector<bool> TfrmSelectSatelliteList::MarkedRows() const {
  // One flag per hidden row; the vector is empty when the index gave no rows.
  std::vector<bool> marked(static_cast<std::size_t>(lbHideSelectSatelliteList->count()));
  for (int r = 0; r < lbHideSelectSatelliteList->count(); ++r)
    marked[static_cast<std::size_t>(r)] = lbHideSelectSatelliteList->item(r)->isSelected();
  return marked;
}

QString TfrmSelectSatelliteList::RowText(int row) const {
  const QListWidgetItem* item = lbSelectSatelliteList->item(row);
  // item() gives null for a row outside the list, and that case returns an empty string.
  return item ? item->text() : QString();
}
