// Building blocks shared by the four record dialogs: a caption panel beside each input, a Save and a Cancel
// button at the bottom, all at fixed places so the dialogs keep their designed look.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/latin1.h"

namespace orvane::editor::dialog_parts {

inline constexpr int kMargin = 12;
inline constexpr int kRowHeight = 26;
inline constexpr int kRowStep = 34;
inline constexpr int kPanelWidth = 190;
inline constexpr int kInputWidth = 170;
inline constexpr int kButtonWidth = 90;
inline constexpr int kButtonHeight = 30;
inline constexpr int kWidth = kMargin + kPanelWidth + 8 + kInputWidth + kMargin;

// Row `row` (from 0): a panel with `caption` on the left.
QLabel* Panel(QDialog* dialog, const char* name, const QString& caption, int row);
QLineEdit* Edit(QDialog* dialog, const char* name, int row, const QString& initialText = {});
QComboBox* Combo(QDialog* dialog, const char* name, int row, const QStringList& items);
// The Save and Cancel buttons under `rows` rows; fixes the dialog's size. Save is the default button.
QPushButton* SaveButton(QDialog* dialog, const char* name, int rows);
QPushButton* CancelButton(QDialog* dialog, const char* name, int rows);

using text::FromLatin1;
using text::ToLatin1;
inline QString FromBytes(const std::string& s) {
  return FromLatin1(s);
}
inline std::string ToBytes(const QString& s) {
  return ToLatin1(s);
}
// A drop-down box shows index `i`, or no row when the index is not in its list.
void SelectIndex(QComboBox* box, int i);

// Inputs take only what the record can keep. What still arrives otherwise (text set by a program, an empty
// field) is converted with the record's fallback.
// Whole numbers 0 to `max`, digits only.
void TakeNumbers(QLineEdit* edit, std::uint32_t max);
// A decimal degree East, below 360, with a point and at most two decimals ("19.2").
void TakeDegrees(QLineEdit* edit);
// A name of Latin-1 characters (the bytes the model stores) and at most `maxLength` of them.
void TakeName(QLineEdit* edit, std::size_t maxLength);
// Shows a stored name; a longer one than the field takes (read from an older file) is shown whole, never cut
// by the field.
void ShowName(QLineEdit* edit, const std::string& name, std::size_t maxLength);

}  // namespace orvane::editor::dialog_parts
