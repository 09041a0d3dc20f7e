// The document actions that the main window's commands, keys and toolbar
// items call: the edit tool and the ruler unit (not undoable), the
// transport, finding a document's window, Copy Loop (the loop on the
// clipboard as a Standard MIDI File and as WAVE data at once) and the start
// of an export (the checks, the default name and the save-as dialog).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/corvane/Media.h"
#include "platform/lumshell/LumShell.h"

namespace NSSnipora {

class CSniporaDocument;

namespace NSDocumentAK {

// The clipboard's flavour names.
NSLumShell::TClipboardFlavour MakeFlavour(const char16_t* name);

// One flavour's bytes for the shell; owned by the shell once handed over.
class CDataReader final : public NSLumShell::IData {
 public:
  explicit CDataReader(std::shared_ptr<NSCorvane::CMedia> media) : fMedia(std::move(media)) {}
  static void* operator new(std::size_t size) { return LumShell_New(size); }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

  bool HasData() override;
  NSLumShell::TResult GetSize(std::int64_t* outSize) override;
  NSLumShell::TResult ReadBytes(std::int64_t offset, std::int64_t length, void* destination) override;

 private:
  std::shared_ptr<NSCorvane::CMedia> fMedia;
};

// The loop's data on the clipboard: the MIDI medium, the WAVE medium and a
// third one that stays empty. Owned by the shell once handed over.
class CLoopDataSupplier final : public NSLumShell::IClipBoardDataGetter {
 public:
  CLoopDataSupplier(std::shared_ptr<NSCorvane::COwnedMemoryMedia> midi,
                    std::shared_ptr<NSCorvane::COwnedMemoryMedia> wave,
                    std::shared_ptr<NSCorvane::COwnedMemoryMedia> third)
      : fMidi(std::move(midi)), fWave(std::move(wave)), fThird(std::move(third)) {}
  static void* operator new(std::size_t size) { return LumShell_New(size); }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

  // Never lets an exception out: a failure is the shell's result code.
  NSLumShell::IData* GetData(const char16_t* flavourName, NSLumShell::TResult* outResult) override;

 private:
  std::shared_ptr<NSCorvane::COwnedMemoryMedia> fMidi;
  std::shared_ptr<NSCorvane::COwnedMemoryMedia> fWave;
  std::shared_ptr<NSCorvane::COwnedMemoryMedia> fThird;
};

// View and edit attributes, never undoable.
void SetEditTool(CSniporaDocument& document, std::int32_t tool);
// Bars and beats need a loop length: cancelling the length question raises
// XSilentAbort and keeps the unit.
void SetRulerUnit(CSniporaDocument& document, std::int32_t unit);

void MovePlayPositionToLoopEnd(CSniporaDocument& document);
void MovePlayPositionToLoopStart(CSniporaDocument& document);
void MovePlayPositionToNextSlice(CSniporaDocument& document);
void MovePlayPositionToPreviousSlice(CSniporaDocument& document);
void Stop(CSniporaDocument& document);
void PlayPreviousSlice(CSniporaDocument& document);
void PlayNextSlice(CSniporaDocument& document);
void PlayCurrentSlice(CSniporaDocument& document);
void PlayLoop(CSniporaDocument& document);

// The loop as MIDI and WAVE data on the clipboard. Stop ends it quietly with
// the clipboard as it was.
void CopyLoop(CSniporaDocument& document);

// The main window that shows a document, as far as the actions need it: the
// listener of the export's save-as dialog and the parent of its dialogs.
struct TDocumentWindowRef {
  NSLumShell::ISaveAsDialogListener* fSaveAsListener = nullptr;
  NSLumShell::IWindow* fDialogParent = nullptr;
};
// The main windows tell the actions how to find the window of a document;
// null: no window shows any document.
using TDocumentWindowFinder = bool (*)(const CSniporaDocument& document, TDocumentWindowRef& window);
void SetDocumentWindowFinder(TDocumentWindowFinder finder);
// False when no open main window shows the document.
bool FindWindowOfDocument(const CSniporaDocument& document, TDocumentWindowRef& window);

// The export command: needs a loop length and something to export (else
// XSilentAbort, after the nothing-to-export alert), then runs the save-as
// dialog with the export kinds over the document's window, which hears the
// choice.
void BeginExport(CSniporaDocument& document);
inline constexpr std::int32_t kExportSaveAsDialogKey = 20106;
inline constexpr std::uint32_t kExportSaveAsDialogCode = 0x58444C47;  // "XDLG"

// The MIDI file of Copy Loop: at most this many notes.
inline constexpr std::int32_t kCopyLoopMaxNotes = 92;

}  // namespace NSDocumentAK
}  // namespace NSSnipora
