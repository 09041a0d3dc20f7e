// The Qt shell's save-as dialog: a QFileDialog with one filter per file
// kind, the default name and the prompt, over the window it is run for. In
// tests a responder answers it: the dialog is shown, saved as an image when
// asked, and then filled in and accepted as a person would.
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/lumshell/ClipboardCommon.h"
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellClipboardTesting.h"
#include "platform/lumshell/QtShellAccess.h"
#include "platform/lumshell/ShellCommon.h"
#include "platform/lumshell/ShellCore.h"

using namespace NSLumShell;

namespace {

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* ParentWidget(IWindow* window) {
  if (window == nullptr) return nullptr;
  IView* root = nullptr;
  if (window->GetRootView(&root) != kOK || root == nullptr) return nullptr;
  QWidget* widget = NSLumShellQt::GetViewWidget(root);
  return widget ? widget->window() : nullptr;
}

// The kind whose extension list holds the default name's extension, else the
// first: a name proposed with the last export's extension comes with that
// export's kind, so that Save does not write one kind under another's name.
int KindOfName(const std::u16string& name, const TSaveAsFileKind* kinds, std::int32_t count) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return 0;
  const QString extension = ToQString(name.substr(dot)).toLower();
  for (std::int32_t i = 0; i < count; ++i)
    for (const std::u16string& entry : NSLumShellClipboard::Extensions(kinds[i]))
      if (ToQString(entry).toLower() == extension) return static_cast<int>(i);
  return 0;
}

}  // namespace

TResult NSLumShellCore::CShellCore::RunSaveAsDialog(ISaveAsDialogListener* listener, std::int32_t,
                                                    std::uint32_t, IWindow* parentOrNull, std::int32_t,
                                                    const char16_t* defaultName, const TSaveAsFileKind* kinds,
                                                    std::int32_t count, const char16_t* prompt) {
  if (listener == nullptr || kinds == nullptr || count <= 0) return kInvalidArgument;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return kIllegalCallSequence;
  const std::u16string promptText = prompt ? NSLumShellCommon::CopyText(prompt, 1023) : u"";
  const std::u16string nameText = defaultName ? NSLumShellCommon::CopyText(defaultName, 1023) : u"";
  std::vector<std::u16string> filters;
  QStringList filterList;
  for (std::int32_t i = 0; i < count; ++i) {
    filters.push_back(NSLumShellClipboard::FilterText(kinds[i]));
    filterList << ToQString(filters.back());
  }

  QFileDialog dialog(ParentWidget(parentOrNull), ToQString(promptText));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.resize(760, 460);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filterList);
  dialog.setLabelText(QFileDialog::LookIn, ToQString(promptText));
  const int shownKind = KindOfName(nameText, kinds, count);
  dialog.setDefaultSuffix(ToQString(NSLumShellClipboard::FirstSuffix(kinds[shownKind])));
  // The name typed without an extension gets the chosen kind's first one.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const int index = static_cast<int>(filterList.indexOf(filter));
    if (index >= 0) dialog.setDefaultSuffix(ToQString(NSLumShellClipboard::FirstSuffix(kinds[index])));
  });
  dialog.selectNameFilter(filterList[shownKind]);
  dialog.selectFile(ToQString(nameText));

  ISaveAsResponder* responder = NSLumShellClipboard::SaveAsResponder();
  TSaveAsAnswer answer;
  if (responder != nullptr) {
    // The responder stands for the person, also for the question whether to
    // replace a file that exists.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    answer = responder->AnswerSaveAs(promptText, nameText, filters);
    QTimer::singleShot(0, &dialog, [&] {
      if (!answer.screenshot.empty()) {
        QApplication::processEvents();
        dialog.grab().toImage().save(QString::fromStdString(answer.screenshot), "PNG");
      }
      if (!answer.save || answer.kindIndex < 0 || answer.kindIndex >= count) {
        dialog.reject();
        return;
      }
      dialog.selectNameFilter(filterList[answer.kindIndex]);
      dialog.selectFile(QString::fromStdString(answer.path));
      // As the Save button does: the dialog's own checks run.
      QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
    });
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return listener->OnCancel();
  const int index = static_cast<int>(filterList.indexOf(dialog.selectedNameFilter()));
  const std::string path = dialog.selectedFiles().front().toStdString();
  return listener->OnSave(path.c_str(), kinds[index < 0 ? 0 : index]);
}
