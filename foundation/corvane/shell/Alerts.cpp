/*
 * Turns one bracket-marked text into a shell alert and the user's answer into a button number.
 * Parameters are escaped and put into the markup, a state machine splits the result into kind,
 * title, body and buttons, and the number of buttons selects the request form. The request goes to
 * the shell with a listener that receives the answer. The front-end functions differ only in where
 * the text and its parameters come from, and all hide the busy cursor while the alert is up.
 */
#include "foundation/corvane/shell/Alerts.h"

#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace NSLumShellUtils {

using namespace NSLumShell;

namespace {

[[noreturn]] void RaiseInvalidArgument() {
  NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdInvalidArgument>("");
}

// Puts a backslash before brackets and backslashes, so that a parameter stays plain text when the
// markup is parsed: a file named a[1] becomes a\[1\] and cannot start a button.
TUTF16String EscapeParameter(const TUTF16String& parameter) {
  TUTF16String escaped;
  escaped.reserve(parameter.size());
  for (char16_t unit : parameter) {
    if (unit == u'[' || unit == u']' || unit == u'\\') escaped.push_back(u'\\');
    escaped.push_back(unit);
  }
  return escaped;
}

// Copies at most kAlertTextUnits - 1 units and ends them with a zero. ShowShellAlert turns longer
// texts away first, so nothing is cut off on that path.
void CopyInto(char16_t* field, const TUTF16String& text) {
  const std::size_t count = std::min<std::size_t>(text.size(), kAlertTextUnits - 1);
  std::memcpy(field, text.data(), count * sizeof(char16_t));
  field[count] = 0;
}

}  // namespace

// Reads the markup in one pass, one state per unit. The outputs are cleared first, and when the
// text is refused they may hold the parts read so far.
void ParseAlertMarkup(const TUTF16String& markup, TUTF16String& kind, TUTF16String& title, TUTF16String& body,
                      std::vector<TUTF16String>& buttons) {
  kind.clear();
  title.clear();
  body.clear();
  buttons.clear();
  enum EState { kStart, kKind, kAfterKind, kTitle, kTitleEscape, kBody, kBodyEscape, kButton, kButtonEscape };
  EState state = kStart;
  TUTF16String caption;
  for (char16_t unit : markup) {
    switch (state) {
      case kStart:
        if (unit != u'[') RaiseInvalidArgument();
        state = kKind;
        break;
      case kKind:
        if (unit == u']')
          state = kAfterKind;
        else
          kind.push_back(unit);
        break;
      case kAfterKind:
        // A bracket directly after the kind is taken as the title, never as a button. [NOTE][OK]
        // therefore has the title OK and no button, and is refused at the end.
        if (unit == u'[')
          state = kTitle;
        else {
          body.push_back(unit);
          state = kBody;
        }
        break;
      case kTitle:
        if (unit == u'\\')
          state = kTitleEscape;
        else if (unit == u']')
          state = kBody;
        else
          title.push_back(unit);
        break;
      case kTitleEscape:
        // The escaped unit is taken as it is, whatever it is, so \] adds a bracket without ending
        // the title.
        title.push_back(unit);
        state = kTitle;
        break;
      case kBody:
        if (unit == u'\\')
          state = kBodyEscape;
        else if (unit == u'[') {
          caption.clear();
          state = kButton;
        } else
          body.push_back(unit);
        break;
      case kBodyEscape:
        body.push_back(unit);
        state = kBody;
        break;
      case kButton:
        if (unit == u'\\')
          state = kButtonEscape;
        else if (unit == u']') {
          buttons.push_back(caption);
          // Back to the body, where the next bracket opens another button;
          // [STOP][Title]Text[Yes][No] gives two captions in reading order.
          state = kBody;
        } else
          caption.push_back(unit);
        break;
      case kButtonEscape:
        caption.push_back(unit);
        state = kButton;
        break;
    }
  }
  // Any other final state means an open bracket or a backslash with nothing after it. The kind is
  // checked here only for its length of four units; ShowMarkupAlert decides which kinds exist.
  if (state != kBody || kind.size() != 4 || buttons.empty()) RaiseInvalidArgument();
}

