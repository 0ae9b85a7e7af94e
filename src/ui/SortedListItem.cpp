/*
 * Sorts list rows by CompareUnicodeText of their UTF-8 texts. When it reports equal, byte order of
 * the UTF-8 decides, so distinct texts never tie.
 */
#include "ui/SortedListItem.h"

#include "platform/StringUtils.h"
#include "ui/QtText.h"

namespace {

bool SortsBefore(const QString& a, const QString& b) {
    const std::string textA = S(a);
    const std::string textB = S(b);
    const int order = CompareUnicodeText(textA, textB);
    return order != 0 ? order < 0 : textA < textB;
}

} // namespace

bool TSortedListItem::operator<(const QListWidgetItem& other) const {
    return SortsBefore(text(), other.text());
}
