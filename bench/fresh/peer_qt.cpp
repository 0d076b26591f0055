// What a Qt programmer writes instead of the library: the file decoded into a QString (the byte
// order mark read by the decoder), split into a QStringList by a hand loop or by QString::split
// on a regular expression.
//
//   stringloader_peer_qt hand FILE     prints "milliseconds strings"
//   stringloader_peer_qt regex FILE
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

#include <cstring>

#include "fresh_table.h"

namespace {

inline bool IsSeparator(QChar c) { return fresh::IsSeparator(c.unicode()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const bool bRegex = std::strcmp(argv[1], "regex") == 0;
    const double nStart = fresh::NowMs();
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    QStringDecoder decoder(QStringConverter::Utf16);
    const QString text = decoder(file.readAll());
    QStringList strings;
    if (bRegex) {
        strings = text.split(QRegularExpression(QStringLiteral("[ \\t\\r\\n]+")), Qt::SkipEmptyParts);
    } else {
        const qsizetype nUnits = text.size();
        qsizetype i = 0;
        while (i < nUnits) {
            while (i < nUnits && IsSeparator(text[i])) ++i;
            const qsizetype nFirst = i;
            while (i < nUnits && !IsSeparator(text[i])) ++i;
            if (i == nFirst) break;
            strings.append(text.mid(nFirst, i - nFirst));
        }
    }
    const double nEnd = fresh::NowMs();
    return fresh::Report(nEnd - nStart, static_cast<size_t>(strings.size()));
}
