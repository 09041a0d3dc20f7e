// The clipboard and the save-as dialog.
#pragma once

#include "platform/lumshell/LumShellApplication.h"

// ---------------------------------------------------------------------------
// The clipboard and the save-as dialog. The program offers data in named
// flavours ("MIDI", "WAVE") and hands the shell a supplier, which is asked
// for a flavour's bytes only when a program pastes them. The save-as dialog
// lists file kinds and tells a listener what the user chose.
// ---------------------------------------------------------------------------
namespace NSLumShell {

constexpr std::size_t kClipboardFlavourUnits = 256;

// A flavour name, zero-padded UTF-16.
struct TClipboardFlavour {
  char16_t name[kClipboardFlavourUnits];
};
static_assert(sizeof(TClipboardFlavour) == 512);

// The bytes of one flavour; made for one request and deleted by the shell
// (allocated with LumShell_New).
class IData {
 public:
  virtual bool HasData() = 0;
  virtual TResult GetSize(std::int64_t* outSize) = 0;
  virtual TResult ReadBytes(std::int64_t offset, std::int64_t length, void* destination) = 0;
  virtual ~IData() = default;
};

// Owned by the shell from SetClipboard until the clipboard holds something
// else (allocated with LumShell_New).
class IClipBoardDataGetter {
 public:
  // Null and a result other than 12000 for a flavour it cannot give.
  virtual IData* GetData(const char16_t* flavourName, TResult* outResult) = 0;
  virtual ~IClipBoardDataGetter() = default;
};

// One entry of the save-as dialog's list of file kinds: display name,
// ";"-separated extensions (".wav;.wave"), Mac file type; zero-filled.
struct TSaveAsFileKind {
  char16_t displayName[256];
  char16_t extensions[1026];
  std::int32_t macFileType;
};
static_assert(sizeof(TSaveAsFileKind) == 2568);

class ISaveAsDialogListener {
 public:
  // The chosen file as an absolute UTF-8 path, and the kind chosen.
  virtual TResult OnSave(const char* utf8Path, const TSaveAsFileKind& kind) = 0;
  virtual TResult OnCancel() = 0;

 protected:
  ~ISaveAsDialogListener() = default;
};

}  // namespace NSLumShell
