#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QObject;
class TAppParameters;

// Language files: Data/<program>.<code>.ini beside the executable, UTF-8 with a byte-order mark,
// one record a line: kind, key and text, separated by TABs. A record is a text property of a
// component (kind: its class, key: its path and the property), an entry of the message table
// (kind "String", key: its index) or the help text of a parameter (kind "TAppParameter", key:
// its identifier). GUI thread only.

// The full path of that language's file; touches no file.
std::string LanguageFileName(const std::string& code);

// CR, LF and TAB as the two characters \r, \n and \t, in that order; backslashes stay as they
// are. UnescapeText turns the three pairs back, in the same order.
QString EscapeText(const QString& text);
QString UnescapeText(const QString& text);
// The integer as decimal text.
QString FormatInt(int value);

// The component paths whose records are never written, compared exactly.
const QStringList& ExcludedComponentPaths();
// A combo box with this Tag has its items translated.
inline constexpr int TranslatedItemsTag = 1000;

// Writes the Russian language file from the live texts of the windows, the message table and
// the parameter help texts, unless force is false and the file exists or the live texts are
// those of another language's file. A failure to write is swallowed: the next start tries
// again.
void SaveDefaultLanguageFile(bool force);
// Appends the records of the component and of everything it owns, in the owner's order.
void CollectComponentStrings(QObject* component, QStringList& lines, const QString& parentPath);
// Appends the records of one component under path.
void AddComponentStrings(QObject* component, QStringList& lines, const QString& path);
// Appends one record for each parameter with an option and a help text.
void AddParameterStrings(const TAppParameters* parameters, QStringList& lines);

// Applies the language file of code to the windows that exist now, the message table and the
// parameter help texts; false when there is no such file or it cannot be read.
bool LoadLanguageFile(const std::string& code);
// Why the language file of code gives less than a language file should: it cannot be read
// (also when a folder on its way keeps the user out), lines that are not valid UTF-8 are left
// out, or no line is a record at all. Empty when it reads, or when there is no such file.
std::string LanguageFileFault(const std::string& code);
// The same for the language file at path.
std::string LanguageFileFaultAt(const std::string& path);
