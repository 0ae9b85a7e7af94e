#include "ui/FileDialogColumns.h"

#include "ui/LocaleFileModel.h"
#include "ui/WindowPlacement.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The columns of QFileSystemModel.
constexpr int NameColumn = 0;
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

// The text with every digit written as the font's widest one: no number of as many digits is
// wider.
QString WidestDigits(QString text, const QFontMetrics& metrics) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest)) {
            widest = QLatin1Char(digit);
        }
    }
    for (QChar& c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            c = widest;
        }
    }
    return text;
}

// The longest sizes in each unit: 1023 bytes, 1023.99 of each larger unit up to terabytes.
QStringList SizeTexts() {
    QStringList texts{LocaleSizeText(1023)};
    for (int power = 1; power <= 4; ++power) {
        texts << LocaleSizeText(static_cast<qint64>(1023.995 * std::pow(1024.0, power)));
    }
    return texts;
}

// Two-digit days, months, hours and minutes, before and after noon.
QStringList DateTexts() {
    const QDate date(2088, 12, 28);
    return {LocaleDateText(QDateTime(date, QTime(10, 58))),
            LocaleDateText(QDateTime(date, QTime(22, 58)))};
}

// The names of sample files that a name filter's pattern ("*.avi", "*mkv") stands for, by the
// end that it asks every name to have; a pattern for any file ("*", "*.*") stands for none.
QStringList SampleNames(const QString& pattern) {
    const QString end = pattern.mid(pattern.lastIndexOf(QLatin1Char('*')) + 1);
    if (end.isEmpty() || end == QLatin1String(".") || end.contains(QLatin1Char('?')) ||
        end.contains(QLatin1Char('['))) {
        return {};
    }
    return {QStringLiteral("x") + end, QStringLiteral("x.") + end};
}

// The patterns of the dialog's name filters ("Video (*.avi *.mp4)", or the patterns alone).
QStringList FilterPatterns(const QFileDialog& dialog) {
    QStringList patterns;
    for (QString filter : dialog.nameFilters()) {
        filter = filter.trimmed();
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && filter.endsWith(QLatin1Char(')'))) {
            filter = filter.mid(open + 1, filter.size() - open - 2);
        }
        patterns << filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return patterns;
}

// The type that the list writes for a folder, and for the files of every type that a filter
// pattern names by its extension, as the icon provider writes it: the type's comment, else its
// name; also for such a file whose content is of no known type.
QStringList TypeTexts(const QFileDialog& dialog) {
    QStringList texts;
    if (const QAbstractFileIconProvider* icons = dialog.iconProvider()) {
        texts << icons->type(QFileInfo(QDir::rootPath()));
    }
    const QMimeDatabase types;
    QList<QMimeType> named;
    for (const QString& pattern : FilterPatterns(dialog)) {
        for (const QString& name : SampleNames(pattern)) {
            named << types.mimeTypesForFileName(name);
        }
    }
    if (!named.isEmpty()) {
        named << types.mimeTypeForName(QStringLiteral("application/octet-stream"));
    }
    for (const QMimeType& type : named) {
        texts << (type.comment().isEmpty() ? type.name() : type.comment());
    }
    return texts;
}

// How wide a column of the view must be to show the text whole, as its items are drawn.
int ItemWidth(const QTreeView& view, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}

int WholeWidth(const QTreeView& view, int column, const QStringList& texts) {
    int width = view.header()->sectionSizeHint(column);
    for (const QString& text : texts) {
        width = std::max(width, ItemWidth(view, WidestDigits(text, view.fontMetrics())));
    }
    return width;
}

void WidenColumns(QTreeView& view, const QFileDialog& dialog) {
    QHeaderView* header = view.header();
    const std::pair<int, QStringList> columns[] = {
        {SizeColumn, SizeTexts()}, {TypeColumn, TypeTexts(dialog)}, {DateColumn, DateTexts()}};
    for (const auto& [column, texts] : columns) {
        const int whole = WholeWidth(view, column, texts);
        if (header->sectionSize(column) < whole) {
            header->resizeSection(column, whole);
        }
    }
}

// Once the dialog is laid out, just before it is shown and placed: as much wider as the list
// needs, within the free area of the screen it goes on, and where even that is too narrow, the
// name column gives up the rest.
class TColumnFit : public QObject {
public:
    TColumnFit(QFileDialog& dialog, QTreeView& view)
        : QObject(&dialog), dialog_(dialog), view_(view) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            dialog_.removeEventFilter(this);
            Fit();
            deleteLater();
        }
        return false;
    }

private:
    void Fit() {
        if (!view_.isVisibleTo(&dialog_)) {
            return;
        }
        const QHeaderView* header = view_.header();
        int columns = 0;
        for (int column = NameColumn; column <= DateColumn; ++column) {
            if (!header->isSectionHidden(column)) {
                columns += header->sectionSize(column);
            }
        }
        const int missing = columns - view_.viewport()->width();
        if (missing <= 0) {
            return;
        }
        const QScreen* screen = dialog_.screen();
        const QWidget* parent = dialog_.parentWidget();
        const int frame =
            FrameExtent(&dialog_, parent != nullptr ? parent->window() : nullptr).width();
        const int room = screen != nullptr
                             ? screen->availableGeometry().width() - dialog_.width() - frame
                             : missing;
        const int grow = std::clamp(missing, 0, std::max(0, room));
        dialog_.resize(dialog_.width() + grow, dialog_.height());
        if (grow < missing) {
            view_.header()->resizeSection(
                NameColumn, std::max(header->minimumSectionSize(),
                                     header->sectionSize(NameColumn) - (missing - grow)));
        }
    }

    QFileDialog& dialog_;
    QTreeView& view_;
};

} // namespace

void FitFileColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->model() == nullptr) {
        return;
    }
    WidenColumns(*view, dialog);
    new TColumnFit(dialog, *view);
}
