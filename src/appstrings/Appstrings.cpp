/*
 * Holds the program's interface texts in one global table behind a mutex, fills it with the
 * built-in texts in the index order of TAppText, and builds the version and window-caption texts.
 * Every accessor takes the table's lock for the whole call. FillAppStrings must run before any
 * read by TAppText, because an empty table throws std::out_of_range for every index.
 */
#include "appstrings/Appstrings.h"

#include <cstdio>
#include <stdexcept>

// Empty until FillAppStrings appends the built-in texts; afterwards only Replace changes them.
TAppStrings Appstrings;
std::string LanguageCode = "RU";
std::string SavedProcessCaption;

namespace {

// The negative test comes first, so -1 is rejected before the cast could turn it into a huge
// size_t; with 31 entries, index 31 throws as well.
void checkIndex(int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

int TAppStrings::Count() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(texts_.size());
}

// Returns a copy, so a Replace from another thread cannot change a text the caller is still using.
std::string TAppStrings::Strings(int index) const {
    std::lock_guard guard(lock_);
    checkIndex(index, texts_.size());
    return texts_[static_cast<size_t>(index)];
}

// Only overwrites an existing slot and never grows the table, so an index keeps meaning the same
// TAppText entry.
void TAppStrings::Replace(int index, std::string text) {
    std::lock_guard guard(lock_);
    checkIndex(index, texts_.size());
    texts_[static_cast<size_t>(index)] = std::move(text);
}

// The position of each call sets the new text's index, so the order of the calls is the order of
// the entries.
void TAppStrings::Add(std::string text) {
    std::lock_guard guard(lock_);
    texts_.push_back(std::move(text));
}

void FillAppStrings() {
    // The order must match the TAppText values: the parenthesised pair of literals forms a single
    // entry, which keeps the last text at index 30, EarlierResultError.
    static const char* const builtIn[] = {
        "Перекодировать (%d)",
        "Отменить",
        "Выбранный каталог для результатов\n\"%s\"\nне существует!\n\nСоздать его?",
        "Внимание",
        "Файл: \"%s\"\nПрофиль: \"%s\"",
        ("Во время обработки файла: \"%s\",\nпрофиль: \"%s\"\nпроизошла ошибка.\nПродолжить "
         "выполнение?"),
        "Выберите каталог",
        "Создать",
        "Информация о файле: \"%s\"",
        "\nСкрипт: \n",
        "Интерфейс командной строки.",
        "Использование:\nKorvex [опции] [команды] [вх_файл [вх_файл2 ...]]\n",
        "Опции",
        "Команды",
        "целое",
        "строка",
        "логическое",
        "дробное",
        "значение",
        "Типы опций",
        "символьная строка",
        "0 или 1. 0 - ложь, 1 - правда",
        "целое число",
        "число с плавающей точкой",
        "Выберите медиафайлы для обработки",
        "Ошибка! Имена исходного и конечного файлов совпадают",
        "Правообладатель: ",
        "Вебсайт: ",
        "Форум поддержки...",
        "Сделать пожертвование...",
        "Ошибка! Результат заменил бы файл \"%s\", созданный предыдущим заданием этого пакета",
    };
    // Each call appends all 31 texts after whatever the table already holds.
    for (const char* text : builtIn)
        Appstrings.Add(text);
}

std::string GetVersionText(bool full) {
    // One formatted write: chains of string concatenations here set off a false -Wrestrict
    // warning of GCC 12 at -O3.
    char text[64];
    // Every value is passed to %lu as unsigned long, so the format matches whatever integer type
    // the version macros have; for example, major 2 and minor 5 give "2.5".
    const unsigned long major = KORVEX_VERSION_MAJOR;
    const unsigned long minor = KORVEX_VERSION_MINOR;
    if (full)
        std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", major, minor,
                      static_cast<unsigned long>(KORVEX_VERSION_PATCH),
                      static_cast<unsigned long>(KORVEX_VERSION_TWEAK));
    else
        std::snprintf(text, sizeof text, "%lu.%lu", major, minor);
    return text;
}

std::string GetMainWindowTitle() {
    // The fixed program name, a space and the short version, with no patch or tweak numbers.
    return "Ostrel Trancoder " + GetVersionText(false);
}
