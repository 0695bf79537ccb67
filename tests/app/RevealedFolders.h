#pragma once
// Stands in for the desktop's opener of file URLs while it lives (the file manager, the PDF
// viewer), recording what the application asked to open instead of starting a program.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace mirefell::test {

class RevealedFolders : public QObject {
    Q_OBJECT
public:
    RevealedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "handle"); }
    ~RevealedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void handle(const QUrl& url) { urls << url; }
};

} // namespace mirefell::test
