// Applies a language file to the windows that exist, the message table and the parameter help
// texts, record by record; a record that does not fit is left out without a word.
#include "localisation/LanguageFileText.h"
#include "localisation/Saveloadstrings.h"
#include "localisation/SplitToList.h"

#include "appstrings/Appstrings.h"
#include "platform/FileContent.h"
#include "platform/IntegerText.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/ActionLink.h"
#include "ui/Application.h"
#include "ui/Component.h"
#include "ui/ControlText.h"
#include "ui/QtText.h"
#include "ui/VclClass.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

bool is(const QObject* component, const char* vclClass) {
    return InheritsVcl(component, QString::fromLatin1(vclClass));
}

// Calls take with each of the file's lines: after a byte-order mark, cut at CR LF, CR or LF.
template <typename Take> void forEachLine(std::string_view bytes, Take take) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        take(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        const size_t next = bytes.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        bytes.remove_prefix(next);
    }
}

// The file's lines. A line that is not valid UTF-8 is left out rather than applied with its
// damaged characters.
std::vector<QString> fileLines(std::string_view bytes) {
    std::vector<QString> lines;
    forEachLine(bytes, [&](std::string_view line) {
        if (IsValidUtf8(line))
            lines.push_back(QString::fromUtf8(line.data(), qsizetype(line.size())));
    });
    return lines;
}

// Three fields, as applyLine splits a record.
bool isRecord(std::string_view line) {
    return std::count(line.begin(), line.end(), '\t') == 2;
}

std::optional<int32_t> wholeNumber(const QString& text) {
    const std::optional<int64_t> value = ParseIntegerText(S(text), true);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

void applyString(const QString& key, const QString& text) {
    const std::optional<int32_t> index = wholeNumber(key);
    if (!index)
        return;
    try {
        Appstrings.Replace(*index, S(ProgramLineBreaks(UnescapeText(text))));
    } catch (const std::out_of_range&) {
        // An index outside the table: the table never grows.
    }
}

void applyParameterHelp(const QString& key, const QString& text) {
    const std::optional<int32_t> id = wholeNumber(key);
    if (!id || !MainParameters)
        return;
    if (TAppParameter* record = MainParameters->FindByID(*id))
        record->Help = S(text);
}

// The owned components of each owner met during one load, by name with letter case ignored;
// the first of two equal names wins, as a lookup by name finds it.
class TComponentLookup {
public:
    QObject* Find(QObject* owner, const QString& name) {
        auto known = names_.find(owner);
        if (known == names_.end())
            known = names_.insert(owner, index(owner));
        return known->value(name.toCaseFolded()).data();
    }

private:
    static QHash<QString, QPointer<QObject>> index(QObject* owner) {
        QHash<QString, QPointer<QObject>> byName;
        for (QObject* component : OwnedComponents(owner)) {
            const QString key = component->objectName().toCaseFolded();
            if (!byName.contains(key))
                byName.insert(key, component);
        }
        return byName;
    }

    QHash<QObject*, QHash<QString, QPointer<QObject>>> names_;
};

// The path's parts before the property name, looked up from the application down; a single
// part is the application's component and the property name at once.
QObject* resolve(TComponentLookup& lookup, const QStringList& parts) {
    QObject* component = lookup.Find(QCoreApplication::instance(), parts.first());
    for (qsizetype i = 1; component && i + 1 < parts.size(); ++i)
        component = lookup.Find(component, parts[i]);
    return component;
}

QStringList itemLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList items = text.split(lineBreak);
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

void applyToMenuItem(QObject* item, const QString& property, const QString& text) {
    if (AssignedAction(item))
        return;
    if (property == QStringLiteral("Caption"))
        SetControlText(item, text);
    else if (property == QStringLiteral("Hint"))
        SetControlHint(item, text);
}

void applyToRadioGroup(QObject* group, const QString& property, const QString& text) {
    if (property == QStringLiteral("Items"))
        SetControlItems(group, itemLines(text));
    else if (property == QStringLiteral("Caption"))
        SetControlText(group, text);
    else if (property == QStringLiteral("Hint"))
        SetControlHint(group, text);
}

void applyToComboBox(QObject* combo, const QString& property, const QString& text) {
    if (property == QStringLiteral("Items") && Tag(combo) == TranslatedItemsTag) {
        const int selected = combo->property("currentIndex").toInt();
        SetControlItems(combo, itemLines(text));
        combo->setProperty("currentIndex", selected);
    } else if (property == QStringLiteral("Hint")) {
        SetControlHint(combo, text);
    }
}

void applyToOther(QObject* component, const QString& property, const QString& text) {
    if (is(component, "TAction")) {
        if (property == QStringLiteral("Caption"))
            SetControlText(component, text);
        else if (property == QStringLiteral("Hint"))
            SetControlHint(component, text);
    }
    if (!is(component, "TControl") || AssignedAction(component))
        return;
    if (property == QStringLiteral("Caption") && !is(component, "TEdit"))
        SetControlText(component, text);
    else if (property == QStringLiteral("Hint"))
        SetControlHint(component, text);
}

void applyComponentRecord(TComponentLookup& lookup, const QString& kind, const QString& key,
                          const QString& text) {
    QStringList parts;
    if (SplitToList(key, QStringLiteral("."), parts) == 0)
        return;
    QObject* component = resolve(lookup, parts);
    if (!component || VclClassName(component) != kind)
        return;
    const QString& property = parts.last();
    const QString plain = ProgramLineBreaks(UnescapeText(text));
    if (is(component, "TMenuItem"))
        applyToMenuItem(component, property, plain);
    else if (is(component, "TRadioGroup"))
        applyToRadioGroup(component, property, plain);
    else if (is(component, "TComboBox"))
        applyToComboBox(component, property, plain);
    else
        applyToOther(component, property, plain);
}

void applyLine(TComponentLookup& lookup, const QString& line) {
    QStringList fields;
    if (SplitToList(line, QStringLiteral("\t"), fields) != 3)
        return;
    if (fields[0] == QStringLiteral("String"))
        applyString(fields[1], fields[2]);
    else if (fields[0] == QStringLiteral("TAppParameter"))
        applyParameterHelp(fields[1], fields[2]);
    else
        applyComponentRecord(lookup, fields[0], fields[1], fields[2]);
}

// The windows learn that their texts changed, so that what they show from their own state (a
// choice, a configured title) follows again.
void announceLanguageChange() {
    for (int i = 0; i < Application::ComponentCount(); ++i) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(Application::Components(i), &change);
    }
}

} // namespace

