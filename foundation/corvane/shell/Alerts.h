// Alerts: every alert is one text in a bracket markup, [KIND][Title]Body[Button]...
// with one to three buttons and "^N" placeholders for parameters. The texts
// come from the resources or from the program; the shell shows them.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <vector>

namespace NSCorvane {
class TResourceID;
}

namespace NSLumShellUtils {

// Answers of the alert front end.
inline constexpr std::int32_t kAlertFirstButton = 33;
inline constexpr std::int32_t kAlertSecondButton = 34;
inline constexpr std::int32_t kAlertThirdButton = 35;

// Holds the answer the shell reports for one alert call.
class CAlertResultListener final : public NSLumShell::IAlertListener {
 public:
  NSLumShell::TResult SetResult(std::int32_t answer) override {
    fAnswer = answer;
    return NSLumShell::kOK;
  }
  std::int32_t GetAnswer() const noexcept { return fAnswer; }

 private:
  std::int32_t fAnswer = 0;
};

// Raises the invalid-argument failure for text that is not well-formed markup.
void ParseAlertMarkup(const TUTF16String& markup, TUTF16String& kind, TUTF16String& title, TUTF16String& body,
                      std::vector<TUTF16String>& buttons);

// The shell's answer (565 second button, 566 third, else the first).
std::int32_t ShowShellAlert(NSLumShell::ILumShell& shell, std::int32_t requestForm, std::int32_t alertKind,
                            const TUTF16String& title, const TUTF16String& body, const TUTF16String& button1,
                            const TUTF16String& button2, const TUTF16String& button3);
std::int32_t ShowMarkupAlert(NSLumShell::ILumShell& shell, const TUTF16String& markup,
                             const std::vector<TUTF16String>& parameters, bool secondForm);

// The front end: 33, 34 or 35 for the first, second or third button. The
// busy cursor is hidden while the alert is up. The kind is kept for callers
// and does not change what is shown; the markup names the alert's kind.
std::int32_t DoAlertWithParameters(const TUTF16String& markup, const std::vector<TUTF16String>& parameters,
                                   std::int32_t kind);
std::int32_t DoAlert(const TUTF16String& markup, std::int32_t kind);
std::int32_t ShowAlert(const NSCorvane::TResourceID& alertID, std::int32_t kind);
std::int32_t ShowAlertWithParameter(const NSCorvane::TResourceID& alertID, const TUTF16String& parameter,
                                    std::int32_t kind);
std::int32_t ShowAlertWithParameters(const NSCorvane::TResourceID& alertID,
                                     const std::vector<TUTF16String>& parameters, std::int32_t kind);

}  // namespace NSLumShellUtils
