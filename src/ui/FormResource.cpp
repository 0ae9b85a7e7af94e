/*
 * Loads a form class's design from the Qt resources by the class name its meta-object reports, and
 * reads two things from that XML: the value of one property of the top widget, and the order in
 * which named widgets and actions appear. Each class's positions are parsed on the first request
 * and cached after that.
 */
#include "ui/FormResource.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QXmlStreamReader>

QString FormResourcePath(const QString& className) {
    return QStringLiteral(":/forms/") + className + QStringLiteral(".ui");
}

bool ReadFormResource(const QObject* component, QByteArray& out) {
    if (!component)
        return false;
    // metaObject() is virtual, so the name is that of the most derived class declaring Q_OBJECT.
    QFile file(FormResourcePath(QString::fromLatin1(component->metaObject()->className())));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return true;
}

namespace {

// Inside the form's <widget> element: the first element of the named <property> holds its value.
std::optional<QString> formProperty(QXmlStreamReader& xml, const QString& name) {
    while (xml.readNextStartElement()) {
        if (xml.name() != QStringLiteral("property") ||
            xml.attributes().value(QStringLiteral("name")) != name) {
            xml.skipCurrentElement();
            continue;
        }
        // A property with no child element gives an empty text, not nothing.
        if (!xml.readNextStartElement())
            return QString();
        // For <property name="PixelsPerInch"><number>96</number></property> the reader stands on
        // <number>, so the result is "96".
        return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> FormResourceProperty(const QObject* component, const QString& name) {
    QByteArray design;
    if (!ReadFormResource(component, design))
        return std::nullopt;
    QXmlStreamReader xml(design);
    if (!xml.readNextStartElement() || xml.name() != QStringLiteral("ui"))
        return std::nullopt;
    while (xml.readNextStartElement()) {
        // Only the first widget element under <ui>, the form itself, is searched; a missing
        // property there ends the search.
        if (xml.name() == QStringLiteral("widget"))
            return formProperty(xml, name);
        xml.skipCurrentElement();
    }
    return std::nullopt;
}

namespace {

QHash<QString, int> readDesignPositions(const QObject* component) {
    QHash<QString, int> positions;
    QByteArray design;
    if (!ReadFormResource(component, design))
        return positions;
    QXmlStreamReader xml(design);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != QStringLiteral("widget") && xml.name() != QStringLiteral("action"))
            continue;
        const QString name = xml.attributes().value(QStringLiteral("name")).toString();
        // A name that repeats keeps its first position, so the widgets A, B, A give A=0 and B=1.
        if (!name.isEmpty() && !positions.contains(name))
            positions.insert(name, static_cast<int>(positions.size()));
    }
    return positions;
}

} // namespace

const QHash<QString, int>& FormDesignPositions(const QObject* component) {
    // Keyed by class name; a class without a design caches an empty table, so its file is not read
    // again.
    static QHash<QString, QHash<QString, int>> byClass;
    static const QHash<QString, int> none;
    if (!component)
        return none;
    const QString className = QString::fromLatin1(component->metaObject()->className());
    auto known = byClass.find(className);
    if (known == byClass.end())
        known = byClass.insert(className, readDesignPositions(component));
    return *known;
}
