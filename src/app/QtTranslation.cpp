/*
 * Installs Qt's own base catalogue for a language code. The installed translator is kept in a
 * function-local owner, so the next call can remove and replace it.
 */
#include "app/QtTranslation.h"

#include "platform/StringUtils.h"
#include "ui/QtText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Qt's catalogues for some languages predate the file icon provider's own context: its words
// ("Folder", "Drive") are then found where the file dialog kept them before.
class TQtCatalogue : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, nullptr, n);
        return text;
    }
};

std::unique_ptr<TQtCatalogue>& installed() {
    static std::unique_ptr<TQtCatalogue> translator;
    return translator;
}

void FollowWithDefaultLocale(const QString& code) {
    const QLocale locale(code);
    // A code that Qt cannot map to a language yields the C locale, which is replaced by the system
    // locale.
    QLocale::setDefault(locale.language() == QLocale::C ? QLocale::system() : locale);
}

} // namespace

void LoadQtTranslation(const std::string& code) {
    if (installed()) {
        // Removed from Qt before it is destroyed, so Qt never holds a pointer to a deleted
        // translator.
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QString lowerCode = Q(LowerCase(code));
    FollowWithDefaultLocale(lowerCode);
    auto translator = std::make_unique<TQtCatalogue>();
    // If loading or installing fails, the new translator is destroyed on return and none stays
    // installed, leaving Qt's English texts.
    if (translator->load(QStringLiteral("qtbase_") + lowerCode,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        installed() = std::move(translator);
    }
}
