/*
 * Writes and reads the JSON state of a grouped list view: the ticked item captions and the
 * collapsed and hidden group headers. The text is written by hand, so the members always come in
 * the same order and non-ASCII characters stay as they are. It is read with QJsonDocument. Entries
 * are matched to captions and headers through a hash that maps each text to its first index.
 * StateTextFault and UnmatchedSelection report on a text without changing the view.
 */
#include "app/ListViewState.h"

#include "ui/GroupedListView.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <functional>

namespace {

QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString jsonArray(const QStringList& entries) {
    QStringList quoted;
    for (const QString& entry : entries)
        quoted << jsonString(entry);
    // An empty list gives "[]".
    return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

QStringList groupHeaders(const TGroupedListView& view, TListGroupState flag) {
    QStringList headers;
    for (int i = 0; i < view.GroupCount(); ++i)
        if (view.GroupState(i) & flag)
            headers << view.GroupHeader(i);
    return headers;
}

// An entry's text as the saved state compares it: numbers and literals by their JSON spelling.
QString entryText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers under 1e15 are written without a fraction, for example 3.0 as "3". Others
        // use 15 significant digits, for example 2.5 as "2.5" and 1e15 as "1e+15". The bound keeps
        // the qint64 cast in range.
        if (std::trunc(number) == number && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        // Arrays and objects give an empty text.
        return QString();
    }
}

// The index of the first of count texts equal to each text, so that every entry of the state is
// found without a walk over the whole list.
QHash<QString, int> firstIndexes(int count, const std::function<QString(int)>& text) {
    QHash<QString, int> first;
    first.reserve(count);
    // The walk runs backwards, so the lowest index is the last one inserted and wins. For captions
    // A, B, A the map keeps A→0 and B→1.
    for (int i = count - 1; i >= 0; --i)
        first.insert(text(i), i);
    return first;
}

// Calls apply with the index of the first of count texts equal to each entry of the member;
// entries that match nothing are skipped.
void forEachMatch(const QJsonObject& state, const QString& member, int count,
                  const std::function<QString(int)>& text, const std::function<void(int)>& apply) {
    const QJsonValue entries = state.value(member);
    // An empty array returns before the hash is built. A repeated entry calls apply again on the
    // same index.
    if (!entries.isArray() || entries.toArray().isEmpty())
        return;
    const QHash<QString, int> first = firstIndexes(count, text);
    for (const QJsonValue& entry : entries.toArray()) {
        const auto found = first.constFind(entryText(entry));
        if (found != first.constEnd())
            apply(found.value());
    }
}

void addGroupFlag(TGroupedListView& view, const QJsonObject& state, const QString& member,
                  TListGroupState flag) {
    forEachMatch(
        state, member, view.GroupCount(), [&](int group) { return view.GroupHeader(group); },
        [&](int group) { view.SetGroupState(group, view.GroupState(group) | flag); });
}

// Qt's own texts for these follow the interface language, and the line they go into is English.
const char* parseErrorText(QJsonParseError::ParseError error) {
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return "unterminated object";
    case QJsonParseError::MissingNameSeparator:
        return "missing name separator";
    case QJsonParseError::UnterminatedArray:
        return "unterminated array";
    case QJsonParseError::MissingValueSeparator:
        return "missing value separator";
    case QJsonParseError::IllegalValue:
        return "illegal value";
    case QJsonParseError::TerminationByNumber:
        return "invalid termination by number";
    case QJsonParseError::IllegalNumber:
        return "illegal number";
    case QJsonParseError::IllegalEscapeSequence:
        return "invalid escape sequence";
    case QJsonParseError::IllegalUTF8String:
        return "invalid UTF8 string";
    case QJsonParseError::UnterminatedString:
        return "unterminated string";
    case QJsonParseError::MissingObject:
        return "object is missing after a comma";
    case QJsonParseError::DeepNesting:
        return "too deeply nested document";
    case QJsonParseError::DocumentTooLarge:
        return "too large document";
    case QJsonParseError::GarbageAtEnd:
        return "garbage at the end of the document";
    case QJsonParseError::NoError:
        break;
    }
    return "no error occurred";
}

} // namespace

QString ListViewStateText(const TGroupedListView& view) {
    QStringList ticked;
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.ItemChecked(i))
            ticked << view.ItemCaption(i);
    // A view with no ticks and no groups gives {"Selected":[],"Collapsed":[],"Hidden":[]}.
    return QStringLiteral("{\"Selected\":") + jsonArray(ticked) +
           QStringLiteral(",\"Collapsed\":") + jsonArray(groupHeaders(view, lgsCollapsed)) +
           QStringLiteral(",\"Hidden\":") + jsonArray(groupHeaders(view, lgsHidden)) +
           QLatin1Char('}');
}

void ApplyListViewState(TGroupedListView& view, const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Invalid JSON, or JSON that is not an object, leaves the view untouched.
    if (!document.isObject())
        return;
    const QJsonObject state = document.object();
    forEachMatch(
        state, QStringLiteral("Selected"), view.ItemCount(),
        [&](int item) { return view.ItemCaption(item); },
        [&](int item) { view.SetItemChecked(item, true); });
    // Only the group flag changes sit between BeginUpdate and EndUpdate. The item ticks above are
    // made outside that pair.
    view.BeginUpdate();
    addGroupFlag(view, state, QStringLiteral("Collapsed"), lgsCollapsed);
    addGroupFlag(view, state, QStringLiteral("Hidden"), lgsHidden);
    view.EndUpdate();
}

QString StateTextFault(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A parse error is reported before the object test, with Qt's offset into the UTF-8 bytes.
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not JSON (%1 at offset %2)")
            .arg(QLatin1String(parseErrorText(error.error)))
            .arg(error.offset);
    if (!document.isObject())
        return QStringLiteral("not a JSON object");
    const QJsonValue entries = document.object().value(QStringLiteral("Selected"));
    // A missing "Selected" member passes. "Collapsed" and "Hidden" are not checked here.
    if (!entries.isUndefined() && !entries.isArray())
        return QStringLiteral("its \"Selected\" member is not an array");
    return QString();
}

QStringList UnmatchedSelection(const TGroupedListView& view, const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // A text that is not an object gives an empty object from Qt, so "Selected" is undefined and
    // the result is empty.
    const QJsonValue entries = document.object().value(QStringLiteral("Selected"));
    if (!entries.isArray())
        return {};
    const QHash<QString, int> first =
        firstIndexes(view.ItemCount(), [&](int item) { return view.ItemCaption(item); });
    QStringList unmatched;
    for (const QJsonValue& entry : entries.toArray()) {
        const QString title = entryText(entry);
        // Entries are compared by entryText, so a numeric entry 3 counts as matched when an item's
        // caption is "3".
        if (!first.contains(title))
            unmatched << title;
    }
    return unmatched;
}
