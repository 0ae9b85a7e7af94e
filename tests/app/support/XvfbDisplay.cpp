#include "XvfbDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace testsupport {

XvfbDisplay::XvfbDisplay() : server_(std::make_unique<QProcess>()) {
    server_->setStandardErrorFile(QProcess::nullDevice());
    // The server picks a free display itself and writes its number to the descriptor given. It
    // never resets: the tools connect and leave again and again while the program starts, and a
    // program that connects while the server resets after the last client left is refused.
    server_->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    if (!server_->waitForStarted(10000))
        return;
    QByteArray number;
    while (!number.endsWith('\n') && server_->waitForReadyRead(10000))
        number += server_->readAllStandardOutput();
    if (!number.trimmed().isEmpty())
        name_ = ":" + number.trimmed().toStdString();
}

XvfbDisplay::~XvfbDisplay() {
    if (server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(5000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }
}

bool XvfbDisplay::Tool(const std::vector<std::string>& command, std::string& output,
                       int timeoutMs) const {
    if (command.empty() || name_.empty())
        return false;
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(name_));
    tool.setProcessEnvironment(environment);
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i)
        arguments << QString::fromStdString(command[i]);
    tool.start(QString::fromStdString(command[0]), arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(5000);
        return false;
    }
    output = tool.readAllStandardOutput().toStdString();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XvfbDisplay::Tool(const std::vector<std::string>& command, int timeoutMs) const {
    std::string ignored;
    return Tool(command, ignored, timeoutMs);
}

} // namespace testsupport
