// Renders one SVG source of the application's pictures into a PNG at a size
// given on the command line. A picture of several frames (a knob's
// filmstrip, a meter's unlit and lit halves) is one drawing rendered once per
// frame with its placeholders filled in for that frame:
//   @FRAME@ the frame index, @FRAMES@ their count, @T@ the index as a
//   fraction 0..1, @ON@ the same, @OFF@ one minus it, @T*k@ the fraction
//   times k, @ANGLE@ -135 + 270 x @T@ degrees, @W@ and @H@ the frame size, and
//   @NAME@ for each --define NAME=VALUE.
// Frames are stacked along the axis with `gap` transparent pixels between them.
//
//   svgrender --width 24 --height 24 [--frames 64 --gap 1 --axis vertical]
//             [--define ACCENT=#e07b2a] source.svg picture.png
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

struct TOptions {
  int width = 0, height = 0, frames = 1, gap = 0;
  bool vertical = true;
  std::map<QString, QString> defines;
  QString source, output;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "svgrender: %s\n", message.c_str());
  std::exit(1);
}

int PositiveNumber(const char* text, const char* what, int low) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > 16384)
    Fail(std::string("bad ") + what + " '" + text + "'");
  return static_cast<int>(value);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--width")
      options.width = PositiveNumber(value, "width", 1);
    else if (name == "--height")
      options.height = PositiveNumber(value, "height", 1);
    else if (name == "--frames")
      options.frames = PositiveNumber(value, "frame count", 1);
    else if (name == "--gap")
      options.gap = PositiveNumber(value, "gap", 0);
    else if (name == "--axis" && (std::string(value) == "vertical" || std::string(value) == "horizontal"))
      options.vertical = std::string(value) == "vertical";
    else if (name == "--define" && std::string(value).find('=') != std::string::npos) {
      const QString define = QString::fromUtf8(value);
      const qsizetype equals = define.indexOf('=');
      options.defines[define.left(equals)] = define.mid(equals + 1);
    } else
      Fail("unknown option " + name + " " + value);
  }
  if (argc - i != 2 || options.width == 0 || options.height == 0)
    Fail(
        "usage: svgrender --width W --height H [--frames N --gap G --axis vertical|horizontal] "
        "[--define NAME=VALUE]... source.svg picture.png");
  options.source = QString::fromLocal8Bit(argv[i]);
  options.output = QString::fromLocal8Bit(argv[i + 1]);
  return options;
}

QString FrameText(const QString& drawing, const TOptions& options, int frame) {
  const double t = options.frames > 1 ? static_cast<double>(frame) / (options.frames - 1) : 0.0;
  QString text = drawing;
  text.replace("@FRAMES@", QString::number(options.frames));
  text.replace("@FRAME@", QString::number(frame));
  text.replace("@T@", QString::number(t, 'f', 6));
  text.replace("@ON@", QString::number(t, 'f', 6));
  text.replace("@OFF@", QString::number(1.0 - t, 'f', 6));
  text.replace("@ANGLE@", QString::number(-135.0 + 270.0 * t, 'f', 4));
  text.replace("@W@", QString::number(options.width));
  text.replace("@H@", QString::number(options.height));
  for (const auto& [name, value] : options.defines) text.replace("@" + name + "@", value);
  // @T*k@: the fraction times k, for lengths that grow with the frame.
  static const QRegularExpression scaled("@T\\*([0-9]+(?:\\.[0-9]+)?)@");
  for (QRegularExpressionMatch match = scaled.match(text); match.hasMatch(); match = scaled.match(text))
    text.replace(match.capturedStart(), match.capturedLength(),
                 QString::number(t * match.captured(1).toDouble(), 'f', 4));
  if (text.contains(QRegularExpression("@[A-Z_]+@")))
    Fail("a placeholder is left in " + options.source.toStdString());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  // Text in the drawings needs fonts, and so an application; no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  QFile file(options.source);
  if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + options.source.toStdString());
  const QString drawing = QString::fromUtf8(file.readAll());

  const int across = options.vertical ? 1 : options.frames;
  const int down = options.vertical ? options.frames : 1;
  QImage image(across * options.width + (across - 1) * options.gap,
               down * options.height + (down - 1) * options.gap, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int frame = 0; frame < options.frames; ++frame) {
    QSvgRenderer renderer(FrameText(drawing, options, frame).toUtf8());
    if (!renderer.isValid()) Fail(options.source.toStdString() + " is not a valid drawing");
    const int x = options.vertical ? 0 : frame * (options.width + options.gap);
    const int y = options.vertical ? frame * (options.height + options.gap) : 0;
    renderer.render(&painter, QRectF(x, y, options.width, options.height));
  }
  painter.end();
  if (!image.convertToFormat(QImage::Format_ARGB32).save(options.output, "PNG"))
    Fail("cannot write " + options.output.toStdString());
  return 0;
}
