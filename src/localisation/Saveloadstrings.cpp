#include "localisation/Saveloadstrings.h"

#include "platform/Paths.h"
#include "platform/ProgramFile.h"

std::string LanguageFileName(const std::string& code) {
    return ExecutableDir() + "/Data/" +
           ChangeFileExt(ExtractFileName(ExecutablePath()), "." + code + ".ini");
}

namespace {

struct TEscape {
    QChar Character;
    QString Sequence;
};

const TEscape Escapes[] = {
    {QLatin1Char('\r'), QStringLiteral("\\r")},
    {QLatin1Char('\n'), QStringLiteral("\\n")},
    {QLatin1Char('\t'), QStringLiteral("\\t")},
};

} // namespace

QString EscapeText(const QString& text) {
    QString escaped = text;
    for (const TEscape& escape : Escapes)
        escaped.replace(escape.Character, escape.Sequence);
    return escaped;
}

QString UnescapeText(const QString& text) {
    QString plain = text;
    for (const TEscape& escape : Escapes)
        plain.replace(escape.Sequence, QString(escape.Character));
    return plain;
}

QString FormatInt(int value) {
    return QString::number(value);
}

const QStringList& ExcludedComponentPaths() {
    static const QStringList paths = {
        // The start and cancel button, whose caption the program sets.
        QStringLiteral("Form1.ButtonProcess"),
        QStringLiteral("Form1.ButtonHelp"),
        QStringLiteral("Form1"),
        // Separators of the source and results menus.
        QStringLiteral("Form1.N5"),
        QStringLiteral("Form1.N3"),
        // The output folder's "..." button and its edit box.
        QStringLiteral("Form1.Button1"),
        QStringLiteral("Form1.Edit1"),
        QStringLiteral("Form4"),
        // The current job's progress label.
        QStringLiteral("Form1.LabelProgressbar1"),
    };
    return paths;
}
