// The pictures the first window shows, and the program's icon, as pixels compiled into the
// program: the window then decodes no PNG (no zlib, no image plugins looked for) before it
// appears.
//
//   picture-pixels OUTPUT.cpp NAME=PICTURE.png ... icons SIZE=ICON.png ...
//
// Each NAME becomes a `PicturePixels` of that name; the files after "icons" become the
// program icon's sizes, in the order given.

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

QImage premultiplied(const QString &file)
{
    QImage image(file);
    if (image.isNull()) {
        std::fprintf(stderr, "picture-pixels: cannot read %s\n", qPrintable(file));
        std::exit(1);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void writePixels(QTextStream &out, const QString &array, const QImage &image)
{
    out << "alignas(16) const std::uint32_t " << array << "[] = {";
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, ++n)
            out << (n % 8 == 0 ? "\n    " : " ") << "0x" << QString::number(line[x], 16) << "u,";
    }
    out << "\n};\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: picture-pixels OUTPUT.cpp NAME=FILE ... icons SIZE=FILE ...\n");
        return 2;
    }
    QFile file(arguments.first());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "picture-pixels: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    QTextStream out(&file);
    out << "// Made by picture-pixels at build time: do not edit.\n"
           "#include \"common/PicturePixels.h\"\n\n"
           "namespace {\n";
    QStringList pictures, icons;
    bool inIcons = false;
    int count = 0;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("icons")) {
            inIcons = true;
            continue;
        }
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const QImage image = premultiplied(argument.section(QLatin1Char('='), 1));
        const QString array = QStringLiteral("pixels%1").arg(count++);
        writePixels(out, array, image);
        const QString entry =
            QStringLiteral("{%1, %2, %3}").arg(image.width()).arg(image.height()).arg(array);
        if (inIcons)
            icons.append(entry);
        else
            pictures.append(QStringLiteral("const PicturePixels %1 = %2;").arg(name, entry));
    }
    out << "} // namespace\n\nnamespace Pictures {\n";
    for (const QString &picture : std::as_const(pictures))
        out << "extern " << picture << "\n";
    out << "const PicturePixels iconSizes[] = {" << icons.join(QStringLiteral(", ")) << "};\n"
        << "const int iconSizeCount = " << icons.size() << ";\n"
        << "} // namespace Pictures\n";
    out.flush();
    return file.error() == QFile::NoError ? 0 : 1;
}
