// The default language file: the records of every component that exists, of the message table
// and of the parameter help texts, in this order.
#include "localisation/LanguageFileText.h"
#include "localisation/Saveloadstrings.h"

#include "appstrings/Appstrings.h"
#include "platform/FileContent.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/ActionLink.h"
#include "ui/Component.h"
#include "ui/ControlText.h"
#include "ui/QtText.h"
#include "ui/VclClass.h"

#include <QCoreApplication>

namespace {

const QChar Tab = QLatin1Char('\t');

bool is(const QObject* component, const char* vclClass) {
    return InheritsVcl(component, QString::fromLatin1(vclClass));
}

void addRecord(QObject* component, QStringList& lines, const QString& path, const char* property,
               const QString& text) {
    lines.append(VclClassName(component) + Tab + path + QLatin1Char('.') +
                 QString::fromLatin1(property) + Tab + EscapeText(FileLineBreaks(text)));
}

void addIfNotEmpty(QObject* component, QStringList& lines, const QString& path,
                   const char* property, const QString& text) {
    if (!text.isEmpty())
        addRecord(component, lines, path, property, text);
}

// Every item followed by a line break, the last one too.
QString itemsText(const QObject* component) {
    QString text;
    for (const QString& item : ControlItems(component))
        text += item + QStringLiteral("\r\n");
    return text;
}

void addRadioGroup(QObject* component, QStringList& lines, const QString& path) {
    addRecord(component, lines, path, "Items", itemsText(component));
    addIfNotEmpty(component, lines, path, "Caption", ControlText(component));
    addIfNotEmpty(component, lines, path, "Hint", ControlHint(component));
}

void addComboBox(QObject* component, QStringList& lines, const QString& path) {
    if (Tag(component) == TranslatedItemsTag)
        addRecord(component, lines, path, "Items", itemsText(component));
    addIfNotEmpty(component, lines, path, "Hint", ControlHint(component));
}

void addCaptionAndHint(QObject* component, QStringList& lines, const QString& path) {
    addIfNotEmpty(component, lines, path, "Caption", ControlText(component));
    addIfNotEmpty(component, lines, path, "Hint", ControlHint(component));
}

void addControl(QObject* component, QStringList& lines, const QString& path) {
    if (AssignedAction(component))
        return;
    if (!is(component, "TEdit"))
        addIfNotEmpty(component, lines, path, "Caption", ControlText(component));
    addIfNotEmpty(component, lines, path, "Hint", ControlHint(component));
}

void addMenuItem(QObject* component, QStringList& lines, const QString& path) {
    if (!AssignedAction(component))
        addCaptionAndHint(component, lines, path);
}

// The lines as the file holds them: byte-order mark, UTF-8, CR LF after every line.
QByteArray fileContent(const QStringList& lines) {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The main window applies the chosen language while it is built, before the writer runs: with
// a file of another language the live texts are that language's, and a Russian file made of
// them would show them in every later Russian run.
bool windowsTranslated() {
    return LanguageCode != "RU" && FileExists(LanguageFileName(LanguageCode));
}

} // namespace

void SaveDefaultLanguageFile(bool force) {
    const std::string path = LanguageFileName("RU");
    if (!force && (FileExists(path) || windowsTranslated()))
        return;
    QStringList lines;
    CollectComponentStrings(QCoreApplication::instance(), lines, QString());
    for (int i = 0; i < Appstrings.Count(); ++i)
        lines.append(QStringLiteral("String") + Tab + FormatInt(i) + Tab +
                     EscapeText(FileLineBreaks(Q(Appstrings.Strings(i)))));
    AddParameterStrings(MainParameters.get(), lines);
    const QByteArray bytes = fileContent(lines);
    // No Data folder, no right to write there: the file stays missing until a later start.
    // Every user of this copy of the program reads it, whoever started it first.
    (void)WriteFileContent(path, std::string_view(bytes.constData(), size_t(bytes.size())),
                           NewFileAccess::ReadableByAll);
}

void CollectComponentStrings(QObject* component, QStringList& lines, const QString& parentPath) {
    if (!component)
        return;
    // The application object has no name of its own: the forms' paths start with their names.
    const QString name =
        component == QCoreApplication::instance() ? QString() : component->objectName();
    const QString path = parentPath.isEmpty() ? name : parentPath + QLatin1Char('.') + name;
    AddComponentStrings(component, lines, path);
    for (QObject* owned : OwnedComponents(component))
        CollectComponentStrings(owned, lines, path);
}

void AddComponentStrings(QObject* component, QStringList& lines, const QString& path) {
    if (!component || ExcludedComponentPaths().contains(path) || component->objectName().isEmpty())
        return;
    if (is(component, "TRadioGroup"))
        addRadioGroup(component, lines, path);
    else if (is(component, "TComboBox"))
        addComboBox(component, lines, path);
    else if (is(component, "TAction"))
        addCaptionAndHint(component, lines, path);
    else if (is(component, "TControl"))
        addControl(component, lines, path);
    else if (is(component, "TMenuItem"))
        addMenuItem(component, lines, path);
}

void AddParameterStrings(const TAppParameters* parameters, QStringList& lines) {
    if (!parameters)
        return;
    for (int i = 0; i < parameters->Count(); ++i) {
        const TAppParameter* record = parameters->Items(i);
        if (record->Option.empty() || record->Help.empty())
            continue;
        lines.append(QStringLiteral("TAppParameter") + Tab + FormatInt(record->ID) + Tab +
                     Q(record->Help));
    }
}
