#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/command_line.h"
#include "app/editor_application.h"
#include "guard/failure_guard.h"
#include "editor/main_form.h"
#include "editor/screen_scale.h"
#include "host/standard_descriptors.h"

namespace {

int Answer(const zelvano::EditorRequest& request) {
  if (request.kind == zelvano::EditorRequest::Kind::Usage) {
    std::fprintf(stderr, "zelvano_editor: %s; usage: %s (--help for more)\n", request.problem.toLocal8Bit().constData(),
                 zelvano::EditorUsage().toLocal8Bit().constData());
    return 2;
  }
  const QString text =
      request.kind == zelvano::EditorRequest::Kind::Help ? zelvano::EditorHelp() : zelvano::EditorVersion() + '\n';
  std::fputs(text.toLocal8Bit().constData(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before Qt or the ROM opens anything, so that no file takes the place of a closed stream.
  try {
    zelvano::OpenStandardDescriptors();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zelvano_editor: %s\n", error.what());
    return 1;
  }
  // --help, --version and usage errors answer before Qt starts, so they need no display at all.
  if (const auto early = zelvano::ReadRawArguments(argc, argv); early.kind != zelvano::EditorRequest::Kind::Run)
    return Answer(early);

  zelvano::PrepareScreenScaling();
  zelvano::EditorApplication application(argc, argv);
  // Read again for the ROM's name: Qt's arguments carry it in full where argv cannot (Windows).
  const zelvano::EditorRequest request = zelvano::ReadEditorArguments(application.arguments().mid(1));
  if (request.kind != zelvano::EditorRequest::Kind::Run) return Answer(request);

  // The first window created is the main one; closing it ends the loop.
  auto MainForm = std::make_unique<zelvano::TMainForm>();
  MainForm->show();
  if (!request.rom.isEmpty()) {
    // Once the window is up, as if the file had been chosen with Load Rom.
    QTimer::singleShot(0, MainForm.get(), [form = MainForm.get(), rom = request.rom] {
      zelvano::RunGuarded([&] { form->OpenRomFile(rom); });
    });
  }
  const int exitCode = application.exec();

  MainForm.reset();
  return exitCode;
}
