#include "FormResource.h"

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
        if (!xml.readNextStartElement())
            return QString();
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
        if (xml.name() == QStringLiteral("widget"))
            return formProperty(xml, name);
        xml.skipCurrentElement();
    }
    return std::nullopt;
}
