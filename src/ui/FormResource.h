#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class QObject;

// The design of a form class, kept with the program as the Qt resource
// ":/forms/<class name>.ui" (for example ":/forms/TForm2.ui"). The design values that the window
// tools read ("PixelsPerInch", "TextHeight") are dynamic properties of the form in it.
QString FormResourcePath(const QString& className);

// The whole design of the component's class; false for null or a class without one.
bool ReadFormResource(const QObject* component, QByteArray& out);

// The value text of one property of the designed form itself (not of its controls), for example
// "96" for "PixelsPerInch"; nothing when the design or the property is missing.
std::optional<QString> FormResourceProperty(const QObject* component, const QString& name);

// The position of every named widget and action in the design of the component's class,
// counted in the order of the design file; empty for a class without a design. Read once per
// class. GUI thread only.
const QHash<QString, int>& FormDesignPositions(const QObject* component);