bool LoadLanguageFile(const std::string& code) {
    const std::string path = LanguageFileName(code);
    if (!FileExists(path))
        return false;
    std::vector<QString> lines;
    try {
        const std::optional<std::string> content = ReadFileContent(path).first;
        if (!content)
            return false;
        lines = fileLines(*content);
    } catch (const std::exception&) {
        return false;
    }
    TComponentLookup lookup;
    for (const QString& line : lines)
        applyLine(lookup, line);
    announceLanguageChange();
    return true;
}

std::string LanguageFileFault(const std::string& code) {
    return LanguageFileFaultAt(LanguageFileName(code));
}

std::string LanguageFileFaultAt(const std::string& path) {
    // Only a file that is not there is missing: one whose folder keeps the user out is there
    // and cannot be read, as one whose own mode does.
    const auto [content, error] = ReadFileContent(path);
    if (!content)
        return error ? "cannot be read: " + error.Code.message() : std::string();
    int lines = 0;
    int damaged = 0;
    int records = 0;
    forEachLine(*content, [&](std::string_view line) {
        ++lines;
        if (!IsValidUtf8(line))
            ++damaged;
        else if (isRecord(line))
            ++records;
    });
    std::string fault;
    if (damaged > 0)
        fault = std::to_string(damaged) + " of " + std::to_string(lines) +
                " lines are not valid UTF-8 and are left out";
    if (records == 0)
        fault += (fault.empty() ? "" : "; ") +
                 std::string("no line is a record (kind, key and text separated by tabs)");
    return fault;
}
