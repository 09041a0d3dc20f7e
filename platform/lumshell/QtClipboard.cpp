// The Qt shell's clipboard: the flavours go onto the system clipboard as a
// QMimeData whose bytes are fetched from the program's supplier only when a
// program asks for them, so that other programs on the desktop can paste
// MIDI and WAVE data.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

#include "platform/lumshell/ClipboardCommon.h"
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellClipboardTesting.h"
#include "platform/lumshell/ShellCore.h"

using namespace NSLumShell;

namespace {

// Holds only flavour names and the supplier; no bytes are kept here, so each request fetches them
// again. The supplier lives exactly as long as this object.
class CLazyMimeData final : public QMimeData {
 public:
  CLazyMimeData(std::vector<std::u16string> flavours, IClipBoardDataGetter* supplier)
      : fFlavours(std::move(flavours)), fSupplier(supplier) {}

  // One flavour can stand for several MIME types, so this list may be longer than the flavour
  // list; it keeps the flavours' order.
  QStringList formats() const override {
    QStringList types;
    for (const std::u16string& flavour : fFlavours)
      for (const std::string& type : NSLumShellClipboard::MimeTypesOfFlavour(flavour))
        types << QString::fromStdString(type);
    return types;
  }
  bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType) const override {
    const std::u16string flavour = NSLumShellClipboard::FlavourOfMimeType(fFlavours, mimeType.toStdString());
    std::string bytes;
    // The supplier is asked only for a type that maps back to an offered flavour. An invalid
    // QVariant tells Qt that there is no data.
    if (flavour.empty() || !NSLumShellClipboard::FetchFlavour(*fSupplier, flavour, bytes)) return QVariant();
    // This QByteArray constructor copies, so the local string may go out of scope.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }

 private:
  std::vector<std::u16string> fFlavours;
  std::unique_ptr<IClipBoardDataGetter> fSupplier;
};

QClipboard* SystemClipboard() {
  // The cast gives null both without an application and with a plain QCoreApplication, neither of
  // which has a clipboard.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                      : nullptr;
}

}  // namespace

TResult NSLumShellCore::CShellCore::SetClipboard(const TClipboardFlavour* flavours, std::int32_t count,
                                                 IClipBoardDataGetter* supplier) {
  // Owned from the first line on, so both early returns destroy the supplier. The caller must not
  // use it after the call, whatever the result.
  std::unique_ptr<IClipBoardDataGetter> owned(supplier);
  std::vector<std::u16string> names;
  if (!NSLumShellClipboard::TakeFlavourNames(this, flavours, count, supplier, names)) return kInvalidArgument;
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return kIllegalCallSequence;
  // The clipboard owns the data and, through it, the supplier.
  clipboard->setMimeData(new CLazyMimeData(std::move(names), owned.release()));
  return kOK;
}

namespace NSLumShell {

std::vector<std::string> GetClipboardTypesForTesting() {
  std::vector<std::string> types;
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return types;
  if (const QMimeData* data = clipboard->mimeData())
    for (const QString& type : data->formats()) types.push_back(type.toStdString());
  return types;
}

bool ReadClipboardForTesting(const std::string& mimeType, std::string& bytes) {
  // Emptied first, so a false result never leaves old bytes behind.
  bytes.clear();
  QClipboard* clipboard = SystemClipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (data == nullptr || !data->hasFormat(QString::fromStdString(mimeType))) return false;
  // A listed format whose fetch fails still ends in true, with empty bytes, because hasFormat
  // looks at the names alone.
  const QByteArray array = data->data(QString::fromStdString(mimeType));
  bytes.assign(array.constData(), static_cast<std::size_t>(array.size()));
  return true;
}

void SetClipboardTextForTesting(const std::string& text) {
  // Replaces whatever was on the clipboard; without a GUI application nothing happens.
  if (QClipboard* clipboard = SystemClipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace NSLumShell
