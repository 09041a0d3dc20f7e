/*
 * Registers callbacks that run modal Qt dialogs for the alert and launch code. The alert callback
 * first works out whether anyone can see a box, then creates a temporary QApplication if none
 * exists. The file callback turns the launch filters into Qt's filter string, blocks in the dialog
 * and appends the chosen paths. A guarded static pointer to the open dialog is shared with a
 * second callback, which can cancel it from outside.
 */
#include "platform/lumshell/QtDesktopDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/lumshell/LaunchFiles.h"
#include "platform/system/FatalAlert.h"

namespace NSLumShellQt {
namespace {

// A variable that is set but empty counts as not set.
bool IsNamed(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != 0;
}

// Whether a person could see and answer a box.
bool HasRealDisplay() {
  // A running application knows its real platform, so the environment is consulted only before
  // there is one.
  if (QGuiApplication::instance() != nullptr) {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
  }
  const char* requested = std::getenv("QT_QPA_PLATFORM");
  if (requested != nullptr &&
      (std::strncmp(requested, "offscreen", 9) == 0 || std::strncmp(requested, "minimal", 7) == 0))
    return false;
  return IsNamed("DISPLAY") || IsNamed("WAYLAND_DISPLAY");
}

void ShowBox(const NSLumSystem::TFatalAlert& alert) {
  if (!HasRealDisplay()) return;
  // Before the shell is open there is no application object yet.
  std::unique_ptr<QApplication> application;
  if (QApplication::instance() == nullptr) {
    // QApplication keeps references to argc and argv, so they must outlive it; hence the statics.
    static int argc = 1;
    static char name[] = "snipora";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
  }
  // Declared after the application and therefore destroyed before it, as a widget has to be.
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(alert.fTitle),
                  QString::fromStdString(alert.fHeader));
  if (alert.fHasMessage) box.setInformativeText(QString::fromStdString(alert.fMessage));
  box.addButton(QString::fromStdString(alert.fButton), QMessageBox::AcceptRole);
  box.exec();
}

// "*.wav *.wave" of ".wav;.wave".
QString Patterns(const std::u16string& extensions) {
  QStringList patterns;
  for (const QString& extension : QString::fromStdU16String(extensions).split(';', Qt::SkipEmptyParts))
    patterns << QStringLiteral("*") + extension.trimmed();
  return patterns.join(' ');
}

// All kinds together first, then each kind, then every file.
QString MakeOpenFilters() {
  QStringList filters, all;
  for (const NSLumShellLaunch::TOpenFileFilter& filter : NSLumShellLaunch::GetOpenFileFilters()) {
    const QString patterns = Patterns(filter.extensions);
    // A kind without extensions would give an empty pair of brackets, so it is left out of both
    // lists.
    if (patterns.isEmpty()) continue;
    all << patterns;
    filters << QString::fromStdU16String(filter.name) + " (" + patterns + ")";
  }
  if (!all.isEmpty()) filters.prepend("All loops (" + all.join(' ') + ")");
  filters << "All files (*)";
  return filters.join(";;");
}

}  // namespace

void InstallFatalAlertBox() { NSLumSystem::SetFatalAlertPresenter(&ShowBox); }

void InstallOpenFileDialog() {
  // The dialog that is up, so that a quit can end it.
  static QPointer<QFileDialog> shown;
  NSLumShellLaunch::SetOpenFileDialog(
      [](std::vector<std::string>* outPaths) {
        if (QApplication::instance() == nullptr) return false;
        QFileDialog dialog(QApplication::activeWindow(), QString(), QString(), MakeOpenFilters());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        // Set before exec, which blocks until the dialog closes; the cancel callback can only run
        // while exec is spinning its event loop.
        shown = &dialog;
        const bool chosen = dialog.exec() == QDialog::Accepted;
        shown = nullptr;
        if (!chosen) return false;
        for (const QString& file : dialog.selectedFiles()) outPaths->push_back(file.toStdString());
        return !outPaths->empty();
      },
      [] {
        // Rejecting makes exec return, so the waiting callback above reports false and adds no
        // paths.
        if (shown) shown->reject();
      });
}

}  // namespace NSLumShellQt
