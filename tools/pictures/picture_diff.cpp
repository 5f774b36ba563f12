// Compares two pictures pixel by pixel and prints one line:
//
//   picture_diff [--tolerance N] [--ignore X,Y,WxH]... [--mark OUT.png] A.png B.png
//
// "same" when no channel of any pixel differs by more than N (default 8 of
// 255: antialiased text may shift by that much between machines), else
// "differs", the share of differing pixels, the box around them (X,Y WxH) and
// the separate places inside it. --ignore leaves a box out (repeatable);
// --mark writes B with the differing pixels in red.
// Exit status: 0 same, 1 differs, 2 a picture cannot be read.

#include "pictures/picture_compare.h"

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace {

QString boxText(const QRect &box)
{
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

std::optional<QRect> parseBox(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+),(\\d+),(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage = QStringLiteral("usage: picture_diff [--tolerance N] [--ignore X,Y,WxH]... [--mark OUT.png] A.png B.png\n");
    int tolerance = 8;
    QList<QRect> ignored;
    QString markPath;
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--tolerance") && hasValue) {
            bool ok = false;
            tolerance = arguments.at(++i).toInt(&ok);
            if (!ok || tolerance < 0 || tolerance > 255) {
                err << "--tolerance expects 0 to 255\n";
                return 2;
            }
        } else if (argument == QLatin1String("--ignore") && hasValue) {
            const std::optional<QRect> box = parseBox(arguments.at(++i));
            if (!box) {
                err << "--ignore expects X,Y,WxH, e.g. 900,780,120x20\n";
                return 2;
            }
            ignored << *box;
        } else if (argument == QLatin1String("--mark") && hasValue) {
            markPath = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--"))) {
            err << usage;
            return 2;
        } else {
            files << argument;
        }
    }
    if (files.size() != 2) {
        err << usage;
        return 2;
    }
    const QImage a(files.at(0));
    const QImage b(files.at(1));
    for (const QString &file : files) {
        if ((file == files.at(0) ? a : b).isNull()) {
            err << "cannot read " << file << '\n';
            return 2;
        }
    }

    QImage mark;
    const PictureDifference difference = comparePictures(a, b, tolerance, ignored, markPath.isEmpty() ? nullptr : &mark);
    if (difference.same()) {
        out << "same\n";
        return 0;
    }
    if (!markPath.isEmpty() && !mark.save(markPath))
        err << "cannot write " << markPath << '\n';
    const double share = difference.share();
    out << "differs " << QString::number(share, 'f', share < 0.01 ? 4 : 2) << "% at " << boxText(difference.box);
    if (a.size() != b.size())
        out << " (size " << a.width() << 'x' << a.height() << " vs " << b.width() << 'x' << b.height() << ')';
    constexpr int kShownPlaces = 6;
    if (difference.places.size() > 1) {
        QStringList shown;
        for (const QRect &place : difference.places.mid(0, kShownPlaces))
            shown << boxText(place);
        out << " in " << difference.places.size() << " places: " << shown.join(QStringLiteral("; "))
            << (difference.places.size() > kShownPlaces ? "; …" : "");
    }
    out << '\n';
    return 1;
}
