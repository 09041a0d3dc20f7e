// The Qt shell's save-as dialog as a person meets it, with no responder: the
// kind shown first is the one whose extension the proposed name carries, and
// Save as it stands hands that kind over with the name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/tests/SaveAsTestSupport.h"

using namespace NSLumShell;
using NSSaveAsTestSupport::CListener;
using NSSaveAsTestSupport::Kind;
using NSSaveAsTestSupport::Shell;

namespace {

TEST(QtSaveAsDialog, TheProposedNamesExtensionPicksTheKindShownAndSaved) {
  ASSERT_NE(Shell(), nullptr);
  const TSaveAsFileKind kinds[] = {Kind(u"MIDI file", u".mid;.midi"), Kind(u"AIFF file", u".aif;.aiff"),
                                   Kind(u"WAVE file", u".wav;.wave")};
  const struct {
    const char16_t* name;
    const char* filter;
    const char16_t* kind;
    const char* savedEnd;
  } cases[] = {
      {u"Loop.wav", "WAVE file (*.wav *.wave)", u"WAVE file", "/Loop.wav"},
      {u"Loop.AIFF", "AIFF file (*.aif *.aiff)", u"AIFF file", "/Loop.AIFF"},
      {u"Loop.mid", "MIDI file (*.mid *.midi)", u"MIDI file", "/Loop.mid"},
      // No extension, or one no kind has: the first kind, whose extension
      // a bare name gets.
      {u"Loop", "MIDI file (*.mid *.midi)", u"MIDI file", "/Loop.mid"},
      {u"Loop.xyz", "MIDI file (*.mid *.midi)", u"MIDI file", "/Loop.xyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(QString::fromUtf16(c.name).toStdString()));
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = dialog->selectedNameFilter();
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    CListener listener;
    EXPECT_EQ(Shell()->RunSaveAsDialog(&listener, 7, 0, nullptr, 0, c.name, kinds, 3, u"Export"), kOK);
    EXPECT_EQ(shown.toStdString(), c.filter);
    EXPECT_EQ(listener.kindName, c.kind);
    EXPECT_TRUE(listener.saved.ends_with(c.savedEnd)) << listener.saved;
  }
}

}  // namespace
