#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editor/AnalogChannelInfomation.h"
#include "editor/EditDigitalChannel.h"
#include "editor/EditSatelliteInfomation.h"
#include "editor/EditTransponderInfo.h"
#include "ui/tests/qt_app.h"

namespace {

// Shows the dialog as the editor would, lets `type` fill its inputs, then presses `button`.
template <class Dialog>
void Work(Dialog& d, const std::function<void(Dialog&)>& type, QPushButton* button) {
  d.show();
  QApplication::processEvents();
  type(d);
  button->click();
  QApplication::processEvents();
}

// Types `text` key by key, as a keyboard would (also characters outside ASCII).
void Type(QLineEdit* edit, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

TEST(RecordDialogs, SatelliteDialogConvertsTheEastDegree) {
  TestApp();
  TfrmEditSatelliteInfomation d;
  EXPECT_EQ(d.windowTitle(), "Satellite Information");
  d.Clear();
  d.show();
  EXPECT_EQ(d.EditResult, -1);
  EXPECT_EQ(d.edName->text(), "");
  EXPECT_EQ(d.edDiseqc1_2Code->text(), "0");
  EXPECT_EQ(d.edEastDegree->text(), "0.0");
  d.hide();

  struct Case {
    const char* typed;
    std::uint32_t tenths;
    const char* shownAgain;
  } cases[] = {{"13", 130, "13.0"},
               {"19.25", 192, "19.2"},
               {"0.0", 0, "0.0"},
               {"east", 0, "0.0"},
               {"359", 3590, "359.0"}};
  for (const auto& c : cases) {
    Work<TfrmEditSatelliteInfomation>(
        d,
        [&](auto& dlg) {
          dlg.edName->setText(QStringLiteral("Alpha \u00e9"));
          dlg.edDiseqc1_2Code->setText("-5");
          dlg.edEastDegree->setText(c.typed);
        },
        d.btnEditSatelliteInfomationSave);
    EXPECT_EQ(d.EditResult, 0);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.GetEastDegree(), c.tenths) << c.typed;
    EXPECT_EQ(d.GetSatelliteName(), "Alpha \xe9");  // Latin-1 bytes
    EXPECT_EQ(d.GetDiseqcCode(), -5);
    d.show();
    EXPECT_EQ(d.edEastDegree->text(), c.shownAgain);
    EXPECT_EQ(d.edDiseqc1_2Code->text(), "4294967291");
    d.hide();
  }
}

TEST(RecordDialogs, TransponderDialogFallsBackToZeroAndReportsNoChoiceAsMinusOne) {
  TestApp();
  TfrmEditTransponderInfo d;
  EXPECT_EQ(d.windowTitle(), "Transponder Infomation");
  d.SetFrequency(11778);
  d.SetSymbolRate(27500);
  d.SetPolarity(1);
  d.SetFEC(3);
  Work<TfrmEditTransponderInfo>(
      d,
      [](auto& dlg) {
        EXPECT_EQ(dlg.edFrequency->text(), "11778");
        EXPECT_EQ(dlg.cbPolarity->currentText(), "V");
        EXPECT_EQ(dlg.cbFEC->currentText(), "3/4");
        dlg.edFrequency->setText("11a78");
        dlg.edSymbolRate->setText("");
      },
      d.btnTransponderInfomationSave);
  EXPECT_EQ(d.EditResult, 0);
  EXPECT_EQ(d.GetFrequency(), 0);
  EXPECT_EQ(d.GetSymbolRate(), 0);
  EXPECT_EQ(d.GetPolarity(), 1);
  EXPECT_EQ(d.GetFEC(), 3);

  // An index the lists do not have shows no row, and Save hands back -1.
  d.SetFEC(9);
  Work<TfrmEditTransponderInfo>(
      d, [](auto&) {}, d.btnTransponderInfomationSave);
  EXPECT_EQ(d.GetFEC(), -1);

  // Typed, then cancelled: the stored values stay and are shown next time.
  d.SetFrequency(12000);
  Work<TfrmEditTransponderInfo>(
      d, [](auto& dlg) { dlg.edFrequency->setText("1"); }, d.btnTransponderInfomationCancel);
  EXPECT_EQ(d.EditResult, -1);
  d.show();
  EXPECT_EQ(d.edFrequency->text(), "12000");
  // Closed by the window's close box: cancelled.
  d.close();
  EXPECT_EQ(d.EditResult, -1);
}

TEST(RecordDialogs, ChannelDialogs) {
  TestApp();
  TfrmEditDigitalChannel digital;
  EXPECT_EQ(digital.windowTitle(), "Digital Channel Infomation");
  digital.Clear();
  Work<TfrmEditDigitalChannel>(
      digital,
      [](auto& dlg) {
        EXPECT_EQ(dlg.edVideoPID->text(), "0");
        dlg.edVideoPID->setText("160");
        dlg.edAudioPID->setText("x");
        dlg.edPCRPID->setText("-5");
        dlg.edChannelName->setText("News");
      },
      digital.btnEditSatelliteInfomationSave);
  EXPECT_EQ(digital.GetVideoPID(), 160);
  EXPECT_EQ(digital.GetAudioPID(), 0);
  EXPECT_EQ(digital.GetPCRPID(), -5);
  EXPECT_EQ(digital.GetChannelName(), "News");

  TfrmAnalogChannelInfomation analog;
  EXPECT_EQ(analog.windowTitle(), "Analog Channel Infomation");
  analog.Clear();
  Work<TfrmAnalogChannelInfomation>(
      analog,
      [](auto& dlg) {
        EXPECT_EQ(dlg.edLeftAudioFrequency->text(), "720");
        EXPECT_EQ(dlg.edRightAudioFrequency->text(), "720");
        EXPECT_EQ(dlg.cbAnaloglVideoPolairy->currentText(), "KU");
        dlg.edLeftAudioFrequency->setText("x");
        dlg.edRightAudioFrequency->setText("702");
        dlg.cbAnaloglVideoPolairy->setCurrentIndex(1);
      },
      analog.btnEditSatelliteInfomationSave);
  EXPECT_EQ(analog.EditResult, 0);
  EXPECT_EQ(analog.GetLeftAudioFrequency(), 720);
  EXPECT_EQ(analog.GetRightAudioFrequency(), 702);
  EXPECT_EQ(analog.GetVideoPolarity(), 1);
  Work<TfrmAnalogChannelInfomation>(
      analog, [](auto&) {}, analog.btnEditSatelliteInfomationCanacle);
  EXPECT_EQ(analog.EditResult, -1);
}

// What a user types is held to what the record keeps: digits in the stored range, a decimal degree, names of
// Latin-1 characters no longer than a save and a reopening keep.
TEST(RecordDialogs, InputsTakeOnlyWhatTheRecordKeeps) {
  TestApp();
  TfrmEditSatelliteInfomation sat;
  TfrmEditTransponderInfo tp;
  TfrmEditDigitalChannel digital;
  TfrmAnalogChannelInfomation analog;
  const QString name40(40, QLatin1Char('n'));
  struct Case {
    QLineEdit* edit;
    QString typed;
    QString kept;
  };
  const Case cases[] = {
      {sat.edName, name40, name40.left(30)},
      {sat.edName, QStringLiteral("Caf\u00e9 \u20ac1"),
       QStringLiteral("Caf\u00e9 1")},       // no euro sign in Latin-1
      {sat.edDiseqc1_2Code, "-25x6", "25"},  // 256 would not fit the byte it is stored in
      {sat.edEastDegree, "abc19.255", "19.25"},
      {sat.edEastDegree, "3605", "36"},
      {sat.edEastDegree, "359.9", "359.9"},
      {tp.edFrequency, "11a778", "11778"},
      {tp.edFrequency, "655360", "65530"},  // 16 bits: the second 6 would pass 65535
      {tp.edSymbolRate, " 27 500", "27500"},
      {digital.edVideoPID, "81920", "8190"},  // PIDs are 13-bit: 8192 is refused
      {digital.edPCRPID, "8191", "8191"},
      {digital.edChannelName, name40, name40.left(25)},
      {analog.edLeftAudioFrequency, "x702", "702"},
      {analog.edChannelName, name40, name40.left(25)},
  };
  for (const Case& c : cases) {
    c.edit->clear();
    Type(c.edit, c.typed);
    EXPECT_EQ(c.edit->text(), c.kept) << c.edit->objectName().toStdString() << " " << c.typed.toStdString();
  }

  // A longer name already in the model (from an older file) is shown whole, not cut by the field.
  digital.SetChannelName(std::string(27, 'L'));
  digital.show();
  EXPECT_EQ(digital.edChannelName->text(), QString(27, QLatin1Char('L')));
  digital.hide();
  digital.SetChannelName("Short");
  digital.show();
  Type(digital.edChannelName, name40);
  EXPECT_EQ(digital.edChannelName->text().size(), 25);
  digital.hide();
}
