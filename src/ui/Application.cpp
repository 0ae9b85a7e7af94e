/*
 * Holds the form list and the help file path in function-local statics, made on first use, so they
 * exist before any form's constructor calls Join.
 */
#include "ui/Application.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<QWidget*>& forms() {
    static std::vector<QWidget*> list;
    return list;
}

QString& helpFile() {
    static QString path;
    return path;
}

} // namespace

namespace Application {

void Join(QWidget* form) {
    // Null and a form already in the list are ignored, so each form appears once, in creation
    // order.
    if (form && std::find(forms().begin(), forms().end(), form) == forms().end())
        forms().push_back(form);
}

void Leave(QWidget* form) {
    std::erase(forms(), form);
}

int ComponentCount() {
    return static_cast<int>(forms().size());
}

QWidget* Components(int index) {
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return forms()[static_cast<size_t>(index)];
}

QString HelpFile() {
    return helpFile();
}

void SetHelpFile(const QString& path) {
    helpFile() = path;
}

} // namespace Application
