#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The open-file dialog component of a form: its settings as the design gives them, shown on
// demand. The filter is the VCL's: description and pattern pairs separated by "|", patterns
// separated by ";".
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    enum TOpenOption : unsigned {
        ofHideReadOnly = 1u << 0,
        ofAllowMultiSelect = 1u << 1,
        ofFileMustExist = 1u << 2,
        ofEnableSizing = 1u << 3,
    };

    explicit TOpenDialog(QObject* owner = nullptr);

    QString Filter;
    unsigned Options = 0;
    QString Title;
    // The chosen files after a successful Execute, in the dialog's order.
    QStringList Files;

    // Shows the dialog modally over the parent; true when the user chose files.
    bool Execute(QWidget* parent);

    // The filter as Qt's name filters ("description (pattern pattern)").
    static QStringList NameFilters(const QString& vclFilter);
};
