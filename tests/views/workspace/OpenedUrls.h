#pragma once
// Stands in for the system's handler of file URLs while it lives, recording what was opened.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace mirefell::test {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "handle"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void handle(const QUrl& url) { urls << url; }
};

} // namespace mirefell::test
