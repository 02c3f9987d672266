/*
 * Builds a modal dialog with three side-by-side columns, each a title, a pie gauge and a result
 * text. Prepare fills them from a measurement of the firmware image against its tree. The column
 * order (directories, files, used space) is fixed: the name tables, the title ids and the usage
 * lines all follow it. BeyondCapacity is handed through to the measurement.
 */
#include "shell/ui/InformationWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "shell/core/ImageUsage.h"
#include "shell/ui/TSimplePie.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {
// clang-format off
constexpr const char* kTitleNames[3]  = {"Label1", "Label4", "Label5"};
constexpr const char* kResultNames[3] = {"Label7", "Label10", "Label12"};
constexpr const char* kPieNames[3]    = {"SimplePie1", "SimplePie2", "SimplePie3"};
// clang-format on
}  // namespace

InformationWindow::InformationWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("Form19");
  setModal(true);
  auto* row = new QHBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QVBoxLayout;
    titles_[i] = new QLabel(this);
    titles_[i]->setObjectName(kTitleNames[i]);
    titles_[i]->setAlignment(Qt::AlignCenter);
    pies_[i] = new TSimplePie(this);
    pies_[i]->setObjectName(kPieNames[i]);
    // A fixed size keeps the three gauges the same size whatever the text widths.
    pies_[i]->setFixedSize(136, 89);
    pies_[i]->SetBasecolor(QColor(0, 0, 128));  // navy
    pies_[i]->SetUsedcolor(Qt::white);
    results_[i] = new QLabel(this);
    results_[i]->setObjectName(kResultNames[i]);
    results_[i]->setAlignment(Qt::AlignCenter);
    panel->addWidget(titles_[i]);
    panel->addWidget(pies_[i], 0, Qt::AlignHCenter);
    panel->addWidget(results_[i]);
    row->addLayout(panel);
  }
}

void InformationWindow::Prepare(TFirmware& fw, const TTreeModel& tree) {
  setWindowTitle(QString::fromStdString(Msg(kMsgInformation)));
  const int titles[3] = {kMsgDirectoryCount, kMsgFileCount, kMsgUsedSpace};
  for (int i = 0; i < 3; ++i) titles_[i]->setText(QString::fromStdString(Msg(titles[i])));
  // The measurement is taken again on each Prepare, so a reopened window shows the current state
  // of the image.
  const ImageUsage usage = MeasureImageUsage(fw, tree, BeyondCapacity);
  const UsageLine* lines[3] = {&usage.directories, &usage.files, &usage.space};
  const QString point = QLocale().decimalPoint();
  // The locale's decimal point is used only if it is one ASCII character; otherwise the point
  // falls back to '.'. A comma locale gives ',' here.
  const char separator = point.size() == 1 && point[0].unicode() < 0x80 ? point[0].toLatin1() : '.';
  for (int i = 0; i < 3; ++i) {
    results_[i]->setText(QString::fromStdString(UsageText(*lines[i], separator)));
    // The gauge and the text come from the same usage line, so they always agree.
    pies_[i]->SetPosition(GaugePosition(*lines[i]));
  }
}

}  // namespace vespera::ui