std::int32_t ShowShellAlert(ILumShell& shell, std::int32_t requestForm, std::int32_t alertKind,
                            const TUTF16String& title, const TUTF16String& body, const TUTF16String& button1,
                            const TUTF16String& button2, const TUTF16String& button3) {
  // A text of exactly kAlertTextUnits is already too long, since its field also has to hold the
  // closing zero. Refusing it here keeps the user from seeing a shortened alert.
  for (const TUTF16String* text : {&title, &body, &button1, &button2, &button3})
    if (text->size() >= kAlertTextUnits) RaiseInvalidArgument();
  auto request = std::make_unique<TAlertRequest>();
  // Zeroed as a whole, so that fields not set below reach the shell as zero.
  std::memset(request.get(), 0, sizeof(TAlertRequest));
  request->form = requestForm;
  request->kind = alertKind;
  CopyInto(request->title, title);
  CopyInto(request->body, body);
  CopyInto(request->button1, button1);
  CopyInto(request->button2, button2);
  CopyInto(request->button3, button3);
  // Lives only for this call, so the shell has to report the answer before ShowAlert returns. If
  // it reports none, the result is 0.
  CAlertResultListener listener;
  CheckLumShellResult(shell.ShowAlert(0, 1, *request, &listener));
  return listener.GetAnswer();
}

std::int32_t ShowMarkupAlert(ILumShell& shell, const TUTF16String& markup,
                             const std::vector<TUTF16String>& parameters, bool secondForm) {
  std::vector<TUTF16String> escaped;
  escaped.reserve(parameters.size());
  // Escaping has to come before the replacement; afterwards, brackets from a parameter could not
  // be told from those of the markup.
  for (const TUTF16String& parameter : parameters) escaped.push_back(EscapeParameter(parameter));
  const TUTF16String text = NSTextPackageUtils::ReplacePlaceholders(markup, escaped);
  TUTF16String kindText, title, body;
  std::vector<TUTF16String> buttons;
  ParseAlertMarkup(text, kindText, title, body, buttons);
  std::int32_t kind = 0;
  if (kindText == u"NONE")
    kind = kAlertKindNone;
  else if (kindText == u"STOP")
    kind = kAlertKindStop;
  else if (kindText == u"NOTE")
    kind = kAlertKindNote;
  else if (kindText == u"WARN")
    kind = kAlertKindWarn;
  else
    RaiseInvalidArgument();
  std::int32_t form = 0;
  switch (buttons.size()) {
    case 1:
      // There is no second form for a single button, so asking for one is an invalid argument.
      if (secondForm) RaiseInvalidArgument();
      form = kAlertOneButton;
      break;
    case 2: form = secondForm ? kAlertTwoButtonsSecondForm : kAlertTwoButtons; break;
    case 3: form = secondForm ? kAlertThreeButtonsSecondForm : kAlertThreeButtons; break;
    // Reached with four or more buttons; the parser has already refused a text with none.
    default: RaiseInvalidArgument();
  }
  // Fills the missing captions with empty texts, so that all three can be passed on.
  buttons.resize(3);
  return ShowShellAlert(shell, form, kind, title, body, buttons[0], buttons[1], buttons[2]);
}

std::int32_t DoAlertWithParameters(const TUTF16String& markup, const std::vector<TUTF16String>& parameters,
                                   std::int32_t) {
  CBusyCursorSuspender suspender;
  const std::int32_t answer = ShowMarkupAlert(GetLumShell(), markup, parameters, false);
  if (answer == kAlertAnswerSecond) return kAlertSecondButton;
  if (answer == kAlertAnswerThird) return kAlertThirdButton;
  // Whatever is not the second or third button counts as the first, even the listener's initial 0.
  return kAlertFirstButton;
}

std::int32_t DoAlert(const TUTF16String& markup, std::int32_t kind) {
  return DoAlertWithParameters(markup, {}, kind);
}

std::int32_t ShowAlert(const NSCorvane::TResourceID& alertID, std::int32_t kind) {
  // The text is fetched before the busy cursor is suspended, so a failure to load it raises
  // without touching the cursor.
  return DoAlertWithParameters(GetAlertString(alertID), {}, kind);
}

std::int32_t ShowAlertWithParameter(const NSCorvane::TResourceID& alertID, const TUTF16String& parameter,
                                    std::int32_t kind) {
  return DoAlertWithParameters(GetAlertString(alertID), {parameter}, kind);
}

std::int32_t ShowAlertWithParameters(const NSCorvane::TResourceID& alertID,
                                     const std::vector<TUTF16String>& parameters, std::int32_t kind) {
  return DoAlertWithParameters(GetAlertString(alertID), parameters, kind);
}

}  // namespace NSLumShellUtils
